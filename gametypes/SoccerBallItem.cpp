/*
 * Moves a ball that ships and shots push about, and reports goals to the game type. collide and
 * damageObject record who touched it last; when the ball meets a goal zone on the server, collide
 * passes that record to SoccerGameType::scoreGoal and starts mGoalPauseTimer. idle runs the timer
 * down, brakes the ball meanwhile and has the server call resetBall when the pause ends. The last
 * toucher is held as a ship pointer plus a separate team and name, so a goal can still be credited
 * when the ship is gone.
 */
#include "gametypes/SoccerBallItem.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "gametypes/SoccerBallDrawing.h"
#include "gametypes/SoccerGameType.h"
#include "net/Random.h"
#include "objects/LevelWords.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/Projectile.h"
#include "objects/zones/GoalZone.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(SoccerBallItem, GameGroupMask, 0)

SoccerBallItem::SoccerBallItem(const Point &pos) : MoveItem(pos, true, BallRadius, BallMass), mInitialPos(pos)
{
   setObjectTypeNumber(SoccerBallItemType);
   setGhostable(true);
}

// PxObject is a virtual base, so this class must pass it the original itself; otherwise it would
// be default-constructed. The fields are copied by hand too: a new one must be added here, or
// clones get its default value.
SoccerBallItem::SoccerBallItem(const SoccerBallItem &other)
   : PxObject(other),
     MoveItem(other),
     mInitialPos(other.mInitialPos),
     mGoalPauseTimer(other.mGoalPauseTimer),
     mLastToucher(other.mLastToucher),
     mLastToucherTeam(other.mLastToucherTeam),
     mLastToucherName(other.mLastToucherName),
     mDrag(other.mDrag)
{
}

EditorObject *SoccerBallItem::clone() const
{
   return new SoccerBallItem(*this);
}

bool SoccerBallItem::processArguments(S32 argc, const char **argv, Game *game)
{
   std::vector<const char *> words = numberWords(argc, argv, 16);
   if(!Parent::processArguments(S32(words.size()), words.data(), game))
      return false;
   // Read after the parent has handled the arguments, so that the start is the level's position
   // and not the one given to the constructor.
   mInitialPos = getActualPos();
   if(GameRules *rules = game ? game->getGameType() : nullptr)
      rules->addFlagSpawn(FlagSpawnPoint(mInitialPos, 0, -1));
   return true;
}

void SoccerBallItem::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
   // This is not limited to the server: a client's game type needs the ball as well, to draw its
   // arrow.
   if(SoccerGameType *soccer = game ? dynamic_cast<SoccerGameType *>(game->getGameType()) : nullptr)
      soccer->setBall(this);
}

Ship *SoccerBallItem::getLastToucher() const
{
   return dynamic_cast<Ship *>(mLastToucher.getPointer());
}

// The ship must not be null; callers test their cast first. Team and name are stored as values of
// their own, so they outlast the ship.
void SoccerBallItem::setLastToucher(Ship *ship)
{
   mLastToucher = ship;
   mLastToucherTeam = ship->getTeam();
   ClientRecord *player = ship->getClientInfo();
   mLastToucherName = player ? player->getName() : StringTableEntry();
}

bool SoccerBallItem::collide(GameObject *other)
{
   // This test comes first, so a ball still lying in the goal cannot score again during the pause,
   // and touches in that time do not change the last toucher.
   if(mGoalPauseTimer.getCurrent() > 0)
      return true;
   U8 type = other->getObjectTypeNumber();
   if(isShipType(type)) {
      if(!isGhost())
         if(Ship *ship = dynamic_cast<Ship *>(other))
            setLastToucher(ship);
      return true;
   }
   if(type == GoalZoneType) {
      // The return value tells whether the ball bounces. A ghost passes through the zone without
      // scoring, since goals are counted on the server alone.
      if(isGhost())
         return false;
      GoalZone *zone = dynamic_cast<GoalZone *>(other);
      Game *game = getGame();
      if(SoccerGameType *soccer = game && zone ? dynamic_cast<SoccerGameType *>(game->getGameType()) : nullptr)
         soccer->scoreGoal(getLastToucher(), mLastToucherName, zone->getScore(), zone->getTeam(), mLastToucherTeam);
      // The pause starts even when no soccer game type took the goal, so the ball is still reset
      // afterwards.
      mGoalPauseTimer.reset(GoalPauseMs);
      return false;
   }
   return true;
}

