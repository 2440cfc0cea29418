/*
 * Runs the player's side of a game: it joins and leaves servers, turns input into moves, keeps the
 * local copy of the world moving and reports events to the player. joinGame either connects
 * directly or asks the master server to arrange it, in which case startArrangedConnection makes
 * the connection later. idle is the tick: it receives packets, simulates through idleMoves and
 * then services the connections. Screens, menus, lobby and LAN events are reached through
 * listeners with silent fallbacks, so the game runs with none of them set. Much of the rest
 * depends on mConnectionToServer, which may be null and is tested before use.
 */
#include "multiplayer/ClientGame.h"

#include "core/Canvas.h"
#include "core/EditorObject.h"
#include "core/EditorScreenState.h"
#include "core/EffectsSink.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/LanListener.h"
#include "core/Md5.h"
#include "core/Move.h"
#include "core/PxObject.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/LobbyListener.h"
#include "multiplayer/MasterServerConnection.h"
#include "multiplayer/ServerGame.h"
#include "multiplayer/ScreenNavigator.h"
#include "net/Log.h"
#include "net/Random.h"
#include "net/platform/Platform.h"
#include "objects/ship/Ship.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Orv {

using namespace Wexor;

namespace {

/// The colour of player join, leave and team messages.
const Color PlayerMessageColor(0.6f, 0.6f, 0.8f);

// Formats into a buffer one larger than the limit, so vsnprintf cuts longer text to limit
// characters and still ends it with a zero.
std::string formatText(size_t limit, const char *format, va_list args)
{
   std::vector<char> buffer(limit + 1);
   vsnprintf(buffer.data(), buffer.size(), format, args);
   return std::string(buffer.data());
}

/// A peer's text as the error screen shows it: at most 127 characters.
std::string peerText(const char *text)
{
   std::string s = text ? text : "";
   if(s.size() > GameConnection::MaxPeerTextShown)
      s.resize(GameConnection::MaxPeerTextShown);
   return s;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

ClientGame::ClientGame(const Address &bindAddress, GameSettings *settings) : Game(bindAddress, settings)
{
   mKeepAwakeTimer.reset(KeepAwakePeriod);
   mClientInfo = new FullClientInfo(this, nullptr, false);
}

ClientGame::~ClientGame()
{
   // The connection is closed and detached from this game first, while the game is still whole.
   // cleanUp then runs with mClientInfo and the connection pointer still set, and these are
   // dropped last.
   closeConnectionToGameServer();
   if(GameConnection *connection = mConnectionToServer)
      connection->detachFromGame();
   cleanUp();
   mConnectionToServer = nullptr;
   mClientInfo = nullptr;
}

GameScreenSink *ClientGame::getGameScreen() const
{
   // The fallback object is static and shared by the games that have no screen set, so callers can
   // use the result without a null test. The next three getters work the same way.
   static GameScreenSink silent;
   return mGameScreen ? mGameScreen : &silent;
}

ScreenNavigator *ClientGame::getNavigator() const
{
   static ScreenNavigator staying;
   return mNavigator ? mNavigator : &staying;
}

LobbyListener *ClientGame::getLobbyListener() const
{
   static LobbyListener silent;
   return mLobbyListener ? mLobbyListener : &silent;
}

LanListener *ClientGame::getLanListener() const
{
   static LanListener silent;
   LanListener *listener = mNetInterface->getLanListener();
   return listener ? listener : &silent;
}

void ClientGame::setLanListener(LanListener *listener)
{
   mNetInterface->setLanListener(listener);
}

MasterConnection *ClientGame::createMasterConnection()
{
   MasterServerConnection *connection = new MasterServerConnection(static_cast<ClientMasterHandler *>(this));
   connection->setGame(this);
   return connection;
}

// ---- joining and leaving -----------------------------------------------------------------------

void ClientGame::joinGame(const Address &address, bool viaMaster, bool local)
{
   // Three ways lead from here: an arranged connection through the master, a direct link to a
   // server game in the same process, or an ordinary connection to the address. The state left
   // from an earlier game is cleared first, so that it carries over into none of them.
   setActiveTeamList(nullptr);
   mSpawnDelayed = false;
   // The name the player chose (name entry, options, command line) is the one the server hears.
   if(getSettings())
      mClientInfo->setName(StringTableEntry(getSettings()->getPlayerName()));
   mOwnNameTaken = false;

   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster());
   // Without an established master connection a viaMaster request falls through to a direct
   // connection. With one, no new GameConnection is made here: startArrangedConnection creates it
   // once the candidate addresses are known.
   if(viaMaster && master && master->getConnectionState() == NetConnection::Connected) {
      master->requestArrangedConnection(address);
      getNavigator()->activateGameScreen();
      return;
   }

   // The RefPtr keeps the new connection alive through this function, whatever happens to
   // mConnectionToServer during the connect calls.
   RefPtr<GameConnection> connection = new GameConnection(this);
   setConnectionToServer(connection);

   Game *localServer = mLocalServerGame;
   mLocalServerGame = nullptr;  // used for this connection only
   if(local && localServer) {
      // The player hosting the game is its admin. The rights are set on both ends, here on the
      // client's record and below on the server's, because hasAdmin and hasLevelChange ask the
      // client's copy.
      mClientInfo->setIsAdmin(true);
      mClientInfo->setIsLevelChanger(true);
      if(connection->connectLocal(mNetInterface, localServer->getNetInterface())) {
         GameConnection *serverSide = dynamic_cast<GameConnection *>(connection->getRemoteConnection());
         if(serverSide && serverSide->getClientInfo()) {
            ClientInfo *record = serverSide->getClientInfo();
            record->setIsAdmin(true);
            record->setIsLevelChanger(true);
            serverSide->sendLevelList();
            serverSide->s2cSetIsAdmin(true);
            serverSide->s2cSetIsLevelChanger(true, false);
            serverSide->setServerName(StringTableEntry(getSettings()->getHostName()));
            record->setAuthenticated(mClientInfo->isAuthenticated(), mClientInfo->getBadges());
         }
      }
   }
   else {
      // Rights from an earlier hosted game must not carry over to someone else's server; they have
      // to be granted again there.
      mClientInfo->setIsAdmin(false);
      mClientInfo->setIsLevelChanger(false);
      connection->connect(mNetInterface, address, false, false);
   }

   getNavigator()->activateGameScreen();
}

void ClientGame::closeConnectionToGameServer()
{
   // A pending arranged attempt is cancelled too, as its reply could otherwise still open a
   // connection through startArrangedConnection after the player has left.
   if(MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster()))
      master->cancelArrangedConnectionAttempt();
   // The pointer is kept after the disconnect, so isConnectedToServer looks at the connection's
   // state and not just at the pointer.
   if(GameConnection *connection = mConnectionToServer)
      connection->disconnect(NetInterface::ReasonDuplicateConnection, "");
   getNavigator()->setHostingProgressShown(false);
   clearClientList();
}

