/*
 * Hosts a game: reads level headers, loads and cycles levels, keeps the players, votes and
 * shutdown countdown, and reports to the master server. loadNextLevelInfo reads the headers step
 * by step, then startHosting loads the first level through cycleLevel, the path later level
 * changes take too. From then on idle drives the work: votes, packets and master reports run even
 * while the game is suspended, but the simulation, the delete list and a due level switch do not.
 * A level cycle or level report that cannot happen at once is noted in an owed flag, which a later
 * tick acts on.
 */
#include "multiplayer/ServerGame.h"

#include "core/BotZoneBuilder.h"
#include "core/FolderManager.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Md5.h"
#include "core/RobotManager.h"
#include "core/ScriptEvents.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/BanList.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/DataSendable.h"
#include "multiplayer/FileSender.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/MasterServerConnection.h"
#include "multiplayer/stats/GameStats.h"
#include "multiplayer/stats/InsertStatsToDatabaseThread.h"
#include "multiplayer/stats/StatsDatabase.h"
#include "multiplayer/stats/VersionedGameStats.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/Barrier.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

namespace {

/// What was last reported to a master server, process-wide.
struct MasterStatusRecord {
   StringTableEntry levelName;
   S32 levelType = -1;
   S32 robots = -1;
   S32 players = -1;
};
// The counts start at -1, which no game reports, so the first comparison in updateMasterStatus
// finds a difference and sends. Living outside the game object, the record carries over from one
// hosted game to the next until resetMasterStatusRecord clears it.
MasterStatusRecord gLastMasterStatus;

// A connection's vote is 0 until it chooses one of these; the reminders and the final count both
// rely on 0 meaning silence.
const U32 VoteYes = 1;
const U32 VoteNo = 2;

// Gives null both for a missing record and for a record that is no ClientInfo, so callers test the
// result before using it.
ClientInfo *clientAt(const Game *game, S32 index)
{
   ClientRecord *record = game->getClientInfoByIndex(index);
   return record ? record->asClientInfo() : nullptr;
}

}  // namespace

void ServerGame::resetMasterStatusRecord()
{
   gLastMasterStatus = MasterStatusRecord();
}

// ---- construction ------------------------------------------------------------------------------

ServerGame::ServerGame(const Address &address, GameSettings *settings, bool testMode, bool dedicated)
   : Game(address, settings),
     mAddress(address),
     mTestMode(testMode),
     mDedicated(dedicated),
     mInfoFlags(testMode ? 1 : 0)
{
   mNetInterface->setAllowsConnections(true);
   Socket &socket = mNetInterface->getSocket();
   if(socket.isValid()) {
      // The system may grant less than was asked for, so the size it reports back is compared and
      // a shortfall is logged; the server runs on either way.
      U32 granted = socket.setReceiveBufferSize(ReceiveBufferBytes);
      if(granted < U32(ReceiveBufferBytes))
         logMessage(LogWarning,
                    "The system gives the server's socket a receive buffer of %u bytes, not %u: a flood of "
                    "datagrams can crowd out the players' packets (raise net.core.rmem_max).",
                    granted, U32(ReceiveBufferBytes));
   }
   mMasterUpdateTimer.reset(MasterUpdatePeriod);
   // A new server has no players and starts suspended; addClient wakes it through unsuspendGame.
   setSuspended(true);

   if(settings && settings->isParamSpecified(ParamStutter)) {
      S32 stutter = settings->getParamInt(ParamStutter);
      if(stutter > 0) {
         // Run and pause together make 1001 ms: a value of 300 runs for 701 ms and pauses for 300.
         // The limit of 1000 leaves a run of at least 1 ms, so the run timer never starts at 0,
         // which processStutter would take for a pause.
         mStutterValue = U32(std::min(stutter, 1000));
         mStutterRunTimer.reset(1001 - mStutterValue);
      }
   }
}

ServerGame::~ServerGame()
{
   // From here on suspendIfNoPlayers returns at once, whatever calls it while the players are
   // being taken off the list.
   mDestroying = true;
   // Every player is told the server shut down while the game can still take him off its list;
   // connections that outlive the game no longer call it.
   std::vector<RefPtr<NetConnection>> connections = mNetInterface->getConnectionList();
   // The vector is a copy that holds references, so the loop stays valid and the connections stay
   // alive even if disconnecting removes them from the interface's own list.
   for(const RefPtr<NetConnection> &connection : connections)
      if(GameConnection *game = dynamic_cast<GameConnection *>(connection.getPointer()))
         game->disconnect(NetInterface::ReasonShutdown, "");
   // Pending connections join the copy after the disconnect loop: they are detached from the game
   // below but get no shutdown notice here.
   for(const RefPtr<NetConnection> &connection : mNetInterface->getPendingConnections())
      connections.push_back(connection);
   for(const RefPtr<NetConnection> &connection : connections)
      if(GameConnection *game = dynamic_cast<GameConnection *>(connection.getPointer()))
         game->detachFromGame();
   clearClientList();
   cleanUp();
}

MasterConnection *ServerGame::createMasterConnection()
{
   MasterServerConnection *connection = new MasterServerConnection(static_cast<ServerMasterHandler *>(this));
   connection->setGame(this);
   return connection;
}

void ServerGame::cleanUp()
{
   // The count is read anew in each round and the last zone taken, so the loop ends when the
   // database is empty. A zone that is a game object goes through destroyObject; another kind is
   // deleted directly. The zones have a database of their own, which is emptied here before the
   // base class cleans up.
   while(mBotZoneDatabase.getObjectCount() > 0) {
      DatabaseObject *zone = mBotZoneDatabase.getObjectByIndex(mBotZoneDatabase.getObjectCount() - 1);
      zone->removeFromDatabase();
      if(GameObject *object = dynamic_cast<GameObject *>(zone))
         destroyObject(object);
      else
         delete zone;
   }
   Game::cleanUp();
}

// ---- the level list and its header pass --------------------------------------------------------

void ServerGame::setLevelList(const std::vector<std::string> &levels)
{
   // The new entries hold only file names; loadNextLevelInfo fills in the rest, starting again
   // from index 0.
   mLevelInfos.clear();
   for(const std::string &name : levels) {
      LevelInfo info;
      info.levelFileName = StringTableEntry(name);
      mLevelInfos.push_back(info);
   }
   mLevelLoadIndex = 0;
}

// Handles one entry per call, so the caller can show progress between levels. After a failure the
// entry is erased and the index stays, since it now points at the following level. With three
// levels and the second unreadable, the index goes 0, 1, 1, 2 and meets the shortened size of 2,
// which ends the phase. An empty list ends it on the first call.
void ServerGame::loadNextLevelInfo()
{
   if(mLevelLoadIndex < mLevelInfos.size()) {
      LevelInfo &info = mLevelInfos[mLevelLoadIndex];
      std::string path = mSettings->getFolderManager()->findLevelFile(info.levelFileName.getString());
      if(readLevelInfo(info, path)) {
         mLastLoadedLevelName = info.levelName.getString();
         mLevelLoadIndex++;
      }
      else
         mLevelInfos.erase(mLevelInfos.begin() + long(mLevelLoadIndex));
   }
   if(mLevelLoadIndex >= mLevelInfos.size())
      mHostingModePhase = DoneLoadingLevels;
}

bool ServerGame::readLevelInfo(LevelInfo &info, const std::string &path)
{
   std::FILE *file = path.empty() ? nullptr : openFileForReading(path);
   if(!file) {
      logMessage(LogWarning, "Could not load level %s [%s].  Skipping...", info.levelFileName.getString(),
                 path.c_str());
      return false;
   }
   char buffer[HeaderBytes];
   // A file shorter than the buffer is fine, because the count actually read sets the length of
   // the text. Keywords beyond the first HeaderBytes are not seen by this pass.
   size_t got = std::fread(buffer, 1, sizeof(buffer), file);
   std::fclose(file);
   readLevelInfoFromText(info, std::string(buffer, got));
   return true;
}

