// The window the client benchmarks draw in: the game's window at 800 x 600 on a virtual X display
// of its own (Mesa's software renderer), opened on first use and kept for the program's life; and
// the frame loop they time.
#pragma once

#include "client/gfx/DrawBackend.h"
#include "client/gfx/GlDrawBackend.h"
#include "client/gfx/ScreenInfo.h"
#include "client/platform/DisplaySetup.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "tests/support/VirtualScreen.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

namespace BenchSupport {

struct Window {
   TestSupport::VirtualScreen screen{1280, 1024};
   Orv::GameSettings settings;
   bool ok = false;  ///< false when no display or window could be had
   Window()
   {
      if(!screen.ok() || !Orv::DisplaySetup::start())
         return;
      settings.getIniSettings()->displayMode = 0;
      Orv::DisplaySetup::applyDisplayMode(&settings);
      ok = true;
   }
   ~Window() { Orv::DisplaySetup::shutdown(); }
};

inline Window &window()
{
   static Window w;
   return w;
}

/// The shared window pulled to 1024 x 768 (the canvas keeps its size); false, and the benchmark
/// skipped, without one.
inline bool bigWindow(benchmark::State &state)
{
   if(window().ok && Orv::gScreenInfo.getWindowWidth() != 1024)
      Orv::DisplaySetup::resizeWindow(1024, 768);
   if(window().ok && Orv::gScreenInfo.getWindowWidth() == 1024 && Orv::gScreenInfo.getWindowHeight() == 768)
      return true;
   state.SkipWithError("no virtual X display (Xvfb) or no 1024 x 768 window");
   return false;
}

/// Frames of the drawing: each cleared, drawn, sent (the back end's collected draws too) and
/// finished, so the renderer's work counts, then swapped; one item a frame. A screen's frame
/// (UserInterface::renderCurrent) clears the window itself, as in the game: clear false.
template <typename Draw> void runFrames(benchmark::State &state, Draw draw, bool clear = true)
{
   if(!window().ok) {
      state.SkipWithError("no virtual X display (Xvfb) or no video");
      return;
   }
   for(auto _ : state) {
      if(clear)
         Orv::getDrawBackend()->clear();
      draw();
      Orv::getGlDrawBackend().flush();
      glFinish();
      Orv::DisplaySetup::swapBuffers();
   }
   state.SetItemsProcessed(state.iterations());
}

}  // namespace BenchSupport
