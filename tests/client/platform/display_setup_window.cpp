// The game's window on monitors of several sizes (each test starts its own virtual X display):
// every display mode opens with the right size and frame, the letterbox of mode 2 keeps its bars
// black and puts the canvas corners on the draw area's corners, the editor's larger canvas, the
// window's position, resizing and the cursors.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/Screenshot.h"
#include "client/gfx/ScreenInfo.h"
#include "client/platform/ClientWindow.h"
#include "client/platform/Cursor.h"
#include "client/platform/DisplaySetup.h"
#include "core/FolderManager.h"
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/PngFile.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::PixelBox;
using TestSupport::TestWindow;
using TestSupport::VirtualScreen;

namespace {

// Expands to a declaration and an if, not to a block, so the screen lives until the end of the
// caller's scope. GTEST_SKIP returns from the enclosing function, so use this directly in a test
// body, as statements of their own; inside a loop a skip also ends the remaining cases.
#define OPEN_SCREEN(screen, w, h)       \
   VirtualScreen screen(w, h);          \
   if(!screen.ok())                     \
      GTEST_SKIP() << screen.problem();

// The corners are given in order around the edge, as a quad needs; a zigzag order would draw a bow
// tie. The colour is whatever was set last.
void emitRectangle(F32 x1, F32 y1, F32 x2, F32 y2)
{
   DrawBackend *b = getDrawBackend();
   b->begin(PrimitiveMode::Quads);
   b->vertex(x1, y1);
   b->vertex(x2, y1);
   b->vertex(x2, y2);
   b->vertex(x1, y2);
   b->end();
}

// Paints the whole projection red (the scissor box keeps it to the draw area), the canvas blue,
// and white squares of half size 10 centred on the canvas's corners.
void drawCornerPicture()
{
   setColor(Colors::red);
   // Larger than any canvas used here on all sides, the widest being 1632 units, so red reaches
   // everything the projection lets through.
   emitRectangle(-2000, -2000, 4000, 4000);
   setColor(Colors::blue);
   // Painted over the red, so any red that remains lies outside the canvas.
   emitRectangle(0, 0, F32(gScreenInfo.getGameCanvasWidth()), F32(gScreenInfo.getGameCanvasHeight()));
   setColor(Colors::white);
   const F32 w = F32(gScreenInfo.getGameCanvasWidth()), h = F32(gScreenInfo.getGameCanvasHeight());
   // Drawn last. Each square is centred on a corner, so only the quarter inside the canvas is left
   // once the rest is cut off.
   for(Point p : {Point(0, 0), Point(w, 0), Point(0, h), Point(w, h)})
      drawSquare(p, 10, true);
}

}  // namespace

