// The game connection's core: construction and the end of a connection, the connect request and
// its accept (the server's admission checks), establishment on both ends, connection rates,
// chat flood control, the verified-name check with the master and the level list a level changer
// receives. The remote calls live beside it by concern: GameConnectionMessages.cpp,
// GameConnectionPlay.cpp, GameConnectionAdmin.cpp and GameConnectionTransfer.cpp.
#include "multiplayer/GameConnection.h"

#include "config/SettingsFile.h"

#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/Md5.h"
#include "core/ScriptEvents.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/MasterServerConnection.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "net/NetInterface.h"
#include "net/platform/Platform.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_NETCONNECTION(GameConnection, true)

namespace {

const char *const SavedServerPasswords = "SavedServerPasswords";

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
      // The lag is capped at 1000 and split over the two directions so that the halves add up to
      // the whole: 75 becomes 38 and 37. The loss applies in full to each direction.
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
   if(record && !record->isRobot() && !mJoinRefused)   // a refused join was logged as such
      logMessage(LogConnection, "%s - client \"%s\" disconnected.", getNetAddressString().c_str(),
                 record->getName().getString());

   // The server game remembers which connection suspended it, so it is told while that pointer can
   // still be compared with this one.
   if(mServerGame && mServerGame->getSuspendor() == this)
      mServerGame->suspenderLeftGame();
   // The flag is set only when the server side has finished adding the player, so a "quit" line is
   // logged only for a connection whose join time was set.
   if(mAcheivedConnection) {
      double seconds = difftime(std::time(nullptr), mJoinTime);
      logMessage(ServerFilter, "%s [%s] quit [%s] (%.2lf secs)", record ? record->getName().getString() : "",
                 getAddressForLog().c_str(), getDateTimeString().c_str(), seconds);
   }
   // The record may already point to another connection; only a link back to this one is cleared.
   if(record && record->getGameConnection() == this)
      record->setConnection(nullptr);
   // Drops the sender's pointer to this connection and marks it done, which also takes it off the
   // count of busy senders.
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
   // A connection that has received no packet yet, or has no interface, does not count as lost.
   // The difference is unsigned, so it stays right when the clock wraps round.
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
   // The cut comes before the trimming, so leading spaces use up part of the allowed length. Only
   // spaces are trimmed; a tab at either end becomes an X like other control characters. For
   // example, two spaces followed by Al"b gives AlXb, and a name of spaces alone gives the empty
   // text. Bytes above 126 are replaced one by one, so a two-byte UTF-8 letter turns into XX.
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
   // The order on the wire is the parent's part, version, password digest, name, id and the
   // authentication claim. readConnectRequest reads the same fields in the same order, so a change
   // to one needs the same change to the other.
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
      // The setting is sent as it stands because readConnectRequest compares the received text
      // with this same setting.
      digest = localGame->getSettings()->getServerPassword();
      if(digest.empty())
         digest = md5SaltedHash("");
   }
   else {
      std::string server = mClientGame ? mClientGame->getRequestedServerName() : std::string();
      std::string saved = server.empty() ? std::string() : settingsIniFile.getValue(SavedServerPasswords, server);
      if(!saved.empty())
         digest = isPasswordDigest(saved) ? saved : md5SaltedHash(saved);  // in clear: an older version's
      else
         digest = mClientGame ? mClientGame->getHashedServerPassword() : md5SaltedHash("");
   }

   ClientInfo *record = mClientInfo;
   stream->writeString(digest.c_str(), BitStream::MaxStringLength);
   stream->writeString(record ? record->getName().getString() : "Chump", BitStream::MaxStringLength);
   // Without a client record a default id and a false claim are still written, so that the layout
   // of the request does not change.
   Nonce id;
   if(record)
      id = *record->getId();
   id.write(stream);
   stream->writeFlag(record && record->isAuthenticated());
}

