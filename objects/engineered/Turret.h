// The turret: an engineered item (EngineeredItem.h) that turns toward the nearest enemy it can
// hit at 4 radians per second and fires its weapon (the Turret weapon unless the level names
// another) when it points at the lead position. Only the server aims and fires; clients draw the
// aim the updates tell them.
#pragma once

#include "objects/engineered/EngineeredItem.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

class Turret : public EngineeredItem {
   typedef EngineeredItem Parent;

public:
   static constexpr Wexor::U32 AimMask = 1u << 6;

   static constexpr F32 TurnRate = 4;              ///< radians per second
   static constexpr F32 PerceptionDistance = 800;  ///< how far the target search reaches
   static constexpr F32 BarrelOffset = 15;         ///< the barrel's base along the normal
   static constexpr F32 MinAimDot = -0.1f;         ///< at or below it a target is too far off the normal
   static constexpr F32 FiringRadius = 35;
   static constexpr F32 BurstFiringRadius = 45;
   static constexpr Wexor::S32 MaxLevelWords = 32;

   explicit Turret(S32 team = -1, const Point &anchor = Point(), const Point &anchorNormal = Point(1, 0));
   Turret(const Turret &other);
   ~Turret() override;
   EditorObject *clone() const override;

   F32 getAimAngle() const { return mAimAngle; }
   void setAimAngle(F32 angle) { mAimAngle = angle; }
   WeaponType getWeaponType() const { return mWeaponType; }
   void setWeaponType(WeaponType weapon) { mWeaponType = weapon; }
   const Timer &getFireTimer() const { return mFireTimer; }

   // ---- EngineeredItem ------------------------------------------------------------------------------
   F32 getSelectionOffsetMagnitude() override;
   bool isTurret() const override;
   void getObjectGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline) const override;

   // ---- overrides -----------------------------------------------------------------------------------
   /// The engineered item's line; options are the words that begin with a letter: "W=" with a
   /// weapon name (any case) chooses the weapon and ends the line, other options are ignored.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The engineered item's line, then " W=" and the weapon's name unless it is the Turret weapon.
   std::string toLevelCode(F32 gridSize) const override;
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void onAddedToGame(Game *game) override;
   /// Server: heals, then, while enabled, aims at the best target and fires when on it.
   void idle(IdleCallPath path) override;
   void onGeomChanged() override;
   void renderItem(const Point &pos) override;
   /// The turret at two fifths of its size, standing up in the dock's row in its team colour.
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(Turret)

   static constexpr F32 DockIconScale = 0.4f;

private:
   /// The aim point (relative to the barrel's base) of the nearest target the turret can hit,
   /// or false.
   bool findTarget(const Point &barrel, Point &aim);

   Timer mFireTimer;
   F32 mAimAngle = 0;
   WeaponType mWeaponType = WeaponType::WeaponTurret;
};

}  // namespace Orv
