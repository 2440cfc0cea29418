/*
 * Text from the print functions ends in write, which fills a ring of 256 fixed-width lines and
 * calls nextLine to step to the next slot. Keys enter through takeKey, which tries the editing and
 * browsing keys first and then inserts the typed character; enter stores the line, echoes it into
 * the ring and hands it to the callback. Each draw rebuilds the glyph quads from the ring and the
 * input line, and also moves the slide on by one step. The default console, the current console
 * and the font texture are shared by the whole program. The ring is allocated by layout, so layout
 * must run before a console is written to, as open does.
 */
#include "client/game/OglConsole.h"

#include "client/game/ConsoleFont.h"
#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Orv {

namespace {

// Both pointers may name the same console, and either may be null. The current one receives keys
// and drawing.
OglConsole *gDefaultConsole = nullptr;
OglConsole *gCurrentConsole = nullptr;
U32 gFontTexture = 0;

// Brings a line number back into 0..255. The remainder of a negative number is negative in C++, so
// stepping back past slot 0 needs the correction: -3 stays -3 after the remainder and becomes 253.
S32 wrapLine(S32 line)
{
   line %= OglConsole::LineCount;
   return line < 0 ? line + OglConsole::LineCount : line;
}

}  // namespace

OglConsole::OglConsole()
{
   // Installed so that a console whose owner has set no callback answers an entered line with a
   // message.
   mEnterKeyCallback = [](OglConsole *console, const char *) {
      print(console, "No enter key callback is registered for this console!\n");
   };
}

// ---- the program's consoles --------------------------------------------------------------------

void OglConsole::loadFontTexture()
{
   DrawBackend *backend = getDrawBackend();
   // The old texture is released first, so repeated calls leave just one texture, which all
   // consoles share.
   if(gFontTexture)
      backend->deleteTexture(gFontTexture);
   const std::vector<U8> texels = buildConsoleFontTexture();
   gFontTexture = backend->createTexture(ConsoleFontTextureWidth, ConsoleFontTextureHeight, texels.data());
}

U32 OglConsole::getFontTexture()
{
   return gFontTexture;
}

OglConsole *OglConsole::open()
{
   loadFontTexture();
   OglConsole *console = new OglConsole;
   // Must come before the first print: until then the scroll-back is empty and has no line to
   // write into.
   console->layout();
   if(!gDefaultConsole)
      gDefaultConsole = console;
   if(!gCurrentConsole)
      gCurrentConsole = console;
   print(console, "Console initialized\n");
   print(console, "Console display lines: %i\n", console->mRows);
   print(console, "Console display columns: %i\n", console->mColumns);
   print(console, "Console input length: %i\n", LineLength);
   return console;
}

void OglConsole::closeAll()
{
   // The pointers are compared first so that a console that is both current and default is deleted
   // once. A console that is neither is not freed here and stays with whoever holds it.
   if(gCurrentConsole != gDefaultConsole)
      delete gCurrentConsole;
   delete gDefaultConsole;
   gCurrentConsole = nullptr;
   gDefaultConsole = nullptr;
}

OglConsole *OglConsole::getDefaultConsole()
{
   return gDefaultConsole;
}

OglConsole *OglConsole::getCurrentConsole()
{
   return gCurrentConsole;
}

void OglConsole::setCurrentConsole(OglConsole *console)
{
   gCurrentConsole = console;
}

