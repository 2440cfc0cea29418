// The game type's remote calls that bring a client into the running game and keep its picture of
// the game up to date: the join sequence, levels, teams, players, scores, the clock, walls, the
// end of the game, the scoreboard, kill and achievement messages. Each call registers as
// "RPCEV_GameType_" + its name; s2c calls run on the clients' ghosts, c2s calls on the server's
// game type.
#include "gametypes/GameType.h"
#include "gametypes/GameTypeRpc.h"

#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameObject.h"
#include "core/GridDatabase.h"
#include "core/ItemCarrier.h"
#include "core/ObjectTypes.h"
#include "core/SoundSink.h"
#include "core/Team.h"
#include "core/geom/OutlineComplexity.h"
#include "objects/weapons/GrenadeProjectile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Orv {

using namespace Wexor;

namespace {

const Color PlayerNoticeColor(0.6f, 0.6f, 0.8f);
const Color CyanColor(0, 1, 1);
const Color ConfirmationColor(0.6f, 1, 0.8f);
const Color KillMessageColor(1, 1, 0.8f);
const Color YellowColor(1, 1, 0);

}  // namespace

// Formats with printf rules. Names and chat text must be passed as arguments, never as the format
// itself, or a percent sign in them would be taken for a conversion.
std::string gameTypeText(const char *format, ...)
{
   // vsnprintf writes at most 2047 characters and the closing zero, so longer text is cut off.
   // Returning copies the buffer into the string before it goes out of scope.
   char buffer[2048];
   va_list args;
   va_start(args, format);
   vsnprintf(buffer, sizeof(buffer), format, args);
   va_end(args);
   return buffer;
}

// ---- server senders ----------------------------------------------------------------------------

ClientRecord *GameType::getRpcSender() const
{
   // Null when the source of the call is not a game connection or has no client record. The c2s
   // handlers test for this before they touch the sender.
   GameConnectionBase *connection = dynamic_cast<GameConnectionBase *>(getRpcSourceConnection());
   return connection ? connection->getClientInfo() : nullptr;
}

// Sends a client that has just become ready the whole state of the game. The calls are ordered,
// and the client's handlers depend on it: a team join looks up a player added before it, and the
// final sync call works on walls that have all arrived.
void GameType::onGhostConfirmed(GhostConnection *ghostConnection)
{
   Parent::onGhostConfirmed(ghostConnection);
   // Only the server's game type sends the join sequence; a ghost on a client stops here.
   if(!mGame || isGhost())
      return;
   GameConnectionBase *connection = dynamic_cast<GameConnectionBase *>(ghostConnection);
   // From here to the reset at the end, each s2c call goes to the joining client only. A return
   // added in between would have to clear the destination as well.
   setRpcDestinationConnection(ghostConnection);

   // The level: its texts, the object count and the walls' extents.
   Rect wallExtents;
   // The first wall starts the rectangle, so the default one is never merged in. Walls spanning x
   // 100 to 200 and 300 to 400 give 100 to 400.
   bool haveWalls = false;
   Vector<DatabaseObject *> walls;
   mGame->getGameObjDatabase()->findObjects(isWallType, walls);
   for(DatabaseObject *wall : walls) {
      if(haveWalls)
         wallExtents.unionRect(wall->getExtent());
      else
         wallExtents = wall->getExtent();
      haveWalls = true;
   }
   // Goes first because its handler resets the client's count of loaded objects and stores the
   // level's settings.
   s2cSetLevelInfo(mLevelName, mLevelDescription, mWinningScore, mLevelCredits, mGame->getObjectsLoaded(),
                   wallExtents.min.x, wallExtents.min.y, wallExtents.max.x, wallExtents.max.y, mLevelHasLoadoutZone,
                   mEngineerEnabled, mEngineerUnrestricted);

   for(S32 i = 0; i < mGame->getTeamCount(); i++) {
      AbstractTeam *team = mGame->getTeam(i);
      Team *playingTeam = dynamic_cast<Team *>(team);
      const Color &color = team->getColor();
      // The flag on the first team makes the client drop its old list. A team that is not a Team
      // object has no score to read and sends 0.
      s2cAddTeam(team->getName(), color.r, color.g, color.b, U32(playingTeam ? playingTeam->getScore() : 0), i == 0);
   }

   for(S32 i = 0; i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      // Marks the one record that belongs to the joining client. The closing false in the call
      // below is playAlert: players who were already here raise no alert.
      bool isLocal = connection && player->getConnection() == connection;
      s2cAddClient(player->getName(), player->isAuthenticated(), player->getBadges(), isLocal, player->isAdmin(),
                   player->isRobot(), player->isSpawnDelayed(), player->isBusy(), false);
      // A player without a team has a negative index, which the ranged argument of the call cannot
      // carry.
      if(player->getTeamIndex() >= 0)
         s2cClientJoinedTeam(player->getName(), U32(player->getTeamIndex()));
   }

   s2cAddWalls(Vector<F32>(), 0, false);   // clears the client's walls
   for(const WallRec &wall : mWallRecords) {
      Vector<F32> verts;
      for(F32 v : wall.verts)
         verts.push_back(v);
      s2cAddWalls(verts, wall.width, wall.solid);
   }

   // The destination is still set, so despite its name this reaches only the joining client here.
   sendTimeToClients();
   s2cSetGameOver(mGameOver);
   // The client returns this number in c2sSyncMessagesComplete, which lets the server tell which
   // join the answer belongs to.
   s2cSyncMessagesComplete(ghostConnection->getGhostingSequence());
   setRpcDestinationConnection(nullptr);
}

