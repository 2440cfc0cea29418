/*
 * Draws controller buttons and the direction pad from line shapes and stroke text. Button drawing
 * and measuring share one split: codes from Button1 to ButtonStart look up their entry in a
 * controller preset, and other codes become a bracketed name at size 15. A button's outline goes
 * down first and its symbol or label over it, with the drawing colour set again between the steps.
 * The direction pad uses no preset and works from its arguments alone.
 */
#include "client/input/ControllerGlyphs.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/input/ControllerInput.h"

#include <vector>

namespace Orv {

namespace {

const Color White(1, 1, 1);
const Color Red(1, 0, 0);

// A range test, so it relies on the order of the InputCode values. Both public button methods call
// it before they index a preset's buttons.
bool isButtonGlyph(InputCode code)
{
   return code >= Button1 && code <= ButtonStart;
}

std::string bracketedName(InputCode code)
{
   return "[" + getInputCodeName(code) + "]";
}

void drawClosedOutline(const std::vector<Point> &points)
{
   drawPointVector(points, PrimitiveMode::LineLoop);
}

// Starts the text half its measured width to the left: a text 30 wide centred on 100 starts at 85.
void drawCenteredText(F32 x, F32 top, F32 size, const std::string &text)
{
   drawStrokeString(x - getStrokeStringWidth(size, text) / 2, top, size, text);
}

}  // namespace

F32 ControllerGlyphs::getButtonWidth(InputCode code, S32 presetIndex)
{
   // The width of a preset button follows its shape alone, so one marked absent still measures 18
   // with the default Round shape.
   if(!isButtonGlyph(code))
      return getStrokeStringWidth(15, bracketedName(code));
   const ControllerButtonInfo &button =
      getControllerInput().getPreset(presetIndex).buttons[inputCodeToControllerButton(code)];
   switch(button.shape) {
      case ButtonShape::Round: return 18;
      case ButtonShape::SmallRect:
      case ButtonShape::SmallRoundedRect: return 19;
      case ButtonShape::HorizEllipse: return 28;
      case ButtonShape::Rect:
      case ButtonShape::RoundedRect:
      case ButtonShape::RightTriangle: return 24;
   }
   return 18;
}

void ControllerGlyphs::drawButton(InputCode code, F32 x, F32 y, S32 presetIndex, bool lit)
{
   if(!isButtonGlyph(code)) {
      drawStrokeString(x - 10, y, 15, bracketedName(code));
      return;
   }
   const ControllerButtonInfo &button =
      getControllerInput().getPreset(presetIndex).buttons[inputCodeToControllerButton(code)];
   if(button.rawButton == ControllerButtonInfo::Absent)
      return;

   // The centre lies 9 below the top, so the round button's circle of radius 9 spans y to y + 18
   // and the ellipse y + 1 to y + 17.
   const Point c(x, y + 9);
   const Color &outline = lit ? Red : White;
   F32 labelX = x;
   // What is drawn in the button's colour would vanish on a shape filled with it: there it is
   // drawn in black.
   Color inner = button.color;
   setColor(outline);
   switch(button.shape) {
      case ButtonShape::Rect: drawRoundedRect(c, 24.0f, 18.0f, 3.0f); break;
      case ButtonShape::SmallRect: drawRoundedRect(c, 19.0f, 15.0f, 3.0f); break;
      case ButtonShape::RoundedRect: drawRoundedRect(c, 24.0f, 18.0f, 5.0f); break;
      case ButtonShape::SmallRoundedRect: drawRoundedRect(c, 19.0f, 15.0f, 5.0f); break;
      case ButtonShape::HorizEllipse:
         // The fill goes before the outline, which it would otherwise partly cover; the outline
         // colour is then set again because the fill replaced it.
         setColor(button.color);
         drawEllipse(c, 14, 8, PrimitiveMode::Polygon);
         setColor(outline);
         drawEllipse(c, 14, 8, PrimitiveMode::LineLoop);
         inner = Color(0, 0, 0);
         break;
      case ButtonShape::RightTriangle:
         drawClosedOutline({Point(c.x - 15, c.y - 9), Point(c.x - 15, c.y + 10), Point(c.x + 12, c.y)});
         // The triangle narrows to a tip at c.x + 12, so its label moves 7 left, towards the wide
         // side.
         labelX -= 7;
         break;
      case ButtonShape::Round: drawCircle(c, 9); break;
   }

   // The label and the two small triangles take this colour; the four Ps symbols replace it with
   // their own.
   setColor(inner);
   switch(button.symbol) {
      case ButtonSymbol::PsCircle:
         setColor(1, 0.5f, 0.5f);
         drawCircle(c, 6);
         break;
      case ButtonSymbol::PsCross:
         setColor(0.5f, 0.5f, 1);
         // Lines mode joins the points in pairs, so these four give two separate diagonals.
         drawPointVector(
            {Point(c.x - 5, c.y - 5), Point(c.x + 5, c.y + 5), Point(c.x - 5, c.y + 5), Point(c.x + 5, c.y - 5)},
            PrimitiveMode::Lines);
         break;
      case ButtonSymbol::PsSquare:
         setColor(1, 0.5f, 1);
         drawSquare(c, 5, false);
         break;
      case ButtonSymbol::PsTriangle:
         setColor(0.5f, 1, 0.5f);
         drawClosedOutline({Point(c.x, c.y - 7), Point(c.x + 6, c.y + 5), Point(c.x - 6, c.y + 5)});
         break;
      case ButtonSymbol::SmallRightTriangle:
         drawClosedOutline({Point(c.x - 4, c.y), Point(c.x + 3, c.y + 5), Point(c.x + 3, c.y - 5)});
         break;
      case ButtonSymbol::SmallLeftTriangle:
         drawClosedOutline({Point(c.x + 4, c.y), Point(c.x - 3, c.y + 5), Point(c.x - 3, c.y - 5)});
         break;
      case ButtonSymbol::None: drawCenteredText(labelX, y + 2, 12, button.label); break;
   }
}

void ControllerGlyphs::drawDPad(bool upLit, bool downLit, bool leftLit, bool rightLit, const std::string &label,
                                const std::string &secondLabel, F32 x, F32 y)
{
   // The up arrow as offsets from the centre: a stem 2a wide from 2a to 4a above it, a head 6a
   // wide with its point 7a above. The other arrows are the same shape turned about the centre.
   const F32 a = 3.575f;
   const Point up[7] = {Point(-a, -2 * a),    Point(-a, -4 * a), Point(-3 * a, -4 * a), Point(0, -7 * a),
                        Point(3 * a, -4 * a), Point(a, -4 * a),  Point(a, -2 * a)};
   // The order must match the cases of the switch below, which is indexed by the same number.
   const bool lit[4] = {upLit, downLit, leftLit, rightLit};
   for(S32 arrow = 0; arrow < 4; arrow++) {
      std::vector<Point> points;
      for(const Point &p : up) {
         // Swapping and negating the offsets turns the shape without trigonometry. The up tip (0,
         // -25.025) lands 25.025 below the centre for arrow 1, left of it for arrow 2 and right of
         // it for arrow 3.
         switch(arrow) {
            case 0: points.push_back(Point(x + p.x, y + p.y)); break;  // up
            case 1: points.push_back(Point(x - p.x, y - p.y)); break;  // down
            case 2: points.push_back(Point(x + p.y, y - p.x)); break;  // left
            case 3: points.push_back(Point(x - p.y, y + p.x)); break;  // right
         }
      }
      setColor(lit[arrow] ? Red : White);
      drawClosedOutline(points);
   }

   setColor(White);
   // The down arrow ends near y + 25, just above this label, which in turn ends at y + 39, above
   // the second one at y + 42.
   if(!label.empty())
      drawCenteredText(x, y + 27, 12, label);
   if(!secondLabel.empty())
      drawCenteredText(x, y + 42, 10, secondLabel);
}

}  // namespace Orv
