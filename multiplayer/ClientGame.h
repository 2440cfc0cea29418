// The game as one player's program sees it: the connection to a game server, the local player's
// record, the player's view of the world and the commander map, the messages that connection
// events produce, and the level-file pseudo items as the level editor loads them.
//
// The client game tells the client what happened only through the listeners attached to it (the
// in-game screen, the screen navigator, the lobby and the LAN listener) and draws, plays and shows
// effects only through the canvas and sinks installed on it (Game::setCanvas, setSoundSink,
// setEffects): without any it runs without a window, silent, as a test or a probe needs.
#pragma once

#include "core/BasicTypes.h"
#include "core/ClientGameHost.h"
#include "core/Game.h"
#include "core/Timer.h"
#include "core/geom/Point.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/MasterConnectionHandlers.h"
#include "net/Address.h"
#include "net/Nonce.h"
#include "net/Object.h"

#include <string>
#include <vector>

namespace Orv {

class GameConnection;
class GameScreenSink;
class GameSettings;
class LanListener;
class LobbyListener;
class MasterServerConnection;
class ScreenNavigator;
class Ship;

class ClientGame : public Game, public ClientGameHost, public ClientMasterHandler {
public:
   /// The player record (the master handler's nested ClientInfo is the master's view).
   using ClientInfo = Orv::ClientInfo;

   enum {
      CommanderMapZoomTime = 350,  ///< ms of a full zoom between the normal view and the map
      KeepAwakePeriod = 59000,
      MinMoveTime = 6,  ///< shorter moves are merged into the next one
      MaxMessageLength = 2048,
      MaxErrorMessageLength = 255,
      HorizontalMargin = 15,  ///< the in-game screen's margins
      VerticalMargin = 15,
   };

   ClientGame(const Wexor::Address &bindAddress, GameSettings *settings);
   ~ClientGame() override;

   // ---- the game base's slots -----------------------------------------------------------------
   AbstractTeam *createTeam() override { return new EditorTeam; }
   bool isServer() const override { return false; }
   bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                          GridDatabase *database) override;
   void idle(U32 timeDelta) override;
   MasterConnection *createMasterConnection() override;

   // ---- the client's listeners ----------------------------------------------------------------
   /// What this game tells the client goes to the listeners attached here; each is never null
   /// (a silent one while none is attached). The caller keeps ownership; null detaches.
   GameScreenSink *getGameScreen() const;
   void setGameScreen(GameScreenSink *screen) { mGameScreen = screen; }
   ScreenNavigator *getNavigator() const;
   void setNavigator(ScreenNavigator *navigator) { mNavigator = navigator; }
   LobbyListener *getLobbyListener() const;
   void setLobbyListener(LobbyListener *listener) { mLobbyListener = listener; }
   /// The LAN answers of this game's network interface (GameNetInterface::setLanListener).
   LanListener *getLanListener() const;
   void setLanListener(LanListener *listener);

   // ---- joining and leaving -------------------------------------------------------------------
   /// Via the master when asked and a master connection is up; else a direct connection, or an
   /// in-process one to the server game of this process when local. The local player's record
   /// takes the settings' player name first.
   void joinGame(const Wexor::Address &address, bool viaMaster, bool local);
   /// The in-process server game the next joinGame (local) connects to; set by the program just
   /// before it joins its own server, forgotten by that join.
   void setLocalServerGame(Game *serverGame) { mLocalServerGame = serverGame; }
   Game *getLocalServerGame() const { return mLocalServerGame; }
   void closeConnectionToGameServer();
   GameConnection *getConnectionToServer() const override;
   void setConnectionToServer(GameConnection *connection);
   bool isConnectedToServer() const;
   bool hasControlObject() const;

   // ---- the local player ----------------------------------------------------------------------
   FullClientInfo *getLocalClientInfo() const { return mClientInfo.getPointer(); }
   /// The local player's client identity.
   Wexor::Nonce *getClientId() { return mClientInfo->getId(); }
   /// The client-list entry the server marked as the local player's (set on joining).
   ClientInfo *getLocalPlayerEntry() const { return mLocalRemoteClientInfo; }
   bool hasAdmin(const char *failureMessage);
   bool hasLevelChange(const char *failureMessage);
   bool isSpawnDelayed() const { return mSpawnDelayed; }
   void setSpawnDelayed(bool delayed) { mSpawnDelayed = delayed; }
   void undelaySpawn();

   // ---- messages ------------------------------------------------------------------------------
   /// At most 2048 characters into the in-game message area.
   void displayMessage(const Color &color, const char *format, ...) __attribute__((format(printf, 3, 4)));
   /// The text as it is (never a format).
   void displayMessage(const Color &color, const std::string &text) override;
   void displayChatMessage(const Color &color, const std::string &text) override;
   void displayStandardMessage(const std::string &text) override;
   bool suppressesWeaponSelectedNotice() const override;
   /// At most 255 characters, in the standard message colour or in light green.
   void displayErrorMessage(const char *format, ...) __attribute__((format(printf, 2, 3)));
   void displaySuccessMessage(const char *format, ...) __attribute__((format(printf, 2, 3)));
   /// The error-message screen with a title, an instruction and lines (line i from 1).
   void displayMessageBox(const std::string &title, const std::string &instruction,
                          const std::vector<std::string> &lines);

