/*
 * Draws projectors and beams as closed outlines in a lightened team colour, dimmed when inactive.
 * A projector can arrive as a finished outline or as an anchor and normal, which are first turned
 * into one; both ways end in the same drawing code. A beam's outline is computed from its two ends
 * at each call.
 */
#include "client/render/engineered/ForceFieldPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "core/Canvas.h"
#include "objects/engineered/EngineeredItem.h"
#include "objects/engineered/ForceFieldDrawing.h"

namespace Orv {

void renderForceFieldProjector(const Color &teamColor, const std::vector<Point> &outline, bool enabled)
{
   // The factor applies after the mix with white: pure red gives (1, 0.5, 0.5) when enabled and
   // (0.6, 0.3, 0.3) when disabled.
   const F32 k = enabled ? 1 : 0.6f;
   setColor(Color((teamColor.r * 0.5f + 0.5f) * k, (teamColor.g * 0.5f + 0.5f) * k, (teamColor.b * 0.5f + 0.5f) * k));
   drawPointVector(outline, PrimitiveMode::LineLoop);
}

void renderForceFieldProjector(const Color &teamColor, const Point &anchor, const Point &normal, bool enabled)
{
   std::vector<Point> outline;
   EngineeredItem::getForceFieldProjectorGeometry(anchor, normal, outline);
   renderForceFieldProjector(teamColor, outline, enabled);
}

void renderForceField(const Point &start, const Point &end, const Color &teamColor, bool up)
{
   std::vector<Point> beam;
   EngineeredItem::getForceFieldBeamGeometry(start, end, beam);
   // The beam keeps more of the team colour than the projector: pure red gives (1, 0.25, 0.25)
   // while up and (0.5, 0.125, 0.125) while down.
   const F32 k = up ? 1 : 0.5f;
   setColor(
      Color((teamColor.r * 0.75f + 0.25f) * k, (teamColor.g * 0.75f + 0.25f) * k, (teamColor.b * 0.75f + 0.25f) * k));
   drawPointVector(beam, PrimitiveMode::LineLoop);
}

namespace {

void paintForceFieldProjector(Canvas &, const ForceFieldProjectorDrawing &d)
{
   renderForceFieldProjector(d.color, d.outline, d.enabled);
}

void paintForceField(Canvas &, const ForceFieldDrawing &d)
{
   renderForceField(d.start, d.end, d.color, d.up);
}

// The type in the angle brackets must match the painter's second parameter.
const PainterRegistration<ForceFieldProjectorDrawing> projectorPainter(&paintForceFieldProjector);
const PainterRegistration<ForceFieldDrawing> forceFieldPainter(&paintForceField);

}  // namespace

}  // namespace Orv
