/*
 * Runs a ship on server and client: movement, energy, modules, firing, carried items, damage,
 * replication and drawing. idle is the hub: it moves the ship with processMove, then for a
 * player's move runs fireWeapon and processModules, which spend the same mEnergy in that order.
 * ActualState is the simulated motion, RenderState the drawn one and LastProcessState the motion
 * before the latest step. Changes set mask bits, writeUpdate sends the parts those bits name, and
 * readUpdate takes them back in the same order. A client predicts its own ship with this code,
 * while shots and repairs happen on the server.
 */
#include "objects/ship/Ship.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameRules.h"
#include "core/LoadoutTextForm.h"
#include "core/ScriptEvents.h"
#include "core/SoundSink.h"
#include "core/Statistics.h"
#include "core/StringUtils.h"
#include "core/SweptZone.h"
#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"
#include "net/GhostConnection.h"
#include "net/Log.h"
#include "net/Random.h"
#include "net/platform/Platform.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/ShipDrawing.h"
#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Mine.h"
#include "objects/weapons/Projectile.h"
#include "objects/weapons/SpyBug.h"
#include "objects/zones/LoadoutZone.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_CLASS(Ship, GameGroupMask, ObjectType, 0)

const std::vector<U8> Ship::DefaultLoadout = {U8(ShipModule::ModuleBoost), U8(ShipModule::ModuleShield),
                                              U8(WeaponType::WeaponPhaser), U8(WeaponType::WeaponMine),
                                              U8(WeaponType::WeaponBurst)};

namespace {

constexpr F32 Pi = 3.14159265358979323846f;

// Movement.
constexpr F32 MaxVelocity = 450;
constexpr F32 BoostMaxVelocity = 700;
constexpr F32 Acceleration = 2500;
constexpr F32 BoostAcceleration = 5000;
constexpr F32 ArmorAccelerationFactor = 0.35f;
constexpr F32 SpeedLimitSquared = 1000000;  // above 1000 units/s thrust is ignored
constexpr F32 InterpolationSpeedSquared = 900 * 900;
constexpr F32 ReplayJumpDistance = 200;  // beyond it the corrected ship jumps
constexpr F32 ReplaySnapDistance = 0.5f;

// Energy rates per second, and the repair module.
constexpr S32 RechargeStill = 8000;
constexpr S32 RechargeMoving = 6000;
constexpr S32 RechargeOwnZoneStill = 12000;
constexpr S32 RechargeOtherTeamZone = 5400;
constexpr S32 RechargeHostileZone = -12000;
constexpr F32 BoostImpulsePerEnergy = 0.015f;
constexpr F32 BoostImpulseBase = 1000;
constexpr F32 RepairRadius = 89;
// A second of repair restores 0.16 of full health, so a nearly dead object needs about 6.25 s.
constexpr F32 RepairHealPerMs = 0.00016f;
constexpr F32 ZoneQuerySize = 48;

// The network form.
constexpr U32 RespawnRecentTime = 300;  // a respawn this recent plays the teleport-in effect
constexpr U32 SpawnShieldSteps = 16;    // the 4-bit spawn-shield value counts sixteenths of 5000 ms
// How far below zero the fire timer can be told on the wire; a larger lateness is cut to this.
constexpr U32 FireTimerNegativeRange = 123;

/// The loudest looping sound of each module (Armor has none).
bool moduleSoundProfile(S32 module, SoundProfile &profile)
{
   switch(ShipModule(module)) {
      case ShipModule::ModuleShield: profile = SoundProfile::ShipShield; return true;
      case ShipModule::ModuleBoost: profile = SoundProfile::ShipTurbo; return true;
      case ShipModule::ModuleSensor: profile = SoundProfile::ShipSensor; return true;
      case ShipModule::ModuleRepair: profile = SoundProfile::ShipRepair; return true;
      case ShipModule::ModuleEngineer: profile = SoundProfile::Boop; return true;
      case ShipModule::ModuleCloak: profile = SoundProfile::ShipCloak; return true;
      case ShipModule::ModuleArmor: return false;
   }
   return false;
}

/// The slowing factor of the slip zone the ship is in.
F32 slipFactorOf(GameObject *zone)
{
   SlipZone *slipZone = dynamic_cast<SlipZone *>(zone);
   return slipZone ? slipZone->getSlipFactor() : 1;
}

/// Bits kept in a buffer of 16 bytes (as a stream lays them out), written as at most two words
/// when they fit in 64: the same bits as writeBits.
void writeStoredBits(BitStream *stream, const U8 (&bits)[16], U32 count)
{
   if(count > 64) {
      stream->writeBits(count, bits);
      return;
   }
   // The low half of the word must be the first four stored bytes, which holds on the
   // little-endian machines that have these SSE intrinsics. A count of 45 goes out as 32 bits and
   // then 13.
   U64 word;
   std::memcpy(&word, bits, sizeof(word));
   if(count > 32) {
      stream->writeInt(U32(word), 32);
      stream->writeInt(U32(word >> 32), count - 32);
   }
   else if(count > 0)
      stream->writeInt(U32(word), count);
}

/// Flags gathered into one word and written with one call when data is due (or the word is
/// full): the same bits as a writeFlag each. A stream that fails takes none of the run, which
/// only matters to a packet that is thrown away.
class FlagRun {
public:
   explicit FlagRun(BitStream *stream) : mStream(stream) {}
   // Returns the flag so that a write and its test share one expression. A mask test such as
   // updateMask & HealthMask becomes a bool first, so it adds exactly one bit. The first flag
   // takes the lowest bit: true, false, true is gathered as 5 with a count of 3.
   bool add(bool value)
   {
      mBits |= U32(value) << mCount;
      if(++mCount == 32)
         flush();
      return value;
   }
   // Must run before anything else is written to the same stream and before the writer returns;
   // otherwise the gathered flags would land behind the data they announce, or be lost. With
   // nothing gathered it writes nothing.
   void flush()
   {
      if(mCount)
         mStream->writeInt(mBits, mCount);
      mBits = 0;
      mCount = 0;
   }

private:
   BitStream *mStream;
   U32 mBits = 0;
   U32 mCount = 0;
};

}  // namespace

// ================================================================================================
// Construction

Ship::Ship(ClientRecord *clientInfo, S32 team, const Point &pos, bool isRobot)
   : ItemCarrier(pos, CollisionRadius, ShipMass), mIsRobot(isRobot)
{
   setObjectTypeNumber(ShipType);
   mNetFlags.set(Ghostable);
   mPriorityClass = ShipPriorityClass;
   mHealth = 1;
   for(Timer &timer : mModuleSecondaryTimer)
      timer.reset(ModuleSecondaryTime, 0);
   mSensorEquipZoomTimer.reset(SensorZoomTime, 0);
   mSensorActiveZoomTimer.reset(SensorZoomTime, 0);
   mActiveWeaponIndex = 0;
   mHasExploded = false;
   mTeam = team;
   mClientInfo = clientInfo;
   // reset gives energy, the default loadout and the spawn shield. A robot does not get them from
   // this constructor.
   if(!isRobot)
      reset(pos);
}

Ship::~Ship()
{
   SoundSink *sink = getSoundSink();
   for(RefPtr<SoundEffect> &sound : mModuleSound)
      if(sound) {
         sink->stopEffect(sound.getPointer());
         sound = nullptr;
      }
}

void Ship::reset(const Point &pos)
{
   // A ship under construction may have no game yet; onAddedToGame then sets the spawn time on the
   // server.
   if(Game *game = getGame())
      mSpawnTime = game->getCurrentTime();
   for(MoveState &state : mMoveState) {
      state.pos = pos;
      state.angle = 0;
      state.vel = Point(0, 0);
   }
   PxObject::setVert(0, pos);
   updateExtentInDatabase();

   mHealth = 1;
   mHasExploded = false;
   for(EngineTrail &trail : mTrail)
      trail.reset();
   mEnergy = SpawnEnergy;
   for(S32 i = 0; i < ModuleCount; i++) {
      mModulePrimaryActive[i] = false;
      mModuleSecondaryActive[i] = false;
   }
   // A loadout lists its modules first and its weapons after them: entries 0 and 1 are modules, 2
   // to 4 weapons. getLoadout, setLoadout and the text form rely on the same layout.
   for(S32 i = 0; i < ModuleSlots; i++)
      mModule[i] = ShipModule(DefaultLoadout[size_t(i)]);
   for(S32 i = 0; i < WeaponSlots; i++)
      mWeapon[i] = WeaponType(DefaultLoadout[size_t(ModuleSlots + i)]);
   mActiveWeaponIndex = 0;
   mCooldown = false;
   mSpawnShieldTimer.reset(SpawnShieldTime);
}

void Ship::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   if(!isGhost() && game) {
      mSpawnTime = game->getCurrentTime();
      getScriptEvents()->fireEvent(ScriptEventType::ShipSpawnedEvent, this);
   }
}

bool Ship::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc != 3)
      return false;
   Point pos;
   pos.read(argv + 1);
   pos *= game ? game->getGridSize() : Game::DefaultGridSize;
   for(MoveState &state : mMoveState) {
      state.pos = pos;
      state.angle = 0;
   }
   PxObject::setVert(0, pos);
   updateExtentInDatabase();
   return true;
}

// ================================================================================================
// Loadout

bool Ship::hasModule(ShipModule module) const
{
   for(ShipModule slot : mModule)
      if(slot == module)
         return true;
   return false;
}

void Ship::selectWeapon(S32 index)
{
   // The second modulo is for negative steps, where C++ gives a negative remainder. With three
   // slots, -1 becomes 2 and 3 becomes 0, so stepping wraps at both ends.
   mActiveWeaponIndex = ((index % WeaponSlots) + WeaponSlots) % WeaponSlots;
}

void Ship::getLoadout(std::vector<U8> &loadout) const
{
   loadout.clear();
   for(ShipModule module : mModule)
      loadout.push_back(U8(module));
   for(WeaponType weapon : mWeapon)
      loadout.push_back(U8(weapon));
}

