// A person at the real client: the plaxor program on a virtual X display of its own, its sound
// through OpenAL Soft's null or wave back end (or no device at all), driven with xdotool (keys and
// mouse through the XTEST extension, as a keyboard would), its screenshots taken with the game's
// own key (Ctrl+Q) and kept in the build's test output to be looked at. Text on screen is found by
// the game's own stroke font: the strokes of the expected text, drawn through the recording back
// end, must all be lit in the screenshot.
//
//   TestSupport::PlayerSession player;                       // fresh empty folder, null sound
//   ASSERT_TRUE(player.start()) << player.problem();
//   TestSupport::CanvasImage menu = player.screenshot("my_case_menu");
//   EXPECT_TRUE(TestSupport::showsCenteredText(menu, "JOIN LAN/INTERNET GAME", 24, 400));
//   player.keys({"q"});
//   EXPECT_EQ(player.waitForExit().exitCode, 0);
#pragma once

#include "client/gfx/StrokeText.h"
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/MasterStandIn.h"
#include "support/PngFile.h"
#include "support/RealClientWindow.h"
#include "support/RecordingDrawBackend.h"
#include "support/VirtualScreen.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

/// What the X server holds of a window (xdotool's decimal id): the frame the program last showed,
/// read without a key press (the game's screenshot key would take a message box away: any key
/// does). An empty image when it cannot be read. (support/PlayerSession.cpp)
CanvasImage captureWindow(const std::string &windowId);

/// Polls the condition every 50 ms for up to the seconds (a safety bound, not a timing test).
inline bool eventually(const std::function<bool()> &condition, double seconds = 20)
{
   const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
   while(std::chrono::steady_clock::now() < end) {
      if(condition())
         return true;
      pauseMs(50);
   }
   return condition();
}

inline bool haveXdotool()
{
   return access("/usr/bin/xdotool", X_OK) == 0;
}

/// How the client's sound goes out.
enum class SoundOutput {
   Null,     ///< OpenAL Soft's null back end: mixed and thrown away
   Wave,     ///< OpenAL Soft's wave back end: mixed into sound.wav in the player's folder
   NoDevice  ///< no back end OpenAL knows: no sound device at all
};

/// The real client in a folder of its own (fresh and empty unless the test puts files there).
class PlayerSession {
public:
   explicit PlayerSession(int screenWidth = 1024, int screenHeight = 768)
      : mScreen(std::make_unique<VirtualScreen>(screenWidth, screenHeight))
   {
      mDriver.sendKeysAsKeyboard(true);
   }
   ~PlayerSession()
   {
      mChild.reset();  // killed when still running
      mScreen.reset();
   }
   PlayerSession(const PlayerSession &) = delete;
   PlayerSession &operator=(const PlayerSession &) = delete;

   /// Why start() failed, or why the session cannot run here (then the test skips).
   const std::string &problem() const { return mProblem; }
   /// False when this machine lacks Xvfb or xdotool: the test should skip.
   bool canRun()
   {
      if(!haveXdotool())
         mProblem = "needs xdotool (bash scripts/deps.sh --test)";
      else if(!mScreen->ok())
         mProblem = mScreen->problem();
      else
         return true;
      return false;
   }

   const TempDir &folder() const { return mFolder; }
   std::string file(const std::string &name) const { return mFolder.file(name); }
   std::string screenshotFolder() const { return mFolder.file("screenshots"); }

   /// A settings file for a player the game knows already (no nickname entry first), with the
   /// window at the top left of the screen and the updater off; more lines may follow.
   void writeKnownPlayerSettings(const std::string &name, const std::string &more = "")
   {
      writeFile(file("plaxor.ini"),
                "[Settings]\nNickname=" + name + "\nLastName=" + name +
                   "\nWindowXPos=0\nWindowYPos=0\nWindowMode=Window\n" + more + "[Updater]\nUseUpdater=No\n");
   }

   SoundOutput sound = SoundOutput::Null;
   std::vector<std::string> environment;  ///< more NAME=VALUE for the program

