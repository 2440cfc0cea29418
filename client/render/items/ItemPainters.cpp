/*
 * Draws the level's items from fixed point tables or simple shapes, each function setting its own
 * colour first. Shapes are placed either by adding the position to each vertex or by moving the
 * matrix inside a saved scope, so no transform leaks into the next item. The paint functions at
 * the end unpack the drawing records into these plain-value functions, and the registration
 * objects connect each record type to its painter.
 */
#include "client/render/items/ItemPainters.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "gametypes/SoccerBallDrawing.h"
#include "objects/items/AsteroidDrawing.h"
#include "objects/items/PickupItemDrawing.h"
#include "objects/items/TestItemDrawing.h"
#include "objects/items/WormDrawing.h"

namespace Orv {

namespace {

// Flat x, y pairs: these 12 numbers make the 6 points that the draw call counts, so the count
// there must change with the table.
const S16 EnergyBolt[] = {20, -20, 3, -2, 12, 5, -20, 20, -2, 3, -12, -5};
const S16 ResourceShape[] = {-8, 8, 0, 20, 8, 8, 20, 0, 8, -8, 0, -20, -8, -8, -20, 0};

// Four outlines of exactly 12 points about the origin. The coordinates stay within 84 units of it
// on each axis, which fits a signed char; a larger design would need a wider type.
const signed char AsteroidDesigns[4][12][2] = {
   {{80, -43},
    {47, -84},
    {5, -58},
    {-41, -81},
    {-79, -21},
    {-79, 0},
    {-79, 10},
    {-79, 47},
    {-49, 78},
    {43, 78},
    {80, 40},
    {46, 0}},
   {{-41, -83},
    {18, -83},
    {81, -42},
    {83, -42},
    {7, -2},
    {81, 38},
    {41, 79},
    {10, 56},
    {-48, 79},
    {-80, 15},
    {-80, -43},
    {-17, -43}},
   {{-2, -56},
    {40, -79},
    {81, -39},
    {34, -19},
    {82, 22},
    {32, 83},
    {-21, 59},
    {-40, 82},
    {-80, 42},
    {-57, 2},
    {-79, -38},
    {-31, -79}},
   {{42, -82},
    {82, -25},
    {82, 5},
    {21, 80},
    {-19, 80},
    {-8, 5},
    {-48, 79},
    {-79, 16},
    {-39, -4},
    {-79, -21},
    {-19, -82},
    {-4, -82}},
};

}  // namespace

void renderRepairItem(const Point &pos, bool small)
{
   setColor(Colors::white);
   drawSquare(pos, small ? 8 : 18, false);

   // The cross has arms 2a wide that reach b from the centre: 8 wide and 14 long normally, 4 wide
   // and 6 long when small, so it stays inside the square of half size 18 or 8.
   const F32 a = small ? 2 : 4, b = small ? 6 : 14;
   const Point &c = pos;
   setColor(Colors::red);
   // The twelve corners go once round the cross in order, since the loop joins neighbours and
   // closes the last to the first; swapping two would cross the lines.
   emitShape(PrimitiveMode::LineLoop,
             {c + Point(a, a), c + Point(b, a), c + Point(b, -a), c + Point(a, -a), c + Point(a, -b), c + Point(-a, -b),
              c + Point(-a, -a), c + Point(-b, -a), c + Point(-b, a), c + Point(-a, a), c + Point(-a, b),
              c + Point(a, b)});
}

void renderEnergyItem(const Point &pos)
{
   {
      // The inner scope ends the move and the 0.7 scale before the square is drawn. The bolt's
      // reach of 20 thus shrinks to 14, while the square is placed by pos and keeps its half size
      // of 18.
      SavedMatrix saved;
      translateBy(pos);
      scaleUniform(0.7f);
      setColor(Color(1, 0.67f, 0));
      drawShortLineLoop(EnergyBolt, 6);
   }
   setColor(Colors::white);
   drawSquare(pos, 18, false);
}

void renderTestItem(const Point &pos, F32 radius)
{
   setColor(Colors::yellow);
   drawPolygon(pos, 7, radius, 0);
}

void renderResourceItem(const Point &pos, F32 scale)
{
   SavedMatrix saved;
   translateBy(pos);
   // Scaling comes after the move, so it affects only the shape; in the other order the position
   // would be scaled too. At scale 1 the points reach 20 units from pos.
   scaleUniform(scale);
   setColor(Colors::white);
   drawShortLineLoop(ResourceShape, 8);
}

void renderAsteroid(S32 design, const Point &pos, F32 scale)
{
   // The design indexes the table directly, so a number outside 0 to 3 draws nothing instead of
   // reading past the four outlines.
   if(design < 0 || design > 3)
      return;
   setColor(Colors::gray70);
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::LineLoop);
   // Scale applies to the offset and not to the position: design 0 at scale 0.5 starts at pos +
   // (40, -21.5).
   for(const auto &p : AsteroidDesigns[design])
      backend->vertex(pos.x + F32(p[0]) * scale, pos.y + F32(p[1]) * scale);
   backend->end();
}

void renderWormSpot(const Point &pos)
{
   setColor(Color(1, 0.1f, 0.1f));
   // The corners lie 2.5 units from pos, making the spot 5 units across whatever the worm's state.
   emitShape(PrimitiveMode::Polygon,
             {pos + Point(0, -2.5f), pos + Point(2.5f, 0), pos + Point(0, 2.5f), pos + Point(-2.5f, 0)});
}

void renderSoccerBall(const Point &pos, F32 radius)
{
   setColor(Colors::white);
   drawCircle(pos, radius);
}

// ---- the items' looks records ------------------------------------------------------------------

namespace {

void paintRepairItem(Canvas &, const RepairItemDrawing &d)
{
   renderRepairItem(d.pos, d.small);
}

void paintEnergyItem(Canvas &, const EnergyItemDrawing &d)
{
   renderEnergyItem(d.pos);
}

void paintTestItem(Canvas &, const TestItemDrawing &d)
{
   renderTestItem(d.pos, d.radius);
}

void paintResourceItem(Canvas &, const ResourceItemDrawing &d)
{
   renderResourceItem(d.pos, d.scale);
}

void paintAsteroid(Canvas &, const AsteroidDrawing &d)
{
   renderAsteroid(d.design, d.pos, d.scale);
}

void paintWormSpot(Canvas &, const WormSpotDrawing &d)
{
   renderWormSpot(d.pos);
}

void paintSoccerBall(Canvas &, const SoccerBallDrawing &d)
{
   renderSoccerBall(d.pos, d.radius);
}

const PainterRegistration<RepairItemDrawing> repairItemPainter(&paintRepairItem);
const PainterRegistration<EnergyItemDrawing> energyItemPainter(&paintEnergyItem);
const PainterRegistration<TestItemDrawing> testItemPainter(&paintTestItem);
const PainterRegistration<ResourceItemDrawing> resourceItemPainter(&paintResourceItem);
const PainterRegistration<AsteroidDrawing> asteroidPainter(&paintAsteroid);
const PainterRegistration<WormSpotDrawing> wormSpotPainter(&paintWormSpot);
const PainterRegistration<SoccerBallDrawing> soccerBallPainter(&paintSoccerBall);

}  // namespace

}  // namespace Orv
