// Frames of the screens through the real OpenGL back end (Mesa's software renderer on a virtual
// X display of its own, the game's window at 1024 x 768): the drop-down console shown and full
// (59 lines of 170 characters, every cell a glyph, and the input line), and a menu of 30 items
// (its page of ten rows, the highlight, the arrows, the footer and the help lines). Each frame is
// cleared, sent and finished, so the renderer's work counts, and swapped (bench/BenchWindow.h);
// the time a frame is what to compare with the frame budget.
//
//   build/bench/bench_ui_screens
#include "bench/BenchWindow.h"
#include "client/game/OglConsole.h"
#include "client/gfx/ScreenInfo.h"
#include "client/platform/DisplaySetup.h"
#include "client/screen/MenuItem.h"
#include "client/screen/MenuUserInterface.h"
#include "client/screen/UIManager.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Orv;
using BenchSupport::bigWindow;
using BenchSupport::runFrames;

namespace {

// What every frame costs whatever it draws (the clear, the finish and the swap): the base to
// subtract.
void BM_EmptyFrame(benchmark::State &state)
{
   if(!bigWindow(state))
      return;
   runFrames(state, [] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_ConsoleFull(benchmark::State &state)
{
   if(!bigWindow(state))
      return;
   OglConsole::closeAll();
   OglConsole *console = OglConsole::open();
   // Every line of the ring full to its last usable column, with printable characters only.
   for(S32 line = 0; line < OglConsole::LineCount; line++) {
      std::string text;
      for(S32 c = 0; c < console->getColumns() - 1; c++)
         text += char('!' + (line + c) % 94);
      OglConsole::printText(console, text + "\n");
   }
   for(S32 c = 0; c < 160; c++)
      OglConsole::takeKey(KeyUnknown, char('a' + c % 26));
   OglConsole::slideIn();
   while(console->getSlideState() != 1)
      OglConsole::draw();
   state.counters["columns"] = console->getColumns();
   state.counters["rows"] = console->getRows();
   runFrames(state, [] { renderConsole(); });
   OglConsole::closeAll();
}
BENCHMARK(BM_ConsoleFull)->Unit(benchmark::kMillisecond);

void BM_ThirtyItemMenu(benchmark::State &state)
{
   if(!bigWindow(state))
      return;
   UIManager manager(&BenchSupport::window().settings);
   MenuUserInterface menu(&manager, "A MENU OF THIRTY ITEMS:");
   for(int i = 0; i < 30; i++)
      menu.addMenuItem(new MenuItem(i, "MENU ITEM NUMBER " + std::to_string(i), nullptr,
                                    "The help text of item " + std::to_string(i)));
   menu.activate(false);
   // The selection in the middle of the list: both arrows show.
   for(int i = 0; i < 15; i++) {
      menu.onKeyDown(KeyDown, 0);
      menu.onKeyUp(KeyDown);
   }
   runFrames(
      state, [&] { UserInterface::renderCurrent(&menu); }, false);
   UserInterface::current = nullptr;
}
BENCHMARK(BM_ThirtyItemMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