// Fills in what the header gives and leaves the other fields as they were, except that a missing
// or empty level name becomes the file name. Reading stops early once the game type, name and both
// player limits are found; until then a repeated keyword overwrites the earlier value.
void ServerGame::readLevelInfoFromText(LevelInfo &info, const std::string &text)
{
   const std::string header = text.substr(0, HeaderBytes);
   bool foundGameType = false, foundName = false, foundMin = false, foundMax = false;

   size_t pos = 0;
   while(pos < header.size() && !(foundGameType && foundName && foundMin && foundMax)) {
      // A line is the text between control characters.
      size_t end = pos;
      // The cast matters where char is signed: bytes of 128 and above would be negative and end
      // the line in the middle of a non-ASCII name.
      while(end < header.size() && U8(header[end]) >= 32)
         end++;
      std::string line = header.substr(pos, end - pos);
      pos = end + 1;
      // Too short to hold a keyword with a value. This also drops the empty piece between a
      // carriage return and its line feed.
      if(line.size() <= 5)
         continue;

      std::vector<std::string> words = parseQuotedWords(line);
      if(words.empty())
         continue;
      const std::string &keyword = words[0];

      if(keyword.find("GameType") != std::string::npos) {
         // The comparison gives 0 for equal, so HuntersGameType is read as NexusGameType and other
         // keywords keep their own name.
         std::string className = compareIgnoringCase(keyword.c_str(), "HuntersGameType") ? keyword : "NexusGameType";
         NetClassRep *rep = GameRulesClasses::find(className.c_str());
         // The type id is read from a temporary instance, which is deleted right after. An unknown
         // class leaves the level type untouched and the search open, so a later game type line
         // can still count.
         Object *object = rep ? rep->createObject() : nullptr;
         if(GameType *gameType = dynamic_cast<GameType *>(object)) {
            info.levelType = S32(gameType->getGameTypeId());
            foundGameType = true;
         }
         delete object;
      }
      else if(keyword == "LevelName" && words.size() >= 2) {
         // The words after the keyword are joined again, so a name written without quotes keeps
         // its later words.
         info.levelName = StringTableEntry(joinWords(words, 1));
         foundName = true;
      }
      else if(keyword == "MinPlayers" && words.size() >= 2) {
         info.minRecPlayers = atoi(words[1].c_str());
         foundMin = true;
      }
      else if(keyword == "MaxPlayers" && words.size() >= 2) {
         info.maxRecPlayers = atoi(words[1].c_str());
         foundMax = true;
      }
   }

   if(info.levelName.isNull() || !info.levelName.getString()[0])
      info.levelName = info.levelFileName;
}

// ---- starting and cycling ----------------------------------------------------------------------

bool ServerGame::startHosting()
{
   if(!isTestServer())
      logMessage(ServerFilter, "Loaded %d levels:", getLevelCount());
   if(mSettings->getFolderManager()->levelDir.empty())
      return false;
   mHostingModePhase = Hosting;
   for(const LevelInfo &info : mLevelInfos)
      logMessage(ServerFilter, "\t%s [%s]", info.levelName.getString(), info.levelFileName.getString());
   // cycleLevel returns on an empty list without touching mNoLevelToHost, so the empty case has to
   // be answered before the return below reads that flag.
   if(mLevelInfos.empty())
      return false;
   cycleLevel(0);
   return !mNoLevelToHost;
}

// Turns the special values into a real index, wrapping at both ends: with five levels and the last
// one current (4), NextLevel gives 0, PreviousLevel 3 and ReplayLevel 4. Any other number outside
// the list gives 0. An empty list also gives 0, so the result is no proof that a level exists
// there.
S32 ServerGame::getAbsoluteLevelIndex(S32 index) const
{
   S32 n = getLevelCount();
   S32 c = mCurrentLevelIndex;
   if(n == 0)
      return 0;
   if(index == NextLevel)
      return (c + 1) % n;
   if(index == ReplayLevel)
      return c;
   if(index == PreviousLevel)
      return c == 0 ? n - 1 : c - 1;
   if(index >= 0 && index < n)
      return index;
   return 0;
}

// A specific request is taken as it is; the recommended player counts are weighed only for
// NextLevel.
S32 ServerGame::chooseNextLevelIndex(S32 nextLevel) const
{
   S32 n = getLevelCount();
   if(n == 0)
      return 0;
   if(nextLevel != NextLevel)
      return getAbsoluteLevelIndex(nextLevel);

   // A suspended server counts one player more, so an empty one picks a level fit for a single
   // player: a level with a minimum of 1 passes, one with a minimum of 2 does not.
   S32 players = getPlayerCount() + (isSuspended() ? 1 : 0);
   // Steps 1 to n visit the current level last, so it repeats only when no other level fits: with
   // four levels and index 1 current, the order is 2, 3, 0, 1. A maximum of 0 or less sets no
   // upper limit.
   for(S32 step = 1; step <= n; step++) {
      S32 index = (mCurrentLevelIndex + step) % n;
      const LevelInfo &info = mLevelInfos[size_t(index)];
      bool fitsMax = info.maxRecPlayers <= 0 || players <= info.maxRecPlayers;
      if(info.minRecPlayers <= players && fitsMax)
         return index;
   }
   // No level fits the number of players, so the next one is played regardless.
   return (mCurrentLevelIndex + 1) % n;
}

void ServerGame::cycleLevel(S32 nextLevel)
{
   if(mLevelInfos.empty())
      return;  // nothing to host
   // Settles the debt before the work starts, so that cycleOwedLevel does not load yet another
   // level for the same reason.
   mLevelCycleOwed = false;
   // While this is set, a suspension for lack of players does not owe a further cycle.
   mCyclingLevel = true;
   cleanUp();
   // Drops a switch that is still pending: a timer set to 0 does not run out, so the new level is
   // not cut short by the old one's countdown.
   mLevelSwitchTimer.reset(0);

   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *client = clientAt(this, i);
      if(!client)
         continue;
      // Ghosting stays off while the world is replaced. It is activated again further down, once
      // the new level is loaded and the game type has taken the player in.
      if(GameConnection *connection = client->getGameConnection())
         connection->stopGhosting();
      client->setScore(0);
   }

   // A level that cannot be loaded (its file gone or unreadable, its walls past what a union can
   // take) is skipped for the next in the list; when none loads, hosting ends.
   mCurrentLevelIndex = chooseNextLevelIndex(nextLevel);
   bool loaded = false;
   for(S32 tries = 0; tries < getLevelCount() && !loaded; tries++) {
      // A failed attempt may have left objects behind, so they are cleared before the next level
      // is tried. Each level gets at most one try: with three levels and index 2 chosen, the order
      // is 2, 0, 1.
      if(tries > 0) {
         cleanUp();
         mCurrentLevelIndex = (mCurrentLevelIndex + 1) % getLevelCount();
      }
      const LevelInfo &info = mLevelInfos[size_t(mCurrentLevelIndex)];
      const std::string levelFileName = info.levelFileName.getString();
      logMessage(ServerFilter, "Loading %s [%s]... \\", info.levelName.getString(), levelFileName.c_str());
      loaded = loadLevel(levelFileName);
   }
   if(!loaded) {
      cleanUp();
      // startHosting reads this flag for its result. The early return leaves ghosting off, as
      // there is no world to send.
      mNoLevelToHost = true;
      mCyclingLevel = false;
      logMessage(LogError | ServerFilter, "None of the %d levels could be loaded.", getLevelCount());
      return;
   }
   mNoLevelToHost = false;

   logMessage(ServerFilter, "Done. [%s]", getDateTimeString().c_str());

   computeWorldObjectExtents();
   GameType *gameType = Orv::getGameType(this);
   // A failure here does not reject the level; the game type is merely told that there are no
   // zones.
   bool zonesBuilt = getBotZoneBuilder()->buildZones(this, &mBotZoneDatabase, !mDedicated);
   if(gameType)
      gameType->setBotZoneCreationFailed(!zonesBuilt);

   // The loadout is asked for again where the game type keeps loadouts across a respawn.
   bool keepLoadouts = gameType && gameType->appliesLoadoutOnRespawn();
   for(S32 i = 0; i < getClientCount(); i++)
      if(ClientInfo *client = clientAt(this, i)) {
         client->setTeamIndex(-3);
         client->resetLoadout(keepLoadouts);
      }

   // Robots first, then by rating, lowest first.
   std::vector<RefPtr<ClientInfo>> clients;
   for(S32 i = 0; i < getClientCount(); i++)
      if(ClientInfo *client = clientAt(this, i))
         clients.push_back(client);
   // The sort is stable, so clients with equal ratings keep their earlier order. Both the client
   // list and the addClient calls below follow the sorted order.
   std::stable_sort(clients.begin(), clients.end(), [](const RefPtr<ClientInfo> &a, const RefPtr<ClientInfo> &b) {
      if(a->isRobot() != b->isRobot())
         return a->isRobot();
      return a->getStatistics()->calculateRating() < b->getStatistics()->calculateRating();
   });
   // The references in the sorted vector keep the clients alive while the list is emptied and
   // filled again.
   clearClientList();
   for(const RefPtr<ClientInfo> &client : clients)
      addToClientList(client);

   for(const RefPtr<ClientInfo> &client : clients) {
      if(gameType)
         gameType->addClient(client);
      if(GameConnection *connection = client->getGameConnection()) {
         connection->setActivity(false);
         // The count covers one level and goes into the player's statistics in buildGameStats.
         connection->resetTeamChangeCount();
         connection->activateGhosting();
      }
   }

   // Marked as owed first and tried at once. If the master connection is not up yet, the flag
   // stays set and idle tries again.
   mLevelReportOwed = true;
   buildLevelInfoReport();
   mCyclingLevel = false;
   suspendIfNoPlayers();
}

