#include "multiplayer/GameConnection.h"

#include "config/SettingsFile.h"
#include "core/FolderManager.h"
#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/Md5.h"
#include "core/ObjectPresentation.h"
#include "core/ScriptEvents.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/MasterServerConnection.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "net/NetInterface.h"
#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_NETCONNECTION(GameConnection, true)

namespace {

const char *const SavedServerPasswords = "SavedServerPasswords";
const char *const SavedAdminPasswords = "SavedAdminPasswords";
const char *const SavedLevelChangePasswords = "SavedLevelChangePasswords";

/// A digest that worked on the named server, kept in the settings held in memory (the next
/// settings write stores it).
void saveDigest(const char *section, const std::string &serverName, const std::string &digest)
{
   if(!serverName.empty())
      settingsIniFile.setValue(section, IniFile::cleanKey(serverName), digest, true);
}

void forgetDigest(const char *section, const std::string &serverName)
{
   if(!serverName.empty())
      settingsIniFile.deleteValue(section, IniFile::cleanKey(serverName));
}

/// The message colours by index; 7, which the wire admits and nobody sends, shows white.
Color messageColor(U32 index)
{
   static const Color colors[] = {
      Color(1, 1, 1), Color(1, 0, 0), Color(0, 1, 0),       Color(0, 0, 1),
      Color(0, 1, 1), Color(1, 1, 0), Color(0.6f, 1, 0.8f),
   };
   return index < sizeof(colors) / sizeof(colors[0]) ? colors[index] : colors[0];
}

std::vector<StringTableEntry> toList(const Vector<StringTableEntry> &v)
{
   std::vector<StringTableEntry> list;
   for(U32 i = 0; i < v.size(); i++)
      list.push_back(v[i]);
   return list;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

GameConnection::GameConnection()
{
   initialize();
}

GameConnection::GameConnection(ClientGame *clientGame)
{
   initialize();
   mClientGame = clientGame;
   mSettings = clientGame->getSettings();
   mClientInfo = clientGame->getLocalClientInfo();
   if(mClientInfo && !mClientInfo->getName().getString()[0])
      mClientInfo->setName(StringTableEntry("Chump"));

   if(mSettings) {
      U32 lag = std::min<U32>(mSettings->getSimulatedLag(), 1000);
      F32 loss = mSettings->getSimulatedLoss();
      setSimulatedNetParams(loss, (lag + 1) / 2, loss, lag / 2);
   }
}

void GameConnection::initialize()
{
   EventConnection::setTranslatesStrings();
}

GameConnection::~GameConnection()
{
   ClientInfo *record = mClientInfo;
   if(record && !record->isRobot())
      logMessage(LogConnection, "%s - client \"%s\" disconnected.", getNetAddressString().c_str(),
                 record->getName().getString());

   if(mServerGame && mServerGame->getSuspendor() == this)
      mServerGame->suspenderLeftGame();
   if(mAcheivedConnection) {
      double seconds = difftime(std::time(nullptr), mJoinTime);
      logMessage(ServerFilter, "%s [%s] quit [%s] (%.2lf secs)", record ? record->getName().getString() : "",
                 getAddressForLog().c_str(), getDateTimeString().c_str(), seconds);
   }
   if(record && record->getGameConnection() == this)
      record->setConnection(nullptr);
   mFileSender.detach();
}

ClientInfo *GameConnection::getClientInfo() const
{
   return mClientInfo;
}

void GameConnection::setClientInfo(ClientInfo *clientInfo)
{
   mClientInfo = clientInfo;
}

std::string GameConnection::getAddressForLog() const
{
   if(isLocalConnection())
      return "Local Connection";
   return getNetAddressString();
}

bool GameConnection::lostContact() const
{
   U32 last = getLastPacketRecvTime();
   NetInterface *netInterface = getInterface();
   if(!last || !netInterface)
      return false;
   return netInterface->getCurrentTime() - last > LostContactMs;
}

S32 GameConnection::serverHumanCount() const
{
   return mServerGame ? mServerGame->getPlayerCount() : 0;
}

// ---- name cleaning -----------------------------------------------------------------------------

std::string GameConnection::cleanName(const std::string &name)
{
   std::string cleaned = name.substr(0, MaxPlayerNameLength);
   size_t first = cleaned.find_first_not_of(' ');
   if(first == std::string::npos)
      return std::string();
   size_t last = cleaned.find_last_not_of(' ');
   cleaned = cleaned.substr(first, last - first + 1);
   for(char &c : cleaned) {
      U8 byte = U8(c);
      if(byte < 32 || byte > 126 || c == '"')
         c = 'X';
   }
   return cleaned;
}

// ---- connect request and accept ----------------------------------------------------------------

void GameConnection::writeConnectRequest(BitStream *stream)
{
   Parent::writeConnectRequest(stream);
   stream->writeInt(ConnectVersion, 8);

   // The password digest: the in-process server's own, else the one saved for the chosen server,
   // else that of what the player typed (the empty text when nothing was).
   std::string digest;
   GameConnection *localServer = dynamic_cast<GameConnection *>(getRemoteConnection());
   Game *localGame = nullptr;
   if(localServer)
      if(GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(localServer->getInterface()))
         localGame = netInterface->getGame();
   if(localGame && localGame->getSettings()) {
      digest = localGame->getSettings()->getServerPassword();
      if(digest.empty())
         digest = md5SaltedHash("");
   }
   else {
      std::string server = mClientGame ? mClientGame->getRequestedServerName() : std::string();
      std::string saved = server.empty() ? std::string() : settingsIniFile.getValue(SavedServerPasswords, server);
      if(!saved.empty())
         digest = saved;
      else
         digest = mClientGame ? mClientGame->getHashedServerPassword() : md5SaltedHash("");
   }

   ClientInfo *record = mClientInfo;
   stream->writeString(digest.c_str(), BitStream::MaxStringLength);
   stream->writeString(record ? record->getName().getString() : "Chump", BitStream::MaxStringLength);
   Nonce id;
   if(record)
      id = *record->getId();
   id.write(stream);
   stream->writeFlag(record && record->isAuthenticated());
}

bool GameConnection::readConnectRequest(BitStream *stream, U32 &reason)
{
   if(!Parent::readConnectRequest(stream, reason))
      return false;

   GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
   ServerGame *serverGame = netInterface ? dynamic_cast<ServerGame *>(netInterface->getGame()) : nullptr;
   if(!serverGame || !serverGame->isServer())
      return false;

   mServerGame = serverGame;
   RefPtr<FullClientInfo> record = new FullClientInfo(serverGame, this, false);
   mClientInfo = record.getPointer();
   mSettings = serverGame->getSettings();

   mConnectionVersion = U8(stream->readInt(8));

   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   if(!stream->isValid())
      return false;
   std::string serverPassword = mSettings ? mSettings->getServerPassword() : std::string();
   if(!serverPassword.empty() && compareIgnoringCase(buffer, serverPassword.c_str())) {
      reason = ReasonNeedServerPassword;
      return false;
   }

   stream->readString(buffer);
   if(!stream->isValid())
      return false;
   std::string name = cleanName(buffer);

   BanChecks *bans = serverGame->getBanChecks();
   if(bans->isKickedHost(getNetAddress())) {
      reason = ReasonKickedByAdmin;
      return false;
   }
   if(mSettings && serverGame->getPlayerCount() >= S32(mSettings->getMaxPlayers())) {
      reason = ReasonServerFull;
      return false;
   }

   record->setName(StringTableEntry(serverGame->makeUniqueName(name.c_str())));
   mClientNameNonUnique = StringTableEntry(name);

   record->getId()->read(stream);
   bool claim = stream->readFlag();
   if(!stream->isValid())
      return false;

   if(bans->isBanned(getNetAddress(), name, claim)) {
      reason = ReasonBanned;
      return false;
   }

   record->setNeedToCheckAuthenticationWithMaster(claim);
   requestAuthenticationVerification();
   return true;
}

void GameConnection::writeConnectAccept(BitStream *stream)
{
   Parent::writeConnectAccept(stream);
   stream->writeInt(ConnectVersion, 8);
}

bool GameConnection::readConnectAccept(BitStream *stream, U32 &reason)
{
   if(!Parent::readConnectAccept(stream, reason))
      return false;
   mConnectionVersion = U8(stream->readInt(8));
   return true;
}

// ---- establishment and its end -----------------------------------------------------------------

void GameConnection::onConnected()
{
   Parent::onConnected();

   if(isInitiator()) {
      const IniSettings *ini = mSettings ? mSettings->getIniSettings() : nullptr;
      setConnectionSpeed(ini ? ini->connectionSpeed : 0);
      if(mClientGame)
         mClientGame->resetCommanderMap();
      setGhostTo(true);
      logMessage(LogConnection, "%s - connected to server.", getNetAddressString().c_str());

      bool local = isLocalConnection();
      if(!local && mClientGame) {
         std::string server = mClientGame->getRequestedServerName();
         if(!server.empty() && settingsIniFile.getValue(SavedServerPasswords, server).empty())
            settingsIniFile.setValue(SavedServerPasswords, server, mClientGame->getHashedServerPassword());
      }
      if(!local && mSettings) {
         std::vector<std::string> &recent = mSettings->getIniSettings()->recentForeignServers;
         std::string address = getNetAddressString();
         if(std::find(recent.begin(), recent.end(), address) == recent.end())
            recent.push_back(address);
      }
      if(ini && ini->voiceChatVolume == 0)
         s2rVoiceChatEnable(false);
      return;
   }

   // The server's side.
   setConnectionSpeed(2);
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   mServerGame->addClient(record);
   setGhostFrom(true);
   activateGhosting();
   s2cSetServerName(StringTableEntry(mSettings ? mSettings->getHostName() : std::string()));
   mJoinTime = std::time(nullptr);
   mAcheivedConnection = true;
   getScriptEvents()->firePlayerEvent(ScriptEventType::PlayerJoinedEvent, record);

   if(mSettings && mSettings->getLevelChangePassword().empty()) {
      record->setIsLevelChanger(true);
      s2cSetIsLevelChanger(true, false);
      sendLevelList();
   }

   logMessage(LogConnection, "%s - client \"%s\" connected.", getNetAddressString().c_str(),
              record->getName().getString());
   logMessage(ServerFilter, "%s [%s] joined [%s]", record->getName().getString(), getAddressForLog().c_str(),
              getDateTimeString().c_str());

   if(mSettings && mSettings->getIniSettings()->allowMapUpload)
      s2rSendableFlags(1);
}

void GameConnection::onConnectionEnded(U32 reason, const char *text)
{
   Parent::onConnectionEnded(reason, text);
   if(isInitiator()) {
      if(mClientGame)
         mClientGame->onConnectionTerminated(reason, text);
      return;
   }
   if(mServerGame && mClientInfo) {
      getScriptEvents()->firePlayerEvent(ScriptEventType::PlayerLeftEvent, mClientInfo);
      mServerGame->removeClient(mClientInfo);
   }
}

void GameConnection::onConnectFailed(U32 reason, const char *text)
{
   Parent::onConnectFailed(reason, text);
   if(isInitiator() && mClientGame)
      mClientGame->onConnectFailed(getNetAddress(), reason, text);
}

void GameConnection::onGhostingEnded()
{
   Parent::onGhostingEnded();
   if(mClientGame) {
      mClientGame->clearClientList();
      mClientGame->getServices()->closeHelper();
   }
}

// ---- rates, flood control, name verification, level list ---------------------------------------

void GameConnection::setConnectionSpeed(S32 speed)
{
   U32 period, bandwidth;
   if(speed <= -2) {
      period = 80;
      bandwidth = 800;
   }
   else if(speed == -1) {
      period = 50;
      bandwidth = 2000;
   }
   else if(speed == 0) {
      period = 45;
      bandwidth = 8000;
   }
   else if(speed == 1) {
      period = 30;
      bandwidth = 20000;
   }
   else {
      period = 20;
      bandwidth = 65535;
   }
   setFixedRateParameters(period, period, bandwidth, bandwidth);
}

// Each line adds 2000 to the counter and passes while it is at most 6000; the line past that
// adds 5000 more (7000 in all) and mutes the player until the tick has run the counter down to 0.
// A repeated global or team line is refused while the counter is not 0.
bool GameConnection::checkMessage(const char *text, U32 k)
{
   if(mChatMute)
      return false;
   std::string line = text ? text : "";
   if(line == mChatLastMessage && mChatLastKind >= k && k <= 1 && mChatTimer != 0)
      return false;
   mChatLastKind = k;
   mChatLastMessage = line;
   mChatTimer += 2000;
   if(mChatTimer <= 6000)
      return true;
   mChatTimer += 5000;
   mChatMute = true;
   return false;
}

void GameConnection::decreaseChatCounter(U32 ms)
{
   if(ms >= mChatTimer) {
      mChatTimer = 0;
      mChatMute = false;
   }
   else
      mChatTimer -= ms;
}

void GameConnection::requestAuthenticationVerification()
{
   ClientInfo *record = mClientInfo;
   if(!record || record->isAuthenticated() || !mServerGame || !record->getNeedToCheckAuthenticationWithMaster())
      return;
   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(mServerGame->getConnectionToMaster());
   if(!master || master->getConnectionState() != NetConnection::Connected)
      return;
   Vector<U8> id;
   const Nonce *nonce = record->getId();
   if(nonce->valid)
      for(U32 i = 0; i < Nonce::NonceSize; i++)
         id.push_back(nonce->data[i]);
   master->s2mRequestAuthentication(id, mClientNameNonUnique);
}

void GameConnection::sendLevelList()
{
   s2cAddLevel(StringTableEntry(""), LevelType(9));
   if(!mServerGame)
      return;
   for(const LevelInfo &info : mServerGame->getLevelInfos())
      s2cAddLevel(info.levelName, LevelType(U32(std::max(info.levelType, 0))));
}

// ---- messages ----------------------------------------------------------------------------------

namespace {

Vector<StringTableEntry> toVector(const std::vector<StringTableEntry> &list)
{
   Vector<StringTableEntry> v;
   for(const StringTableEntry &a : list)
      v.push_back(a);
   return v;
}

}  // namespace

void GameConnection::sendDisplayMessageE(U32 colorIndex, U32 soundIndex, const StringTableEntry &format,
                                         const std::vector<StringTableEntry> &arguments)
{
   s2cDisplayMessageE(ColorIndex(colorIndex), SoundIndex(soundIndex), format, toVector(arguments));
}

void GameConnection::sendTouchdownScored(U32 soundIndex, S32 team, const StringTableEntry &format,
                                         const std::vector<StringTableEntry> &arguments)
{
   s2cTouchdownScored(soundIndex, team, format, toVector(arguments));
}

void GameConnection::sendDisplayMessage(U32 colorIndex, U32 soundIndex, const StringTableEntry &message)
{
   s2cDisplayMessage(ColorIndex(colorIndex), SoundIndex(soundIndex), message);
}

void GameConnection::sendDisplayErrorMessage(const StringTableEntry &message)
{
   s2cDisplayErrorMessage(message);
}

std::string GameConnection::expandMessage(const char *format, const std::vector<StringTableEntry> &e,
                                          const std::vector<StringPtr> &s, const std::vector<S32> &i)
{
   std::string out;
   const size_t limit = MaxMessageTextLength;
   auto append = [&](const std::string &text) {
      for(char c : text) {
         if(out.size() >= limit)
            return;
         out += c;
      }
   };
   for(const char *p = format ? format : ""; *p && out.size() < limit; p++) {
      if(p[0] == '%' && (p[1] == 'e' || p[1] == 's' || p[1] == 'i') && p[2] >= '0' && p[2] <= '9') {
         size_t n = size_t(p[2] - '0');
         if(p[1] == 'e' && n < e.size())
            append(e[n].getString());
         else if(p[1] == 's' && n < s.size())
            append(s[n].getString());
         else if(p[1] == 'i' && n < i.size())
            append(intToString(i[n]));
         p += 2;
         continue;
      }
      out += *p;
   }
   return out;
}

void GameConnection::displayReceivedMessage(U32 color, U32 sound, const std::string &text)
{
   if(!mClientGame)
      return;
   mClientGame->displayMessage(messageColor(color), "%s", text.c_str());
   if(sound != U32(SoundProfile::None) && sound < U32(SoundProfile::Count))
      getObjectPresentation()->playEffect(SoundProfile(sound), 1);
}

// ================================================================================================
// The remote calls

#define ORV_GAME_RPC(name, args, argNames, guarantee, direction)                                                       \
   WEXOR_IMPLEMENT_RPC(GameConnection, name, args, argNames, GameGroupMask, guarantee, direction, 0)

// ---- suspension --------------------------------------------------------------------------------

ORV_GAME_RPC(c2sSuspendGame, (bool suspend), (suspend), GuaranteedOrdered, DirClientToServer)
{
   if(!mServerGame)
      return;
   if(suspend) {
      if(serverHumanCount() > 1)
         return;
      mServerGame->suspendGame(this);
   }
   else
      mServerGame->unsuspendGame(true);
}

ORV_GAME_RPC(s2cSuspendGame, (bool clockRuns), (clockRuns), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   mClientGame->setSuspended(true);
   mClientGame->setClockRunsWhileSuspended(clockRuns);
}

ORV_GAME_RPC(s2cUnsuspend, (), (), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   mClientGame->setSuspended(false);
   getObjectPresentation()->playEffect(SoundProfile::PlayerJoined, 1);
}

// ---- respawn delay -----------------------------------------------------------------------------

ORV_GAME_RPC(s2cPlayerSpawnDelayed, (), (), Guaranteed, DirServerToClient)
{
   if(mClientGame)
      mClientGame->setSpawnDelayed(true);
}

ORV_GAME_RPC(c2sPlayerSpawnUndelayed, (), (), Guaranteed, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   setIdleTime(0);
   record->setSpawnDelayed(false);
   mServerGame->unsuspendGame(false);
   if(GameType *gameType = getGameType(mServerGame))
      gameType->spawnShip(record);
}

ORV_GAME_RPC(c2sEngineerDeployObject, (DeployKind objectType), (objectType), GuaranteedOrdered, DirClientToServer)
{
   if(ClientInfo *record = mClientInfo)
      record->sEngineerDeployObject(U32(objectType));
}

// ---- rights and passwords (answers to the password calls) --------------------------------------

void GameConnection::submitPassword(const std::string &password)
{
   std::string digest = md5SaltedHash(password);
   c2sSubmitPassword(StringPtr(digest));
   mLastEnteredPassword = digest;
   mGotPermissionsReply = false;
   mWaitingForPermissionsReply = true;
}

// A submitted digest is compared with the digest of the password in effect; the server keeps only
// digests (an empty password grants nothing). Wrong tries are counted per connection.
ORV_GAME_RPC(c2sSubmitPassword, (StringPtr digest), (digest), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   std::string admin = mSettings ? mSettings->getAdminPassword() : std::string();
   std::string levelChange = mSettings ? mSettings->getLevelChangePassword() : std::string();
   const char *submitted = digest.getString();
   GameType *gameType = getGameType(mServerGame);

   if(!record->isAdmin() && !admin.empty() && admin == submitted) {
      logMessage(ServerFilter, "User [%s] granted admin permissions", record->getName().getString());
      mWrongPasswordCount = 0;
      record->setIsAdmin(true);
      if(!record->isLevelChanger()) {
         record->setIsLevelChanger(true);
         sendLevelList();
      }
      s2cSetIsAdmin(true);
      if(mSettings->getIniSettings()->allowAdminMapUpload)
         s2rSendableFlags(1);
      if(gameType)
         gameType->s2cClientBecameAdmin(record->getName());
      return;
   }
   if(!record->isLevelChanger() && !levelChange.empty() && levelChange == submitted) {
      logMessage(ServerFilter, "User [%s] granted level change permissions", record->getName().getString());
      mWrongPasswordCount = 0;
      record->setIsLevelChanger(true);
      s2cSetIsLevelChanger(true, true);
      sendLevelList();
      if(gameType)
         gameType->s2cClientBecameLevelChanger(record->getName());
      return;
   }
   s2cWrongPassword();
   logMessage(LogConnection, "%s - client \"%s\" provided incorrect password.", getNetAddressString().c_str(),
              record->getName().getString());
   if(++mWrongPasswordCount > MaxWrongPasswords)
      disconnect(ReasonTooManyWrongPasswords, "Too many wrong password");
}

ORV_GAME_RPC(c2sSetAuthenticated, (), (), Guaranteed, DirClientToServer)
{
   if(ClientInfo *record = mClientInfo) {
      record->setNeedToCheckAuthenticationWithMaster(true);
      requestAuthenticationVerification();
   }
}

ORV_GAME_RPC(s2cSetAuthenticated, (StringTableEntry name, bool authenticated, Int<32> badges),
             (name, authenticated, badges), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   if(ClientInfo *record = dynamic_cast<ClientInfo *>(mClientGame->findClientInfo(name)))
      record->setAuthenticated(authenticated, badges.value);
}

ORV_GAME_RPC(c2sSetParam, (StringPtr value, ParamKind kind), (value, kind), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record || !record->isAdmin() || !mSettings)
      return;
   setServerParameter(value.getString(), kind.value);
}

ORV_GAME_RPC(s2cSetIsAdmin, (bool granted), (granted), GuaranteedOrdered, DirServerToClient)
{
   ClientInfo *record = mClientInfo;
   if(!mClientGame || !record)
      return;
   record->setIsAdmin(granted);
   if(granted) {
      record->setIsLevelChanger(true);
      if(!mLastEnteredPassword.empty()) {
         saveDigest(SavedAdminPasswords, mServerName.getString(), mLastEnteredPassword);
         mLastEnteredPassword.clear();
      }
   }
   else
      forgetDigest(SavedAdminPasswords, mServerName.getString());
   mGotPermissionsReply = true;
   if(mWaitingForPermissionsReply)
      mClientGame->gotAdminPermissionsReply(granted);
}

ORV_GAME_RPC(s2cSetIsLevelChanger, (bool granted, bool notify), (granted, notify), GuaranteedOrdered, DirServerToClient)
{
   ClientInfo *record = mClientInfo;
   if(!mClientGame || !record)
      return;
   if(granted && !mLastEnteredPassword.empty()) {
      saveDigest(SavedLevelChangePasswords, mServerName.getString(), mLastEnteredPassword);
      mLastEnteredPassword.clear();
   }
   else if(!granted)
      forgetDigest(SavedLevelChangePasswords, mServerName.getString());
   if(record->isLevelChanger() && !granted)
      mClientGame->displayMessage(
         Color(1, 0, 0), "%s",
         "An admin has changed the level change password; you must enter the new password to change levels.");
   record->setIsLevelChanger(granted);
   mGotPermissionsReply = true;
   if(mWaitingForPermissionsReply && notify)
      mClientGame->gotLevelChangePermissionsReply(granted);
}

ORV_GAME_RPC(s2cWrongPassword, (), (), GuaranteedOrdered, DirServerToClient)
{
   if(mClientGame && mWaitingForPermissionsReply)
      mClientGame->gotWrongPassword();
}

ORV_GAME_RPC(s2cSetServerName, (StringTableEntry name), (name), GuaranteedOrdered, DirServerToClient)
{
   mServerName = name;
   ClientInfo *record = mClientInfo;
   if(!record || !name.getString()[0])
      return;
   // The digests that worked on a server of this name are submitted as stored.
   if(!record->isLevelChanger()) {
      std::string saved = settingsIniFile.getValue(SavedLevelChangePasswords, IniFile::cleanKey(name.getString()));
      if(!saved.empty()) {
         c2sSubmitPassword(StringPtr(saved));
         mWaitingForPermissionsReply = false;
      }
   }
   if(!record->isAdmin()) {
      std::string saved = settingsIniFile.getValue(SavedAdminPasswords, IniFile::cleanKey(name.getString()));
      if(!saved.empty()) {
         c2sSubmitPassword(StringPtr(saved));
         mWaitingForPermissionsReply = false;
      }
   }
}

// ---- server parameters -------------------------------------------------------------------------

namespace {

struct ServerParameter {
   const char *logName;
   const char *hostKey;  ///< the [Host] key, or null
   bool emptyAllowed;
   const char *message;
   const char *clearedMessage;
};

const ServerParameter ServerParameters[GameConnection::ServerParamCount] = {
   {"level change password", "LevelChangePassword", true, "Level change password changed",
    "Level change password cleared -- anyone can change levels"},
   {"admin password", "AdminPassword", false, "Admin password changed", nullptr},
   {"server password", "ServerPassword", true, "Server password changed -- only players with the password can connect",
    "Server password cleared -- anyone can connect"},
   {"server name", "ServerName", false, "Server name changed", nullptr},
   {"server description", "ServerDescription", false, "Server description changed", nullptr},
   {"leveldir param", nullptr, false, "Level folder changed", nullptr},
   {nullptr, nullptr, true, "Level added to skip list; level will stay in rotation until server restarted", nullptr},
};

}  // namespace

void GameConnection::setServerParameter(const std::string &value, U32 kind)
{
   ClientInfo *record = mClientInfo;
   if(kind >= ServerParamCount || !record || !mServerGame || !mSettings)
      return;  // kind 7 names no parameter
   const ServerParameter &param = ServerParameters[kind];
   if(value.empty() && !param.emptyAllowed)
      return;

   const char *who = record->getName().getString();
   std::string currentLevel = mServerGame->getCurrentLevelFileName();
   if(kind == ParamSkipLevel)
      logMessage(ServerFilter, "User [%s] added level [%s] to server skip list", who, currentLevel.c_str());
   else
      logMessage(ServerFilter, "User [%s] %s to [%s]", who, value.empty() ? "cleared" : "changed", param.logName);

   if(kind == ParamLevelFolder) {
      changeLevelFolder(value);
      return;
   }

   if(kind == ParamSkipLevel) {
      std::vector<std::string> &skipList = mSettings->getLevelSkipList();
      std::string key = currentLevel;
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      if(!key.empty() && std::find(skipList.begin(), skipList.end(), key) == skipList.end())
         skipList.push_back(key);
      writeLevelSkipListSection(skipList);
      settingsIniFile.writeFile();
   }
   else {
      MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(mServerGame->getConnectionToMaster());
      std::string stored = value;  // passwords are kept, and stored, only as their digests
      switch(kind) {
         case ParamLevelChangePassword:
            mSettings->setLevelChangePassword(value, true);
            stored = mSettings->getLevelChangePassword();
            break;
         case ParamAdminPassword:
            mSettings->setAdminPassword(value, true);
            stored = mSettings->getAdminPassword();
            break;
         case ParamServerPassword:
            mSettings->setServerPassword(value, true);
            stored = mSettings->getServerPassword();
            break;
         case ParamServerName:
            mSettings->setHostName(value, true);
            stored = mSettings->getHostName();
            if(master)
               master->s2mChangeName(StringTableEntry(stored));
            break;
         case ParamServerDescription:
            mSettings->setHostDescr(value, true);
            stored = mSettings->getHostDescr();
            if(master)
               master->s2mServerDescription(StringTableEntry(stored));
            break;
      }
      settingsIniFile.setValue("Host", param.hostKey, stored, true);
      settingsIniFile.writeFile();
   }

   // Who may change levels now, and the name the players see.
   for(S32 i = 0; i < mServerGame->getClientCount(); i++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(i));
      if(!client)
         continue;
      GameConnection *connection = client->getGameConnection();
      if(kind == ParamLevelChangePassword && !value.empty() && client->isLevelChanger() && !client->isAdmin()) {
         client->setIsLevelChanger(false);
         if(connection)
            connection->s2cSetIsLevelChanger(false, false);
      }
      else if(kind == ParamLevelChangePassword && value.empty() && !client->isLevelChanger()) {
         client->setIsLevelChanger(true);
         if(connection) {
            connection->sendLevelList();
            connection->s2cSetIsLevelChanger(true, false);
         }
      }
      else if(kind == ParamServerName && connection)
         connection->s2cSetServerName(StringTableEntry(mSettings->getHostName()));
   }

