// The ship a player (or a robot) flies: a moving object of radius 24 that turns one move per tick
// into velocity and position, keeps an energy store that its two modules and three weapons spend
// and that recharges when nothing drains it, fires, takes damage, dies, and replicates itself to
// the clients (a ghost update for everyone, and the control-object state for its own player).
//
// The same code runs on the server (authoritative), for the client's own ship (predicted with the
// same moves) and for other players' ships on a client (extrapolated), so every rule here is
// deterministic in its inputs.
//
// What the ship asks of higher floors goes through core's seams: the game type (GameRules), the
// player record (ClientRecord), the player's connection (GameConnectionBase), scripts
// (ScriptEvents), and its game's canvas, sound sink and effects sink; its looks are the records of
// objects/ship/ShipDrawing.h.
#pragma once

#include "core/ItemCarrier.h"
#include "core/SoundEffect.h"
#include "core/Timer.h"
#include "net/NetClassRep.h"
#include "net/Object.h"
#include "objects/ship/EngineTrail.h"
#include "objects/ship/ModuleInfo.h"
#include "objects/weapons/WeaponInfo.h"

#include <string>
#include <vector>

namespace Orv {

class ClientRecord;
class Statistics;

class Ship : public ItemCarrier {
   typedef ItemCarrier Parent;

public:
   Ship *asShip() override { return this; }

   // ---- update-mask bits (an initial update carries every bit) --------------------------------
   static constexpr Wexor::U32 InitialMask = 1u << 0;
   static constexpr Wexor::U32 PositionMask = 1u << 1;
   static constexpr Wexor::U32 MoveMask = 1u << 2;
   static constexpr Wexor::U32 WarpPositionMask = 1u << 3;
   static constexpr Wexor::U32 ExplosionMask = 1u << 4;
   static constexpr Wexor::U32 HealthMask = 1u << 5;
   static constexpr Wexor::U32 ModulePrimaryMask = 1u << 6;
   static constexpr Wexor::U32 ModuleSecondaryMask = 1u << 7;
   static constexpr Wexor::U32 LoadoutMask = 1u << 8;
   static constexpr Wexor::U32 RespawnMask = 1u << 9;
   static constexpr Wexor::U32 TeleportMask = 1u << 10;
   static constexpr Wexor::U32 ChangeTeamMask = 1u << 11;
   static constexpr Wexor::U32 SpawnShieldMask = 1u << 12;

   // ---- constants -----------------------------------------------------------------------------
   static constexpr Wexor::F32 CollisionRadius = 24;
   static constexpr Wexor::F32 ShipMass = 1;
   static constexpr Wexor::S32 ModuleSlots = 2;
   static constexpr Wexor::S32 WeaponSlots = 3;
   static constexpr Wexor::S32 LoadoutSize = ModuleSlots + WeaponSlots;
   static constexpr Wexor::S32 EnergyMax = 100000;
   static constexpr Wexor::S32 SpawnEnergy = 80000;
   static constexpr Wexor::S32 CooldownEnergy = 15000;  ///< at or below it a tick without drain cools down
   static constexpr Wexor::S32 SensorActivationCost = 5000;
   static constexpr Wexor::U32 SpawnShieldTime = 5000;
   static constexpr Wexor::U32 WarpInTime = 500;
   static constexpr Wexor::U32 WeaponFireDecloakTime = 350;
   static constexpr Wexor::U32 ModuleSecondaryTime = 500;
   static constexpr Wexor::U32 SensorZoomTime = 300;
   static constexpr Wexor::U32 CloakFadeTime = 300;
   static constexpr Wexor::U32 KillDeleteDelay = 1500;
   static constexpr Wexor::F32 FiringRadius = 22;
   static constexpr Wexor::U32 MaxSentVelocity = 701;
   static constexpr Wexor::F32 ArmorBouncerFactor = 0.7500188f;  ///< the float 0x3F40013B
   static constexpr Wexor::F32 ArmorDamageFactor = 0.5f;

