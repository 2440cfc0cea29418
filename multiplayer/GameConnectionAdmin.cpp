// The game connection's rights and what they run: passwords submitted and answered (the digests
// that worked saved per server name and submitted again on arrival), the server parameters an
// administrator changes (passwords, name, description, skip list, level folder), the level list
// and level changes, and shutdowns. A call from a sender without the right changes nothing.
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameConnectionRpc.h"

#include "config/SettingsFile.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/Md5.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/MasterServerConnection.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace Orv {

using namespace Wexor;

namespace {

// Client-side settings sections, keyed by the cleaned server name. s2cSetServerName reads back
// what saveDigest writes here, so renaming a section leaves the digests already stored under the
// old one unread.
const char *const SavedAdminPasswords = "SavedAdminPasswords";
const char *const SavedLevelChangePasswords = "SavedLevelChangePasswords";

/// A digest that worked on the named server, kept in the settings held in memory (the next
/// settings write stores it).
void saveDigest(const char *section, const std::string &serverName, const std::string &digest)
{
   // Until the server has sent its name there is nothing to file the digest under, so it is
   // dropped. The key goes through IniFile::cleanKey here, in forgetDigest and in the lookup; all
   // three must agree or a stored digest is never found.
   if(!serverName.empty())
      settingsIniFile.setValue(section, IniFile::cleanKey(serverName), digest, true);
}

// Runs when the server reports a right as not granted, so that the stored digest is not submitted
// again at the next arrival.
void forgetDigest(const char *section, const std::string &serverName)
{
   if(!serverName.empty())
      settingsIniFile.deleteValue(section, IniFile::cleanKey(serverName));
}

}  // namespace

// ---- rights and passwords (answers to the password calls) --------------------------------------

void GameConnection::submitPassword(const std::string &password)
{
   // Only the digest leaves this method, and only the digest is remembered. It stays in
   // mLastEnteredPassword until a grant arrives, because the kind of grant is what tells whether
   // it was the admin or the level-change password and so which section it belongs in.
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
   // Without settings both digests are empty, and an empty one matches nothing below, so every
   // submission then ends as a wrong password.
   std::string admin = mSettings ? mSettings->getAdminPassword() : std::string();
   std::string levelChange = mSettings ? mSettings->getLevelChangePassword() : std::string();
   const char *submitted = digest.getString();
   GameType *gameType = getGameType(mServerGame);

   // Wrong tries count by host over all its connections too: a guesser gains nothing by
   // connecting again. While the host is held its tries are not even looked at.
   const Address host = getNetAddress();
   if(!mServerGame->getPasswordThrottle().allows(host, mServerGame->getPasswordClock())) {
      s2cWrongPassword();
      logMessage(LogConnection, "%s - client \"%s\" provided a password while its host is held; refused.",
                 getNetAddressString().c_str(), record->getName().getString());
      // The count is raised before the comparison: with a limit of 20, tries 1 to 20 are only
      // answered and the 21st disconnects. Tries made while the host is held count as well; a
      // grant sets the count back to 0.
      if(++mWrongPasswordCount > MaxWrongPasswords)
         disconnect(ReasonTooManyWrongPasswords, "Too many wrong password");
      return;
   }
   // Worked out apart from the rights the sender already has, since the throttle needs to know
   // whether the digest was right, not whether it granted something. The empty checks keep an
   // unset password from matching an empty submission.
   bool known = (!admin.empty() && admin == submitted) || (!levelChange.empty() && levelChange == submitted);
   mServerGame->notePasswordResult(host, known, "admin or level-change password");

   // The admin password is tried first, so when both passwords are the same the digest gives a
   // player who is not yet an admin the higher right.
   if(!record->isAdmin() && !admin.empty() && admin == submitted) {
      logMessage(ServerFilter, "User [%s] granted admin permissions", record->getName().getString());
      mWrongPasswordCount = 0;
      record->setIsAdmin(true);
      // Admin rights include level changing. The list is sent only when that right is new, because
      // the level-change grants send it along with the right.
      if(!record->isLevelChanger()) {
         record->setIsLevelChanger(true);
         sendLevelList();
      }
      // This one call is enough for both rights: the client's handler marks the player as level
      // changer too, so no s2cSetIsLevelChanger goes with it.
      s2cSetIsAdmin(true);
      // mSettings needs no null test here: this branch requires a non-empty admin digest, which
      // can only have come from the settings.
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
      // The second argument asks the client to report the answer to its waiting player. Changes
      // the player did not ask for, as in setServerParameter, pass false.
      s2cSetIsLevelChanger(true, true);
      sendLevelList();
      if(gameType)
         gameType->s2cClientBecameLevelChanger(record->getName());
      return;
   }
   // Reached when the digest granted nothing new.
   s2cWrongPassword();
   logMessage(LogConnection, "%s - client \"%s\" provided incorrect password.", getNetAddressString().c_str(),
              record->getName().getString());
   if(++mWrongPasswordCount > MaxWrongPasswords)
      disconnect(ReasonTooManyWrongPasswords, "Too many wrong password");
}

