// The game's window for a window test: video started and the display mode applied through the
// real DisplaySetup, closed again when the object goes. Pair it with a VirtualScreen to choose the
// monitor's size:
//
//   TestSupport::VirtualScreen screen(1920, 1080);
//   TestSupport::TestWindow window(2);   // display mode 2 (Fullscreen)
//   if(!window.ok())
//      GTEST_SKIP() << window.problem();
//   ... draw with the drawing layer, then CanvasImage::read() before window.swap().
#pragma once

#include "client/gfx/DrawBackend.h"
#include "client/platform/DisplaySetup.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"

#include <cstdlib>
#include <string>

// The Mesa driver that SDL loads keeps an allocation that is lost when SDL unloads the driver;
// a leak-checking build cannot attribute it to anything, so window tests run without the leak
// check (the other checks stay on).
#if defined(PLAXOR_ADDRESS_SANITIZER)
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace TestSupport {

class TestWindow {
public:
   /// Opens the window in the display mode with the settings' defaults (fake fullscreen on);
   /// adjust() may change the settings before the mode is applied.
   explicit TestWindow(Orv::S32 displayMode = 0, void (*adjust)(Orv::IniSettings &) = nullptr)
   {
      const char *d = std::getenv("DISPLAY");
      if(!d || !d[0]) {
         mProblem = "no X display";
         return;
      }
      Orv::IniSettings *ini = settings.getIniSettings();
      ini->displayMode = displayMode;
      if(adjust)
         adjust(*ini);
      if(!Orv::DisplaySetup::start()) {
         mProblem = "video did not start";
         return;
      }
      Orv::DisplaySetup::applyDisplayMode(&settings);
      mOk = true;
   }
   ~TestWindow() { Orv::DisplaySetup::shutdown(); }
   TestWindow(const TestWindow &) = delete;
   TestWindow &operator=(const TestWindow &) = delete;

   bool ok() const { return mOk; }
   const std::string &problem() const { return mProblem; }
   /// Clears the frame to black.
   void clear()
   {
      Orv::getDrawBackend()->setClearColor(0, 0, 0, 0);
      Orv::getDrawBackend()->clear();
   }
   void swap() { Orv::DisplaySetup::swapBuffers(); }

   Orv::GameSettings settings;

private:
   bool mOk = false;
   std::string mProblem;
};

}  // namespace TestSupport
