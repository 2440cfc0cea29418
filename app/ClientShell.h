// The client's side of the program: it owns the window and its event queue, the sound, the screen
// stack and the in-game screen, and attaches to the client game the listeners, canvas and sinks
// through which the game reaches them. Start-up, the main loop, hosting and shutdown call it in
// the program's order; on a dedicated server it opens nothing.
//
// Until the screens arrive the stack holds one stand-in start screen (ui/StartScreen.h), which
// the shell's navigator switches between the name entry and the main menu, and the shell gives
// the client game the joystick's aim in the in-game screen's place. Steps whose part of the client
// is not built yet (sound, the console) do nothing.
#pragma once

#include "client/fx/FXManager.h"
#include "client/gfx/GfxCanvas.h"
#include "client/platform/ClientWindow.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/ScreenNavigator.h"
#include "net/Types.h"
#include "ui/StartScreen.h"

#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class GameSettings;

class ClientShell : public ScreenNavigator, public GameScreenSink {
public:
   // ---- start-up and shutdown, in the program's order -------------------------------------------
   void fillInputCodeNames() { mWindow.fillInputCodeNames(); }
   /// Opens the audio device; a failure leaves sound off.
   void startAudio(Wexor::S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, Wexor::F32 musicVolume)
   {
      (void)sfxSet, (void)sfxDir, (void)musicDir, (void)musicVolume;
   }
   void stopAudio() {}
   void clearKeyState() { mWindow.clearKeyState(); }
   /// Reads the joystick presets file and (re)starts joystick input.
   void startJoystick(GameSettings *settings) { mWindow.startJoystick(settings); }
   void stopJoystick() { mWindow.shutdownJoystick(); }
   /// Starts video and the OpenGL window; false when it cannot.
   bool startVideo(GameSettings *settings) { return mWindow.startVideo(settings); }
   void enableKeyRepeat(Wexor::S32 delayMs, Wexor::S32 intervalMs) { mWindow.enableKeyRepeat(delayMs, intervalMs); }
   /// Creates the program's mouse cursors and makes the first current.
   void createCursors() { mWindow.createCursors(); }
   void applyDisplayMode(GameSettings *settings) { mWindow.applyDisplayMode(settings); }
   void openConsole() {}
   void closeConsoles() {}
   /// The window's left (true) or top (false) edge in screen pixels.
   Wexor::S32 getWindowEdge(bool left) const { return mWindow.getWindowEdge(left); }
   void stopVideo() { mWindow.shutdownVideo(); }

   // ---- the client game -----------------------------------------------------------------------
   /// Attaches this shell's listeners, canvas and sinks to the game (null detaches them from the
   /// game attached before).
   void attach(ClientGame *game);
   ClientGame *getAttachedGame() const { return mGame; }

   // ---- screens and frames --------------------------------------------------------------------
   /// Puts the last editor level name into the editor's prompt and makes the first screen
   /// current: the name entry when a name is needed, else the main menu.
   void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName);
   /// The current screen's idle, and the in-game screen's while it lies under the current one.
   void idleScreens(Wexor::U32 timeDelta);
   /// Draws the current screen, then swaps the buffers (nothing without a window).
   void renderFrame();
   /// Drains the window's event queue; true when a quit event was seen.
   bool processEvents() { return mWindow.processEvents(); }

   // ---- the navigator over the stand-in screen ------------------------------------------------
   void activateNameEntryScreen() override;
   void returnToMainMenu() override;

   // ---- the in-game screen's input until it arrives -------------------------------------------
   bool getJoystickAim(Wexor::F32 axes[8]) override { return mWindow.getJoystickAim(axes); }

   ClientWindow &getWindow() { return mWindow; }
   /// The effects of the attached game (its effects sink): the in-game screen draws them.
   FXManager &getEffects() { return mEffects; }
   const StartScreen &getStartScreen() const { return mStartScreen; }

private:
   ClientWindow mWindow;
   GfxCanvas mCanvas;   ///< what the attached game draws on: the window's drawing layer
   FXManager mEffects;  ///< the sparks, debris, texts and whirls the attached game adds
   StartScreen mStartScreen;
   ClientGame *mGame = nullptr;
};

/// The process's client shell (it opens nothing until start-up asks it to).
ClientShell &getClientShell();

}  // namespace Orv