void GameType::sendTimeToClients()
{
   // Carries the whole timer state for setGameTimer, whereas s2cSyncTimeRemaining corrects the
   // remaining time alone. Whoever is set as the RPC destination receives it.
   s2cSetNewTimeRemaining(mGameTimer.getCurrent(), mGameTimer.isUnlimited(), mGameTimer.getClockOffset());
}

void GameType::sendScoreboardUpdate(ClientRecord *player)
{
   if(!mGame || !player)
      return;
   GameConnectionBase *connection = player->getConnection();
   if(!connection)
      return;
   // The three lists run in parallel, in the order of the client list, and carry no names. The
   // receiver matches by position, so both sides must keep their players in the same order.
   Vector<RangedU32<0, MaxPing>> pings;
   Vector<SignedInt<24>> scores;
   Vector<SignedFloat<8>> ratings;
   for(S32 i = 0; i < mGame->getClientCount(); i++) {
      ClientRecord *entry = mGame->getClientInfoByIndex(i);
      // Clamps the ping to what the ranged type can hold: MaxPing and anything above it are sent
      // as MaxPing.
      pings.push_back(entry->getPing() > U32(MaxPing - 1) ? U32(MaxPing) : entry->getPing());
      scores.push_back(entry->getScore());
      ratings.push_back(entry->getStatistics()->calculateRating());
   }
   setRpcDestinationConnection(connection);
   s2cScoreboardUpdate(pings, scores, ratings);
   setRpcDestinationConnection(nullptr);
}

// ---- the catalogue, in slot order --------------------------------------------------------------
// Calls whose bodies live in GameTypeChat.cpp or GameTypeAdmin.cpp are registered there.

GAMETYPE_RPC_S2C(s2cSetLevelInfo,
                 (StringTableEntry levelName, StringTableEntry levelDesc, S32 teamScoreLimit, StringTableEntry levelCreds,
                  S32 objectCount, F32 lx, F32 ly, F32 ux, F32 uy, bool levelHasLoadoutZone, bool engineerEnabled,
                  bool engineerAbuseEnabled),
                 (levelName, levelDesc, teamScoreLimit, levelCreds, objectCount, lx, ly, ux, uy, levelHasLoadoutZone,
                  engineerEnabled, engineerAbuseEnabled),
                 GuaranteedOrdered)
{
   if(!mGame)
      return;
   mLevelName = levelName;
   mLevelDescription = levelDesc;
   mLevelCredits = levelCreds;
   mWinningScore = teamScoreLimit;
   mExpectedObjectCount = objectCount;
   // These are the walls' extents as the server worked them out, known here before the walls
   // themselves arrive.
   mWorldExtents.set(Point(lx, ly), Point(ux, uy));
   mEngineerEnabled = engineerEnabled;
   // The parameter has another name, but the sender fills this position from its own
   // mEngineerUnrestricted.
   mEngineerUnrestricted = engineerAbuseEnabled;
   mLevelHasLoadoutZone = levelHasLoadoutZone;
   // Counting starts again for this level, next to the expected count stored above.
   mGame->resetObjectsLoaded();
   getClientGameHost(mGame)->onLevelInfoReceived(engineerEnabled);
}

