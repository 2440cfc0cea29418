/*
 * Implements a flag that rests at a spawn, is carried by a ship, and is dropped or sent home. A
 * level line both places the flag and registers its spawn, with a team or with the game rules;
 * sendHome later picks among those spawns. Touches and drops are reported to the game rules, which
 * the flag joins in onAddedToGame. mInitialPos and mIsAtHome together tell which spawn a resting
 * flag occupies, so they must change in step.
 */
#include "objects/items/FlagItem.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameRules.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"
#include "core/Team.h"
#include "net/BitStream.h"
#include "net/GhostConnection.h"
#include "net/Log.h"
#include "net/Random.h"
#include "objects/items/FlagDrawing.h"
#include "objects/ship/Ship.h"

#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(FlagItem, GameGroupMask, 0, "HuntersFlagItem", "NexusFlagItem")

namespace {

/// The team whose flag spawns a flag of this team uses, or null for the neutral ones.
Team *spawnTeamOf(Game *game, GameRules *rules, S32 team)
{
   // Callers must have checked rules for null. A null result, also when the cast fails, sends them
   // to the neutral spawns kept by the rules.
   if(!rules->flagsHaveTeams() || !game->isTeamIndex(team))
      return nullptr;
   return dynamic_cast<Team *>(game->getTeam(team));
}

}  // namespace

FlagItem::FlagItem() : MoveItem(Point(), true, FlagRadius, 1)
{
   initialize();
}

FlagItem::FlagItem(const Point &pos, bool collideable, F32 radius, F32 mass) : MoveItem(pos, collideable, radius, mass)
{
   initialize();
   mInitialPos = pos;
}

FlagItem::FlagItem(const Point &pos, const Point &startVel) : MoveItem(pos, true, FlagRadius, 4)
{
   initialize();
   mInitialPos = pos;
   setActualVel(startVel);
   // While the drop timer runs, collide ignores ships, so the thrower can't catch the flag again
   // at once.
   mDroppedTimer.reset(DropDelay);
}

void FlagItem::initialize()
{
   setObjectTypeNumber(FlagType);
   setGhostable(true);
   mTeam = -1;
   mIsAtHome = true;
}

FlagItem::FlagItem(const FlagItem &other)
   : PxObject(other), MoveItem(other), mInitialPos(other.mInitialPos), mIsAtHome(other.mIsAtHome),
     mSpawnTime(other.mSpawnTime)
{
}

EditorObject *FlagItem::clone() const
{
   return new FlagItem(*this);
}

bool FlagItem::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 3)
      return false;
   // The words are team, x, y and an optional spawn time: "0 3 4 30" is team 0 at 3 4 with time
   // 30. The parent expects the position first, hence the shift by one.
   mTeam = atoi(argv[0]);
   if(!Parent::processArguments(argc - 1, argv + 1, game))
      return false;
   mSpawnTime = argc >= 4 ? U32(atoi(argv[3])) : 0;
   // Must follow the parent's call, which sets the position from the words.
   mInitialPos = getActualPos();

   if(GameRules *rules = game->getGameType()) {
      FlagSpawnPoint spawn(mInitialPos, mSpawnTime, mTeam);
      if(Team *team = spawnTeamOf(game, rules, mTeam))
         team->addFlagSpawn(spawn);
      else
         rules->addFlagSpawn(spawn);
   }
   return true;
}

std::string FlagItem::toLevelCode(F32 gridSize) const
{
   std::string line = std::string(getNetClassRep()->getClassName()) + " " + intToString(mTeam) + " " +
                      geomToString(gridSize);
   if(mSpawnTime != 0)
      line += " " + intToString(mSpawnTime);
   return line;
}

void FlagItem::sendHome()
{
   Game *game = getGame();
   GameRules *rules = game ? game->getGameType() : nullptr;
   if(!rules)
      return;

   Team *team = spawnTeamOf(game, rules, mTeam);
   // A copy, because occupied spawns are erased from it below while the registered list has to
   // stay whole.
   std::vector<FlagSpawnPoint> candidates;
   if(team)
      candidates.assign(team->getFlagSpawns().begin(), team->getFlagSpawns().end());
   else
      candidates = rules->getNeutralFlagSpawns();

   // Each flag resting at home holds one spawn.
   for(const SafePtr<GameObject> &entry : rules->getFlags()) {
      FlagItem *flag = dynamic_cast<FlagItem *>(entry.getPointer());
      if(!flag || !flag->isAtHome())
         continue;
      // Where flags have teams, another team's flag can't hold one of these spawns; a neutral flag
      // is still checked.
      if(flag->mTeam >= 0 && flag->mTeam != mTeam && rules->flagsHaveTeams())
         continue;
      // One flag removes one entry, so two spawns at the same place can serve two flags. With
      // spawns A, B and C and flags resting at A and C, B is left.
      for(size_t i = 0; i < candidates.size(); i++)
         if(candidates[i].getSpawnPos() == flag->mInitialPos) {
            candidates.erase(candidates.begin() + long(i));
            break;
         }
   }

   // The test also keeps the modulo from dividing by zero. With no spawn free the flag returns to
   // its previous mInitialPos.
   if(!candidates.empty())
      mInitialPos = candidates[randomU32() % candidates.size()].getSpawnPos();
   else
      logMessage(LogError,
                 "LEVEL ERROR!! Level %s has no flag spawn points for team %d\n**Please submit this level to the devs!**",
                 rules->getLevelName().getString(), mTeam);

   for(U32 state : {U32(ActualState), U32(RenderState)}) {
      mMoveState[state].pos = mInitialPos;
      mMoveState[state].vel = Point(0, 0);
   }
   mIsAtHome = true;
   markDirty(PositionMask);
   updateExtentInDatabase();
}