   // ---- connection events ---------------------------------------------------------------------
   ClientRecord *createRemoteClientInfo(const Wexor::StringTableEntry &name, bool isAuthenticated, U32 badges,
                                        bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy) override;
   void onPlayerJoined(ClientRecord *clientInfo, bool isLocalClient, bool playAlert) override;
   void onPlayerQuit(const Wexor::StringTableEntry &name) override;
   /// The name the server gave the local player: its own client-list entry's (the server may
   /// have made a taken name unique); until that entry arrives the player's own name, or none
   /// while another player already bears that name.
   Wexor::StringTableEntry getLocalPlayerName() const override;

   // ---- what the game type's calls ask of the in-game screen ----------------------------------
   void onLevelInfoReceived(bool engineerAllowed) override;
   void onSyncMessagesComplete() override;
   void closeHelperOfKind(S32 kind) override;
   bool isRemovingRobots() const override;
   void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) override;
   void openTeamMenu() override;
   void openChangePlayerTeamMenu() override;
   void returnToGame() override;
   void onConnectionTerminated(U32 reason, const char *text);
   void onConnectFailed(const Wexor::Address &address, U32 reason, const char *text);
   void onConnectionToMasterTerminated(U32 reason, const char *text);
   void onArrangedConnectionRejected(const std::string &text) override;
   void gotAdminPermissionsReply(bool granted);
   void gotLevelChangePermissionsReply(bool granted);
   void gotWrongPassword();

   // ---- commands ------------------------------------------------------------------------------
   void changePassword(const std::vector<std::string> &words, U32 kind, bool required);
   void changeServerParam(const std::vector<std::string> &words, U32 kind);
   /// An exact name match, else exactly one match without regard to letter case.
   bool checkPlayerName(const std::string &name) const;
   /// The name of the player checkPlayerName finds, spelled as the player spells it ("" when
   /// none): what the commands send, since the server matches names exactly.
   std::string matchPlayerName(const std::string &name) const;

   bool isOnMuteList(const Wexor::StringTableEntry &name) const override;
   void addToMuteList(const std::string &name) { mMuteList.push_back(name); }
   void removeFromMuteList(const std::string &name);
   bool isOnVoiceMuteList(const Wexor::StringTableEntry &name) const override;
   void addToVoiceMuteList(const std::string &name) { mVoiceMuteList.push_back(name); }
   void removeFromVoiceMuteList(const std::string &name);

   /// The ship of the player ship type whose record bears the name, or none.
   Ship *findShip(const Wexor::StringTableEntry &playerName) const;
   /// Nothing without a ship to control, inside a loadout zone or without verbose help; the text
   /// when the loadout is the ship's own, else "Ship design changed -- ...".
   void displayShipDesignChangedMessage(const std::vector<U8> &loadout, const char *unchangedText);

   // ---- the view ------------------------------------------------------------------------------
   /// The point of the game's canvas where a world point lies in the current view ((0, 0)
   /// without a ship).
   Point worldToScreenPoint(const Point &point) const override;
   void toggleCommanderMap();
   bool isInCommanderMap() const { return mInCommanderMap; }
   /// Leaves the commander map without the sounds and the zoom transition.
   void resetCommanderMap();
   U32 getCommanderZoom() const { return mCommanderZoomDelta; }
   F32 getCommanderZoomFraction() const override { return F32(mCommanderZoomDelta) / F32(CommanderMapZoomTime); }
   /// The show-ship-coordinates flag (the showcoords command) and the aim-line flag.
   bool showsShipCoordinates() const override { return mShowsShipCoordinates; }
   void setShowsShipCoordinates(bool shown) { mShowsShipCoordinates = shown; }
   bool showsAimLine() const override { return mShowsAimLine; }
   void setShowsAimLine(bool shown) { mShowsAimLine = shown; }

   // ---- suspension ----------------------------------------------------------------------------
   bool isClockRunningWhileSuspended() const { return mClockRunsWhileSuspended; }
   void setClockRunsWhileSuspended(bool runs) { mClockRunsWhileSuspended = runs; }
   /// This player put the game on hold (the suspend command); returning to the game resumes it.
   bool isSuspendedByMe() const { return mSuspendedByMe; }
   void setSuspendedByMe(bool suspended) { mSuspendedByMe = suspended; }

   // ---- debugging views (the showzones and showpaths commands) -------------------------------
   bool showsNavigationZones() const { return mShowsNavigationZones; }
   void setShowsNavigationZones(bool shown) { mShowsNavigationZones = shown; }
   bool showsRobotPaths() const { return mShowsRobotPaths; }
   void setShowsRobotPaths(bool shown) { mShowsRobotPaths = shown; }
   /// The server game this client is joined to in the same process (through its local
   /// connection), or null.
   Game *getJoinedLocalServerGame() const;

   // ---- passwords and names -------------------------------------------------------------------
   /// The name menu clears it when it opens and sets it when the player accepts a name.
   bool isNameConfirmed() const { return mNameConfirmed; }
   void setNameConfirmed(bool confirmed) { mNameConfirmed = confirmed; }
   void setLoginPassword(const std::string &password) { mLoginPassword = password; }
   const std::string &getLoginPassword() const { return mLoginPassword; }
   const std::string &getRemoteLevelDownloadFilename() const { return mRemoteLevelDownloadFilename; }
   void setRemoteLevelDownloadFilename(const std::string &name) { mRemoteLevelDownloadFilename = name; }
   std::string getRequestedServerName();
   std::string getServerPassword();
   std::string getHashedServerPassword();
   /// The name the master server confirmed becomes the local name and the settings' name.
   void correctPlayerName(const std::string &name);

   // ---- the master connection's calls (ClientMasterHandler) -----------------------------------
   ClientMasterHandler::ClientInfo getClientInfoForMaster() const override;
   void onConnectToMasterFailed(U32 reason, const char *text) override;
   void startArrangedConnection(const ArrangedConnectionData &data) override;
   void showErrorMessage(const std::string &title, const std::vector<std::string> &lines) override;
   void onAuthenticated(U32 status, U32 badges, const std::string &correctedName) override;
   // The main menu, server browser, lobby chat and high-score screens: the services show them.
   void onServerListFromMaster(const std::vector<Wexor::Address> &servers) override;
   void setMessageOfTheDay(const std::string &message) override;
   void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message) override;
   void onPlayersInGlobalChat(const std::vector<std::string> &names) override;
   void onPlayerJoinedGlobalChat(const std::string &name) override;
   void onPlayerLeftGlobalChat(const std::string &name) override;
   void onUpgradeStatus(bool needsUpgrade) override;
   void onHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                     const std::vector<std::string> &scores) override;
   /// The server browser's query through the master connection (false while it is not up).
   bool queryServersFromMaster();
   /// A lobby chat line through the master connection (false while it is not up).
   bool sendGlobalChat(const std::string &message);

   /// Tick time not yet sent in a move (ticks shorter than MinMoveTime are carried over).
   U32 getCarriedMoveTime() const { return mCarriedMoveTime; }
   void setCarriedMoveTime(U32 ms) { mCarriedMoveTime = ms; }

   /// Joystick aim from the eight directional axis values (each 0..1): thrust from axes 1-0 and
   /// 3-2, aim from 5-4 and 7-6; fire above the threshold (0.95 with the experimental aim mode,
   /// else 0.66, on the largest component or the Euclidean length respectively); at most 0.25 the
   /// angle is left alone. Returns whether the joystick aims.
   static bool applyJoystickAim(Move &move, const F32 axes[8], bool experimentalAimMode);

