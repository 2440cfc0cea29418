// The screens' drawing vocabulary (see UserInterface.h): text placement, widths, rectangles,
// dimming, word wrapping, the message boxes and the interface click.
#include "client/screen/UserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/StrokeText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace Orv {

namespace {

// The angle arrives in radians and is multiplied by this, because the backend's rotate() is given
// degrees: an angle of pi becomes 180.
constexpr F32 RadiansToDegrees = 57.2957763671875f;
constexpr Color DarkBlue(0, 0, 0.4f);
constexpr Color DarkRed(0.3f, 0, 0);

// Handing out a reference lets setBoopSound() and playBoop() share one object. As a function-local
// static it is built on first use, so a call made while other globals are still being constructed
// already finds a valid, empty function.
std::function<void()> &boopSound()
{
   static std::function<void()> sound;
   return sound;
}

// A printf form's text: 2048 bytes, longer results cut.
struct Formatted {
   // The terminator takes the last byte, so at most 2047 characters survive. The object owns the
   // text, which means f.text may be used only while f is in scope.
   char text[2048];
   Formatted(const char *format, va_list args) { std::vsnprintf(text, sizeof(text), format, args); }
};

S32 canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

}  // namespace

// ---- text --------------------------------------------------------------------------------------

void UserInterface::drawAngleString(F32 x, F32 y, F32 size, F32 angle, const char *text, bool scaleLineWidth)
{
   // x, y is the start of the baseline, not the top of the letters. With scaleLineWidth false the
   // line width set by the caller stays in force for the strokes.
   DrawBackend *backend = getDrawBackend();
   if(scaleLineWidth) {
      // The stroke thickens with the size at which the text really appears, within limits. With
      // both scale factors at 1, size 10 gives 0.5, size 15 gives 0.75 and size 20 gives 1.0;
      // smaller or larger text stays at 0.5 or 1.0 times the default width.
      F32 w = 0.05f * size * backend->getMatrixScaleX() * gScreenInfo.getWindowToCanvasHeightRatio();
      w = std::clamp(w, 0.5f, 1.0f);
      backend->setLineWidth(w * getDefaultLineWidth());
   }
   // The steps act on the glyphs in reverse order: they are scaled first, then turned about the
   // start of the text, then moved to x, y. Translating after the rotation would swing the
   // position round as well.
   backend->pushMatrix();
   backend->translate(x, y);
   if(angle != 0)
      backend->rotate(angle * RadiansToDegrees);
   // The glyphs are drawn in units of which 120 make one text size, the same 120 the width
   // functions divide by. The minus sign flips them, since y grows downwards on the canvas.
   backend->scale(size / 120, -size / 120);
   // A null text draws nothing. The cast to U8 keeps characters above 127 from turning negative
   // where char is signed. The loop itself moves nothing between characters, so the advance has to
   // come from drawStrokeCharacter(), and the pop below undoes it.
   for(const char *c = text; c && *c; c++)
      drawStrokeCharacter(U8(*c));
   backend->popMatrix();
   if(scaleLineWidth)
      backend->setLineWidth(getDefaultLineWidth());
}

void UserInterface::drawStringAtBaseline(S32 x, S32 y, F32 size, const char *text)
{
   drawAngleString(F32(x), F32(y), size, 0, text, true);
}

// Here y is the top of the text, and the baseline lies one size further down: y 100 at size 20
// puts the baseline at 120.
void UserInterface::drawString(S32 x, S32 y, S32 size, const char *text)
{
   drawStringAtBaseline(x, y + size, F32(size), text);
}

void UserInterface::drawString(F32 x, F32 y, S32 size, const char *text)
{
   drawAngleString(x, y + F32(size), F32(size), 0, text, true);
}

void UserInterface::drawString(F32 x, F32 y, F32 size, const char *text)
{
   drawAngleString(x, y + size, size, 0, text, true);
}

void UserInterface::drawStringf(S32 x, S32 y, S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   drawString(x, y, size, f.text);
}

// The text is formatted in full before anything is drawn, so va_end() has run by the time
// drawString() is called. The other printf forms here follow the same pattern and leave the
// placing to their plain counterpart.
void UserInterface::drawStringf(F32 x, F32 y, F32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   drawString(x, y, size, f.text);
}

S32 UserInterface::drawStringAndGetWidth(S32 x, S32 y, S32 size, const char *text)
{
   drawString(x, y, size, text);
   return getStringWidth(size, text);
}