   /// Starts `plaxor ARGS` (or another program that starts it: the run script) in the folder and
   /// waits until its window is up and has the focus.
   bool start(const std::vector<std::string> &args = {}, const std::string &program = plaxorExecutable())
   {
      if(!canRun())
         return false;
      std::vector<std::string> env = environment;
      // The program loads the same Mesa driver as the window tests: no leak check for it.
      env.push_back("ASAN_OPTIONS=detect_leaks=0");
      switch(sound) {
         case SoundOutput::Null: env.push_back("ALSOFT_DRIVERS=null"); break;
         case SoundOutput::Wave:
            writeFile(file("alsoft.conf"), "[general]\ndrivers=wave\n[wave]\nfile=" + file("sound.wav") + "\n");
            env.push_back("ALSOFT_DRIVERS=wave");
            env.push_back("ALSOFT_CONF=" + file("alsoft.conf"));
            break;
         case SoundOutput::NoDevice: env.push_back("ALSOFT_DRIVERS=no-such-device"); break;
      }
      // The pointer rests outside the window, so that no movement picks a menu row.
      xdotool({"mousemove", "1020", "760"});
      mChild = std::make_unique<Child>(program, args, mFolder.path(), env);
      // A loaded machine, or the sanitizers' build, may take a while to bring the window up.
      if(!mDriver.find(60)) {
         Child search("/usr/bin/xdotool", {"search", "--name", "^Plaxor$"}, mFolder.path(), {});
         const ChildResult found = search.wait(20);
         mProblem = "no window came up, or it took no focus (xdotool finds \"" + found.out + found.err +
            "\"): " + mChild->currentOut() + log();
         return false;
      }
      return true;
   }

   Child &child() { return *mChild; }
   const std::string &window() const { return mDriver.getWindowId(); }
   /// Whether the program still runs.
   bool running() const { return mChild && kill(mChild->pid(), 0) == 0 && !exited(); }

   /// Runs xdotool with the arguments (on this session's display).
   bool xdotool(const std::vector<std::string> &args, std::string *out = nullptr) { return mDriver.xdotool(args, out); }
   /// Presses and lets go of each key in turn (xdotool key names: "Return", "ctrl+q", "a"), then
   /// gives the program at least settleMs to act on them. The keys go through the XTEST extension
   /// to the window that has the focus, as a keyboard's do.
   bool keys(const std::vector<std::string> &names, int settleMs = 300)
   {
      const bool ok = mDriver.keys(names);
      if(settleMs > 300)
         pauseMs(settleMs - 300);
      return ok;
   }
   /// Types the text as key presses. A letter that follows itself ("ll") starts a new xdotool
   /// call, as keys() does for each key: taken at once by a held-up X server, the two would be
   /// read as the keyboard's auto-repeat, and one of them lost.
   bool type(const std::string &text)
   {
      bool ok = true;
      size_t start = 0;
      for(size_t i = 1; i <= text.size(); i++)
         if(i == text.size() || text[i] == text[i - 1]) {
            if(start > 0)
               pauseMs(60);
            ok = xdotool({"type", "--delay", "60", text.substr(start, i - start)}) && ok;
            start = i;
         }
      pauseMs(300);
      return ok;
   }
   bool keyDown(const std::string &key) { return xdotool({"keydown", key}); }
   bool keyUp(const std::string &key) { return xdotool({"keyup", key}); }
   bool mouseDown(int button = 1) { return xdotool({"mousedown", std::to_string(button)}); }
   bool mouseUp(int button = 1) { return xdotool({"mouseup", std::to_string(button)}); }
   /// Moves the pointer to a point of the window.
   bool mouseTo(int x, int y)
   {
      return xdotool({"mousemove", "--window", window(), std::to_string(x), std::to_string(y)});
   }