void SoccerBallItem::damageObject(DamageInfo *info)
{
   // The ball is let go before the push, because idle gives a mounted ball its carrier's velocity
   // and would wipe out the impulse.
   if(isMounted())
      onItemDropped();
   applyDamageImpulse(info);

   GameObject *damager = info->source;
   // Without a source only the pointer is cleared. Team and name stay, so a later goal is still
   // credited to the stored team.
   if(!damager)
      mLastToucher = nullptr;
   else if(Ship *ship = dynamic_cast<Ship *>(damager))
      setLastToucher(ship);
   else if(isProjectileType(damager->getObjectTypeNumber())) {
      // The shooter: a bullet keeps its ship; a grenade, mine or spy bug its owner's.
      Ship *shooter = nullptr;
      if(Projectile *projectile = dynamic_cast<Projectile *>(damager))
         shooter = dynamic_cast<Ship *>(projectile->getShooter());
      else if(ClientRecord *owner = damager->getOwner())
         shooter = dynamic_cast<Ship *>(owner->getShip());
      // The pointer may be null here, when the shooter is gone or there never was one. Team and
      // name are therefore taken from the shot and its owner, not from the ship.
      mLastToucher = shooter;
      mLastToucherTeam = damager->getTeam();
      ClientRecord *owner = damager->getOwner();
      mLastToucherName = owner ? owner->getName() : StringTableEntry();
   }
   else
      mLastToucher = nullptr;  // team and name stay
}

void SoccerBallItem::idle(IdleCallPath path)
{
   const U32 ms = mCurrentMove.time;
   // True on the step in which the pause runs out. A ghost does not reset itself but waits for the
   // position from the server.
   if(mGoalPauseTimer.update(ms)) {
      if(!isGhost())
         resetBall();
   }
   else {
      // The factor depends on the step length. In the pause a 20 ms step keeps 1 - 0.019 = 0.981
      // of the speed, which leaves about 24% after 1500 ms. In play, a drag of 0.5 keeps 0.99 per
      // 20 ms, and the default drag of 0 takes nothing away.
      F32 d = mGoalPauseTimer.getCurrent() > 0 ? 1 - 0.00095f * F32(ms) : 1 - mDrag * F32(ms) * 0.001f;
      mMoveState[ActualState].vel *= d;
      mMoveState[RenderState].vel *= d;
   }
   Parent::idle(path);
   if(isMounted())
      if(ItemCarrier *carrier = getMount())
         mMoveState[ActualState].vel = carrier->getActualVel();
}

void SoccerBallItem::resetBall()
{
   Game *game = getGame();
   GameRules *rules = game ? game->getGameType() : nullptr;
   if(rules && !rules->getNeutralFlagSpawns().empty()) {
      const std::vector<FlagSpawnPoint> &spawns = rules->getNeutralFlagSpawns();
      // The check for an empty list above also guards the modulo against zero. With 3 spawns, a
      // random 7 picks index 7 % 3 = 1. The choice overwrites mInitialPos, so that field holds the
      // latest spawn and not always the level's start.
      mInitialPos = spawns[randomU32() % U32(spawns.size())].getSpawnPos();
   }
   // Without a spawn the ball goes back to where it started.
   for(U32 state : {U32(ActualState), U32(RenderState)}) {
      mMoveState[state].pos = mInitialPos;
      mMoveState[state].vel = Point(0, 0);
   }
   // idle does not reset ghosts, so these bits are what carries the jump to the clients. The
   // extent is updated after the move, or the database would still find the ball at its old place.
   markDirty(PositionMask | WarpPositionMask);
   updateExtentInDatabase();
}

void SoccerBallItem::renderItem(const Point &pos)
{
   getCanvas()->paint(SoccerBallDrawing{pos, F32(BallRadius)});
}

void SoccerBallItem::renderDockIcon()
{
   getCanvas()->paint(SoccerBallDrawing{getPos(), 7});
}

const char *SoccerBallItem::getEditorHelpString()
{
   return "Soccer ball, can only be used in Soccer games.";
}
const char *SoccerBallItem::getPrettyNamePlural()
{
   return "Soccer Balls";
}
const char *SoccerBallItem::getOnDockName()
{
   return "Ball";
}
const char *SoccerBallItem::getOnScreenName()
{
   return "Soccer Ball";
}

}  // namespace Orv