// Returns false when the file is missing, cannot be processed or has walls that are too complex;
// cycleLevel then cleans up and moves on. A missing game type or team is no failure: it is logged
// and a default is supplied.
bool ServerGame::loadLevel(const std::string &levelFileName)
{
   // Reset before the file is read, because processPseudoItem scales coordinates by the grid size
   // and must not use one left by the previous level.
   setGridSize(DefaultGridSize);
   resetObjectsLoaded();
   setLevelFileName(levelFileName);

   std::string path = mSettings->getFolderManager()->findLevelFile(levelFileName);
   if(path.empty()) {
      logMessageAll("Unable to find level file \"%s\".  Skipping...", levelFileName.c_str());
      return false;
   }
   if(!loadLevelFromFile(path.c_str(), false, getGameObjDatabase())) {
      logMessageAll("Unable to process level file \"%s\".  Skipping...", levelFileName.c_str());
      return false;
   }
   // Taken from the file itself, so what a script adds does not change it. buildLevelInfoReport
   // uses this hash to tell whether the level was reported before.
   mLevelHash = Md5::getHashFromFile(path);

   if(!getGameType()) {
      logMessage(LogWarning, "Warning: Missing game type parameter in level \"%s\"", levelFileName.c_str());
      // The rules object enters the game by being added to the object database, like something the
      // level file had defined.
      GameType *created = new GameType(GameType::DefaultWinningScore);
      created->addToGame(this, getGameObjDatabase());
   }
   GameType *gameType = Orv::getGameType(this);
   // Rules that are not a full GameType still count as a loaded level, but the scripts, wall check
   // and team check below need the full type and are passed over.
   if(!gameType)
      return true;

   // A Script line runs a level generator only: naming a level (its own upload, say) runs nothing.
   if(!gameType->getScriptName().empty()) {
      if(FolderManager::levelGeneratorFileName(gameType->getScriptName()).empty())
         logMessage(LogWarning, "Warning: The Script line of level \"%s\" names \"%s\", which is not a level "
                                "generator (a .levelgen file); it is not run",
                    levelFileName.c_str(), gameType->getScriptName().c_str());
      else
         runLevelGenScript(gameType->getScriptName(), mSettings->getFolderManager(), gameType->getScriptArgs(),
                           getGridSize(), getGameObjDatabase(), true);
   }
   // The global script runs after the level's own generator and receives the level's script
   // arguments, since it has none of its own here.
   const std::string &globalScript = mSettings->getIniSettings()->globalLevelScript;
   if(!globalScript.empty())
      runLevelGenScript(globalScript, mSettings->getFolderManager(), gameType->getScriptArgs(), getGridSize(),
                        getGameObjDatabase());

   // Walls no union can take in reasonable time would hold the server and every client.
   const std::string excess = Barrier::findWallExcess(this, true);
   if(!excess.empty()) {
      logMessageAll("Level \"%s\" has walls too complex to host: %s.  Skipping...", levelFileName.c_str(),
                    excess.c_str());
      return false;
   }

   if(gameType->ensureTeamExists())
      logMessage(LogWarning, "Warning: Missing Team in level \"%s\"", levelFileName.c_str());
   gameType->onLevelLoaded();
   return true;
}

// A shorter list may leave the current index past its end, so it is moved to the last entry: going
// from ten levels to four turns index 7 into 3. An empty list gives 0, which the level name
// getters still test against the count.
void ServerGame::replaceLevelInfos(const std::vector<LevelInfo> &infos)
{
   mLevelInfos = infos;
   if(mCurrentLevelIndex >= getLevelCount())
      mCurrentLevelIndex = std::max(getLevelCount() - 1, 0);
}

// The file name identifies a level: if it is already listed, its index is returned, the old entry
// stays as it was and nobody is notified. The info comes by value because its names are filled in
// here before it is stored.
S32 ServerGame::addLevelInfo(const std::string &fileName, LevelInfo info)
{
   if(info.levelName.isNull() || !info.levelName.getString()[0])
      info.levelName = StringTableEntry(fileName);
   info.levelFileName = StringTableEntry(fileName);

   for(size_t i = 0; i < mLevelInfos.size(); i++)
      if(!strcmp(mLevelInfos[i].levelFileName.getString(), fileName.c_str()))
         return S32(i);

   mLevelInfos.push_back(info);
   // Level changers got the whole list when they joined, so the addition is sent to keep theirs in
   // step with the server's.
   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *client = clientAt(this, i);
      if(client && client->isLevelChanger())
         if(GameConnection *connection = client->getGameConnection())
            connection->s2cAddLevel(info.levelName, GameConnection::LevelType(U32(info.levelType)));
   }
   return S32(mLevelInfos.size()) - 1;
}

StringTableEntry ServerGame::getLevelNameFromIndex(S32 index) const
{
   S32 absolute = getAbsoluteLevelIndex(index);
   // Needed for the empty list, for which getAbsoluteLevelIndex answers 0.
   if(absolute < 0 || absolute >= getLevelCount())
      return StringTableEntry("");
   return mLevelInfos[size_t(absolute)].levelName;
}

std::string ServerGame::getLevelFileNameFromIndex(S32 index) const
{
   // The special values such as NextLevel are not translated here; an index outside the list gives
   // an empty string.
   if(index < 0 || index >= getLevelCount())
      return std::string();
   return mLevelInfos[size_t(index)].levelFileName.getString();
}

StringTableEntry ServerGame::getCurrentLevelName() const
{
   if(mCurrentLevelIndex < 0 || mCurrentLevelIndex >= getLevelCount())
      return StringTableEntry("");
   return mLevelInfos[size_t(mCurrentLevelIndex)].levelName;
}

