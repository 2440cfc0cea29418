/*
 * Draws the editor's instruction pages: two pages of key tables, an animated demonstration of
 * building a wall, the console commands and, when plug-ins are configured, a list of their keys.
 * Activation returns to the first page, reads the plug-ins again and restarts the animation; after
 * that idle advances a step counter and render draws the current page from it. The wall picture is
 * computed afresh from that counter on each draw, so no geometry is kept between frames.
 */
#include "editor/EditorInstructionsUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "core/GameSettings.h"
#include "core/geom/GeomUtils.h"
#include "editor/EditorHelpTables.h"
#include "objects/walls/Barrier.h"

namespace Orv {

namespace {

const char *const PageNames[] = {"BASIC COMMANDS", "ADVANCED COMMANDS", "WALLS AND LINES", "SCRIPTING CONSOLE",
                                 "PLUGINS"};

const char *const WallHints[] = {
   "Create walls with right mouse button; hold [~] to create line",
   "Finish wall by left-clicking",
   "Drag and drop individual vertices or an entire wall",
   "Split wall at selected vertex with [\\]",
   "Join contiguous wall segments with [J]",
   "Change wall thickness with [+] & [-] (use [Shift] for smaller changes)",
};

constexpr F32 DemoWallWidth = 25;
constexpr S32 HintSize = 16;  ///< the longest hint fits the canvas

}  // namespace

// Two column pairs, the second half a canvas to the right of the first: at a width of 800 the
// columns start at 0, 245, 400 and 645, each plus the margin.
EditorInstructionsUserInterface::EditorInstructionsUserInterface(UIManager *manager)
   : AbstractInstructionsUserInterface(manager)
{
   setScreenId(ScreenId::EditorInstructionsScreen);
   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 m = horizMargin;
   mCol1 = m;
   mCol2 = w / 4 + m + 45;
   mCol3 = m + w / 2;
   mCol4 = 3 * w / 4 + m + 45;
   mCurPage = 1;
   readPlugins();
}

const char *EditorInstructionsUserInterface::getPageName(S32 page)
{
   return page >= 1 && page <= 5 ? PageNames[page - 1] : "";
}

// Texts are collected completely before any row is made, because a growing vector moves its
// strings and would leave the rows' c_str pointers dangling. For the same reason the texts must
// not change afterwards without rebuilding the rows.
void EditorInstructionsUserInterface::readPlugins()
{
   mPluginTexts.clear();
   mPluginRows.clear();
   if(GameSettings *settings = getSettings())
      for(const EditorPluginEntry &plugin : settings->getIniSettings()->editorPlugins) {
         mPluginTexts.push_back(plugin.keyCombo);
         mPluginTexts.push_back(plugin.helpText);
      }
   // The rows point into the texts, which no longer move.
   for(size_t i = 0; i + 1 < mPluginTexts.size(); i += 2)
      mPluginRows.push_back({mPluginTexts[i].c_str(), mPluginTexts[i + 1].c_str()});
   // This closing row is present even without plug-ins, which is why getPageCount tests for more
   // than one row.
   mPluginRows.push_back({"", ""});
}

S32 EditorInstructionsUserInterface::getPageCount() const
{
   return mPluginRows.size() > 1 ? 5 : 4;
}

void EditorInstructionsUserInterface::onActivate()
{
   mCurPage = 1;
   // Picks up plug-ins configured since the last visit, which can also change the page count.
   readPlugins();
   mAnimationStep = 0;
   mAnimationTimer.reset(AnimationStepMs);
}

// A page outside the current range is ignored and the page shown stays.
void EditorInstructionsUserInterface::showPage(S32 page)
{
   if(page >= getFirstPage() && page < getFirstPage() + getPageCount())
      mCurPage = page;
}

void EditorInstructionsUserInterface::idle(U32 timeDelta)
{
   AbstractInstructionsUserInterface::idle(timeDelta);
   if(mAnimationTimer.update(timeDelta)) {
      // The timer is started again at each expiry, and the step wraps to 0 so that the
      // demonstration repeats.
      mAnimationTimer.reset(AnimationStepMs);
      mAnimationStep = (mAnimationStep + 1) % AnimationSteps;
   }
}

void EditorInstructionsUserInterface::render()
{
   renderPageFrame(getPageName(mCurPage), Colors::white, 650, mCurPage);
   switch(mCurPage) {
      case 1: renderControls(editorControls); break;
      case 2: renderControls(editorAdvancedControls); break;
      case 3: renderWalls(); break;
      case 4: drawHelpTable("Open the console by pressing [/]", editorConsoleCommands); break;
      case 5: drawHelpTable("See wiki for info on creating plugins", mPluginRows.data()); break;
      default: break;
   }
}

// The table must hold two rows with an empty command, as nothing else ends the loop. Rows are 26
// apart from y 78, so the 15 rows in the right column of editorControls end with one at 442; a
// further row would land at 468, against the heading at 470.
void EditorInstructionsUserInterface::renderControls(const HelpTableRow *rows) const
{
   setColor(Colors::yellow);
   drawString(mCol1, 50, 20, "Action");
   drawString(mCol2, 50, 20, "Control");
   drawString(mCol3, 50, 20, "Action");
   drawString(mCol4, 50, 20, "Control");
   setColor(Colors::gray70);
   drawHorizontalLine(mCol1, 750, 76);

   S32 y = 78;
   S32 actionX = mCol1, controlX = mCol2;
   S32 ends = 0;
   for(const HelpTableRow *row = rows; ends < 2; row++) {
      // The first empty command moves drawing to the top of the right column, the second ends the
      // loop.
      if(!row->command[0]) {
         ends++;
         y = 78;
         actionX = mCol3;
         controlX = mCol4;
         continue;
      }
      // Only the first character is tested, so any command beginning with '-' becomes a separator.
      if(row->command[0] == '-') {
         setColor(Colors::gray40);
         drawHorizontalLine(actionX, actionX + 335, y + 13);
      }
      else if(std::string(row->description) == "HEADER") {
         setColor(Colors::red);
         drawString(actionX, y, 18, row->command);
      }
      else {
         setColor(Colors::cyan);
         drawString(actionX, y, 18, row->command);
         setColor(Colors::white);
         drawString(controlX, y, 18, row->description);
      }
      y += 26;
   }

   setColor(Colors::yellow);
   drawCenteredString(470, 20, "These special keys are also usually active:");
   GameSettings *settings = getSettings();
   // Without settings the name stays empty and the key shows as "[]".
   const std::string helpKey = settings ? getInputCodeName(getInputCode(settings, BoundAction::Help)) : "";
   const std::string chatKey = settings ? getInputCodeName(getInputCode(settings, BoundAction::OutOfGameChat)) : "";
   struct Special {
      const char *label;
      std::string key;
   };
   // Indexed by line, then side: Help and Game Params Editor share the upper line.
   const Special specials[2][2] = {
      {{"Help", helpKey}, {"Game Params Editor", getInputCodeName(KeyF3)}},
      {{"Team Editor", getInputCodeName(KeyF2)}, {"Universal Chat", chatKey}},
   };
   S32 lineY = 510;
   for(const auto &line : specials) {
      for(S32 side = 0; side < 2; side++) {
         setColor(Colors::cyan);
         drawString(side ? mCol3 : mCol1, lineY, 20, line[side].label);
         setColor(Colors::white);
         drawStringf(side ? mCol4 : mCol2, lineY, 20, "[%s]", line[side].key.c_str());
      }
      lineY += 26;
   }
}

// The wall's points at an animation step. Points are added up to step 4, which gives six; the last
// one then moves during steps 5 and 6, and the third drops from y 100 to 170 at step 10 and to 220
// from step 11 on.
std::vector<Point> EditorInstructionsUserInterface::wallPoints(S32 step)
{
   std::vector<Point> points = {Point(150, 120), Point(220, 210)};
   if(step >= 1)
      points.push_back(step <= 9 ? Point(350, 100) : step == 10 ? Point(350, 170) : Point(350, 220));
   if(step >= 2)
      points.push_back(Point(470, 160));
   if(step >= 3)
      points.push_back(Point(550, 140));
   if(step >= 4)
      points.push_back(step == 4 ? Point(650, 120) : step == 5 ? Point(690, 150) : Point(650, 190));
   return points;
}

void EditorInstructionsUserInterface::renderWalls() const
{
   const S32 s = mAnimationStep;
   const std::vector<Point> points = wallPoints(s);

   // Before step 7 only the line and its vertices are drawn, as for a wall still being placed.
   if(s >= 7) {
      // The finished wall: each segment filled, then the outline of their union.
      const std::vector<Point> ends = constructBarrierEndPoints(points, DemoWallWidth);
      // The end points come in pairs, one pair per segment, hence the stride of two.
      std::vector<std::vector<Point>> quads;
      for(size_t i = 0; i + 1 < ends.size(); i += 2)
         quads.push_back(segmentToQuad(ends[i], ends[i + 1], DemoWallWidth));
      setColor(Colors::paleBlue);
      for(const std::vector<Point> &quad : quads)
         drawPointVector(quad, PrimitiveMode::Polygon);
      std::vector<std::vector<Point>> outline;
      // When the merge fails the outline is left out and the fills remain.
      if(mergePolygons(quads, outline)) {
         GameSettings *settings = getSettings();
         setColor(settings ? settings->getIniSettings()->wallOutlineColor : Colors::blue);
         for(const std::vector<Point> &loop : outline)
            drawPointVector(loop, PrimitiveMode::LineLoop);
      }
   }

   // Drawn after the fill so that the centre line and vertices stay visible on top of it.
   setColor(s < 12 ? Colors::yellow : Colors::gray80);
   drawPointVector(points, PrimitiveMode::LineStrip);

   for(S32 i = 0; i < S32(points.size()); i++) {
      // The newest point of the unfinished wall gets -1 instead of its number; the others are
      // numbered from 1.
      if(s < 7 && i == S32(points.size()) - 1)
         renderVertex(1, points[size_t(i)], -1, 1);
      else if(i == 2 && s >= 9 && s <= 11)
         renderVertex(2, points[size_t(i)], i + 1, 1);
      else
         renderVertex(3, points[size_t(i)], i + 1, 1);
   }

   S32 y = 300;
   // Measured at the hint size so that the hints line up just after their red stars.
   const S32 starWidth = getStringWidth(HintSize, "* ");
   for(const char *hint : WallHints) {
      setColor(Colors::red);
      drawString(50, y, HintSize, "*");
      setColor(Colors::white);
      drawString(50 + starWidth, y, HintSize, hint);
      y += 26;
   }
}

}  // namespace Orv
