/*
 * Answers what damage, scoring and scoping need to know about an object by casting it to the
 * concrete weapon classes. A failed cast is a normal answer, not an error: it gives false, or
 * falls back on the object's own team and owner. The rules listing stands apart and reads only the
 * weapon table.
 */
#include "gametypes/GameTypeObjects.h"

#include "core/ClientRecord.h"
#include "core/GameObject.h"
#include "core/ObjectTypes.h"
#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Projectile.h"
#include "objects/weapons/SpyBug.h"

namespace Orv {

// Leaves weapon untouched when it returns false, so read it only after true. A null damager also
// gives false, since casting null yields null.
bool getDamagerWeapon(GameObject *damager, WeaponType &weapon)
{
   if(Projectile *projectile = dynamic_cast<Projectile *>(damager)) {
      weapon = projectile->getWeaponType();
      return true;
   }
   if(GrenadeProjectile *grenade = dynamic_cast<GrenadeProjectile *>(damager)) {
      weapon = grenade->getWeaponType();
      return true;
   }
   return false;
}

void printWeaponRules(std::FILE *out)
{
   for(Wexor::S32 i = 0; i < WeaponCount; i++) {
      const WeaponInfo &weapon = gWeapons[i];
      std::fprintf(out, "Name: %s \n", weapon.name.getString());
      std::fprintf(out, "\tEnergy Drain: %d\n", weapon.drainEnergy);
      std::fprintf(out, "\tVelocity: %d\n", Wexor::S32(weapon.projVelocity));
      std::fprintf(out, "\tLifespan (ms): %d\n", weapon.projLiveTime);
      std::fprintf(out, "\tDamage: %2.2f\n", double(weapon.damageAmount));
      std::fprintf(out, "\tDamage To Self Multiplier: %2.2f\n", double(weapon.damageSelfMultiplier));
      std::fprintf(out, "\tCan Damage Teammate: %s\n", weapon.canDamageTeammate ? "Yes" : "No");
   }
}

bool isTurretProjectile(GameObject *damager)
{
   // A grenade fails this cast and gives false, as does a projectile with no shooter.
   Projectile *projectile = dynamic_cast<Projectile *>(damager);
   GameObject *shooter = projectile ? projectile->getShooter() : nullptr;
   return shooter && shooter->getObjectTypeNumber() == TurretType;
}

bool isSpyBugVisibleToPlayer(GameObject *bug, Wexor::S32 team, const Wexor::StringTableEntry &playerName,
                             bool isTeamGame)
{
   // The bug keeps its planter's name, so it still answers after the planter has left.
   if(SpyBug *spyBug = dynamic_cast<SpyBug *>(bug))
      return spyBug->isVisibleToPlayer(team, playerName, isTeamGame);
   // For objects that are not a SpyBug; bug must not be null. Without teams, a shared team index
   // does not help: only the owner's name or team -1 does.
   if(bug->getTeam() == -1 || (isTeamGame && team == bug->getTeam()))
      return true;
   ClientRecord *owner = bug->getOwner();
   return owner && owner->getName() == playerName;
}

}  // namespace Orv