std::string ServerGame::getCurrentLevelFileName() const
{
   return getLevelFileNameFromIndex(mCurrentLevelIndex);
}

// ---- pseudo items ------------------------------------------------------------------------------

bool ServerGame::processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                                   GridDatabase *database)
{
   (void)database;
   // The result tells whether the keyword was recognised, not whether the item was kept: a line
   // with too few or unusable arguments is dropped and still gives true. The comparisons give 0
   // for equal, hence the negations.
   const char *keyword = argv[0];
   F32 grid = getGridSize();

   if(!compareIgnoringCase(keyword, "Spawn")) {
      if(argc >= 4) {
         S32 team = atoi(argv[1]);
         // Level files give positions in grid units: with a grid size of 100, "Spawn 0 2 3" places
         // the point at (200, 300). The argument count includes the keyword, so four are needed.
         Point p(F32(atof(argv[2])) * grid, F32(atof(argv[3])) * grid);
         // A spawn point past the float range (or not a number) would put ships nowhere.
         if(!std::isfinite(p.x) || !std::isfinite(p.y))
            return true;
         // Team -1 gives the point to the teams defined so far; a team whose line comes later does
         // not receive it.
         if(team == -1) {
            for(S32 i = 0; i < getTeamCount(); i++)
               if(Team *t = dynamic_cast<Team *>(getTeam(i)))
                  t->addSpawnPoint(p);
         }
         else if(isTeamIndex(team)) {
            if(Team *t = dynamic_cast<Team *>(getTeam(team)))
               t->addSpawnPoint(p);
         }
         else   // a Spawn before its Team line, or for a team the level has not
            logMessage(LogLevelError, "Spawn for team %d, which no Team line before it defines, in level \"%s\" ignored",
                       team, levelFileName.c_str());
      }
      return true;
   }

   if(!compareIgnoringCase(keyword, "FlagSpawn")) {
      FlagSpawn spawn;
      // The spawn reads its arguments without the keyword, so the count and the array are both
      // shifted by one.
      if(argc >= 4 && spawn.processArguments(argc - 1, argv + 1, this) && spawn.hasFinitePlace()) {
         FlagSpawnPoint point = spawn.getFlagSpawnPoint();
         GameType *gameType = Orv::getGameType(this);
         // A flag spawn belongs to a team only if the game type gives flags to teams and the team
         // exists. Otherwise, for a neutral flag for example, it goes to the game type.
         if(gameType && gameType->flagsHaveTeams() && isTeamIndex(point.getSpawnTeam())) {
            if(Team *t = dynamic_cast<Team *>(getTeam(point.getSpawnTeam())))
               t->addFlagSpawn(point);
         }
         else if(gameType)
            gameType->addFlagSpawn(point);
      }
      return true;
   }

   // Item spawns: asteroid and circle spawns that read their words make items every period.
   bool asteroids = !compareIgnoringCase(keyword, "AsteroidSpawn");
   if(asteroids || !compareIgnoringCase(keyword, "CircleSpawn")) {
      std::shared_ptr<ItemSpawn> spawn;
      if(asteroids)
         spawn = std::make_shared<AsteroidSpawn>();
      else
         spawn = std::make_shared<CircleSpawn>();
      GameType *gameType = Orv::getGameType(this);
      // Without a game type there is nobody to keep the spawn, so it is dropped when the shared
      // pointer goes out of scope.
      if(spawn->processArguments(argc - 1, argv + 1, this) && spawn->hasFinitePlace() && gameType)
         gameType->addItemSpawn(spawn);
      return true;
   }

   // Walls: a temporary wall item reads every word (the keyword included); its record goes to
   // the game type, which builds its barriers and sends it to every client.
   bool lineWall = !compareIgnoringCase(keyword, "BarrierMaker");
   if(lineWall || !compareIgnoringCase(keyword, "BarrierMakerS") || !compareIgnoringCase(keyword, "PolyWall")) {
      GameType *gameType = Orv::getGameType(this);
      if(lineWall) {
         WallItem wall;
         if(wall.processArguments(argc, argv, this) && wall.hasFinitePlace() && gameType)
            gameType->addWallRecord(WallRec(wall));
      }
      else {
         PolyWall wall;
         if(wall.processArguments(argc, argv, this) && wall.hasFinitePlace() && gameType)
            gameType->addWallRecord(WallRec(wall));
      }
      return true;
   }

   return false;
}

// ---- players -----------------------------------------------------------------------------------

void ServerGame::addClient(ClientInfo *clientInfo)
{
   GameConnection *connection = clientInfo->getGameConnection();
   // Those allowed to change levels need the list to choose from; later additions reach level
   // changers through addLevelInfo.
   if(connection && (clientInfo->isLevelChanger() || clientInfo->isAdmin()))
      connection->sendLevelList();

   // A player who joins during the countdown has missed its announcement, so he gets the whole
   // seconds left: 12700 ms is shown as 12.
   if(mShuttingDown && connection) {
      GameConnection *originator = mShutdownOriginator;
      ClientInfo *requester = originator ? originator->getClientInfo() : nullptr;
      connection->s2cInitiateShutdown(U16(mShutdownTimer.getCurrent() / 1000),
                                      requester ? requester->getName() : StringTableEntry(""),
                                      StringPtr("Sorry -- server shutting down"), false);
   }

   if(GameType *gameType = Orv::getGameType(this))
      gameType->addClient(clientInfo);
   // A player is listed even before a level has a game type, so that the next level adds him.
   addToClientList(clientInfo);

   // Comes after the player is listed, since unsuspendGame walks the client list. The false says
   // that the suspending player did not ask for this himself, so he is told.
   unsuspendGame(false);
   if(mDedicated)
      getSoundSink()->playEffect(SoundProfile::PlayerJoined, 1);
}

// The list index is found by name and the entry then compared by pointer, so a different client
// who holds the same name is not removed by mistake.
void ServerGame::removeClient(ClientInfo *clientInfo)
{
   if(GameType *gameType = Orv::getGameType(this))
      gameType->removeClient(clientInfo);
   // The game type takes the player off the list; without one the list is kept right here.
   if(findClientIndex(clientInfo->getName()) >= 0 &&
      getClientInfoByIndex(findClientIndex(clientInfo->getName())) == clientInfo)
      removeFromClientList(clientInfo);
   if(mDedicated)
      getSoundSink()->playEffect(SoundProfile::PlayerLeft, 1);
}

// Robots are ignored. A null argument matches no client, so the question then becomes whether
// there is no human at all; setShutdownState relies on that when the requester has no client.
// Without game rules the answer is false.
bool ServerGame::isOnlyHumanClient(ClientInfo *clientInfo) const
{
   if(!getGameType())
      return false;
   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *other = clientAt(this, i);
      if(other && other != clientInfo && !other->isRobot())
         return false;
   }
   return true;
}

// ---- suspension --------------------------------------------------------------------------------

void ServerGame::suspendIfNoPlayers()
{
   if(isSuspended() || mDestroying)
      return;
   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *client = clientAt(this, i);
      // A human held back by a spawn delay does not keep the game running: if the others are
      // robots or delayed as well, the game is suspended.
      if(client && !client->isRobot() && !client->isSpawnDelayed())
         return;
   }

   setSuspended(true);
   if(getPlayerCount() == 0) {
      // Nobody is left, so the next level is owed rather than loaded here; cycleOwedLevel does it
      // in the tick, away from whatever code was removing the player.
      mLevelCycleOwed = !mCyclingLevel;
      return;
   }
   // The flag tells the clients whether the server's clock runs: it stops now.
   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *client = clientAt(this, i);
      if(client && !client->isRobot())
         if(GameConnection *connection = client->getGameConnection())
            connection->s2cSuspendGame(false);
   }
}