// Opens each mode on a wide and on a nearly square monitor, then reads the picture back to see
// where the canvas really landed.
TEST(DisplaySetupWindow, EveryModeOnTwoMonitors)
{
   struct Case {
      S32 monitorW, monitorH, mode;
      S32 windowW, windowH;
      Uint32 frameFlag;
   };
   const Case cases[] = {
      {1920, 1080, 0, 800, 600, SDL_RESIZABLE}, {1920, 1080, 1, 1920, 1080, SDL_NOFRAME},
      {1920, 1080, 2, 1920, 1080, SDL_NOFRAME}, {1280, 1024, 0, 800, 600, SDL_RESIZABLE},
      {1280, 1024, 1, 1280, 1024, SDL_NOFRAME}, {1280, 1024, 2, 1280, 1024, SDL_NOFRAME},
   };
   for(const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.monitorW << "x" << k.monitorH << " mode " << k.mode);
      // A new display for each case, declared before the window so that the window is destroyed
      // first.
      OPEN_SCREEN(screen, k.monitorW, k.monitorH);
      TestWindow window(k.mode);
      ASSERT_TRUE(window.ok()) << window.problem();
      EXPECT_EQ(gScreenInfo.getPhysicalScreenWidth(), k.monitorW);
      EXPECT_EQ(gScreenInfo.getPhysicalScreenHeight(), k.monitorH);
      SDL_Surface *surface = SDL_GetVideoSurface();
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->w, k.windowW);
      EXPECT_EQ(surface->h, k.windowH);
      EXPECT_TRUE(surface->flags & SDL_OPENGL);
      EXPECT_TRUE(surface->flags & k.frameFlag);
      EXPECT_FALSE(surface->flags & SDL_FULLSCREEN) << "fake fullscreen by default";
      EXPECT_EQ(gScreenInfo.getWindowWidth(), k.windowW);
      EXPECT_EQ(gScreenInfo.getGameCanvasWidth(), 800);
      // The applied mode is remembered here for the next change of mode.
      EXPECT_EQ(window.settings.getIniSettings()->oldDisplayMode, k.mode);

      // Whatever the mode, the canvas fills the window (or its draw area) and the corners land
      // on its corners.
      window.clear();
      drawCornerPicture();
      // Read before the swap at the end of the loop, since OpenGL leaves the back buffer undefined
      // after one.
      CanvasImage image = CanvasImage::read();
      std::string name = "display_mode" + std::to_string(k.mode) + "_" + std::to_string(k.monitorW) + "x" +
         std::to_string(k.monitorH);
      image.save(name);
      // Only mode 2 has bars. On 1920x1080 the draw area is 1440 wide, so h is (1920 - 1440) / 2 =
      // 240; on 1280x1024 it is 960 high, so v is (1024 - 960) / 2 = 32.
      S32 h = k.mode == 2 ? gScreenInfo.getHorizPhysicalMargin() : 0;
      S32 v = k.mode == 2 ? gScreenInfo.getVertPhysicalMargin() : 0;
      PixelBox all = image.boundingBox();
      EXPECT_EQ(all.left, h) << all;
      EXPECT_EQ(all.top, v) << all;
      // Box edges are inclusive, hence the - 1: 1920 - 1 - 240 = 1679 for the wide letterbox.
      EXPECT_EQ(all.right, k.windowW - 1 - h) << all;
      EXPECT_EQ(all.bottom, k.windowH - 1 - v) << all;
      // The canvas's middle is blue; its corners white.
      EXPECT_TRUE(image.isColorAt(k.windowW / 2, k.windowH / 2, Colors::blue)) << image.at(k.windowW / 2, k.windowH / 2);
      // One pixel in from the corner, which avoids rounding at the very edge.
      EXPECT_TRUE(image.isColorAt(h + 1, v + 1, Colors::white)) << image.at(h + 1, v + 1);
      EXPECT_TRUE(image.isColorAt(k.windowW - 2 - h, k.windowH - 2 - v, Colors::white));
      EXPECT_TRUE(image.boxOfColor(Colors::red).empty()) << "nothing outside the canvas shows";
      window.swap();
   }
}

TEST(DisplaySetupWindow, LetterboxBarsStayBlackAndCornersLandOnTheDrawArea)
{
   OPEN_SCREEN(screen, 1920, 1080);
   TestWindow window(2);
   ASSERT_TRUE(window.ok()) << window.problem();
   // The 800 by 600 canvas scaled to the full height: 1080 * 800 / 600 = 1440, leaving 480 pixels
   // for the two bars.
   EXPECT_EQ(gScreenInfo.getDrawAreaWidth(), 1440);
   window.clear();
   drawCornerPicture();
   CanvasImage image = CanvasImage::read();
   image.save("letterbox_1920x1080");
   // The left bar is columns 0 to 239 and the right one 1680 to 1919. Red spilling past the draw
   // area would show up here.
   EXPECT_TRUE(image.isBlank(PixelBox{0, 0, 239, 1079})) << image.boundingBox(Colors::black, 8, PixelBox{0, 0, 239, 1079});
   EXPECT_TRUE(image.isBlank(PixelBox{1680, 0, 1919, 1079}));
   // The white corner squares: a quarter of each shows, 10 canvas units = 18 pixels square.
   PixelBox topLeft = image.boxOfColor(Colors::white, 8, PixelBox{0, 0, 959, 539});
   // The search is limited to one quarter of the screen, so the box holds a single corner square
   // and not all four.
   EXPECT_EQ(topLeft.left, 240) << topLeft;
   EXPECT_EQ(topLeft.top, 0) << topLeft;
   // One pixel of tolerance for rounding at the square's inner edge.
   EXPECT_NEAR(topLeft.width(), 18, 1) << topLeft;
   PixelBox bottomRight = image.boxOfColor(Colors::white, 8, PixelBox{960, 540, 1919, 1079});
   EXPECT_EQ(bottomRight.right, 1679) << bottomRight;
   EXPECT_EQ(bottomRight.bottom, 1079) << bottomRight;
   window.swap();
}

