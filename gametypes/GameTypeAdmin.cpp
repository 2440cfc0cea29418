// The game type's remote calls through which players with rights run the game: level changers
// change the clock, the winning score, the scores and the robots; administrators ban, kick,
// rename, mute and move players and set the robot limit; anyone answers votes. A call from a
// sender without the right changes nothing and sends nothing back.
#include "gametypes/GameType.h"
#include "gametypes/GameTypeRpc.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameSettings.h"
#include "core/ItemCarrier.h"
#include "core/RobotManager.h"
#include "core/ServerGameHost.h"
#include "core/StringUtils.h"
#include "core/Team.h"
#include "net/Log.h"
#include "net/platform/Platform.h"

#include <climits>
#include <cstring>

namespace Orv {

using namespace Wexor;

namespace {

/// Milliseconds held to what a limited clock keeps.
U32 clockLimit(U64 ms)
{
   // Comparing in 64 bits lets callers pass a sum that no longer fits in U32. The narrowing cast
   // is reached only by values at or below UnlimitedMs, so it loses nothing.
   return ms > U64(GameTimer::UnlimitedMs) ? GameTimer::UnlimitedMs : U32(ms);
}

std::vector<std::string> toStrings(const Vector<StringTableEntry> &args)
{
   std::vector<std::string> strings;
   for(const StringTableEntry &arg : args)
      strings.push_back(arg.getString());
   return strings;
}

}  // namespace

bool isNumericIpAddress(const char *text)
{
   if(!compareIgnoringCase(text, "ip:", 3))
      text += 3;
   for(S32 part = 0; part < 4; part++) {
      S32 digits = 0, value = 0;
      // Up to four digits are read although three are the most allowed: the fourth makes an
      // overlong part fail the test below, and stopping there keeps value at 9999 or less, so a
      // long run of digits can't overflow it.
      while(*text >= '0' && *text <= '9' && digits < 4) {
         value = value * 10 + (*text - '0');
         text++;
         digits++;
      }
      if(digits == 0 || digits > 3 || value > 255)
         return false;
      // A dot is required after the first three parts only. The last one may be followed by a port
      // or the end of the text.
      if(part < 3) {
         if(*text != '.')
            return false;
         text++;
      }
   }
   if(*text == ':') {
      text++;
      S32 digits = 0;
      for(; *text >= '0' && *text <= '9'; text++)
         digits++;
      if(digits == 0)
         return false;
   }
   return *text == 0;
}

// Checks the sender's right and looks up the target in one step. The sender is handed back even
// when the result is null, and may itself be null then. A non-null result proves that the sender
// exists and is an administrator, so callers need to test only the target. The target may be a
// robot; callers that can't act on one must check for that.
ClientRecord *GameType::getAdminTarget(const StringTableEntry &name, ClientRecord *&sender) const
{
   sender = getRpcSender();
   if(!sender || !sender->isAdmin())
      return nullptr;
   return findClient(name);
}

// Returns true when a vote was started in place of the command, and the caller must then leave the
// game unchanged. False means the caller acts at once: the sender is an administrator, a level
// change password is set, no more than one player is present, or the host started no vote. The
// sender must not be null.
bool GameType::voteTakesOver(ClientRecord *sender, U32 voteType, S32 value)
{
   if(!mGame || sender->isAdmin() || !mGame->getSettings()->getLevelChangePassword().empty() ||
      mGame->getPlayerCount() <= 1)
      return false;
   return getServerGameHost(mGame)->startVote(voteType, sender, value);
}

// ---- the clock and the score -------------------------------------------------------------------

void GameType::setTimeCommand(U32 ms, bool isUnlimited, bool force, U32 voteType)
{
   ClientRecord *sender = getRpcSender();
   if(!sender || !sender->isLevelChanger() || mGameOver)
      return;

   // An add-time vote carries the time to add, a set-time vote the new time.
   U32 current = mGameTimer.getCurrent();
   // For an added time, ms arrives as the new total, so the current time is taken off again: with
   // 60000 on the clock and ms at 90000, the vote carries 30000. The comparison keeps the unsigned
   // subtraction from wrapping when ms is not above current.
   S32 voteValue = S32(voteType == 1 ? (ms > current ? ms - current : 0) : clockLimit(ms));
   // The vote is offered before anything is changed, so a command that goes to the players leaves
   // the clock alone for now.
   if(voteTakesOver(sender, voteType, voteValue))
      return;

   if(isUnlimited)
      ms = GameTimer::UnlimitedMs;
   else if(!force && mGameTimer.isUnlimited())
      return;   // adding time to an unlimited game does nothing

   setTimeRemainingKeepTotal(clockLimit(ms), isUnlimited);
   sendTimeToClients();
   broadcastMessage(6, 1, StringTableEntry("%e0 has changed the game time"), {sender->getName()});
}

// A time of zero asks for an unlimited game. The command is forced, so it also replaces an
// unlimited clock with a limited one, which adding time can't do.
GAMETYPE_RPC_C2S(c2sSetTime, (U32 time), (time), GuaranteedOrdered)
{
   setTimeCommand(clockLimit(time), time == 0, true, 2);
}

// The addition is done in 64 bits before clockLimit holds it. In 32 bits, 60000 plus 4294967295
// would come out as 59999, and the limit would have nothing left to catch.
GAMETYPE_RPC_C2S(c2sAddTime, (U32 time), (time), GuaranteedOrdered)
{
   // The sum saturates: a large addition never wraps the clock round to a short game.
   setTimeCommand(clockLimit(U64(mGameTimer.getCurrent()) + U64(time)), false, false, 1);
}

GAMETYPE_RPC_C2S(c2sSetWinningScore, (U32 score), (score), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   // A winning score of zero is refused, and in a core game the winning score can't be set by this
   // call at all.
   if(!sender || !sender->isLevelChanger() || score == 0 || getGameTypeId() == GameTypeId::CoreGame)
      return;
   // The score arrives unsigned but is kept signed, so anything above INT_MAX is held there:
   // 3000000000 becomes 2147483647 instead of a negative score.
   S32 newScore = score > U32(INT_MAX) ? INT_MAX : S32(score);
   if(voteTakesOver(sender, 3, newScore))
      return;
   mWinningScore = newScore;
   s2cChangeScoreToWin(U32(newScore), sender->getName());
}

GAMETYPE_RPC_C2S(c2sResetScore, (), (), GuaranteedOrdered)
{
   // Unlike the clock and the winning score, a reset is never put to a vote: any level changer's
   // call takes effect at once.
   ClientRecord *sender = getRpcSender();
   if(!sender || !sender->isLevelChanger() || getGameTypeId() == GameTypeId::CoreGame || !mGame)
      return;
   // The players' scores reach the clients with the scoreboard; the teams' are sent.
   for(S32 i = 0; i < mGame->getClientCount(); i++)
      mGame->getClientInfoByIndex(i)->setScore(0);
   for(S32 i = 0; i < mGame->getTeamCount(); i++) {
      // The cast yields null for an entry that is not a Team. Such an entry has no score set here,
      // but a zero is still sent for its index.
      if(Team *team = dynamic_cast<Team *>(mGame->getTeam(i)))
         team->setScore(0);
      s2cSetTeamScore(U32(i), 0);
   }
   // The leaders are worked out from the scores, so this must follow both loops. Done earlier, it
   // would pick them from scores about to be cleared.
   updateLeadingTeam();
   updateLeadingPlayers();
   broadcastMessage(6, 1, StringTableEntry("%e0 has reset the score of the game"), {sender->getName()});
}

// ---- robots ------------------------------------------------------------------------------------

void GameType::addBot(const std::vector<std::string> &args)
{
   // The right is checked here as well as in c2sAddBots, because c2sAddBot relies on this function
   // for it. Each refusal after this point sends the sender a reason and leaves the robots as they
   // were.
   ClientRecord *sender = getRpcSender();
   if(!sender || !sender->isLevelChanger() || !mGame)
      return;
   bool admin = sender->isAdmin();
   IniSettings *ini = mGame->getSettings()->getIniSettings();
   RobotManager *robots = getRobotManager();

   if(mBotZoneCreationFailed) {
      sendErrorTo(sender, "!!! Zone creation failed for this level -- bots disabled");
      return;
   }
   if(!mBotsAllowed && !admin) {
      sendErrorTo(sender, "!!! This level does not allow robots");
      return;
   }
   // The script name is the second argument, so fewer than two arguments means the default script
   // is wanted, and a level changer is refused if none is configured. An administrator passes this
   // test and gets createRobot's own answer.
   if(!admin && ini->defaultRobotScript.empty() && args.size() < 2) {
      sendErrorTo(sender, "!!! This server doesn't have default robots configured");
      return;
   }
   S32 count = robots->getRobotCount();
   // Administrators may go beyond the configured maxBots, but MaxRobots binds everyone. With
   // maxBots at 4 and four robots present, a level changer is refused and an administrator may
   // still add one, provided MaxRobots is higher.
   if((count >= ini->maxBots && !admin) || count >= MaxRobots) {
      sendErrorTo(sender, "!!! Can't add more bots -- this server is full");
      return;
   }
   // The script becomes a path under the robots folder: only a bare file name may name it.
   if(args.size() >= 2 && !isBareFileName(args[1])) {
      sendErrorTo(sender, "!!! Invalid filename");
      return;
   }

   // Arguments beyond MaxRobotArguments are dropped without an error. Taking the smaller of the
   // two sizes keeps the end iterator inside args when fewer were given.
   std::vector<std::string> robotArgs(args.begin(), args.begin() + long(std::min(args.size(), size_t(MaxRobotArguments))));
   std::string error;
   ItemCarrier *robot = robots->createRobot(mGame, robotArgs, error);
   if(!robot) {
      sendErrorTo(sender, ("!!! " + error).c_str());
      return;
   }
   robot->addToGame(mGame, mGame->getGameObjDatabase());
   // The robot is already in the game when its script is started, so a failed start has to delete
   // it again. Only a robot that started goes on to addClient and is announced.
   if(!robots->startAndJoin(robot)) {
      robot->deleteObject();
      sendErrorTo(sender, "!!! Could not start robot; please see server logs");
      return;
   }
   addClient(robot->getOwner());
   broadcastMessage(6, 1, StringTableEntry("Robot added by %e0"), {sender->getName()});
}

GAMETYPE_RPC_C2S(c2sAddBot, (Vector<StringTableEntry> args), (args), GuaranteedOrdered)
{
   addBot(toStrings(args));
}

GAMETYPE_RPC_C2S(c2sAddBots, (U32 count, Vector<StringTableEntry> args), (count, args), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   if(!sender || !sender->isLevelChanger())
      return;
   std::vector<std::string> strings = toStrings(args);
   // The count comes from the client, so the loop is also bounded by MaxRobots and a huge number
   // can't keep the server busy.
   for(U32 i = 0; i < count && i < U32(MaxRobots); i++) {
      S32 before = getRobotManager()->getRobotCount();
      addBot(strings);
      // addBot returns nothing, so an unchanged robot count is how a refusal shows. Stopping there
      // sends the error once: asked for ten with room for three, the loop adds three, and the
      // fourth try reports the full server and ends it.
      if(getRobotManager()->getRobotCount() == before)
         break;
   }
}

namespace {

/// The level changer's robot kick: the last robot, or all of them from the last to the first.
void kickRobots(GameType *gameType, ClientRecord *sender, bool all)
{
   RobotManager *robots = getRobotManager();
   if(robots->getRobotCount() == 0) {
      if(GameConnectionBase *connection = sender->getConnection())
         connection->sendDisplayErrorMessage(StringTableEntry("!!! There are no robots to kick"));
      return;
   }
   // Going down from the end means a deletion doesn't shift the robots still to be visited. Three
   // robots are deleted as 2, 1, 0, and a single kick stops after index 2.
   for(S32 i = robots->getRobotCount() - 1; i >= 0; i--) {
      robots->deleteRobotAt(i);
      if(!all)
         break;
   }
   gameType->broadcastMessage(6, 1, StringTableEntry(all ? "All robots kicked by %e0" : "Robot kicked by %e0"),
                              {sender->getName()});
}

}  // namespace

GAMETYPE_RPC_C2S(c2sKickBot, (), (), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   if(sender && sender->isLevelChanger())
      kickRobots(this, sender, false);
}

GAMETYPE_RPC_C2S(c2sKickBots, (), (), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   if(sender && sender->isLevelChanger())
      kickRobots(this, sender, true);
}

GAMETYPE_RPC_C2S(c2sShowBots, (), (), GuaranteedOrdered)
{
   // Any player may show (or hide again) every robot to everyone.
   ClientRecord *sender = getRpcSender();
   if(!sender)
      return;
   mShowAllBots = !mShowAllBots;
   if(getRobotManager()->getRobotCount() == 0) {
      sendErrorTo(sender, "!!! There are no robots to show");
      return;
   }
   // The option was switched above, so the text names the new state.
   broadcastMessage(6, 1,
                    StringTableEntry(mShowAllBots ? "Show all robots option enabled by %e0"
                                                  : "Show all robots option disabled by %e0"),
                    {sender->getName()});
}

GAMETYPE_RPC_C2S(c2sSetMaxBots, (S32 count), (count), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   if(!sender || !sender->isAdmin() || count <= 0 || !mGame)
      return;
   // The new limit is what addBot compares with from now on. Robots already present stay, even if
   // there are more of them than the limit allows.
   mGame->getSettings()->getIniSettings()->maxBots = count;
   if(GameConnectionBase *connection = sender->getConnection())
      connection->sendDisplayMessageE(1, 1, StringTableEntry("Maximum bots was changed to %e0"),
                                      {StringTableEntry(intToString(count).c_str())});
}

// ---- bans, renames, mutes, moves and kicks -----------------------------------------------------

GAMETYPE_RPC_C2S(c2sBanPlayer, (StringTableEntry playerName, U32 duration), (playerName, duration), GuaranteedOrdered)
{
   ClientRecord *sender;
   ClientRecord *target = getAdminTarget(playerName, sender);
   // Robots, and targets with no connection, have no address to ban and end up as null here. The
   // test below also turns away administrators, who can't be banned by name.
   GameConnectionBase *connection = target && !target->isRobot() ? target->getConnection() : nullptr;
   if(!connection || target->isAdmin())
      return;
   const Address address = connection->getNetAddress();
   // The ban is of the target's host: never the admin's own, as with a ban by address.
   GameConnectionBase *own = sender->getConnection();
   // Hosts are compared, not names, so this also stops a ban on another player who shares the
   // administrator's host, since that ban would cover the administrator too.
   if(own && own->getNetAddress().sameHostAs(address)) {
      sendMessageTo(sender, 1, 1, "Can't ban yourself");
      return;
   }
   ServerGameHost *host = getServerGameHost(mGame);
   // A duration of zero stands for the host's default.
   U32 minutes = duration ? duration : host->getDefaultBanDuration();
   host->addBan(address, minutes);
   logMessage(ServerFilter, "%s was banned for %d minutes", address.toString().c_str(), S32(minutes));
   host->saveBanList();
   connection->disconnect(17, "");
   sendMessageTo(sender, 1, 1, "Player was banned");
}

GAMETYPE_RPC_C2S(c2sBanIp, (StringTableEntry ipAddressString, U32 duration), (ipAddressString, duration),
                 GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   if(!sender || !sender->isAdmin() || !mGame)
      return;
   // The text must be a numeric address before Address parses it, so a host name is dropped here
   // without an answer.
   if(!isNumericIpAddress(ipAddressString.getString()))
      return;
   Address address;
   if(!address.set(ipAddressString.getString()))
      return;

   // Nobody is sent away before the sender is known not to be among them.
   std::vector<GameConnectionBase *> targets;
   for(S32 i = 0; i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      GameConnectionBase *connection = player->getConnection();
      if(!connection || !connection->getNetAddress().sameHostAs(address))
         continue;
      // Returning here leaves everything untouched: the connections gathered so far are not
      // dropped and no ban is recorded.
      if(player == sender) {
         sendMessageTo(sender, 1, 1, "Can't ban yourself");
         return;
      }
      targets.push_back(connection);
   }
   for(GameConnectionBase *connection : targets)
      connection->disconnect(17, "");

   // The ban is recorded whether or not a connected player matched, so an address can be banned
   // after its player has left.
   ServerGameHost *host = getServerGameHost(mGame);
   U32 minutes = duration ? duration : host->getDefaultBanDuration();
   host->addBan(address, minutes);
   logMessage(ServerFilter, "%s - banned for %d minutes", address.toString().c_str(), S32(minutes));
   host->saveBanList();
   // Only whether targets is empty matters here. Its connections have been disconnected and must
   // not be used any more.
   sendMessageTo(sender, 1, 1,
                 targets.empty() ? "Client has been banned but is no longer connected" : "Client was banned and kicked");
}

GAMETYPE_RPC_C2S(c2sRenamePlayer, (StringTableEntry playerName, StringTableEntry newName), (playerName, newName),
                 GuaranteedOrdered)
{
   ClientRecord *sender;
   ClientRecord *target = getAdminTarget(playerName, sender);
   // A player with an authenticated name keeps it: only unauthenticated targets can be renamed.
   if(!target || target->isAuthenticated() || !mGame)
      return;
   // The new name is cleaned as a connecting player's is, then made unique while the target's own
   // name is out of the way.
   std::string cleaned = cleanPlayerName(newName.getString());
   StringTableEntry oldName = target->getName();
   target->setName(StringTableEntry(""));
   std::string unique = mGame->makeUniqueName(cleaned.c_str());
   // The old name is put back before renameClient runs, so that it finds the player under the real
   // former name and not the blank one used during the search.
   target->setName(oldName);
   target->setAuthenticated(false, 0);
   renameClient(target, StringTableEntry(unique.c_str()));
   sendMessageTo(sender, 1, 1, "Player has been renamed");
}

GAMETYPE_RPC_C2S(c2sGlobalMutePlayer, (StringTableEntry playerName), (playerName), GuaranteedOrdered)
{
   ClientRecord *sender;
   ClientRecord *target = getAdminTarget(playerName, sender);
   GameConnectionBase *connection = target ? target->getConnection() : nullptr;
   if(!connection)
      return;
   // The same call mutes and unmutes: it turns the present state round, and the message then reads
   // the state back from the connection.
   connection->setAdminMuted(!connection->isAdminMuted());
   sendMessageTo(sender, 1, 1, connection->isAdminMuted() ? "Player is muted" : "Player is unmuted");
}

GAMETYPE_RPC_C2S(c2sTriggerTeamChange, (StringTableEntry playerName, S32 teamIndex), (playerName, teamIndex),
                 GuaranteedOrdered)
{
   ClientRecord *sender;
   ClientRecord *target = getAdminTarget(playerName, sender);
   if(!target)
      return;
   switchClientTeam(target, teamIndex);
   // A robot has nobody to read the message, so only human players are told.
   if(!target->isRobot())
      sendMessageTo(target, 1, 1, "An admin has shuffled you to a different team");
}

GAMETYPE_RPC_C2S(c2sKickPlayer, (StringTableEntry playerName), (playerName), GuaranteedOrdered)
{
   ClientRecord *sender;
   ClientRecord *target = getAdminTarget(playerName, sender);
   if(!target)
      return;
   // The name is copied first because it is still needed for the robot deletion and the
   // announcement, after the target may have gone.
   StringTableEntry targetName = target->getName();
   bool someoneLeft = false;
   if(!target->isRobot()) {
      if(target->isAdmin()) {
         sendErrorTo(sender, "Can't kick an administrator!");
         return;
      }
      GameConnectionBase *connection = target->getConnection();
      // A player whose connection is not fully established is neither dropped nor announced as
      // kicked.
      if(connection && connection->getConnectionState() == NetConnection::Connected) {
         ServerGameHost *host = getServerGameHost(mGame);
         const ConnectionParameters &params = connection->getConnectionParameters();
         // An arranged connection may have a further address in its parameters. The first of these
         // is put on the kicked list along with the address in use, and both are read before the
         // disconnect.
         if(params.isArranged && !params.possibleAddresses.empty())
            host->addKickedHost(params.possibleAddresses[0]);
         host->addKickedHost(connection->getNetAddress());
         connection->disconnect(3, "");
         someoneLeft = true;
      }
   }
   else
      someoneLeft = true;
   // For a robot target this is the step that removes it, since the branch above only notes that
   // it is leaving.
   getRobotManager()->deleteRobotsNamed(targetName);

   // Announced only when someone actually left the game.
   if(someoneLeft)
      broadcastMessage(4, 43, StringTableEntry("%e0 was kicked from the game by %e1."), {targetName, sender->getName()});
}

// ---- server commands ---------------------------------------------------------------------------

void GameType::processServerCommand(const StringTableEntry &command, const std::vector<std::string> &args,
                                    ClientRecord *sender)
{
   // c2sSendCommand passes on its sender unchecked, so a missing one is caught here, before any
   // command is looked at.
   if(!sender)
      return;
   const char *word = command.getString();
   if(!compareIgnoringCase(word, "yes"))
      getServerGameHost(mGame)->voteClient(sender, true);
   else if(!compareIgnoringCase(word, "no"))
      getServerGameHost(mGame)->voteClient(sender, false);
   else if(!compareIgnoringCase(word, "lagplayer")) {
      if(!sender->isAdmin())
         return;   // an administrator's command: no answer to anyone else
      if(args.empty()) {
         sendErrorTo(sender, "!!! Invalid Command");
         return;
      }
      ClientRecord *target = findClient(StringTableEntry(args[0].c_str()));
      GameConnectionBase *connection = target ? target->getConnection() : nullptr;
      if(!connection)
         return;
      // Without a second argument the lag is zero, which takes an earlier setting away again.
      // Other values are held to 0 to 1000.
      S32 lag = args.size() >= 2 ? stringToInt(args[1]) : 0;
      lag = lag < 0 ? 0 : (lag > 1000 ? 1000 : lag);
      // The lag is split into two halves that add up to it exactly, with the odd unit going to the
      // first: 7 becomes 4 and 3, and 1000 becomes 500 and 500.
      connection->setSimulatedNetParams(0, U32(lag + 1) / 2, 0, U32(lag) / 2);
   }
   else
      sendErrorTo(sender, "!!! Invalid Command");
}

GAMETYPE_RPC_C2S(c2sSendCommand, (StringTableEntry cmd, Vector<StringPtr> args), (cmd, args), GuaranteedOrdered)
{
   // The arguments are turned into plain strings so that processServerCommand does not depend on
   // the network's string type.
   std::vector<std::string> strings;
   for(const StringPtr &arg : args)
      strings.push_back(arg.getString());
   processServerCommand(cmd, strings, getRpcSender());
}

}  // namespace Orv
