#include "client/SdlClientServices.h"

#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/ScreenMetrics.h"
#include "net/Log.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

SdlClientServices::~SdlClientServices()
{
   shutdownVideo();
}

bool SdlClientServices::startVideo(GameSettings *settings)
{
   if(mVideoStarted)
      return true;
   // Without a display SDL would fall back on a text-mode driver that fills the terminal with
   // escape codes; the game needs a window. A driver chosen on purpose is left to SDL.
   const char *display = std::getenv("DISPLAY");
   const char *driver = std::getenv("SDL_VIDEODRIVER");
   if((!display || !display[0]) && (!driver || !driver[0])) {
      logMessage(LogFatalError,
                 "No display: the game needs a window (DISPLAY is not set). "
                 "A dedicated server runs without one: plaxor -dedicated");
      return false;
   }
   if(SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      logMessage(LogFatalError, "Unable to initialize video: %s", SDL_GetError());
      return false;
   }
   SDL_WM_SetCaption("Plaxor", "Plaxor");
   SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

   const IniSettings *ini = settings->getIniSettings();
   F32 scale = ini->windowScalingFactor > 0 ? ini->windowScalingFactor : 1.0f;
   int width = int(std::lround(getCanvasWidth() * scale));
   int height = int(std::lround(getCanvasHeight() * scale));
   if(!SDL_SetVideoMode(width, height, 0, SDL_OPENGL)) {
      logMessage(LogFatalError, "Unable to open the game window: %s", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
   }
   mWindowX = ini->windowXPos;
   mWindowY = ini->windowYPos;
   mVideoStarted = true;
   return true;
}

void SdlClientServices::enableKeyRepeat(S32 delayMs, S32 intervalMs)
{
   if(!mVideoStarted)
      return;
   SDL_EnableUNICODE(1);
   SDL_EnableKeyRepeat(delayMs, intervalMs);
}

void SdlClientServices::applyDisplayMode(GameSettings *settings)
{
   IniSettings *ini = settings->getIniSettings();
   ini->oldDisplayMode = ini->displayMode;
}

S32 SdlClientServices::getWindowEdge(bool left)
{
   return left ? mWindowX : mWindowY;
}

void SdlClientServices::shutdownVideo()
{
   if(!mVideoStarted)
      return;
   SDL_QuitSubSystem(SDL_INIT_VIDEO);
   SDL_Quit();
   mVideoStarted = false;
}

void SdlClientServices::renderFrame()
{
   if(!mVideoStarted)
      return;
   renderScreens();
   SDL_GL_SwapBuffers();
}

bool SdlClientServices::processEvents()
{
   if(!mVideoStarted)
      return false;
   bool quit = false;
   SDL_Event event;
   while(SDL_PollEvent(&event)) {
      if(event.type == SDL_QUIT)
         quit = true;
      else
         mEventsDispatched++;
   }
   return quit;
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