S32 UserInterface::drawStringfAndGetWidth(S32 x, S32 y, S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawStringAndGetWidth(x, y, size, f.text);
}

// x is the right edge. The width is returned so that a caller can place something further to the
// left without measuring the text again.
S32 UserInterface::drawStringRightAligned(S32 x, S32 y, S32 size, const char *text)
{
   const S32 width = getStringWidth(size, text);
   drawString(x - width, y, size, text);
   return width;
}

S32 UserInterface::drawStringfRightAligned(S32 x, S32 y, S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawStringRightAligned(x, y, size, f.text);
}

// Dividing by 240 instead of 120 gives half the width. With size 20 and a stroke width of 600 the
// half is 12000 / 240 = 50, so text centred on 400 starts at 350, which is the value returned.
S32 UserInterface::drawCenteredString(S32 x, S32 y, S32 size, const char *text)
{
   const S32 left = x - size * getStrokeStringWidth(text) / 240;
   drawString(left, y, size, text);
   return left;
}

S32 UserInterface::drawCenteredString(S32 y, S32 size, const char *text)
{
   return drawCenteredString(canvasWidth() / 2, y, size, text);
}

// Unlike the S32 overloads, this one takes y as the baseline: it goes straight to
// drawAngleString() without adding the size. Changing a call from integers to floats therefore
// moves the text up by one size.
F32 UserInterface::drawCenteredString(F32 x, F32 y, F32 size, const char *text, bool scaleLineWidth)
{
   const F32 left = x - getStringWidth(size, text) / 2;
   drawAngleString(left, y, size, 0, text, scaleLineWidth);
   return left;
}

// Centres on x = 0 of the current matrix, so the caller translates to the wanted place first. y is
// the baseline here too.
void UserInterface::drawCenteredStringAtOrigin(S32 y, S32 size, const char *text)
{
   drawCenteredString(0.0f, F32(y), F32(size), text, true);
}

S32 UserInterface::drawCenteredStringf(S32 y, S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawCenteredString(canvasWidth() / 2, y, size, f.text);
}

S32 UserInterface::drawCenteredStringf(S32 x, S32 y, S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawCenteredString(x, y, size, f.text);
}

// The same arithmetic as drawCenteredString(y, size, text), without the drawing. The two must stay
// in step, or anything placed by this result will drift away from the text.
S32 UserInterface::getCenteredStringStartingPos(S32 size, const char *text)
{
   return canvasWidth() / 2 - size * getStrokeStringWidth(text) / 240;
}

S32 UserInterface::getCenteredStringStartingPosf(S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return getCenteredStringStartingPos(size, f.text);
}

// The centres lie a quarter of the canvas in from either edge, at 200 and 600 on a width of 800.
// Subtracting for the right column keeps both distances equal when the width does not divide by
// four: 802 gives 200 and 602.
S32 UserInterface::get2ColCenter(bool leftCol)
{
   return leftCol ? canvasWidth() / 4 : canvasWidth() - canvasWidth() / 4;
}

S32 UserInterface::getCenteredString2ColStartingPos(S32 size, bool leftCol, const char *text)
{
   return get2ColCenter(leftCol) - size * getStrokeStringWidth(text) / 240;
}

S32 UserInterface::getCenteredString2ColStartingPosf(S32 size, bool leftCol, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return getCenteredString2ColStartingPos(size, leftCol, f.text);
}

S32 UserInterface::drawCenteredString2Col(S32 y, S32 size, bool leftCol, const char *text)
{
   return drawCenteredString(get2ColCenter(leftCol), y, size, text);
}

S32 UserInterface::drawCenteredString2Colf(S32 y, S32 size, bool leftCol, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawCenteredString2Col(y, size, leftCol, f.text);
}

// Measures the two texts as one string with a blank between them, matching the gap
// drawCenteredStringPair() leaves. Neither text may be null, since a std::string is built from it.
S32 UserInterface::getStringPairWidth(S32 size, const char *leftText, const char *rightText)
{
   const std::string pair = std::string(leftText) + " " + rightText;
   return getStringWidth(size, pair.c_str());
}

