// The level editor's frame through the real OpenGL back end (Mesa's software renderer on a
// virtual X display of its own, the game's window at 1024 x 768): a level of 1000 walls read from
// a level file by the editor's document, drawn whole (zoomed out so every wall is on screen) and
// at half zoom (a part of it), with the grid, the dock, both panels and a status message. Each
// frame is cleared, drawn, sent, finished (glFinish) and swapped; frames per second are the items
// per second. Aim: 60 frames a second (16.7 ms a frame).
//
//   build/bench/bench_editor_render
#include "bench/BenchWindow.h"
#include "client/gfx/GfxCanvas.h"
#include "client/gfx/ScreenInfo.h"
#include "client/platform/DisplaySetup.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMessages.h"
#include "editor/EditorMouse.h"
#include "editor/EditorRenderer.h"
#include "multiplayer/ClientGame.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace Orv;
using BenchSupport::bigWindow;
using BenchSupport::runFrames;

namespace {

/// 1000 walls in a field of 50 x 20 cells, one grid unit each: every cell holds a wall of two
/// to four vertices in one of four shapes and widths, so walls touch their neighbours' cells
/// the way a built level's do; a spawn and a team.
std::string thousandWallLevel()
{
   std::ostringstream level;
   level << "GameType 10 8\nLevelName Thousand\nTeam Blue 0 0 1\nSpawn 0 0 0\n";
   for(int i = 0; i < 1000; i++) {
      const int cx = i % 50 - 25, cy = i / 50 - 10;
      level << "BarrierMaker " << 10 + 10 * (i % 4);
      switch(i % 4) {
         case 0: level << " " << cx << " " << cy << " " << cx + 0.8 << " " << cy; break;
         case 1: level << " " << cx << " " << cy << " " << cx << " " << cy + 0.8; break;
         case 2:
            level << " " << cx << " " << cy << " " << cx + 0.6 << " " << cy + 0.6 << " " << cx + 0.6 << " " << cy;
            break;
         default:
            level << " " << cx << " " << cy << " " << cx + 0.3 << " " << cy + 0.5 << " " << cx + 0.6 << " " << cy << " "
                  << cx + 0.9 << " " << cy + 0.5;
      }
      level << "\n";
   }
   return level.str();
}

struct EditorScene {
   TestSupport::TempDir dir;
   GameSettings settings;
   std::unique_ptr<ClientGame> game;
   GfxCanvas canvas;
   std::unique_ptr<EditorDocument> document;
   std::unique_ptr<EditorMouse> mouse;
   EditorMessages messages;
   EditorRenderer renderer;

   explicit EditorScene(const std::string &levelText)
   {
      settings.resolveSettings();
      settings.getFolderManager()->levelDir = dir.path();
      std::ofstream(dir.file("bench.level"), std::ios::binary) << levelText;
      game.reset(new ClientGame(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings));
      game->setCanvas(&canvas);
      document = std::make_unique<EditorDocument>(game.get());
      document->setLevelFileName("bench");
      document->loadLevel(gScreenInfo.getGameCanvasWidth());
      mouse = std::make_unique<EditorMouse>(*document);
      messages.setSaveMessage("Saved bench", true);
   }
   ~EditorScene()
   {
      mouse.reset();
      document.reset();
      game->setCanvas(nullptr);
   }
   void frame()
   {
      const S32 w = gScreenInfo.getGameCanvasWidth(), h = gScreenInfo.getGameCanvasHeight();
      EditorRenderer::Frame f{*document, *mouse, messages, false, {}, w, h, {}};
      renderer.render(f);
      // The message stays fully visible however long the benchmark runs.
      messages.saveMessageTimer.reset(EditorMessages::DisplayTime);
   }
};

void runEditorFrames(benchmark::State &state, const std::string &level, F32 scale)
{
   if(!bigWindow(state))
      return;
   EditorScene scene(level);
   const S32 w = gScreenInfo.getGameCanvasWidth(), h = gScreenInfo.getGameCanvasHeight();
   scene.document->scale = scale;
   scene.document->offset = Point(F32(w / 2), F32(h / 2));
   scene.document->mousePos = Point(F32(w / 3), F32(h / 3));
   runFrames(state, [&] { scene.frame(); });
   state.counters["objects"] = F32(scene.document->getObjects().size());
}

// The window cleared, finished and swapped: the base to subtract.
void BM_EmptyFrame(benchmark::State &state)
{
   if(!bigWindow(state))
      return;
   runFrames(state, [] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// An empty level: grid, dock, panels and the message.
void BM_EditorEmptyLevel(benchmark::State &state)
{
   runEditorFrames(state, "GameType 10 8\nTeam Blue 0 0 1\n", 0.5f);
}
BENCHMARK(BM_EditorEmptyLevel)->Unit(benchmark::kMillisecond);

// 1000 walls, all on screen (the level fitted to the canvas, as centring the view does).
void BM_EditorThousandWalls(benchmark::State &state)
{
   runEditorFrames(state, thousandWallLevel(), 0.06f);
}
BENCHMARK(BM_EditorThousandWalls)->Unit(benchmark::kMillisecond);

// The same level at half zoom: the minor grid lines on, a part of the walls on screen.
void BM_EditorThousandWallsHalfZoom(benchmark::State &state)
{
   runEditorFrames(state, thousandWallLevel(), 0.5f);
}
BENCHMARK(BM_EditorThousandWallsHalfZoom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