// The client's word changes no authentication state by itself: it flags the record and starts a
// request to the master server, which has to confirm the name.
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
   // The player is looked up by name, as the call may concern someone other than the receiver. A
   // name without a matching record is ignored.
   if(ClientInfo *record = dynamic_cast<ClientInfo *>(mClientGame->findClientInfo(name)))
      record->setAuthenticated(authenticated, badges.value);
}

ORV_GAME_RPC(c2sSetParam, (StringPtr value, ParamKind kind), (value, kind), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   // The admin right is tested here and not in setServerParameter, so any new caller of that
   // method has to test it first.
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
   // Mirrors the server, where an admin is a level changer too. Losing admin rights does not take
   // the level-change right away; that needs its own call.
   if(granted) {
      record->setIsLevelChanger(true);
      // Cleared once filed, so that a later level-change grant cannot store the admin digest in
      // the other section. A digest submitted from the settings is never put in this field, so its
      // grant has nothing to save.
      if(!mLastEnteredPassword.empty()) {
         saveDigest(SavedAdminPasswords, mServerName.getString(), mLastEnteredPassword);
         mLastEnteredPassword.clear();
      }
   }
   else
      forgetDigest(SavedAdminPasswords, mServerName.getString());
   mGotPermissionsReply = true;
   // Only an answer the player is waiting for reaches the game; s2cSetServerName turns the flag
   // off for digests it submits itself.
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
   // Must run before the record is updated below, because it compares the old right with the new
   // one: the notice is shown only when a right the player had is lost.
   if(record->isLevelChanger() && !granted)
      mClientGame->displayMessage(
         Color(1, 0, 0), "%s",
         "An admin has changed the level change password; you must enter the new password to change levels.");
   record->setIsLevelChanger(granted);
   mGotPermissionsReply = true;
   // Both conditions are needed: a change made by an administrator arrives with notify false and
   // must not pass for the answer to a password just typed.
   if(mWaitingForPermissionsReply && notify)
      mClientGame->gotLevelChangePermissionsReply(granted);
}

ORV_GAME_RPC(s2cWrongPassword, (), (), GuaranteedOrdered, DirServerToClient)
{
   // The rejection of a stored digest stays silent, since that submission turned the waiting flag
   // off.
   if(mClientGame && mWaitingForPermissionsReply)
      mClientGame->gotWrongPassword();
}