bool Ship::isLoadoutSameAsCurrent(const std::vector<U8> &loadout) const
{
   if(loadout.size() != size_t(LoadoutSize))
      return false;
   for(S32 i = 0; i < ModuleSlots; i++)
      if(loadout[size_t(i)] != U8(mModule[i]))
         return false;
   for(S32 i = 0; i < WeaponSlots; i++)
      if(loadout[size_t(ModuleSlots + i)] != U8(mWeapon[i]))
         return false;
   return true;
}

namespace {

/// Five values naming two modules and three weapons of the tables.
bool isLoadoutInRange(const std::vector<U8> &loadout)
{
   // The values are unsigned, so testing the upper end is enough. The module table is indexed
   // without checks of its own, so setLoadout and loadoutToString ask here first.
   if(loadout.size() != size_t(Ship::LoadoutSize))
      return false;
   for(S32 i = 0; i < Ship::ModuleSlots; i++)
      if(loadout[size_t(i)] >= ModuleCount)
         return false;
   for(S32 i = Ship::ModuleSlots; i < Ship::LoadoutSize; i++)
      if(loadout[size_t(i)] >= WeaponCount)
         return false;
   return true;
}

}  // namespace

// Returns false both for a refused loadout and for one the ship already has, and true once the
// slots are changed and marked for sending. A silent change stops there: the active slot, the
// carried items and the player's message are left alone. Silent changes still count in the
// statistics.
bool Ship::setLoadout(const std::vector<U8> &loadout, bool silent)
{
   // Callers validate the loadout; one that does not even name table rows is never applied.
   if(isLoadoutSameAsCurrent(loadout) || !isLoadoutInRange(loadout))
      return false;

   if(mClientInfo)
      if(Statistics *statistics = mClientInfo->getStatistics())
         statistics->addLoadoutChange();

   WeaponType activeWeapon = mWeapon[mActiveWeaponIndex];
   for(S32 i = 0; i < ModuleSlots; i++)
      mModule[i] = ShipModule(loadout[size_t(i)]);
   for(S32 i = 0; i < WeaponSlots; i++)
      mWeapon[i] = WeaponType(loadout[size_t(ModuleSlots + i)]);
   markDirty(LoadoutMask);

   if(silent)
      return true;

   // The weapon in hand stays in hand if the new loadout has it. With Phaser, Mine, Burst and Mine
   // active, a change to Burst, Phaser, Mine moves the index from 1 to 2; a loadout without Mine
   // selects slot 0.
   mActiveWeaponIndex = 0;
   for(S32 i = 0; i < WeaponSlots; i++)
      if(mWeapon[i] == activeWeapon) {
         mActiveWeaponIndex = i;
         break;
      }

   // Losing the Engineer drops the resource items. The walk runs from the end because a dismount
   // can shorten the list under the loop.
   if(!hasModule(ShipModule::ModuleEngineer))
      for(size_t i = mMountedItems.size(); i-- > 0;) {
         if(i >= mMountedItems.size())
            continue;  // an earlier drop took more than one item with it
         MoveItem *item = mMountedItems[i];
         if(item && item->getObjectTypeNumber() == ResourceItemType)
            item->dismount();
      }

   if(GameConnectionBase *connection = getControllingConnection())
      connection->sendDisplayMessage(4, 40, StringTableEntry("Ship loadout configuration updated."));
   return true;
}

std::string Ship::loadoutToString(const std::vector<U8> &loadout)
{
   if(!isLoadoutInRange(loadout))
      return std::string();
   std::vector<std::string> names;
   for(S32 i = 0; i < ModuleSlots; i++)
      names.push_back(gModuleInfo[loadout[size_t(i)]].name);
   for(S32 i = ModuleSlots; i < LoadoutSize; i++)
      names.push_back(gWeapons[loadout[size_t(i)]].name.getString());
   return joinCommaList(names);
}

bool Ship::stringToLoadout(const std::string &text, std::vector<U8> &loadout)
{
   loadout.clear();
   if(text.empty())
      return false;

   std::vector<std::string> words;
   splitString(text, words, ',');
   if(words.size() != size_t(LoadoutSize)) {
      logMessage(LogConfigurationError, "Misconfigured loadout preset found in INI");
      loadout.clear();
      return false;
   }

   // Each piece names a row of its table, compared without regard to case.
   for(S32 i = 0; i < LoadoutSize; i++) {
      const bool isModule = i < ModuleSlots;
      const S32 rows = isModule ? ModuleCount : WeaponCount;
      const char *piece = words[size_t(i)].c_str();
      // The first row whose name matches wins, and -1 means none did. The word turbo finds module
      // row 1, while Boost finds nothing, because the table's name is compared and not the
      // constant's.
      S32 found = -1;
      for(S32 j = 0; j < rows && found < 0; j++)
         if(!compareIgnoringCase(piece, isModule ? gModuleInfo[j].name : gWeapons[j].name.getString()))
            found = j;
      if(found < 0) {
         if(isModule)
            logMessage(LogConfigurationError, "Unknown module found in loadout preset in INI file: %s", piece);
         else
            logMessage(LogConfigurationError, "Unknown weapon found in loadout preset in INI file: %s", piece);
         loadout.clear();
         return false;
      }
      loadout.push_back(U8(found));
   }
   return true;
}

namespace {

// The settings file reads and writes the loadout presets through this form.
class ShipLoadoutTextForm : public LoadoutTextForm {
public:
   ShipLoadoutTextForm() { LoadoutTextForm::install(this); }
   bool parse(const std::string &text, std::vector<U8> &loadout) const override
   {
      return Ship::stringToLoadout(text, loadout);
   }
   std::string format(const std::vector<U8> &loadout) const override { return Ship::loadoutToString(loadout); }
};

// Constructing this object installs the text form during static initialisation, so the settings
// code can convert presets without knowing the ship class.
const ShipLoadoutTextForm gShipLoadoutTextForm;

}  // namespace

// ================================================================================================
// Movement, energy and modules

void Ship::processMove(U32 stateIndex)
{
   MoveState &state = mMoveState[stateIndex];
   // The state before the step is kept for computeThrusterAmounts, which compares its angle with
   // the drawn one to show turning.
   mMoveState[LastProcessState] = state;

   const bool boosting = mModulePrimaryActive[S32(ShipModule::ModuleBoost)];
   const F32 maxVel = boosting ? BoostMaxVelocity : MaxVelocity;

   // The move holds thrust as a share of the top speed. A diagonal of (1, 1) would ask for 636
   // units/s and is cut back to 450, so no direction is faster than another.
   Point requestVel(mCurrentMove.x, mCurrentMove.y);
   requestVel *= maxVel;
   if(requestVel.len() > maxVel)
      requestVel.normalize(maxVel);
   if(state.vel.lenSquared() > SpeedLimitSquared)
      requestVel = Point(0, 0);  // after a speed zone: no thrust until the ship has slowed

   // Thrust closes the gap to the requested velocity by a limited amount per step. At 2500 and 20
   // ms that is 50 units/s, so a ship at rest asked for 450 needs nine steps; Armor cuts the
   // amount to 17.5, and a slip zone scales it further. Braking has the same limit, since
   // releasing the keys requests zero.
   Point velDelta = requestVel - state.vel;
   const F32 time = F32(mCurrentMove.time) / 1000.0f;
   F32 maxAccel = (boosting ? BoostAcceleration : Acceleration) *
      (hasModule(ShipModule::ModuleArmor) ? ArmorAccelerationFactor : 1.0f) * time;
   if(GameObject *slipZone = isInZone(SlipZoneType))
      maxAccel *= slipFactorOf(slipZone);

   F32 accRequested = velDelta.len();
   // Also catches a gap of zero, which would otherwise divide by zero below.
   if(maxAccel >= accRequested)
      state.vel = requestVel;
   else
      state.vel += velDelta * (maxAccel / accRequested);

   state.angle = mCurrentMove.angle;
   move(time, stateIndex, false, std::vector<MoveObject *>());
}