// The old lines are copied out before the buffer is resized, because the line length is the stride
// of the buffer. A narrower window wraps long lines again; a wider one doesn't join lines that
// were wrapped earlier, since each comes back as a line of its own. Input and history don't depend
// on the width and are kept.
void OglConsole::layout()
{
   // The text so far, oldest first, to be printed again at the new width.
   const std::vector<std::string> old = mScrollBack.empty() ? std::vector<std::string>() : getScrollBack();

   const S32 width = std::max(gScreenInfo.getWindowWidth(), 1);
   const S32 height = std::max(gScreenInfo.getWindowHeight(), 1);
   mColumns = std::max(width / ConsoleFontCellWidth, 1);
   mRows = std::max(height / ConsoleFontCellHeight, 1);
   // The projection keeps the fraction of a cell that the column count drops, so a glyph stays 6
   // pixels wide. A window 800 wide gives 133 columns and a projection of 133.33.
   mProjectionWidth = F32(width) / ConsoleFontCellWidth;
   mProjectionHeight = F32(height) / ConsoleFontCellHeight;
   mCharWidth = 1.0 / mColumns;
   mCharHeight = 1.0 / mRows;

   // Room for every line and one more character each.
   mScrollBack.assign(std::size_t(LineCount) * std::size_t(mColumns) + LineCount, 0);
   mCurrentLine = 0;
   // Places the current line in the last text row. With 46 rows the start is 211, and the drawing
   // loop ends at 211 + 45 = 256, which wraps to slot 0, the current line.
   mDisplayStartLine = wrapLine(LineCount - mRows + 1);
   mWritePos = 0;
   mPendingNewline = false;
   for(const std::string &line : old) {
      write(line.c_str());
      write("\n");
   }
}

// ---- text --------------------------------------------------------------------------------------

void OglConsole::vprint(OglConsole *console, const char *format, va_list args)
{
   if(!console)
      return;
   char buffer[FormatBufferSize];
   // Longer output is cut to 4095 characters and still terminated.
   std::vsnprintf(buffer, sizeof(buffer), format, args);
   console->write(buffer);
}

void OglConsole::print(OglConsole *console, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   vprint(console, format, args);
   va_end(args);
}

void OglConsole::printText(OglConsole *console, const std::string &text)
{
   if(console)
      console->write(text.c_str());
}

void OglConsole::printToMainConsole(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   vprint(gCurrentConsole, format, args);
   va_end(args);
}

// Moves the view along with the current line, so a view that was scrolled back keeps its distance
// from the newest text. The slot entered holds the oldest line of the ring and is cleared, which
// also puts a terminator in its last column.
void OglConsole::nextLine()
{
   mCurrentLine = wrapLine(mCurrentLine + 1);
   mDisplayStartLine = wrapLine(mDisplayStartLine + 1);
   mPendingNewline = false;
   mWritePos = 0;
   std::memset(lineAt(mCurrentLine), 0, std::size_t(mColumns));
}

void OglConsole::write(const char *text)
{
   // A line wraps when the write position reaches its last column, which keeps the terminator.
   for(const char *c = text; *c; c++) {
      // A newline is only noted when it is met, and the step to the next line waits for the next
      // character. The last printed line thus stays directly above the input line instead of a
      // blank one. For two newlines in a row, the second finds the first pending and steps,
      // leaving an empty line.
      if(mPendingNewline || mWritePos >= mColumns - 1)
         nextLine();
      char *line = lineAt(mCurrentLine);
      if(*c == '\n')
         mPendingNewline = true;
      else if(*c == '\t') {
         // A tab adds one to eight blanks up to the next multiple of 8: from position 10 it adds 6
         // and stops at 16. With fewer than nine columns left it ends the line instead, so the
         // blanks can't reach the terminator's column.
         if(mColumns - mWritePos < 9)
            mPendingNewline = true;
         else
            for(S32 n = 8 - mWritePos % 8; n > 0; n--)
               line[mWritePos++] = ' ';
      }
      else
         line[mWritePos++] = *c;
   }
   // At the last column no terminator is written, as the clearing of the line has already left a
   // zero there.
   if(mWritePos < mColumns - 1)
      lineAt(mCurrentLine)[mWritePos] = 0;
}

std::string OglConsole::getLine(S32 line) const
{
   const char *text = lineAt(wrapLine(line));
   return std::string(text, strnlen(text, std::size_t(mColumns)));
}

std::vector<std::string> OglConsole::getScrollBack() const
{
   std::vector<std::string> lines;
   // Starts one past the current line, which is the oldest slot, and ends at 256 steps, which is
   // the current line again.
   for(S32 i = 1; i <= LineCount; i++) {
      std::string line = getLine(mCurrentLine + i);
      if(!line.empty())
         lines.push_back(std::move(line));
   }
   return lines;
}

