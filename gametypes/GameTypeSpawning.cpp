// A player's life in a level on the server: joining and getting a team, spawning at a spawn point
// of the team with a loadout, switching teams, leaving; the work after a level has loaded; and
// the per-connection scope query that decides which objects each client receives.
#include "gametypes/GameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameObject.h"
#include "core/RobotManager.h"
#include "core/ServerGameHost.h"
#include "core/Team.h"
#include "gametypes/GameTypeObjects.h"
#include "net/Log.h"
#include "net/Random.h"
#include "objects/ship/Ship.h"
#include "objects/spawns/AbstractSpawn.h"

#include <cfloat>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

namespace {

// The cast is unchecked, so a record's ship must really be a Ship. Null for a missing player or a
// player without one.
Ship *shipOf(ClientRecord *player)
{
   return player ? static_cast<Ship *>(player->getShip()) : nullptr;
}

/// The sensor state of an object as a ship (2, no Sensor, for anything else).
S32 sensorStatusOf(GameObject *object)
{
   Ship *ship = object ? object->asShip() : nullptr;
   return ship ? ship->getSensorStatus() : 2;
}

Rect rectAround(const Point &pos, const Point &halfSize)
{
   // The second argument is half the size: 300 by 300 around (100, 100) gives a box from (-200,
   // -200) to (400, 400).
   return Rect(pos - halfSize, pos + halfSize);
}

/// Marks every game object found in the box with the test in the connection's scope.
void markFoundInScope(GridDatabase *database, GhostConnection *connection, TestFunc test, const Rect &box,
                      Vector<DatabaseObject *> &found)
{
   // The buffer belongs to the caller and is emptied here, so one vector can serve a whole loop
   // without marking earlier finds again.
   found.clear();
   database->findObjects(test, found, box);
   for(DatabaseObject *object : found)
      if(GameObject *gameObject = object->asGameObject())
         connection->markInScope(gameObject);
}

}  // namespace

// ---- joining and leaving -----------------------------------------------------------------------

void GameType::addClient(ClientRecord *player)
{
   if(!mGame || !player)
      return;
   // Must precede the team search below, which reads each team's player count and rating.
   mGame->countTeamPlayers();

   if(!player->isRobot())
      if(GameConnectionBase *connection = player->getConnection()) {
         // Makes this game type answer the connection's scope queries through findObjectsInScope.
         // Until the join sync is complete, that query leaves out the surroundings of the player's
         // ship.
         connection->setScopeObject(this);
         connection->setJoinSyncComplete(false);
         connection->setWantsScoreboardUpdates(false);
      }

   // The smallest team (players and robots together); among equals the first with a strictly
   // lower rating sum than every team before it.
   S32 smallest = INT32_MAX;
   // Two passes, because the rating matters only among the smallest teams. With counts 3, 2, 2 and
   // ratings 1.0, 0.8, 0.5, the first pass finds 2 and the second settles on team 2. Without teams
   // the choice stays 0.
   for(S32 i = 0; i < mGame->getTeamCount(); i++)
      if(Team *team = dynamic_cast<Team *>(mGame->getTeam(i)))
         smallest = std::min(smallest, team->getPlayerBotCount());
   S32 chosen = 0;
   F32 lowestRating = FLT_MAX;
   for(S32 i = 0; i < mGame->getTeamCount(); i++) {
      Team *team = dynamic_cast<Team *>(mGame->getTeam(i));
      if(team && team->getPlayerBotCount() == smallest && team->getRating() < lowestRating) {
         lowestRating = team->getRating();
         chosen = i;
      }
   }

   // A robot whose ship already has a valid team keeps it, even if that leaves the teams uneven.
   if(player->isRobot())
      if(Ship *robot = shipOf(player)) {
         if(mGame->isTeamIndex(robot->getTeam()))
            chosen = robot->getTeam();
         robot->markDirty(Ship::ChangeTeamMask);
      }

   player->setTeamIndex(chosen);

   // Clients learn of the player before they are told the team, since the second message refers to
   // the player by name alone.
   s2cAddClient(player->getName(), player->isAuthenticated(), player->getBadges(), false, player->isAdmin(),
                player->isRobot(), player->isSpawnDelayed(), player->isBusy(), true);
   if(chosen >= 0)
      s2cClientJoinedTeam(player->getName(), U32(chosen));

   spawnShip(player);
}