   /// The default loadout: Turbo, Shield, Phaser, Mine, Burst.
   static const std::vector<Wexor::U8> DefaultLoadout;

   /// A human ship is reset at once; a robot's ship only clears its exploded flag (robots reset
   /// when they spawn).
   explicit Ship(ClientRecord *clientInfo = nullptr, Wexor::S32 team = -1, const Point &pos = Point(),
                 bool isRobot = false);
   ~Ship() override;

   /// Puts the ship at the position, at rest, with full health, 80000 energy, the default loadout
   /// and a fresh 5000 ms spawn shield. Mounted items, fire timer and impulse are not touched.
   void reset(const Point &pos);

   // ---- loadout ---------------------------------------------------------------------------------
   bool hasModule(ShipModule module) const;
   ShipModule getModule(Wexor::S32 slot) const { return mModule[slot]; }
   WeaponType getWeapon(Wexor::S32 slot) const { return mWeapon[slot]; }
   Wexor::S32 getActiveWeaponIndex() const { return mActiveWeaponIndex; }
   WeaponType getActiveWeapon() const { return mWeapon[mActiveWeaponIndex]; }
   /// Active slot := index modulo 3 (a negative index wraps: -1 gives 2).
   void selectWeapon(Wexor::S32 index);
   /// Clears the list, then the two modules and the three weapons as one byte each.
   void getLoadout(std::vector<Wexor::U8> &loadout) const;
   bool isLoadoutSameAsCurrent(const std::vector<Wexor::U8> &loadout) const;
   /// Applies a 5-value loadout (validated by the caller); false when it equals the current one.
   bool setLoadout(const std::vector<Wexor::U8> &loadout, bool silent = false);
   /// The preset text form: the five table names joined by commas; "" for any other length.
   static std::string loadoutToString(const std::vector<Wexor::U8> &loadout);
   /// Parses the preset text form (names without regard to case); false, with a log line and an
   /// empty list, when it is not five known names.
   static bool stringToLoadout(const std::string &text, std::vector<Wexor::U8> &loadout);

   // ---- movement, energy and modules ------------------------------------------------------------
   /// One movement step of the move state by the current move.
   virtual void processMove(Wexor::U32 stateIndex);
   /// The module and energy step of the current move.
   void processModules();
   /// Fills the repair targets (itself included when damaged); true when there are any.
   bool findRepairTargets();
   /// Heals every repair target by the current move's share of 0.16 health per second.
   void repairTargets();
   /// 2 without a Sensor in the loadout, else 1 when it is on and 0 when it is off.
   Wexor::S32 getSensorStatus() const;
   /// The first object of the type whose collision polygon holds the actual position.
   GameObject *isInZone(Wexor::U8 typeNumber);
   /// The first speed zone whose collision shape overlaps the ship's circle.
   GameObject *findSpeedZone();
   /// The world area the ship's player sees, from its sensor status and zoom timers.
   Point computePlayerVisArea() const;

   // ---- carried items ---------------------------------------------------------------------------
   bool isCarryingItem(Wexor::U8 typeNumber) const;
   /// Index of the first mounted flag, -1 when none.
   Wexor::S32 carryingFlag() const;
   /// Flags carried (each mounted flag counts 1).
   Wexor::S32 getFlagCount() const;
   /// Dismounts and returns the last mounted item of the type, or none.
   MoveItem *unmountItem(Wexor::U8 typeNumber);
   /// Not cloaked, or carrying an item that shows a cloaked carrier.
   bool isVisible();
   const std::vector<Wexor::SafePtr<MoveItem>> &getMountedItems() const { return mMountedItems; }

   // ---- firing, damage and death ------------------------------------------------------------------
   void fireWeapon();
   /// On a server: scoring through the game type, then kill().
   virtual void kill(DamageInfo *info);
   /// Explodes: deleted after 1500 ms, collisions off, every item dismounted.
   virtual void kill();

   // ---- client presentation ---------------------------------------------------------------------
   void updateModuleSounds();
   void emitEngineEffects();
   /// Forward, backward, left and right flame amounts.
   void computeThrusterAmounts(Wexor::F32 amounts[4]) const;
   void emitExplosion(const Point &pos);

