// The editor's frame on a real window (Mesa's software renderer under a virtual X display): a
// small level read from a level file is drawn with its grid, walls, dock and panels, and the
// panels, the status message and the level's problems are read back from the pixels with the
// stroke-text check. Kept as build/test-output/editor_render*.png.
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/PlayerSession.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include "client/gfx/GfxCanvas.h"
#include "client/gfx/StrokeText.h"
#include "client/screen/LineEditor.h"
#include "client/screen/UserInterface.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMessages.h"
#include "editor/EditorMouse.h"
#include "editor/EditorRenderer.h"
#include "editor/EditorSave.h"
#include "objects/walls/WallItem.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// Two walls above and below a polygon wall at the origin, one team and no spawn for it (an
// error), a flag in a game type without flags (a warning), a spy bug at the top left.
const char *const CastleLevel = "GameType 10 8\n"
                                "LevelName Castle\n"
                                "Team Blue 0 0 1\n"
                                "BarrierMaker 40 -2 -1 2 -1\n"
                                "BarrierMaker 40 -2 1 2 1\n"
                                "PolyWall -0.4 -0.4 0.4 -0.4 0.4 0.4 -0.4 0.4\n"
                                "FlagItem 0 -1.5 0\n"
                                "SpyBug 0 -2.5 -1.8\n";

class EditorRenderWindow : public ::testing::Test {
protected:
   EditorRenderWindow() : screen(800, 600), client("Editor")
   {
      if(!screen.ok())
         return;
      window = std::make_unique<TestWindow>(0);
      client.settings.getFolderManager()->levelDir = dir.path();
      client.game->setCanvas(&canvas);
      std::ofstream(dir.file("castle.level"), std::ios::binary) << CastleLevel;
      document = std::make_unique<EditorDocument>(client.game.get());
      document->setLevelFileName("castle");
      document->loadLevel(800);
      mouse = std::make_unique<EditorMouse>(*document);
      // Half scale with the level's origin in the middle of the canvas: grid units are 127.5
      // pixels apart.
      document->scale = 0.5f;
      document->offset = Point(400, 300);
      document->mousePos = Point(600, 450);
   }
   ~EditorRenderWindow() override
   {
      mouse.reset();
      document.reset();
      client.game->setCanvas(nullptr);
   }

   /// Draws one frame and reads it back (kept under the name).
   CanvasImage frame(const std::string &name, bool previewMode = false)
   {
      window->clear();
      EditorRenderer::Frame f{*document, *mouse, messages, previewMode, {}, 800, 600, {}};
      renderer.render(f);
      CanvasImage image = CanvasImage::read();
      lastPath = image.save(name);
      window->swap();
      return image;
   }

   /// Whether the image shows the small text drawn from x with its top at y (drawString) in
   /// the colour: nearly every point of its strokes lit, and next to nothing lit in its box
   /// that its strokes do not explain (so "0.50" is not taken for "0.75"). Thin text of size 10
   /// never reaches its full colour, hence the wide tolerance.
   static bool showsTextAt(const CanvasImage &image, const std::string &text, float size, int x, int y,
                           const Color &color, int tolerance = 110)
   {
      const std::vector<Point> points = strokeTextPoints(text, size);
      const LitMask lit(image, color, tolerance);
      const int width = int(std::ceil(getStrokeStringWidth(size, text)));
      for(int dy = -1; dy <= 1; dy++)
         for(int dx = -1; dx <= 1; dx++) {
            if(strokeTextCoverage(lit, points, x + dx, y + dy) < 0.95)
               continue;
            // The strokes, widened by two pixels, against what is lit in the text's box.
            std::vector<char> near(size_t(image.width) * size_t(image.height), 0);
            for(const Point &p : points)
               for(int ny = -1; ny <= 1; ny++)
                  for(int nx = -1; nx <= 1; nx++) {
                     const int px = int(std::lround(x + dx + p.x)) + nx, py = int(std::lround(y + dy + p.y)) + ny;
                     if(px >= 0 && py >= 0 && px < image.width && py < image.height)
                        near[size_t(py) * size_t(image.width) + size_t(px)] = 1;
                  }
            int litInBox = 0, stray = 0;
            for(int py = y + dy; py <= y + dy + int(size); py++)
               for(int px = x + dx; px <= x + dx + width; px++)
                  if(image.isColorAt(px, py, color, tolerance)) {
                     litInBox++;
                     stray += !near[size_t(py) * size_t(image.width) + size_t(px)];
                  }
            if(stray * 100 <= litInBox)
               return true;
         }
      return false;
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

}  // namespace

TEST_F(EditorRenderWindow, ALevelShowsItsGridWallsDockAndPanel)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   ASSERT_EQ(1, client.game->getTeamCount());