void GameType::removeClient(ClientRecord *player)
{
   if(!mGame || !player)
      return;
   // Only a player with a connection has the ship killed here.
   if(player->getConnection())
      if(Ship *ship = shipOf(player))
         ship->kill();
   s2cRemoveClient(player->getName());
   RefPtr<ClientRecord> keep = player;   // the list may hold the last reference
   mGame->removeFromClientList(player);
   // Must follow the removal, so that the leaving player no longer counts.
   getServerGameHost(mGame)->suspendIfNoPlayers();
}

void GameType::renameClient(ClientRecord *player, const StringTableEntry &newName)
{
   if(!player)
      return;
   logMessage(LogConnection, "Name changed from %s to %s", player->getName().getString(), newName.getString());
   // Clients find the player by the old name, so this has to go out before setName replaces it.
   s2cRenameClient(player->getName(), newName);
   player->setName(newName);
}

// ---- spawning ----------------------------------------------------------------------------------

Point GameType::getSpawnPoint(S32 team)
{
   // Picks one of the team's spawn points at random: with 5 points, a random value of 12 gives
   // index 2. An invalid team or a team without spawn points falls back to the origin.
   if(mGame && mGame->isTeamIndex(team))
      if(Team *t = dynamic_cast<Team *>(mGame->getTeam(team))) {
         const Vector<Point> &points = t->getSpawnPoints();
         if(!points.empty())
            return points[S32(randomU32() % U32(points.size()))];
      }
   return Point(0, 0);
}

// Puts the player into the level on the team held in the client record, so callers set that team
// first. False means that no spawn took place.
bool GameType::spawnShip(ClientRecord *player)
{
   if(!mGame || !player)
      return false;
   GameConnectionBase *connection = player->isRobot() ? nullptr : player->getConnection();
   // A player idle for too long gets no ship and is only flagged as delayed; the respawn timer is
   // left as it was. Robots have no connection here and are never held back.
   if(connection && connection->getIdleTime() > IdleSpawnLimitMs) {
      player->setSpawnDelayed(true);
      return false;
   }

   S32 team = player->getTeamIndex();
   Point pos = getSpawnPoint(team);
   player->getRespawnTimer().clear();

   if(player->isRobot()) {
      // A robot keeps its existing ship instead of getting a new one. The record's team is copied
      // to it first, because spawnRobot picks the spawn point by the ship's team.
      if(Ship *robot = shipOf(player)) {
         robot->setTeam(team);
         spawnRobot(robot);
      }
      return true;
   }

   Ship *ship = new Ship(player, team, pos, false);
   if(connection)
      connection->setControlObject(ship);
   // The ship must be attached to the player before the loadout is applied, as applyLoadout finds
   // it through the record.
   player->setShip(ship);
   ship->setOwner(player);
   ship->addToGame(mGame, mGame->getGameObjDatabase());

   // Without loadout zones the chosen loadout takes effect at every spawn. With zones, only a
   // loadout stored for this spawn does, and it is cleared after one use. An empty one fails the
   // size check in applyLoadout, so the ship keeps the equipment it was created with.
   if(!mLevelHasLoadoutZone)
      applyLoadout(player->getLoadout(), player, false);
   else {
      applyLoadout(player->getSpawnLoadout(), player, true);
      player->getSpawnLoadout().clear();
   }
   return true;
}

void GameType::spawnRobot(Ship *robot)
{
   if(!robot)
      return;
   // A robot that cannot be placed is deleted and not left in the level without a position.
   if(!getRobotManager()->spawnAt(robot, getSpawnPoint(robot->getTeam())))
      robot->deleteObject();
}

// ---- loadouts ----------------------------------------------------------------------------------