GameConnection *ClientGame::getConnectionToServer() const
{
   return mConnectionToServer;
}

void ClientGame::setConnectionToServer(GameConnection *connection)
{
   mConnectionToServer = connection;
}

bool ClientGame::isConnectedToServer() const
{
   GameConnection *connection = mConnectionToServer;
   return connection && connection->getConnectionState() == NetConnection::Connected;
}

bool ClientGame::hasControlObject() const
{
   GameConnection *connection = mConnectionToServer;
   return connection && connection->getControlObject();
}

// ---- the local player --------------------------------------------------------------------------

bool ClientGame::hasAdmin(const char *failureMessage)
{
   // The answer comes from the client's own flag, and a refusal shows the caller's message. The
   // text goes through %s so that a percent sign in it is not read as a format.
   if(mClientInfo->isAdmin())
      return true;
   displayErrorMessage("%s", failureMessage);
   return false;
}

bool ClientGame::hasLevelChange(const char *failureMessage)
{
   if(mClientInfo->isLevelChanger())
      return true;
   displayErrorMessage("%s", failureMessage);
   return false;
}

void ClientGame::undelaySpawn()
{
   // The server is told before the local flag is cleared and the game resumed. A call with no
   // delayed spawn does nothing, so repeated calls send nothing.
   if(!mSpawnDelayed)
      return;
   if(GameConnection *connection = mConnectionToServer)
      connection->c2sPlayerSpawnUndelayed();
   mSpawnDelayed = false;
   setSuspended(false);
}

// ---- messages ----------------------------------------------------------------------------------

void ClientGame::displayMessage(const Color &color, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatText(MaxMessageLength, format, args);
   va_end(args);
   getGameScreen()->displayMessage(color, text);
}

void ClientGame::displayMessage(const Color &color, const std::string &text)
{
   // The cut is made here since text that is already a string does not pass through formatText.
   getGameScreen()->displayMessage(color, text.substr(0, MaxMessageLength));
}

void ClientGame::displayChatMessage(const Color &color, const std::string &text)
{
   getGameScreen()->displayChatMessage(color, text);
}

void ClientGame::displayStandardMessage(const std::string &text)
{
   getGameScreen()->displayErrorMessage(text.substr(0, MaxErrorMessageLength));
}

bool ClientGame::suppressesWeaponSelectedNotice() const
{
   return getGameScreen()->suppressesWeaponSelectedNotice();
}

void ClientGame::onLevelInfoReceived(bool engineerAllowed)
{
   // Effects left from the previous level are removed before the new level's information is passed
   // on.
   getEffects()->clear();
   getGameScreen()->onLevelInfoReceived(engineerAllowed);
}

void ClientGame::onSyncMessagesComplete()
{
   getGameScreen()->onSyncMessagesComplete();
}

void ClientGame::closeHelperOfKind(S32 kind)
{
   getGameScreen()->closeHelperOfKind(kind);
}

bool ClientGame::isRemovingRobots() const
{
   return getGameScreen()->isRemovingRobots();
}

void ClientGame::playVoice(ClientRecord *player, const ByteBuffer &voice)
{
   // Voice without a known speaker is dropped, as there is no name to look up in the voice mute
   // list.
   if(player && !isOnVoiceMuteList(player->getName()))
      getGameScreen()->playVoice(player, voice);
}

void ClientGame::openTeamMenu()
{
   getNavigator()->openTeamMenu();
}

void ClientGame::openChangePlayerTeamMenu()
{
   getNavigator()->openChangePlayerTeamMenu();
}

void ClientGame::returnToGame()
{
   getNavigator()->returnToGame();
}

void ClientGame::displayErrorMessage(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatText(MaxErrorMessageLength, format, args);
   va_end(args);
   getGameScreen()->displayErrorMessage(text);
}

void ClientGame::displaySuccessMessage(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatText(MaxErrorMessageLength, format, args);
   va_end(args);
   getGameScreen()->displaySuccessMessage(text);
}