   const CanvasImage image = frame("editor_render");

   // The grid: the major line of x = 1 grid unit (127.5 px right of the axis) in grey 0.4
   // where nothing else is drawn, the minor lines a tenth of that apart in grey 0.2, and the
   // axes in grey 0.7.
   EXPECT_TRUE(image.isColorAt(527, 485, Color(0.4f, 0.4f, 0.4f), 30)) << image.at(527, 485) << " " << lastPath;
   EXPECT_TRUE(image.isColorAt(540, 485, Color(0.2f, 0.2f, 0.2f), 25)) << image.at(540, 485);
   EXPECT_TRUE(image.isColorAt(400, 485, Color(0.7f, 0.7f, 0.7f), 30)) << image.at(400, 485);
   EXPECT_TRUE(image.isColorAt(533, 485, Colors::black, 10)) << "between grid lines: " << image.at(533, 485);

   // The walls in the editor's wall fill (0.5, 0.5, 1): the two barriers (40 units thick) at
   // y = +-127.5 px and the polygon wall around the origin.
   for(const Point &p : {Point(300, 166), Point(500, 434), Point(420, 310)}) {
      SCOPED_TRACE(p.x);
      EXPECT_TRUE(image.isColorAt(int(p.x), int(p.y), Color(0.5f, 0.5f, 1), 30)) << image.at(int(p.x), int(p.y));
   }

   // The dock: a black column 50 wide inside the margins with a white outline (the mouse is not
   // on it), holding its templates.
   EXPECT_TRUE(image.isColorAt(735, 300, Colors::white, 60)) << image.at(735, 300);
   EXPECT_TRUE(image.isColorAt(785, 300, Colors::white, 60)) << image.at(785, 300);
   EXPECT_TRUE(image.isColorAt(760, 580, Colors::black, 10)) << "below the dock's templates";
   const PixelBox dockIcons = image.boundingBox(Colors::black, 8, PixelBox{737, 20, 783, 580});
   EXPECT_FALSE(dockIcons.empty());
   EXPECT_LT(dockIcons.top, 60);
   EXPECT_GT(dockIcons.bottom, 480);

   // The information panel at the bottom left: dark green under its white outline, and its
   // lines.
   EXPECT_TRUE(image.isColorAt(190, 540, Color(0, 0.35f * 0.7f, 0), 25)) << image.at(190, 540);
   EXPECT_TRUE(image.isColorAt(15, 560, Colors::white, 60)) << image.at(15, 560);
   EXPECT_TRUE(showsTextAt(image, "Zoom Scale: 0.50", 10, 19, 600 - 15 - 4 - 26, Colors::white)) << lastPath;
   EXPECT_TRUE(showsTextAt(image, "Team Count: 1", 10, 19, 600 - 15 - 4 - 39, Colors::white));
   EXPECT_TRUE(showsTextAt(image, "Filename: castle", 10, 19, 600 - 15 - 4 - 52, Colors::green));
   EXPECT_FALSE(showsTextAt(image, "Zoom Scale: 0.75", 10, 19, 600 - 15 - 4 - 26, Colors::white))
      << "the check tells one text from another";
}

