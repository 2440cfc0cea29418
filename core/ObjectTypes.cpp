/*
 * Answers type tests from one table of bits. The rows are spread at compile time over 256 entries,
 * one for each value a U8 can hold, and has() masks the entry of the asked number. The named tests
 * differ only in the flag they hand to has(); isAnyObjectType alone bypasses the table. Nothing
 * here changes at run time, so the tests need no setup and no order of calls.
 */
#include "core/ObjectTypes.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace Orv {

namespace {

// One bit for each type test.
enum TypeFlag : uint32_t {
   Engineered = 1u << 0,
   Ship = 1u << 1,
   Projectile = 1u << 2,
   MineOrSpyBug = 1u << 3,
   WithHealth = 1u << 4,
   ForceFieldBlocker = 1u << 5,
   RadiusDamage = 1u << 6,
   MineTrigger = 1u << 7,
   TurretTarget = 1u << 8,
   Collideable = 1u << 9,
   WallOrEngineered = 1u << 10,
   Wall = 1u << 11,
   LineOrWallItem = 1u << 12,
   BulletCollideable = 1u << 13,
   AsteroidCollideable = 1u << 14,
   WallOrForceField = 1u << 15,
   CommanderMap = 1u << 16,            // seen on the commander's map
   CommanderMapWithSensor = 1u << 17,  // seen there with the Sensor module
};

struct TypeRow {
   U8 type;
   uint32_t flags;
};

// Rows set both map bits through this, so a type seen without the Sensor module also passes the
// sensor test. BulletType and MineType carry only CommanderMapWithSensor and so fail
// isVisibleOnCommanderMapType.
constexpr uint32_t OnMap = CommanderMap | CommanderMapWithSensor;
// What ships, robots and the moving items push through and are hit by.
constexpr uint32_t Solid = BulletCollideable | AsteroidCollideable;

// One row a type number: every test the type passes. Types without a row pass none.
constexpr TypeRow TypeRows[] = {
   {ShipType, Ship | WithHealth | ForceFieldBlocker | RadiusDamage | MineTrigger | TurretTarget | Solid | OnMap},
   {BarrierType, Collideable | WallOrEngineered | Wall | LineOrWallItem | Solid | WallOrForceField | OnMap},
   {LineType, LineOrWallItem | OnMap},
   {ResourceItemType, ForceFieldBlocker | RadiusDamage | MineTrigger | TurretTarget | Solid | OnMap},
   {TextItemType, OnMap},
   {ForceFieldType, Collideable | Solid | WallOrForceField | OnMap},
   {LoadoutZoneType, OnMap},
   {TestItemType, ForceFieldBlocker | RadiusDamage | MineTrigger | TurretTarget | Solid | OnMap},
   {FlagType, ForceFieldBlocker | RadiusDamage | BulletCollideable | OnMap},
   {SpeedZoneType, OnMap},
   {SlipZoneType, OnMap},
   {BulletType, Projectile | RadiusDamage | BulletCollideable | CommanderMapWithSensor},
   {MineType,
    Projectile | MineOrSpyBug | ForceFieldBlocker | RadiusDamage | MineTrigger | BulletCollideable |
       CommanderMapWithSensor},
   {SpyBugType, Projectile | MineOrSpyBug | ForceFieldBlocker | RadiusDamage | BulletCollideable},
   {NexusType, OnMap},
   {RobotType, Ship | WithHealth | ForceFieldBlocker | RadiusDamage | MineTrigger | TurretTarget | Solid | OnMap},
   {TeleportType, OnMap},
   {GoalZoneType, OnMap},
   {AsteroidType, ForceFieldBlocker | RadiusDamage | MineTrigger | BulletCollideable | OnMap},
   {RepairItemType, ForceFieldBlocker | OnMap},
   {EnergyItemType, ForceFieldBlocker | OnMap},
   {SoccerBallItemType, ForceFieldBlocker | RadiusDamage | TurretTarget | BulletCollideable | OnMap},
   {TurretType, Engineered | WithHealth | RadiusDamage | Collideable | WallOrEngineered | Solid | OnMap},
   {ForceFieldProjectorType, Engineered | WithHealth | RadiusDamage | Collideable | WallOrEngineered | Solid | OnMap},
   {PolyWallType, Collideable | WallOrEngineered | Wall | Solid | WallOrForceField | OnMap},
   {CircleType, RadiusDamage | BulletCollideable},
   {CoreType, WithHealth | RadiusDamage | Collideable | Solid | OnMap},
   {WallItemType, Wall | LineOrWallItem},
   {WallEdgeType, Wall},
   {WallSegmentType, Wall},
};

constexpr std::array<uint32_t, 256> makeTypeTable()
{
   // The braces zero the table, so a number without a row, such as 3 or DeletedType (252), keeps 0
   // and fails each flag test.
   std::array<uint32_t, 256> table{};
   // Assigns rather than merges: a second row for the same type would replace the first, so all
   // flags of a type belong in one row. The order of the rows is free.
   for(const TypeRow &row : TypeRows)
      table[row.type] = row.flags;
   return table;
}

constexpr std::array<uint32_t, 256> TypeTable = makeTypeTable();

bool has(U8 x, uint32_t flag)
{
   // A U8 index cannot pass 255, so no range check is needed. LineType with flag Wall: its entry
   // holds bits 12, 16 and 17, bit 11 is clear, and the result is false.
   return (TypeTable[x] & flag) != 0;
}

}  // namespace

bool isEngineeredType(U8 x)
{
   return has(x, Engineered);
}
bool isShipType(U8 x)
{
   return has(x, Ship);
}
bool isProjectileType(U8 x)
{
   return has(x, Projectile);
}
bool isMineOrSpyBugType(U8 x)
{
   return has(x, MineOrSpyBug);
}
bool isWithHealthType(U8 x)
{
   return has(x, WithHealth);
}
bool isForceFieldBlockerType(U8 x)
{
   return has(x, ForceFieldBlocker);
}
bool isRadiusDamageType(U8 x)
{
   return has(x, RadiusDamage);
}
bool isMineTriggerType(U8 x)
{
   return has(x, MineTrigger);
}
bool isTurretTargetType(U8 x)
{
   return has(x, TurretTarget);
}
bool isCollideableType(U8 x)
{
   return has(x, Collideable);
}
// Narrower than isWallType or isEngineeredType together: WallItemType, WallEdgeType and
// WallSegmentType pass isWallType but fail here.
bool isWallOrEngineeredType(U8 x)
{
   return has(x, WallOrEngineered);
}
bool isWallType(U8 x)
{
   return has(x, Wall);
}
bool isLineOrWallItemType(U8 x)
{
   return has(x, LineOrWallItem);
}
bool isBulletCollideableType(U8 x)
{
   return has(x, BulletCollideable);
}
// The rows set this bit only through Solid, so a type that passes also passes
// isBulletCollideableType. The reverse fails for FlagType and MineType, among others.
bool isAsteroidCollideableType(U8 x)
{
   return has(x, AsteroidCollideable);
}
bool isWallOrForceFieldType(U8 x)
{
   return has(x, WallOrForceField);
}
bool isVisibleOnCommanderMapType(U8 x)
{
   return has(x, CommanderMap);
}
bool isVisibleOnCommanderMapWithSensorType(U8 x)
{
   return has(x, CommanderMapWithSensor);
}

// True even for numbers without a row, so a query using it also returns objects that the flag
// tests reject.
bool isAnyObjectType(U8 x)
{
   (void)x;
   return true;
}

}  // namespace Orv
