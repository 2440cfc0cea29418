// The objects' own pictures in the editor's frame on a real window (Mesa's software renderer
// under a virtual X display): every row of the dock shows its template with a picture (and the
// templates that look alike their names), and what the level's script made is drawn faint while
// the level's own objects keep their full colour. Kept as build/test-output/editor_objects*.png.
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/PlayerSession.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/GfxCanvas.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMessages.h"
#include "editor/EditorMouse.h"
#include "editor/EditorRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

class EditorObjectsWindow : public ::testing::Test {
protected:
   EditorObjectsWindow() : screen(800, 600), client("Editor")
   {
      if(!screen.ok())
         return;
      window = std::make_unique<TestWindow>(0);
      client.settings.getFolderManager()->levelDir = dir.path();
      client.settings.getFolderManager()->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
      client.game->setCanvas(&canvas);
      document = std::make_unique<EditorDocument>(client.game.get());
      mouse = std::make_unique<EditorMouse>(*document);
   }
   ~EditorObjectsWindow() override
   {
      mouse.reset();
      document.reset();
      client.game->setCanvas(nullptr);
   }

   /// Loads the level at half scale, its origin in the middle of the canvas (a grid unit is
   /// 127.5 pixels), the mouse away from everything.
   void open(const std::string &text)
   {
      std::ofstream(dir.file("objects.level"), std::ios::binary) << text;
      document->setLevelFileName("objects");
      document->loadLevel(800);
      document->scale = 0.5f;
      document->offset = Point(400, 300);
      document->mousePos = Point(600, 560);
   }
   CanvasImage frame(const std::string &name)
   {
      window->clear();
      EditorRenderer::Frame f{*document, *mouse, messages, false, {}, 800, 600, {}};
      renderer.render(f);
      CanvasImage image = CanvasImage::read();
      lastPath = image.save(name);
      window->swap();
      return image;
   }

   VirtualScreen screen;
   std::unique_ptr<TestWindow> window;
   TempDir dir;
   TestClient client;
   GfxCanvas canvas;
   std::unique_ptr<EditorDocument> document;
   std::unique_ptr<EditorMouse> mouse;
   EditorMessages messages;
   EditorRenderer renderer;
   std::string lastPath;
};

/// The strongest of the channel over the box around the point.
int brightest(const CanvasImage &image, int cx, int cy, int half, int Rgb::*channel)
{
   int best = 0;
   for(int y = cy - half; y <= cy + half; y++)
      for(int x = cx - half; x <= cx + half; x++)
         best = std::max(best, image.at(x, y).*channel);
   return best;
}

/// How strongly the picture in the box around `faint` is drawn, as a share of the same picture in
/// the box around `full`: every pixel's difference from the bare grid (the box around `bare`),
/// summed over the box and the channels. The three boxes lie whole grid periods apart, so the
/// grid under them is the same and a picture drawn at alpha a over it gives a (a little more
/// where its own strokes overlap).
double strength(const CanvasImage &image, Point faint, Point full, Point bare, int half)
{
   double drawnFaint = 0, drawnFull = 0;
   for(int dy = -half; dy <= half; dy++)
      for(int dx = -half; dx <= half; dx++) {
         const Rgb f = image.at(int(faint.x) + dx, int(faint.y) + dy);
         const Rgb l = image.at(int(full.x) + dx, int(full.y) + dy);
         const Rgb g = image.at(int(bare.x) + dx, int(bare.y) + dy);
         drawnFaint += (f.r - g.r) + (f.g - g.g) + (f.b - g.b);
         drawnFull += (l.r - g.r) + (l.g - g.g) + (l.b - g.b);
      }
   return drawnFull > 0 ? drawnFaint / drawnFull : 0;
}

}  // namespace