GAMETYPE_RPC_S2C(s2cAddWalls, (Vector<F32> barrier, F32 width, bool solid), (barrier, width, solid), GuaranteedOrdered)
{
   if(!mGame)
      return;
   // An empty list is the signal to clear, sent ahead of the walls in each join. The edge count
   // and the refusal go too, so one level's refusal does not carry over to the next.
   if(barrier.empty()) {
      mGame->deleteAllWalls();
      mWallRecords.clear();
      mReceivedWallEdges = 0;
      mWallRefusal.clear();
      return;
   }
   // A server may send more walls than anything could unite: past the limit none is built, and
   // the client leaves (ClientGame's tick).
   size_t points = barrier.size() / 2;
   // A solid polygon has as many edges as points; a line counts four edges for each segment
   // between two points. Six coordinates are 3 points: 3 edges when solid, 4 * 2 = 8 as a line.
   // The test for zero points keeps the unsigned subtraction from wrapping.
   mReceivedWallEdges += solid ? points : 4 * (points > 0 ? points - 1 : 0);
   // The edges were added before this test, so after the first refusal all further walls are
   // refused too, until the next clearing call.
   if(mReceivedWallEdges > OutlineComplexity::MaxEdges) {
      // The text is written once. Being non-empty, it also tells s2cSyncMessagesComplete to stop.
      if(mWallRefusal.empty())
         mWallRefusal = "more than " + std::to_string(OutlineComplexity::MaxEdges) + " wall edges (the limit is " +
            std::to_string(OutlineComplexity::MaxEdges) + ")";
      return;
   }
   std::vector<F32> coordinates(barrier.begin(), barrier.end());
   // The record stays in the list beside the walls built from it, the same kind of list that the
   // server's join sequence reads.
   mWallRecords.emplace_back(coordinates, width, solid);
   mWallRecords.back().constructWalls(mGame);
}

GAMETYPE_RPC_S2C(s2cAddTeam, (StringTableEntry teamName, F32 r, F32 g, F32 b, U32 score, bool firstTeam),
                 (teamName, r, g, b, score, firstTeam), GuaranteedOrdered)
{
   if(!mGame)
      return;
   // The server sets this flag on team 0, so a repeated join replaces the teams instead of adding
   // to them.
   if(firstTeam)
      mGame->clearTeams();
   if(mGame->getTeamCount() >= Game::MaxTeams)
      return;   // no peer may grow the list past what a level holds
   // Created only after the limit check, so a refused team leaves no object behind.
   Team *team = new Team;
   team->setName(teamName);
   team->setColor(r, g, b);
   team->setScore(S32(score));
   mGame->addTeam(team);
}

GAMETYPE_RPC_S2C(s2cAddClient,
                 (StringTableEntry clientName, bool isAuthenticated, Int<32> badges, bool isLocalClient, bool isAdmin,
                  bool isRobot, bool isSpawnDelayed, bool isBusy, bool playAlert),
                 (clientName, isAuthenticated, badges, isLocalClient, isAdmin, isRobot, isSpawnDelayed, isBusy, playAlert),
                 GuaranteedOrdered)
{
   if(!mGame)
      return;
   ClientGameHost *host = getClientGameHost(mGame);
   ClientRecord *record =
      host->createRemoteClientInfo(clientName, isAuthenticated, badges, isRobot, isAdmin, isSpawnDelayed, isBusy);
   // Without a record there is nobody to announce.
   if(record)
      host->onPlayerJoined(record, isLocalClient, playAlert);
   // The request is repeated for each client added while the host is removing robots, which also
   // covers robots that arrive late.
   if(host->isRemovingRobots())
      c2sKickBots();
}