std::string GameType::validateLoadout(const std::vector<U8> &loadout) const
{
   // A loadout is two modules followed by three weapons, and an empty result means it is valid.
   // The same module or weapon may appear more than once.
   if(loadout.size() != 5)
      return "Invalid loadout size";
   // The modules are read first because a spy bug is accepted only if one of them is the sensor.
   bool sensor = false;
   for(S32 i = 0; i < 2; i++) {
      U8 module = loadout[i];
      if(module > 6)
         return "Invalid module in loadout";
      if(module == U8(ShipModule::ModuleEngineer) && !mEngineerEnabled)
         return "Engineer module not allowed here";
      if(module == U8(ShipModule::ModuleSensor))
         sensor = true;
   }
   for(S32 i = 2; i < 5; i++) {
      U8 weapon = loadout[i];
      if(weapon > 7)
         return "Invalid weapon in loadout";
      if(weapon == U8(WeaponType::WeaponSpyBug) && !sensor)
         return "Spybug not allowed when sensor not selected; loadout not set";
      // These two have numbers inside the valid range, so the range check alone would let them
      // through.
      if(weapon == U8(WeaponType::WeaponTurret) || weapon == U8(WeaponType::WeaponHeatSeeker))
         return "Illegal weapon in loadout";
   }
   return std::string();
}

namespace {

/// The loadout as a bit set for the statistics: bit (module & 31) for each module, bit
/// (weapon & 31) + 16 for each weapon.
U32 loadoutBits(const std::vector<U8> &loadout)
{
   // The loadout {1, 4, 0, 2, 2} sets bits 1, 4, 16 and 18, or 327698; the repeated weapon adds
   // nothing. In a validated loadout modules end at bit 6 and weapons start at bit 16, so they
   // cannot collide.
   U32 bits = 0;
   for(size_t i = 0; i < loadout.size(); i++)
      bits |= i < 2 ? (1u << (loadout[i] & 31)) : (1u << (((loadout[i] & 31) + 16) & 31));
   return bits;
}

}  // namespace

void GameType::applyLoadout(const std::vector<U8> &loadout, ClientRecord *player, bool silent)
{
   // An invalid loadout is dropped without a message; a caller that wants to give the reason must
   // call validateLoadout itself.
   if(!validateLoadout(loadout).empty())
      return;
   Ship *ship = shipOf(player);
   if(!ship)
      return;
   // Statistics count a loadout only when the ship reports that it took it.
   if(ship->setLoadout(loadout, silent))
      player->getStatistics()->addLoadout(loadoutBits(loadout));
}

void GameType::applyLoadoutIfInZone(ClientRecord *player, const std::vector<U8> &loadout)
{
   Ship *ship = shipOf(player);
   if(!ship)
      return;
   // The change is allowed in a zone of the ship's own team or in a neutral one (-1). Anywhere
   // else the request has no effect.
   GameObject *zone = ship->isInZone(LoadoutZoneType);
   if(zone && (zone->getTeam() == ship->getTeam() || zone->getTeam() == -1))
      applyLoadout(loadout, player, false);
}

// ---- teams -------------------------------------------------------------------------------------

void GameType::switchClientTeam(ClientRecord *player, S32 team)
{
   if(!mGame || !player)
      return;
   S32 teamCount = mGame->getTeamCount();
   // A negative team passes the range test on purpose: it asks for the next team in turn, worked
   // out below.
   if(teamCount < 2 || team >= teamCount || team == player->getTeamIndex())
      return;

   if(Ship *ship = shipOf(player)) {
      // Mines and spy bugs of the player stay where they are, without an owner.
      GridDatabase *database = mGame->getGameObjDatabase();
      Vector<DatabaseObject *> planted;
      // No box is given, so the whole level is searched.
      database->findObjects(isMineOrSpyBugType, planted);
      for(DatabaseObject *object : planted)
         if(GameObject *item = dynamic_cast<GameObject *>(object))
            if(item->getOwner() == player)
               item->setOwner(nullptr);
      if(player->isRobot())
         ship->markDirty(Ship::ChangeTeamMask);
      else
         player->getRespawnTimer().clear();
      // The old ship dies before the record gets its new team, so whatever its death sets off
      // still sees the old one.
      ship->kill();
   }

   // The next team wraps around: from team 2 of 3, (3 % 3 + 3) % 3 gives 0. The added teamCount
   // matters for a negative current index, since C++ keeps the sign of a remainder: from -2, -1 %
   // 3 is -1, which becomes 2.
   S32 newTeam = team < 0 ? ((player->getTeamIndex() + 1) % teamCount + teamCount) % teamCount : team;
   player->setTeamIndex(newTeam);
   if(newTeam >= 0)
      s2cClientJoinedTeam(player->getName(), U32(newTeam));
   // Reads the team index set above, so it must come after it.
   spawnShip(player);
   if(!player->isRobot())
      if(GameConnectionBase *connection = player->getConnection())
         connection->incrementTeamChangeCount();
}

