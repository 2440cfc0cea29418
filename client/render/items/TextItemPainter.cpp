/*
 * Moves and turns the matrix so that the text's line becomes the local x axis, then draws there
 * either the string or, for one exact spelling, the logo outlines.
 */
#include "client/render/items/TextItemPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/Logo.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "objects/items/TextItemDrawing.h"

#include <cmath>

namespace Orv {

void renderTextItem(const std::string &text, const Point &start, const Point &end, F32 size, const Color &color)
{
   const F32 angle = std::atan2(end.y - start.y, end.x - start.x);
   SavedMatrix saved;
   translateBy(start);
   rotateBy(angle);
   if(text == "Plaxor") {
      setColor(Colors::green);
      // The offset follows the scale and so counts in logo units: at size 129 it moves by the full
      // (-119, -45), at 64.5 by half.
      scaleUniform(size / 129);
      translateBy(Point(-119, -45));
      drawLogoOutlines(LogoAllLetters);
      return;
   }
   setColor(color);
   // Starting at -size lifts the text onto the line instead of hanging it below.
   drawStrokeString(0, -size, size, text);
}

namespace {

void paintTextItem(Canvas &, const TextItemDrawing &d)
{
   renderTextItem(d.text, d.start, d.direction, d.size, d.color);
}

const PainterRegistration<TextItemDrawing> textItemPainter(&paintTextItem);

}  // namespace

}  // namespace Orv