// ---- keys --------------------------------------------------------------------------------------

void OglConsole::slideIn()
{
   if(gCurrentConsole)
      gCurrentConsole->mSlideState = std::min(gCurrentConsole->mSlideState + 10, 10);
}

void OglConsole::slideOut()
{
   // From fully shown, 1 becomes -9 and takes nine frames to reach 0. From the middle of sliding
   // in, 5 becomes -5, so the console turns round near where it is. Values below -10 are held
   // there.
   if(!gCurrentConsole)
      return;
   S32 &state = gCurrentConsole->mSlideState;
   state -= 10;
   if(state < -10 || state > 10)
      state = -10;
}

const char *OglConsole::getShownInput() const
{
   return mBrowseIndex >= 0 ? mHistory[mBrowseIndex] : mInput;
}

// Called before an edit or cursor move, so that the stored history entry itself is not changed.
// The unfinished input it replaces is lost; until then that input survives browsing and comes back
// when browsing ends. The cursor is limited to the length of the entry taken over.
void OglConsole::adoptBrowsedEntry()
{
   if(mBrowseIndex < 0)
      return;
   std::memcpy(mInput, mHistory[mBrowseIndex], LineLength);
   mInput[LineLength - 1] = 0;
   mInputLength = S32(std::strlen(mInput));
   mCursorPos = std::min(mCursorPos, mInputLength);
   mBrowseIndex = -1;
}

void OglConsole::enter()
{
   adoptBrowsedEntry();
   bool hasText = false;
   for(S32 i = 0; i < mInputLength; i++)
      if(mInput[i] != ' ' && mInput[i] != '\t')
         hasText = true;
   if(hasText) {
      // Lines of only blanks and tabs are not stored, though they are still echoed and passed to
      // the callback. The write index goes round the 255 slots, so a full history overwrites its
      // oldest entry.
      std::memcpy(mHistory[mHistoryWriteIndex], mInput, LineLength);
      mHistoryWriteIndex = (mHistoryWriteIndex + 1) % HistoryCount;
      mHistoryCount = std::min(mHistoryCount + 1, S32(HistoryCount));
   }
   const std::string line = mInput;
   printText(this, line + "\n");
   // The input is cleared before the callback runs: the callback may close the console.
   mInput[0] = 0;
   mInputLength = 0;
   mCursorPos = 0;
   // Both the callback and the line are local copies, because deleting the console inside the
   // callback would destroy the members while they are in use. For the same reason no member may
   // be touched after the call.
   EnterKeyCallback callback = mEnterKeyCallback;
   if(callback)
      callback(this, line.c_str());
}