// Gives team index 0, on which addClient falls back, a real team behind it. True only when a team
// had to be added.
bool GameType::ensureTeamExists()
{
   if(!mGame || mGame->getTeamCount() > 0)
      return false;
   AbstractTeam *team = mGame->createTeam();
   team->setName("Missing Team");
   team->setColor(0, 0, 1);
   mGame->addTeam(team);
   return true;
}

Color GameType::getTeamColor(S32 team) const
{
   return mGame ? mGame->getTeamColor(team) : Color(1, 1, 1);
}

bool GameType::isCarryingItems(Ship *ship)
{
   return ship && !ship->getMountedItems().empty();
}

// The team comes from the ship and not from the client record. A ship without a client can still
// score for its team.
void GameType::updateScoreForShip(Ship *ship, ScoringEvent event, S32 data)
{
   if(ship)
      updateScore(ship->getClientInfo(), ship->getTeam(), event, data);
}

// ---- after the level has loaded ----------------------------------------------------------------

void GameType::onLevelLoaded()
{
   if(!mGame)
      return;
   rebuildSpyBugList();
   GridDatabase *database = mGame->getGameObjDatabase();
   // Searched once and kept, so that spawnShip can choose between the two loadout rules without a
   // search at each spawn.
   mLevelHasLoadoutZone = database->hasObjectOfType(LoadoutZoneType);
   mLevelHasFlags = database->hasObjectOfType(FlagType);
   mLevelHasNeutralFlagSpawns = !mNeutralFlagSpawns.empty();

   RobotManager *robots = getRobotManager();
   // The index advances only past a robot that joined; after a removal the same position is tried
   // again.
   for(S32 i = 0; i < robots->getRobotCount();) {
      if(robots->startAndJoin(robots->getRobot(i)))
         i++;
      else
         robots->removeFromList(i);   // the last robot moved into its place is tried next
   }
}

void GameType::addSpyBug(GameObject *spyBug)
{
   if(spyBug)
      mSpyBugs.emplace_back(spyBug);
}

void GameType::rebuildSpyBugList()
{
   // Starting from empty keeps bugs added earlier through addSpyBug from being listed twice.
   mSpyBugs.clear();
   if(!mGame)
      return;
   Vector<DatabaseObject *> bugs;
   mGame->getGameObjDatabase()->findObjects(SpyBugType, bugs);
   for(DatabaseObject *object : bugs)
      if(GameObject *bug = dynamic_cast<GameObject *>(object))
         mSpyBugs.emplace_back(bug);
}

void GameType::addWallRecord(const WallRec &wall)
{
   // The record is kept even when there is no game to build the walls in.
   mWallRecords.push_back(wall);
   if(mGame)
      wall.constructWalls(mGame);
}

void GameType::addItemSpawn(const std::shared_ptr<ItemSpawn> &spawn)
{
   if(!spawn)
      return;
   mItemSpawns.push_back(spawn);
   logMessageAll("spawn time: %d", S32(spawn->getTimer().getPeriod()));
}

// ---- items of interest -------------------------------------------------------------------------

void GameType::addItemOfInterest(GameObject *object)
{
   // Which teams see the object is worked out by refreshItemsOfInterest, not here.
   ItemOfInterest item;
   item.object = object;
   mItemsOfInterest.push_back(item);
}