ORV_GAME_RPC(s2cSetServerName, (StringTableEntry name), (name), GuaranteedOrdered, DirServerToClient)
{
   // Stored before the checks, because saveDigest and forgetDigest take their key from it. The
   // call also comes when an administrator renames the server, and the lookups below then run
   // again under the new name.
   mServerName = name;
   ClientInfo *record = mClientInfo;
   if(!record || !name.getString()[0])
      return;
   // The digests that worked on a server of this name are submitted as stored.
   if(!record->isLevelChanger()) {
      // Both lookups may submit in the same call, the level-change digest first and the admin
      // digest second. The server answers each one separately, and a stale digest counts there as
      // a wrong try.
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

// One row describes how a parameter is logged, stored and confirmed. A null clearedMessage means
// that message is used for an empty value too.
struct ServerParameter {
   const char *logName;
   const char *hostKey;  ///< the [Host] key, or null
   bool emptyAllowed;
   const char *message;
   const char *clearedMessage;
};

// Indexed by ServerParamKind, so the rows must keep the order of that enum. The two rows without a
// hostKey are the kinds that leave or branch off before the key is used. The skip-list row allows
// an empty value because the level skipped is the current one, whatever value holds.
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
   // Refused silently, before anything is logged or changed: an empty admin password, name,
   // description or folder has no effect.
   if(value.empty() && !param.emptyAllowed)
      return;

   const char *who = record->getName().getString();
   std::string currentLevel = mServerGame->getCurrentLevelFileName();
   // The log line names the parameter but not its value, which for the password kinds is the
   // password itself.
   if(kind == ParamSkipLevel)
      logMessage(ServerFilter, "User [%s] added level [%s] to server skip list", who, currentLevel.c_str());
   else
      logMessage(ServerFilter, "User [%s] %s to [%s]", who, value.empty() ? "cleared" : "changed", param.logName);

   if(kind == ParamLevelFolder) {
      // changeLevelFolder sends its own success or error message, so the common confirmation at
      // the end must not follow.
      changeLevelFolder(value);
      return;
   }

   if(kind == ParamSkipLevel) {
      // A reference to the settings' own list: the addition takes effect in memory at once, and
      // the same list is then written out.
      std::vector<std::string> &skipList = mSettings->getLevelSkipList();
      std::string key = currentLevel;
      // Lower case makes the duplicate test ignore case, so "Arena.level" and "arena.level" share
      // one entry. The unsigned char parameter matters because std::tolower is undefined for
      // negative values.
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      if(!key.empty() && std::find(skipList.begin(), skipList.end(), key) == skipList.end())
         skipList.push_back(key);
      writeLevelSkipListSection(skipList);
      settingsIniFile.writeFile();
   }
   else {
      // Null when there is no master connection; a new name or description is then only stored and
      // not announced.
      MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(mServerGame->getConnectionToMaster());
      std::string stored = value;  // passwords are kept, and stored, only as their digests
      switch(kind) {
         case ParamLevelChangePassword:
            mSettings->setLevelChangePassword(value, true);
            // Read back from the settings because the setter turned the text into a digest.
            // Writing value instead would put the plain password in the settings file. The other
            // cases read back likewise, so the file holds what the settings hold.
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
      // Only kinds 0 to 4 get here, and each of them has a hostKey.
      settingsIniFile.setValue("Host", param.hostKey, stored, true);
      settingsIniFile.writeFile();
   }

   // Who may change levels now, and the name the players see.
   for(S32 i = 0; i < mServerGame->getClientCount(); i++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(i));
      if(!client)
         continue;
      // May be null. The right is still changed on the record; only the messages are left out.
      GameConnection *connection = client->getGameConnection();
      // A new password withdraws the right from those who held it under the old one, and their
      // clients forget the stored digest. Admins are exempt, as their right does not rest on this
      // password.
      if(kind == ParamLevelChangePassword && !value.empty() && client->isLevelChanger() && !client->isAdmin()) {
         client->setIsLevelChanger(false);
         if(connection)
            connection->s2cSetIsLevelChanger(false, false);
      }
      else if(kind == ParamLevelChangePassword && value.empty() && !client->isLevelChanger()) {
         // With the password cleared, everyone may change levels, so those who could not before
         // get the right, and the list they need to choose from.
         client->setIsLevelChanger(true);
         if(connection) {
            connection->sendLevelList();
            connection->s2cSetIsLevelChanger(true, false);
         }
      }
      else if(kind == ParamServerName && connection)
         connection->s2cSetServerName(StringTableEntry(mSettings->getHostName()));
   }

   // Clearing the server password picks "Server password cleared"; adding to the skip list with an
   // empty value still picks the ordinary text, since that row has no cleared message.
   const char *message = value.empty() && param.clearedMessage ? param.clearedMessage : param.message;
   s2cDisplayMessage(ColorIndex(1), SoundIndex(1), StringTableEntry(message));
}

// All checks come before the first change, so a refused folder leaves the current list and folder
// as they were. It uses mSettings and mServerGame untested, relying on setServerParameter having
// checked them.
void GameConnection::changeLevelFolder(const std::string &value)
{
   // The folder from the peer is a name, never a path: it is looked up where level folders are
   // (the working folder, the root data folder's "levels" folder, the root data folder).
   FolderManager *folders = mSettings->getFolderManager();
   // Anything but a bare name becomes an empty folder and gets the same "Could not find" answer as
   // a name that does not resolve.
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
      // Levels that cannot be read are left out and do not fail the whole change: of five names
      // with two unreadable, three make up the new list.
      if(mServerGame->readLevelInfo(info, joinDirectory(folder, name)))
         infos.push_back(info);
   }
   if(infos.empty()) {
      s2cDisplayErrorMessage(
         StringTableEntry("!!! Specified folder contains no valid levels.  See server log for details."));
      return;
   }

   // The list is replaced before the loop below, because sendLevelList sends what the server game
   // holds at that moment.
   mServerGame->replaceLevelInfos(infos);
   folders->levelDir = folder;
   for(S32 i = 0; i < mServerGame->getClientCount(); i++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(i));
      GameConnection *connection = client ? client->getGameConnection() : nullptr;
      // Only players who may change levels are sent the list; the others receive it when they are
      // given the right.
      if(connection && client->isLevelChanger())
         connection->sendLevelList();
   }
   s2cDisplayMessage(ColorIndex(4), SoundIndex(1), StringTableEntry("Level folder changed"));
}