bool OglConsole::takeSpecialKey(InputCode code)
{
   switch(code) {
      case KeyEscape: slideOut(); return true;
      case KeyBackspace:
      case KeyDelete:
         if(getShownInput()[0] == 0)
            return true;
         adoptBrowsedEntry();
         if(code == KeyBackspace) {
            if(mCursorPos > 0) {
               // The count includes the terminator. With "abcd" and the cursor at 2, three bytes
               // ("cd" and the zero) move down by one, giving "acd".
               std::memmove(&mInput[mCursorPos - 1], &mInput[mCursorPos], std::size_t(mInputLength - mCursorPos + 1));
               mCursorPos--;
               mInputLength--;
            }
         }
         else if(mCursorPos < mInputLength) {
            std::memmove(&mInput[mCursorPos], &mInput[mCursorPos + 1], std::size_t(mInputLength - mCursorPos));
            mInputLength--;
         }
         return true;
      case KeyEnter: enter(); return true;
      // Scrolling moves only the start of the view; mCurrentLine and the writing are not affected.
      case KeyPageUp: mDisplayStartLine = wrapLine(mDisplayStartLine - mRows / 2); return true;
      case KeyPageDown: mDisplayStartLine = wrapLine(mDisplayStartLine + mRows / 2); return true;
      case KeyHome:
         adoptBrowsedEntry();
         mCursorPos = 0;
         return true;
      case KeyEnd:
         adoptBrowsedEntry();
         mCursorPos = mInputLength;
         return true;
      case KeyLeft:
         adoptBrowsedEntry();
         if(mCursorPos > 0)
            mCursorPos--;
         return true;
      case KeyRight:
         adoptBrowsedEntry();
         if(mCursorPos < mInputLength)
            mCursorPos++;
         return true;
      case KeyUp:
         if(isKeyDown(KeyShift)) {
            mDisplayStartLine = wrapLine(mDisplayStartLine - 1);
            return true;
         }
         // With nothing entered yet there is nothing to browse.
         if(mHistoryCount == 0)
            return true;
         if(mBrowseIndex == -1) {
            // The newest entry lies just before the write index. When the write index has wrapped
            // to 0, the newest one is in the last used slot.
            mBrowseIndex = mHistoryWriteIndex - 1;
            if(mBrowseIndex < 0)
               mBrowseIndex = mHistoryCount - 1;
         }
         else if(mBrowseIndex != mHistoryWriteIndex && mBrowseIndex > 0)
            mBrowseIndex--;
         mCursorPos = S32(std::strlen(getShownInput()));
         return true;
      case KeyDown:
         if(isKeyDown(KeyShift)) {
            mDisplayStartLine = wrapLine(mDisplayStartLine + 1);
            return true;
         }
         if(mBrowseIndex >= 0) {
            mBrowseIndex++;
            if(mBrowseIndex >= mHistoryCount)
               mBrowseIndex = 0;
            const bool full = mHistoryCount == HistoryCount;
            // Stepping past the newest entry ends browsing. In a full history that place is the
            // write index; otherwise the index has just run past the count and been set to 0.
            if((full && mBrowseIndex == mHistoryWriteIndex) || (!full && mBrowseIndex == 0))
               mBrowseIndex = -1;
         }
         mCursorPos = S32(std::strlen(getShownInput()));
         return true;
      default: return false;
   }
}

bool OglConsole::takeCharacter(char ascii)
{
   // Zero means the key typed no character, and is left for others to handle. A character that
   // doesn't fit is dropped but still counts as used.
   if(ascii == 0)
      return false;
   if(mInputLength >= LineLength - 1)
      return true;
   adoptBrowsedEntry();
   // A browsed entry taken over may fill the input already.
   if(mInputLength >= LineLength - 1)
      return true;
   std::memmove(&mInput[mCursorPos + 1], &mInput[mCursorPos], std::size_t(mInputLength - mCursorPos + 1));
   mInput[mCursorPos] = ascii;
   mCursorPos++;
   mInputLength++;
   return true;
}

bool OglConsole::takeKey(InputCode code, char ascii)
{
   OglConsole *console = gCurrentConsole;
   // A console that is sliding out has a negative state and takes no more keys.
   if(!console || console->mSlideState <= 0)
      return false;
   if(console->takeSpecialKey(code))
      return true;
   return console->takeCharacter(ascii);
}

// ---- drawing -----------------------------------------------------------------------------------

void OglConsole::addGlyph(U8 character, S32 column, S32 row)
{
   const S32 glyph = S32(character) - ConsoleFontFirstCode;
   if(glyph <= 0 || glyph >= ConsoleFontGlyphCount)  // 0 is the blank: nothing to add
      return;
   const F32 x0 = F32(column * mCharWidth), x1 = F32((column + 1) * mCharWidth);
   const F32 y0 = F32(row * mCharHeight), y1 = F32((row + 1) * mCharHeight);
   const F32 u0 = F32(ConsoleFontCellWidth * (glyph % ConsoleFontGlyphsPerRow)) / ConsoleFontTextureWidth;
   const F32 u1 = u0 + F32(ConsoleFontCellWidth) / ConsoleFontTextureWidth;
   // The glyph rows are counted from the top of the texture while v grows upwards, hence the
   // subtraction from 1.
   const F32 vTop = 1 - F32(ConsoleFontCellHeight * (glyph / ConsoleFontGlyphsPerRow)) / ConsoleFontTextureHeight;
   const F32 vBottom =
      1 - F32(ConsoleFontCellHeight * (glyph / ConsoleFontGlyphsPerRow + 1)) / ConsoleFontTextureHeight;
   const F32 xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
   const F32 uv[8] = {u0, vBottom, u1, vBottom, u1, vTop, u0, vTop};
   mQuadXy.insert(mQuadXy.end(), xy, xy + 8);
   mQuadUv.insert(mQuadUv.end(), uv, uv + 8);
}

