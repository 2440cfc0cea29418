/*
 * Draws the logo from outline tables, keeping the outlines whose letter bit is set in the mask.
 * Colour comes from the caller, while placement and scale last only for the call.
 */
#include "client/render/Logo.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/StrokeText.h"
#include "client/render/PainterShapes.h"

#include <string>

namespace Orv {

void drawLogoOutlines(U32 letterMask)
{
   for(S32 i = 0; i < LogoOutlineCount; i++)
      if(letterMask & (1u << LogoOutlines[i].letter))
         drawShortLineLoop(LogoOutlines[i].points, LogoOutlines[i].count);
}

void renderLogo(U32 letterMask, F32 y, F32 scale)
{
   const F32 s = 0.15f * scale;
   const F32 canvasWidth = F32(gScreenInfo.getGameCanvasWidth());
   SavedMatrix saved;
   // The move comes before the scaling, so it is in canvas units. At scale 1 the logo is 541.35
   // wide, which leaves 129.325 on either side of a canvas 800 wide.
   translateBy(Point((canvasWidth - F32(LogoWidth) * s) / 2, y - 297 * s));
   scaleUniform(s);
   drawLogoOutlines(letterMask);
}

void renderMainMenuLogo()
{
   setColor(Colors::green);
   renderLogo(LogoAllLetters, 73, 1);
   const std::string release = std::string("Release ") + ReleaseText;
   const F32 size = 10;
   drawStrokeString((F32(gScreenInfo.getGameCanvasWidth()) - getStrokeStringWidth(size, release)) / 2, 120, size,
                    release);
}

}  // namespace Orv
