// The real client program's window on a virtual screen, driven the way a player drives it:
// xdotool finds and focuses the window, types keys into it, and takes the game's own screenshots
// (Ctrl+Q), which the program writes into the screenshots folder of its data folder
// (-rootdatadir). Each screenshot is also saved under a name in build/test-output for a person to
// look at. Start the program after making this object and before find().
#pragma once

#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/PngFile.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace TestSupport {

inline void pauseMs(int ms)
{
   std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class RealClientWindow {
public:
   explicit RealClientWindow(const std::string &dataFolder) : mFolder(dataFolder) {}

   static bool hasXdotool() { return access("/usr/bin/xdotool", X_OK) == 0; }

   /// One xdotool call (stopped after the seconds); its standard output into out.
   bool xdotool(const std::vector<std::string> &args, std::string *out = nullptr, int seconds = 20)
   {
      Child tool("/usr/bin/xdotool", args, mFolder, {});
      ChildResult r = tool.wait(seconds);
      if(out)
         *out = r.out;
      return r.exitCode == 0;
   }
   /// Waits for the window named "Plaxor" (at most the seconds) and focuses it, then gives the
   /// first frames (and the main menu's fade-in from black) their time. Either step is tried
   /// again until the time is up: while the program is still starting, on a loaded machine, either
   /// can fail at once (seen with the sanitizers' build; xdotool ends on any X error).
   bool find(int seconds = 20)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      for(;;) {
         std::string found;
         if(xdotool({"search", "--sync", "--name", "^Plaxor$"}, &found, seconds)) {
            mWindow = found.substr(0, found.find('\n'));
            if(xdotool({"windowfocus", "--sync", mWindow}))
               break;
         }
         if(std::chrono::steady_clock::now() > end)
            return false;
         pauseMs(200);
      }
      pauseMs(800);
      return true;
   }
   const std::string &getWindowId() const { return mWindow; }

   /// Keys (those of keys() and screenshot()) go to the window itself unless this is set: then
   /// they go through the XTEST extension to the window that has the focus, as a keyboard's do
   /// (sent to the window, a key that closes it fails the call).
   void sendKeysAsKeyboard(bool asKeyboard) { mAsKeyboard = asKeyboard; }

   /// The keys in turn (xdotool's names), then a moment for the program to act on them.
   ///
   /// Each key is its own xdotool call, which ends only once the X server has taken its press and
   /// release: SDL reads a release followed within 2 ms (by the server's clock) by a press of the
   /// same key as the keyboard's auto-repeat, and drops both. One call for "Down Down" sends
   /// them 80 ms apart, but an X server held up by a loaded machine may take both at once, and
   /// the game would see a single Down.
   bool keys(const std::vector<std::string> &names)
   {
      bool ok = true;
      for(size_t i = 0; i < names.size(); i++) {
         if(i > 0)
            pauseMs(80);
         std::vector<std::string> args = {"key"};
         if(!mAsKeyboard) {
            args.push_back("--window");
            args.push_back(mWindow);
         }
         args.push_back(names[i]);
         ok = xdotool(args) && ok;
      }
      pauseMs(300);
      return ok;
   }

   /// Ctrl+Q, then the screenshot it wrote (an empty image when none came within the seconds: a
   /// loaded machine may take several to draw the frame and write it). The game writes each one
   /// whole under the first free number of the folder, so that is the file waited for.
   CanvasImage screenshot(const std::string &name, int seconds = 30)
   {
      std::string path;
      for(int n = 0; path.empty(); n++) {
         const std::string candidate = mFolder + "/screenshots/screenshot_" + std::to_string(n) + ".png";
         if(access(candidate.c_str(), F_OK) != 0)
            path = candidate;
      }
      CanvasImage image;
      if(!keys({"ctrl+q"}))
         return image;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      while(access(path.c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < end)
         pauseMs(50);
      PngFile png(path);
      if(!png.ok())
         return image;
      image.width = png.width;
      image.height = png.height;
      image.rgb = png.pixels;
      image.save(name);
      return image;
   }
   /// Screenshots a second apart until one shows what the test waits for (for at most about the
   /// seconds); the last one is kept under the name.
   CanvasImage screenshotWhen(const std::string &name, const std::function<bool(const CanvasImage &)> &shows,
                              int seconds = 30)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      CanvasImage image;
      do {
         pauseMs(1000);
         image = screenshot(name);
         if(image.width > 0 && shows(image))
            break;
      } while(std::chrono::steady_clock::now() < end);
      return image;
   }

private:
   std::string mFolder;
   std::string mWindow;
   bool mAsKeyboard = false;
};

}  // namespace TestSupport