GAMETYPE_RPC_S2C(s2cClientJoinedTeam, (StringTableEntry clientName, RangedU32<0, 9> teamIndex), (clientName, teamIndex),
                 GuaranteedOrdered)
{
   if(!mGame)
      return;
   ClientRecord *player = mGame->findClientInfo(clientName);
   // A name that is not in the list is ignored: no message appears and no mines change.
   if(!player)
      return;
   player->setTeamIndex(S32(U32(teamIndex)));
   ClientGameHost *host = getClientGameHost(mGame);
   // Copied into a string of its own, so the text outlives the temporary that getTeamName may
   // return.
   std::string teamName = mGame->getTeamName(S32(U32(teamIndex))).getString();
   if(clientName == host->getLocalPlayerName())
      host->displayMessage(PlayerNoticeColor, gameTypeText("You have joined team %s.", teamName.c_str()));
   else
      host->displayMessage(PlayerNoticeColor,
                           gameTypeText("%s joined team %s.", clientName.getString(), teamName.c_str()));

   // The player's mines and spy bugs are no longer shown to the player as the planter's.
   Vector<DatabaseObject *> planted;
   mGame->getGameObjDatabase()->findObjects(&isMineOrSpyBugType, planted);
   for(DatabaseObject *object : planted) {
      GrenadeProjectile *grenade = dynamic_cast<GrenadeProjectile *>(object);
      // Ownership is matched by name, and an empty name leaves the object with no planter. Objects
      // of another class, or planted by others, stay as they are.
      if(grenade && grenade->getOwnerName() == clientName)
         grenade->setOwnerName(StringTableEntry());
   }
}

GAMETYPE_RPC_S2C(s2cClientBecameAdmin, (StringTableEntry clientName), (clientName), GuaranteedOrdered)
{
   ClientRecord *player = mGame ? mGame->findClientInfo(clientName) : nullptr;
   if(!player)
      return;
   // The right is recorded for any player, the local one included; only the notice is limited to
   // other players.
   player->setIsAdmin(true);
   ClientGameHost *host = getClientGameHost(mGame);
   if(clientName != host->getLocalPlayerName())
      host->displayMessage(CyanColor, gameTypeText("%s has been granted administrator access.", clientName.getString()));
}

GAMETYPE_RPC_S2C(s2cClientBecameLevelChanger, (StringTableEntry clientName), (clientName), GuaranteedOrdered)
{
   ClientRecord *player = mGame ? mGame->findClientInfo(clientName) : nullptr;
   if(!player)
      return;
   // Follows the same pattern as s2cClientBecameAdmin: the flag is set for everybody, the notice
   // shown for others.
   player->setIsLevelChanger(true);
   ClientGameHost *host = getClientGameHost(mGame);
   if(clientName != host->getLocalPlayerName())
      host->displayMessage(CyanColor, gameTypeText("%s can now change levels.", clientName.getString()));
}

GAMETYPE_RPC_S2C(s2cSyncMessagesComplete, (U32 sequence), (sequence), GuaranteedOrdered)
{
   mNotPlaying = false;
   // The answer goes out before the game and the walls are checked, so the server learns that the
   // messages arrived even if this client then leaves over its walls.
   c2sSyncMessagesComplete(sequence);
   if(!mGame)
      return;
   mGame->computeWorldObjectExtents();
   // A refusal noted while walls arrived skips the rebuild altogether. Otherwise the edges are
   // rebuilt now, once, with the complete set of walls, and a failure stops the join in the same
   // way.
   if(!mWallRefusal.empty() || !Barrier::rebuildEdgeList(mGame, &mWallRefusal))
      return;  // the client leaves at its next tick
   getClientGameHost(mGame)->onSyncMessagesComplete();
   updateLeadingPlayers();
}