TEST_F(EditorObjectsWindow, EveryDockRowShowsItsTemplate)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   open("GameType 10 8\nTeam Blue 0 0 1\n");
   const CanvasImage image = frame("editor_objects_dock");

   // The dock's column is x 737..783 inside its outline; its rows (EditorDock) are 35 apart down
   // to the flag, then the pairs, then the three boxes 25 apart.
   struct Row {
      const char *what;
      int y;
      const char *label;  // drawn under the icon (size 9), or none
   } rows[] = {
      {"RepairItem", 35, nullptr},   {"Spawn", 70, nullptr},          {"ForceFieldProjector", 105, "ForceFld"},
      {"Turret", 140, "Turret"},     {"Teleporter", 175, "Teleport"}, {"SpeedZone", 210, "GoFast"},
      {"TextItem", 245, "TextItem"}, {"FlagItem", 280, nullptr},      {"FlagSpawn", 315, nullptr},
   };
   for(const Row &row : rows) {
      SCOPED_TRACE(row.what);
      const PixelBox icon{737, row.y - 12, 783, row.y + 8};
      EXPECT_GE(image.countDrawn(icon), 12) << lastPath;
      if(row.label) {
         int top = -1;
         EXPECT_GE(findCenteredText(image, row.label, EditorObject::DockLabelSize, 760, &top, Colors::white, 90), 0.9)
            << lastPath;
         EXPECT_GE(top, row.y + 6);
         EXPECT_LE(top, row.y + 13);
      }
   }

   // The turret stands up in its team's blue, its head and base both there; the projector's
   // outline in 0.5 x blue + 0.5.
   EXPECT_GE(brightest(image, 760, 135, 6, &Rgb::b), 200);
   EXPECT_FALSE(image.boxOfColor(Color(0.5f, 0.5f, 1), 40, PixelBox{737, 93, 783, 112}).empty()) << lastPath;
   // The simple lines' squares in their editor colours: green, red, blue.
   EXPECT_TRUE(image.isColorAt(760, 175, Colors::green, 40)) << image.at(760, 175);
   EXPECT_TRUE(image.isColorAt(760, 210, Colors::red, 40)) << image.at(760, 210);
   EXPECT_TRUE(image.isColorAt(760, 245, Colors::blue, 40)) << image.at(760, 245);

   // The three boxes: loadout zone, goal zone and polygon wall, each with its name on it.
   for(const auto &[y, name] : {std::pair{445, "Loadout"}, std::pair{470, "Goal"}, std::pair{495, "PolyWall"}}) {
      SCOPED_TRACE(name);
      EXPECT_GE(image.countDrawn(PixelBox{737, y, 783, y + 16}), 200) << lastPath;
      int top = -1;
      EXPECT_GE(findCenteredText(image, name, EditorObject::DockLabelSize, 760, &top, Colors::white, 90), 0.9);
      EXPECT_NEAR(y + 8 - EditorObject::DockLabelSize / 2, top, 2);
   }
   // The goal zone's fill is its team's (dimmed) blue, not empty.
   EXPECT_GE(brightest(image, 745, 478, 2, &Rgb::b), 60);
}

TEST_F(EditorObjectsWindow, ScriptResultsAreDrawnFaintAndTheLevelAtFullStrength)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   // The level has a flag and a spawn, its script adds the same two objects two grid units
   // (255 pixels) from them; all stand off the grid's axes, so the grid under each script result
   // is the same as under the level's object.
   std::ofstream(dir.file("faint.levelgen"), std::ios::binary)
      << "levelgen:addLevelLine(\"FlagItem 0 1.35 0.45\")\nlevelgen:addLevelLine(\"Spawn 0 0.45 1.35\")\n";
   open("GameType 10 8\nTeam Blue 0 0 1\nScript faint\nFlagItem 0 -0.65 0.45\nSpawn 0 0.45 -0.65\n");
   document->runLevelGenScript();
   ASSERT_EQ(document->getScriptResults()->getEditorObjectCount(), 2);
   const CanvasImage image = frame("editor_objects_faint");

   // Flags at x 317 / 572, y 357 (their blue cloth and white pole); spawns at x 457, y 217 / 472.
   // Bare grid 255 pixels to the left of the level's objects.
   const double flag = strength(image, Point(572, 357), Point(317, 357), Point(62, 357), 14);
   const double spawn = strength(image, Point(457, 472), Point(457, 217), Point(202, 217), 12);
   EXPECT_NEAR(flag, EditorObject::DimmedAlpha, 0.1) << lastPath;
   EXPECT_NEAR(spawn, EditorObject::DimmedAlpha, 0.1) << lastPath;
   // The level's own at full strength: its flag's cloth in the team's blue.
   EXPECT_GE(brightest(image, 320, 357, 10, &Rgb::b), 245) << lastPath;

   // Nothing faint is left behind for the next frame's drawing.
   EXPECT_EQ(getAlphaFactor(), 1);
}