void OglConsole::draw()
{
   if(gCurrentConsole && gCurrentConsole->mSlideState != 0)
      gCurrentConsole->drawConsole();
}

void OglConsole::drawConsole()
{
   DrawBackend *backend = getDrawBackend();
   backend->beginOverlay(0, mProjectionWidth, 0, mProjectionHeight);
   // After this scale the text area is one unit wide and high, which is why addGlyph multiplies by
   // mCharWidth and mCharHeight.
   backend->scale(F32(mColumns), F32(mRows));

   // Sliding in and out takes nine frames each way.
   F32 shift = 0;
   if(mSlideState != 1) {
      // On the way in, states 10 to 2 give shifts from 1 down to 0.2; on the way out, -9 to -1
      // give 0.2 up to 1. State 1 is at rest with no shift. The state moves once per drawn frame,
      // so the speed follows the frame rate.
      const S32 x = mSlideState > 0 ? 10 - mSlideState : -mSlideState - 1;
      shift = 1 - F32(x) / 10;
      mSlideState += mSlideState > 0 ? -1 : 1;
   }
   backend->translate(0, shift);

   backend->setBlending(true);
   backend->setBlendMode(BlendMode::Alpha);
   setColor(0.1f, 0, 0, 0.75f);
   backend->begin(PrimitiveMode::Quads);
   // Reaches beyond the unit square so that the parts of a cell left over at the window's edges
   // are covered too.
   backend->vertex(-1, 0);
   backend->vertex(2, 0);
   backend->vertex(2, 2);
   backend->vertex(-1, 2);
   backend->end();

   // The scroll-back from the display start, the line being written just above the input line.
   backend->setBlendMode(BlendMode::Additive);
   mQuadXy.clear();
   mQuadUv.clear();
   for(S32 k = 1; k < mRows; k++) {
      const char *line = lineAt(wrapLine(mDisplayStartLine + k));
      for(S32 column = 0; column < mColumns && line[column]; column++)
         addGlyph(U8(line[column]), column, mRows - k);
   }
   setColor(0, 1, 0, 1);
   // The vectors hold two numbers for each corner, so half their size is the number of vertices.
   backend->drawTexturedQuads(gFontTexture, mQuadXy.data(), mQuadUv.data(), S32(mQuadXy.size() / 2));

   // The input line, or the history entry browsed, in red.
   mQuadXy.clear();
   mQuadUv.clear();
   const char *shown = getShownInput();
   for(S32 column = 0; column < mColumns && shown[column]; column++)
      addGlyph(U8(shown[column]), column, 0);
   if(mCursorVisible)
      addGlyph(U8('_'), mCursorPos, 0);
   if(mBrowseIndex >= 0)
      setColor(1, 0, 0, 1);
   else
      setColor(0, 1, 1, 1);
   backend->drawTexturedQuads(gFontTexture, mQuadXy.data(), mQuadUv.data(), S32(mQuadXy.size() / 2));

   backend->endOverlay();
}

void renderConsole()
{
   OglConsole *console = OglConsole::getCurrentConsole();
   if(!console || console->isHidden())
      return;
   console->setCursorVisible((Wexor::getRealMilliseconds() / 100) & 1);
   DrawBackend *backend = getDrawBackend();
   const bool scissor = backend->isScissorEnabled();
   if(scissor)
      backend->setScissorEnabled(false);
   OglConsole::draw();
   if(scissor)
      backend->setScissorEnabled(true);
}

}  // namespace Orv
