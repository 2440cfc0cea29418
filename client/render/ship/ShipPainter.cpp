/*
 * Draws a ship and what surrounds it from plain values, with most of the ship's parts given in its
 * own units around the origin. The paint functions set up the matrix or colour that the renderers
 * expect and then pass the record's fields on. Line width is shared drawing state, so the
 * functions that change it put the standard width back before they return. Parts are painted from
 * back to front, so the order of the blocks decides what covers what.
 */
#include "client/render/ship/ShipPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/HealthBar.h"
#include "client/render/LineWidths.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "objects/ship/ShipDrawing.h"

#include <cmath>
#include <string>

namespace Orv {

namespace {

const Color FlameRed = Colors::red;
const Color FlameOrange = Colors::orange;
const Color FlameYellow = Colors::yellow;

// The three bent strips of a side thruster on the side x (-12.5 left, 12.5 right).
void renderSideThrust(F32 x, F32 t, F32 alpha)
{
   setColor(FlameRed, alpha);
   // The middle point carries the sign of x, so one formula serves both sides. At full thrust it
   // lies 31.25 units out for red, 25 for orange and 18.75 for yellow; at zero all three would
   // fall back onto the hull side.
   emitShape(PrimitiveMode::LineStrip, {Point(x, 10), Point((1.5f * t + 1) * x, 5), Point(x, 0)});
   setColor(FlameOrange, alpha);
   emitShape(PrimitiveMode::LineStrip, {Point(x, 8), Point((t + 1) * x, 5), Point(x, 2)});
   setColor(FlameYellow, alpha);
   emitShape(PrimitiveMode::LineStrip, {Point(x, 6), Point((0.5f * t + 1) * x, 5), Point(x, 4)});
}

}  // namespace

// The thrust array is indexed by ShipThrust and must hold all four amounts. The matrix must
// already place the ship, because everything here is drawn about (0, 0).
void renderShip(const F32 thrust[4], const Color &hullColor, F32 alpha, F32 health, F32 radius, U32 time,
                bool shieldActive, bool sensorActive, bool repairActive, bool armorFitted)
{
   // The flames leave the tail at y = -15 and only their tips move. Full thrust puts the tips at
   // -35, -30 and -23, so the colours stay nested with yellow innermost.
   if(F32 t = thrust[ThrustForward]; t > 0) {
      setColor(FlameRed, alpha);
      emitShape(PrimitiveMode::LineStrip, {Point(-8, -15), Point(0, -15 - 20 * t), Point(8, -15)});
      setColor(FlameOrange, alpha);
      emitShape(PrimitiveMode::LineStrip, {Point(-6, -15), Point(0, -15 - 15 * t), Point(6, -15)});
      setColor(FlameYellow, alpha);
      emitShape(PrimitiveMode::LineStrip, {Point(-4, -15), Point(0, -15 - 8 * t), Point(4, -15)});
   }

   if(F32 t = thrust[ThrustBackward]; t > 0) {
      // Braking flames start at the housings' front edge, y = 10, and point forward. At full
      // thrust the orange tips reach 25 and the yellow ones 20; each flame is a V of two segments
      // sharing its tip.
      const F32 orangeTip = 10 + 15 * t, yellowTip = 10 * (t + 1);
      setColor(FlameOrange, alpha);
      emitShape(PrimitiveMode::Lines,
                {Point(-7.5f, 10), Point(-10, orangeTip), Point(-12.5f, 10), Point(-10, orangeTip), Point(7.5f, 10),
                 Point(10, orangeTip), Point(12.5f, 10), Point(10, orangeTip)});
      setColor(FlameYellow, alpha);
      emitShape(PrimitiveMode::Lines,
                {Point(-9, 10), Point(-10, yellowTip), Point(-11, 10), Point(-10, yellowTip), Point(9, 10),
                 Point(10, yellowTip), Point(11, 10), Point(10, yellowTip)});
   }

   // One side thruster shows at a time: the right one when it pushes at all.
   if(thrust[ThrustRight] > 0)
      renderSideThrust(12.5f, thrust[ThrustRight], alpha);
   else if(thrust[ThrustLeft] > 0)
      renderSideThrust(-12.5f, thrust[ThrustLeft], alpha);

   // The housings follow the flames so that they lie over the flames' roots.
   setColor(Colors::gray50, alpha);
   emitShape(PrimitiveMode::Lines,
             {Point(-12.5f, 0), Point(-12.5f, 10), Point(-12.5f, 10), Point(-7.5f, 10), Point(7.5f, 10),
              Point(12.5f, 10), Point(12.5f, 10), Point(12.5f, 0)});

   setColor(hullColor, alpha);
   emitShape(PrimitiveMode::LineLoop, {Point(-12, -13), Point(0, 22), Point(12, -13)});
   renderHealthBar(Point(0, 1), Point(0, 1.5f), health, 28, 4);

   setColor(Colors::gray70, alpha);
   emitShape(PrimitiveMode::LineLoop, {Point(-20, -15), Point(0, 25), Point(20, -15)});

   if(armorFitted) {
      useLineWidth(LineWidth::Wide);
      setColor(Colors::yellow, alpha);
      drawPolygon(Point(0, 0), 5, 30, FloatHalfPi);
      useLineWidth(LineWidth::Standard);
   }
   if(shieldActive) {
      setColor(Colors::yellow, alpha);
      drawCircle(Point(0, 0), radius + 3);
   }
   if(sensorActive) {
      setColor(Colors::white, alpha);
      // The time within each 512 ms cycle becomes a radius: 4 at the start, about 16.3 at 256 ms
      // and about 28.5 at 511 ms, after which it drops back to 4.
      drawCircle(Point(0, 0), 4 + 24 * 0.002f * F32(time % 512));
   }
   if(repairActive) {
      useLineWidth(LineWidth::Wide);
      setColor(Colors::red, alpha);
      drawCircle(Point(0, 0), 18);
      useLineWidth(LineWidth::Standard);
   }
}

void renderSpawnShield(const Point &centre, F32 gapAngle, F32 rotation)
{
   const F32 inner = 29, outer = 34;
   drawDashedCircle(centre, inner, gapAngle, rotation);
   drawDashedCircle(centre, outer, gapAngle, rotation);

   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   for(S32 k = 0; k < 8; k++)
      for(F32 a : {rotation + F32(k) * FloatTau / 8, rotation - gapAngle + F32(k) * FloatTau / 8}) {
         const Point u(std::cos(a), std::sin(a));
         backend->vertex(centre.x + u.x * inner, centre.y + u.y * inner);
         backend->vertex(centre.x + u.x * outer, centre.y + u.y * outer);
      }
   backend->end();
}

void renderShipRepairBeams(const Point &origin, const std::vector<Point> &ends, F32 alpha)
{
   // Leaving early with no targets avoids an empty primitive and leaves colour and line width
   // untouched.
   if(ends.empty())
      return;
   useLineWidth(LineWidth::Wide);
   setColor(Colors::red, alpha);
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   for(const Point &end : ends) {
      // The origin is repeated for each target because Lines takes its vertices in separate pairs.
      backend->vertex(origin.x, origin.y);
      backend->vertex(end.x, end.y);
   }
   backend->end();
   useLineWidth(LineWidth::Standard);
}

void renderShipCoords(const Point &pos, bool flag, F32 alpha)
{
   // The casts cut toward zero, so (-3.7, 12.9) reads "@-3,12".
   const std::string text = "@" + std::to_string(S32(pos.x)) + "," + std::to_string(S32(pos.y));
   const F32 size = 18;
   useLineWidth(LineWidth::Narrow);
   setColor(Colors::white, alpha * 0.5f);
   // Half the measured width is subtracted because the string is drawn from its left end.
   drawStrokeString(pos.x - getStrokeStringWidth(size, text) / 2, pos.y + (flag ? 48 : 69), size, text);
   useLineWidth(LineWidth::Standard);
}

void renderAimLine()
{
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   // Colour is set between vertices so that the alpha blends from 0 at 50 to 0.5 at 150. The
   // second segment repeats the point at 150 and keeps 0.5 to its end.
   setColor(Colors::green, 0);
   backend->vertex(0, 50);
   setColor(Colors::green, 0.5f);
   backend->vertex(0, 150);
   backend->vertex(0, 150);
   backend->vertex(0, 1000);
   backend->end();
}

void renderScopeRange(const Color &color, const Point &centre, F32 scale)
{
   setColor(Color(color.r * 0.45f, color.g * 0.45f, color.b * 0.45f));
   // At scale 1 the square is 600 units on a side.
   drawSquare(centre, 300 * scale, true);
}

// ---- the ship's looks records ------------------------------------------------------------------

namespace {

void paintShip(Canvas &, const ShipDrawing &d)
{
   SavedMatrix saved;
   translateBy(d.pos);
   // The model's nose points along +y while angle 0 means +x, so a quarter turn is taken off.
   // Move, turn and scale must stay in this order, or the ship's position would be turned or
   // scaled as well.
   rotateBy(d.angle - FloatHalfPi);
   scaleUniform(d.scale);
   renderShip(d.thrust, d.teamColor, d.alpha, d.health, d.radius, d.sensorChangeTime, d.shieldActive, d.sensorActive,
              d.repairActive, d.armorFitted);
}

void paintSpawnShield(Canvas &, const SpawnShieldDrawing &d)
{
   // The ring turns once in 21988 ms.
   setColor(d.color);
   // Taking the remainder as an integer before the conversion keeps the angle exact for large
   // phases, where a float would step coarsely. A phase of 10994 gives half a turn.
   renderSpawnShield(d.pos, d.gapAngle, F32(d.phase % 21988) * FloatTau / 21988);
}

void paintRepairBeams(Canvas &, const RepairBeamsDrawing &d)
{
   renderShipRepairBeams(d.origin, d.ends, d.alpha);
}

void paintShipCoordinates(Canvas &, const ShipCoordinatesDrawing &d)
{
   // The record's local field picks the label height: 48 below the position when set, 69
   // otherwise.
   renderShipCoords(d.pos, d.local, d.alpha);
}

void paintAimLine(Canvas &, const AimLineDrawing &d)
{
   SavedMatrix saved;
   translateBy(d.pos);
   // The same quarter turn as for the ship makes the line follow the nose, but no scale is
   // applied, so its length does not change with the ship's scale.
   rotateBy(d.angle - FloatHalfPi);
   renderAimLine();
}

const PainterRegistration<ShipDrawing> shipPainter(&paintShip);
const PainterRegistration<SpawnShieldDrawing> spawnShieldPainter(&paintSpawnShield);
const PainterRegistration<RepairBeamsDrawing> repairBeamsPainter(&paintRepairBeams);
const PainterRegistration<ShipCoordinatesDrawing> shipCoordinatesPainter(&paintShipCoordinates);
const PainterRegistration<AimLineDrawing> aimLinePainter(&paintAimLine);

}  // namespace

}  // namespace Orv
