// Keys and a mouse click typed by xdotool into the client's real SDL window reach the current
// screen as the input codes of the code table. The test runs its own virtual X server, so that no
// other window on a shared display can take the keyboard.
#include "client/SdlClientServices.h"
#include "client/input/InputReceiver.h"
#include "client/input/KeyState.h"
#include "core/GameSettings.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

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
struct RecordingClient : SdlClientServices, InputReceiver {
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

// A virtual X server of this test's own, on the first free display.
class PrivateDisplay {
public:
   PrivateDisplay()
      : mServer("/usr/bin/Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                mDir.path())
   {
      mServer.waitUntil([&] { return mServer.currentOut().find('\n') != std::string::npos; }, 20);
      std::string out = mServer.currentOut();
      if(out.find('\n') != std::string::npos)
         mName = ":" + out.substr(0, out.find('\n'));
   }
   ~PrivateDisplay() { mServer.signal(SIGTERM); }
   const std::string &name() const { return mName; }

private:
   TempDir mDir;
   Child mServer;
   std::string mName;
};

// Runs xdotool on the display; true when it succeeded.
bool xdotool(const std::string &display, const std::vector<std::string> &args, std::string *out = nullptr)
{
   TempDir dir;
   Child tool("/usr/bin/xdotool", args, dir.path(), {"DISPLAY=" + display});
   TestSupport::ChildResult r = tool.wait(20);
   if(out)
      *out = r.out;
   return r.exitCode == 0;
}

}  // namespace

TEST(InputWindow, KeysAndClicksTypedIntoTheWindowReachTheScreen)
{
   if(access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb and xdotool";
   PrivateDisplay display;
   ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
   // The server names its display a moment before it takes connections.
   bool ready = false;
   for(int i = 0; i < 100 && !ready; i++) {
      ready = xdotool(display.name(), {"getdisplaygeometry"});
      if(!ready)
         std::this_thread::sleep_for(std::chrono::milliseconds(50));
   }
   ASSERT_TRUE(ready) << "no connection to " << display.name();
   setenv("DISPLAY", display.name().c_str(), 1);

   GameSettings settings;
   RecordingClient client;
   ASSERT_TRUE(client.startVideo(&settings));
   client.applyDisplayMode(&settings);  // the window opens with the display mode
   client.enableKeyRepeat(500, 30);

   std::string window;
   ASSERT_TRUE(xdotool(display.name(), {"search", "--sync", "--name", "^Plaxor$"}, &window));
   window = window.substr(0, window.find('\n'));
   ASSERT_FALSE(window.empty());
   ASSERT_TRUE(xdotool(display.name(), {"windowfocus", "--sync", window}));
   client.processEvents();
   client.trace.clear();

   ASSERT_TRUE(
      xdotool(display.name(),
              {"key", "--delay", "30", "a", "1", "Return", "shift+b", "Escape", "F1", "KP_Add", "Up", "slash"}));
   ASSERT_TRUE(xdotool(display.name(), {"mousemove", "--window", window, "120", "150", "click", "1"}));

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
   client.shutdownVideo();
}