void ClientGame::displayMessageBox(const std::string &title, const std::string &instruction,
                                   const std::vector<std::string> &lines)
{
   getNavigator()->showMessageBox(title, instruction, lines);
}

void ClientGame::showErrorScreen(const std::string &title, const std::vector<std::string> &lines)
{
   getNavigator()->showMessageBox(title, "", lines);
}

void ClientGame::showErrorMessage(const std::string &title, const std::vector<std::string> &lines)
{
   showErrorScreen(title, lines);
}

// ---- players -----------------------------------------------------------------------------------

ClientRecord *ClientGame::createRemoteClientInfo(const StringTableEntry &name, bool isAuthenticated, U32 badges,
                                                 bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy)
{
   return new RemoteClientInfo(this, name, isAuthenticated, badges, isRobot, isAdmin, isSpawnDelayed, isBusy);
}

void ClientGame::onPlayerJoined(ClientRecord *clientInfo, bool isLocalClient, bool playAlert)
{
   if(!clientInfo)
      return;
   // The record is put in the list first, so the shuffle and the leading players below are worked
   // out with the newcomer in it.
   addToClientList(clientInfo);
   // The server says which entry is this player's: its name may not be the one asked for (a
   // second "Alice" is "Alice.0"), and an entry of the asked-for name may be someone else's.
   if(isLocalClient)
      mLocalRemoteClientInfo = dynamic_cast<ClientInfo *>(clientInfo);
   else if(clientInfo->getName() == mClientInfo->getName())
      mOwnNameTaken = true;

   GameType *gameType = Orv::getGameType(this);
   if(isLocalClient) {
      if(gameType && getGameScreen()->isShowingScoreboard())
         gameType->c2sRequestScoreboardUpdates(true);
      displayMessage(PlayerMessageColor, "%s", "Welcome to the game!");
   }
   else {
      displayMessage(PlayerMessageColor, "%s joined the game.", clientInfo->getName().getString());
      if(playAlert)
         getSoundSink()->playEffect(SoundProfile::PlayerJoined, 1);
   }
   if(getGameScreen()->isShowingTeamShuffle())
      getGameScreen()->reshuffleTeams();
   if(gameType)
      gameType->updateLeadingPlayers();
}

StringTableEntry ClientGame::getLocalPlayerName() const
{
   // The server's entry wins once it has come. Until then the asked-for name is used, unless
   // another player was seen with it: asking for "Alice" while an Alice is listed gives an empty
   // name here until the entry "Alice.0" arrives.
   if(ClientInfo *entry = mLocalRemoteClientInfo)
      return entry->getName();
   return mOwnNameTaken ? StringTableEntry("") : mClientInfo->getName();
}

void ClientGame::onPlayerQuit(const StringTableEntry &name)
{
   // The message and sound come even when the name is not in the list.
   if(ClientRecord *record = findClientInfo(name))
      removeFromClientList(record);
   displayMessage(PlayerMessageColor, "%s left the game.", name.getString());
   getSoundSink()->playEffect(SoundProfile::PlayerLeft, 1);
   if(getGameScreen()->isShowingTeamShuffle())
      getGameScreen()->reshuffleTeams();
}

// ---- connection events -------------------------------------------------------------------------

void ClientGame::onConnectionTerminated(U32 reason, const char *text)
{
   // The list is cleared and the screen changed before the reason is shown, so that the message
   // box opens after the move to the menu or editor and is not replaced by it.
   clearClientList();
   ScreenNavigator *navigator = getNavigator();
   if(navigator->isEditorOnScreenStack())
      navigator->returnToEditor();
   else
      navigator->returnToMainMenu();
   setSuspended(false);

   const std::string title = "Connection Terminated";
   switch(reason) {
      case 0: showErrorScreen(title, {"", "Your connection timed out.  Please try again later."}); break;
      case 1:
         showErrorScreen(title,
                         {"", "The server kicked you because you were idle too long.", "",
                          "Feel free to rejoin the game when you are ready."});
         break;
      case 2: break;  // the player left
      case 3:
         navigator->activateNameEntryScreen();
         showErrorScreen(title,
                         {"", "You were kicked off the server by an admin.", "",
                          "You can try another server, host your own,",
                          "or try the server that kicked you again later."});
         break;
      case 4:
         navigator->activateNameEntryScreen();
         showErrorScreen(title,
                         {"", "Your connection was rejected by the server",
                          "because you sent too many connection requests.", "",
                          "Please try a different game server, or try again later."});
         break;
      case 5:
         showErrorScreen(title,
                         {"", "Unable to connect to the server.  Recieved message:", "Invalid puzzle solution", "",
                          "Please try a different game server, or try again later."});
         break;
      case 7:
         showErrorScreen(
            title,
            {"", "Remote server shut down.", "", "Please try a different server,", "or host a game of your own!"});
         break;
      case 17:
         showErrorScreen(title,
                         {"", "You are banned from playing on this server",
                          "Contact the server administrator if you think", "this was in error."});
         break;
      default:
         showErrorScreen(title,
                         {"Lost connection with the server.", peerText(text),
                          "Please try a different game server, or try again later."});
         break;
   }
}

