/*
 * Colours a trail's points and draws them as the vertices of one strip; the registration object at
 * the end ties this to EngineTrailDrawing, whose nodes paintEngineTrail passes on.
 */
#include "client/fx/EngineTrailPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "core/Canvas.h"
#include "objects/ship/ShipDrawing.h"

namespace Orv {

TrailPointLooks getTrailPointLooks(const EngineTrail::Node &node, S32 index, S32 count)
{
   // Runs from 0 at the newest point and stays below 1. An ordinary point 5 of 10 has d 0.5, which
   // gives pure blue at alpha 0.35.
   const F32 d = F32(index) / F32(count);
   // Tested before the boost, so a point that is both stays transparent.
   if(node.invisible)
      return {0, 0, 0, 0};
   if(node.boosted)
      return {1 - d, 1 - d, 0, 1 - d};
   return {1 - 2 * d, 1 - 2 * d, 1, 0.7f - 0.7f * d};
}

void renderEngineTrail(const std::vector<EngineTrail::Node> &nodes)
{
   const S32 count = S32(nodes.size());
   if(count < 2)
      return;
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::LineStrip);
   for(S32 i = 0; i < count; i++) {
      const TrailPointLooks looks = getTrailPointLooks(nodes[size_t(i)], i, count);
      setColor(looks.r, looks.g, looks.b, looks.alpha);
      backend->vertex(nodes[size_t(i)].pos.x, nodes[size_t(i)].pos.y);
   }
   backend->end();
}

namespace {

void paintEngineTrail(Canvas &, const EngineTrailDrawing &d)
{
   renderEngineTrail(d.nodes);
}

const PainterRegistration<EngineTrailDrawing> engineTrailPainter(&paintEngineTrail);

}  // namespace

}  // namespace Orv
