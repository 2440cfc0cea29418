// The client's start: an SDL 1.2 OpenGL window opens, frames are drawn, and a quit event ends the
// program through the orderly shutdown. Needs an X display (the tests run under Xvfb).
#include "client/platform/ClientWindow.h"
#include "core/GameSettings.h"
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

using namespace Orv;
using TestSupport::TempDir;

// The Mesa driver that SDL loads for the window keeps an allocation that is lost when SDL unloads
// the driver at shutdown; a leak-checking build cannot attribute it to anything. This program
// and the program it starts therefore run without the leak check (the other checks stay on).
#if defined(PLAXOR_ADDRESS_SANITIZER)   // set by the build with ASAN=ON, for g++ and clang++
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace {

bool haveDisplay()
{
   const char *d = std::getenv("DISPLAY");
   return d && d[0];
}

// Looks for a top-level window with the given name on the display, through Xlib loaded at run
// time (the test program does not link it). It keeps one connection open for its whole life:
// an X server without clients resets itself, and a client that connects during the reset is
// refused, which would make the window start fail for reasons outside the program.
class WindowFinder {
public:
   WindowFinder()
   {
      mLib = dlopen("libX11.so.6", RTLD_NOW);
      if(!mLib)
         return;
      mOpen = reinterpret_cast<decltype(mOpen)>(dlsym(mLib, "XOpenDisplay"));
      mClose = reinterpret_cast<decltype(mClose)>(dlsym(mLib, "XCloseDisplay"));
      mRoot = reinterpret_cast<decltype(mRoot)>(dlsym(mLib, "XDefaultRootWindow"));
      mQueryTree = reinterpret_cast<decltype(mQueryTree)>(dlsym(mLib, "XQueryTree"));
      mFetchName = reinterpret_cast<decltype(mFetchName)>(dlsym(mLib, "XFetchName"));
      mFree = reinterpret_cast<decltype(mFree)>(dlsym(mLib, "XFree"));
      mInternAtom = reinterpret_cast<decltype(mInternAtom)>(dlsym(mLib, "XInternAtom"));
      mGetProperty = reinterpret_cast<decltype(mGetProperty)>(dlsym(mLib, "XGetWindowProperty"));
      mSetErrorHandler = reinterpret_cast<decltype(mSetErrorHandler)>(dlsym(mLib, "XSetErrorHandler"));
      if(!usable())
         return;
      // Windows of other programs on the display (other tests running side by side) can vanish
      // while the tree is walked: the request about them fails, which must not end this program
      // as Xlib's standard handler does.
      mOldErrorHandler = mSetErrorHandler(&ignoreXError);
      for(int i = 0; i < 50 && !mDisplay; i++) {
         mDisplay = mOpen(nullptr);
         if(!mDisplay)
            usleep(100000);
      }
   }
   ~WindowFinder()
   {
      if(mDisplay)
         mClose(mDisplay);
      if(usable())
         mSetErrorHandler(mOldErrorHandler);
      if(mLib)
         dlclose(mLib);
   }
   bool usable() const
   {
      return mOpen && mClose && mRoot && mQueryTree && mFetchName && mFree && mInternAtom && mGetProperty &&
         mSetErrorHandler;
   }
   bool connected() const { return mDisplay != nullptr; }

   /// A window of that name; with a process id, only a window of that process.
   bool exists(const std::string &name, long pid = 0)
   {
      mPid = pid;
      return mDisplay && search(mDisplay, mRoot(mDisplay), name, 0);
   }

private:
   typedef int (*ErrorHandler)(Display *, XErrorEvent *);
   static int ignoreXError(Display *, XErrorEvent *) { return 0; }

   bool search(Display *display, Window w, const std::string &name, int depth)
   {
      char *windowName = nullptr;
      if(mFetchName(display, w, &windowName) && windowName) {
         bool match = name == windowName;
         mFree(windowName);
         if(match && (mPid == 0 || windowPid(display, w) == mPid))
            return true;
      }
      if(depth > 4)
         return false;
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      if(!mQueryTree(display, w, &root, &parent, &children, &count))
         return false;
      bool found = false;
      for(unsigned i = 0; i < count && !found; i++)
         found = search(display, children[i], name, depth + 1);
      if(children)
         mFree(children);
      return found;
   }

   long windowPid(Display *display, Window w)
   {
      Atom pidAtom = mInternAtom(display, "_NET_WM_PID", True);
      if(pidAtom == None)
         return -1;
      Atom type;
      int format;
      unsigned long count = 0, after = 0;
      unsigned char *data = nullptr;
      long pid = -1;
      if(mGetProperty(display, w, pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
         data) {
         if(count == 1 && format == 32)
            pid = *reinterpret_cast<long *>(data);
         mFree(data);
      }
      return pid;
   }

   void *mLib = nullptr;
   Display *mDisplay = nullptr;
   long mPid = 0;
   Atom (*mInternAtom)(Display *, const char *, Bool) = nullptr;
   int (*mGetProperty)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *, unsigned long *,
                       unsigned char **) = nullptr;
   Display *(*mOpen)(const char *) = nullptr;
   int (*mClose)(Display *) = nullptr;
   Window (*mRoot)(Display *) = nullptr;
   Status (*mQueryTree)(Display *, Window, Window *, Window *, Window **, unsigned *) = nullptr;
   Status (*mFetchName)(Display *, Window, char **) = nullptr;
   int (*mFree)(void *) = nullptr;
   ErrorHandler (*mSetErrorHandler)(ErrorHandler) = nullptr;
   ErrorHandler mOldErrorHandler = nullptr;
};

}  // namespace