// Spawns are drawn as their dock picture (a blue "S" square for a ship spawn of the blue team),
// as large on screen at every zoom.
TEST_F(EditorRenderWindow, ASpawnShowsAtTheSameSizeAtEveryZoom)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   std::ofstream(dir.file("spawn.level"), std::ios::binary) << "GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 1 0.5\n";
   document->setLevelFileName("spawn");
   ASSERT_TRUE(document->loadLevel(800));
   for(const float scale : {0.5f, 0.2f, 1.0f}) {
      SCOPED_TRACE(scale);
      document->scale = scale;
      const CanvasImage image = frame("editor_render_spawn_" + std::to_string(int(scale * 100)));
      const Point at = document->levelToCanvas(Point(255, 127.5f));
      const PixelBox square =
         image.boxOfColor(Colors::blue, 12, PixelBox{int(at.x) - 15, int(at.y) - 15, int(at.x) + 15, int(at.y) + 15});
      EXPECT_NEAR(16, square.width(), 2) << square << " " << lastPath;
      EXPECT_NEAR(16, square.height(), 2) << square;
      EXPECT_NEAR(at.x, (square.left + square.right) / 2.0, 1.5);
      EXPECT_NEAR(at.y, (square.top + square.bottom) / 2.0, 1.5);
   }
}

TEST_F(EditorRenderWindow, TheFileNameTurnsGreenOnSavingAndTheMessageFades)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   const int fileLine = 600 - 15 - 4 - 52;

   document->markChangedNotUndoable();
   CanvasImage image = frame("editor_render_unsaved");
   EXPECT_TRUE(showsTextAt(image, "Filename: *castle", 10, 19, fileLine, Colors::red)) << lastPath;
   EXPECT_FALSE(showsTextAt(image, "Filename: *castle", 10, 19, fileLine, Colors::green));

   const EditorSave::Outcome saved = EditorSave::saveLevel(*document, true, true, false);
   ASSERT_TRUE(saved.saved);
   messages.setSaveMessage(saved.message, saved.success);
   ASSERT_EQ("Saved castle.level", messages.saveMessage);

   // The message: centred at the bottom, its top 65 above the lower margin, size 25.
   const int messageTop = 600 - 15 - 65;
   image = frame("editor_render_saved");
   EXPECT_TRUE(showsTextAt(image, "Filename: castle", 10, 19, fileLine, Colors::green)) << lastPath;
   EXPECT_FALSE(showsTextAt(image, "Filename: *castle", 10, 19, fileLine, Colors::red));
   int top = -1;
   EXPECT_GE(findCenteredText(image, messages.saveMessage, 25, 400, &top, Colors::green), 0.97) << lastPath;
   EXPECT_NEAR(messageTop, top, 1);

   // Still fully green at 3000 ms, half faded at 3500, gone at 4000.
   messages.idle(3000);
   image = frame("editor_render_message_3000");
   EXPECT_GE(findCenteredText(image, messages.saveMessage, 25, 400, &top, Colors::green), 0.97);
   messages.idle(500);
   image = frame("editor_render_message_3500");
   EXPECT_LT(findCenteredText(image, messages.saveMessage, 25, 400, &top, Colors::green), 0.5);
   EXPECT_GE(findCenteredText(image, messages.saveMessage, 25, 400, &top, Color(0, 0.5f, 0), 30), 0.9) << lastPath;
   messages.idle(500);
   image = frame("editor_render_message_4000");
   int greenish = 0;
   for(int y = messageTop - 2; y <= messageTop + 30; y++)
      for(int x = 200; x <= 600; x++)
         greenish += image.at(x, y).g > image.at(x, y).r + 20;
   EXPECT_EQ(0, greenish) << lastPath;
}