   const char *message = value.empty() && param.clearedMessage ? param.clearedMessage : param.message;
   s2cDisplayMessage(ColorIndex(1), SoundIndex(1), StringTableEntry(message));
}

void GameConnection::changeLevelFolder(const std::string &value)
{
   // The folder from the peer is a name, never a path: it is looked up where level folders are
   // (the working folder, the root data folder's "levels" folder, the root data folder).
   FolderManager *folders = mSettings->getFolderManager();
   std::string folder = isBareFileName(value) ? folders->resolveLevelDir(value) : std::string();
   if(!folder.empty() && folder == folders->levelDir) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Specified folder is already the current level folder"));
      return;
   }
   if(folder.empty() || !isFolder(folder)) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Could not find specified folder"));
      return;
   }
   std::vector<std::string> names = mSettings->getLevelListFromFolder(folder);
   if(names.empty()) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Specified folder contains no levels"));
      return;
   }
   std::vector<LevelInfo> infos;
   for(const std::string &name : names) {
      LevelInfo info;
      info.levelFileName = StringTableEntry(name);
      if(mServerGame->readLevelInfo(info, joinDirectory(folder, name)))
         infos.push_back(info);
   }
   if(infos.empty()) {
      s2cDisplayErrorMessage(
         StringTableEntry("!!! Specified folder contains no valid levels.  See server log for details."));
      return;
   }

   mServerGame->replaceLevelInfos(infos);
   folders->levelDir = folder;
   for(S32 i = 0; i < mServerGame->getClientCount(); i++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(i));
      GameConnection *connection = client ? client->getGameConnection() : nullptr;
      if(connection && client->isLevelChanger())
         connection->sendLevelList();
   }
   s2cDisplayMessage(ColorIndex(4), SoundIndex(1), StringTableEntry("Level folder changed"));
}