   /// Ctrl+Q, then the screenshot it wrote, kept as build/test-output/NAME.png. An empty image
   /// when none came.
   CanvasImage screenshot(const std::string &name) { return mDriver.screenshot(name); }
   /// Screenshots a second apart until one shows what the test waits for (at most about the
   /// seconds: a loaded machine may take its time); the last one is kept under the name.
   CanvasImage screenshotWhen(const std::string &name, const std::function<bool(const CanvasImage &)> &shows,
                              int seconds = 30)
   {
      return mDriver.screenshotWhen(name, shows, seconds);
   }
   /// X captures about half a second apart until one shows what the test waits for (at most the
   /// seconds); the last one is kept under the name.
   CanvasImage captureWhen(const std::string &name, const std::function<bool(const CanvasImage &)> &shows,
                           double seconds = 30)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
      CanvasImage image;
      for(;;) {
         image = captureWindow(window());
         if((image.width > 0 && shows(image)) || std::chrono::steady_clock::now() > end)
            break;
         pauseMs(500);
      }
      if(image.width > 0)
         image.save(name);
      return image;
   }

   /// The window as the X server shows it (no key pressed), kept as build/test-output/NAME.png.
   CanvasImage capture(const std::string &name)
   {
      CanvasImage image = captureWindow(window());
      if(image.width > 0)
         image.save(name);
      return image;
   }

   /// The program's log of this run (plaxor.log in its folder).
   std::string log() const { return readFile(mFolder.file("plaxor.log")); }
   /// Waits until the log holds the text.
   bool logShows(const std::string &text, double seconds = 20)
   {
      return eventually([&] { return log().find(text) != std::string::npos; }, seconds);
   }

   /// Waits for the program to end (killed after the safety bound).
   ChildResult waitForExit(int seconds = 30) { return mChild->wait(seconds); }

   static long fileSize(const std::string &path)
   {
      struct stat info;
      return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
   }

private:
   bool exited() const
   {
      // A child that ended but was not yet waited for is a zombie: still there for kill().
      const std::string stat = readFile("/proc/" + std::to_string(mChild->pid()) + "/stat");
      const size_t close = stat.rfind(')');
      return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
   }

   TempDir mFolder;
   std::unique_ptr<VirtualScreen> mScreen;
   std::unique_ptr<Child> mChild;
   RealClientWindow mDriver{mFolder.path()};
   std::string mProblem;
};

