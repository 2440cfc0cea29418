// The drop-down text console: it slides down from above and covers the whole window with a
// green-on-dark scroll-back of 256 lines (the newest at the bottom, just above the input line), an
// input line with a cursor, a history of entered lines and a callback for each entered line that
// the screen owning the console installs (the in-game screen, the level editor). The program's log
// lines and scripts print to it. It draws its text with its own 6 x 13 bitmap font from a texture,
// whatever the stroke font does.
//
// One console is the default and current console (the first opened); the functions without a
// console argument act on the current one. Text from outside (chat, names, typed lines) goes in
// through printText or as an argument of a format, never as the format itself.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace Orv {

class OglConsole {
public:
   static constexpr S32 LineCount = 256;
   static constexpr S32 HistoryCount = 255;
   static constexpr S32 LineLength = 256;  ///< input and history entries, with their terminator
   static constexpr S32 FormatBufferSize = 4096;

   using EnterKeyCallback = std::function<void(OglConsole *console, const char *line)>;

   // ---- the program's consoles ----------------------------------------------------------------
   /// Loads the font texture, makes a console laid out for the window, makes it the default and
   /// current console when there is none, and prints its start lines ("Console display lines:
   /// %i" ...).
   static OglConsole *open();
   /// Frees the default and the current console and forgets both.
   static void closeAll();
   static OglConsole *getDefaultConsole();
   static OglConsole *getCurrentConsole();
   static void setCurrentConsole(OglConsole *console);
   /// Makes the font texture afresh (after the display mode changed, the GL context may be new).
   static void loadFontTexture();
   static U32 getFontTexture();

   /// Columns and rows for the window's size (a cell is 6 x 13 pixels); a new scroll-back for the
   /// new width, into which every non-empty line of the old one is printed again, oldest first.
   void layout();

   // ---- text ----------------------------------------------------------------------------------
   /// printf-style into 4096 bytes; a null console prints nothing.
   static void print(OglConsole *console, const char *format, ...) __attribute__((format(printf, 2, 3)));
   /// The text as it is.
   static void printText(OglConsole *console, const std::string &text);
   /// Into the current console.
   static void printToMainConsole(const char *format, ...) __attribute__((format(printf, 1, 2)));

   // ---- showing and keys ----------------------------------------------------------------------
   /// Draws the current console while it is shown or sliding (nothing while hidden).
   static void draw();
   static void slideIn();
   static void slideOut();
   /// Offers a key to the current console while it is shown: its special keys, then the typed
   /// character. False when it used neither (always while hidden).
   static bool takeKey(InputCode code, char ascii);

   /// 0 hidden, 1 shown, 2..10 sliding in, -10..-1 sliding out.
   S32 getSlideState() const { return mSlideState; }
   bool isShown() const { return mSlideState > 0; }
   bool isHidden() const { return mSlideState == 0; }

   void setEnterKeyCallback(EnterKeyCallback callback) { mEnterKeyCallback = std::move(callback); }
   void setCursorVisible(bool visible) { mCursorVisible = visible; }

   // ---- what it holds, for the screens and tests ----------------------------------------------
   S32 getColumns() const { return mColumns; }
   S32 getRows() const { return mRows; }
   S32 getCurrentLine() const { return mCurrentLine; }
   S32 getDisplayStartLine() const { return mDisplayStartLine; }
   /// The text of a scroll-back line (0..255).
   std::string getLine(S32 line) const;
   /// The lines from the one after the current line round to the current one, empty ones left
   /// out: the scroll-back oldest first.
   std::vector<std::string> getScrollBack() const;
   const char *getInput() const { return mInput; }
   S32 getCursorPosition() const { return mCursorPos; }
   S32 getHistorySize() const { return mHistoryCount; }
   /// The entered line at a history slot (0..254).
   const char *getHistoryEntry(S32 slot) const { return mHistory[slot]; }
   S32 getHistoryWriteIndex() const { return mHistoryWriteIndex; }
   /// -1 while no history entry is browsed.
   S32 getBrowseIndex() const { return mBrowseIndex; }
   /// The text on the input line: the browsed entry, else the input.
   const char *getShownInput() const;

private:
   OglConsole();
   static void vprint(OglConsole *console, const char *format, va_list args);
   void write(const char *text);
   void nextLine();
   char *lineAt(S32 line) { return &mScrollBack[std::size_t(line) * std::size_t(mColumns)]; }
   const char *lineAt(S32 line) const { return &mScrollBack[std::size_t(line) * std::size_t(mColumns)]; }
   bool takeSpecialKey(InputCode code);
   bool takeCharacter(char ascii);
   /// A browsed history entry becomes the input.
   void adoptBrowsedEntry();
   void enter();
   void drawConsole();
   /// Adds the quad of a character's glyph at a cell (column, row from the bottom).
   void addGlyph(U8 character, S32 column, S32 row);

   std::vector<char> mScrollBack;
   S32 mCurrentLine = 0;
   S32 mDisplayStartLine = 0;
   char mHistory[HistoryCount][LineLength] = {};
   S32 mHistoryWriteIndex = 0;
   S32 mBrowseIndex = -1;
   S32 mHistoryCount = 0;
   char mInput[LineLength] = {};
   S32 mCursorPos = 0;
   S32 mInputLength = 0;
   bool mCursorVisible = true;
   S32 mColumns = 1;
   S32 mRows = 1;
   F32 mProjectionWidth = 1;   ///< the viewport in cells (width / 6, height / 13)
   F32 mProjectionHeight = 1;
   S32 mWritePos = 0;
   bool mPendingNewline = false;
   F64 mCharWidth = 1;
   F64 mCharHeight = 1;
   S32 mSlideState = 0;
   EnterKeyCallback mEnterKeyCallback;
   // Reused from frame to frame.
   std::vector<F32> mQuadXy;
   std::vector<F32> mQuadUv;
};

/// Draws the current console over the frame: the scissor test off while it draws (so it covers
/// the letterbox bars), the cursor blinking every 100 ms.
void renderConsole();

}  // namespace Orv
