/*
 * Turns shapes, colours and transforms into calls on the current back end, which is looked up anew
 * within each call and so may be swapped between drawings. Curves funnel into two point emitters,
 * circles being ellipses with equal radii. Simple shapes draw in whatever colour was set last; the
 * composite ones set colours themselves and leave the last one behind. Two values persist between
 * calls: the alpha factor, multiplied into colours as they are set, and the default line width.
 */
#include "client/gfx/DrawPrimitives.h"

#include "client/gfx/StrokeText.h"

#include <cmath>
#include <cstdio>

namespace Orv {

// drawPointVector passes the address of the first x and the back end walks on in pairs, so padding
// or a third member in Point would shift every later coordinate.
static_assert(sizeof(Point) == 2 * sizeof(F32), "a point list is handed to the back end as an array of floats");

namespace {

F32 gDefaultLineWidth = 2;

inline DrawBackend *backend()
{
   return getDrawBackend();
}

inline void arcVertex(DrawBackend *b, const Point &c, F32 radius, F32 angle)
{
   b->vertex(c.x + radius * std::cos(angle), c.y + radius * std::sin(angle));
}

// The arc's points: start, start + 0.2, ... while below the end, then the end itself.
void emitArcPoints(DrawBackend *b, const Point &c, F32 radius, F32 startAngle, F32 endAngle)
{
   // Multiplying k by the step, rather than adding steps up, keeps rounding errors from piling up.
   // From -pi to -pi/2 the loop emits k = 0 to 7 (the last at about -1.742) and the end follows as
   // the ninth vertex. When start is not below end, only the end point is emitted.
   for(S32 k = 0;; k++) {
      F32 a = startAngle + F32(k) * CurveStep;
      if(!(a < endAngle))
         break;
      arcVertex(b, c, radius, a);
   }
   arcVertex(b, c, radius, endAngle);
}

void emitEllipsePoints(DrawBackend *b, const Point &c, F32 radiusX, F32 radiusY)
{
   // k runs from 0 to 31 (6.2 is below 2 pi, 6.4 is not), which gives 32 points. The start is not
   // repeated: LineLoop and Polygon close the curve themselves, a LineStrip would leave a gap.
   for(S32 k = 0;; k++) {
      F32 a = F32(k) * CurveStep;
      if(!(a < FloatTau))
         break;
      b->vertex(c.x + radiusX * std::cos(a), c.y + radiusY * std::sin(a));
   }
}

// The corners go round the edge, so one order serves both LineLoop and Polygon.
void emitRect(DrawBackend *b, F32 left, F32 top, F32 right, F32 bottom, PrimitiveMode mode)
{
   b->begin(mode);
   b->vertex(left, top);
   b->vertex(right, top);
   b->vertex(right, bottom);
   b->vertex(left, bottom);
   b->end();
}

}  // namespace

namespace {
// Applied when a colour is set, not when a vertex is drawn: the current colour keeps its old alpha
// until setColor runs again.
F32 gAlphaFactor = 1;
}

void setColor(const Color &color, F32 alpha)
{
   backend()->setColor(color.r, color.g, color.b, alpha * gAlphaFactor);
}

void setColor(F32 r, F32 g, F32 b, F32 alpha)
{
   backend()->setColor(r, g, b, alpha * gAlphaFactor);
}

void setAlphaFactor(F32 factor)
{
   gAlphaFactor = factor;
}

F32 getAlphaFactor()
{
   return gAlphaFactor;
}

void emitVertex(const Point &p)
{
   backend()->vertex(p.x, p.y);
}

void emitVertex(F32 x, F32 y)
{
   backend()->vertex(x, y);
}

void emitVertexY(S32 y)
{
   backend()->vertex(0, F32(y));
}

void translateBy(const Point &p)
{
   backend()->translate(p.x, p.y);
}

void scaleUniform(F32 factor)
{
   backend()->scale(factor, factor);
}

void setAlphaBlending()
{
   backend()->setBlendMode(BlendMode::Alpha);
}

F32 getDefaultLineWidth()
{
   return gDefaultLineWidth;
}

void setDefaultLineWidth(F32 width)
{
   // Only stored: lines change width once a caller passes the value to the back end's
   // setLineWidth. A width of 0 becomes 0.125.
   gDefaultLineWidth = width < 0.125f ? 0.125f : width;
}

void drawPointVector(const std::vector<Point> &points, PrimitiveMode mode)
{
   if(points.empty())
      return;
   backend()->drawArray(mode, &points[0].x, S32(points.size()));
}

void drawOffsetPointVector(const Point &offset, const std::vector<Point> &points, PrimitiveMode mode)
{
   if(points.empty())
      return;
   DrawBackend *b = backend();
   b->begin(mode);
   for(const Point &p : points)
      b->vertex(p.x + offset.x, p.y + offset.y);
   b->end();
}

void drawShortLineLoop(const S16 *xy, S32 count)
{
   if(count <= 0)
      return;
   backend()->drawArray(PrimitiveMode::LineLoop, xy, count);
}

void drawFloatVertexArray(const F32 *xy, S32 count, PrimitiveMode mode)
{
   if(count <= 0)
      return;
   backend()->drawArray(mode, xy, count);
}

void drawHorizontalLine(S32 x1, S32 x2, S32 y)
{
   DrawBackend *b = backend();
   b->begin(PrimitiveMode::Lines);
   b->vertex(F32(x1), F32(y));
   b->vertex(F32(x2), F32(y));
   b->end();
}

void drawVerticalLine(S32 x, S32 y1, S32 y2)
{
   DrawBackend *b = backend();
   b->begin(PrimitiveMode::Lines);
   b->vertex(F32(x), F32(y1));
   b->vertex(F32(x), F32(y2));
   b->end();
}

void drawArc(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
   DrawBackend *b = backend();
   b->begin(PrimitiveMode::LineStrip);
   emitArcPoints(b, center, radius, startAngle, endAngle);
   b->end();
}

void drawFilledSector(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
   DrawBackend *b = backend();
   b->begin(PrimitiveMode::Polygon);
   emitArcPoints(b, center, radius, startAngle, endAngle);
   // Closing through the centre makes a wedge, which stays convex, as Polygon requires, for sweeps
   // up to pi.
   b->vertex(center.x, center.y);
   b->end();
}

void drawCircle(const Point &center, F32 radius)
{
   drawEllipse(center, radius, radius, PrimitiveMode::LineLoop);
}

void drawCircle(F32 x, F32 y, F32 radius)
{
   drawEllipse(Point(x, y), radius, radius, PrimitiveMode::LineLoop);
}

void drawFilledCircle(const Point &center, F32 radius)
{
   drawEllipse(center, radius, radius, PrimitiveMode::Polygon);
}

void drawEllipse(const Point &center, F32 radiusX, F32 radiusY, PrimitiveMode mode)
{
   DrawBackend *b = backend();
   b->begin(mode);
   emitEllipsePoints(b, center, radiusX, radiusY);
   b->end();
}

void drawPolygon(const Point &center, S32 sides, F32 radius, F32 startAngle)
{
   // k 2 pi / n stays below 2 pi exactly for k < n; counting keeps float rounding from adding a
   // last corner on top of the first.
   if(sides < 1)
      return;
   DrawBackend *b = backend();
   F32 step = FloatTau / F32(sides);
   b->begin(PrimitiveMode::LineLoop);
   for(S32 k = 0; k < sides; k++)
      arcVertex(b, center, radius, startAngle + F32(k) * step);
   b->end();
}

void drawDashedCircle(const Point &center, F32 radius, F32 gapAngle, F32 startAngle)
{
   const F32 dash = FloatTau / 8;
   // With a gap of 0.2 each arc spans about 0.785 - 0.2 = 0.585 and gets the steps 0, 0.2, 0.4 and
   // its end. A gap wider than a dash leaves each arc a single vertex, which draws no line.
   for(S32 k = 0; k < 8; k++)
      drawArc(center, radius, startAngle + F32(k) * dash, startAngle + F32(k + 1) * dash - gapAngle);
}

void drawSquare(const Point &center, F32 halfSize, bool filled)
{
   emitRect(backend(), center.x - halfSize, center.y - halfSize, center.x + halfSize, center.y + halfSize,
            filled ? PrimitiveMode::Polygon : PrimitiveMode::LineLoop);
}

void drawRoundedRect(const Point &center, F32 width, F32 height, F32 radius)
{
   DrawBackend *b = backend();
   F32 left = center.x - width / 2, right = center.x + width / 2;
   F32 top = center.y - height / 2, bottom = center.y + height / 2;

   b->begin(PrimitiveMode::Lines);
   b->vertex(left + radius, top);
   b->vertex(right - radius, top);
   b->vertex(right, top + radius);
   b->vertex(right, bottom - radius);
   b->vertex(right - radius, bottom);
   b->vertex(left + radius, bottom);
   b->vertex(left, bottom - radius);
   b->vertex(left, top + radius);
   b->end();

   // With y growing downward, negative sines lie above the centre, so -pi to -pi/2 is the top left
   // quarter; the others follow clockwise on screen.
   drawArc(Point(left + radius, top + radius), radius, -FloatPi, -FloatHalfPi);
   drawArc(Point(right - radius, top + radius), radius, -FloatHalfPi, 0);
   drawArc(Point(right - radius, bottom - radius), radius, 0, FloatHalfPi);
   drawArc(Point(left + radius, bottom - radius), radius, FloatHalfPi, FloatPi);
}

void drawRoundedRect(const Point &center, S32 width, S32 height, S32 radius)
{
   drawRoundedRect(center, F32(width), F32(height), F32(radius));
}

void drawFilledRoundedRect(const Color &fillColor, const Point &center, F32 width, F32 height,
                           const Color &outlineColor, F32 radius)
{
   DrawBackend *b = backend();
   F32 left = center.x - width / 2, right = center.x + width / 2;
   F32 top = center.y - height / 2, bottom = center.y + height / 2;

   setColor(fillColor);
   drawFilledSector(Point(left + radius, top + radius), radius, FloatPi, FloatPi + FloatHalfPi);
   drawFilledSector(Point(right - radius, top + radius), radius, FloatPi + FloatHalfPi, FloatTau);
   drawFilledSector(Point(right - radius, bottom - radius), radius, 0, FloatHalfPi);
   drawFilledSector(Point(left + radius, bottom - radius), radius, FloatHalfPi, FloatPi);
   emitRect(b, left, top + radius, right, bottom - radius, PrimitiveMode::Polygon);
   emitRect(b, left + radius, top, right - radius, bottom, PrimitiveMode::Polygon);

   setColor(outlineColor);
   drawRoundedRect(center, width, height, radius);
}

void drawCenteredLetter(const Point &center, char letter, const Color &color)
{
   const S32 size = 15;
   char text[2] = {letter, 0};
   // Raw stroke widths scale by size / 120: a raw width of 90 becomes 11.25, is cut to 11, and the
   // integer half below shifts the letter left by 5.
   S32 width = S32(F32(getStrokeStringWidth(text)) * F32(size) / 120);
   F32 x = center.x - F32(width / 2);
   F32 y = center.y - ((letter >= 'a' && letter <= 'z') ? 10 : 8);
   setColor(color);
   drawStrokeString(x, y, F32(size), text);
}

void renderLetterSquare(const Color &fillColor, const Point &center, const Color &letterColor, char letter)
{
   setColor(fillColor);
   drawSquare(center, 8, true);
   drawCenteredLetter(center, letter, letterColor);
}

void renderTinyVertex(F32 zoom, const Point &center, bool highlighted)
{
   // A zoom of 0 or below would make an endless square.
   if(!(zoom > 0))
      return;
   // Under a matrix scaled by zoom, the half size on screen is this clamped value: zoom 0.5 gives
   // 1 / 0.5 = 2 units, 1 on screen; zoom 4 gives 2 / 4 = 0.5 units, 2 on screen.
   F32 clamped = zoom < 1 ? 1 : (zoom > 2 ? 2 : zoom);
   if(highlighted)
      setColor(1, 0, 1);
   else
      setColor(1, 0, 0);
   drawSquare(center, clamped / zoom, true);
}

void renderVertex(S32 style, const Point &center, S32 number, F32 zoom)
{
   if(!(zoom > 0))
      return;
   F32 half = 5 / zoom;
   // Style 3 counts as outlined though it has no case of its own below: it takes the default red.
   bool outlined = style >= 0 && style <= 3;
   if(outlined && number != -1) {
      setColor(0.25f, 0.25f, 0.25f);
      drawSquare(center, half, true);
   }
   switch(style) {
      case 0: setColor(1, 0, 1); break;
      case 1: setColor(1, 1, 1); break;
      case 2: setColor(1, 1, 0); break;
      default: setColor(1, 0, 0); break;
   }
   drawSquare(center, half, !outlined);
   if(number != -1) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", int(number));
      F32 size = 6 / zoom;
      setColor(1, 1, 1);
      // Moving up by 3 / zoom, half the text size, centres the number in height. At zoom 2 the
      // size is 3 and the shift 1.5.
      drawStrokeString(center.x - F32(getStrokeStringWidth(text)) * size / 120 / 2, center.y - 3 / zoom, size, text);
   }
}

}  // namespace Orv