U32 ServerGame::getPasswordClock() const
{
   // idle stops advancing the game's own time while suspended, so the holds are measured on the
   // network time instead.
   return mNetInterface->getCurrentTime();
}

void ServerGame::notePasswordResult(const Address &host, bool passed, const char *what)
{
   if(passed) {
      mPasswordThrottle.recordSuccess(host);
      return;
   }
   // The first two failures start no hold and log nothing; the third logs 5 seconds. The division
   // rounds up, so a part of a second would not be shown as 0.
   U32 hold = mPasswordThrottle.recordFailure(host, getPasswordClock());
   if(hold > 0)
      logMessage(LogConnection | ServerFilter,
                 "%s - %u wrong passwords (the last one the %s): its password attempts are refused for %u seconds",
                 BanList::addressToText(host).c_str(), mPasswordThrottle.getFailures(host), what, (hold + 999) / 1000);
}

// Called twice in a tick: before the suspension test, because an owed cycle usually belongs to a
// suspended empty server, and again at the end of a running tick.
void ServerGame::cycleOwedLevel()
{
   if(mLevelCycleOwed)
      cycleLevel(NextLevel);
}

// Does nothing when the game already runs, so callers need not test first.
void ServerGame::unsuspendGame(bool remoteRequest)
{
   if(!isSuspended())
      return;
   setSuspended(false);

   GameConnection *requester = mSuspendor;
   // The player who suspended the game is told, unless the wake-up was a remote request.
   if(requester && !remoteRequest)
      requester->s2cUnsuspend();

   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *client = clientAt(this, i);
      if(!client || !client->isSpawnDelayed())
         continue;
      // Still waiting to respawn, but the server's clock runs again.
      GameConnection *connection = client->getGameConnection();
      // The suspending player is left out, as he is dealt with above.
      if(connection && connection != requester)
         connection->s2cSuspendGame(true);
   }
   mSuspendor = nullptr;
}

// Refused while more than one player is present, so nobody can stop the game for others.
// Suspending comes before the cycle: the suspendIfNoPlayers call that ends cycleLevel then finds
// the game suspended and neither owes another level nor sends messages. The current level starts
// over.
void ServerGame::suspendGame(GameConnection *requester)
{
   if(getPlayerCount() > 1)
      return;
   mSuspendor = requester;
   setSuspended(true);
   cycleLevel(ReplayLevel);
}

GameConnection *ServerGame::getSuspendor() const
{
   return mSuspendor;
}

void ServerGame::suspenderLeftGame()
{
   mSuspendor = nullptr;
}

// ---- votes -------------------------------------------------------------------------------------

void ServerGame::messageClient(ClientInfo *clientInfo, U32 color, U32 sound, const char *message)
{
   // A null client or one without a connection gets nothing, so callers may pass either.
   if(GameConnection *connection = clientInfo ? clientInfo->getGameConnection() : nullptr)
      connection->s2cDisplayMessage(GameConnection::ColorIndex(color), GameConnection::SoundIndex(sound),
                                    StringTableEntry(message));
}

// Returns false only when voting is switched off or its length is not positive. A request refused
// because of a pending vote or the retry wait gives true, since the player has already been told
// why.
bool ServerGame::startVote(VoteType type, ClientInfo *clientInfo, S32 number)
{
   const IniSettings *ini = mSettings->getIniSettings();
   if(!ini->voteEnable)
      return false;
   S32 length = (type == VoteType::ChangeTeam ? ini->voteLengthToChangeTeam : ini->voteLength);
   if(length <= 0)
      return false;

   GameConnection *connection = clientInfo->getGameConnection();
   if(mVoteTimer != 0) {
      if(connection)
         connection->s2cDisplayErrorMessage(StringTableEntry("Can't start a new vote when there is one pending."));
      return true;
   }
   if(connection && connection->getVoteRetryTime() != 0) {
      Vector<StringTableEntry> e;
      Vector<StringPtr> s;
      Vector<S32> i;
      // Whole seconds, rounded down: 2500 ms is shown as 2.
      i.push_back(S32(connection->getVoteRetryTime() / 1000));
      connection->s2cDisplayMessageESI(GameConnection::ColorIndex(4), GameConnection::SoundIndex(1),
                                       StringTableEntry("Can't start vote, try again %i0 seconds later."), e, s, i);
      return true;
   }

   // The timer doubles as the flag for a pending vote: it is 0 exactly when there is none, and the
   // length check above keeps it from starting at 0.
   mVoteTimer = U32(length) * 1000;
   mVoteType = type;
   mVoteNumber = number;
   // The name is kept instead of a pointer, so the vote can outlive the starter's connection. The
   // result is matched to him by name.
   mVoteClientName = clientInfo->getName();
   // Clears choices left from an earlier vote. It has to come before the starter's own yes is set
   // below.
   for(S32 k = 0; k < getClientCount(); k++)
      if(ClientInfo *client = clientAt(this, k))
         if(GameConnection *other = client->getGameConnection())
            other->setVote(0);
   if(connection) {
      connection->setVote(VoteYes);
      connection->s2cDisplayMessage(GameConnection::ColorIndex(4), GameConnection::SoundIndex(1),
                                    StringTableEntry("Vote started, waiting for others to vote."));
   }
   return true;
}

bool ServerGame::startVote(U32 voteType, ClientRecord *client, S32 value)
{
   ClientInfo *clientInfo = dynamic_cast<ClientInfo *>(client);
   // The range is checked before the number is turned into a VoteType, because ChangeTeam is the
   // highest type accepted here.
   if(!clientInfo || voteType > U32(VoteType::ChangeTeam))
      return false;
   return startVote(VoteType(voteType), clientInfo, value);
}

void ServerGame::voteClient(ClientRecord *client, bool yes)
{
   if(ClientInfo *clientInfo = dynamic_cast<ClientInfo *>(client))
      voteClient(clientInfo, yes);
}

// Records the choice on the connection and counts nothing; endVote does the counting, so a vote
// can be changed freely until then.
void ServerGame::voteClient(ClientInfo *clientInfo, bool yes)
{
   GameConnection *connection = clientInfo->getGameConnection();
   if(!connection)
      return;
   if(mVoteTimer == 0) {
      connection->s2cDisplayErrorMessage(StringTableEntry("!!! Nothing to vote on"));
      return;
   }
   U32 choice = yes ? VoteYes : VoteNo;
   if(connection->getVote() == choice) {
      connection->s2cDisplayErrorMessage(StringTableEntry("!!! Already voted"));
      return;
   }
   const char *message;
   if(connection->getVote() == 0)
      message = yes ? "Voted Yes" : "Voted No";
   else
      message = yes ? "Changed vote to Yes" : "Changed vote to No";
   connection->s2cDisplayMessage(GameConnection::ColorIndex(2), GameConnection::SoundIndex(1),
                                 StringTableEntry(message));
   connection->setVote(choice);
}

void ServerGame::processVoting(U32 timeDelta)
{
   if(mVoteTimer == 0)
      return;
   // Tested before the subtraction at the end, which would otherwise wrap the unsigned timer round
   // to a huge value.
   if(timeDelta >= mVoteTimer) {
      endVote();
      return;
   }

   // Silent humans decide what follows. With 10050 ms left and a tick of 100, the rest is 9950;
   // its remainder of 950 exceeds the earlier 50, so a second boundary was crossed and the
   // reminder says 9.
   bool someoneToRemind = false;
   for(S32 k = 0; k < getClientCount() && !someoneToRemind; k++) {
      ClientInfo *client = clientAt(this, k);
      GameConnection *connection = client && !client->isRobot() ? client->getGameConnection() : nullptr;
      someoneToRemind = connection && connection->getVote() == 0;
   }
   // Once no connected human is left to vote, the result comes on the next tick; until then a
   // reminder goes out each time a whole second boundary is crossed.
   if(!someoneToRemind)
      mVoteTimer = timeDelta + 1;
   else if((mVoteTimer - timeDelta) % 1000 > mVoteTimer % 1000)
      sendVoteReminders((mVoteTimer - timeDelta) / 1000);
   // At least 1 ms is left here, and exactly 1 when nobody remains to be asked, so the next tick
   // that advances time ends the vote.
   mVoteTimer -= timeDelta;
}