void Ship::processModules()
{
   // Works in a fixed order: rebuild the active flags from the move, take back those whose
   // conditions fail, charge for the rest, recharge if nothing drained, then compare with the
   // earlier flags to start timers and mark changes. Charging before the conditions are settled
   // would bill for a module that does not run.
   const Move &move = mCurrentMove;
   const F32 time = F32(move.time) / 1000.0f;
   Game *game = getGame();

   bool wasPrimaryActive[ModuleCount];
   bool wasSecondaryActive[ModuleCount];
   for(S32 i = 0; i < ModuleCount; i++) {
      mModuleSecondaryTimer[i].update(move.time);
      wasPrimaryActive[i] = mModulePrimaryActive[i];
      wasSecondaryActive[i] = mModuleSecondaryActive[i];
      mModulePrimaryActive[i] = false;
      mModuleSecondaryActive[i] = false;
   }

   // Cooldown ends above CooldownEnergy. It begins when the energy runs out, or when a step
   // without drain finds it at or below that level, so a player who ran dry has to recover before
   // keyed modules work again.
   if(mEnergy > CooldownEnergy)
      mCooldown = false;

   const bool allowed = game && game->getGameType() && game->getGameType()->allowsModuleUse(this);
   for(S32 slot = 0; slot < ModuleSlots; slot++) {
      S32 k = S32(mModule[slot]);
      if(gModuleInfo[k].primaryUseType == ModulePrimaryUseType::ModulePrimaryUsePassive)
         mModulePrimaryActive[k] = true;
      if(!mCooldown && allowed) {
         if(move.modulePrimary[slot])
            mModulePrimaryActive[k] = true;
         if(move.moduleSecondary[slot])
            mModuleSecondaryActive[k] = true;
      }
   }

   const S32 boost = S32(ShipModule::ModuleBoost);
   if(mModulePrimaryActive[boost] && move.x == 0 && move.y == 0) {
      mModulePrimaryActive[boost] = false;  // Boost needs thrust
      mModuleSecondaryActive[boost] = false;
   }

   const S32 repair = S32(ShipModule::ModuleRepair);
   // The call also fills mRepairTargets, from which repairTargets heals later in the same idle.
   // With nothing to heal the module goes off before it is charged.
   if(mModulePrimaryActive[repair] && !findRepairTargets())
      mModulePrimaryActive[repair] = false;

   const S32 cloak = S32(ShipModule::ModuleCloak);
   // fireWeapon runs first in idle, so a shot from this very step already counts.
   if(mModulePrimaryActive[cloak] && mWeaponFireTimer.getCurrent() > 0)
      mModulePrimaryActive[cloak] = false;  // a shot within the last 350 ms keeps the Cloak off

   Statistics *statistics = getPlayerStatistics();
   bool draining = false;
   for(S32 k = 0; k < ModuleCount; k++) {
      const ModuleInfo &info = gModuleInfo[k];
      if(mModulePrimaryActive[k]) {
         // Truncated to whole energy units. A module whose table drain is 0, such as Engineer or
         // Armor, does not count as draining, so the ship recharges while it is on.
         S32 drain = S32(F32(info.primaryEnergyDrain) * time);
         mEnergy -= drain;
         draining = draining || drain != 0;
         if(statistics)
            statistics->addModuleUsed(U32(k), move.time);
      }

      // The flag just says that the key is down and use is allowed, so timer and energy are tested
      // here. A client pays for its own ship too, to keep the predicted energy in line, but the
      // SpyBug is made on the server.
      if(mModuleSecondaryActive[k] && mModuleSecondaryTimer[k].getCurrent() == 0 && mEnergy >= info.secondaryUseCost) {
         mEnergy -= info.secondaryUseCost;
         if(ShipModule(k) == ShipModule::ModuleSensor && !isGhost()) {
            F32 angle = mMoveState[ActualState].angle;
            createWeaponProjectiles(WeaponType::WeaponSpyBug, Point(std::cos(angle), std::sin(angle)), getActualPos(),
                                    getActualVel(), FiringRadius, this);
         }
         else if(ShipModule(k) == ShipModule::ModuleBoost) {
            // The impulse points along the current velocity and is added by the next movement
            // step. With 40000 energy left its size is 40000 * 0.015 + 1000 = 1600. It spends the
            // whole store, which puts the ship into cooldown further down.
            mImpulseVector = getActualVel();
            mImpulseVector.normalize(F32(mEnergy) * BoostImpulsePerEnergy + BoostImpulseBase);
            mEnergy = 0;
         }
      }
   }

   // Recharge needs a step in which nothing drained and the spawn shield has run out. Standing
   // still without firing earns the better rate: 160 in a 20 ms step, against 120 when moving.
   if(!draining) {
      if(mEnergy <= CooldownEnergy)
         mCooldown = true;
      if(mSpawnShieldTimer.getCurrent() == 0) {
         const bool still = move.x == 0 && move.y == 0 && !move.fire;
         S32 rate;
         if(GameObject *zone = isInZone(LoadoutZoneType)) {
            // Zone team -2 takes energy away, -1 serves the ship like its own team's zone, and
            // another team's zone pays less than open space.
            S32 zoneTeam = zone->getTeam();
            if(zoneTeam == -2)
               rate = RechargeHostileZone;
            else if(zoneTeam == getTeam() || zoneTeam == -1)
               rate = still ? RechargeOwnZoneStill : RechargeMoving;
            else
               rate = RechargeOtherTeamZone;
         }
         else
            rate = still ? RechargeStill : RechargeMoving;
         mEnergy += S32(F32(rate) * time);
      }
   }

   // Running dry stops the modules, the passive flag included, until the next step rebuilds it.
   // Cooldown then keeps the keyed ones off, so they do not flicker around zero energy.
   if(mEnergy <= 0) {
      mEnergy = 0;
      for(S32 k = 0; k < ModuleCount; k++) {
         mModulePrimaryActive[k] = false;
         mModuleSecondaryActive[k] = false;
      }
      mCooldown = true;
   }
   if(mEnergy >= EnergyMax)
      mEnergy = EnergyMax;

   for(S32 k = 0; k < ModuleCount; k++) {
      if(mModulePrimaryActive[k] == wasPrimaryActive[k])
         continue;
      // The Cloak restarts its fade with the part already done as its time left. Reversed with 30%
      // left, it gets 70%, and render computes an opacity of 0.3 on both sides of the switch, so
      // nothing jumps.
      if(ShipModule(k) == ShipModule::ModuleSensor) {
         mSensorActiveZoomTimer.reset(mSensorActiveZoomTimer.getPeriod());
         mSensorActivationTime = game ? game->getCurrentTime() : 0;
         if(mModulePrimaryActive[k])
            mEnergy -= SensorActivationCost;  // after the clamp: the next step clamps it again
      }
      else if(ShipModule(k) == ShipModule::ModuleCloak)
         mCloakFadeTimer.reset(CloakFadeTime, CloakFadeTime - std::min(mCloakFadeTimer.getCurrent(), CloakFadeTime));
      markDirty(ModulePrimaryMask);
   }

   for(S32 k = 0; k < ModuleCount; k++) {
      if(mModuleSecondaryActive[k] == wasSecondaryActive[k])
         continue;
      if(mModuleSecondaryActive[k] && mModuleSecondaryTimer[k].getCurrent() == 0)
         mModuleSecondaryTimer[k].reset(mModuleSecondaryTimer[k].getPeriod());
      markDirty(ModuleSecondaryMask);
   }
}

bool Ship::findRepairTargets()
{
   // Builds the list anew and reports whether it has entries. The box search is coarse; the loop
   // then keeps damaged, undestroyed items of the ship's team or of team -1 that offer a repair
   // location. Range runs to the target's edge: for a radius of 20 its centre may be 109 units
   // away.
   const Point pos = getRenderPos();
   Vector<DatabaseObject *> found;
   findObjects(&isWithHealthType, found, Rect(pos, 2 * RepairRadius));

   mRepairTargets.clear();
   for(U32 i = 0; i < found.size(); i++) {
      Item *item = dynamic_cast<Item *>(found[i]);
      if(!item || item->isDestroyed() || item->getHealth() >= 1)
         continue;
      if(item->getTeam() != -1 && item->getTeam() != getTeam())
         continue;
      if((item->getPos() - pos).len() > item->getRadius() + RepairRadius)
         continue;
      if(item->getRepairLocations(pos).empty())
         continue;
      mRepairTargets.emplace_back(item);
   }
   return !mRepairTargets.empty();
}

void Ship::repairTargets()
{
   DamageInfo info;
   // Healing is damage with a negative amount: a 20 ms step gives -0.0032. The self-damage factor
   // is 1 so that a target with the same owner heals at the full rate.
   info.amount = -(F32(mCurrentMove.time) * RepairHealPerMs);
   info.selfDamageFactor = 1;
   info.kind = DamageInfo::PointDamage;
   info.source = this;
   // A heal may change the list (a healed object is never removed here, but be safe).
   std::vector<SafePtr<GameObject>> targets = mRepairTargets;
   for(SafePtr<GameObject> &target : targets)
      if(GameObject *object = target.getPointer())
         object->damageObject(&info);
}

S32 Ship::getSensorStatus() const
{
   // 2 means no Sensor fitted, 1 fitted and active, 0 fitted but not active; computePlayerVisArea
   // passes the number on in this form.
   if(!hasModule(ShipModule::ModuleSensor))
      return 2;
   return mModulePrimaryActive[S32(ShipModule::ModuleSensor)] ? 1 : 0;
}

GameObject *Ship::isInZone(U8 typeNumber)
{
   GridDatabase *database = getDatabase();
   if(!database)
      return nullptr;
   // The query finds zones near the ship, and the polygon test then decides by the ship's centre.
   // Where zones overlap, the first one found is returned.
   const Point pos = getActualPos();
   Vector<DatabaseObject *> found;
   database->findObjects(typeNumber, found, Rect(pos, ZoneQuerySize));
   std::vector<Point> polygon;
   for(U32 i = 0; i < found.size(); i++) {
      GameObject *zone = found[i]->asGameObject();
      if(!zone)
         continue;
      polygon.clear();
      if(zone->getCollisionPoly(polygon) && polygonContainsPoint(polygon, pos))
         return zone;
   }
   return nullptr;
}

GameObject *Ship::findSpeedZone()
{
   GridDatabase *database = getDatabase();
   if(!database)
      return nullptr;
   const Point pos = getActualPos();
   Vector<DatabaseObject *> found;
   database->findObjects(SpeedZoneType, found, Rect(pos, ZoneQuerySize));
   // Here the ship's whole circle counts, not its centre as in isInZone, so a zone takes hold as
   // soon as the edge touches it.
   for(U32 i = 0; i < found.size(); i++)
      if(GameObject *zone = found[i]->asGameObject())
         if(zone->collisionShapeOverlapsCircle(pos, mRadius))
            return zone;
   return nullptr;
}

Point Ship::computePlayerVisArea() const
{
   return Game::computePlayerVisArea(getSensorStatus(), mSensorActiveZoomTimer.getFraction(),
                                     mSensorEquipZoomTimer.getFraction());
}

// ================================================================================================
// Carried items

void Ship::addMountedItem(MoveItem *item)
{
   // Held through a SafePtr, which turns null if the item is deleted while mounted, so loops that
   // use the items test the entry first.
   mMountedItems.emplace_back(item);
}

void Ship::removeMountedItem(MoveItem *item)
{
   for(size_t i = 0; i < mMountedItems.size(); i++)
      if(mMountedItems[i].getPointer() == item) {
         mMountedItems.erase(mMountedItems.begin() + long(i));
         return;
      }
}

bool Ship::isCarryingItem(U8 typeNumber) const
{
   for(const SafePtr<MoveItem> &item : mMountedItems)
      if(item && item->getObjectTypeNumber() == typeNumber)
         return true;
   return false;
}

S32 Ship::carryingFlag() const
{
   for(size_t i = 0; i < mMountedItems.size(); i++)
      if(mMountedItems[i] && mMountedItems[i]->getObjectTypeNumber() == FlagType)
         return S32(i);
   return -1;
}