   // ---- ItemCarrier -------------------------------------------------------------------------------
   void addMountedItem(MoveItem *item) override;
   void removeMountedItem(MoveItem *item) override;
   bool hasExploded() const override { return mHasExploded; }

   // ---- overrides -------------------------------------------------------------------------------
   void onGhostDeleted() override;
   /// MoveObject's (the actual state's velocity), in line and final, so that the update
   /// priority, weighed for every ship of every packet, reads it without a call.
   Point getVel() const final { return getActualVel(); }
   /// GameObject's, plus 2.3 for a ship under a player's control, else minus 2.3. Final, so that
   /// a ship's priority class names it (every ship's priority is this one).
   Wexor::F32 computeUpdatePriority(Wexor::NetObject *scopeObject, Wexor::U32 updateMask, Wexor::S32 updateSkips) final;
   /// The ships' priorities (of the ship priority class) worked out in line, the other objects'
   /// asked of them.
   void computeUpdatePriorities(const Wexor::UpdatePriorityQuery *queries, Wexor::U32 count,
                                Wexor::F32 *priorities) override;
   /// The priority class of ships (NetObject::getPriorityClass).
   static constexpr Wexor::U8 ShipPriorityClass = 1;
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void onAddedToGame(Game *game) override;
   using GameObject::render;
   void render(Wexor::S32 layerIndex) override;
   void idle(IdleCallPath path) override;
   void writeControlObjectState(Wexor::BitStream *stream) override;
   void readControlObjectState(Wexor::BitStream *stream) override;
   Wexor::F32 getHealth() override { return mHealth; }
   bool isDestroyed() override { return mHasExploded; }
   void onMovesReplayed() override;
   bool collide(GameObject *other) final;
   bool collideIsPure() const override { return true; }
   /// A ship collides as its move states' circle: final, so that collision searches may read the
   /// circle in place (asPlainCollisionCircle).
   bool getCollisionPoly(std::vector<Point> &polyPoints) const final { return Parent::getCollisionPoly(polyPoints); }
   bool getCollisionCircle(Wexor::U32 stateIndex, Point &centre, Wexor::F32 &radius) const final
   {
      return Parent::getCollisionCircle(stateIndex, centre, radius);
   }
   const MoveObject *asPlainCollisionCircle() const final { return this; }
   void damageObject(DamageInfo *info) override;
   /// Exactly 3 words: word 1 ignored, x and y in grid units.
   bool processArguments(Wexor::S32 argc, const char **argv, Game *game) override;

   // ---- state, for the game type, zones, scripts and tests ----------------------------------------
   ClientRecord *getClientInfo() const { return mClientInfo; }
   void setClientInfo(ClientRecord *clientInfo) { mClientInfo = clientInfo; }
   bool isRobot() const { return mIsRobot; }
   Wexor::U32 getSpawnTime() const { return mSpawnTime; }
   Wexor::S32 getEnergy() const { return mEnergy; }
   void setEnergy(Wexor::S32 energy) { mEnergy = energy; }
   void setHealth(Wexor::F32 health) { mHealth = health; }
   bool isCooldown() const { return mCooldown; }
   void setCooldown(bool cooldown) { mCooldown = cooldown; }
   Wexor::S32 getFireTimer() const { return mFireTimer; }
   void setFireTimer(Wexor::S32 ms) { mFireTimer = ms; }
   bool isModulePrimaryActive(ShipModule module) const { return mModulePrimaryActive[Wexor::S32(module)]; }
   bool isModuleSecondaryActive(ShipModule module) const { return mModuleSecondaryActive[Wexor::S32(module)]; }
   const Point &getImpulse() const { return mImpulseVector; }
   void setImpulse(const Point &impulse) { mImpulseVector = impulse; }
   Wexor::U32 getSensorActivationTime() const { return mSensorActivationTime; }
   Timer &getSpawnShieldTimer() { return mSpawnShieldTimer; }
   Timer &getWarpInTimer() { return mWarpInTimer; }
   Timer &getWeaponFireTimer() { return mWeaponFireTimer; }
   Timer &getCloakFadeTimer() { return mCloakFadeTimer; }
   Timer &getSensorEquipZoomTimer() { return mSensorEquipZoomTimer; }
   Timer &getSensorActiveZoomTimer() { return mSensorActiveZoomTimer; }
   Timer &getModuleTimer(ShipModule module) { return mModuleSecondaryTimer[Wexor::S32(module)]; }
   const std::vector<Wexor::SafePtr<GameObject>> &getRepairTargets() const { return mRepairTargets; }
   const EngineTrail &getEngineTrail(Wexor::S32 index) const { return mTrail[index]; }
   const Wexor::RefPtr<SoundEffect> &getModuleSound(ShipModule module) const
   {
      return mModuleSound[Wexor::S32(module)];
   }

