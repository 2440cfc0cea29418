// What the program shell calls in the client's presentation, input, sound and screens. The game
// logic never includes the window or sound libraries: the client libraries derive from this
// class and install their object with setClientServices. The base does nothing, which is what a
// process without a client (or without sound) needs.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"
#include "net/Address.h"
#include "net/ByteBuffer.h"
#include "net/Nonce.h"

#include <string>
#include <vector>

namespace Orv {

class ClientRecord;
class GameRules;
class GameSettings;
struct Move;

class ClientServices {
public:
   virtual ~ClientServices() = default;

   // Start-up
   virtual void fillInputCodeNames() {}
   /// Opens the audio device; a failure leaves sound off.
   virtual void initAudio(S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, F32 musicVolume)
   {
      (void)sfxSet, (void)sfxDir, (void)musicDir, (void)musicVolume;
   }
   virtual void shutdownAudio() {}
   virtual void clearKeyState() {}
   /// Reads the joystick presets file and (re)starts joystick input.
   virtual void startJoystick(GameSettings *settings) { (void)settings; }
   virtual void shutdownJoystick() {}
   /// Starts video and the OpenGL window; false when it cannot.
   virtual bool startVideo(GameSettings *settings)
   {
      (void)settings;
      return false;
   }
   virtual void enableKeyRepeat(S32 delayMs, S32 intervalMs) { (void)delayMs, (void)intervalMs; }
   /// Creates the program's mouse cursors and makes the first current.
   virtual void createCursors() {}
   virtual void applyDisplayMode(GameSettings *settings) { (void)settings; }
   virtual void openConsole() {}
   virtual void closeConsoles() {}
   /// The window's left (true) or top (false) edge in screen pixels.
   virtual S32 getWindowEdge(bool left)
   {
      (void)left;
      return 0;
   }
   virtual void shutdownVideo() {}

   // Screens and the client game's start
   /// Puts the last editor level name into the editor's prompt and makes the first screen
   /// current: the name entry when a name is needed, else the main menu.
   virtual void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName)
   {
      (void)needsNameEntry, (void)lastEditorName;
   }
   /// The current screen's idle, and the in-game screen's while it lies under the current one.
   virtual void idleScreens(U32 timeDelta) { (void)timeDelta; }
   /// Draws the current screen and its master-server status, then swaps the buffers.
   virtual void renderFrame() {}
   /// Drains the window system's event queue, handing every event but quit to the input
   /// dispatcher. True when a quit event was seen.
   virtual bool processEvents() { return false; }

   // Hosting
   virtual void setHostingProgressShown(bool shown) { (void)shown; }
   virtual void addLoadedLevelName(const std::string &name) { (void)name; }
   /// The error-message screen: a title and numbered lines (lines[0] is line 1; an empty text
   /// leaves its line blank).
   virtual void showErrorMessage(const std::string &title, const std::vector<std::string> &lines)
   {
      (void)title, (void)lines;
   }

   // Console
   virtual void printToMainConsole(const std::string &text) { (void)text; }