S32 Ship::getFlagCount() const
{
   // A flag counts 1; the Nexus counter every ship carries counts the flags it holds.
   S64 count = 0;
   for(const SafePtr<MoveItem> &item : mMountedItems)
      if(item && item->getObjectTypeNumber() == FlagType) {
         const FlagItem *flag = dynamic_cast<const FlagItem *>(item.getPointer());
         // The sum is kept in 64 bits and capped at the end, so large counters cannot wrap to a
         // negative number. Two flag items holding 1 and 5 give 6.
         count += flag ? flag->getFlagCount() : 1;
      }
   return S32(std::min<S64>(count, INT32_MAX));
}

MoveItem *Ship::unmountItem(U8 typeNumber)
{
   // Searches from the end, so the item mounted last goes first. The return follows the dismount
   // at once, as the indexes may no longer hold.
   for(size_t i = mMountedItems.size(); i-- > 0;) {
      MoveItem *item = mMountedItems[i];
      if(item && item->getObjectTypeNumber() == typeNumber) {
         item->dismount();
         return item;
      }
   }
   return nullptr;
}

bool Ship::isVisible()
{
   if(!mModulePrimaryActive[S32(ShipModule::ModuleCloak)])
      return true;
   for(const SafePtr<MoveItem> &item : mMountedItems)
      if(item && item->revealsCloakedCarrier())
         return true;
   return false;
}

Statistics *Ship::getPlayerStatistics() const
{
   return mClientInfo ? mClientInfo->getStatistics() : nullptr;
}

// ================================================================================================
// The tick

void Ship::idle(IdleCallPath path)
{
   if(mHasExploded)
      return;

   const Move move = mCurrentMove;
   if(path == ServerProcessingClientMove)
      if(Statistics *statistics = getPlayerStatistics())
         statistics->addPlayTime(move.time);

   MoveObject::idle(path);  // the hit limit

   MoveState &actual = mMoveState[ActualState];
   MoveState &render = mMoveState[RenderState];

   bool movementDone = false;
   if(path == ServerIdleMainLoop && getControllingConnection()) {
      // A player's ship: extrapolate what the other clients see from the player's last move.
      processMove(RenderState);
      // ActualState waits for the player's next real move. A difference between the two states
      // still has to reach the clients after the ship has come to rest.
      if(actual.vel != Point(0, 0) || render.pos != actual.pos)
         markDirty(PositionMask);
      movementDone = true;
   }

   if(!movementDone && (path == ClientIdleMainLoop || path == ClientIdleControlObject) && actual.vel != Point(0, 0))
      if(GameConnectionBase *connection = getControllingConnection())
         if(connection->lostContact())
            return;  // no word from the server: the ship freezes

   if(!movementDone) {
      // Pushes gathered since the last step, from blasts and the Boost, go in once and are
      // cleared. They come before processMove, so thrust works against them from the same step on.
      actual.vel += mImpulseVector;
      mImpulseVector = Point(0, 0);
      processMove(ActualState);

      if(GameObject *zone = findSpeedZone())
         if(zone->collide(this))
            if(SweptZone *speedZone = dynamic_cast<SweptZone *>(zone))
               speedZone->collided(this, ActualState);

      // The server and the predicting client run these paths on the same moves. Snapping after the
      // step keeps both on the same numbers, so small float differences do not build up into
      // corrections.
      if(path == ServerProcessingClientMove || path == ClientIdleControlObject || path == ClientReplayingPendingMoves) {
         actual.pos.snapTo128ths();
         actual.vel.snapTo128ths();
      }

      if(path == ServerIdleMainLoop || path == ServerProcessingClientMove) {
         // The comparison has to come before the copy, while RenderState still holds the earlier
         // motion.
         if(actual.angle != render.angle || actual.pos != render.pos || actual.vel != render.vel)
            markDirty(PositionMask);
         copyMoveState(ActualState, RenderState);
      }
      else if(path == ClientIdleMainLoop || path == ClientIdleControlObject) {
         mInterpolating = actual.vel.lenSquared() < InterpolationSpeedSquared;
         interpolateRenderState();
      }

      // Replayed moves were timed when they first ran. Counting them again would shorten the
      // zooms, the fade and the spawn shield after a correction.
      if(path != ClientReplayingPendingMoves) {
         mSensorActiveZoomTimer.update(move.time);
         mSensorEquipZoomTimer.update(move.time);
         mCloakFadeTimer.update(move.time);
         if(mSpawnShieldTimer.getCurrent() > 0) {
            if(path == ServerProcessingClientMove && (move.x != 0 || move.y != 0)) {
               mSpawnShieldTimer.clear();  // thrusting gives up the spawn protection
               markDirty(SpawnShieldMask);
            }
            else
               mSpawnShieldTimer.update(move.time);
         }
      }
   }

   updateExtentInDatabase();
   // Other clients extrapolate from the last move they were sent, so a new one goes out when it
   // differs. The test must precede the assignment to mLastMove.
   if(path == ServerProcessingClientMove && !mLastMove.isEqualMove(move))
      markDirty(MoveMask);
   mLastMove = move;

   // Both calls draw on mEnergy, and the client repeats them for its own ship and for replays.
   // Their order must be the same on both sides: shots pay first, and processModules reads the
   // timer a shot starts.
   if(path == ServerProcessingClientMove || path == ClientIdleControlObject || path == ClientReplayingPendingMoves) {
      fireWeapon();
      processModules();
   }

   // processModules does not run on the client's main-loop path, so the repair targets are found
   // here. The healing is left to the server, and a client learns the new health from updates.
   const bool repairing = mModulePrimaryActive[S32(ShipModule::ModuleRepair)];
   if(path == ClientIdleMainLoop && repairing)
      findRepairTargets();  // for the repair beams
   if(path == ServerProcessingClientMove) {
      if(repairing)
         repairTargets();
      return;
   }

   // Replays are left out, so trails and sparks are not produced again for moves already shown.
   // Once the ship stops, no points are added and the trail shrinks from its newest end.
   if(path == ClientIdleMainLoop || path == ClientIdleControlObject) {
      mWarpInTimer.update(move.time);
      emitEngineEffects();
      for(EngineTrail &trail : mTrail)
         trail.tick(move.time);
      updateModuleSounds();
   }
}

// ================================================================================================
// Firing

void Ship::fireWeapon()
{
   // mFireTimer is signed: above zero it is waiting time, below zero the time by which the next
   // shot is late. With 10 ms left, a delay of 100 and a 120 ms move, it drops to -110, fires,
   // stands at -10, fires again and ends at 90. Two shots leave in one step, so the rate of fire
   // does not depend on the step's length.
   const Move &move = mCurrentMove;
   if(mFireTimer > 0)
      mFireTimer -= S32(move.time);
   if(!move.fire && mFireTimer < 0)
      mFireTimer = 0;  // negative time carries over only while the trigger is held
   mWeaponFireTimer.update(move.time);

   Game *game = getGame();
   if(!move.fire || !game || !game->getGameType())
      return;

   const WeaponType weapon = mWeapon[mActiveWeaponIndex];
   const WeaponInfo &info = getWeaponInfo(weapon);
   while(mFireTimer <= 0) {
      // Asked anew for each shot, as the one before may have used up the energy. minEnergy must be
      // in store; drainEnergy is what is paid.
      if(!game->getGameType() || !game->getGameType()->allowsFiring(this) || mEnergy < info.minEnergy)
         break;
      mEnergy -= info.drainEnergy;
      mWeaponFireTimer.reset(WeaponFireDecloakTime);
      if(Statistics *statistics = getPlayerStatistics())
         statistics->addShot(U32(weapon));

      if(!isGhost()) {
         F32 angle = mMoveState[ActualState].angle;
         createWeaponProjectiles(weapon, Point(std::cos(angle), std::sin(angle)), getActualPos(), getActualVel(),
                                 FiringRadius, this);
      }
      // Added, not assigned, so the late part of the step carries over to the next shot.
      mFireTimer += S32(info.fireDelay);

      if(mSpawnShieldTimer.getCurrent() > 0) {
         mSpawnShieldTimer.clear();  // firing gives up the spawn protection
         markDirty(SpawnShieldMask);
      }
   }
}

void createWeaponProjectiles(WeaponType weapon, const Point &direction, const Point &shooterPos,
                             const Point &shooterVel, F32 firingRadius, GameObject *shooter)
{
   if(S32(weapon) < 0 || S32(weapon) >= WeaponCount || weapon == WeaponType::WeaponHeatSeeker)
      return;
   Game *game = shooter ? shooter->getGame() : nullptr;
   if(!game)
      return;  // objects of a shot live in the shooter's game

   const WeaponInfo &info = getWeaponInfo(weapon);
   // direction has to be of unit length. Its dot product with the shooter's velocity is the
   // shooter's speed along the aim: a shot of 600 fired while moving forward at 100 flies at 700,
   // and while backing away at 500.
   F32 speed = F32(info.projVelocity) + shooterVel.dot(direction);
   Point velocity = direction * speed;  // the shooter's speed across the aim is dropped
   Point position = shooterPos + direction * firingRadius;

   std::vector<GameObject *> created;
   switch(weapon) {
      case WeaponType::WeaponPhaser:
      case WeaponType::WeaponBounce:
      case WeaponType::WeaponTurret: created.push_back(new Projectile(weapon, shooter, position, velocity)); break;
      case WeaponType::WeaponTriple: {
         // A vector across the flight line, 40 units/s long. For a velocity of (600, 0) it is (0,
         // -40), so the outer shots fly at (600, -40) and (600, 40).
         Point side(velocity.y, -velocity.x);
         side.normalize(40);
         created.push_back(new Projectile(weapon, shooter, position, velocity));
         created.push_back(new Projectile(weapon, shooter, position, velocity + side));
         created.push_back(new Projectile(weapon, shooter, position, velocity - side));
         break;
      }
      case WeaponType::WeaponBurst:
         created.push_back(new GrenadeProjectile(shooterPos + direction * (firingRadius * 0.9f), velocity, shooter));
         break;
      case WeaponType::WeaponMine: created.push_back(new Mine(position, dynamic_cast<Ship *>(shooter))); break;
      case WeaponType::WeaponSpyBug: created.push_back(new SpyBug(position, dynamic_cast<Ship *>(shooter))); break;
      case WeaponType::WeaponHeatSeeker: break;
   }

   for(GameObject *object : created)
      object->addToGame(game, game->getGameObjDatabase());
}