void ClientGame::onConnectFailed(const Address &address, U32 reason, const char *text)
{
   ScreenNavigator *navigator = getNavigator();
   const std::string title = "Connection Terminated";
   switch(reason) {
      case GameConnection::ReasonNeedServerPassword: {
         // The password saved under the server's name is deleted before the player is asked for
         // another, so a refused one is not kept. A server without a known name has no entry to
         // delete.
         std::string server = getRequestedServerName();
         if(!server.empty())
            settingsIniFile.deleteValue("SavedServerPasswords", server);
         navigator->activateServerPasswordScreen(address);
         break;
      }
      case GameConnection::ReasonServerFull:
         navigator->returnToMainMenu();
         showErrorScreen(title,
                         {"", "Could not connect to server", "because server is full.", "",
                          "Please try a different server, or try again later."});
         break;
      case GameConnection::ReasonKickedByAdmin:
         navigator->returnToMainMenu();
         showErrorScreen(title,
                         {"", "You were kicked off the server by an admin.", "",
                          "You can try another server, host your own,",
                          "or try the server that kicked you again later."});
         break;
      case GameConnection::ReasonBanned:
         navigator->returnToMainMenu();
         showErrorScreen(title,
                         {"", "You are banned from playing on this server", "",
                          "Contact the server administrator if you think", "this was in error."});
         break;
      default:
         navigator->returnToMainMenu();
         showErrorScreen(
            title, {"", "Lost connection with the server.", "Unable to join game.  Please try again.", peerText(text)});
         break;
   }
}

void ClientGame::onConnectionToMasterTerminated(U32 reason, const char *text)
{
   ScreenNavigator *navigator = getNavigator();
   switch(reason) {
      case 0:
         // idle keeps calling checkConnectionToMaster, so this failure can come again and again;
         // the flag limits its message box to the first time.
         if(mMasterFailureShown)
            return;
         showErrorScreen("",
                         {"", "My attempt to connect to the Master Server failed because",
                          "the server did not respond.  Either the server is down,",
                          "or, more likely, you are either not connected to the internet",
                          "or your firewall is blocking the connection.", "",
                          "I will continue to try connecting, but you will not see this",
                          "message again until you successfully connect or restart Plaxor."});
         mMasterFailureShown = true;
         break;
      case 6:
         showErrorScreen("",
                         {"", "Unable to connect to the server.  Recieved message:", peerText(text), "",
                          "Please try a different game server, or try again later."});
         break;
      case 8:
         navigator->activateNameEntryScreen();
         showErrorScreen("",
                         {"", "Unable to log you in with the username/password you",
                          "provided. If you have an account, please verify your",
                          "password. Otherwise, you chose a reserved name; please", "try another.", "",
                          "Please check your credentials and try again."});
         break;
      case 9:
         showErrorScreen("",
                         {"", "Your connection was rejected by the server",
                          "because you sent a duplicate player id. Player ids are",
                          "generated randomly, and collisions are extremely rare.",
                          "Please restart Plaxor and try again.  Statistically",
                          "speaking, you should never see this message again!"});
         // A new id is generated at once, and getClientInfoForMaster hands it out at the next
         // attempt, so the same clash is not repeated.
         mClientInfo->getId()->generate();
         break;
      case 10:
         navigator->activateNameEntryScreen();
         showErrorScreen("",
                         {"", "Your connection was rejected by the server because",
                          "you sent an username that contained illegal characters.", "",
                          "Please try a different name."});
         break;
      default:
         showErrorScreen("",
                         {"", "Unable to connect to the master server, with error code:",
                          "MasterServer Error #" + intToString(S32(reason)), "",
                          "Check your Internet Connection and firewall settings.", "",
                          "Please report this error code to the", "Plaxor developers."});
         break;
   }
}

void ClientGame::onConnectToMasterFailed(U32 reason, const char *text)
{
   onConnectionToMasterTerminated(reason, text);
}

void ClientGame::onArrangedConnectionRejected(const std::string &text)
{
   getNavigator()->returnToMainMenu();
   showErrorScreen(
      "Connection Terminated",
      {"", "Lost connection with the server.", "Unable to join game.  Please try again.", peerText(text.c_str())});
   // Closing comes last; it also cancels the attempt at the master and clears the client list.
   closeConnectionToGameServer();
}

void ClientGame::startArrangedConnection(const ArrangedConnectionData &data)
{
   // Second half of an arranged join: data carries the other side's candidate addresses together
   // with the nonces and the secret for this attempt. The new connection replaces the one held so
   // far, just as in joinGame.
   RefPtr<GameConnection> connection = new GameConnection(this);
   setConnectionToServer(connection);
   connection->connectArranged(mNetInterface, data.candidates, data.clientNonce, data.serverNonce, data.secret, true,
                               false, false);
}

namespace {

/// A permission reply: the in-game menu's status line when that menu is current, else a line in
/// the message area.
void showPermissionReply(ClientGame *game, const char *text)
{
   ScreenNavigator *navigator = game->getNavigator();
   if(navigator->isGameMenuCurrent())
      navigator->setGameMenuStatus(text);
   else
      game->displayErrorMessage("%s", text);
}

}  // namespace

void ClientGame::gotAdminPermissionsReply(bool granted)
{
   showPermissionReply(this,
                       granted ? "You've been granted permission to manage players and change levels"
                               : "Incorrect password: Admin access denied");
}

void ClientGame::gotLevelChangePermissionsReply(bool granted)
{
   showPermissionReply(this,
                       granted ? "You've been granted permission to change levels"
                               : "Incorrect password: Level changing permissions denied");
}

void ClientGame::gotWrongPassword()
{
   showPermissionReply(this, "Incorrect password");
}

// ---- commands ----------------------------------------------------------------------------------