   // ---- the client game's calls (the in-game screen, the screens it switches to, input) -------
   /// A line in the in-game message area.
   virtual void displayMessage(const Color &color, const std::string &text) { (void)color, (void)text; }
   /// A line in the standard message colour (errors) or in light green (confirmations).
   virtual void displayErrorMessage(const std::string &text) { (void)text; }
   virtual void displaySuccessMessage(const std::string &text) { (void)text; }
   /// A line of the chat area and its history.
   virtual void displayChatMessage(const Color &color, const std::string &text) { (void)color, (void)text; }
   /// The in-game screen leaves out the "%s selected." notice of a weapon change.
   virtual bool suppressesWeaponSelectedNotice() { return false; }
   /// The error-message screen, reset: its title (an empty title keeps the screen's own), its
   /// instruction, and numbered lines (lines[0] is line 1, an empty text leaves its line blank);
   /// made current with the previous screen pushed.
   virtual void showMessageBox(const std::string &title, const std::string &instruction,
                               const std::vector<std::string> &lines)
   {
      (void)title, (void)instruction, (void)lines;
   }
   virtual void returnToMainMenu() {}
   /// The level editor is on the screen stack; returnToEditor makes it current again.
   virtual bool isEditorOnScreenStack() { return false; }
   virtual void returnToEditor() {}
   virtual void activateNameEntryScreen() {}
   /// The in-game screen becomes current (the previous screen pushed); it shows the connection
   /// progress until the connection is established.
   virtual void activateGameScreen() {}
   /// The server-password screen receives the address and becomes current.
   virtual void activateServerPasswordScreen(const Wexor::Address &address) { (void)address; }
   /// The in-game menu is current: the permission replies then set its status line.
   virtual bool isGameMenuCurrent() { return false; }
   virtual void setGameMenuStatus(const std::string &text) { (void)text; }
   /// The in-game screen returns to plain play mode (closes its helper menu).
   virtual void closeHelper() {}
   /// Closes the in-game screen's helper menu when it is of this kind (5 the team shuffle).
   virtual void closeHelperOfKind(S32 kind) { (void)kind; }
   /// The level information arrived: particles cleared, the level-loading state with its 6000 ms
   /// timer, the loadout menu rebuilt (offering the Engineer module only when allowed).
   virtual void onLevelInfoReceived(bool engineerAllowed) { (void)engineerAllowed; }
   /// The join sequence completed: the loading state ends, its 1000 ms timer starts.
   virtual void onSyncMessagesComplete() {}
   /// The in-game screen's robot-removal switch.
   virtual bool isRemovingRobots() { return false; }
   /// Decodes a player's voice and queues it on the player's voice stream.
   virtual void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) { (void)player, (void)voice; }
   /// The in-game screen's HUD overlay for the game type.
   virtual void renderHudOverlay(GameRules *gameType) { (void)gameType; }
   virtual bool isShowingScoreboard() { return false; }
   /// The team-shuffle helper is open; reshuffleTeams deals it again.
   virtual bool isShowingTeamShuffle() { return false; }
   virtual void reshuffleTeams() {}
   /// The shutdown notice: initiated (with requester, reason, originator flag, countdown) or
   /// canceled.
   virtual void showShutdownNotice(const std::string &requester, const std::string &reason, bool originator,
                                   U32 countdownMs)
   {
      (void)requester, (void)reason, (void)originator, (void)countdownMs;
   }
   virtual void cancelShutdownNotice() {}
   /// The in-game screen recomputes its aim point from the mouse position.
   virtual void onCommanderZoomChanged() {}
   /// The move of this tick from the input (keys, mouse, joystick); the base leaves it as it is.
   virtual void buildMove(Move &move) { (void)move; }
   /// The joystick's eight directional axis values (0..1 each) when the move of this tick takes
   /// its aim from the joystick (joystick input mode, or the options menu on screen); else false.
   virtual bool getJoystickAim(F32 axes[8])
   {
      (void)axes;
      return false;
   }
   /// The server entry the player last chose in the server browser ("" when none), and the text
   /// typed on the server-password screen.
   virtual std::string getRequestedServerName() { return std::string(); }
   virtual std::string getServerPasswordText() { return std::string(); }
   /// Per-tick upkeep of the client's visual effects and of sound.
   virtual void idleEffects(U32 timeDelta) { (void)timeDelta; }
   virtual void updateAudio() {}

   // ---- the server browser's LAN answers ----------------------------------------------------------
   /// A server answered the browser's LAN ping: the token lets the browser query that address.
   virtual void gotPingResponse(const Wexor::Address &address, const Wexor::Nonce &nonce, U32 token)
   {
      (void)address, (void)nonce, (void)token;
   }
   /// A server answered the browser's query with its details.
   virtual void gotQueryResponse(const Wexor::Address &address, const Wexor::Nonce &nonce, const std::string &name,
                                 const std::string &description, U32 players, U32 maxPlayers, U32 robots,
                                 bool dedicated, bool testServer, bool passwordRequired)
   {
      (void)address, (void)nonce, (void)name, (void)description, (void)players, (void)maxPlayers, (void)robots,
         (void)dedicated, (void)testServer, (void)passwordRequired;
   }

   // ---- the master server's answers (main menu, server browser, lobby chat, high scores) ------
   /// The main menu's message of the day (at most 256 characters); its scrolling restarts.
   virtual void setMessageOfTheDay(const std::string &message) { (void)message; }
   /// The whole answer of one server query (the browser's list from the master).
   virtual void gotServerListFromMaster(const std::vector<Wexor::Address> &servers) { (void)servers; }
   /// A line of the lobby chat (a private one was addressed to this player only).
   virtual void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message)
   {
      (void)sender, (void)isPrivate, (void)message;
   }
   /// The lobby chat's player list replaced; a player joining and leaving it.
   virtual void setPlayersInGlobalChat(const std::vector<std::string> &names) { (void)names; }
   virtual void onPlayerJoinedGlobalChat(const std::string &name) { (void)name; }
   virtual void onPlayerLeftGlobalChat(const std::string &name) { (void)name; }
   /// The main menu's outdated-version notice (shown once when needed).
   virtual void setNeedToUpgrade(bool needsUpgrade) { (void)needsUpgrade; }
   /// The high-scores screen's groups, names and scores.
   virtual void gotHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                              const std::vector<std::string> &scores)
   {
      (void)groupNames, (void)names, (void)scores;
   }
};

/// The installed services; never null (a do-nothing object until the client installs its own).
ClientServices *getClientServices();
void setClientServices(ClientServices *services);

}  // namespace Orv
