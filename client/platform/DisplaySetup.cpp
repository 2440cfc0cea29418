#include "client/platform/DisplaySetup.h"

#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/GlDrawBackend.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/Screenshot.h"
#include "client/platform/Cursor.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/ScreenMetrics.h"
#include "net/Log.h"
#include "net/platform/Process.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>

#include <cmath>
#include <cstdlib>
#include <malloc.h>

namespace Orv {

using namespace Wexor;

namespace {

bool gStarted = false;
S32 gDesktopDepth = 0;
S32 gAppliedMode = DISPLAY_MODE_WINDOWED;
DisplayModeListener *gListener = nullptr;

// What the drawing back end collected belongs to the frame before the change (SDL keeps the
// OpenGL context and its state).
SDL_Surface *setVideoMode(S32 width, S32 height, Uint32 flags)
{
   getGlDrawBackend().flush();
   return SDL_SetVideoMode(width, height, gDesktopDepth, flags);
}

// The X11 window behind the SDL window, with SDL's lock held for as long as the object lives.
class X11Window {
public:
   X11Window()
   {
      SDL_VERSION(&mInfo.version);
      if(SDL_GetVideoSurface() && SDL_GetWMInfo(&mInfo) > 0 && mInfo.subsystem == SDL_SYSWM_X11) {
         mValid = true;
         mInfo.info.x11.lock_func();
      }
   }
   ~X11Window()
   {
      if(mValid)
         mInfo.info.x11.unlock_func();
   }
   bool valid() const { return mValid; }
   Display *display() const { return mInfo.info.x11.display; }
   /// The window the window manager handles (the one that moves).
   Window window() const { return mInfo.info.x11.wmwindow; }

private:
   SDL_SysWMinfo mInfo{};
   bool mValid = false;
};

bool readWindowEdges(S32 &x, S32 &y)
{
   X11Window w;
   if(!w.valid())
      return false;
   Window child;
   int rx = 0, ry = 0;
   XWindowAttributes attributes;
   if(!XGetWindowAttributes(w.display(), w.window(), &attributes))
      return false;
   if(!XTranslateCoordinates(w.display(), w.window(), attributes.root, 0, 0, &rx, &ry, &child))
      return false;
   x = rx;
   y = ry;
   return true;
}

// A software OpenGL renderer (Mesa's llvmpipe) allocates vertex buffers of a few hundred
// kilobytes draw by draw and frees them again. By default the C library hands freed memory at the
// top of the heap back to the system at once (and serves such sizes by mapping fresh pages), so
// every draw paid for faulting the same memory in again: about half of a busy frame's time. The
// client keeps up to 64 MB of freed memory for reuse instead.
void keepFreedMemory()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
   mallopt(M_MMAP_THRESHOLD, 16 << 20);
   mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

bool DisplaySetup::start()
{
   if(gStarted)
      return true;
   // The game draws in an X11 window and uses SDL's X11 driver only: without a display SDL would
   // fall back on a text-mode driver that fills the terminal with escape codes.
   const char *display = std::getenv("DISPLAY");
   if(!display || !display[0]) {
      logMessage(LogFatalError,
                 "No display: the game needs a window (DISPLAY is not set). "
                 "A dedicated server runs without one: plaxor -dedicated");
      return false;
   }
   if(Display *opened = XOpenDisplay(display))
      XCloseDisplay(opened);
   else {
      logMessage(LogFatalError, "No display: cannot open display %s", display);
      return false;
   }
   setenv("SDL_VIDEODRIVER", "x11", 1);
   if(SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      logMessage(LogFatalError, "SDL Video initialization failed: %s", SDL_GetError());
      return false;
   }
   const SDL_VideoInfo *info = SDL_GetVideoInfo();
   if(info) {
      gScreenInfo.setPhysicalScreenSize(info->current_w, info->current_h);
      gDesktopDepth = info->vfmt ? info->vfmt->BitsPerPixel : 0;
   }
   SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 0);
   SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 0);
   SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 0);
   SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
   SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
   SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
   SDL_WM_SetCaption("Plaxor", "Plaxor");
   const std::string program = getExecutablePath();
   const size_t slash = program.rfind('/');
   const std::string iconFile =
      findWindowIconFile(slash == std::string::npos ? std::string() : program.substr(0, slash));
   if(SDL_Surface *icon = SDL_LoadBMP(iconFile.c_str())) {
      SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 0, 0, 0));
      SDL_WM_SetIcon(icon, nullptr);
      SDL_FreeSurface(icon);
   }
   keepFreedMemory();
   gStarted = true;
   return true;
}

std::string DisplaySetup::findWindowIconFile(const std::string &programFolder)
{
   const std::string found = findDefaultDataFolder(programFolder, "pxicon.bmp");
   return found.empty() ? std::string("pxicon.bmp") : found;
}