// ================================================================================================
// Damage and death

void Ship::damageObject(DamageInfo *info)
{
   if(mHealth == 0 || mHasExploded)
      return;

   // Comes before the tests on amount, rules and Shield, so a blast pushes a ship even when it
   // does no harm.
   if(info->kind == DamageInfo::AreaDamage)
      mImpulseVector += info->impulse;  // applied at the next movement step

   F32 amount = info->amount;
   if(amount == 0)
      return;

   // These defences apply to harm alone: a negative amount is healing and skips them. The active
   // Shield and the spawn shield stop the damage in full, while Armor scales it, with a factor of
   // its own for Bounce projectiles.
   if(amount > 0) {
      Game *game = getGame();
      GameRules *rules = game ? game->getGameType() : nullptr;
      if(rules && !rules->canDamageObject(info->source, this))
         return;
      if(mModulePrimaryActive[S32(ShipModule::ModuleShield)] || mSpawnShieldTimer.getCurrent() > 0)
         return;
      if(hasModule(ShipModule::ModuleArmor)) {
         Projectile *projectile = dynamic_cast<Projectile *>(info->source);
         amount *= projectile && projectile->getWeaponType() == WeaponType::WeaponBounce ? ArmorBouncerFactor
                                                                                         : ArmorDamageFactor;
      }
   }

   // The self-damage factor applies when source and ship have the same owner. Two ownerless
   // objects do not match, because a null owner fails the first test.
   F32 factor = 1;
   if(getOwner() && info->source && info->source->getOwner() == getOwner())
      factor = info->selfDamageFactor;
   mHealth -= factor * amount;
   markDirty(HealthMask);

   // Kept alive through the kill: the source may be what kill() lets go.
   SafePtr<GameObject> source = info->source;
   if(mHealth <= 0) {
      mHealth = 0;
      kill(info);
   }
   else if(mHealth > 1)
      mHealth = 1;

   if(Statistics *statistics = getPlayerStatistics()) {
      if(Projectile *projectile = dynamic_cast<Projectile *>(source.getPointer()))
         statistics->addHitBy(U32(projectile->getWeaponType()));
      else if(mHealth == 0 && source && source->getObjectTypeNumber() == AsteroidType)
         statistics->addAsteroidCrash();
   }
}

void Ship::kill(DamageInfo *info)
{
   // A ship that has exploded already is not scored again.
   if(isGhost() || mHasExploded)
      return;
   Game *game = getGame();
   // The rules are told first, while the ship still has its carried items and has not exploded.
   // info may be null, and then no source is named.
   if(GameRules *rules = game ? game->getGameType() : nullptr)
      rules->onShipKilled(mClientInfo, this, info ? info->source : nullptr);
   kill();
}

void Ship::kill()
{
   // An exploded ship waits for its deletion; exploding it again would fire the event again and
   // disable its collisions twice.
   if(mHasExploded)
      return;

   // Event and saved loadout come before the exploded flag, so a handler sees the ship as it was.
   // The owner's spawn loadout is overwritten with what the ship had fitted.
   if(!isGhost()) {
      getScriptEvents()->fireEvent(ScriptEventType::ShipKilledEvent, this);
      if(ClientRecord *owner = getOwner()) {
         std::vector<U8> loadout;
         getLoadout(loadout);
         owner->getSpawnLoadout() = loadout;
      }
   }

   mHasExploded = true;
   markDirty(ExplosionMask);
   disableCollision();
   for(size_t i = mMountedItems.size(); i-- > 0;) {
      if(i >= mMountedItems.size())
         continue;
      if(MoveItem *item = mMountedItems[i])
         item->dismount();
   }
   deleteObject(KillDeleteDelay);  // last: without a game it frees the ship at once
}

bool Ship::collide(GameObject *other)
{
   (void)other;
   return true;
}

void Ship::onMovesReplayed()
{
   // The error between the drawn and the simulated ship picks one of three ways. An error of 50
   // glides, one of 0.3 is copied over, and one of 300 jumps and clears the trails, which would
   // otherwise stretch across the gap.
   MoveState &actual = mMoveState[ActualState];
   MoveState &render = mMoveState[RenderState];
   F32 distance = (actual.pos - render.pos).len();
   if(distance > ReplaySnapDistance && distance <= ReplayJumpDistance) {
      mInterpolating = true;  // the drawn ship glides to the corrected one
      return;
   }
   if(distance > ReplayJumpDistance)
      for(EngineTrail &trail : mTrail)
         trail.reset();
   render.pos = actual.pos;
   render.vel = actual.vel;
   mInterpolating = false;
}

// ================================================================================================
// Replication

F32 Ship::computeUpdatePriority(NetObject *scopeObject, U32 updateMask, S32 updateSkips)
{
   F32 priority = Parent::computeUpdatePriority(scopeObject, updateMask, updateSkips);
   // A ship driven by a connection ranks 4.6 above one that is not. weighFourShips repeats this
   // bias and the parent's terms, so a change to either formula has to be made in both.
   return priority + (getControllingConnection() ? 2.3f : -2.3f);
}

namespace {
// boxOf copies a Rect as four raw floats, and weighFourShips loads a query as four 32-bit lanes
// with mask and skips in the upper two. A layout change has to stop the build, or the lanes would
// hold the wrong fields.
static_assert(sizeof(Rect) == 4 * sizeof(F32) && offsetof(Rect, max) == 2 * sizeof(F32));
static_assert(sizeof(UpdatePriorityQuery) == 16 && offsetof(UpdatePriorityQuery, updateMask) == 8 &&
              offsetof(UpdatePriorityQuery, updateSkips) == 12);

/// The four floats of the box (min.x, min.y, max.x, max.y).
__m128 boxOf(const Rect &box)
{
   F32 values[4];
   std::memcpy(values, &box, sizeof values);
   return _mm_loadu_ps(values);
}

/// Two points side by side (a.x, a.y, b.x, b.y).
__m128 pointsOf(const Point &a, const Point &b)
{
   F32 values[4] = {a.x, a.y, b.x, b.y};
   return _mm_loadu_ps(values);
}

/// Four ships' priorities weighed against a priority object of that centre and velocity, each
/// lane of the packed operations doing exactly the scalar operation of Ship::computeUpdatePriority
/// (IEEE single precision either way; the comparisons pick as the scalar ones do, and a term is
/// added only where the scalar code adds it). False, with nothing written, when some coordinate
/// sum is a NaN: the scalar code then asks the library.
bool weighFourShips(const Ship *const *ships, const UpdatePriorityQuery *queries, const Point &centre,
                    const Point &scopeVel, F32 *priorities)
{
   // Each register starts as one ship's whole box and is named for what it holds after the
   // transpose: one coordinate of four ships. From there on a lane belongs to one ship.
   __m128 minX = boxOf(ships[0]->getExtent()), minY = boxOf(ships[1]->getExtent()), maxX = boxOf(ships[2]->getExtent()),
          maxY = boxOf(ships[3]->getExtent());
   _MM_TRANSPOSE4_PS(minX, minY, maxX, maxY);
   const __m128 cx = _mm_set1_ps(centre.x), cy = _mm_set1_ps(centre.y);
   // GameObject's NaN test: centre.x + centre.y + min.x + max.x + min.y + max.y, in that order.
   __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(cx, cy), minX), maxX), minY), maxY);
   if(_mm_movemask_ps(_mm_cmpunord_ps(sum, sum)))
      return false;
   // x = c > min ? c : min, then x < max ? x : max (maxps and minps pick exactly so).
   const __m128 dx = _mm_sub_ps(_mm_min_ps(_mm_max_ps(cx, minX), maxX), cx);
   const __m128 dy = _mm_sub_ps(_mm_min_ps(_mm_max_ps(cy, minY), maxY), cy);
   // Nearness as (500 - distance) * 0.002: 1 at no distance, 0 at 500, and -0.5 at 750, since it
   // is not held at zero.
   __m128 priority =
      _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(500), _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)))),
                 _mm_set1_ps(0.002f));
   const __m128 v01 = pointsOf(ships[0]->getActualVel(), ships[1]->getActualVel());
   const __m128 v23 = pointsOf(ships[2]->getActualVel(), ships[3]->getActualVel());
   const __m128 relX = _mm_sub_ps(_mm_shuffle_ps(v01, v23, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_ps(scopeVel.x));
   const __m128 relY = _mm_sub_ps(_mm_shuffle_ps(v01, v23, _MM_SHUFFLE(3, 1, 3, 1)), _mm_set1_ps(scopeVel.y));
   // A negative dot product of relative velocity and offset means that the gap is shrinking.
   // Inside the box the offset is zero and the test fails.
   const __m128 closing = _mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(relX, dx), _mm_mul_ps(relY, dy)), _mm_setzero_ps());
   // Where a term is not added the priority keeps its own bits (adding 0 would turn -0 into 0).
   auto addWhere = [](__m128 value, __m128 term, __m128 where) {
      return _mm_or_ps(_mm_and_ps(where, _mm_add_ps(value, term)), _mm_andnot_ps(where, value));
   };
   priority = addWhere(priority, _mm_set1_ps(0.7f), closing);
   // The queries' masks and skips: the upper halves of the four, side by side.
   const __m128i q01 = _mm_unpackhi_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(queries)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(queries + 1)));
   const __m128i q23 = _mm_unpackhi_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(queries + 2)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(queries + 3)));
   // The high unpack of two queries gives mask, mask, skips, skips. Joining the lower halves of
   // both pairs yields the four masks, joining the upper halves the four skip counts.
   const __m128i masks = _mm_unpacklo_epi64(q01, q23), skips = _mm_unpackhi_epi64(q01, q23);
   // A mask with all bits set marks an initial update and adds 2.5; in the line after, five
   // skipped updates are worth 1.
   const __m128 initial = _mm_castsi128_ps(_mm_cmpeq_epi32(masks, _mm_set1_epi32(-1)));
   priority = addWhere(priority, _mm_set1_ps(2.5f), initial);
   priority = _mm_add_ps(priority, _mm_mul_ps(_mm_cvtepi32_ps(skips), _mm_set1_ps(0.2f)));
   // Negating a true test gives -1, whose bits are all ones, so the lane works as a select mask
   // between 2.3 and -2.3.
   const __m128 driven = _mm_castsi128_ps(_mm_setr_epi32(
      -S32(ships[0]->getControllingConnection() != nullptr), -S32(ships[1]->getControllingConnection() != nullptr),
      -S32(ships[2]->getControllingConnection() != nullptr), -S32(ships[3]->getControllingConnection() != nullptr)));
   const __m128 bias = _mm_or_ps(_mm_and_ps(driven, _mm_set1_ps(2.3f)), _mm_andnot_ps(driven, _mm_set1_ps(-2.3f)));
   _mm_storeu_ps(priorities, _mm_add_ps(priority, bias));
   return true;
}
}  // namespace

