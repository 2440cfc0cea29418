// The mine: a planted grenade that arms itself once nothing is near it and then blows up when a
// ship or another trigger object comes within reach; "hostile to all" when a level places it.
// Ships plant mines with the Mine weapon (createWeaponProjectiles); a level line "Mine x y" places
// one. Only its planter, its team in a team game and ships with the Sensor on see it (enforced in
// client drawing).
#pragma once

#include "objects/weapons/GrenadeProjectile.h"

namespace Orv {

class Ship;

class Mine : public GrenadeProjectile {
   typedef GrenadeProjectile Parent;

public:
   static constexpr Wexor::U32 ArmedMask = 1u << 8;
   static constexpr F32 SensorRadius = 50;  ///< reach of the trigger, beyond the object's radius

   /// A mine at the position, at rest, of the planter's team and owner; without a planter
   /// hostile (-2) and without an owner. Unarmed.
   explicit Mine(const Point &pos = Point(), Ship *planter = nullptr);
   Mine(const Mine &other);
   ~Mine() override;
   EditorObject *clone() const override;

   /// Whether a local player sees the mine: a teammate in a team game, the planter, or a ship
   /// whose Sensor is on.
   bool isVisibleTo(S32 team, const Wexor::StringTableEntry &playerName, bool isTeamGame, bool sensorOn) const;

   bool isArmed() const { return mArmed; }

   // ---- overrides -------------------------------------------------------------------------------
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   /// Moves as a moving item; on the server, arms when nothing is within reach and, armed,
   /// explodes when something is.
   void idle(IdleCallPath path) override;
   /// A projectile touching it sets it off (server); nothing bounces off it.
   bool collide(GameObject *other) override;
   /// Any harm sets it off.
   void damageObject(DamageInfo *info) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(Mine)

private:
   bool mArmed = false;
};

/// The owner's player name of a planted object (empty without an owner).
Wexor::StringTableEntry ownerNameOf(const GameObject *object);

/// Not null and not the empty text.
bool isNamed(const Wexor::StringTableEntry &name);

/// Who looks at planted objects on a client: whether the game has a connection to a server, the
/// ship that connection controls (null when it controls no ship), the local player's name and
/// whether the game is a team game.
struct PlantedObjectViewer {
   bool connected = false;
   Ship *ship = nullptr;
   Wexor::StringTableEntry localName;
   bool teamGame = false;
};
PlantedObjectViewer getPlantedObjectViewer(Game *game);

}  // namespace Orv
