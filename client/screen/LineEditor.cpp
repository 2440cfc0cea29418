/*
 * Keeps one line of typed text and the state of its Tab completion. The match index ties the two
 * together: -1 means the next completion must collect its matches anew, and edits by typing,
 * backspace or clear set it back to that. Drawing measures the display string, so a masked text
 * puts the cursor after its asterisks.
 */
#include "client/screen/LineEditor.h"

#include "client/screen/UserInterface.h"
#include "net/platform/Platform.h"

namespace Orv {

LineEditor::LineEditor(U32 lengthLimit, const std::string &initialText)
   : mText(initialText), mLengthLimit(lengthLimit)
{
}

bool LineEditor::acceptsChar(LineEditorFilter filter, char c)
{
   // Zero stands for a key without a character, so even the unrestricted filter refuses it.
   if(c == 0)
      return false;
   const bool digit = c >= '0' && c <= '9';
   const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
   switch(filter) {
      case LineEditorFilter::AnyChars: return true;
      case LineEditorFilter::DigitsOnly: return digit;
      case LineEditorFilter::Numeric: return digit || c == '-' || c == '.';
      case LineEditorFilter::FileNameChars: return digit || letter || c == '_';
      case LineEditorFilter::NoQuotes: return c != '"' && c != '%';
   }
   return false;
}

bool LineEditor::addChar(char c)
{
   if(!acceptsChar(mFilter, c))
      return false;
   if(mText.size() < mLengthLimit)
      mText += c;
   // Reached even when the limit dropped the character, so the next Tab collects afresh.
   mMatchIndex = -1;
   return true;
}

void LineEditor::backspace()
{
   if(!mText.empty())
      mText.pop_back();
   mMatchIndex = -1;
}

void LineEditor::clear()
{
   mText.clear();
   mMatchIndex = -1;
}

void LineEditor::setString(const std::string &text)
{
   mText = text.substr(0, mLengthLimit);
}

std::string LineEditor::getDisplayString() const
{
   return mMasked ? std::string(mText.size(), '*') : mText;
}

void LineEditor::completePartial(const std::vector<std::string> &candidates, const std::string &partial,
                                 std::size_t replacePosition, const std::string &appender)
{
   if(candidates.empty())
      return;
   // Later calls cycle through the stored list and ignore changed candidates or a changed partial
   // word.
   if(mMatchIndex == -1) {
      mMatches.clear();
      for(const std::string &candidate : candidates)
         if(candidate.compare(0, partial.size(), partial) == 0)
            mMatches.push_back(candidate);
   }
   // The index is still -1 here, so a Tab that found no match searches again next time.
   if(mMatches.empty())
      return;
   // Three matches are offered as 0, 1, 2, then 0 again.
   mMatchIndex++;
   if(mMatchIndex >= S32(mMatches.size()))
      mMatchIndex = 0;

   std::string match = mMatches[mMatchIndex];
   if(match.find(' ') != std::string::npos)
      match = "\"" + match + "\"";
   // The replace position must not exceed the text's length, or substr throws. Text "/kick Jo"
   // with position 6, an empty appender and the match "Joe" becomes "/kick Joe".
   mText = (mText.substr(0, replacePosition) + appender + match).substr(0, mLengthLimit);
}

bool LineEditor::isCursorVisible()
{
   // Hidden for milliseconds 0 to 99, shown for 100 to 199, and so on, in step for every editor
   // since the clock is shared.
   return (Wexor::getRealMilliseconds() / 100) % 2 == 1;
}

void LineEditor::drawCursorGlyph(S32 x, S32 baselineY, S32 fontSize, S32 textWidth)
{
   UserInterface::drawStringAtBaseline(x + textWidth + fontSize / 6, baselineY, F32(fontSize), "_");
}

void LineEditor::drawCursorAt(S32 x, S32 baselineY, S32 fontSize, S32 textWidth)
{
   if(isCursorVisible())
      drawCursorGlyph(x, baselineY, fontSize, textWidth);
}

void LineEditor::drawCursor(S32 x, S32 y, S32 fontSize) const
{
   const std::string shown = getDisplayString();
   drawCursorAt(x, y + fontSize, fontSize, UserInterface::getStringWidth(fontSize, shown.c_str()));
}

}  // namespace Orv
