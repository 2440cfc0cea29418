// A virtual X display of a chosen size for one test: starts Xvfb (a free display number, the
// screen w x h at 24 bits), points DISPLAY at it while the object lives, and stops it afterwards.
// Window tests use it to open the game's window on monitors of different sizes:
//
//   TestSupport::VirtualScreen screen(1920, 1080);
//   if(!screen.ok())
//      GTEST_SKIP() << screen.problem();
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

class VirtualScreen {
public:
   VirtualScreen(int width, int height)
   {
      if(const char *d = std::getenv("DISPLAY")) {
         mHadDisplay = true;
         mOldDisplay = d;
      }
      int fds[2];
      if(pipe(fds) != 0) {
         mProblem = "no pipe";
         return;
      }
      std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      mPid = fork();
      if(mPid == 0) {
         close(fds[0]);
         int devnull = open("/dev/null", O_RDWR);
         if(devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
         }
         std::string fd = std::to_string(fds[1]);
         execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                "-noreset", static_cast<char *>(nullptr));
         _exit(127);
      }
      close(fds[1]);
      if(mPid < 0) {
         close(fds[0]);
         mProblem = "cannot fork";
         return;
      }
      // Xvfb writes its display number once it accepts clients.
      std::string number;
      pollfd p{fds[0], POLLIN, 0};
      while(poll(&p, 1, 20000) > 0) {
         char c;
         ssize_t n = read(fds[0], &c, 1);
         if(n <= 0 || c == '\n')
            break;
         number += c;
      }
      close(fds[0]);
      if(number.empty()) {
         mProblem = "Xvfb did not start (is the xvfb package installed?)";
         stop();
         return;
      }
      mDisplay = ":" + number;
      setenv("DISPLAY", mDisplay.c_str(), 1);
      mOk = true;
   }
   ~VirtualScreen()
   {
      stop();
      if(mHadDisplay)
         setenv("DISPLAY", mOldDisplay.c_str(), 1);
      else
         unsetenv("DISPLAY");
   }
   VirtualScreen(const VirtualScreen &) = delete;
   VirtualScreen &operator=(const VirtualScreen &) = delete;

   bool ok() const { return mOk; }
   const std::string &problem() const { return mProblem; }
   const std::string &display() const { return mDisplay; }

private:
   void stop()
   {
      if(mPid > 0) {
         // Xvfb ends on SIGTERM; one held up past five seconds (a loaded machine, a client still
         // talking to it) is killed, so a test never waits on it for good.
         kill(mPid, SIGTERM);
         int status;
         bool ended = false;
         for(int i = 0; i < 100 && !ended; i++) {
            const pid_t done = waitpid(mPid, &status, WNOHANG);
            ended = done == mPid || (done < 0 && errno != EINTR);
            if(!ended)
               usleep(50000);
         }
         if(!ended) {
            kill(mPid, SIGKILL);
            while(waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
            }
         }
         mPid = -1;
      }
   }

   pid_t mPid = -1;
   bool mOk = false;
   bool mHadDisplay = false;
   std::string mOldDisplay;
   std::string mDisplay;
   std::string mProblem;
};

}  // namespace TestSupport
