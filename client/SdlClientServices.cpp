/*
 * Connects the game to SDL for its window, input events and joystick. Starting either the joystick
 * or the video creates the input dispatcher, which event handling and stick aiming then share.
 * Opening the window sets a started flag, and until then drawing, key repeat and event polling do
 * nothing. Each frame, pending events are drained into the dispatcher, and the screens are drawn
 * and swapped to the window.
 */
#include "client/SdlClientServices.h"

#include "client/input/ControllerInput.h"
#include "client/input/InputDispatcher.h"
#include "client/input/KeyState.h"
#include "client/platform/EventPump.h"
#include "client/platform/SdlJoystickDriver.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/InputCode.h"
#include "core/KeyBindings.h"
#include "core/ScreenMetrics.h"
#include "net/Log.h"
#include "net/platform/Process.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

SdlClientServices::SdlClientServices() = default;

// The joystick goes first because shutdownVideo may call SDL_Quit, which closes all of SDL's
// subsystems.
SdlClientServices::~SdlClientServices()
{
   shutdownJoystick();
   shutdownVideo();
}

// Both start methods call this, so they can run in either order and share one dispatcher. It is
// rebuilt only for a different settings object, which is kept as a plain pointer and must outlive
// its use here.
void SdlClientServices::makeDispatcher(GameSettings *settings)
{
   if(!mDispatcher || mSettings != settings)
      mDispatcher = std::make_unique<InputDispatcher>(*this, settings, getKeyState(), getControllerInput());
   mSettings = settings;
}

void SdlClientServices::fillInputCodeNames()
{
   // The qualifier picks the namespace's function; without it the method would call itself
   // forever.
   Orv::fillInputCodeNames();
}

void SdlClientServices::clearKeyState()
{
   getKeyState().clear();
}

void SdlClientServices::startJoystick(GameSettings *settings)
{
   makeDispatcher(settings);
   const std::string program = getExecutablePath();
   const size_t slash = program.rfind('/');
   // The presets search is given the program's directory: /opt/game/plaxor gives /opt/game.
   joystickPresetsIniFile.setPath(
      ControllerInput::findPresetsFile(slash == std::string::npos ? std::string() : program.substr(0, slash)));

   ControllerInput &controller = getControllerInput();
   controller.readPresetsFile(joystickPresetsIniFile);
   // The parameter counts sticks from 1 and the controller from 0, so 1 selects stick 0.
   if(settings->isParamSpecified(ParamUseStick))
      controller.setSelectedController(settings->getParamInt(ParamUseStick) - 1);
   controller.start(getSdlJoystickDriver(), settings);
}

void SdlClientServices::shutdownJoystick()
{
   getSdlJoystickDriver().shutdown();
}

// On false the axes are left as they were, so the caller must check the result before reading
// them.
bool SdlClientServices::getJoystickAim(F32 axes[8])
{
   if(!mDispatcher || !mSettings || mSettings->getKeyBindings()->inputMode != InputModeJoystick)
      return false;
   for(S32 i = 0; i < 8; i++)
      axes[i] = mDispatcher->getStickDirections()[i].value;
   return true;
}

bool SdlClientServices::startVideo(GameSettings *settings)
{
   // A repeated call keeps the open window.
   if(mVideoStarted)
      return true;
   makeDispatcher(settings);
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
   // SDL applies OpenGL attributes when the window is created, so this must come before
   // SDL_SetVideoMode.
   SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

   const IniSettings *ini = settings->getIniSettings();
   // A factor of zero or less counts as 1. At 1.5, a canvas 800 wide would open a window 1200
   // wide.
   F32 scale = ini->windowScalingFactor > 0 ? ini->windowScalingFactor : 1.0f;
   int width = int(std::lround(getCanvasWidth() * scale));
   int height = int(std::lround(getCanvasHeight() * scale));
   if(!SDL_SetVideoMode(width, height, 0, SDL_OPENGL)) {
      logMessage(LogFatalError, "Unable to open the game window: %s", SDL_GetError());
      // Undoes the initialization above, so a later call can start again from the beginning.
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
   // SDL 1.2 fills in the character of a key event only with this translation on.
   SDL_EnableUNICODE(1);
   SDL_EnableKeyRepeat(delayMs, intervalMs);
}

void SdlClientServices::applyDisplayMode(GameSettings *settings)
{
   IniSettings *ini = settings->getIniSettings();
   ini->oldDisplayMode = ini->displayMode;
}

// True gives the x position and false the y, both as read from the settings when the window
// opened.
S32 SdlClientServices::getWindowEdge(bool left)
{
   return left ? mWindowX : mWindowY;
}

// The flag makes a second call harmless, such as the destructor's after an explicit shutdown.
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

// Returns true once a quit event has been seen. The queue is still emptied after it, so events
// behind it reach the dispatcher too.
bool SdlClientServices::processEvents()
{
   if(!mVideoStarted || !mDispatcher)
      return false;
   bool quit = false;
   SDL_Event event;
   while(SDL_PollEvent(&event)) {
      if(event.type == SDL_QUIT)
         quit = true;
      else {
         handleSdlEvent(*mDispatcher, event);
         mEventsDispatched++;
      }
   }
   return quit;
}

}  // namespace Orv

// The window system's libraries (X11, SDL's OpenGL set-up, the Mesa drivers) keep allocations
// until the process ends; a leak-checking build is told not to report them.
#if defined(PLAXOR_ADDRESS_SANITIZER)  // set by the build with ASAN=ON, for g++ and clang++
extern "C" const char *__lsan_default_suppressions()
{
   // Each pattern matches part of a module, function or source file name in a leak's stack, so
   // _dri.so covers every driver library with that ending.
   return "leak:libX11.so\nleak:libSDL-1.2.so\nleak:libGLX\nleak:libGL.so\nleak:_dri.so\nleak:libLLVM\n"
          "leak:libxcb\n";
}
#endif