GAMETYPE_RPC_C2S(c2sSyncMessagesComplete, (U32 sequence), (sequence), GuaranteedOrdered)
{
   // A sequence from before a level change is stale: the client has not seen this level's join.
   GameConnectionBase *connection = dynamic_cast<GameConnectionBase *>(getRpcSourceConnection());
   // The connection holds the current number: an answer of 3 while it stands at 4 changes nothing.
   if(connection && sequence == connection->getGhostingSequence())
      connection->setJoinSyncComplete(true);
}

GAMETYPE_RPC_S2C(s2cSetGameOver, (bool gameOver), (gameOver), GuaranteedOrdered)
{
   mNotPlaying = gameOver;
   mGameOver = gameOver;
   // Only the end of the game touches the helper and the timer. A false value, as sent in a normal
   // join, sets just the two flags.
   if(gameOver) {
      getClientGameHost(mGame)->closeHelperOfKind(5);
      mGameTimer.setOvertime(true);
   }
}

GAMETYPE_RPC_S2C(s2cSyncTimeRemaining, (U32 timeLeftInMs), (timeLeftInMs), GuaranteedOrdered)
{
   setTimeRemaining(timeLeftInMs);
}

GAMETYPE_RPC_S2C(s2cSetNewTimeRemaining, (U32 timeLeftInMs, bool isUnlimited, S32 clockOffset),
                 (timeLeftInMs, isUnlimited, clockOffset), GuaranteedOrdered)
{
   setGameTimer(timeLeftInMs, isUnlimited, clockOffset);
}

GAMETYPE_RPC_S2C(s2cChangeScoreToWin, (U32 winningScore, StringTableEntry changer), (winningScore, changer),
                 GuaranteedOrdered)
{
   // The score travels unsigned but is stored signed, which is also what the %d in the message
   // expects.
   mWinningScore = S32(winningScore);
   getClientGameHost(mGame)->displayMessage(
      ConfirmationColor, gameTypeText("%s changed the winning score to %d.", changer.getString(), mWinningScore));
}

GAMETYPE_RPC_S2C(s2cCanSwitchTeams, (bool allowed), (allowed), GuaranteedOrdered)
{
   // This flag is only the client's knowledge; the server checks its own timer in c2sChangeTeams.
   mCanSwitchTeams = allowed;
}

GAMETYPE_RPC_S2C(s2cRenameClient, (StringTableEntry oldName, StringTableEntry newName), (oldName, newName),
                 GuaranteedOrdered)
{
   ClientRecord *player = mGame ? mGame->findClientInfo(oldName) : nullptr;
   if(!player)
      return;
   ClientGameHost *host = getClientGameHost(mGame);
   // Decided before the record is renamed, so the result cannot depend on whether the host's local
   // name follows the record.
   bool isLocal = oldName == host->getLocalPlayerName();
   player->setName(newName);
   // The new name does not inherit the authentication that belonged to the old one.
   player->setAuthenticated(false, 0);
   if(isLocal)
      host->displayMessage(PlayerNoticeColor, gameTypeText("Your name was changed to %s", newName.getString()));
}

GAMETYPE_RPC_S2C(s2cRemoveClient, (StringTableEntry clientName), (clientName), GuaranteedOrdered)
{
   if(!mGame)
      return;
   // The player is removed first, because the leading players must be worked out from those who
   // remain.
   getClientGameHost(mGame)->onPlayerQuit(clientName);
   updateLeadingPlayers();
}

GAMETYPE_RPC_S2C(s2cAchievementMessage, (U32 achievement, StringTableEntry clientName), (achievement, clientName),
                 Guaranteed)
{
   // Only achievement 2 has a message; other numbers are ignored.
   if(achievement != 2 || !mGame)
      return;
   getClientGameHost(mGame)->displayMessage(
      YellowColor, gameTypeText("%s has earned the TWENTY FIVE FLAGS badge!", clientName.getString()));
   getSoundSink()->playEffect(SoundProfile(47), 1.0f);
   ClientRecord *player = mGame->findClientInfo(clientName);
   // The floating text needs a position, so a player without a ship gets the message and the sound
   // only. The text appears 150 units from the ship along y.
   if(ItemCarrier *ship = player ? player->getShip() : nullptr)
      getEffects()->addTextEffect("25 FLAGS BADGE", YellowColor, ship->getPos() + Point(0, 150));
}