// Here the width is the limit: 1280 * 600 / 800 = 960 rows are drawn, and the other 64 are split
// into bars of 32 above and below.
TEST(DisplaySetupWindow, ANarrowMonitorIsLetterboxedAboveAndBelow)
{
   OPEN_SCREEN(screen, 1280, 1024);
   TestWindow window(2);
   ASSERT_TRUE(window.ok()) << window.problem();
   window.clear();
   drawCornerPicture();
   CanvasImage image = CanvasImage::read();
   image.save("letterbox_1280x1024");
   EXPECT_TRUE(image.isBlank(PixelBox{0, 0, 1279, 31}));
   EXPECT_TRUE(image.isBlank(PixelBox{0, 992, 1279, 1023}));
   PixelBox drawn = image.boundingBox();
   EXPECT_EQ(drawn.top, 32) << drawn;
   // 32 + 960 - 1 = 991, the last row before the lower bar.
   EXPECT_EQ(drawn.bottom, 991) << drawn;
   EXPECT_EQ(drawn.width(), 1280) << drawn;
}

namespace {

// Stands in for the screens that DisplaySetup consults on a change of mode. It answers whether the
// editor's canvas is wanted, which a test can switch through the editor flag, and counts the two
// notifications.
class EditorScreen : public DisplayModeListener {
public:
   bool usesEditorScreenMode() override { return editor; }
   void onConsoleDisplayModeChange() override { consoleCalls++; }
   void onDisplayModeChange() override { screenCalls++; }
   bool editor = true;
   int consoleCalls = 0;
   int screenCalls = 0;
};

}  // namespace

TEST(DisplaySetupWindow, TheEditorGetsTheWholeMonitor)
{
   struct Case {
      S32 monitorW, monitorH, mode;
      S32 canvasW, canvasH;
   };
   // The large canvas keeps the monitor's shape: 1920 / 1632 equals 1080 / 918. The small monitor
   // is used one to one.
   const Case cases[] = {
      {1920, 1080, 2, 1632, 918},
      {1920, 1080, 1, 1632, 918},
      {1024, 600, 2, 1024, 600},
      {1920, 1080, 0, 800, 600},  // a window keeps the canvas of play
   };
   for(const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.monitorW << "x" << k.monitorH << " mode " << k.mode);
      OPEN_SCREEN(screen, k.monitorW, k.monitorH);
      EditorScreen editor;
      // Set before the window is created, because opening the window applies the mode and asks the
      // listener. The editor object is declared before the window and so outlives it.
      DisplaySetup::setListener(&editor);
      TestWindow window(k.mode);
      ASSERT_TRUE(window.ok());
      EXPECT_EQ(gScreenInfo.getGameCanvasWidth(), k.canvasW);
      EXPECT_EQ(gScreenInfo.getGameCanvasHeight(), k.canvasH);
      // Mode 2 is applied as mode 1 while the editor is up, so no bars are expected in the picture
      // either.
      EXPECT_EQ(DisplaySetup::getAppliedMode(), k.mode == 0 ? 0 : 1) << "the editor is stretched";
      // Opening the window applies the mode once, so each notification arrives exactly once.
      EXPECT_EQ(editor.consoleCalls, 1);
      EXPECT_EQ(editor.screenCalls, 1);
      window.clear();
      drawCornerPicture();
      CanvasImage image = CanvasImage::read();
      PixelBox all = image.boundingBox();
      EXPECT_EQ(all.left, 0) << all;
      EXPECT_EQ(all.right, gScreenInfo.getWindowWidth() - 1) << all;

      // Leaving the editor: the canvas of play again.
      editor.editor = false;
      // The mode in the settings has not changed; the different canvas comes from the listener's
      // new answer alone.
      DisplaySetup::applyDisplayMode(&window.settings);
      EXPECT_EQ(gScreenInfo.getGameCanvasWidth(), 800);
      // The width before the change is kept, so code that runs after it can still relate to the
      // old canvas.
      EXPECT_EQ(gScreenInfo.getPrevCanvasWidth(), k.canvasW);
      // The listener is a pointer to a local of this iteration, so it is taken back before that
      // object goes away.
      DisplaySetup::setListener(nullptr);
   }
}