void ClientGame::changePassword(const std::vector<std::string> &words, U32 kind, bool required)
{
   // words[0] is the command and words[1] the password. With required false an empty password is
   // still sent and the saved one is forgotten; with required true it is an error and nothing is
   // sent or saved.
   GameConnection *connection = mConnectionToServer;
   bool missing = words.size() < 2 || words[1].empty();
   if(missing && required) {
      displayErrorMessage("%s", "!!! Need to supply a password");
      return;
   }
   std::string password = missing ? std::string() : words[1];
   if(connection)
      connection->c2sSetParam(StringPtr(password), GameConnection::ParamKind(kind));

   // Passwords are remembered per server name, for two kinds: 0 is the level change password and 1
   // the admin password. Other kinds are sent but not stored.
   std::string server = connection ? connection->getServerName() : std::string();
   if(kind == 0) {
      if(missing)
         getSettings()->forgetLevelChangePassword(server);
      else
         getSettings()->saveLevelChangePassword(server, password);
   }
   else if(kind == 1) {
      if(missing)
         getSettings()->forgetAdminPassword(server);
      else
         getSettings()->saveAdminPassword(server, password);
   }
}

void ClientGame::changeServerParam(const std::vector<std::string> &words, U32 kind)
{
   // The words after the command are joined again with single blanks, so the words "name", "My"
   // and "Server" give the value "My Server".
   std::string value;
   for(size_t i = 1; i < words.size(); i++) {
      if(i > 1)
         value += ' ';
      value += words[i];
   }
   // Kind 6 may be sent empty; for the others an empty value gets a message and nothing goes to
   // the server.
   if(kind == 6 || !value.empty()) {
      if(GameConnection *connection = mConnectionToServer)
         connection->c2sSetParam(StringPtr(value), GameConnection::ParamKind(kind));
      return;
   }
   if(kind == 5)
      displayErrorMessage("%s", "!!! Need to supply a folder name");
   else if(kind == 3)
      displayErrorMessage("%s", "!!! Need to supply a name");
   else
      displayErrorMessage("%s", "!!! Need to supply a description");
}

bool ClientGame::checkPlayerName(const std::string &name) const
{
   return !matchPlayerName(name).empty();
}

std::string ClientGame::matchPlayerName(const std::string &name) const
{
   if(name.empty())
      return std::string();
   // An exact match wins at once, even after caseless ones were found. Otherwise the name must fit
   // one player alone: "bob" gives "Bob" when no other name is that close, but nothing when both
   // "Bob" and "BOB" are playing, as the choice would be a guess.
   S32 caseless = 0;
   std::string match;
   for(S32 i = 0; i < getClientCount(); i++) {
      const char *other = getClientInfoByIndex(i)->getName().getString();
      if(name == other)
         return name;
      if(!compareIgnoringCase(name.c_str(), other)) {
         caseless++;
         match = other;
      }
   }
   return caseless == 1 ? match : std::string();
}

Game *ClientGame::getJoinedLocalServerGame() const
{
   GameConnection *connection = mConnectionToServer;
   // A connection to a server in another process has no server object to hand out, so the caller
   // gets null.
   if(!connection || !connection->isLocalConnection())
      return nullptr;
   GameConnection *serverSide = dynamic_cast<GameConnection *>(connection->getRemoteConnection());
   return serverSide ? serverSide->getServerGame() : nullptr;
}

namespace {

bool isListed(const std::vector<std::string> &list, const std::string &name)
{
   return std::find(list.begin(), list.end(), name) != list.end();
}

/// Removes a name by moving the last one into its place.
void removeListed(std::vector<std::string> &list, const std::string &name)
{
   // The order of the list is not kept, and only the first copy of the name goes; a name that is
   // not in the list changes nothing.
   for(size_t i = 0; i < list.size(); i++)
      if(list[i] == name) {
         list[i] = list.back();
         list.pop_back();
         return;
      }
}

}  // namespace

bool ClientGame::isOnMuteList(const StringTableEntry &name) const
{
   return isListed(mMuteList, name.getString());
}

void ClientGame::removeFromMuteList(const std::string &name)
{
   removeListed(mMuteList, name);
}

bool ClientGame::isOnVoiceMuteList(const StringTableEntry &name) const
{
   return isListed(mVoiceMuteList, name.getString());
}

void ClientGame::removeFromVoiceMuteList(const std::string &name)
{
   removeListed(mVoiceMuteList, name);
}

// ---- the view ----------------------------------------------------------------------------------

void ClientGame::toggleCommanderMap()
{
   // The zoom itself is not touched here: flipping the flag makes updateCommanderZoom move
   // mCommanderZoomDelta the other way, from wherever it stands, over the next ticks.
   mInCommanderMap = !mInCommanderMap;
   getSoundSink()->playEffect(mInCommanderMap ? SoundProfile::CommanderMapOpen : SoundProfile::CommanderMapClose, 1);
   if(GameConnection *connection = mConnectionToServer) {
      if(mInCommanderMap)
         connection->c2sRequestCommanderMap();
      else
         connection->c2sReleaseCommanderMap();
   }
}

void ClientGame::resetCommanderMap()
{
   // Unlike toggleCommanderMap this jumps straight to the normal view, with no sound and no
   // message to the server.
   mInCommanderMap = false;
   mCommanderZoomDelta = 0;
}