// ---- commander map and loadouts ----------------------------------------------------------------

ORV_GAME_RPC(c2sRequestCommanderMap, (), (), GuaranteedOrdered, DirClientToServer)
{
   setInCommanderMap(true);
}

ORV_GAME_RPC(c2sReleaseCommanderMap, (), (), GuaranteedOrdered, DirClientToServer)
{
   setInCommanderMap(false);
}

ORV_GAME_RPC(c2sRequestLoadout, (Vector<U8> loadout), (loadout), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   std::vector<U8> list;
   for(U32 i = 0; i < loadout.size(); i++)
      list.push_back(loadout[i]);
   record->requestLoadout(list);
}

// ---- messages ----------------------------------------------------------------------------------

ORV_GAME_RPC(s2cDisplayMessageESI,
             (ColorIndex color, SoundIndex sound, StringTableEntry format, Vector<StringTableEntry> e,
              Vector<StringPtr> s, Vector<S32> i),
             (color, sound, format, e, s, i), GuaranteedOrdered, DirServerToClient)
{
   std::vector<StringPtr> texts;
   for(U32 k = 0; k < s.size(); k++)
      texts.push_back(s[k]);
   std::vector<S32> numbers;
   for(U32 k = 0; k < i.size(); k++)
      numbers.push_back(i[k]);
   displayReceivedMessage(color, sound, expandMessage(format.getString(), toList(e), texts, numbers));
}