bool GameConnection::readConnectRequest(BitStream *stream, U32 &reason)
{
   // Fills in the server side of the connection and then admits or refuses the player. The checks
   // run in the order password, recent kick, full server, ban, and the first that fails decides
   // the reason the client gets. The player is not added to the game here but in onConnected.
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

   // The password, then the name asked for: both are read before anything is refused, so that
   // a refusal can be logged with the name.
   char password[BitStream::StringBufferSize];
   stream->readString(password);
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   if(!stream->isValid())
      return false;
   std::string name = cleanName(buffer);

   std::string serverPassword = mSettings ? mSettings->getServerPassword() : std::string();
   // With no server password set, the throttle and the comparison are both skipped and whatever
   // the client sent is ignored.
   if(!serverPassword.empty()) {
      // Counted by host over every connection: a guesser gains nothing by connecting again.
      PasswordThrottle &throttle = serverGame->getPasswordThrottle();
      // The throttle is asked before the comparison, so while a host is held back even the right
      // password is refused, and the attempt is not noted as a result.
      if(!throttle.allows(getNetAddress(), serverGame->getPasswordClock()))
         return refuseJoin(name, ReasonNeedServerPassword, reason, "password attempts held back");
      bool right = !compareIgnoringCase(password, serverPassword.c_str());
      // A request with the empty password is the first step of a player who has yet to type it.
      if(right || compareIgnoringCase(password, md5SaltedHash("").c_str()))
         serverGame->notePasswordResult(getNetAddress(), right, "server password");
      if(!right)
         return refuseJoin(name, ReasonNeedServerPassword, reason);
   }

   BanChecks *bans = serverGame->getBanChecks();
   if(bans->isKickedHost(getNetAddress()))
      return refuseJoin(name, ReasonKickedByAdmin, reason);
   // This player is not in the count yet: with a maximum of 8, the request is accepted at 7
   // players and refused at 8.
   if(mSettings && serverGame->getPlayerCount() >= S32(mSettings->getMaxPlayers()))
      return refuseJoin(name, ReasonServerFull, reason);

   // The record gets a name no other player has, while the cleaned name as asked for is kept for
   // the master, which is asked about that one.
   record->setName(StringTableEntry(serverGame->makeUniqueName(name.c_str())));
   mClientNameNonUnique = StringTableEntry(name);

   record->getId()->read(stream);
   bool claim = stream->readFlag();
   if(!stream->isValid())
      return false;

   // The ban check needs the claim flag, so it has to wait until the id and the flag have been
   // read and the stream is known to be valid.
   if(bans->isBanned(getNetAddress(), name, claim))
      return refuseJoin(name, ReasonBanned, reason);

   // The claim does not authenticate anyone; it only marks the record as needing the master's
   // answer. The mark must be set before the request below, which returns at once without it.
   record->setNeedToCheckAuthenticationWithMaster(claim);
   requestAuthenticationVerification();
   return true;
}

bool GameConnection::refuseJoin(const std::string &name, U32 code, U32 &reason, const char *why)
{
   // The caller gives its own text when the code alone would mislead the log: a held-back attempt
   // has the same code as a wrong password. The client gets only the code.
   if(!why)
      why = code == ReasonNeedServerPassword ? "wrong or missing server password"
      : code == ReasonKickedByAdmin                  ? "kicked by an admin a short while ago"
      : code == ReasonServerFull                     ? "the server is full"
      : code == ReasonBanned                         ? "banned"
                                                     : "refused";
   logMessage(LogConnection | ServerFilter, "%s - client \"%s\" refused: %s", getNetAddressString().c_str(),
              name.c_str(), why);
   // Keeps the destructor from logging a disconnect for a player who never got in. The result is
   // always false, so readConnectRequest can return it directly.
   mJoinRefused = true;
   reason = code;
   return false;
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
   // Runs on both ends: the initiator's part returns early, and the rest is for the server.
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
         // A password saved in clear is replaced by its digest once it has been accepted.
         const std::string saved =
            server.empty() ? std::string() : settingsIniFile.getValue(SavedServerPasswords, server);
         // Three cases: nothing saved stores the digest of what the player typed, a password in
         // clear is replaced by its digest, and a saved digest is left alone. This waits until the
         // connection stands, so a refused password is not stored.
         if(!server.empty() && saved.empty())
            settingsIniFile.setValue(SavedServerPasswords, server, mClientGame->getHashedServerPassword());
         else if(!server.empty() && !isPasswordDigest(saved))
            settingsIniFile.setValue(SavedServerPasswords, server, md5SaltedHash(saved));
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
   // The player is added before the join event fires, and onConnectionEnded fires the leave event
   // before removing the player, so script handlers for both run while the player is in the game.
   mServerGame->addClient(record);
   setGhostFrom(true);
   activateGhosting();
   s2cSetServerName(StringTableEntry(mSettings ? mSettings->getHostName() : std::string()));
   mJoinTime = std::time(nullptr);
   mAcheivedConnection = true;
   mServerGame->getScriptEvents()->firePlayerEvent(ScriptEventType::PlayerJoinedEvent, record);

   // Without a level change password every player may change levels, so the right and the level
   // list are given at once.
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
      mServerGame->getScriptEvents()->firePlayerEvent(ScriptEventType::PlayerLeftEvent, mClientInfo);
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
      mClientGame->getGameScreen()->closeHelper();
   }
}