void ServerGame::sendVoteReminders(U32 secondsLeft)
{
   Vector<StringTableEntry> e;
   Vector<S32> numbers;
   // The seconds left are always number 0 in the formats below; values for a particular vote
   // follow as %i1 and %i2, so the order of the pushes must match the text.
   numbers.push_back(S32(secondsLeft));
   const char *format = "";
   switch(mVoteType) {
      case VoteType::ChangeLevel:
         format = "/YES or /NO : %i0 : Change Level to %e0";
         e.push_back(getLevelNameFromIndex(mVoteNumber));
         break;
      case VoteType::AddTime:
         format = "/YES or /NO : %i0 : Add time %i1 minutes";
         numbers.push_back(mVoteNumber / 60000);
         break;
      case VoteType::SetTime:
         format = "/YES or /NO : %i0 : Set time %i1 minutes %i2 seconds";
         // Times are held in milliseconds: 150000 becomes 2 minutes and 30 seconds.
         numbers.push_back(mVoteNumber / 60000);
         numbers.push_back((mVoteNumber / 1000) % 60);
         break;
      case VoteType::SetScore:
         format = "/YES or /NO : %i0 : Set score %i1";
         numbers.push_back(mVoteNumber);
         break;
      case VoteType::ChangeTeam:
         format = "/YES or /NO : %i0 : Change team %e0 to %e1";
         e.push_back(mVoteClientName);
         e.push_back(getTeamName(mVoteNumber));
         break;
   }
   Vector<StringPtr> texts;
   for(S32 k = 0; k < getClientCount(); k++) {
      ClientInfo *client = clientAt(this, k);
      if(!client || client->isRobot())
         continue;
      GameConnection *connection = client->getGameConnection();
      if(connection && connection->getVote() == 0)
         connection->s2cDisplayMessageESI(GameConnection::ColorIndex(4), GameConnection::SoundIndex(1),
                                          StringTableEntry(format), e, texts, numbers);
   }
}

// Carries out a passed vote. Without a game type a level choice is still stored, and the other
// kinds do nothing.
void ServerGame::applyVote()
{
   GameType *gameType = Orv::getGameType(this);
   switch(mVoteType) {
      case VoteType::ChangeLevel:
         // Stored for processLevelSwitch, which uses it when the ended game's switch timer runs
         // out.
         mNextLevel = mVoteNumber;
         if(gameType)
            gameType->endGame();
         break;
      case VoteType::AddTime:
      case VoteType::SetTime:
         if(gameType) {
            // The sum is made in 64 bits so that a large addition cannot overflow. The limit below
            // keeps a long finite time from reaching the value that stands for unlimited, and a
            // negative result becomes 0.
            S64 ms = mVoteType == VoteType::AddTime ? S64(gameType->getRemainingGameTimeInMs()) + mVoteNumber
                                                    : S64(mVoteNumber);
            ms = std::clamp<S64>(ms, 0, GameTimer::UnlimitedMs - 1);
            gameType->setTimeRemainingKeepTotal(U32(ms), false);
            gameType->sendTimeToClients();
         }
         break;
      case VoteType::SetScore:
         if(gameType) {
            gameType->setWinningScore(mVoteNumber);
            gameType->s2cChangeScoreToWin(U32(mVoteNumber), mVoteClientName);
         }
         break;
      case VoteType::ChangeTeam:
         // If the player left or changed his name during the vote, no name matches and nobody is
         // moved.
         if(gameType)
            for(S32 k = 0; k < getClientCount(); k++)
               if(ClientInfo *client = clientAt(this, k))
                  if(client->getName() == mVoteClientName)
                     gameType->switchClientTeam(client, mVoteNumber);
         break;
   }
}

void ServerGame::endVote()
{
   // Ends the pending state first, so nothing called below finds a vote still running.
   mVoteTimer = 0;
   S32 yes = 0, no = 0, silent = 0;
   for(S32 k = 0; k < getClientCount(); k++) {
      ClientInfo *client = clientAt(this, k);
      GameConnection *connection = client ? client->getGameConnection() : nullptr;
      if(!connection)
         continue;
      // The votes of connected clients are counted; a robot that did not vote is not taken as
      // silent.
      if(connection->getVote() == VoteYes)
         yes++;
      else if(connection->getVote() == VoteNo)
         no++;
      else if(!client->isRobot())
         silent++;
   }
   const IniSettings *ini = mSettings->getIniSettings();
   // With strengths of 1 for yes, -1 for no and 0 for silence, three yes and two no score 1 and
   // pass, while a tie scores 0 and fails.
   S32 score = yes * ini->voteYesStrength + no * ini->voteNoStrength + silent * ini->voteNothingStrength;
   bool passed = score >= 1;

   if(passed)
      applyVote();

   Vector<StringTableEntry> e;
   e.push_back(StringTableEntry(passed ? "Pass" : "Fail"));
   Vector<StringPtr> texts;
   Vector<S32> numbers;
   numbers.push_back(yes);
   numbers.push_back(no);
   numbers.push_back(silent);
   for(S32 k = 0; k < getClientCount(); k++) {
      ClientInfo *client = clientAt(this, k);
      GameConnection *connection = client ? client->getGameConnection() : nullptr;
      if(!connection)
         continue;
      connection->s2cDisplayMessageESI(GameConnection::ColorIndex(4), GameConnection::SoundIndex(1),
                                       StringTableEntry("Vote %e0 - %i0 yes, %i1 no, %i2 did not vote"), e, texts,
                                       numbers);
      // After a failed vote its starter must wait before the next one; idle counts the time down.
      // A negative setting is taken as 0, since it would turn into a very long unsigned wait.
      if(!passed && client->getName() == mVoteClientName)
         connection->setVoteRetryTime(U32(std::max(ini->voteRetryLength, 0)) * 1000);
   }
}

// ---- shutdown ----------------------------------------------------------------------------------

void ServerGame::setShutdownState(bool start, U16 seconds, GameConnection *requester, const std::string &reason)
{
   if(start) {
      mShutdownOriginator = requester;
      ClientInfo *requesterInfo = requester ? requester->getClientInfo() : nullptr;
      const char *name = requesterInfo ? requesterInfo->getName().getString() : "";
      // With no other human to warn, the countdown is pointless: 1 ms makes the shutdown due on
      // the next tick.
      if(isOnlyHumanClient(requesterInfo)) {
         logMessage(ServerFilter, "Server shutdown requested by %s.  No other players, so shutting down now.", name);
         mShutdownTimer.reset(1);
      }
      else {
         logMessage(ServerFilter, "Server shutdown in %d seconds, requested by %s, for reason [%s].", int(seconds),
                    name, reason.c_str());
         // A timer of 0 never runs out: a shutdown "in 0 seconds" is due on the next tick.
         mShutdownTimer.reset(std::max<U32>(U32(seconds) * 1000, 1));
      }
   }
   else
      logMessage(ServerFilter, "Server shutdown canceled.");
   // Canceling lowers only this flag. The timer may still hold time, but isReadyToShutdown looks
   // at the flag first and a new start resets the timer.
   mShuttingDown = start;
}

bool ServerGame::isReadyToShutdown(U32 timeDelta)
{
   if(!mShuttingDown)
      return false;
   if(mShutdownTimer.update(timeDelta))
      return true;
   // The countdown is cut short once the requester is the last human left. If he has gone himself,
   // the timer runs to its end.
   GameConnection *originator = mShutdownOriginator;
   return originator && isOnlyHumanClient(originator->getClientInfo());
}