ORV_GAME_RPC(s2cDisplayMessageE,
             (ColorIndex color, SoundIndex sound, StringTableEntry format, Vector<StringTableEntry> e),
             (color, sound, format, e), GuaranteedOrdered, DirServerToClient)
{
   displayReceivedMessage(color, sound, expandMessage(format.getString(), toList(e), {}, {}));
}

ORV_GAME_RPC(s2cTouchdownScored, (U32 sound, S32 team, StringTableEntry format, Vector<StringTableEntry> e),
             (sound, team, format, e), GuaranteedOrdered, DirServerToClient)
{
   displayReceivedMessage(6, sound, expandMessage(format.getString(), toList(e), {}, {}));
   if(GameType *gameType = getGameType(mClientGame))
      gameType->onTouchdown(team);
}

ORV_GAME_RPC(s2cDisplayMessage, (ColorIndex color, SoundIndex sound, StringTableEntry message), (color, sound, message),
             GuaranteedOrdered, DirServerToClient)
{
   displayReceivedMessage(color, sound, message.getString());
}

ORV_GAME_RPC(s2cDisplayErrorMessage, (StringTableEntry message), (message), GuaranteedOrdered, DirServerToClient)
{
   if(mClientGame)
      mClientGame->displayErrorMessage("%s", message.getString());
}