void Ship::computeUpdatePriorities(const UpdatePriorityQuery *queries, U32 count, F32 *priorities)
{
   // A ship's computeUpdatePriority weighed against this ship reads the centre and velocity kept
   // by beginUpdatePriorities: here they are read once, and the ships' terms in line, four ships
   // at a time where four come in a row (the same operations as the call's, in the same order).
   beginUpdatePriorities();
   // beginUpdatePriorities and endUpdatePriorities belong together; the loop has no early return
   // that would skip the second.
   const Point centre(gUpdatePriorityScope.centreX, gUpdatePriorityScope.centreY);
   const Point vel(gUpdatePriorityScope.velX, gUpdatePriorityScope.velY);
   U32 i = 0;
   while(i < count) {
      if(i + 4 <= count) {
         NetObject *const objects[4] = {queries[i].object, queries[i + 1].object, queries[i + 2].object,
                                        queries[i + 3].object};
         // The single & evaluates the four tests without a branch between them. The casts below
         // depend on the result: Ship's constructor sets this class number, and an object that
         // carries it is weighed with Ship's own formula, virtual override or not.
         const bool four = (objects[0]->getPriorityClass() == ShipPriorityClass) &
            (objects[1]->getPriorityClass() == ShipPriorityClass) &
            (objects[2]->getPriorityClass() == ShipPriorityClass) &
            (objects[3]->getPriorityClass() == ShipPriorityClass);
         if(four) {
            const Ship *const ships[4] = {static_cast<const Ship *>(objects[0]), static_cast<const Ship *>(objects[1]),
                                          static_cast<const Ship *>(objects[2]), static_cast<const Ship *>(objects[3])};
            if(weighFourShips(ships, queries + i, centre, vel, priorities + i)) {
               i += 4;
               continue;
            }
         }
      }
      // One at a time: a ship by its own formula without the virtual call (it reads the centre and
      // velocity kept above), any other object by its own answer.
      const UpdatePriorityQuery &query = queries[i];
      if(query.object->getPriorityClass() == ShipPriorityClass)
         priorities[i] =
            static_cast<Ship *>(query.object)->Ship::computeUpdatePriority(this, query.updateMask, query.updateSkips);
      else
         priorities[i] = query.object->computeUpdatePriority(this, query.updateMask, query.updateSkips);
      i++;
   }
   endUpdatePriorities();
}

// The fields form one sequence without tags, so readUpdate has to consume the same flags and
// values in the same order. Gathered flags are flushed before a value is written directly.
U32 Ship::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   // The list of carried items has no count: a 1 flag comes before each 10-bit ghost index and a 0
   // flag ends it. Items this connection has no ghost for are left out.
   if(update.initial) {
      stream->writeStringTableEntry(mClientInfo ? mClientInfo->getName() : StringTableEntry());
      for(const SafePtr<MoveItem> &item : mMountedItems) {
         S32 index = item && connection ? connection->getGhostIndex(item.getPointer()) : -1;
         if(index != -1) {
            stream->writeFlag(true);
            stream->writeInt(U32(index), 10);
         }
      }
      stream->writeFlag(false);
   }

   // Runs of flags with nothing between them go out as one word: the same bits.
   FlagRun flags(stream);
   if(flags.add(updateMask & ChangeTeamMask)) {
      flags.flush();
      writeTeam(stream);
   }

   if(flags.add(updateMask & LoadoutMask)) {
      flags.flush();
      for(ShipModule module : mModule)
         stream->writeEnum(U32(module), ModuleCount);
      for(WeaponType weapon : mWeapon)
         stream->writeEnum(U32(weapon), WeaponCount);
   }

   // Sent whatever the mask says. For an exploded ship the respawn, shield and health parts are
   // left out altogether, flags included, and readUpdate skips them on the same condition.
   if(!flags.add(mHasExploded)) {
      if(flags.add(updateMask & (RespawnMask | SpawnShieldMask))) {
         Game *game = getGame();
         flags.add((updateMask & RespawnMask) && game && game->getCurrentTime() - mSpawnTime < RespawnRecentTime);
         // Adding 156, about half a sixteenth, rounds to the nearest step. 3000 ms gives 3156 * 16
         // / 5000 = 10, sent as 9 and read back as 3125 ms. 100 ms gives 0, which is sent as no
         // shield.
         U32 steps = ((mSpawnShieldTimer.getCurrent() + 156) * SpawnShieldSteps) / SpawnShieldTime;
         steps = std::min(steps, SpawnShieldSteps);
         if(flags.add(steps != 0)) {
            flags.flush();
            stream->writeInt(steps - 1, 4);
         }
      }
      if(flags.add(updateMask & HealthMask)) {
         flags.flush();
         stream->writeUnitFloat(mHealth, 6);
      }
   }

   // With all bits set the respawn part above already makes the reader warp a living ship, so this
   // flag stays 0. The teleport flag is likewise held back from an initial update.
   flags.add((updateMask & WarpPositionMask) && updateMask != 0xFFFFFFFFu);
   flags.add((updateMask & TeleportMask) && !(updateMask & InitialMask));

   GameConnectionBase *gameConnection = GameConnectionBase::of(connection);
   // Four 0 flags stand for position, move, primary and secondary modules. Without them the reader
   // would take the following bits for these parts.
   if(!(updateMask & InitialMask) && gameConnection && gameConnection->getControlObject() == this) {
      // The player gets the own ship's motion through the control-object state.
      for(int i = 0; i < 4; i++)
         flags.add(false);
      flags.flush();
      return 0;
   }

   if(flags.add(updateMask & PositionMask)) {
      flags.flush();
      writeCompressedPoint(connection, getRenderPos(), stream);
      // The same bits for every connection: encoded once for each velocity (the same bits of
      // it, not merely an equal value: -0 and 0 point different ways).
      const Point velocity = getRenderVel();
      if(!mSentVelocityValid || std::memcmp(&velocity, &mSentVelocity, sizeof(Point)) != 0) {
         // Packed into a side buffer first. If that fails, mSentVelocityValid becomes false and
         // the velocity is encoded straight into the stream below.
         BitStream packed(mSentVelocityBits, sizeof(mSentVelocityBits));
         writeCompressedVelocity(velocity, MaxSentVelocity, &packed);
         mSentVelocity = velocity;
         mSentVelocityBitCount = packed.getBitPosition();
         mSentVelocityValid = packed.isValid();
      }
      if(mSentVelocityValid)
         writeStoredBits(stream, mSentVelocityBits, mSentVelocityBitCount);
      else
         writeCompressedVelocity(velocity, MaxSentVelocity, stream);
   }
   if(flags.add(updateMask & MoveMask)) {
      flags.flush();
      // Every connection gets the same move: packed once, its bits copied after.
      if(!mSentMoveValid || !mCurrentMove.isEqualMove(mSentMove)) {
         BitStream packed(mSentMoveBits, sizeof(mSentMoveBits));
         mCurrentMove.pack(&packed, nullptr, false);
         mSentMove = mCurrentMove;
         mSentMoveBitCount = packed.getBitPosition();
         mSentMoveValid = packed.isValid();
      }
      if(mSentMoveValid)
         writeStoredBits(stream, mSentMoveBits, mSentMoveBitCount);
      else
         mCurrentMove.pack(stream, nullptr, false);
   }
   if(flags.add(updateMask & ModulePrimaryMask))
      for(bool active : mModulePrimaryActive)
         flags.add(active);
   if(flags.add(updateMask & ModuleSecondaryMask))
      for(bool active : mModuleSecondaryActive)
         flags.add(active);
   flags.flush();
   return 0;
}