// Works out, for each item, which teams have a ship close enough to see it. The mask is built from
// zero each time, so a team loses its bit once its ships have moved away.
void GameType::refreshItemsOfInterest()
{
   if(!mGame)
      return;
   Vector<DatabaseObject *> ships;
   for(size_t i = 0; i < mItemsOfInterest.size();) {
      GameObject *object = mItemsOfInterest[i].object;
      if(!object) {
         // The next item slides into this position, so the index must not advance.
         mItemsOfInterest.erase(mItemsOfInterest.begin() + long(i));
         continue;
      }
      U32 mask = 0;
      Point pos = object->getPos();
      ships.clear();
      // This box is the widest of the three ranges tested below, so no ship that could see the
      // item is left out.
      mGame->getGameObjDatabase()->findObjects(isShipType, ships, rectAround(pos, Point(1060, 795)));
      for(DatabaseObject *found : ships) {
         GameObject *object = found->asGameObject();
         Ship *ship = object ? object->asShip() : nullptr;
         if(!ship)
            continue;
         Point delta = ship->getPos() - pos;
         F32 dx = std::abs(delta.x), dy = std::abs(delta.y);
         S32 sensor = ship->getSensorStatus();
         // The range depends on the ship's sensor status. A ship 700 across and 500 down sees the
         // item with status 0 or 1 but not with 2; at 900 and 700 only status 1 is enough. Team 1
         // then sets mask value 2. The & 31 keeps the shift in range for negative teams: -1 uses
         // bit 31.
         if((sensor == 1 && dx < 1060 && dy < 795) || (sensor == 0 && dx < 800 && dy < 600) || (dx < 600 && dy < 450))
            mask |= 1u << (U32(ship->getTeam()) & 31);
      }
      mItemsOfInterest[i].teamMask = mask;
      i++;
   }
}

U32 GameType::getItemOfInterestTeamMask(GameObject *object) const
{
   for(const ItemOfInterest &item : mItemsOfInterest)
      if(item.object == object)
         return item.teamMask;
   // An object that is not listed looks the same as one that no team sees.
   return 0;
}

// ---- scope -------------------------------------------------------------------------------------

void GameType::findObjectsInScope(GhostConnection *ghostConnection)
{
   // Marked before any early return, so the client receives the game type even without a game or a
   // player record.
   ghostConnection->markInScope(this);
   if(!mGame)
      return;
   for(const SafePtr<GameObject> &object : mGame->getAlwaysInScopeList())
      if(object)
         ghostConnection->markInScope(object);

   GameConnectionBase *connection = GameConnectionBase::of(ghostConnection);
   ClientRecord *player = connection ? connection->getClientInfo() : nullptr;
   if(!connection || !player)
      return;

   GameObject *controlObject = connection->getControlObject();
   // Before the join sync is done, or without a control object, the client gets no surroundings
   // from here. The control object is also marked by itself, so it stays in scope whatever the
   // search finds.
   if(connection->isJoinSyncComplete() && controlObject) {
      scopeAroundObject(controlObject, player);
      connection->markInScope(controlObject);
   }

   // What the player's visible spy bugs see; a bug the player may not see is passed over.
   GridDatabase *database = mGame->getGameObjDatabase();
   Vector<DatabaseObject *> found;
   bool teamGame = isTeamGame();
   // Runs backwards because erasing shifts only the entries behind it, which have already been
   // visited. Bugs that are gone, or no longer have the spy bug type, are dropped on the way.
   for(S32 i = S32(mSpyBugs.size()) - 1; i >= 0; i--) {
      GameObject *bug = mSpyBugs[size_t(i)];
      if(!bug || bug->getObjectTypeNumber() != SpyBugType) {
         mSpyBugs.erase(mSpyBugs.begin() + i);
         continue;
      }
      if(!isSpyBugVisibleToPlayer(bug, player->getTeamIndex(), player->getName(), teamGame))
         continue;
      markFoundInScope(database, connection, isAnyObjectType, rectAround(bug->getPos(), Point(300, 300)), found);
   }
}

