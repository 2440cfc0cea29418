// Keys and a mouse click typed by xdotool into the client's real SDL window reach the current
// screen as the input codes of the code table, and a window pulled to another size takes the
// canvas's shape. The test runs its own virtual X server, so that no
// other window on a shared display can take the keyboard.
#include "client/input/InputReceiver.h"
#include "client/input/KeyState.h"
#include "client/platform/ClientWindow.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "support/ChildProcess.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Orv;
using TestSupport::Child;
using TestSupport::TempDir;

// The Mesa driver that SDL loads for the window keeps an allocation that is lost when SDL unloads
// the driver at shutdown; a leak-checking build cannot attribute it to anything.
#if defined(PLAXOR_ADDRESS_SANITIZER)  // set by the build with ASAN=ON, for g++ and clang++
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace {

using Trace = std::vector<std::string>;

// A screen that records what reaches it, in a client whose current screen it is.
struct RecordingClient : ClientWindow, InputReceiver {
   Trace trace;
   bool onKeyDown(InputCode code, char ascii) override
   {
      trace.push_back("down " + getInputCodeName(code) + " " + std::to_string(int(ascii)));
      combos.push_back(getKeyComboText(code));
      return true;
   }
   void onKeyUp(InputCode code) override { trace.push_back("up " + getInputCodeName(code)); }
   void onMouseMoved() override {}
   InputReceiver *getCurrentScreen() override { return this; }
   void setMousePosition(S32 x, S32 y, S32 displayMode) override
   {
      lastMouse = std::to_string(x) + "," + std::to_string(y) + " mode " + std::to_string(displayMode);
   }
   std::string lastMouse;
   Trace combos;  ///< the combination text of each code as it went down
};

// Runs xdotool on the display; true when it succeeded.
bool runXdotool(const std::string &display, const std::vector<std::string> &args, std::string *out)
{
   TempDir dir;
   Child tool("/usr/bin/xdotool", args, dir.path(), {"DISPLAY=" + display});
   TestSupport::ChildResult r = tool.wait(20);
   if(out)
      *out = r.out;
   return r.exitCode == 0;
}

// The client's window on a virtual screen of its own, with the recording screen current.
class InputWindow : public testing::Test {
protected:
   void SetUp() override
   {
      if(access("/usr/bin/xdotool", X_OK) != 0)
         GTEST_SKIP() << "needs xdotool";
      if(!display.ok())
         GTEST_SKIP() << display.problem();
      ASSERT_TRUE(client.startVideo(&settings));
      client.applyDisplayMode(&settings);  // the window opens with the display mode
      client.enableKeyRepeat(500, 30);
      ASSERT_TRUE(xdotool({"search", "--sync", "--name", "^Plaxor$"}, &window));
      window = window.substr(0, window.find('\n'));
      ASSERT_FALSE(window.empty());
   }
   void TearDown() override { client.shutdownVideo(); }

   /// Runs xdotool on this test's display; true when it succeeded.
   bool xdotool(const std::vector<std::string> &args, std::string *out = nullptr)
   {
      return runXdotool(display.display(), args, out);
   }

   TestSupport::VirtualScreen display{1280, 1024};
   GameSettings settings;
   RecordingClient client;
   std::string window;
};

}  // namespace

TEST_F(InputWindow, KeysAndClicksTypedIntoTheWindowReachTheScreen)
{
   ASSERT_TRUE(xdotool({"windowfocus", "--sync", window}));
   client.processEvents();
   client.trace.clear();

   ASSERT_TRUE(
      xdotool({"key", "--delay", "30", "a", "1", "Return", "shift+b", "Escape", "F1", "KP_Add", "Up", "slash"}));
   ASSERT_TRUE(xdotool({"mousemove", "--window", window, "120", "150", "click", "1"}));

   const Trace expected = {
      "down A 97",         "up A",          "down 1 49",        "up 1",
      "down Enter 0",      "up Enter",      "down Shift 0",     "down B 66",
      "up Shift",          "up B",          "down Esc 0",       "up Esc",  // xdotool lets go of Shift first
      "down F1 0",         "up F1",         "down Keypad + 43", "up Keypad +",
      "down Up Arrow 0",   "up Up Arrow",   "down / 47",        "up /",
      "down Left-mouse 0", "up Left-mouse",
   };
   for(int i = 0; i < 500 && client.trace.size() < expected.size(); i++) {
      client.processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
   EXPECT_EQ(client.trace, expected);
   EXPECT_EQ(client.lastMouse, "120,150 mode 0");
   EXPECT_EQ(client.combos,
             (Trace{"A", "1", "Enter", "", "Shift+B", "Esc", "F1", "Keypad +", "Up Arrow", "/", "Left-mouse"}));
}

// The player pulls the window to another size: it takes the canvas's shape at the new scale,
// which is kept for the settings file.
TEST_F(InputWindow, ResizedWindowTakesTheCanvasShape)
{
   const struct {
      const char *w, *h;
      int windowW, windowH;
      F32 scale;
   } cases[] = {
      {"1000", "700", 933, 700, 700 / 600.0f},
      {"50", "40", 120, 90, 0.15f},
      {"1200", "1000", 1200, 900, 1.5f},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(std::string(c.w) + "x" + c.h);
      ASSERT_TRUE(xdotool({"windowsize", window, c.w, c.h}));
      SDL_Surface *surface = nullptr;
      for(int i = 0; i < 300; i++) {
         client.processEvents();
         surface = SDL_GetVideoSurface();
         if(surface && surface->w == c.windowW && surface->h == c.windowH)
            break;
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->w, c.windowW);
      EXPECT_EQ(surface->h, c.windowH);
      EXPECT_FLOAT_EQ(settings.getIniSettings()->windowScalingFactor, c.scale);
      EXPECT_NEAR(settingsIniFile.getFloatValue("Settings", "WindowScalingFactor"), c.scale, 1e-6);
   }
}
