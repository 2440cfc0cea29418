/*
 * Draws a flag as plain line segments around a local origin, with one overload for loose
 * coordinates and a registered paint function that forwards the drawing record at the default
 * alpha of 1.
 */
#include "client/render/items/FlagPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "objects/items/FlagDrawing.h"

namespace Orv {

void renderFlag(const Point &pos, const Color &color, F32 alpha)
{
   SavedMatrix saved;
   translateBy(pos);
   setColor(color, alpha);
   // Each two points form one segment: two nested wedges with tips at (15, -5) and (10, -5), left
   // open at x = -15, where the pole closes them.
   emitShape(PrimitiveMode::Lines,
             {Point(-15, -15), Point(15, -5), Point(15, -5), Point(-15, 5), Point(-15, -10), Point(10, -5),
              Point(10, -5), Point(-15, 0)});
   setColor(Colors::white, alpha);
   emitShape(PrimitiveMode::Lines, {Point(-15, -15), Point(-15, 15)});
}

void renderFlag(F32 x, F32 y, const Color &color, F32 alpha)
{
   renderFlag(Point(x, y), color, alpha);
}

namespace {

void paintFlag(Canvas &, const FlagDrawing &d)
{
   renderFlag(d.pos, d.teamColor);
}

const PainterRegistration<FlagDrawing> flagPainter(&paintFlag);

}  // namespace

}  // namespace Orv