ORV_GAME_RPC(s2cDisplayMessageBox,
             (StringTableEntry title, StringTableEntry instruction, Vector<StringTableEntry> lines),
             (title, instruction, lines), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   std::vector<std::string> texts;
   for(U32 k = 0; k < lines.size(); k++)
      texts.push_back(lines[k].getString());
   mClientGame->displayMessageBox(title.getString(), instruction.getString(), texts);
}

// ---- level list and level change ---------------------------------------------------------------

ORV_GAME_RPC(s2cAddLevel, (StringTableEntry levelName, LevelType gameType), (levelName, gameType), GuaranteedOrdered,
             DirServerToClient)
{
   if(gameType.value == 9) {
      mLevelInfos.clear();
      return;
   }
   LevelInfo info;
   info.levelName = levelName;
   info.levelType = S32(gameType.value);
   mLevelInfos.push_back(info);
}

ORV_GAME_RPC(s2cRemoveLevel, (S32 index), (index), GuaranteedOrdered, DirServerToClient)
{
   if(index < 0)
      mLevelInfos.clear();
   else if(size_t(index) < mLevelInfos.size())
      mLevelInfos.erase(mLevelInfos.begin() + index);
}

ORV_GAME_RPC(c2sRequestLevelChange, (S32 index, bool relative), (index, relative), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record || !record->isLevelChanger())
      return;

   // A vote decides when others play and no level-change password guards the change; a vote that
   // cannot start because voting is off changes the level at once.
   if(!record->isAdmin() && mSettings && mSettings->getLevelChangePassword().empty() && serverHumanCount() > 1)
      if(mServerGame->startVote(ServerGame::VoteType::ChangeLevel, record, index))
         return;

   S32 levels = mServerGame->getLevelCount();
   const char *message;
   if(relative) {
      index = levels ? (mServerGame->getCurrentLevelIndex() + index) % levels : 0;
      message = "%e0 changed the level to %e1.";
   }
   else if(index == ServerGame::ReplayLevel)
      message = "%e0 restarted the current level.";
   else
      message = "%e0 changed the level to %e1.";

   std::vector<StringTableEntry> arguments;
   arguments.push_back(record->getName());
   arguments.push_back(mServerGame->getLevelNameFromIndex(index));

   mServerGame->cycleLevel(index);
   if(GameRules *gameType = mServerGame->getGameType())
      gameType->broadcastMessage(5, 1, StringTableEntry(message), arguments);
}