void FlagItem::setZone(GoalZone *zone)
{
   // On null the old zone has to be told before mZone is overwritten, as the pointer to it is lost
   // afterwards.
   if(zone)
      zone->setHasFlag(true);
   else if(GoalZone *old = mZone)
      old->setHasFlag(false);
   mZone = zone;
   markDirty(ZoneMask);
}

GoalZone *FlagItem::getZone() const
{
   return mZone;
}

void FlagItem::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   if(GameRules *rules = game->getGameType())
      rules->addFlag(this);
}

bool FlagItem::collide(GameObject *other)
{
   if(isMounted() || !isCollideable())
      return false;
   U8 type = other->getObjectTypeNumber();
   if(type == BarrierType || type == ForceFieldType || type == PolyWallType)
      return true;
   // Walls were handled above, so a ghost flag still bounces off them, while ship touches are left
   // to the server. A ship is never an obstacle: even after a touch the result is false.
   if(isGhost() || !isShipType(type) || getDropTimer().getCurrent() > 0)
      return false;
   ItemCarrier *ship = dynamic_cast<ItemCarrier *>(other);
   if(ship && !ship->hasExploded())
      if(Game *game = getGame())
         if(GameRules *rules = game->getGameType())
            rules->shipTouchFlag(ship, this);
   return false;
}

void FlagItem::mountToShip(ItemCarrier *ship)
{
   Parent::mountToShip(ship);
   // Checked after the parent's call, so a flag that did not get mounted still counts as at home
   // and keeps its spawn.
   if(isMounted())
      mIsAtHome = false;
}

void FlagItem::dismount()
{
   ItemCarrier *carrier = getMount();
   if(Ship *ship = dynamic_cast<Ship *>(carrier))
      if(ClientRecord *player = ship->getClientInfo())
         player->getStatistics()->addFlagDrop();

   // The drop: the game type hears of it, the flag leaves its carrier through the item-level
   // operation (a virtual call here would come back to this one), and the pick-up delay starts.
   Game *game = getGame();
   GameRules *rules = game ? game->getGameType() : nullptr;
   // Settled before the item-level dismount, while the carrier is still known. Without a carrier
   // or rules, nothing is reported and no delay starts.
   bool dropped = rules && carrier;
   if(dropped && !isGhost())
      rules->itemDropped(carrier, this);
   MoveItem::dismount();
   if(dropped)
      mDroppedTimer.reset(DropDelay);
}

void FlagItem::onItemDropped()
{
   // The item-level drop tells the game type and then dismounts, which for a flag tells it again:
   // a server flag drops once, through its own dismount.
   if(isGhost() || !getMount()) {
      MoveItem::onItemDropped();
      return;
   }
   dismount();
}

U32 FlagItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   if(stream->writeFlag(updateMask & ZoneMask)) {
      GoalZone *zone = mZone;
      if(zone) {
         // The index takes 10 bits, so 0 to 1023. For a zone without an index the client reads the
         // same false as for no zone, and the returned mask bit makes the real one follow.
         S32 index = connection ? connection->getGhostIndex(zone) : -1;
         if(stream->writeFlag(index != -1))
            stream->writeInt(U32(index), 10);
         else
            retMask |= ZoneMask;   // the zone is not ghosted there yet: send again later
      }
      else
         stream->writeFlag(false);
   }
   if(updateMask & InitialMask)
      writeTeam(stream);
   return retMask;
}

void FlagItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   if(stream->readFlag()) {
      GoalZone *zone = nullptr;
      if(stream->readFlag()) {
         U32 index = stream->readInt(10);
         if(connection)
            zone = dynamic_cast<GoalZone *>(connection->getGhostObject(index));
      }
      // Assigned directly rather than through setZone, so a ghost neither marks the zone nor sets
      // a dirty bit.
      mZone = zone;
   }
   // The team comes last and in the initial update alone; this condition has to agree with the
   // writer's InitialMask test, or the stream is misread.
   if(update.initialPart)
      readTeam(stream);
}

void FlagItem::renderItem(const Point &pos)
{
   Point at = isMounted() ? pos + Point(15, -15) : pos;
   getCanvas()->paint(FlagDrawing{at, getTeamColor(mTeam)});
}

void FlagItem::renderDockIcon()
{
   getCanvas()->paint(FlagDrawing{getPos(), getTeamColor(mTeam)});
}

F32 FlagItem::getEditorRadius(F32 scale)
{
   return 18 * scale;
}

const char *FlagItem::getEditorHelpString() { return "Flag item, used by a variety of game types."; }
const char *FlagItem::getPrettyNamePlural() { return "Flags"; }
const char *FlagItem::getOnDockName() { return "Flag"; }
const char *FlagItem::getOnScreenName() { return "Flag"; }

}  // namespace Orv