// ---- level list and level change ---------------------------------------------------------------

ORV_GAME_RPC(s2cAddLevel, (StringTableEntry levelName, LevelType gameType), (levelName, gameType), GuaranteedOrdered,
             DirServerToClient)
{
   // Type 9 marks the start of a fresh list and is not a level: sendLevelList sends it first, so
   // that the levels that follow replace the old ones instead of adding to them.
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
   // A negative index empties the list. It has to be caught before the cast below, which would
   // turn it into a huge number; an index past the end is ignored.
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

   // Reached by an admin, when a password guards level changes, when at most one human plays, or
   // when startVote returned false.
   S32 levels = mServerGame->getLevelCount();
   const char *message;
   if(relative) {
      // A relative index is a step from the current level that wraps at the end: with 5 levels,
      // level 3 and a step of 2 give 5 % 5 = 0. An empty list gives 0 and avoids dividing by zero.
      index = levels ? (mServerGame->getCurrentLevelIndex() + index) % levels : 0;
      message = "%e0 changed the level to %e1.";
   }
   else if(index == ServerGame::ReplayLevel)
      message = "%e0 restarted the current level.";
   else
      message = "%e0 changed the level to %e1.";

   // The order matches the places in the text: %e0 is the player, %e1 the level. The restart
   // message has no %e1 and leaves the second argument unused.
   std::vector<StringTableEntry> arguments;
   arguments.push_back(record->getName());
   arguments.push_back(mServerGame->getLevelNameFromIndex(index));

   mServerGame->cycleLevel(index);
   // Asked for after cycleLevel, so the message goes through the rules in force then; there may be
   // none.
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
   // This connection is recorded as the one that asked; cancelling passes null in its place.
   mServerGame->setShutdownState(true, seconds, this, reason.getString());
   for(S32 k = 0; k < mServerGame->getClientCount(); k++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(k));
      // Everyone is told, the requester included; the last argument is true only on the
      // requester's own connection, so that client can show its notice differently.
      if(GameConnection *connection = client ? client->getGameConnection() : nullptr)
         connection->s2cInitiateShutdown(seconds, record->getName(), reason, connection == this);
   }
}

ORV_GAME_RPC(c2sRequestCancelShutdown, (), (), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   // Any admin may cancel, not just the one who asked for the shutdown.
   if(!mServerGame || !record || !record->isAdmin())
      return;
   logMessage(ServerFilter, "User %s canceled shutdown", record->getName().getString());
   for(S32 k = 0; k < mServerGame->getClientCount(); k++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(k));
      GameConnection *connection = client ? client->getGameConnection() : nullptr;
      // The admin who cancels is left out and gets no message from this call.
      if(connection && connection != this)
         connection->s2cCancelShutdown();
   }
   mServerGame->setShutdownState(false, 0, nullptr, "");
}

ORV_GAME_RPC(s2cInitiateShutdown, (U16 seconds, StringTableEntry name, StringPtr reason, bool originator),
             (seconds, name, reason, originator), GuaranteedOrdered, DirServerToClient)
{
   // The notice takes milliseconds: 30 seconds become 30000, and the largest U16, 65535, gives
   // 65535000, which fits in 32 bits.
   if(mClientGame)
      mClientGame->getGameScreen()->showShutdownNotice(name.getString(), reason.getString(), originator,
                                                     U32(seconds) * 1000);
}

ORV_GAME_RPC(s2cCancelShutdown, (), (), GuaranteedOrdered, DirServerToClient)
{
   if(mClientGame)
      mClientGame->getGameScreen()->cancelShutdownNotice();
}

}  // namespace Orv