// Undoes writeUpdate part by part, then moves the ship on to the client's present and decides how
// the drawn ship gets there. An initial update also finds the client record and mounts the carried
// items.
void Ship::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   bool positionRead = false;
   bool warp = false;
   bool respawned = false;
   Game *game = getGame();

   if(update.initial) {
      StringTableEntry name = stream->readStringTableEntry();
      mClientInfo = game ? game->findClientInfo(name) : nullptr;
      // The list ends with a 0 flag; a cut stream ends it too (readFlag answers false).
      while(stream->readFlag()) {
         U32 index = stream->readInt(10);
         if(!stream->isValid())
            break;
         MoveItem *item = connection ? dynamic_cast<MoveItem *>(connection->getGhostObject(index)) : nullptr;
         if(item)
            item->mountToShip(this);
      }
   }

   if(stream->readFlag())
      readTeam(stream);

   if(stream->readFlag()) {
      // The numbers are read into locals first, so a bad module or a failed stream leaves the old
      // loadout untouched. The zoom timer starts when the Sensor was gained or lost, but not on an
      // initial update.
      bool hadSensor = hasModule(ShipModule::ModuleSensor);
      U32 modules[ModuleSlots];
      U32 weapons[WeaponSlots];
      for(U32 &module : modules)
         module = stream->readEnum(ModuleCount);
      for(U32 &weapon : weapons)
         weapon = stream->readEnum(WeaponCount);
      bool inRange = true;
      for(U32 module : modules)
         inRange = inRange && module < U32(ModuleCount);
      if(!inRange)
         stream->setError();  // no module of that number: the update is bad
      else if(stream->isValid()) {
         for(S32 i = 0; i < ModuleSlots; i++)
            mModule[i] = ShipModule(modules[i]);
         for(S32 i = 0; i < WeaponSlots; i++)
            mWeapon[i] = WeaponType(weapons[i]);
         if(hadSensor != hasModule(ShipModule::ModuleSensor) && !update.initial)
            mSensorEquipZoomTimer.reset(mSensorEquipZoomTimer.getPeriod());
      }
   }

   if(stream->readFlag()) {
      mHealth = 0;
      // The exploded flag comes with later updates too, so effect and collision change are tied to
      // the first time it is seen. A ghost that arrives already exploded shows no explosion.
      if(!mHasExploded) {
         disableCollision();
         mHasExploded = true;
         if(!update.initial)
            emitExplosion(getActualPos());
      }
   }
   else {
      if(stream->readFlag()) {
         if(mHasExploded)
            enableCollision();
         mHasExploded = false;
         respawned = stream->readFlag();
         warp = true;
         if(stream->readFlag()) {
            U32 value = stream->readInt(4);
            // Turns the sixteenths back into time: 9 becomes 10 * 5000 / 16 = 3125 ms. The value
            // sent is one less than the count, as zero has its own flag.
            U32 time = ((value + 1) * SpawnShieldTime) >> 4;
            mSpawnShieldTimer.reset(time);
         }
         else
            mSpawnShieldTimer.clear();
      }
      if(stream->readFlag())
         mHealth = stream->readUnitFloat(6);
   }

   if(stream->readFlag())
      warp = true;
   if(stream->readFlag()) {
      warp = true;
      mWarpInTimer.reset(WarpInTime);
   }

   MoveState &actual = mMoveState[ActualState];
   if(stream->readFlag()) {
      readCompressedPoint(connection, actual.pos, stream);
      readCompressedVelocity(actual.vel, MaxSentVelocity, stream);
      positionRead = true;
   }

   if(stream->readFlag()) {
      Move move;
      move.unpack(stream, false);
      mCurrentMove = move;
   }

   if(stream->readFlag()) {
      for(S32 k = 0; k < ModuleCount; k++) {
         bool active = stream->readFlag();
         // Acts on a change alone, so repeated flags do not restart the Sensor's clock or the
         // Cloak's fade.
         if(active != mModulePrimaryActive[k]) {
            if(ShipModule(k) == ShipModule::ModuleSensor)
               mSensorActivationTime = game ? game->getCurrentTime() : 0;
            else if(ShipModule(k) == ShipModule::ModuleCloak)
               mCloakFadeTimer.reset(CloakFadeTime,
                                     CloakFadeTime - std::min(mCloakFadeTimer.getCurrent(), CloakFadeTime));
         }
         mModulePrimaryActive[k] = active;
      }
   }
   if(stream->readFlag())
      for(bool &active : mModuleSecondaryActive)
         active = stream->readFlag();

   actual.angle = mCurrentMove.angle;
   // The ship is moved on by half a round trip with the move read above, which has to be in place
   // first: a round trip of 120 ms runs processMove for 60. Robots stay where the update put them.
   if(positionRead && !mIsRobot) {
      // Move the ship on to the client's present.
      mCurrentMove.time = connection ? U32(connection->getRoundTripTime() / 2) : 0;
      processMove(ActualState);
   }

   // A warp puts the drawn ship on the new position at once and drops the trails, which would
   // otherwise reach back to the old place. Without a warp the drawn ship is left to glide.
   if(warp) {
      mInterpolating = false;
      copyMoveState(ActualState, RenderState);
      for(EngineTrail &trail : mTrail)
         trail.reset();
   }
   else
      mInterpolating = true;

   if(respawned) {
      mWarpInTimer.reset(WarpInTime);
      getEffects()->addTeleportInEffect(getActualPos(), 1);
      getSoundSink()->playEffect(SoundProfile::TeleportIn, getActualPos());
   }
}

void Ship::writeControlObjectState(BitStream *stream)
{
   // Sends the exact motion as raw floats, where writeUpdate compresses position and velocity. The
   // client's prediction continues from here, so a rounded start would show as an error.
   const MoveState &actual = mMoveState[ActualState];
   stream->write(actual.pos.x);
   stream->write(actual.pos.y);
   stream->write(actual.vel.x);
   stream->write(actual.vel.y);
   // The Sensor's activation may leave the energy below 0 for one tick: the wire has no sign.
   stream->writeRangedU32(U32(std::clamp(mEnergy, 0, EnergyMax)), 0, EnergyMax);
   stream->writeFlag(mCooldown);
   // One unsigned value holds both signs: up to gMaxFireDelay it is time left, above that it is
   // lateness. A timer of -40 is sent as gMaxFireDelay + 40. Widening to 64 bits before the
   // negation keeps the lowest 32-bit value from overflowing.
   U32 fireValue = mFireTimer >= 0 ? std::min(U32(mFireTimer), gMaxFireDelay)
                                   : gMaxFireDelay + std::min(U32(-S64(mFireTimer)), FireTimerNegativeRange);
   stream->writeRangedU32(fireValue, 0, gMaxFireDelay + FireTimerNegativeRange);
   stream->writeRangedU32(U32(mActiveWeaponIndex), 0, WeaponCount);
}

void Ship::readControlObjectState(BitStream *stream)
{
   MoveState &actual = mMoveState[ActualState];
   Point pos, vel;
   stream->read(&pos.x);
   stream->read(&pos.y);
   stream->read(&vel.x);
   stream->read(&vel.y);
   if(!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(vel.x) || !std::isfinite(vel.y)) {
      pos.set(0, 0);  // no peer may send a motion that poisons every later sum
      vel.set(0, 0);
      stream->setError();
   }
   // Held to what the game produces: a speed of 6e16 made every bounce off a wall take seconds.
   if(Game *game = getGame())
      pos = game->holdToWorld(pos);
   actual.pos = pos;
   actual.vel = holdToWireSpeed(vel);

   mEnergy = S32(std::min(stream->readRangedU32(0, EnergyMax), U32(EnergyMax)));
   mCooldown = stream->readFlag();
   U32 fireValue = stream->readRangedU32(0, gMaxFireDelay + FireTimerNegativeRange);
   mFireTimer = fireValue > gMaxFireDelay ? S32(gMaxFireDelay) - S32(fireValue) : S32(fireValue);

   U32 weaponIndex = stream->readRangedU32(0, WeaponCount);
   // The wire's range runs to WeaponCount while the index points into the ship's slots, so a value
   // that fits the range can still be too large for mWeapon.
   if(weaponIndex >= U32(WeaponSlots)) {
      stream->setError();  // the ship has three weapon slots
      return;
   }
   if(!stream->isValid())
      return;
   if(S32(weaponIndex) != mActiveWeaponIndex) {
      mActiveWeaponIndex = S32(weaponIndex);
      ClientGameHost *host = getClientGameHost(getGame());
      if(!host->suppressesWeaponSelectedNotice())
         host->displayStandardMessage(std::string(getWeaponInfo(mWeapon[mActiveWeaponIndex]).name.getString()) +
                                      " selected.");
   }
}

void Ship::onGhostDeleted()
{
   // With the flags cleared, updateModuleSounds finds no module that should sound and stops the
   // loops still playing.
   for(S32 k = 0; k < ModuleCount; k++) {
      mModulePrimaryActive[k] = false;
      mModuleSecondaryActive[k] = false;
   }
   updateModuleSounds();
   Parent::onGhostDeleted();
}

// ================================================================================================
// Client presentation

Ship *Ship::getLocalShip() const
{
   if(!isGhost())
      return nullptr;
   GameConnectionBase *connection = getControllingConnection();
   return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}

Point Ship::outlinePoint(const Point &corner, const Point &pos, F32 angle, F32 scale)
{
   // The outline's nose (0, 25) points along the facing: turn by the facing less a quarter turn.
   F32 turn = angle - Pi / 2;
   // For a facing of 0 the turn is -90 degrees, c is 0 and s is -1: the nose (0, 25) lands at (25,
   // 0) and the corner (-20, -15) at (-15, 20).
   F32 c = std::cos(turn), s = std::sin(turn);
   return pos + Point(corner.x * c - corner.y * s, corner.x * s + corner.y * c) * scale;
}

void Ship::updateModuleSounds()
{
   SoundSink *sound = getSoundSink();
   const Point pos = getRenderPos();
   const Point vel = getRenderVel();
   // Brings the sounds in line with the module flags: one that has come on is started, one still
   // on follows the ship, one that went off is stopped and released. mModuleSound tells the first
   // case from the second, so a loop is not started twice.
   for(S32 k = 0; k < ModuleCount; k++) {
      SoundProfile profile;
      if(mModulePrimaryActive[k] && moduleSoundProfile(k, profile)) {
         if(!mModuleSound[k])
            mModuleSound[k] = sound->playEffect(profile, 1, pos, vel);
         else {
            mModuleSound[k]->setMovement(pos, vel);
            sound->updateSourcePosition(mModuleSound[k].getPointer());
         }
      }
      else if(mModuleSound[k]) {
         sound->stopEffect(mModuleSound[k].getPointer());
         mModuleSound[k] = nullptr;
      }
   }
}