// Shares searches between connections: when several teammates have the map open, a ship they all
// look through is searched once for them. The result holds only while the database and its change
// stamp stay the same. Use the returned list before the next call, which may overwrite or move it.
const Vector<DatabaseObject *> &GameType::commanderView(GridDatabase *database, TestFunc test, const Rect &box)
{
   if(database != mCommanderViewsDatabase || database->getChangeStamp() != mCommanderViewsStamp) {
      mCommanderViewsDatabase = database;
      mCommanderViewsStamp = database->getChangeStamp();
      // Only the count is reset; the old entries stay with their vectors and are filled again,
      // which saves allocations.
      mCommanderViewsUsed = 0;
   }
   for(size_t i = 0; i < mCommanderViewsUsed; i++)
      if(mCommanderViews[i].test == test && mCommanderViews[i].box == box)
         return mCommanderViews[i].found;
   if(mCommanderViewsUsed == mCommanderViews.size())
      mCommanderViews.emplace_back();
   CommanderView &view = mCommanderViews[mCommanderViewsUsed++];
   view.test = test;
   view.box = box;
   view.found.clear();
   database->findObjects(test, view.found, box);
   return view.found;
}

void GameType::scopeAroundObject(GameObject *object, ClientRecord *player)
{
   // Marks what the player can currently see, either through the whole team's ships on the
   // commander's map or around the given object alone.
   if(!mGame || !object || !player)
      return;
   GameConnectionBase *connection = player->getConnection();
   if(!connection)
      return;
   GridDatabase *database = mGame->getGameObjDatabase();
   Vector<DatabaseObject *> found;

   if(isTeamGame() && connection->isInCommanderMap()) {
      // The commander's map: what every ship of the team sees.
      S32 team = player->getTeamIndex();
      for(S32 i = 0; i < mGame->getClientCount(); i++) {
         ClientRecord *mate = mGame->getClientInfoByIndex(i);
         Ship *ship = mate->getTeamIndex() == team ? shipOf(mate) : nullptr;
         if(!ship)
            continue;
         // For the player's own ship everything in the box counts. Through a teammate's ship only
         // the types shown on the map do, with a separate test if that ship carries the sensor
         // module.
         TestFunc test = isVisibleOnCommanderMapType;
         if(ship == object)
            test = isAnyObjectType;
         else if(ship->hasModule(ShipModule::ModuleSensor))
            test = isVisibleOnCommanderMapWithSensorType;
         Rect box = rectAround(ship->getPos(), Game::getScopeExtent(ship->getSensorStatus()));
         // The search around the player's own ship skips the shared cache, as its wider test
         // serves this connection only.
         if(ship == object) {
            markFoundInScope(database, connection, test, box, found);
            continue;
         }
         for(DatabaseObject *seen : commanderView(database, test, box))
            if(GameObject *gameObject = seen->asGameObject())
               connection->markInScope(gameObject);
      }
   }
   else {
      // Everything around the object but the wall pieces, which are never ghosted (walls reach
      // clients as wall records): a box holds dozens of them. The list is kept from call to call
      // (one a thread), so that a packet's scope allocates nothing.
      thread_local Vector<DatabaseObject *> around;
      // The buffer still holds the finds of the previous call, perhaps for another client, and
      // these must not be marked again.
      around.clear();
      database->findObjectsNotOfType(BarrierType, around,
                                     rectAround(object->getPos(), Game::getScopeExtent(sensorStatusOf(object))));
      for(DatabaseObject *seen : around)
         if(GameObject *gameObject = seen->asGameObject())
            connection->markInScope(gameObject);
   }

   // Applies in games with and without teams, and to the robots of every team wherever they are,
   // but only while the map is open.
   if(mShowAllBots && connection->isInCommanderMap()) {
      RobotManager *robots = getRobotManager();
      for(S32 i = 0; i < robots->getRobotCount(); i++)
         if(ItemCarrier *robot = robots->getRobot(i))
            connection->markInScope(robot);
   }
}

}  // namespace Orv