TEST(ClientWindow, OpensAnOpenGlWindowDrawsAndSeesQuit)
{
   if(!haveDisplay())
      GTEST_SKIP() << "no X display";

   WindowFinder guard;  // holds the X server up (see WindowFinder)
   GameSettings settings;
   ClientWindow window;
   ASSERT_TRUE(window.startVideo(&settings));
   ASSERT_TRUE(window.isVideoStarted());
   window.applyDisplayMode(&settings);

   SDL_Surface *screen = SDL_GetVideoSurface();
   ASSERT_NE(screen, nullptr);
   EXPECT_TRUE(screen->flags & SDL_OPENGL);
   EXPECT_EQ(screen->w, 800);
   EXPECT_EQ(screen->h, 600);
   EXPECT_NE(glGetString(GL_VERSION), nullptr);

   // One frame drawn into the window, read back before the swap.
   glClearColor(0, 0, 0.15f, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   unsigned char pixel[4] = {0, 0, 0, 0};
   glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
   EXPECT_EQ(pixel[0], 0);
   EXPECT_EQ(pixel[1], 0);
   EXPECT_NEAR(pixel[2], 38, 2);
   window.endFrame();

   window.enableKeyRepeat(500, 30);
   int delay = 0, interval = 0;
   SDL_GetKeyRepeat(&delay, &interval);
   EXPECT_EQ(delay, 500);
   EXPECT_EQ(interval, 30);

   // Other events go to the dispatcher; quit is reported.
   EXPECT_FALSE(window.processEvents());  // what the window system sent on its own
   U32 before = window.getEventsDispatched();
   SDL_Event key;
   key.type = SDL_KEYDOWN;
   key.key.keysym.sym = SDLK_a;
   SDL_PushEvent(&key);
   EXPECT_FALSE(window.processEvents());
   EXPECT_GE(window.getEventsDispatched(), before + 1);
   SDL_Event quit;
   quit.type = SDL_QUIT;
   SDL_PushEvent(&quit);
   EXPECT_TRUE(window.processEvents());

   window.shutdownVideo();
   EXPECT_FALSE(window.isVideoStarted());
   EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(ClientWindow, ProgramShutsDownInOrderOnQuit)
{
   if(!haveDisplay())
      GTEST_SKIP() << "no X display";
   WindowFinder finder;
   if(!finder.usable())
      GTEST_SKIP() << "no Xlib to look for the window";
   ASSERT_TRUE(finder.connected());

   TempDir dir;
   TestSupport::writeFile(dir.file("plaxor.ini"),
                          "[Settings]\nNickname=Tester\nWindowXPos=33\n[Updater]\nUseUpdater=No\n");
   // With a name the client connects to the master: a local stand-in, never a real one.
   TestSupport::LoopbackUdpPort master;
   TestSupport::Child child(TestSupport::plaxorExecutable(),
                            {"-rootdatadir", dir.path(), "-window", "-master", master.address()}, dir.path(),
                            {"ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"});
   ASSERT_TRUE(child.waitUntil([&] { return finder.exists("Plaxor", long(child.pid())); })) << child.currentOut();

   // SDL turns the termination request into a quit event, which the main loop answers with the
   // orderly shutdown.
   child.signal(SIGTERM);
   TestSupport::ChildResult r = child.wait();
   EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
   EXPECT_NE(r.out.find("Bye!\n"), std::string::npos) << r.out;
   std::string ini = TestSupport::readFile(dir.file("plaxor.ini"));
   EXPECT_NE(ini.find("\nWindowMode=Window\n"), std::string::npos);
   EXPECT_NE(ini.find("\nWindowXPos=33\n"), std::string::npos);
   EXPECT_NE(ini.find("\nVersion=4537\n"), std::string::npos);
}