TEST_F(EditorObjectsWindow, TeleporterLinesAndTheMarksOfSelectedAndLitObjects)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   // Two teleporters (the upper one selected), a selected spawn, a selected turret on the
   // bottom of a wall and a spy bug under the mouse; all off the grid's axes.
   open("GameType 10 8\nTeam Blue 0 0 1\n"
        "Teleporter -2.45 1.55 -0.55 1.55\nTeleporter -2.45 -1.45 -0.55 -1.45\nSpawn 0 0.55 -1.45\n"
        "PolyWall 1.2 0.3 2.6 0.3 2.6 1 1.2 1\nTurret 0 1.9 1\nSpyBug 0 0.55 1.55\n");
   EditorObject *lowerTeleporter = nullptr, *upperTeleporter = nullptr, *spawn = nullptr, *turret = nullptr,
                *spyBug = nullptr;
   for(EditorObject *object : document->getObjects()) {
      const std::string name = object->getOnScreenName();
      if(name == "Teleport")
         (object->getVert(0).y > 0 ? lowerTeleporter : upperTeleporter) = object;
      else if(name == "Spawn")
         spawn = object;
      else if(name == "Turret")
         turret = object;
      else if(name == "Spy Bug")
         spyBug = object;
   }
   ASSERT_TRUE(lowerTeleporter && upperTeleporter && spawn && turret && spyBug);
   upperTeleporter->setSelected(true);
   spawn->setSelected(true);
   turret->setSelected(true);
   spyBug->setLitUp(true);
   spyBug->setHighlightedVert(0);
   const CanvasImage image = frame("editor_objects_marks");

   auto isGreen = [](Rgb p) { return p.g >= 200 && p.r < 90 && p.b < 90; };
   auto isYellow = [](Rgb p) { return p.r >= 200 && p.g >= 200 && p.b < 90; };
   auto isWhite = [](Rgb p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; };
   // Whether a pixel of the kind lies within 2 pixels of the point.
   auto near = [&](Point at, auto kind) {
      for(int y = int(at.y) - 2; y <= int(at.y) + 2; y++)
         for(int x = int(at.x) - 2; x <= int(at.x) + 2; x++)
            if(kind(image.at(x, y)))
               return true;
      return false;
   };
   auto canvasPoint = [&](EditorObject *object, S32 vertex) {
      return document->levelToCanvas(object->getVert(vertex) + object->getEditorSelectionOffset(document->scale));
   };

   // The teleporters' lines: green, and yellow for the selected one, halfway along and by the
   // arrow head (a stroke 15 units long, half a radian off the line, from the destination).
   for(auto [teleporter, color] : {std::pair{lowerTeleporter, +isGreen}, std::pair{upperTeleporter, +isYellow}}) {
      SCOPED_TRACE(teleporter == upperTeleporter ? "selected" : "plain");
      const Point from = canvasPoint(teleporter, 0), to = canvasPoint(teleporter, 1);
      EXPECT_TRUE(near((from + to) * 0.5f, color)) << lastPath;
      const Point barb = to - Point(std::cos(0.5f), std::sin(0.5f)) * (15 * document->scale * 0.5f);
      EXPECT_TRUE(near(barb, color)) << lastPath;
      // Nothing of the line beyond the destination.
      EXPECT_FALSE(near(to + Point(12, 0), color)) << lastPath;
   }
   // The squares where the mouse reaches: the selected spawn's and turret's yellow, the spy
   // bug's white, on each side's middle; the turret's out from its wall.
   for(auto [object, color] : {std::pair{spawn, +isYellow}, std::pair{turret, +isYellow}, std::pair{spyBug, +isWhite}}) {
      SCOPED_TRACE(object->getOnScreenName());
      const Point centre = canvasPoint(object, 0);
      const F32 half = object->getEditorRadius(document->scale);
      for(Point side : {Point(half, 0), Point(-half, 0), Point(0, half), Point(0, -half)})
         EXPECT_TRUE(near(centre + side, color)) << lastPath;
   }
   EXPECT_GT(canvasPoint(turret, 0).y, document->levelToCanvas(turret->getVert(0)).y + 5) << "out from the wall";
}