TEST_F(EditorRenderWindow, ProblemsAreListedFromTheTopErrorsFirst)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();
   const LevelProblems &problems = document->getLevelProblems();
   ASSERT_EQ(std::vector<std::string>{"ERROR: Need spawn point for team 1"}, problems.errors);
   ASSERT_EQ(std::vector<std::string>{"WARNING: This game type does not use flags."}, problems.warnings);

   const CanvasImage image = frame("editor_render_problems");
   int top = -1;
   EXPECT_GE(findCenteredText(image, problems.errors[0], 20, 400, &top, Color(1, 0.5f, 0.5f)), 0.97) << lastPath;
   EXPECT_NEAR(65, top, 1);
   EXPECT_GE(findCenteredText(image, problems.warnings[0], 20, 400, &top, Colors::yellow), 0.97);
   EXPECT_NEAR(90, top, 1);
   EXPECT_LT(findCenteredText(image, problems.errors[0], 20, 400, &top, Colors::yellow), 0.5)
      << "the error is not yellow";
}

TEST_F(EditorRenderWindow, TheWarningAndThePromptShow)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();

   // The two-line warning of a team key, centred in the upper quarter (tops at 150 and 180).
   messages.setWarnMessage("Team 3 is not configured.", "Use F2 to configure teams.");
   // The item-id prompt with "7" typed, centred on the canvas.
   LineEditor entry(10);
   entry.setPrompt("Item ID:");
   entry.addChar('7');
   window->clear();
   EditorRenderer::Frame f{*document, *mouse, messages, false, {&entry, 0}, 800, 600, {}};
   renderer.render(f);
   const CanvasImage image = CanvasImage::read();
   lastPath = image.save("editor_render_prompt");
   window->swap();

   int top = -1;
   EXPECT_GE(findCenteredText(image, "Team 3 is not configured.", 25, 400, &top, Color(1, 0.5f, 0.5f)), 0.97)
      << lastPath;
   EXPECT_NEAR(150, top, 1);
   EXPECT_GE(findCenteredText(image, "Use F2 to configure teams.", 25, 400, &top, Color(1, 0.5f, 0.5f)), 0.97);
   EXPECT_NEAR(180, top, 1);

   // The box: as wide as ten "-" and the prompt at size 16 and 43 more, 34 high, in (0.3, 0.6,
   // 0.3) at 0.85 over the level; the prompt and the typed text in light grey inside it.
   const int w = (getStrokeStringWidth("-") * 16 / 120) * 10 + (getStrokeStringWidth("Item ID:") * 16 / 120) + 43;
   const int x = (800 - w) / 2, y = (600 - 34) / 2;
   EXPECT_TRUE(image.isColorAt(x + w - 8, y + 8, Color(0.3f * 0.85f, 0.6f * 0.85f, 0.3f * 0.85f), 20))
      << image.at(x + w - 8, y + 8);
   EXPECT_TRUE(image.isColorAt(x, y + 8, Color(0.3f, 0.6f, 0.3f), 30)) << "outline " << image.at(x, y + 8);
   EXPECT_FALSE(image.isColorAt(x - 3, y + 8, Color(0.3f * 0.85f, 0.6f * 0.85f, 0.3f * 0.85f), 20));
   const Color text(0.9f, 0.9f, 0.9f);
   EXPECT_TRUE(showsTextAt(image, "Item ID:", 16, x + 9, y + 9, text, 60)) << lastPath;
   const int typedX = x + 9 + UserInterface::getStringWidth(16, "Item ID: ");
   EXPECT_TRUE(showsTextAt(image, "7", 16, typedX, y + 9, text, 60));
}