TEST(DisplaySetupWindow, WindowPositionIsRestoredReadAndKept)
{
   OPEN_SCREEN(screen, 1280, 1024);
   // Changes the settings before the window opens, so position and scale apply to the very first
   // window.
   TestWindow window(0, [](IniSettings &ini) {
      ini.windowXPos = 33;
      ini.windowYPos = 44;
      ini.windowScalingFactor = 1.25f;
   });
   ASSERT_TRUE(window.ok());
   SDL_Surface *surface = SDL_GetVideoSurface();
   // The scale applies to the canvas of play: 800 * 1.25 = 1000 and 600 * 1.25 = 750.
   EXPECT_EQ(surface->w, 1000);
   EXPECT_EQ(surface->h, 750);
   // true asks for the horizontal position and false for the vertical one.
   EXPECT_EQ(DisplaySetup::getWindowEdge(true), 33);
   EXPECT_EQ(DisplaySetup::getWindowEdge(false), 44);
   DisplaySetup::setWindowPosition(200, 150);
   EXPECT_EQ(DisplaySetup::getWindowEdge(true), 200);
   EXPECT_EQ(DisplaySetup::getWindowEdge(false), 150);

   // Going fullscreen from the window stores where the window was; coming back puts it there.
   IniSettings *ini = window.settings.getIniSettings();
   // displayMode is the wanted mode and takes effect only through applyDisplayMode().
   ini->displayMode = 1;
   DisplaySetup::applyDisplayMode(&window.settings);
   EXPECT_EQ(ini->windowXPos, 200);
   EXPECT_EQ(ini->windowYPos, 150);
   // The screen-filling window sits at 0, while the settings still hold 200 for the way back.
   EXPECT_EQ(DisplaySetup::getWindowEdge(true), 0);
   ini->displayMode = 0;
   DisplaySetup::applyDisplayMode(&window.settings);
   EXPECT_EQ(DisplaySetup::getWindowEdge(true), 200);
   EXPECT_EQ(DisplaySetup::getWindowEdge(false), 150);
}

TEST(DisplaySetupWindow, ResizingKeepsTheCanvas)
{
   OPEN_SCREEN(screen, 1280, 1024);
   TestWindow window(0);
   ASSERT_TRUE(window.ok());
   // 700 rows in the canvas's 4:3 shape need 933.33 columns, so 933 is the nearest whole width.
   DisplaySetup::resizeWindow(933, 700);
   window.swap();  // the frame after the resize
   SDL_Surface *surface = SDL_GetVideoSurface();
   EXPECT_EQ(surface->w, 933);
   EXPECT_EQ(surface->h, 700);
   EXPECT_TRUE(surface->flags & SDL_RESIZABLE);
   EXPECT_EQ(gScreenInfo.getWindowWidth(), 933);
   // The window is wider, but drawing code still works in the same 800 units; only the scale
   // changes.
   EXPECT_EQ(gScreenInfo.getGameCanvasWidth(), 800);
   window.clear();
   drawCornerPicture();
   CanvasImage image = CanvasImage::read();
   image.save("resized_933x700");
   PixelBox all = image.boundingBox();
   EXPECT_EQ(all.left, 0);
   EXPECT_EQ(all.top, 0);
   EXPECT_EQ(all.right, 932);
   EXPECT_EQ(all.bottom, 699);
}