void ClientGame::updateCommanderZoom(U32 timeDelta)
{
   // mCommanderZoomDelta runs between 0, the ship's view, and CommanderMapZoomTime, the full map.
   // The screen hears of a change only while the value is moving.
   if(!mInCommanderMap && mCommanderZoomDelta > 0) {
      // Compared before subtracting because both are unsigned: 10 left and a tick of 16 gives 0
      // and not a huge number.
      mCommanderZoomDelta = timeDelta > mCommanderZoomDelta ? 0 : mCommanderZoomDelta - timeDelta;
      getGameScreen()->onCommanderZoomChanged();
   }
   else if(mInCommanderMap && mCommanderZoomDelta < CommanderMapZoomTime) {
      mCommanderZoomDelta = std::min<U32>(mCommanderZoomDelta + timeDelta, CommanderMapZoomTime);
      getGameScreen()->onCommanderZoomChanged();
   }
}

bool ClientGame::applyJoystickAim(Move &move, const F32 axes[8], bool experimentalAimMode)
{
   // Each direction has two axes, one for each way, and their difference is the signed value; with
   // both at 1 they cancel to 0.
   move.x = std::clamp(axes[1] - axes[0], -1.0f, 1.0f);
   move.y = std::clamp(axes[3] - axes[2], -1.0f, 1.0f);
   F32 ax = axes[5] - axes[4];
   F32 ay = axes[7] - axes[6];
   // The experimental mode measures the larger axis, the normal mode the true length. A stick at
   // 0.7, 0.7 measures 0.99 normally, beyond 0.66, and fires; in experimental mode it measures
   // 0.7, below 0.95, and only aims.
   F32 length = experimentalAimMode ? std::max(std::fabs(ax), std::fabs(ay)) : std::sqrt(ax * ax + ay * ay);
   F32 threshold = experimentalAimMode ? 0.95f : 0.66f;
   if(length > threshold)
      move.fire = true;
   else {
      move.fire = false;
      // Inside this dead zone the angle stays as it was, since atan2 on a stick near rest would
      // make the aim jump about.
      if(length <= 0.25f)
         return false;
   }
   move.angle = std::atan2(ay, ax);
   return true;
}

Ship *ClientGame::findShip(const StringTableEntry &playerName) const
{
   GridDatabase *database = const_cast<ClientGame *>(this)->getGameObjDatabase();
   Vector<DatabaseObject *> ships;
   database->findObjects(ShipType, ships);
   for(S32 i = 0; i < S32(ships.size()); i++) {
      Ship *ship = dynamic_cast<Ship *>(ships[i]);
      // A ship without a client record, or an object the cast refuses, is passed over; the first
      // ship whose owner has the name is returned.
      ClientRecord *owner = ship ? ship->getClientInfo() : nullptr;
      if(owner && owner->getName() == playerName)
         return ship;
   }
   return nullptr;
}

void ClientGame::displayShipDesignChangedMessage(const std::vector<U8> &loadout, const char *unchangedText)
{
   GameConnection *connection = mConnectionToServer;
   Ship *ship = connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
   // Nothing is shown without a ship, with the help messages turned off, or when the ship is
   // already in a loadout zone, where the advice below does not apply.
   if(!ship || ship->isInZone(LoadoutZoneType) || !getSettings() ||
      !getSettings()->getIniSettings()->verboseHelpMessages)
      return;
   if(ship->isLoadoutSameAsCurrent(loadout)) {
      displayErrorMessage("%s", unchangedText);
      return;
   }
   GameType *gameType = Orv::getGameType(this);
   bool zones = gameType && gameType->levelHasLoadoutZone();
   displaySuccessMessage("Ship design changed -- %s",
                         zones ? "enter Loadout Zone to activate changes"
                               : "changes will be activated when you respawn");
}

Point ClientGame::worldToScreenPoint(const Point &p) const
{
   GameConnection *connection = mConnectionToServer;
   Ship *ship = connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
   // No ship means no centre for the view; the caller gets (0, 0), which is also a real screen
   // position.
   if(!ship)
      return Point(0, 0);
   const F32 width = getCanvas()->getWidth(), height = getCanvas()->getHeight();
   Point shipPos = ship->getRenderPos();
   Point vis = ship->computePlayerVisArea();
   // vis is half of the visible area, with the ship at the middle. On an 800 wide canvas with
   // vis.x 400, a point 100 units right of the ship lands at 400 + 1 * 100 = 500.
   if(mCommanderZoomDelta == 0)
      return Point(width / 2 + (width / 2) / vis.x * (p.x - shipPos.x),
                   height / 2 + (height / 2) / vis.y * (p.y - shipPos.y));

   F32 f = getCommanderZoomFraction();
   const Rect &extents = getWorldExtents();
   // cw and ch are the world units the whole canvas covers in the full map view, enlarged so that
   // the level itself stays inside the margins.
   F32 cw = extents.getWidth() * width / (width - 2 * HorizontalMargin);
   F32 ch = extents.getHeight() * height / (height - 2 * VerticalMargin);
   // The side that falls short is stretched to the canvas shape so that both directions get the
   // same scale. For 800 by 600 with cw 2000 and ch 1000, ch becomes 1000 * (2 / 1.333) = 1500.
   // The test keeps a level without width or height from causing a division by zero.
   if(ch > 0 && cw > 0) {
      if(width / height < cw / ch)
         ch = ch * ((cw / ch) / (width / height));
      else
         cw = cw * ((width / height) / (cw / ch));
   }
   // Centre and visible size both slide with f: at 0 this equals the formula above, at 1 the
   // canvas shows cw by ch around the level's centre.
   Point centre = shipPos + (extents.getCenter() - shipPos) * f;
   return Point(width / 2 + width / (2 * vis.x + f * (cw - 2 * vis.x)) * (p.x - centre.x),
                height / 2 + height / (2 * vis.y + f * (ch - 2 * vis.y)) * (p.y - centre.y));
}