/// A dedicated server, the real program in a folder of its own (its levels in levels/, its logs
/// there), on a free loopback port, reporting to the given master.
class DedicatedServer {
public:
   /// Copies the bundled levels named (e.g. "bastions.level") into its level folder and starts it.
   DedicatedServer(const std::string &master, const std::vector<std::string> &levels,
                   const std::vector<std::string> &extraArgs = {})
   {
      mkdir(mFolder.file("levels").c_str(), 0755);
      for(const std::string &level : levels)
         writeFile(mFolder.file("levels/" + level), readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/" + level));
      std::vector<std::string> args = {"-dedicated", "-hostaddr",    "IP:127.0.0.1:0", "-master",
                                       master,       "-rootdatadir", mFolder.path()};
      args.insert(args.end(), extraArgs.begin(), extraArgs.end());
      mChild = std::make_unique<Child>(plaxorExecutable(), args, mFolder.path(),
                                       std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"});
      mAddress = waitForMatch(*mChild, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)");
   }
   ~DedicatedServer() { stop(); }
   DedicatedServer(const DedicatedServer &) = delete;
   DedicatedServer &operator=(const DedicatedServer &) = delete;

   /// Where clients connect ("" when it never listened).
   const std::string &address() const { return mAddress; }
   std::string output() const { return mChild->currentOut(); }
   /// The server log every run appends to (players joining and leaving).
   std::string serverLog() const { return readFile(mFolder.file("plaxor_server.log")); }
   bool outputShows(const std::string &text, double seconds = 20)
   {
      return eventually([&] { return output().find(text) != std::string::npos; }, seconds);
   }
   /// Ends it in order (SIGTERM); its result.
   ChildResult stop()
   {
      if(!mStopped) {
         mStopped = true;
         mChild->signal(SIGTERM);
         mResult = mChild->wait(20);
      }
      return mResult;
   }
   /// Ends it at once, as a crash or a pulled cable would: no goodbye to anyone.
   void vanish()
   {
      mStopped = true;
      mChild->signal(SIGKILL);
      mResult = mChild->wait(10);
   }

private:
   TempDir mFolder;
   std::unique_ptr<Child> mChild;
   std::string mAddress;
   bool mStopped = false;
   ChildResult mResult;
};

/// A headless client (plaxor-probe) on a server: what another player sees.
inline std::unique_ptr<Child> startProbe(const std::string &folder, const std::vector<std::string> &args)
{
   return std::make_unique<Child>(builtProgram("tools/probe/plaxor-probe"), args, folder);
}

/// The pixels of the image that are the colour or touch one that is (one pixel around).
struct LitMask {
   int width = 0, height = 0;
   std::vector<char> lit;

   LitMask(const CanvasImage &image, const Orv::Color &color, int tolerance)
      : width(image.width), height(image.height), lit(size_t(image.width) * image.height, 0)
   {
      for(int y = 0; y < height; y++)
         for(int x = 0; x < width; x++)
            if(image.isColorAt(x, y, color, tolerance))
               for(int dy = -1; dy <= 1; dy++)
                  for(int dx = -1; dx <= 1; dx++)
                     if(x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
                        lit[size_t(y + dy) * width + x + dx] = 1;
   }
   bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && lit[size_t(y) * width + x]; }
};

/// Points along the strokes of the text in the stroke font at the size (the height of a
/// capital), one a pixel, from (0, 0) at its top left.
inline std::vector<Orv::Point> strokeTextPoints(const std::string &text, float size)
{
   RecordingDrawBackend recording;
   Orv::drawStrokeString(0, 0, size, text);
   std::vector<Orv::Point> points;
   for(const RecordedPrimitive &p : recording.primitives)
      for(size_t i = 1; i < p.placed.size(); i++) {
         const Orv::Point a = p.placed[i - 1], b = p.placed[i];
         const int steps = std::max(1, int(std::hypot(double(b.x - a.x), double(b.y - a.y))));
         for(int s = 0; s <= steps; s++) {
            const float t = float(s) / float(steps);
            points.push_back(Orv::Point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
         }
      }
   return points;
}

/// The share of the points, moved by (x, y), that are lit.
inline double strokeTextCoverage(const LitMask &mask, const std::vector<Orv::Point> &points, double x, double y)
{
   int lit = 0;
   for(const Orv::Point &p : points)
      lit += mask.at(int(std::lround(x + p.x)), int(std::lround(y + p.y)));
   return points.empty() ? 0 : double(lit) / double(points.size());
}

/// Where the image shows the text with its left edge at `left` (within a few pixels, at any
/// height): the best coverage found (1 means every stroke lit), and its top in `top`.
inline double findText(const CanvasImage &image, const std::string &text, float size, double left, int *top = nullptr,
                       const Orv::Color &color = Orv::Colors::white, int tolerance = 40)
{
   const std::vector<Orv::Point> points = strokeTextPoints(text, size);
   const LitMask mask(image, color, tolerance);
   double best = 0;
   int bestTop = -1;
   for(int y = 0; y + size <= image.height; y++)
      for(int dx = -4; dx <= 4; dx++) {
         const double c = strokeTextCoverage(mask, points, left + dx, y);
         if(c > best) {
            best = c;
            bestTop = y;
         }
      }
   if(top)
      *top = bestTop;
   return best;
}

/// Where the image shows the text centred on centreX (within a few pixels, at any height), as
/// findText.
inline double findCenteredText(const CanvasImage &image, const std::string &text, float size, int centreX,
                               int *top = nullptr, const Orv::Color &color = Orv::Colors::white, int tolerance = 40)
{
   return findText(image, text, size, centreX - Orv::getStrokeStringWidth(size, text) / 2, top, color, tolerance);
}

/// The pixels in the walls' outline blue (0, 0, 1): a level in play is on screen when there are
/// a few hundred.
inline int wallPixels(const CanvasImage &image)
{
   return image.countOfColor(Orv::Color(0, 0, 1), 24);
}

/// The pixels of the ship's module boxes in the top left corner (red for the weapon in use, green
/// for the others): drawn whenever the player's ship is in play, wherever it is in the level.
inline int loadoutPixels(const CanvasImage &image)
{
   const PixelBox corner{0, 0, 399, 59};
   return image.countOfColor(Orv::Color(0, 0.8f, 0), 24, corner) +
      image.countOfColor(Orv::Color(0.8f, 0, 0), 24, corner);
}

/// Whether the image shows a game in play: the module boxes of the player's ship, or the level's
/// walls (a spawn point may show no wall near it, and a ship just destroyed has no boxes).
inline bool showsPlay(const CanvasImage &image)
{
   return loadoutPixels(image) > 150 || wallPixels(image) > 200;
}

/// Whether the image shows the text centred on centreX: nearly every point of its strokes lit.
inline bool showsCenteredText(const CanvasImage &image, const std::string &text, float size, int centreX,
                              const Orv::Color &color = Orv::Colors::white)
{
   return findCenteredText(image, text, size, centreX, nullptr, color) >= 0.97;
}

}  // namespace TestSupport