void DisplaySetup::applyDisplayMode(GameSettings *settings, bool savePosition)
{
   IniSettings *ini = settings->getIniSettings();
   S32 mode = ini->displayMode;
   gScreenInfo.setGameCanvasSize(getCanvasWidth(), getCanvasHeight());

   // The window's place is kept while it is a window, to be restored when it is one again.
   if(ini->oldDisplayMode == DISPLAY_MODE_WINDOWED || (savePosition && mode == DISPLAY_MODE_WINDOWED)) {
      S32 x, y;
      if(readWindowEdges(x, y)) {
         ini->windowXPos = x;
         ini->windowYPos = y;
         settingsIniFile.setIntValue("Settings", "WindowXPos", x);
         settingsIniFile.setIntValue("Settings", "WindowYPos", y);
      }
   }

   const S32 monitorW = gScreenInfo.getPhysicalScreenWidth();
   const S32 monitorH = gScreenInfo.getPhysicalScreenHeight();
   if(gListener && gListener->usesEditorScreenMode() &&
      (mode == DISPLAY_MODE_FULL_SCREEN_STRETCHED || mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)) {
      F32 s = monitorH > 0 ? 600.0f / F32(monitorH) : 1;
      if(s < 0.85f)
         s = 0.85f;
      gScreenInfo.setGameCanvasSize(S32(F32(monitorW) * s), S32(F32(monitorH) * s));
      mode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
   }

   const F32 canvasW = F32(gScreenInfo.getGameCanvasWidth());
   const F32 canvasH = F32(gScreenInfo.getGameCanvasHeight());
   S32 windowW, windowH;
   F32 left = 0, right = canvasW, bottom = canvasH, top = 0;
   if(mode == DISPLAY_MODE_FULL_SCREEN_STRETCHED || mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED) {
      windowW = monitorW;
      windowH = monitorH;
      if(mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED) {
         F32 h = F32(gScreenInfo.getHorizCanvasMargin());
         F32 v = F32(gScreenInfo.getVertCanvasMargin());
         left = -h;
         right = canvasW + h;
         bottom = canvasH + v;
         top = -v;
      }
   }
   else {
      mode = DISPLAY_MODE_WINDOWED;
      // A scale of 0 or below (a broken settings file) would ask for a window of no size.
      F32 f = ini->windowScalingFactor > 0 ? ini->windowScalingFactor : 1;
      windowW = S32(std::floor(canvasW * f + 0.5f));
      windowH = S32(std::floor(canvasH * f + 0.5f));
   }

   Uint32 flags = SDL_OPENGL;
   if(mode == DISPLAY_MODE_WINDOWED)
      flags |= SDL_RESIZABLE;
   else
      flags |= ini->useFakeFullscreen ? SDL_NOFRAME : SDL_FULLSCREEN;
   if(!setVideoMode(windowW, windowH, flags))
      logMessage(LogError, "Setting display mode failed: %s", SDL_GetError());
   gAppliedMode = mode;

   DrawBackend *b = getDrawBackend();
   gScreenInfo.setWindowSize(windowW, windowH);
   b->setClearColor(0, 0, 0, 0);
   b->setViewport(0, 0, windowW, windowH);
   b->setProjection(left, right, bottom, top);
   if(mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)
      b->setScissor(gScreenInfo.getHorizPhysicalMargin(), gScreenInfo.getVertPhysicalMargin(),
                    gScreenInfo.getDrawAreaWidth(), gScreenInfo.getDrawAreaHeight());
   else
      b->setScissor(0, 0, windowW, windowH);

   setDefaultLineWidth(ini->lineWidth);
   setAlphaBlending();
   b->setLineWidth(getDefaultLineWidth());
   b->setLineSmoothing(true);
   b->setBlending(true);

   if(gListener)
      gListener->onConsoleDisplayModeChange();
   if(mode == DISPLAY_MODE_WINDOWED)
      setWindowPosition(ini->windowXPos, ini->windowYPos);
   else
      setWindowPosition(0, 0);
   ini->oldDisplayMode = ini->displayMode;
   if(gListener)
      gListener->onDisplayModeChange();
}

void DisplaySetup::resizeWindow(S32 width, S32 height)
{
   if(!setVideoMode(width, height, SDL_OPENGL | SDL_RESIZABLE))
      logMessage(LogError, "Setting display mode failed: %s", SDL_GetError());
   gScreenInfo.setWindowSize(width, height);
   DrawBackend *b = getDrawBackend();
   b->setViewport(0, 0, width, height);
   if(gListener)
      gListener->onConsoleWindowResized();
   b->setScissor(0, 0, width, height);
}

void DisplaySetup::setWindowPosition(S32 x, S32 y)
{
   X11Window w;
   if(!w.valid()) {
      logMessage(LogError, "Failed to set window position");
      return;
   }
   XMoveWindow(w.display(), w.window(), x, y);
   XSync(w.display(), False);
}

S32 DisplaySetup::getWindowEdge(bool left)
{
   S32 x = 0, y = 0;
   if(!readWindowEdges(x, y)) {
      logMessage(LogError, "Failed to set window position");
      return 0;
   }
   return left ? x : y;
}

void DisplaySetup::swapBuffers()
{
   if(!SDL_GetVideoSurface())
      return;
   takeRequestedScreenshot();
   getGlDrawBackend().flush();
   SDL_GL_SwapBuffers();
}

void DisplaySetup::shutdown()
{
   if(!gStarted)
      return;
   freeCursors();
   getGlDrawBackend().resetContext();
   SDL_QuitSubSystem(SDL_INIT_VIDEO);
   SDL_Quit();
   gStarted = false;
}

bool DisplaySetup::isStarted()
{
   return gStarted;
}

S32 DisplaySetup::getAppliedMode()
{
   return gAppliedMode;
}

void DisplaySetup::setListener(DisplayModeListener *listener)
{
   gListener = listener;
}

}  // namespace Orv

// The window system's libraries (X11, SDL's OpenGL set-up, the Mesa drivers) keep allocations
// until the process ends; a leak-checking build is told not to report them.
#if defined(PLAXOR_ADDRESS_SANITIZER)   // set by the build with ASAN=ON, for g++ and clang++
extern "C" const char *__lsan_default_suppressions()
{
   return "leak:libX11.so\nleak:libSDL-1.2.so\nleak:libGLX\nleak:libGL.so\nleak:_dri.so\nleak:libLLVM\n"
          "leak:libxcb\n";
}
#endif