private:
   /// Numbered error screen lines (line n is lines[n - 1]); the title "" keeps the screen's own.
   void showErrorScreen(const std::string &title, const std::vector<std::string> &lines);
   void idleMoves(U32 timeDelta);
   /// The sound sink's tick with the settings' volumes.
   void updateSound();
   void updateCommanderZoom(U32 timeDelta);

   GameScreenSink *mGameScreen = nullptr;
   ScreenNavigator *mNavigator = nullptr;
   LobbyListener *mLobbyListener = nullptr;
   U32 mCarriedMoveTime = 0;
   bool mShowsShipCoordinates = false;
   bool mShowsAimLine = false;
   Wexor::SafePtr<GameConnection> mConnectionToServer;
   Timer mKeepAwakeTimer;
   bool mInCommanderMap = false;
   U32 mCommanderZoomDelta = 0;
   std::string mRemoteLevelDownloadFilename = "downloaded.level";
   std::vector<std::string> mMuteList;
   std::vector<std::string> mVoiceMuteList;
   std::string mLoginPassword;
   bool mNameConfirmed = false;
   bool mClockRunsWhileSuspended = true;
   bool mSuspendedByMe = false;
   bool mShowsNavigationZones = false;
   bool mShowsRobotPaths = false;
   bool mMasterFailureShown = false;
   Wexor::RefPtr<FullClientInfo> mClientInfo;
   Wexor::SafePtr<ClientInfo> mLocalRemoteClientInfo;
   /// Another player on the server bears the local player's own name: the server named this one
   /// otherwise.
   bool mOwnNameTaken = false;
   bool mSpawnDelayed = false;
   Game *mLocalServerGame = nullptr;
};

}  // namespace Orv
