/*
 * Cuts a fixed list of text lines into sections, moves them up by the elapsed time and draws them
 * with the logo on top. The constructor lays the sections out once, one below the other from the
 * canvas height down. After that updateFX changes only their y, using the summed height to send
 * them back below, and render only reads them.
 */
#include "ui/CreditsScroller.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/render/Logo.h"
#include "client/screen/UserInterface.h"

#include <string>

namespace Orv {

// The last text line needs a "-" between it and the closing "", since lines not yet ended by a "-"
// are never stored as a section.
const char *const CreditsScroller::CreditLines[] = {
   "Developed by:",
   "The Plaxor team",
   "game, network library and script engine",
   "all written for this game",
   "-",
   "Mac support: yours to build",
   "-",
   "Linux support:",
   "The Plaxor team",
   "on Debian 12",
   "-",
   "Level contributions:",
   "Plaxor founding team",
   "every level drawn",
   "in the game's own editor",
   "-",
   "Bot development:",
   "The Plaxor team",
   "robots written in Lua 5.1",
   "on the game's own engine",
   "finding their way through",
   "the levels' navigation zones",
   "-",
   "Testing and ideas:",
   "Everyone who played",
   "and told us what broke",
   "-",
   "Music:",
   "Made here with sox and oggenc",
   "-",
   "Built with:",
   "SDL 1.2, OpenGL, OpenAL Soft, ALURE, Speex, libpng, zlib",
   "SQLite, LibTomCrypt, LibTomMath, Clipper, CGAL, Boost",
   "-",
   "",
};

CreditsScroller::CreditsScroller()
{
   F32 y = F32(gScreenInfo.getGameCanvasHeight());
   std::vector<const char *> lines;
   for(const char *const *line = CreditLines; (*line)[0]; line++) {
      if(std::string(*line) != "-") {
         lines.push_back(*line);
         continue;
      }
      // The section stores its own copy of lines, so the clear below is harmless. The first
      // section has 4 lines and takes 4 * 45 + 100 = 280 pixels before the next begins.
      mSections.push_back({lines, y});
      y += LineHeight * F32(lines.size()) + SectionGap;
      lines.clear();
   }
   mTotalHeight = y;
}

void CreditsScroller::updateFX(U32 timeDelta)
{
   for(Section &section : mSections) {
      section.y -= F32(timeDelta) * PixelsPerMs;
      // A section gone off the top comes round again below the others.
      if(section.y < -LineHeight)
         section.y += mTotalHeight - 200;
   }
}

void CreditsScroller::render()
{
   setColor(Colors::white);
   for(const Section &section : mSections)
      for(std::size_t i = 0; i < section.lines.size(); i++)
         UserInterface::drawCenteredString(S32(section.y + LineHeight * F32(i)), 25, section.lines[i]);

   const F32 w = F32(gScreenInfo.getGameCanvasWidth());
   setColor(Colors::black);
   // Painted after the lines and before the logo, so that text passing the top 150 pixels
   // disappears behind the band.
   UserInterface::drawFilledRect(0.0f, 0.0f, w, 150.0f);

   setColor(Colors::green);
   renderLogo(LogoAllLetters, 73, 1);
   UserInterface::drawCenteredStringf(120, 10, "Release %s", ReleaseText);
}

}  // namespace Orv