// ---- the tick ----------------------------------------------------------------------------------

bool ServerGame::processStutter(U32 &timeDelta)
{
   // The result says whether this tick may run. Run and pause phases alternate, and during a pause
   // the tick is withheld and its time saved up.
   if(mStutterValue == 0)
      return true;
   if(mStutterRunTimer.getCurrent() > 0) {
      // The tick that ends the run phase still goes ahead; the pause begins with the following
      // one.
      if(mStutterRunTimer.update(timeDelta))
         mStutterPauseTimer.reset(mStutterValue);
      return true;
   }
   if(!mStutterPauseTimer.update(timeDelta)) {
      mAccumulatedSleepTime += timeDelta;
      return false;
   }
   mStutterRunTimer.reset(1001 - mStutterValue);
   // The first tick after a pause gets the withheld time as well: with a pause of 300 ms and ticks
   // of 10, 29 ticks are withheld and the thirtieth carries 300.
   timeDelta += mAccumulatedSleepTime;
   mAccumulatedSleepTime = 0;
   return true;
}

void ServerGame::idle(U32 timeDelta)
{
   if(!processStutter(timeDelta))
      return;

   // Votes are counted with the full tick length, before a long tick is shortened below, so their
   // countdown keeps to real time.
   processVoting(timeDelta);

   // Posts the event that buildLevelInfoReport prepared, once its delay has passed. Clearing the
   // reference keeps it from being posted a second time.
   if(mSendLevelInfoDelayCount.update(timeDelta)) {
      MasterConnection *master = getConnectionToMaster();
      if(mSendLevelInfoDelayNetInfo && master)
         master->postNetEvent(mSendLevelInfoDelayNetInfo.getPointer());
      mSendLevelInfoDelayNetInfo = nullptr;
   }

   // After a stall the game advances by 100 ms at most instead of making one great jump.
   if(timeDelta > LongTickMs)
      timeDelta = 100;

   // Packets are read before the simulation, so input that has arrived can take part in this tick.
   mNetInterface->receivePackets();
   checkConnectionToMaster(timeDelta);
   // The first level starts before the master connection is up (and so may a later one while
   // the master is away): its report is built when the connection is established.
   if(mLevelReportOwed)
      buildLevelInfoReport();
   mBanChecks->updateKickList(timeDelta);
   updateMasterStatus(timeDelta);
   mNetInterface->serviceConnections();
   cycleOwedLevel();
   sendFileLines();
   // Name checks the master was not sure of are asked again, also while nobody plays.
   for(S32 i = 0; i < getClientCount(); i++)
      if(ClientInfo *client = clientAt(this, i))
         if(GameConnection *connection = client->isRobot() ? nullptr : client->getGameConnection())
            connection->updateAuthenticationTimer(timeDelta);

   // Everything above goes on while suspended, so players can still join and the master stays
   // informed. Below this point is game time.
   if(isSuspended())
      return;

   addToCurrentTime(timeDelta);

   for(S32 i = 0; i < getClientCount(); i++) {
      ClientInfo *client = clientAt(this, i);
      if(!client || client->isRobot())
         continue;
      // These counters stand still while the game is suspended, the wait for a new vote included.
      if(GameConnection *connection = client->getGameConnection()) {
         connection->decreaseChatCounter(timeDelta);
         connection->addToTimeCredit(timeDelta);
         connection->decreaseVoteRetryTime(timeDelta);
      }
   }

   // The world extents grow with the objects added since the last tick (a database that lost
   // objects is measured again): a full pass over every wall each tick costs the server more than
   // all its connections' moves.
   growWorldExtents();
   // Old robot moves are cleared before the script event, so moves set during the event are the
   // ones the object loop below runs.
   getRobotManager()->clearRobotMoves();
   getScriptEvents()->fireTickEvent(timeDelta);

   // Wall pieces do nothing in a tick; a big level holds thousands of them.
   GridDatabase *database = getGameObjDatabase();
   // The count is read in each round, because an object's idle may add further objects.
   for(S32 i = 0; i < database->getObjectCount(); i++) {
      U8 type = database->getObjectTypeByIndex(i);  // without reading the object
      if(type == BarrierType || type == DeletedType)
         continue;
      GameObject *object = database->getObjectByIndex(i)->asGameObject();
      if(!object)
         continue;
      Move move = object->getCurrentMove();
      // The tick length reaches the object inside its move, since idle itself receives no time
      // here.
      move.time = timeDelta;
      object->setCurrentMove(move);
      object->idle(ServerIdleMainLoop);
   }

   if(GameType *gameType = Orv::getGameType(this))
      gameType->idle(ServerIdleMainLoop, timeDelta);

   processDeleteList(timeDelta);
   // Stays behind the object loop because cycleLevel destroys the objects that loop walks over.
   processLevelSwitch(timeDelta);
   cycleOwedLevel();
}

void ServerGame::sendFileLines()
{
   // Level downloads and resource transfers: one line a tick for each connection sending a file,
   // also while the game is suspended.
   if(FileSender::getSendingCount() == 0)
      return;
   for(const RefPtr<NetConnection> &connection : mNetInterface->getConnectionList()) {
      DataSendable *sendable = dynamic_cast<DataSendable *>(connection.getPointer());
      if(sendable && connection->isEstablished() && !sendable->getFileSender().isDone())
         sendable->getFileSender().sendNextLine();
   }
}

void ServerGame::processLevelSwitch(U32 timeDelta)
{
   if(!mLevelSwitchTimer.update(timeDelta))
      return;
   for(S32 i = 0; i < getClientCount(); i++)
      if(ClientInfo *client = clientAt(this, i)) {
         // The finished game is added to the player's record before the counters for it are reset.
         client->getStatistics()->addGamePlayed();
         client->getStatistics()->resetStatistics();
      }
   cycleLevel(mNextLevel);
   // Restored after use, so a level chosen by vote applies to one switch only.
   mNextLevel = NextLevel;
}

void ServerGame::updateMasterStatus(U32 timeDelta)
{
   if(!mMasterUpdateTimer.update(timeDelta))
      return;
   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster());
   if(!master || !master->isEstablished()) {
      // Makes the next comparison fail, so a full status goes out as soon as the master is
      // connected again, even if nothing has changed here.
      gLastMasterStatus.players = -1;
      mMasterUpdateTimer.reset(MasterRetryPeriod);
      return;
   }

   StringTableEntry levelName = getCurrentLevelName();
   S32 levelType = getLevelCount() ? mLevelInfos[size_t(mCurrentLevelIndex)].levelType : 0;
   // Sends only when something differs from the last report. MasterUpdatePeriod follows a report;
   // without one the next look comes after MasterRetryPeriod.
   if(gLastMasterStatus.levelName != levelName || gLastMasterStatus.levelType != levelType ||
      gLastMasterStatus.robots != getRobotCount() || gLastMasterStatus.players != getPlayerCount()) {
      gLastMasterStatus.levelName = levelName;
      gLastMasterStatus.levelType = levelType;
      gLastMasterStatus.robots = getRobotCount();
      gLastMasterStatus.players = getPlayerCount();
      master->s2mUpdateServerStatus(levelName, GameType::getLongName(GameTypeId(levelType)), U32(getRobotCount()),
                                    U32(getPlayerCount()), mSettings->getMaxPlayers(), mInfoFlags);
      mMasterUpdateTimer.reset(MasterUpdatePeriod);
   }
   else
      mMasterUpdateTimer.reset(MasterRetryPeriod);
}

