/*
 * Forwards canvas calls to the drawing layer or straight to the current back end and keeps no
 * state of its own: the size is read from gScreenInfo at each call, and colour and matrix belong
 * to the back end. Instances are therefore interchangeable, and a pushTransform on one must be
 * matched by a popTransform before other drawing relies on the matrix.
 */
#include "client/gfx/GfxCanvas.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/StrokeText.h"

namespace Orv {

// A value outside the listed modes is drawn as Lines.
PrimitiveMode toPrimitiveMode(DrawMode mode)
{
   switch(mode) {
      case DrawMode::Lines: return PrimitiveMode::Lines;
      case DrawMode::LineLoop: return PrimitiveMode::LineLoop;
      case DrawMode::LineStrip: return PrimitiveMode::LineStrip;
      case DrawMode::Triangles: return PrimitiveMode::Triangles;
      case DrawMode::Polygon: return PrimitiveMode::Polygon;
   }
   return PrimitiveMode::Lines;
}

F32 GfxCanvas::getWidth() const
{
   return F32(gScreenInfo.getGameCanvasWidth());
}

F32 GfxCanvas::getHeight() const
{
   return F32(gScreenInfo.getGameCanvasHeight());
}

void GfxCanvas::setColor(const Color &color, F32 alpha)
{
   // The Orv:: prefix reaches the free function; without it the name would find this member, which
   // would call itself without end.
   Orv::setColor(color, alpha);
}

F32 GfxCanvas::getDefaultLineWidth() const
{
   return Orv::getDefaultLineWidth();
}

void GfxCanvas::setLineWidth(F32 width)
{
   getDrawBackend()->setLineWidth(width);
}

void GfxCanvas::pushTransform()
{
   getDrawBackend()->pushMatrix();
}

void GfxCanvas::popTransform()
{
   getDrawBackend()->popMatrix();
}

void GfxCanvas::translate(const Point &offset)
{
   translateBy(offset);
}

void GfxCanvas::rotate(F32 radians)
{
   // The back end turns in degrees: pi / 2 becomes 90.
   getDrawBackend()->rotate(radians * 180 / FloatPi);
}

void GfxCanvas::scale(F32 factor)
{
   scaleUniform(factor);
}

void GfxCanvas::drawPointVector(const std::vector<Point> &points, DrawMode mode)
{
   Orv::drawPointVector(points, toPrimitiveMode(mode));
}

void GfxCanvas::drawOffsetPointVector(const Point &offset, const std::vector<Point> &points, DrawMode mode)
{
   Orv::drawOffsetPointVector(offset, points, toPrimitiveMode(mode));
}

void GfxCanvas::drawSquare(const Point &centre, F32 halfSize, bool filled)
{
   Orv::drawSquare(centre, halfSize, filled);
}

void GfxCanvas::drawCircle(const Point &centre, F32 radius)
{
   Orv::drawCircle(centre, radius);
}

void GfxCanvas::drawFilledCircle(const Point &centre, F32 radius)
{
   Orv::drawFilledCircle(centre, radius);
}

void GfxCanvas::drawFilledPolygon(const std::vector<Point> &points)
{
   Orv::drawPointVector(points, PrimitiveMode::Polygon);
}

void GfxCanvas::drawString(F32 x, F32 y, F32 size, const std::string &text)
{
   drawStrokeString(x, y, size, text);
}

void GfxCanvas::drawCenteredString(F32 x, F32 y, F32 size, const std::string &text)
{
   // Centred across only, with y passed on unchanged: a text 40 wide at x = 400 starts at 380.
   drawStrokeString(x - getStrokeStringWidth(size, text) / 2, y, size, text);
}

F32 GfxCanvas::getStringWidth(F32 size, const std::string &text) const
{
   return getStrokeStringWidth(size, text);
}

}  // namespace Orv
