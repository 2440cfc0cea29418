// The client's side of the program: it owns the window and its event queue, the sound, the
// screens (ui/ClientScreens: the screen manager, the navigator, the lobby answers) and the
// console, and attaches to the client game the listeners, canvas and sinks through which the game
// reaches them. Start-up, the main loop, hosting and shutdown call it in the program's order; on a
// dedicated server it opens nothing.
//
#pragma once

#include "client/audio/AudioSystem.h"
#include "client/fx/FXManager.h"
#include "client/game/ConsoleInputRouter.h"
#include "client/gfx/GfxCanvas.h"
#include "client/platform/ClientWindow.h"
#include "client/platform/DisplaySetup.h"
#include "client/screen/UIManager.h"
#include "net/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class ClientScreens;
class GameSettings;

class ClientShell : public DisplayModeListener, public HostingControl {
public:
   ClientShell();
   ~ClientShell() override;

   // ---- start-up and shutdown, in the program's order -------------------------------------------
   void fillInputCodeNames() { mWindow.fillInputCodeNames(); }
   /// Opens the audio device; a failure leaves sound off.
   void startAudio(Wexor::S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, Wexor::F32 musicVolume);
   void stopAudio();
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
   /// The console, with the program's log lines printed into it.
   void openConsole();
   void closeConsoles();
   /// The window's left (true) or top (false) edge in screen pixels.
   Wexor::S32 getWindowEdge(bool left) const { return mWindow.getWindowEdge(left); }
   void stopVideo() { mWindow.shutdownVideo(); }

   // ---- the client game -----------------------------------------------------------------------
   /// Attaches this shell's screens, listeners and sound to the game (null detaches them from the
   /// game attached before). The screens are made with the first game.
   void attach(ClientGame *game);
   ClientGame *getAttachedGame() const { return mGame; }

   // ---- screens and frames --------------------------------------------------------------------
   /// Puts the last editor level name into the editor's prompt and makes the first screen
   /// current: the name entry when a name is needed, else the main menu.
   void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName);
   /// The current screen's idle, and the in-game screen's while it lies under the current one.
   void idleScreens(Wexor::U32 timeDelta);
   /// Draws the current screen (and the console over the menus), then swaps the buffers
   /// (nothing without a window).
   void renderFrame();
   /// Drains the window's event queue; true when a quit event was seen or the player chose to
   /// leave the program.
   bool processEvents();

   /// Null until a game was attached.
   ClientScreens *getScreens() const { return mScreens.get(); }
   /// Every screen goes (before the client game does: the editor's level holds the game's team
   /// list, and the screens name the game).
   void destroyScreens();
   AudioSystem &getAudio() { return mAudio; }
   ClientWindow &getWindow() { return mWindow; }

   /// The effects of the attached game (its effects sink): the in-game screen draws them.
   FXManager &getEffects() { return mEffects; }

   // ---- the window's display-mode hooks -------------------------------------------------------
   bool usesEditorScreenMode() override;
   void onConsoleDisplayModeChange() override;
   void onConsoleWindowResized() override;
   void onDisplayModeChange() override;

   // ---- a game this process hosts -------------------------------------------------------------
   Wexor::S32 getHostingModePhase() const override;
   void cancelHosting() override;
   void startHosting(const std::vector<std::string> &levels) override;
   void deleteHostedGame() override;
   bool startTestGame(const std::string &levelFile, std::string &failure) override;

private:
   MusicContext getMusicContext() const;

   ClientWindow mWindow;
   GfxCanvas mCanvas;   ///< what the attached game draws on: the window's drawing layer
   FXManager mEffects;  ///< the sparks, debris, texts and whirls the attached game adds
   AudioSystem mAudio;
   std::unique_ptr<ClientScreens> mScreens;
   ConsoleInputRouter mRouter;
   ClientGame *mGame = nullptr;
   bool mQuitRequested = false;
};

/// The process's client shell (it opens nothing until start-up asks it to).
ClientShell &getClientShell();

}  // namespace Orv
