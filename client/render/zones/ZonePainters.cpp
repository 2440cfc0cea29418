/*
 * Paints a level's zones in two layers. The upper functions take plain colours and point lists and
 * draw at once through the current colour and matrix; the small painters at the end unpack a
 * zone's drawing record and pass its fields on. Each registration constant hands one painter's
 * address to the registry for its record type when static objects are initialised. The goal zone
 * computes its colours in a separate function first, so they can be had without drawing.
 */
#include "client/render/zones/ZonePainters.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/zones/ZoneShapes.h"
#include "core/Canvas.h"
#include "objects/zones/GoalZoneDrawing.h"
#include "objects/zones/LoadoutZoneDrawing.h"
#include "objects/zones/SpeedZoneDrawing.h"

#include <cmath>

namespace Orv {

namespace {

Color scaled(const Color &c, F32 f)
{
   return Color(c.r * f, c.g * f, c.b * f);
}

Color plus(const Color &a, const Color &b)
{
   return Color(a.r + b.r, a.g + b.g, a.b + b.b);
}

}  // namespace

void renderLoadoutZone(const Color &teamColor, const std::vector<Point> &outline, const std::vector<Point> &fill,
                       const Point &labelPoint, F32 labelAngle, bool labelled)
{
   // The fill has half the strength of the outline, so a team colour of (1, 0.5, 0) fills with
   // (0.5, 0.25, 0) and the border stays visible against it.
   drawFilledPolygon(scaled(teamColor, 0.5f), fill, outline, teamColor);
   if(labelled)
      renderZoneLabel(labelPoint, labelAngle, "LOADOUT ZONE");
}

GoalZoneColors getGoalZoneColors(const Color &teamColor, bool flashing, F32 glowFraction, F32 flashPhase, bool glowing)
{
   GoalZoneColors colors;
   // Squaring keeps the yellow weak until late in the glow: a fraction of 0.5 gives a weight of
   // 0.25.
   const F32 g2 = glowFraction * glowFraction;
   if(glowing) {
      // The fill's team share starts at k and fades as the yellow grows. For a steady zone at
      // fraction 0.5 it is 0.375 of the team colour plus 0.25 yellow. The flash phase plays no
      // part in this branch.
      const F32 k = flashing ? 0.75f : 0.5f;
      colors.fill = plus(scaled(teamColor, k * (1 - g2)), scaled(Colors::yellow, g2));
      colors.outline = plus(scaled(teamColor, 1 - g2), scaled(Colors::yellow, g2));
      return colors;
   }
   // A triangle wave over the phase: 0 at phases 0 and 1, 0.5 at phase 0.5. A flashing zone then
   // gains up to 0.25 on each channel, while a steady one drops to half its colour.
   const F32 q = 0.5f - std::fabs(flashPhase - 0.5f);
   const Color base =
      flashing ? plus(teamColor, Color(q * (1 - q), q * (1 - q), q * (1 - q))) : scaled(teamColor, 1 - q);
   colors.fill = plus(scaled(base, 0.5f * (1 - g2)), scaled(Colors::yellow, g2));
   // The outline takes the pulse but not the yellow, unlike in the glowing branch.
   colors.outline = base;
   return colors;
}

void renderGoalZone(const Color &teamColor, const std::vector<Point> &outline, const std::vector<Point> &fill,
                    const Point &labelPoint, F32 labelAngle, bool flashing, F32 glowFraction, F32 flashPhase,
                    bool glowing, bool labelled)
{
   const GoalZoneColors colors = getGoalZoneColors(teamColor, flashing, glowFraction, flashPhase, glowing);
   drawFilledPolygon(colors.fill, fill, outline, colors.outline);
   if(labelled)
      renderZoneLabel(labelPoint, labelAngle, "GOAL");
}

void renderSlipZone(const std::vector<Point> &outline, const std::vector<Point> &fill, const Point &centre)
{
   drawFilledPolygon(Color(0, 0.25f, 0), fill, outline, Color(0, 0.35f, 0));
   setColor(Colors::cyan);
   drawCenteredStringAtPoint(centre, 25, "CAUTION - SLIPPERY!");
}

void renderSpeedZone(const std::vector<Point> &points)
{
   setColor(Colors::red);
   const size_t half = points.size() / 2;
   // Zero or one point leaves no first loop, and the element addresses below need a non-empty
   // vector.
   if(half == 0)
      return;
   drawFloatVertexArray(&points[0].x, S32(half), PrimitiveMode::LineLoop);
   // An odd point goes to the second loop: 9 points split into 4 and 5.
   drawFloatVertexArray(&points[half].x, S32(points.size() - half), PrimitiveMode::LineLoop);
}

// ---- the zones' looks records ------------------------------------------------------------------

namespace {

void paintLoadoutZone(Canvas &, const LoadoutZoneDrawing &d)
{
   renderLoadoutZone(d.teamColor, d.outline, d.fill, d.labelPoint, d.labelAngle, d.labelled);
}

void paintGoalZone(Canvas &, const GoalZoneDrawing &d)
{
   // The old flash style (the OldGoalFlash setting, on by default) is the glowing one; the other
   // pulses with the flash level.
   renderGoalZone(d.teamColor, d.outline, d.fill, d.labelPoint, d.labelAngle, d.flashing, d.glowFraction, d.flashLevel,
                  d.oldFlashStyle, d.labelled);
}

void paintSlipZone(Canvas &, const SlipZoneDrawing &d)
{
   renderSlipZone(d.outline, d.fill, d.labelPoint);
}

void paintSpeedZone(Canvas &, const SpeedZoneDrawing &d)
{
   renderSpeedZone(d.outline);
}

const PainterRegistration<LoadoutZoneDrawing> loadoutZonePainter(&paintLoadoutZone);
const PainterRegistration<GoalZoneDrawing> goalZonePainter(&paintGoalZone);
const PainterRegistration<SlipZoneDrawing> slipZonePainter(&paintSlipZone);
const PainterRegistration<SpeedZoneDrawing> speedZonePainter(&paintSpeedZone);

}  // namespace

}  // namespace Orv