TEST(DisplaySetupWindow, FourCursorsArrowFirst)
{
   OPEN_SCREEN(screen, 1024, 768);
   TestWindow window(0);
   ASSERT_TRUE(window.ok());
   // Called after the window is open, since SDL's cursors need its video system to be running.
   createCursors();
   EXPECT_EQ(getCurrentCursor(), CursorKind::Arrow);
   // Kept to compare by address: a different cursor must have another one, and returning to the
   // arrow must give this one back.
   SDL_Cursor *arrow = SDL_GetCursor();
   ASSERT_NE(arrow, nullptr);
   EXPECT_EQ(arrow->hot_x, 0);
   EXPECT_EQ(arrow->hot_y, 0);
   setCursor(CursorKind::MoveCross);
   EXPECT_EQ(SDL_GetCursor()->hot_x, 16);
   EXPECT_EQ(SDL_GetCursor()->hot_y, 16);
   EXPECT_NE(SDL_GetCursor(), arrow);
   // Moves away from the arrow first, so that the next call is a real change.
   setCursor(CursorKind::Blank);
   setCursor(CursorKind::Arrow);
   EXPECT_EQ(SDL_GetCursor(), arrow) << "made once, reused";
}

namespace {

/// A frame as a screen draws it, then ended by the window.
void drawFrame(ClientWindow &window)
{
   getDrawBackend()->setClearColor(0, 0, 0, 0);
   getDrawBackend()->clear();
   setColor(Colors::red);
   // Half size 50 around (400, 300) covers 350 to 450 across and 250 to 350 down, so (10, 10)
   // stays black.
   drawSquare(Point(400, 300), 50, true);
   window.endFrame();
}

// Puts the event at the end of SDL's queue, where it waits until processEvents() runs. SDL copies
// the event, so the local may go out of scope.
void pushKey(SDLKey key, bool down)
{
   SDL_Event e{};
   e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
   e.key.keysym.sym = key;
   SDL_PushEvent(&e);
}

}  // namespace

// Ctrl+Q through the real event pump and dispatcher: the frame drawn next lands in the
// screenshot folder, and the key reaches no screen.
TEST(DisplaySetupWindow, CtrlQSavesTheNextFrame)
{
   OPEN_SCREEN(screen, 1280, 1024);
   TestSupport::TempDir dir;
   GameSettings settings;
   // Points the screenshots into the temporary folder, where the test knows the resulting file
   // name.
   settings.getFolderManager()->screenshotDir = dir.file("screenshots");
   ClientWindow window;
   ASSERT_TRUE(window.startVideo(&settings));
   window.applyDisplayMode(&settings);
   // A frame with no request pending, drawn before the keys are pushed.
   drawFrame(window);
   // Ctrl must go down before Q for the combination to be recognised, as the events are handled in
   // the order they were pushed.
   pushKey(SDLK_LCTRL, true);
   pushKey(SDLK_q, true);
   pushKey(SDLK_q, false);
   pushKey(SDLK_LCTRL, false);
   EXPECT_FALSE(window.processEvents());
   // The keys only set a request, which outlasts the release of both keys; the picture is taken
   // when the next frame ends.
   EXPECT_TRUE(isScreenshotRequested());
   drawFrame(window);
   // The request is used up by one frame, so later frames are not saved as well.
   EXPECT_FALSE(isScreenshotRequested());
   TestSupport::PngFile png(dir.file("screenshots/screenshot_0.png"));
   ASSERT_TRUE(png.ok()) << png.problem();
   // The window was opened with fresh settings at the plain 800 by 600 size, so canvas positions
   // and image pixels coincide in the checks below.
   EXPECT_EQ(png.width, 800);
   EXPECT_TRUE(png.isColorAt(400, 300, Colors::red));
   EXPECT_TRUE(png.isColorAt(10, 10, Colors::black));
   window.shutdownVideo();
}