// ---- rates, flood control, name verification, level list ---------------------------------------

void GameConnection::setConnectionSpeed(S32 speed)
{
   // Values outside -2 to 1 fall into the end steps: -7 gives 80 ms and 800 bytes a second, 5
   // gives 20 ms and 65535. The same pair is used for both directions.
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
namespace {

/// One more line on a flood counter: it passes while the counter is at most 6000 and mutes past it.
bool countAgainstFlood(U32 &counter, bool &mute)
{
   // Starting from 0, three quick lines bring the counter to 2000, 4000 and 6000 and pass. The
   // fourth makes 8000, is refused, and leaves 13000 to run down.
   counter += 2000;
   if(counter <= 6000)
      return true;
   counter += 5000;
   mute = true;
   return false;
}

void runFloodCounterDown(U32 &counter, bool &mute, U32 ms)
{
   // The comparison keeps the unsigned counter from wrapping below 0. A mute ends only at 0, not
   // when the counter drops back under 6000.
   if(ms >= counter) {
      counter = 0;
      mute = false;
   }
   else
      counter -= ms;
}

}  // namespace

bool GameConnection::checkMessage(const char *text, U32 k)
{
   // Lines refused during a mute add nothing to the counter, so going on typing does not make the
   // mute longer.
   if(mChatMute)
      return false;
   std::string line = text ? text : "";
   // A repeat is refused without being counted. The kind matters: the same text sent with k 0
   // after 1 is a repeat, but with k 1 after 0 it is not.
   if(line == mChatLastMessage && mChatLastKind >= k && k <= 1 && mChatTimer != 0)
      return false;
   mChatLastKind = k;
   mChatLastMessage = line;
   return countAgainstFlood(mChatTimer, mChatMute);
}

// 3,000 renames in one burst once wrote 3,000 log lines and sent 3,000 broadcasts.
bool GameConnection::checkStatusChange()
{
   // The mute is tested first, so changes tried during it are not counted.
   return !mStatusMute && countAgainstFlood(mStatusTimer, mStatusMute);
}

void GameConnection::decreaseChatCounter(U32 ms)
{
   runFloodCounterDown(mChatTimer, mChatMute, ms);
   runFloodCounterDown(mStatusTimer, mStatusMute, ms);
   // The last busy flag held back is the player's state: it goes out once the counter allows.
   if(mHeldBusy >= 0 && !mStatusMute && checkStatusChange()) {
      bool busy = mHeldBusy == 1;
      mHeldBusy = -1;
      applyBusy(busy);
   }
}

void GameConnection::requestAuthenticationVerification()
{
   // Does nothing unless the player claims a verified name that is still unconfirmed and the
   // master connection is up. No retry is set up here when the master is not connected.
   ClientInfo *record = mClientInfo;
   if(!record || record->isAuthenticated() || !mServerGame || !record->getNeedToCheckAuthenticationWithMaster())
      return;
   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(mServerGame->getConnectionToMaster());
   if(!master || master->getConnectionState() != NetConnection::Connected)
      return;
   // An invalid id is sent as an empty list rather than as its raw bytes.
   Vector<U8> id;
   const Nonce *nonce = record->getId();
   if(nonce->valid)
      for(U32 i = 0; i < Nonce::NonceSize; i++)
         id.push_back(nonce->data[i]);
   master->s2mRequestAuthentication(id, mClientNameNonUnique);
}

void GameConnection::retryAuthenticationLater()
{
   mAuthenticationRetryTime = AuthenticationRetryMs;
   mAuthenticationAttempts++;
}

void GameConnection::updateAuthenticationTimer(U32 ms)
{
   // A time of 0 means that no retry is waiting. With 100 left and ticks of 30, the time goes to
   // 70, 40 and 10, and the fourth tick asks the master again.
   if(mAuthenticationRetryTime == 0)
      return;
   if(ms < mAuthenticationRetryTime) {
      mAuthenticationRetryTime -= ms;
      return;
   }
   // Cleared before asking, so one call to retryAuthenticationLater leads to one new request.
   mAuthenticationRetryTime = 0;
   requestAuthenticationVerification();
}

void GameConnection::sendLevelList()
{
   // The entry with the empty name goes out first, even when there is no server game and no level
   // follows.
   s2cAddLevel(StringTableEntry(""), LevelType(9));
   if(!mServerGame)
      return;
   // A negative level type is raised to 0 before the conversion to unsigned, where -1 would become
   // 4,294,967,295.
   for(const LevelInfo &info : mServerGame->getLevelInfos())
      s2cAddLevel(info.levelName, LevelType(U32(std::max(info.levelType, 0))));
}

}  // namespace Orv