// Returns where the right text starts, not the left one. If the pair is 120 wide and centred on
// 400, the left text starts at 340; if that text with its blank is 70 wide, the right one starts
// at 410, and 410 is returned. The right colour stays current afterwards.
S32 UserInterface::drawCenteredStringPair(S32 x, S32 y, S32 size, const Color &leftColor, const Color &rightColor,
                                          const char *leftText, const char *rightText)
{
   const S32 left = x - getStringPairWidth(size, leftText, rightText) / 2;
   const std::string leftWithBlank = std::string(leftText) + " ";
   const S32 rightX = left + getStringWidth(size, leftWithBlank.c_str());
   setColor(leftColor);
   drawString(left, y, size, leftText);
   setColor(rightColor);
   drawString(rightX, y, size, rightText);
   return rightX;
}

S32 UserInterface::drawCenteredStringPair2Col(S32 y, S32 size, bool leftCol, const Color &leftColor,
                                              const Color &rightColor, const char *leftText, const char *rightText)
{
   const S32 centre = get2ColCenter(leftCol);
   drawCenteredStringPair(centre, y, size, leftColor, rightColor, leftText, rightText);
   // The left edge is worked out again because drawCenteredStringPair() returns the start of the
   // right text, while the two-column form reports the start of the whole pair.
   return centre - getStringPairWidth(size, leftText, rightText) / 2;
}

S32 UserInterface::drawCenteredStringPair2Colf(S32 y, S32 size, bool leftCol, const Color &leftColor,
                                               const Color &rightColor, const char *leftText, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawCenteredStringPair2Col(y, size, leftCol, leftColor, rightColor, leftText, f.text);
}

S32 UserInterface::drawCenteredStringPair2Colf(S32 y, S32 size, bool leftCol, const char *leftText, const char *format,
                                               ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return drawCenteredStringPair2Col(y, size, leftCol, Colors::white, Colors::cyan, leftText, f.text);
}

void UserInterface::drawTime(S32 x, S32 y, U32 timeMs, const char *prefix)
{
   // Minutes are not carried into hours, and part seconds are dropped: 125000 ms shows as 02:05,
   // 59999 ms as 00:59 and one hour as 60:00.
   const U32 minutes = timeMs / 60000;
   const U32 seconds = (timeMs / 1000) % 60;
   drawStringf(x, y, 20, "%s%02u:%02u", prefix, minutes, seconds);
}

F32 UserInterface::getStringWidth(F32 size, const char *text)
{
   return F32(getStrokeStringWidth(text)) * size * (1.0f / 120);
}

// Multiplies before dividing, so the fraction is lost only once, at the end. Use the F32 overload
// where widths are added up or compared closely.
S32 UserInterface::getStringWidth(S32 size, const char *text)
{
   return size * getStrokeStringWidth(text) / 120;
}

F32 UserInterface::getStringWidthf(F32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return getStringWidth(size, f.text);
}

S32 UserInterface::getStringWidthf(S32 size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   Formatted f(format, args);
   va_end(args);
   return getStringWidth(size, f.text);
}

// ---- shapes ------------------------------------------------------------------------------------

void UserInterface::drawRect(F32 x1, F32 y1, F32 x2, F32 y2, PrimitiveMode mode)
{
   // The corners are given in order round the edge, so the same four vertices serve both as a
   // filled quad and as a closed outline.
   DrawBackend *backend = getDrawBackend();
   backend->begin(mode);
   backend->vertex(x1, y1);
   backend->vertex(x2, y1);
   backend->vertex(x2, y2);
   backend->vertex(x1, y2);
   backend->end();
}

void UserInterface::drawRect(S32 x1, S32 y1, S32 x2, S32 y2, PrimitiveMode mode)
{
   drawRect(F32(x1), F32(y1), F32(x2), F32(y2), mode);
}

// Fills with whatever colour is current and draws no outline, unlike the overloads that take
// colours.
void UserInterface::drawFilledRect(F32 x1, F32 y1, F32 x2, F32 y2)
{
   drawRect(x1, y1, x2, y2, PrimitiveMode::Quads);
}

void UserInterface::drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, const Color &outlineColor)
{
   drawFilledRect(x1, y1, x2, y2, fillColor, 1, outlineColor);
}

void UserInterface::drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, F32 fillAlpha,
                                   const Color &outlineColor)
{
   // The fill goes first so that the outline lies on top of it. The outline is fully opaque
   // whatever fillAlpha is, and its colour remains current on return.
   setColor(fillColor, fillAlpha);
   drawRect(x1, y1, x2, y2, PrimitiveMode::Quads);
   setColor(outlineColor, 1);
   drawRect(x1, y1, x2, y2, PrimitiveMode::LineLoop);
}

