/*
 * Draws the gauge upwards from a baseline above the canvas's lower edge: first the filled bar,
 * then the end ticks, then the yellow mark, so the marks stay visible over the fill. Only the fill
 * depends on the energy.
 */
#include "client/render/EnergyGauge.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"

namespace Orv {

void renderEnergyGauge(S32 energy)
{
   const F32 x = HudHorizontalMargin;
   const F32 bottom = F32(gScreenInfo.getGameCanvasHeight() - HudVerticalMargin);
   const F32 full = 200;
   // The bar stays within its ticks whatever the energy says.
   F32 length = F32(energy) * 0.002f;
   // Energy 50000 gives a length of 100; 120000 would give 240 and is cut to 200, and negative
   // energy gives 0.
   length = length > full ? full : (length > 0 ? length : 0);

   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Quads);
   setColor(Colors::blue);
   backend->vertex(x, bottom);
   backend->vertex(x, bottom - 20);
   // Changing colour between vertices blends blue into cyan over the current length, so a short
   // bar still ends in cyan.
   setColor(Colors::cyan);
   backend->vertex(x + length, bottom - 20);
   backend->vertex(x + length, bottom);
   backend->end();

   setColor(Colors::white);
   backend->begin(PrimitiveMode::Lines);
   backend->vertex(x, bottom - 20);
   backend->vertex(x, bottom);
   backend->vertex(x + full, bottom - 20);
   backend->vertex(x + full, bottom);
   backend->end();

   setColor(Colors::yellow);
   backend->begin(PrimitiveMode::Lines);
   // The mark 30 units in corresponds to energy 15000.
   backend->vertex(x + 30, bottom - 23);
   backend->vertex(x + 30, bottom + 4);
   backend->end();
}

}  // namespace Orv