// ---- the tick ----------------------------------------------------------------------------------

void ClientGame::idle(U32 timeDelta)
{
   // Packets come first so the tick works with the newest state, and connections are serviced
   // after the moves so that this tick's move is already queued.
   mNetInterface->receivePackets();
   checkConnectionToMaster(timeDelta);

   // Walls the server sent that no union could take in reasonable time: the client leaves with
   // the reason rather than hang (outside the remote call that found them).
   GameType *rules = Orv::getGameType(this);
   if(rules && !rules->getWallRefusal().empty() && mConnectionToServer) {
      std::string text = "The level's walls are too complex for this game: " + rules->getWallRefusal();
      logMessage(LogError, "%s", text.c_str());
      mConnectionToServer->disconnect(NetInterface::ReasonError, text.c_str());
   }

   if(isSuspended()) {
      // A suspended game still has to service its connections and sound, but the world stands
      // still; the game clock moves on only if mClockRunsWhileSuspended is set.
      mNetInterface->serviceConnections();
      updateSound();
      if(mClockRunsWhileSuspended)
         if(GameType *gameType = Orv::getGameType(this))
            gameType->advanceGameTimer(timeDelta);
      return;
   }

   addToCurrentTime(timeDelta);
   computeWorldObjectExtents();
   updateCommanderZoom(timeDelta);
   idleMoves(timeDelta);

   // The delete list is worked through after idleMoves has finished walking the database; objects
   // marked DeletedType are skipped there in the meantime.
   processDeleteList(timeDelta);
   getEffects()->idle(timeDelta);
   updateSound();
   mNetInterface->serviceConnections();

   // The keep-awake key release has no Linux counterpart: the timer only runs.
   if(mKeepAwakeTimer.update(timeDelta))
      mKeepAwakeTimer.reset(KeepAwakePeriod);
}

void ClientGame::updateSound()
{
   const IniSettings *ini = getSettings() ? getSettings()->getIniSettings() : nullptr;
   // Without settings the sound still needs volumes, so 1 is used for all three.
   if(ini)
      getSoundSink()->update(ini->effectsVolume, ini->musicVolume, ini->voiceChatVolume);
   else
      getSoundSink()->update(1, 1, 1);
}

void ClientGame::idleMoves(U32 timeDelta)
{
   GameScreenSink *screen = getGameScreen();
   Move move;
   // The joystick is applied after buildMove, so where it gives axes its movement and firing
   // override what the screen put in the move.
   screen->buildMove(move);
   F32 axes[8] = {};
   if(screen->getJoystickAim(axes))
      applyJoystickAim(move, axes, getSettings() && getSettings()->getIniSettings()->enableExperimentalAimMode);

   GameConnection *connection = mConnectionToServer;
   if(!connection)
      return;

   GameObject *controlObject = connection->getControlObject();

   // Ticks shorter than 6 ms are carried into the next move.
   U32 moveTime = timeDelta + mCarriedMoveTime;
   // Two ticks of 4 ms show it: the first is carried, the second gives one move of 8 ms.
   if(moveTime >= MinMoveTime) {
      move.time = moveTime;
      // With the queue full the move is dropped along with its time, as the carried time is
      // cleared either way.
      if(connection->getPendingMoveCount() < ControlObjectConnection::MaxPendingMoves)
         connection->addPendingMove(move);
      mCarriedMoveTime = 0;
   }
   else
      mCarriedMoveTime = moveTime;

   // The local simulation takes the bare tick. Carried time was already simulated in the ticks it
   // came from, so moveTime would count it twice.
   move.time = timeDelta;
   move.prepare();

   GridDatabase *database = getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++) {
      GameObject *object = database->getObjectByIndex(i)->asGameObject();
      if(!object || object->getObjectTypeNumber() == DeletedType)
         continue;
      if(object == controlObject) {
         object->setCurrentMove(move);
         object->idle(ClientIdleControlObject);
      }
      else {
         // Other objects go on with the last move they were given, with only its time replaced.
         Move current = object->getCurrentMove();
         current.time = timeDelta;
         object->setCurrentMove(current);
         object->idle(ClientIdleMainLoop);
      }
   }

   if(GameType *gameType = Orv::getGameType(this))
      gameType->idle(ClientIdleMainLoop, timeDelta);

   if(controlObject) {
      // The listener is placed after the control object has been idled, so sounds are heard from
      // this tick's position.
      Point pos = controlObject->getPos();
      getSoundSink()->setListenerPosition(pos, controlObject->getVel());
   }
}

// ---- pseudo items ------------------------------------------------------------------------------