// ---- shutdown ----------------------------------------------------------------------------------

ORV_GAME_RPC(c2sRequestShutdown, (U16 seconds, StringPtr reason), (seconds, reason), GuaranteedOrdered,
             DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record || !record->isAdmin())
      return;
   logMessage(ServerFilter, "User [%s] requested shutdown in %d seconds [%s]", record->getName().getString(),
              int(seconds), reason.getString());
   mServerGame->setShutdownState(true, seconds, this, reason.getString());
   for(S32 k = 0; k < mServerGame->getClientCount(); k++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(k));
      if(GameConnection *connection = client ? client->getGameConnection() : nullptr)
         connection->s2cInitiateShutdown(seconds, record->getName(), reason, connection == this);
   }
}

ORV_GAME_RPC(c2sRequestCancelShutdown, (), (), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record || !record->isAdmin())
      return;
   logMessage(ServerFilter, "User %s canceled shutdown", record->getName().getString());
   for(S32 k = 0; k < mServerGame->getClientCount(); k++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(k));
      GameConnection *connection = client ? client->getGameConnection() : nullptr;
      if(connection && connection != this)
         connection->s2cCancelShutdown();
   }
   mServerGame->setShutdownState(false, 0, nullptr, "");
}

ORV_GAME_RPC(s2cInitiateShutdown, (U16 seconds, StringTableEntry name, StringPtr reason, bool originator),
             (seconds, name, reason, originator), GuaranteedOrdered, DirServerToClient)
{
   if(mClientGame)
      mClientGame->getServices()->showShutdownNotice(name.getString(), reason.getString(), originator,
                                                     U32(seconds) * 1000);
}

