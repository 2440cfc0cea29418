/*
 * Ties SDL's window, event queue and joystick to the input dispatcher, and serves as the
 * dispatcher's host. Starting video or the joystick makes the dispatcher; processEvents then
 * drains the queue into it, and it calls back here for the pointer, the screenshot and the window
 * size. Most window work goes to DisplaySetup and is skipped until video has started. Pointer
 * positions live in gScreenInfo.
 */
#include "client/platform/ClientWindow.h"

#include "client/gfx/ScreenInfo.h"
#include "client/gfx/Screenshot.h"
#include "client/input/ControllerInput.h"
#include "client/input/InputDispatcher.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "client/platform/DisplaySetup.h"
#include "client/platform/EventPump.h"
#include "client/platform/SdlJoystickDriver.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/InputCode.h"
#include "core/KeyBindings.h"
#include "net/platform/Process.h"

#include <SDL/SDL.h>

namespace Orv {

using namespace Wexor;

ClientWindow::ClientWindow() = default;

ClientWindow::~ClientWindow()
{
   // The joystick goes first because DisplaySetup::shutdown ends with SDL_Quit, which closes all
   // of SDL.
   shutdownJoystick();
   shutdownVideo();
}

void ClientWindow::makeDispatcher(GameSettings *settings)
{
   // The dispatcher is given its settings when it is built, so another settings object needs a new
   // dispatcher. Pointers taken earlier from getInputDispatcher are then no longer valid.
   if(!mDispatcher || mSettings != settings)
      mDispatcher = std::make_unique<InputDispatcher>(*this, settings, getKeyState(), getControllerInput());
   mSettings = settings;
}

void ClientWindow::fillInputCodeNames()
{
   // Without the Orv:: prefix this would call the member itself and never return; createCursors
   // needs it for the same reason.
   Orv::fillInputCodeNames();
}

void ClientWindow::clearKeyState()
{
   getKeyState().clear();
}

void ClientWindow::startJoystick(GameSettings *settings)
{
   makeDispatcher(settings);
   const std::string program = getExecutablePath();
   // The program's folder is the path up to its last slash: "/opt/game/client" gives "/opt/game".
   // A path without a slash gives an empty folder.
   const size_t slash = program.rfind('/');
   joystickPresetsIniFile.setPath(
      ControllerInput::findPresetsFile(slash == std::string::npos ? std::string() : program.substr(0, slash)));

   ControllerInput &controller = getControllerInput();
   controller.readPresetsFile(joystickPresetsIniFile);
   // The parameter counts sticks from 1, the controller from 0: 2 selects index 1.
   if(settings->isParamSpecified(ParamUseStick))
      controller.setSelectedController(settings->getParamInt(ParamUseStick) - 1);
   controller.start(getSdlJoystickDriver(), settings);
}

void ClientWindow::shutdownJoystick()
{
   getSdlJoystickDriver().shutdown();
}

bool ClientWindow::getJoystickAim(F32 axes[8])
{
   // On false the caller's array is left untouched.
   if(!mDispatcher || !mSettings || mSettings->getKeyBindings()->inputMode != InputModeJoystick)
      return false;
   for(S32 i = 0; i < 8; i++)
      axes[i] = mDispatcher->getStickDirections()[i].value;
   return true;
}

bool ClientWindow::startVideo(GameSettings *settings)
{
   if(mVideoStarted)
      return true;
   makeDispatcher(settings);
   // Kept so that getWindowEdge can answer while there is no window.
   mWindowX = settings->getIniSettings()->windowXPos;
   mWindowY = settings->getIniSettings()->windowYPos;
   mVideoStarted = DisplaySetup::start();
   return mVideoStarted;
}

void ClientWindow::enableKeyRepeat(S32 delayMs, S32 intervalMs)
{
   if(!mVideoStarted)
      return;
   // SDL 1.2 leaves the typed character of a key event at 0 until this is switched on.
   SDL_EnableUNICODE(1);
   SDL_EnableKeyRepeat(delayMs, intervalMs);
}

void ClientWindow::createCursors()
{
   if(mVideoStarted)
      Orv::createCursors();
}

void ClientWindow::applyDisplayMode(GameSettings *settings)
{
   if(mVideoStarted)
      DisplaySetup::applyDisplayMode(settings, false);
}

S32 ClientWindow::getWindowEdge(bool left) const
{
   // Without a window its place stays where the settings had it.
   if(mVideoStarted && SDL_GetVideoSurface())
      return DisplaySetup::getWindowEdge(left);
   return left ? mWindowX : mWindowY;
}

void ClientWindow::shutdownVideo()
{
   if(!mVideoStarted)
      return;
   DisplaySetup::shutdown();
   mVideoStarted = false;
}

void ClientWindow::endFrame()
{
   if(mVideoStarted)
      DisplaySetup::swapBuffers();
}

void ClientWindow::takeScreenshot()
{
   // This only files a request; the picture is taken in swapBuffers at the next endFrame.
   if(mSettings)
      requestScreenshot(mSettings->getFolderManager()->screenshotDir);
}

void ClientWindow::setMousePosition(S32 x, S32 y, S32 displayMode)
{
   gScreenInfo.setWindowMousePos(x, y, displayMode);
}

void ClientWindow::restoreMousePosition(S32 displayMode)
{
   // The canvas position is what stays the same across a mode change. It is stored again for the
   // new mode first, so that the window position read afterwards belongs to that mode.
   const Point canvas = gScreenInfo.getMousePos();
   gScreenInfo.setCanvasMousePos(S32(canvas.x), S32(canvas.y), displayMode);
   const Point window = gScreenInfo.getWindowMousePos();
   if(mVideoStarted && SDL_GetVideoSurface())
      SDL_WarpMouse(Uint16(window.x), Uint16(window.y));
}

S32 ClientWindow::getCanvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 ClientWindow::getCanvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

void ClientWindow::setWindowSize(S32 width, S32 height)
{
   if(mVideoStarted && SDL_GetVideoSurface())
      DisplaySetup::resizeWindow(width, height);
}

bool ClientWindow::processEvents()
{
   if(!mVideoStarted || !mDispatcher)
      return false;
   bool quit = false;
   SDL_Event event;
   while(SDL_PollEvent(&event)) {
      // Quit does not end the loop: events queued behind it are still dispatched.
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
