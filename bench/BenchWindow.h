// The window the client benchmarks draw in: the game's window at 800 x 600 on a virtual X display
// of its own (Mesa's software renderer), opened on first use and kept for the program's life.
#pragma once

#include "client/platform/DisplaySetup.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "tests/support/VirtualScreen.h"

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

}  // namespace BenchSupport