bool ClientGame::processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                                   GridDatabase *database)
{
   // True means the keyword was one of those handled here, even when its arguments were bad and no
   // object came of it; false leaves the line to the caller.
   const char *keyword = argv[0];

   // Spawn points: the editor keeps them as objects.
   PxObject *spawn = nullptr;
   if(!compareIgnoringCase(keyword, "Spawn"))
      spawn = new Spawn;
   else if(!compareIgnoringCase(keyword, "FlagSpawn"))
      spawn = new FlagSpawn;
   else if(!compareIgnoringCase(keyword, "AsteroidSpawn"))
      spawn = new AsteroidSpawn;
   else if(!compareIgnoringCase(keyword, "CircleSpawn"))
      spawn = new CircleSpawn;
   if(spawn) {
      // Spawns read the words after the keyword, unlike the walls below, hence argc - 1 and argv +
      // 1. An object that is not added has no other owner and is deleted here.
      if(spawn->processArguments(argc - 1, argv + 1, this))
         spawn->addToGame(this, database);
      else {
         logMessage(LogWarning, "Invalid arguments in object \"%s\" in level \"%s\"", keyword, levelFileName.c_str());
         delete spawn;
      }
      return true;
   }

   // Walls read every word, the keyword included.
   if(!compareIgnoringCase(keyword, "BarrierMaker")) {
      if(argc < 2)
         return true;
      WallItem *wall = new WallItem;
      wall->unselectVerts();
      // A wall the server reads is kept, even one of a single point, so that saving the level
      // from the editor loses nothing.
      if(wall->processArguments(argc, argv, this) && wall->getVertCount() > 0 && wall->hasFinitePlace()) {
         wall->addToGame(this, database);
         wall->computeExtendedEndPoints();
      }
      else
         delete wall;
      return true;
   }
   // Both keywords make a PolyWall, read in full like the wall above and dropped without a log
   // line when it has no vertex or no finite place.
   if(!compareIgnoringCase(keyword, "PolyWall") || !compareIgnoringCase(keyword, "BarrierMakerS")) {
      if(argc < 2)
         return true;
      PolyWall *wall = new PolyWall;
      wall->unselectVerts();
      if(wall->processArguments(argc, argv, this) && wall->getVertCount() > 0 && wall->hasFinitePlace()) {
         wall->addToGame(this, database);
         wall->onGeomChanged();
      }
      else
         delete wall;
      return true;
   }

   if(!compareIgnoringCase(keyword, "Robot")) {
      // Each word as the reader will see it again: an empty word or one with blanks is quoted.
      std::string line = keyword;
      for(S32 i = 1; i < argc; i++)
         line += " " + quoteIfNeeded(argv[i]);
      // Robots are not made into objects here; the line is kept as text in the editor's state.
      getEditorScreenState()->addRobotLine(line);
      return true;
   }

   return false;
}

// ---- passwords and names -----------------------------------------------------------------------

std::string ClientGame::getRequestedServerName()
{
   return getNavigator()->getRequestedServerName();
}

std::string ClientGame::getServerPassword()
{
   return getNavigator()->getServerPasswordText();
}

std::string ClientGame::getHashedServerPassword()
{
   return md5SaltedHash(getServerPassword());
}

void ClientGame::correctPlayerName(const std::string &name)
{
   // The settings are changed along with the record, because joinGame takes the name from them and
   // would otherwise bring the old one back.
   mClientInfo->setName(StringTableEntry(name));
   if(getSettings())
      getSettings()->setPlayerName(name, false);
}

ClientMasterHandler::ClientInfo ClientGame::getClientInfoForMaster() const
{
   // Filled anew at each call, so a corrected name or a regenerated id is used at the next login.
   // The type is the handler's nested struct, not the class of mClientInfo.
   ClientMasterHandler::ClientInfo info;
   info.playerName = mClientInfo->getName().getString();
   info.password = mLoginPassword;
   info.clientId = *mClientInfo->getId();
   return info;
}

void ClientGame::onAuthenticated(U32 status, U32 badges, const std::string &correctedName)
{
   // Status 0 is the success case. The name is corrected before the game server is told, and any
   // other status clears an earlier login together with its badges.
   if(status == 0) {
      mClientInfo->setAuthenticated(true, badges);
      if(!correctedName.empty() && correctedName != mClientInfo->getName().getString())
         correctPlayerName(correctedName);
      if(GameConnection *connection = mConnectionToServer)
         connection->c2sSetAuthenticated();
   }
   else
      mClientInfo->setAuthenticated(false, 0);
}

void ClientGame::onServerListFromMaster(const std::vector<Address> &servers)
{
   // From here to onHighScores the master's news is passed on to the lobby listener unchanged;
   // with no listener set it goes to the silent one.
   getLobbyListener()->gotServerListFromMaster(servers);
}

void ClientGame::setMessageOfTheDay(const std::string &message)
{
   getLobbyListener()->setMessageOfTheDay(message);
}

void ClientGame::onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message)
{
   getLobbyListener()->onGlobalChatMessage(sender, isPrivate, message);
}

void ClientGame::onPlayersInGlobalChat(const std::vector<std::string> &names)
{
   getLobbyListener()->setPlayersInGlobalChat(names);
}

void ClientGame::onPlayerJoinedGlobalChat(const std::string &name)
{
   getLobbyListener()->onPlayerJoinedGlobalChat(name);
}

void ClientGame::onPlayerLeftGlobalChat(const std::string &name)
{
   getLobbyListener()->onPlayerLeftGlobalChat(name);
}

void ClientGame::onUpgradeStatus(bool needsUpgrade)
{
   getLobbyListener()->setNeedToUpgrade(needsUpgrade);
}

void ClientGame::onHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                              const std::vector<std::string> &scores)
{
   getLobbyListener()->gotHighScores(groupNames, names, scores);
}

bool ClientGame::queryServersFromMaster()
{
   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster());
   // The caller learns from false that nothing was asked, so no answer will come.
   if(!master || !master->isEstablished())
      return false;
   master->queryServers();
   return true;
}

bool ClientGame::sendGlobalChat(const std::string &message)
{
   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster());
   // Chat is not queued: while the master connection is not established the message is dropped and
   // false is returned.
   if(!master || !master->isEstablished())
      return false;
   master->c2mSendChat(StringPtr(message));
   return true;
}

}  // namespace Orv