void Ship::computeThrusterAmounts(F32 amounts[4]) const
{
   Point thrust(mCurrentMove.x, mCurrentMove.y);
   if(thrust.len() > 1)
      thrust.normalize();

   const F32 angle = mMoveState[RenderState].angle;
   Point forward(std::cos(angle), std::sin(angle));
   Point left(forward.y, -forward.x);
   // Forward, backward, left and right. Opposite flames get opposite signs, so at most one of a
   // pair is above zero before the turning share is added.
   amounts[0] = forward.dot(thrust);
   amounts[1] = -amounts[0];
   amounts[2] = left.dot(thrust);
   amounts[3] = -amounts[2];

   // Turning shows on the side flames.
   const F32 degrees = 180 / Pi;
   // Brings both facings into 0 to 360 and their difference into -180 to 180, so crossing zero
   // counts as a small turn. From 350 to 10 degrees the plain difference is -340, which becomes
   // 20.
   F32 now = std::fmod(angle * degrees, 360.0f);
   F32 before = std::fmod(mMoveState[LastProcessState].angle * degrees, 360.0f);
   if(now < 0)
      now += 360;
   if(before < 0)
      before += 360;
   F32 delta = now - before;
   if(delta > 180)
      delta -= 360;
   if(delta < -180)
      delta += 360;
   if(delta > 0.001f)
      amounts[3] += 0.25f;
   else if(delta < -0.001f)
      amounts[2] += 0.25f;

   if(mModulePrimaryActive[S32(ShipModule::ModuleBoost)])
      for(int i = 0; i < 4; i++)
         amounts[i] *= 1.3f;
}

void Ship::emitEngineEffects()
{
   if(mHasExploded || getActualVel().len() < 0.1f)
      return;

   const F32 warpInScale = F32(WarpInTime - std::min(mWarpInTimer.getCurrent(), WarpInTime)) * 0.002f;
   const Point pos = getRenderPos();
   const F32 angle = mMoveState[RenderState].angle;
   const bool boosted = mModulePrimaryActive[S32(ShipModule::ModuleBoost)];
   const bool cloaked = mModulePrimaryActive[S32(ShipModule::ModuleCloak)];
   // The two points are the rear corners of the ship's outline, scaled with the warp-in so the
   // trails start at the drawn ship. A cloaked ship still records them with its Cloak state, but
   // makes no sparks below.
   mTrail[0].update(outlinePoint(Point(-20, -15), pos, angle, warpInScale), boosted, cloaked);
   mTrail[1].update(outlinePoint(Point(20, -15), pos, angle, warpInScale), boosted, cloaked);

   if(cloaked)
      return;

   Point thrust(mCurrentMove.x, mCurrentMove.y);
   F32 length = thrust.len();
   if(length > 1)
      thrust.normalize();
   Point forward(std::cos(angle), std::sin(angle));
   Point left(forward.y, -forward.x);
   const Point directions[4] = {forward, -forward, left, -left};
   EffectsSink *effects = getEffects();
   for(const Point &direction : directions) {
      // A direction gives sparks when its share is above 0.1 and at least a fifth of the thrust.
      // With 0.8 forward and 0.15 left the thrust is about 0.81, the bar 0.16, and the left side
      // stays dark.
      F32 component = direction.dot(thrust);
      if(component <= 0.1f || component < 0.2f * std::min(length, 1.0f))
         continue;
      // Sparks leave behind the ship, against the direction of thrust.
      Point sparkPos = pos - direction * 13;
      Point sparkVel = getRenderVel() - direction * (100 + randomUnitFloat() * 5);
      effects->addParticle(sparkPos, sparkVel, Color(1, randomUnitFloat() * 0.5f + 0.5f, 0),
                                randomUnitFloat() * 1.5f, ParticleKind::Point);
   }
}

void Ship::emitExplosion(const Point &pos)
{
   SoundSink *sound = getSoundSink();
   EffectsSink *effects = getEffects();
   sound->playEffect(SoundProfile::ShipExplode, pos);

   const F32 size = 0.9f + randomUnitFloat() * 0.2f;
   const std::vector<Color> colors = {Color(1, 0, 0), Color(0.9f, 0.5f, 0), Color(1, 1, 1), Color(1, 1, 0)};
   effects->addExplosion(pos, size, colors);
   effects->addBurst(pos, Point(randomUnitFloat() * 40 + 10, randomUnitFloat() * 40 + 10), Color(1, 1, 0.25f),
                          Color(1, 0, 0));
   effects->addBurst(pos, Point(randomUnitFloat() * 60 + 20, randomUnitFloat() * 60 + 20), Color(1, 0.5f, 0),
                          Color(1, 1, 1));
}

void Ship::render(S32 layerIndex)
{
   // Layer -1 is the commander's map, where a plain triangle is enough; layer 1 draws the full
   // ship. Other layers, and an exploded ship, draw nothing.
   if(layerIndex == 0 || mHasExploded)
      return;

   Canvas *canvas = getCanvas();
   Game *game = getGame();
   GameRules *rules = game ? game->getGameType() : nullptr;
   const Point pos = getRenderPos();
   const F32 angle = mMoveState[RenderState].angle;

   if(layerIndex == -1) {  // the commander's map
      canvas->setColor(Color(0.5f, 0.5f, 0.5f), 1);
      canvas->drawFilledPolygon({outlinePoint(Point(-20, -15), pos, angle, 1),
                                 outlinePoint(Point(0, 25), pos, angle, 1),
                                 outlinePoint(Point(20, -15), pos, angle, 1)});
      return;
   }
   if(layerIndex != 1)
      return;

   // The scale is the elapsed warp-in time in ms times 0.002, so 250 ms gives 0.5. The spin winds
   // down with it: 432 degrees at scale 0, 162 at 0.5, and none from 0.8 on.
   const F32 warpInScale = F32(WarpInTime - std::min(mWarpInTimer.getCurrent(), WarpInTime)) * 0.002f;
   F32 spinDegrees = warpInScale < 0.8f ? (0.8f - warpInScale) * 540 : 0;

   const bool cloaked = mModulePrimaryActive[S32(ShipModule::ModuleCloak)];
   // The timer's fraction is the part still left. Cloaking goes from 1 to 0 with it and decloaking
   // takes the complement, so a timer that has run out gives 0 for a cloaked ship and 1 for an
   // uncloaked one.
   F32 alpha = cloaked ? mCloakFadeTimer.getFraction() : 1 - mCloakFadeTimer.getFraction();
   Ship *localShip = getLocalShip();
   const bool isLocal = localShip == this;
   // These are lower limits, so they do not dim a ship that is already clearer. The own ship and,
   // in team games, team mates show at 0.25 or more; an active Sensor on the player's ship raises
   // that to 0.5, whatever team this ship is on.
   if(isLocal || (localShip && rules && rules->isTeamGame() && localShip->getTeam() == getTeam()))
      alpha = std::max(alpha, 0.25f);
   if(localShip && localShip->isModulePrimaryActive(ShipModule::ModuleSensor))
      alpha = std::max(alpha, 0.5f);

   // The player's own ship carries no name. A busy player's name is bracketed before the width is
   // measured, so the underline of an authenticated player fits the text as drawn.
   if(!isLocal && mClientInfo) {
      std::string name = mClientInfo->getName().getString();
      if(mClientInfo->isBusy())
         name = "<<" + name + ">>";
      const F32 size = 14;
      const Point namePos = pos + Point(0, 44);
      canvas->setColor(Color(1, 1, 1), alpha * 0.5f);
      canvas->drawCenteredString(namePos.x, namePos.y, size, name);
      if(mClientInfo->isAuthenticated()) {
         F32 halfWidth = canvas->getStringWidth(size, name) / 2;
         canvas->drawPointVector(
            {Point(namePos.x - halfWidth, namePos.y + size + 2), Point(namePos.x + halfWidth, namePos.y + size + 2)},
            DrawMode::Lines);
      }
   }
   ClientGameHost *host = getClientGameHost(game);
   if(host->showsShipCoordinates())
      canvas->paint(ShipCoordinatesDrawing{getActualPos(), isLocal, alpha});

   for(const EngineTrail &trail : mTrail)
      if(!trail.isEmpty())
         canvas->paint(EngineTrailDrawing{{trail.getNodes().begin(), trail.getNodes().end()}});

   ShipDrawing drawing;
   computeThrusterAmounts(drawing.thrust);
   drawing.teamColor = rules ? rules->getObjectTeamColor(this) : Color(1, 1, 1);
   drawing.alpha = alpha;
   drawing.health = mHealth;
   drawing.sensorChangeTime = game ? game->getCurrentTime() - mSensorActivationTime : 0;
   drawing.shieldActive = mModulePrimaryActive[S32(ShipModule::ModuleShield)];
   drawing.sensorActive = mModulePrimaryActive[S32(ShipModule::ModuleSensor)];
   drawing.repairActive = mModulePrimaryActive[S32(ShipModule::ModuleRepair)];
   drawing.cloakActive = cloaked;
   drawing.armorFitted = hasModule(ShipModule::ModuleArmor);
   drawing.pos = pos;
   drawing.angle = angle + spinDegrees * Pi / 180;
   drawing.scale = warpInScale;
   drawing.radius = getRadius();
   canvas->paint(drawing);

   if(isLocal && host->showsAimLine())
      canvas->paint(AimLineDrawing{pos, angle});

   // Steady green while more than 1500 ms are left, then switching in 300 ms cycles: 1400 % 300 =
   // 200 shows green, 1300 % 300 = 100 yellow.
   if(U32 shieldLeft = mSpawnShieldTimer.getCurrent()) {
      const Color green(0, 0.65f, 0), yellow(0.4f, 0.4f, 0);
      Color color = shieldLeft > 1500 || shieldLeft % 300 > 150 ? green : yellow;
      canvas->paint(SpawnShieldDrawing{pos, color, Pi / 12, getRealMilliseconds() % 21988});
   }

   // A fully faded ship shows no beams, which would give its place away. A target deleted since
   // findRepairTargets ran is null and skipped, and the ship draws no beam to itself.
   if(drawing.repairActive && alpha != 0) {
      RepairBeamsDrawing beams{pos, {}, alpha};
      for(const SafePtr<GameObject> &target : mRepairTargets)
         if(target && target.getPointer() != this)
            for(const Point &end : target->getRepairLocations(pos))
               beams.ends.push_back(end);
      canvas->paint(beams);
   }

   // Drawn last, on top of the ship, and at its drawn position so that they stay with it.
   for(const SafePtr<MoveItem> &item : mMountedItems)
      if(item)
         item->renderItem(pos);
}

}  // namespace Orv
