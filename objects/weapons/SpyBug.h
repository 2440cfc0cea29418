// The spy bug: a planted grenade that does no damage but lets its team see the enemy ships around
// it on the commander's map (the game type's scoping). Every client receives every spy bug; only
// its team, its planter and everyone for a neutral bug see it (enforced in client drawing). Ships
// plant them with the Spy Bug weapon or the Sensor's secondary use; a level line
// "SpyBug team x y" places one.
#pragma once

#include "objects/weapons/GrenadeProjectile.h"

namespace Orv {

class Ship;

class SpyBug : public GrenadeProjectile {
   typedef GrenadeProjectile Parent;

public:
   /// A spy bug at the position, at rest, of the planter's team and owner; without a planter
   /// neutral (-1) and without an owner.
   explicit SpyBug(const Point &pos = Point(), Ship *planter = nullptr);
   SpyBug(const SpyBug &other);
   ~SpyBug() override;
   EditorObject *clone() const override;

   /// A teammate in a team game, the planter, or anyone for a neutral bug.
   bool isVisibleToPlayer(S32 team, const Wexor::StringTableEntry &playerName, bool isTeamGame) const;

   // ---- overrides -------------------------------------------------------------------------------
   /// "team x y": the team index, then the position in grid units.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "SpyBug team x y".
   std::string toLevelCode(F32 gridSize) const override;
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   /// On a server every client receives it, and the game type counts it.
   void onAddedToGame(Game *game) override;
   /// On a server the game type's list of spy bugs is made again without it.
   void removeFromGame() override;
   /// Moves as a moving item (no fuse, no drag).
   void idle(IdleCallPath path) override;
   /// A projectile touching it sets it off (server); nothing bounces off it.
   bool collide(GameObject *other) override;
   /// Any harm sets it off: a harmless blast.
   void damageObject(DamageInfo *info) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(SpyBug)
};

}  // namespace Orv