TEST_F(EditorRenderWindow, TheSelectionBoxTheWallBeingDrawnAndThePanArrowShow)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();

   const CanvasImage before = frame("editor_render_idle");

   // A box dragged from (100, 100) to the mouse at (300, 250).
   mouse->dragSelecting = true;
   mouse->mouseDownPos = document->canvasToLevel(Point(100, 100));
   document->mousePos = Point(300, 250);
   // A wall of two points being drawn, the mouse (snapping off) its next point.
   mouse->snapMode = 2;
   mouse->creatingWall = true;
   mouse->newWallItem.reset(new WallItem);
   mouse->newWallItem->addVert(document->canvasToLevel(Point(520, 470)));
   mouse->newWallItem->addVert(document->canvasToLevel(Point(620, 470)));
   // The pan arrow, where the middle button was clicked.
   mouse->showPanArrow = true;
   mouse->panAnchor = Point(250, 480);
   const CanvasImage image = frame("editor_render_gestures");

   struct Expectation {
      const char *what;
      int x, y;
      Color color;
      int tolerance;
   } expected[] = {
      {"box, top edge", 200, 100, Colors::white, 60},
      {"box, left edge", 100, 180, Colors::white, 60},
      {"box, right edge", 300, 120, Colors::white, 60},
      {"wall being drawn, first edge", 570, 470, Colors::yellow, 60},
      {"wall being drawn, edge to the mouse", 300 + (620 - 300) / 2, 250 + (470 - 250) / 2, Colors::yellow, 60},
      {"pan arrow", 258, 480, Colors::white, 60},
   };
   for(const Expectation &e : expected) {
      SCOPED_TRACE(e.what);
      EXPECT_TRUE(image.isColorAt(e.x, e.y, e.color, e.tolerance)) << image.at(e.x, e.y) << " " << lastPath;
      EXPECT_FALSE(before.isColorAt(e.x, e.y, e.color, e.tolerance)) << "not drawn without the gesture";
   }
   // The vertices of the wall: red numbered squares at its points, a white one at the mouse.
   EXPECT_FALSE(image.boxOfColor(Colors::red, 60, PixelBox{510, 460, 530, 480}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::red, 60, PixelBox{610, 460, 630, 480}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::white, 60, PixelBox{290, 240, 310, 260}).empty());
   // The wall itself is not part of the level until it is finished.
   EXPECT_EQ(nullptr, mouse->newWallItem->getGame());
   mouse->creatingWall = false;
   mouse->newWallItem.reset();
}

TEST_F(EditorRenderWindow, PreviewShowsSpyBugRangesAndWhatAPlayerSeesInsteadOfGridAndDock)
{
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   ASSERT_TRUE(window->ok()) << window->problem();

   const CanvasImage image = frame("editor_render_preview", true);

   // The spy bug at (-2.5, -1.8) grid units: its range (half side 300 units, 150 pixels here)
   // in 0.45 of the team's blue, filled once where nothing else is drawn.
   const Point bug = document->levelToCanvas(Point(-2.5f * 255, -1.8f * 255));
   EXPECT_TRUE(image.isColorAt(int(bug.x) + 40, int(bug.y) + 80, Color(0, 0, 0.45f), 12))
      << image.at(int(bug.x) + 40, int(bug.y) + 80) << " " << lastPath;
   EXPECT_TRUE(image.isColorAt(int(bug.x) + 160, int(bug.y) + 80, Colors::black, 8)) << "outside the range";
   // Around the mouse, the area a ship there sees (1200 x 900 units) in (0.5, 0.5, 1) at 0.35:
   // over black, no grid lines under it, and the ship itself at the mouse.
   EXPECT_TRUE(image.isColorAt(700, 260, Color(0.175f, 0.175f, 0.35f), 12)) << image.at(700, 260);
   EXPECT_TRUE(image.isColorAt(527, 485, Color(0.175f, 0.175f, 0.35f), 12)) << "no grid: " << image.at(527, 485);
   EXPECT_TRUE(image.isColorAt(200, 485, Colors::black, 8)) << "no grid: " << image.at(200, 485);
   int reddish = 0;
   for(int y = 435; y <= 465; y++)
      for(int x = 585; x <= 615; x++)
         reddish += image.at(x, y).r > image.at(x, y).b + 60;
   EXPECT_GE(reddish, 20) << "the red ship under the tint";
   // No dock and no panels.
   EXPECT_FALSE(image.isColorAt(735, 300, Colors::white, 60));
   EXPECT_FALSE(image.isColorAt(15, 560, Colors::white, 60));
}