ORV_GAME_RPC(s2cCancelShutdown, (), (), GuaranteedOrdered, DirServerToClient)
{
   if(mClientGame)
      mClientGame->getServices()->cancelShutdownNotice();
}

// ---- busy, alerts, renaming --------------------------------------------------------------------

ORV_GAME_RPC(s2cSetIsBusy, (StringTableEntry name, bool busy), (name, busy), Guaranteed, DirServerToClient)
{
   if(!mClientGame)
      return;
   if(ClientInfo *record = dynamic_cast<ClientInfo *>(mClientGame->findClientInfo(name)))
      record->setIsBusy(busy);
}

ORV_GAME_RPC(c2sSetIsBusy, (bool busy), (busy), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record || busy == record->isBusy())
      return;
   for(S32 k = 0; k < mServerGame->getClientCount(); k++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(k));
      if(!client || client->isRobot())
         continue;
      if(GameConnection *connection = client->getGameConnection())
         connection->s2cSetIsBusy(record->getName(), busy);
   }
   record->setIsBusy(busy);
}

ORV_GAME_RPC(c2sSetServerAlertVolume, (S8 volume), (volume), GuaranteedOrdered, DirClientToServer)
{
   (void)volume;  // accepted and ignored
}

ORV_GAME_RPC(c2sRenameClient, (StringTableEntry newName), (newName), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   StringTableEntry oldName = record->getName();
   // A renamed player's name is cleaned as a connect name is (it reaches logs and clients).
   std::string cleaned = cleanName(newName.getString());
   record->setName(StringTableEntry(""));
   std::string unique = mServerGame->makeUniqueName(cleaned.c_str());
   record->setName(oldName);

   mClientNameNonUnique = StringTableEntry(cleaned);
   record->setAuthenticated(false, 0);
   record->setNeedToCheckAuthenticationWithMaster(false);

   if(unique != oldName.getString()) {
      if(GameType *gameType = getGameType(mServerGame))
         gameType->renameClient(record, StringTableEntry(unique));
      else
         record->setName(StringTableEntry(unique));
   }
}

// ---- level transfer and voice ------------------------------------------------------------------

ORV_GAME_RPC(c2sRequestCurrentLevel, (), (), GuaranteedOrdered, DirClientToServer)
{
   if(!mServerGame || !mSettings)
      return;
   if(!mSettings->getIniSettings()->allowGetMap) {
      s2rCommandComplete(Status(DownloadDisabled));
      return;
   }
   // This connection's own sender: downloads of several players never mix.
   const std::string name = mServerGame->getCurrentLevelFileName();
   FileSender::Status status =
      mFileSender.initialize(this, *mSettings->getFolderManager(), name, ResourceType::Level, true);
   if(status != FileSender::Status::Ready) {
      logMessage(LogError, "%s", FileSender::statusText(status, name).c_str());
      s2rCommandComplete(Status(DownloadNotStarted));
   }
   // The server tick sends one line a tick from here on.
}

ORV_GAME_RPC(s2rSendableFlags, (U8 flags), (flags), Guaranteed, DirAny)
{
   mSendableFlags = flags;
}