void UserInterface::drawHollowRect(S32 x1, S32 y1, S32 x2, S32 y2)
{
   drawRect(x1, y1, x2, y2, PrimitiveMode::LineLoop);
}

void UserInterface::drawMenuItemHighlight(S32 x1, S32 y1, S32 x2, S32 y2, bool disabled)
{
   if(disabled)
      drawFilledRect(x1, y1, x2, y2, Colors::gray40, Colors::gray80);
   else
      drawFilledRect(x1, y1, x2, y2, DarkBlue, Colors::blue);
}

void UserInterface::dimUnderlyingScreen()
{
   // The screen beneath shows through at a quarter of its strength, provided blending is on. The
   // translucent black stays current, so a caller must set its own colour before drawing more.
   setColor(Colors::black, 0.75f);
   drawFilledRect(0.0f, 0.0f, F32(canvasWidth()), F32(canvasHeight()));
}

// ---- word wrapping -----------------------------------------------------------------------------

std::vector<std::string> UserInterface::wrapText(const std::string &text, S32 width, S32 fontSize, S32 indent)
{
   // A line ends at its last space once it would be too wide, or, in a word longer than the line,
   // at the character that made it too wide (which starts the next line, so nothing is lost).
   std::vector<std::string> lines;
   // The indent is taken off every line, the first included, so that a line drawn indented still
   // has its room.
   const F32 available = F32(width - indent);
   std::size_t lineStart = 0;
   std::size_t lastSpace = 0;
   bool spaceSeen = false;
   for(std::size_t i = 0; i < text.size(); i++) {
      // Measured afresh from the start of the line, so after a break the characters already passed
      // since the last space count towards the new line and i never has to go back.
      const std::string piece = text.substr(lineStart, i - lineStart);
      const F32 measured = getStringWidth(F32(fontSize), piece.c_str());
      if(text[i] == ' ') {
         // While spaceSeen is true, lastSpace lies at or after lineStart, which keeps the length
         // in the substr() below from wrapping round. Only a blank counts as a break; a newline is
         // measured like any other character.
         lastSpace = i;
         spaceSeen = true;
      }
      // A line always keeps at least one character, so a width too small for any character
      // cannot give empty lines.
      if(measured > available && i > lineStart) {
         if(!spaceSeen) {
            lines.push_back(text.substr(lineStart, i - lineStart));
            lineStart = i;
         }
         else {
            // The space at the break belongs to neither line. If each character were 10 wide and
            // 45 were available, "one two" would break when "one t" measures 50: "one" is stored
            // and the next line starts at the "t".
            lines.push_back(text.substr(lineStart, lastSpace - lineStart));
            lineStart = lastSpace + 1;
         }
         // No space lies between the last space and i, so the new line has none yet.
         spaceSeen = false;
      }
   }
   // What is left over becomes the last line. An empty text gives no lines at all, and a break on
   // a final space adds no empty line after it.
   if(lineStart < text.size())
      lines.push_back(text.substr(lineStart));
   return lines;
}

// Returns the number of lines that were let through. With draw false the same lines are counted
// but not drawn, which lets a caller find the height before drawing.
S32 UserInterface::drawWrapText(const std::string &text, S32 x, S32 y, S32 width, S32 yLimit, S32 lineHeight,
                                S32 fontSize, S32 indent, bool alignBottom, bool draw)
{
   const std::vector<std::string> lines = wrapText(text, width, fontSize, indent);

   // Aligned at the bottom, the last line ends at y.
   if(alignBottom)
      y -= lineHeight * S32(lines.size());

   S32 count = 0;
   for(std::size_t k = 0; k < lines.size(); k++) {
      // With alignBottom, yLimit is the upper bound, and lines above it are neither drawn nor
      // counted. Five lines of height 20 ending at 400 start at 300; with a limit of 340 the first
      // two are skipped and three are drawn.
      if(!alignBottom || y >= yLimit) {
         // The indent applies only from the second line on, a hanging indent.
         if(draw)
            drawString(k == 0 ? x : x + indent, y, fontSize, lines[k].c_str());
         count++;
         if(!alignBottom && y < yLimit)
            break;
      }
      y += lineHeight;
   }
   return count;
}

// ---- message boxes -----------------------------------------------------------------------------