   WEXOR_DECLARE_CLASS(Ship)

private:
   // What the ship's updates to every connection share, worked out for the first of them: the
   // bits of the render velocity (for the velocity they were made of) and of the move.
   Point mSentVelocity;
   Wexor::U8 mSentVelocityBits[16] = {};
   Wexor::U32 mSentVelocityBitCount = 0;
   bool mSentVelocityValid = false;
   Move mSentMove;
   Wexor::U8 mSentMoveBits[16] = {};
   Wexor::U32 mSentMoveBitCount = 0;
   bool mSentMoveValid = false;

protected:
   /// The player's statistics, when the ship has a player record that keeps them.
   Statistics *getPlayerStatistics() const;
   /// On a ghost, the ship the client controls (none on a server or without a connection).
   Ship *getLocalShip() const;
   /// The ship's outline point turned to an angle, scaled, around the position.
   static Point outlinePoint(const Point &corner, const Point &pos, Wexor::F32 angle, Wexor::F32 scale);

   bool mIsRobot;
   Wexor::U32 mSpawnTime = 0;
   Wexor::SafePtr<ClientRecord> mClientInfo;
   bool mModulePrimaryActive[ModuleCount] = {};
   bool mModuleSecondaryActive[ModuleCount] = {};
   ShipModule mModule[ModuleSlots] = {ShipModule::ModuleBoost, ShipModule::ModuleShield};
   WeaponType mWeapon[WeaponSlots] = {WeaponType::WeaponPhaser, WeaponType::WeaponMine, WeaponType::WeaponBurst};
   Wexor::S32 mFireTimer = 0;
   Timer mWarpInTimer;
   Wexor::F32 mHealth = 1;
   Wexor::S32 mEnergy = SpawnEnergy;
   bool mCooldown = false;
   Wexor::U32 mSensorActivationTime = 0;
   Point mImpulseVector;
   Wexor::RefPtr<SoundEffect> mModuleSound[ModuleCount];
   Wexor::S32 mActiveWeaponIndex = 0;
   Timer mSensorEquipZoomTimer;
   Timer mSensorActiveZoomTimer;
   Timer mWeaponFireTimer;
   Timer mCloakFadeTimer;
   Timer mSpawnShieldTimer;
   Timer mModuleSecondaryTimer[ModuleCount];
   EngineTrail mTrail[2];
   bool mHasExploded = false;
   std::vector<Wexor::SafePtr<MoveItem>> mMountedItems;
   std::vector<Wexor::SafePtr<GameObject>> mRepairTargets;
};

/// Creates the objects of one shot of the weapon and adds them to the shooter's game: bullets,
/// three for the Triple, a grenade for the Burst; a mine or spy bug for those weapons. The shot
/// leaves at firingRadius along the direction with the weapon's speed plus the shooter's along the
/// aim (its speed across the aim is dropped).
void createWeaponProjectiles(WeaponType weapon, const Point &direction, const Point &shooterPos,
                             const Point &shooterVel, Wexor::F32 firingRadius, GameObject *shooter);

}  // namespace Orv