ORV_GAME_RPC(s2rSendDataParts, (U8 part, ByteBufferPtr data), (part, data), GuaranteedOrdered, DirAny)
{
   ClientInfo *record = mClientInfo;
   const IniSettings *ini = mSettings ? mSettings->getIniSettings() : nullptr;
   if(isInitiator() || !mServerGame || !record || !ini || !(ini->allowMapUpload || record->isAdmin()))
      return;
   if(data)
      collectTransferPiece(reinterpret_cast<const char *>(data->getBuffer()), data->getBufferSize());
   else if(!mHasTransferBuffer) {
      mHasTransferBuffer = true;
      mTransferBuffer.clear();
   }
   if(part == 0)
      return;
   if(part == 1 && (ini->allowMapUpload || (ini->allowAdminMapUpload && record->isAdmin())) && !mTransferBuffer.empty())
      processUploadedLevel();
   mHasTransferBuffer = false;
   mTransferBuffer.clear();
}

ORV_GAME_RPC(s2rVoiceChatEnable, (bool enabled), (enabled), GuaranteedOrdered, DirAny)
{
   setVoiceChatEnabled(enabled);
}

ORV_GAME_RPC(s2rSendLine, (StringPtr line), (line), GuaranteedOrdered, DirAny)
{
   if(!isInitiator())
      return;
   const char *text = line.getString();
   collectTransferPiece(text, strlen(text));
}

ORV_GAME_RPC(s2rCommandComplete, (Status status), (status), GuaranteedOrdered, DirAny)
{
   if(!isInitiator() || !mClientGame)
      return;
   const std::string fileName = mClientGame->getRemoteLevelDownloadFilename();
   const std::string folder = mSettings ? mSettings->getFolderManager()->levelDir : std::string();
   const std::string path = joinDirectory(folder, fileName);
   bool tooBig = mTransferBuffer.size() > FileSender::MaxFileSize;
   if(!path.empty()) {
      if(status.value == DownloadDisabled)
         mClientGame->displayErrorMessage("%s", "!!! Getmap command is disabled on this server");
      else if(status.value != DownloadDone || !mHasTransferBuffer || tooBig)
         mClientGame->displayErrorMessage("%s", "Error downloading level");
      else {
         // Written whole or not at all: an existing file is replaced only by a complete one.
         std::string error;
         if(!replaceFile(path, mTransferBuffer, 0644, &error)) {
            logMessageAll("Problem opening file %s for writing", path.c_str());
            mClientGame->displayErrorMessage("!!! Problem opening file %s for writing", path.c_str());
         }
         else
            mClientGame->displaySuccessMessage("Level downloaded to %s", fileName.c_str());
      }
   }
   mHasTransferBuffer = false;
   mTransferBuffer.clear();
}

// ---- level upload ------------------------------------------------------------------------------

void GameConnection::collectTransferPiece(const char *data, size_t size)
{
   if(!mHasTransferBuffer) {
      mHasTransferBuffer = true;
      mTransferBuffer.assign(data, size);
      return;
   }
   // Past the largest file a sender sends nothing more is kept; the transfer is then refused.
   if(mTransferBuffer.size() <= FileSender::MaxFileSize)
      mTransferBuffer.append(data, size);
}

bool GameConnection::uploadLevel(const std::string &path)
{
   std::FILE *file = openFileForReading(path);
   if(!file)
      return false;
   for(;;) {
      ByteBufferPtr part = new ByteBuffer(UploadPartSize);
      size_t got = std::fread(part->getBuffer(), 1, UploadPartSize, file);
      if(got < UploadPartSize)
         part->resize(U32(got));
      bool last = got < UploadPartSize;
      s2rSendDataParts(U8(last ? 1 : 0), part);
      if(last)
         break;
   }
   std::fclose(file);
   return true;
}

namespace {

/// The level generator a level's "Script" line names, when it is not a bare file name; "" else.
std::string scriptWithPath(const std::string &levelText)
{
   size_t pos = 0;
   while(pos < levelText.size()) {
      size_t end = levelText.find('\n', pos);
      if(end == std::string::npos)
         end = levelText.size();
      std::vector<std::string> words = parseQuotedWords(levelText.substr(pos, end - pos));
      pos = end + 1;
      if(words.size() >= 2 && words[0] == "Script" && !isBareFileName(words[1]))
         return words[1];
   }
   return std::string();
}

}  // namespace

void GameConnection::processUploadedLevel()
{
   if(mTransferBuffer.size() > FileSender::MaxFileSize) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- the level is too big"));
      return;
   }
   // Level generators are looked up by name in the server's own folders: a level that names one
   // with a folder is refused.
   if(!scriptWithPath(mTransferBuffer).empty()) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- the level's Script line must name a file "
                                              "without a folder"));
      return;
   }

   LevelInfo info;
   info.levelFileName = StringTableEntry("Transmitted Level");
   mServerGame->readLevelInfoFromText(info, mTransferBuffer);
   std::string fileName = "upload_" + makeFilenameFromString(info.levelName.getString()) + ".level";
   if(fileName.size() > MaxUploadFileName)
      fileName.resize(MaxUploadFileName);
   const std::string path = joinDirectory(mSettings->getFolderManager()->levelDir, fileName);

   std::string error;
   if(!replaceFile(path, mTransferBuffer, 0644, &error)) {
      logMessage(LogError, "%s", error.c_str());
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- server can't write file"));
      return;
   }
   logMessage(ServerFilter, "%s %s Uploaded %s", getAddressForLog().c_str(), mClientInfo->getName().getString(),
              fileName.c_str());
   S32 index = mServerGame->addLevelInfo(fileName, info);
   c2sRequestLevelChange_receive(index, false);
}

}  // namespace Orv