void UserInterface::renderMessageBox(const std::string &title, const std::string &instructions,
                                     const std::string *lines, S32 lineCount, S32 vertOffset, S32 style)
{
   const S32 w = canvasWidth();
   // The text size depends on the style, and the step adds a third for spacing: size 18 gives a
   // step of 24, size 30 a step of 40.
   const S32 h = style == 2 ? 30 : 18;
   const S32 lineStep = h + h / 3;

   // Starts from a box holding both title and instructions, then takes off what is absent. Three
   // lines at step 24 give 96 + 55 = 151 plus both margins; without instructions 33 comes off,
   // without a title another 40.
   S32 boxHeight = lineStep * (lineCount + 1) + 2 * vertMargin + 55;
   if(instructions.empty())
      boxHeight -= 15 + h;
   S32 titleSpace = 40;
   if(title.empty()) {
      boxHeight -= 40;
      titleSpace = 0;
   }
   // The box is centred vertically, and a positive vertOffset moves it down.
   const S32 top = (canvasHeight() - boxHeight) / 2 + vertOffset;

   // The widest line counts with 20 of padding. The title and instructions are not measured, so
   // they have no effect on the width of the box.
   S32 widest = 0;
   for(S32 i = 0; i < lineCount; i++)
      widest = std::max(widest, getStringWidth(h, lines[i].c_str()) + 20);
   // The sides stay 100 in from the canvas edges unless a line needs more room. On a canvas 800
   // wide, a widest of 700 gives an inset of 50 and so a box of exactly 700.
   S32 inset = 100;
   if(w < widest + 200)
      inset = (w - widest) / 2;

   // Style 2 draws only a frame and leaves what lies beneath visible. Each branch ends with the
   // colour that the title, lines and instructions are then drawn in, blue or white.
   if(style == 2) {
      setColor(Colors::blue);
      drawHollowRect(inset, top, w - inset, top + boxHeight);
   }
   else {
      DrawBackend *backend = getDrawBackend();
      backend->setBlending(false);
      drawFilledRect(inset, top, w - inset, top + boxHeight, DarkRed, Colors::white);
      // Blending is switched on here whatever its state was before the call, so a caller that
      // wants it off has to turn it off again.
      backend->setBlending(true);
      setColor(Colors::white);
   }

   drawCenteredString(w / 2, top + vertMargin, 30, title.c_str());
   for(S32 k = 0; k < lineCount; k++)
      drawCenteredString(w / 2, top + vertMargin + titleSpace + k * lineStep, h, lines[k].c_str());
   // Placed from the bottom edge, so the instructions end vertMargin above it however many lines
   // there are.
   drawCenteredString(w / 2, top - vertMargin - h + boxHeight, h, instructions.c_str());
}

void UserInterface::renderFixedMessageBox(const std::string &title, const std::string &instructions,
                                          const std::string *lines)
{
   // Must come before the drawing below, or the box would be dimmed with the rest. It leaves
   // translucent black current, hence the setColor() before the title.
   dimUnderlyingScreen();

   const S32 w = canvasWidth();
   S32 n = 0;
   for(S32 i = 0; i < 9; i++)
      if(!lines[i].empty())
         n = i + 1;
   S32 d = instructions.empty() ? n * 48 + 40 : n * 48 + 55;
   if(title.empty())
      d -= 40;
   const S32 a = (canvasHeight() - d) / 2;

   setColor(Colors::blue);
   drawCenteredString(w / 2, a + vertMargin, 30, title.c_str());
   // The frame is 500 wide whatever the texts measure, so the caller has to keep lines short
   // enough.
   drawHollowRect(w / 2 - 250, a - vertMargin, w / 2 + 250, a + vertMargin + d);

   const S32 first = title.empty() ? a : a + 40;
   for(S32 i = 0; i < 9; i++)
      drawCenteredString(w / 2, first + i * 48, 36, lines[i].c_str());
   drawCenteredString(w / 2, a + d / 2 - 36, 36, instructions.c_str());
}

// ---- the click ---------------------------------------------------------------------------------

void UserInterface::playBoop()
{
   // Calling an empty std::function throws, so until a sound is set the click is simply silent.
   // The stored function is run in place, not as a copy, so it must not call setBoopSound()
   // itself.
   if(boopSound())
      boopSound()();
}

// Replaces the earlier sound; passing an empty function turns the click off.
void UserInterface::setBoopSound(std::function<void()> sound)
{
   boopSound() = std::move(sound);
}

}  // namespace Orv
