// The one-line text editor wherever the player types: chat lines, the server browser, text menu
// items, the editor's prompts and the full-screen prompts. It holds the text under a length limit,
// filters characters, can show the text masked, completes partial words with Tab from a list of
// candidates and draws a cursor that blinks every 100 ms.
//
// Characters reach it only as printable ASCII (32..126): the input dispatcher gives 0 for every
// other key, so Enter, Tab and Esc never reach the text.
#pragma once

#include "core/BasicTypes.h"

#include <string>
#include <vector>

namespace Orv {

/// Which characters an editor accepts.
enum class LineEditorFilter {
   AnyChars = 0,       ///< every character
   DigitsOnly = 1,     ///< '0'..'9'
   Numeric = 2,        ///< digits, '-' and '.'
   FileNameChars = 3,  ///< letters, digits and '_'
   NoQuotes = 4,       ///< everything but the double quote and '%'
};

class LineEditor {
public:
   explicit LineEditor(U32 lengthLimit = 256, const std::string &initialText = "");

   /// Appends the character while the text is shorter than the limit (beyond it the character is
   /// dropped but still reported as accepted). False for 0 and for a character the filter
   /// refuses. Every accepted character starts the next completion afresh.
   bool addChar(char c);
   /// Removes the last character (nothing when empty).
   void backspace();
   void clear();

   const std::string &getString() const { return mText; }
   /// Replaces the text, cut to the limit (the completion goes on where it was).
   void setString(const std::string &text);
   const char *c_str() const { return mText.c_str(); }
   U32 length() const { return U32(mText.size()); }
   bool empty() const { return mText.empty(); }

   const std::string &getPrompt() const { return mPrompt; }
   void setPrompt(const std::string &prompt) { mPrompt = prompt; }

   /// The text, or as many asterisks as it has characters when masked.
   std::string getDisplayString() const;
   void setMasked(bool masked) { mMasked = masked; }
   bool isMasked() const { return mMasked; }

   void setFilter(LineEditorFilter filter) { mFilter = filter; }
   LineEditorFilter getFilter() const { return mFilter; }
   U32 getLengthLimit() const { return mLengthLimit; }
   void setLengthLimit(U32 limit) { mLengthLimit = limit; }

   /// Tab: the first call after an edit collects the candidates that begin with the partial word
   /// (all of them for an empty word, compared with case, in candidate order); each call takes the
   /// next of them, round. The text becomes its first replacePosition characters, the appender and
   /// the match (quoted when it holds a space), cut to the limit. Nothing without candidates.
   void completePartial(const std::vector<std::string> &candidates, const std::string &partial,
                        std::size_t replacePosition, const std::string &appender);
   /// The next Tab starts a new completion.
   void resetCompletion() { mMatchIndex = -1; }
   S32 getMatchIndex() const { return mMatchIndex; }
   const std::vector<std::string> &getMatches() const { return mMatches; }

   /// The blinking cursor after the display string drawn at (x, y) (its top) with drawString.
   void drawCursor(S32 x, S32 y, S32 fontSize) const;
   /// The blinking cursor after a text of that width drawn from x on the baseline.
   static void drawCursorAt(S32 x, S32 baselineY, S32 fontSize, S32 textWidth);
   /// The cursor glyph itself, "_" at x + width + size / 6 on the baseline (whatever the blink).
   static void drawCursorGlyph(S32 x, S32 baselineY, S32 fontSize, S32 textWidth);
   /// True while (real milliseconds / 100) is odd.
   static bool isCursorVisible();

   /// Whether the filter takes the character (0 never).
   static bool acceptsChar(LineEditorFilter filter, char c);

private:
   std::string mText;
   std::string mPrompt;
   bool mMasked = false;
   std::vector<std::string> mMatches;
   S32 mMatchIndex = -1;
   U32 mLengthLimit;
   LineEditorFilter mFilter = LineEditorFilter::AnyChars;
};

}  // namespace Orv
