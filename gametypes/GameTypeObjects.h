// What the game rules ask of the objects they judge, in one place: the weapon behind a damaging
// object and whether a projectile came from a turret.
#pragma once

#include "net/StringTable.h"

#include <cstdio>
#include "net/Types.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

class GameObject;

/// The weapon of a damaging object when it is a projectile or a grenade (mines and spy bugs are
/// grenades); false for anything else.
bool getDamagerWeapon(GameObject *damager, WeaponType &weapon);
/// The weapon table as the rules listing prints it.
void printWeaponRules(std::FILE *out);
/// A projectile fired by a turret.
bool isTurretProjectile(GameObject *damager);
/// Whether a player (team, name) sees the spy bug: a teammate in a team game, the planter, or
/// anyone for a neutral bug.
bool isSpyBugVisibleToPlayer(GameObject *bug, Wexor::S32 team, const Wexor::StringTableEntry &playerName,
                             bool isTeamGame);

}  // namespace Orv