// Prepares the report but does not send it: idle posts the event after LevelInfoReportDelay.
void ServerGame::buildLevelInfoReport()
{
   if(mTestMode) {
      mLevelReportOwed = false;
      return;
   }
   MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster());
   GameRules *gameType = getGameType();
   if(!master || !master->isEstablished() || !gameType)
      return;  // still owed: the tick tries again once the master connection is up
   // Settled before the hash is looked up, so a level that was already reported is not tried again
   // on each tick.
   mLevelReportOwed = false;
   if(std::find(mSentHashes.begin(), mSentHashes.end(), mLevelHash) != mSentHashes.end())
      return;
   GameType *fullType = Orv::getGameType(this);
   if(!fullType)
      return;
   // The call carries the team count in one byte, where 256 would turn into 0.
   U8 teams = U8(std::min(getTeamCount(), 255));
   mSendLevelInfoDelayNetInfo = master->s2mSendLevelInfo_makeEvent(
      mLevelHash, gameType->getLevelName().getString(), gameType->getLevelCredits().getString(),
      StringTableEntry(fullType->getGameTypeName()), !gameType->getScriptName().empty(), teams,
      fullType->getWinningScore(), fullType->isTimeUnlimited() ? 0 : S32(fullType->getGameTimer().getPeriod() / 1000));
   // The delay starts over with each new report, and the new event replaces one still waiting.
   mSendLevelInfoDelayCount.reset(LevelInfoReportDelay);
   mSentHashes.push_back(mLevelHash);
}

// ---- statistics ----------------------------------------------------------------------------------

void ServerGame::saveGameStats()
{
   // Games on a test server leave no statistics, neither with the master nor in the database.
   if(isTestServer())
      return;
   GameStats stats;
   buildGameStats(stats);
   if(MasterServerConnection *master = dynamic_cast<MasterServerConnection *>(getConnectionToMaster())) {
      VersionedGameStats record;
      record.gameStats = stats;
      record.valid = true;
      master->s2mSendStatistics(record);
   }
   if(mSettings->getIniSettings()->logStats) {
      // The marking changes these statistics after the master's record took its copy, so the
      // record goes out without the marks.
      VersionedGameStats::markResults(stats);
      InsertStatsToDatabaseThread::startWriting(StatsDatabase::getDatabasePath(getStatisticsBaseName()), stats);
   }
}

void ServerGame::buildGameStats(GameStats &stats)
{
   GameType *gameType = Orv::getGameType(this);
   stats.serverName = mSettings->getHostName();
   stats.isTesting = isTestServer();
   stats.playerCount = 0;
   // Without a game type the record holds just the server's name, the test flag and a player count
   // of 0.
   if(!gameType)
      return;
   stats.gameType = GameType::getLongName(gameType->getGameTypeId()).getString();
   stats.levelName = gameType->getLevelName().getString();
   stats.isOfficial = false;
   stats.duration = gameType->getTotalPlayTime() / 1000;
   stats.isTeamGame = gameType->isTeamGame();

   for(S32 teamIndex = 0; teamIndex < getTeamCount(); teamIndex++) {
      TeamStats team;
      team.setColor(getTeamColor(teamIndex));
      team.name = getTeamName(teamIndex).getString();
      if(Team *real = dynamic_cast<Team *>(getTeam(teamIndex)))
         team.score = real->getScore();
      for(S32 i = 0; i < getClientCount(); i++) {
         ClientInfo *client = clientAt(this, i);
         // Players are gathered team by team, so a client whose index matches no team is not
         // listed.
         if(!client || client->getTeamIndex() != teamIndex)
            continue;
         // Null for robots even if they have a connection, which leaves their team change count 0
         // and their hosting flag false.
         GameConnection *connection = client->isRobot() ? nullptr : client->getGameConnection();
         if(!client->isRobot() && !(connection && connection->hasBeenActive()))
            continue;  // a human who never took part in this level
         PlayerStats player;
         player.name = client->getName().getString();
         player.isAuthenticated = client->isAuthenticated();
         player.playerId = *client->getId();
         player.isRobot = client->isRobot();
         player.points = client->getScore();
         player.setCounters(*client->getStatistics());
         // The team changes the connection counted since the level began.
         player.switchedTeamCount = connection ? connection->getTeamChangeCount() : 0;
         player.isAdmin = client->isAdmin();
         player.isLevelChanger = client->isLevelChanger();
         player.isHostingPlayer = connection && connection->isLocalConnection();
         team.playerStats.push_back(player);
         // Counts the players actually listed, robots included, so it can be lower than the number
         // of clients.
         stats.playerCount++;
      }
      stats.teamStats.push_back(team);
   }
}

// ---- the master server's calls -----------------------------------------------------------------

ServerMasterHandler::ServerInfo ServerGame::getServerInfoForMaster() const
{
   // The settings may be missing; the maximum is then 0 and the host's name and description keep
   // their defaults.
   ServerInfo info;
   info.robots = U32(getRobotCount());
   info.players = U32(getPlayerCount());
   info.maxPlayers = mSettings ? mSettings->getMaxPlayers() : 0;
   info.infoFlags = mInfoFlags;
   info.levelName = getCurrentLevelName().getString();
   // The lookup wants a game it may change, hence the cast; the game type is only read here.
   if(GameType *gameType = Orv::getGameType(const_cast<ServerGame *>(this)))
      info.gameTypeName = gameType->getGameTypeName();
   if(mSettings) {
      info.hostName = mSettings->getHostName();
      info.description = mSettings->getHostDescr();
   }
   return info;
}

void ServerGame::acceptArrangedConnection(const ArrangedConnectionData &data)
{
   // The first candidate is used as the connection's address below, so an empty list cannot be
   // served.
   if(data.candidates.empty())
      return;
   RefPtr<GameConnection> connection = new GameConnection();
   connection->setNetAddress(data.candidates[0]);
   connection->connectArranged(mNetInterface, data.candidates, data.clientNonce, data.serverNonce, data.secret, false,
                               false, false);
}

void ServerGame::onClientAuthenticated(const Nonce &clientId, const StringTableEntry &name, U32 status, U32 badges)
{
   ClientInfo *client = nullptr;
   // Matched by id, since the answer comes later and the name may have changed meanwhile. If the
   // player has left, the answer is dropped.
   for(S32 i = 0; i < getClientCount() && !client; i++) {
      ClientInfo *candidate = clientAt(this, i);
      if(candidate && *candidate->getId() == clientId)
         client = candidate;
   }
   if(!client)
      return;

   // The numbers follow AuthenticationStatus: 0 is authenticated, 1 an unknown user and 2 unsure.
   // Another value changes nothing.
   if(status == 0) {
      if(client->getName() != name) {
         // Another unauthenticated player of the confirmed name gives it up first.
         for(S32 i = 0; i < getClientCount(); i++) {
            ClientInfo *other = clientAt(this, i);
            if(other && other != client && other->getName() == name && !other->isAuthenticated()) {
               // Made while the other player still holds the name, so the new one must differ from
               // it. Renaming him before the confirmed player keeps two clients from sharing a
               // name, which lookups by name depend on.
               std::string unique = makeUniqueName(name.getString());
               if(GameType *gameType = Orv::getGameType(this))
                  gameType->renameClient(other, StringTableEntry(unique));
               else
                  other->setName(StringTableEntry(unique));
            }
         }
         if(GameType *gameType = Orv::getGameType(this))
            gameType->renameClient(client, name);
         else
            client->setName(name);
      }
      // Comes after the renaming, so the client already bears the confirmed name when it is marked
      // as authenticated.
      client->setAuthenticated(true, badges);
   }
   else if(status == 1) {
      // A refusal counts only once the connection has asked more than once.
      GameConnection *connection = client->getGameConnection();
      if(connection && connection->getAuthenticationAttempts() > 1)
         client->setAuthenticated(false, 0);
   }
   else if(status == 2) {
      // The master is not sure yet: ask again later.
      if(GameConnection *connection = client->getGameConnection())
         connection->retryAuthenticationLater();
   }
}

}  // namespace Orv