GAMETYPE_RPC_S2C(s2cSetTeamScore, (RangedU32<0, 9> teamIndex, U32 score), (teamIndex, score), GuaranteedOrdered)
{
   // The ranged type admits 0 to 9, but the level may hold fewer teams: index 5 in a two-team game
   // is dropped here.
   if(!mGame || !mGame->isTeamIndex(S32(U32(teamIndex))))
      return;
   if(Team *team = dynamic_cast<Team *>(mGame->getTeam(S32(U32(teamIndex)))))
      team->setScore(S32(score));
   updateLeadingTeam();
}

GAMETYPE_RPC_S2C(s2cSetPlayerScore, (U16 index, S32 score), (index, score), GuaranteedOrdered)
{
   // The index is a position in the client list, not an identity, so it names the right player
   // only while client and server keep the same order.
   if(!mGame || S32(index) >= mGame->getClientCount())
      return;
   mGame->getClientInfoByIndex(index)->setScore(score);
   updateLeadingPlayers();
}

GAMETYPE_RPC_S2C(s2cScoreboardUpdate,
                 (Vector<RangedU32<0, MaxPing>> pingTimes, Vector<SignedInt<24>> scores, Vector<SignedFloat<8>> ratings),
                 (pingTimes, scores, ratings), GuaranteedOrdered)
{
   if(!mGame)
      return;
   // The lists and the local player list can differ in length. With 8 pings and 6 known players,
   // the first 6 are updated.
   S32 count = std::min(S32(pingTimes.size()), mGame->getClientCount());
   for(S32 i = 0; i < count; i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      player->setPing(pingTimes[i]);
      // Each list arrives with a length of its own, so it is tested separately. Players beyond the
      // end of a shorter list keep their old value.
      if(i < S32(scores.size()))
         player->setScore(scores[i]);
      if(i < S32(ratings.size()))
         player->setRating(ratings[i]);
   }
}

GAMETYPE_RPC_S2C(s2cKillMessage, (StringTableEntry victim, StringTableEntry killer, StringTableEntry killerDescr),
                 (victim, killer, killerDescr), GuaranteedOrdered)
{
   std::string text;
   // The description is compared by its exact text; "mine" selects different wording in each of
   // the three cases: killed by another, by oneself, or with no killer named.
   bool byMine = !strcmp(killerDescr.getString(), "mine");
   // An empty killer name means nobody is credited. The description then completes the sentence:
   // victim "Ann" with "crashed" reads "Ann crashed", and with no description "Ann got zapped".
   if(killer.getString()[0] && killer != victim)
      text = byMine ? gameTypeText("%s was destroyed by mine laid by %s", victim.getString(), killer.getString())
                    : gameTypeText("%s zapped %s", killer.getString(), victim.getString());
   else if(killer.getString()[0])
      text = byMine ? gameTypeText("%s was destroyed by own mine", victim.getString())
                    : gameTypeText("%s zapped self", victim.getString());
   else if(byMine)
      text = gameTypeText("%s got blown up by a mine", victim.getString());
   else if(killerDescr.getString()[0])
      text = gameTypeText("%s %s", victim.getString(), killerDescr.getString());
   else
      text = gameTypeText("%s got zapped", victim.getString());
   getClientGameHost(mGame)->displayMessage(KillMessageColor, text);
}

GAMETYPE_RPC_S2C(s2cSetIsSpawnDelayed, (StringTableEntry name, bool isDelayed), (name, isDelayed), GuaranteedOrdered)
{
   // The name may already have left the list; the change is then dropped.
   if(ClientRecord *player = mGame ? mGame->findClientInfo(name) : nullptr)
      player->setSpawnDelayed(isDelayed);
}

}  // namespace Orv
