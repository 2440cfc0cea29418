// The object type numbers (one byte in every database object), the type tests that grid queries
// and game rules pass around, and the idle paths an object's tick runs on.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

enum ObjectTypeNumber : U8 {
   UnknownType = 0,  ///< not yet set
   ShipType = 1,
   BarrierType = 2,
   LineType = 4,
   ResourceItemType = 5,
   TextItemType = 6,
   ForceFieldType = 7,
   LoadoutZoneType = 8,
   TestItemType = 9,
   FlagType = 10,
   SpeedZoneType = 11,
   SlipZoneType = 12,
   BulletType = 13,
   MineType = 14,
   SpyBugType = 15,
   NexusType = 16,
   RobotType = 18,
   TeleportType = 19,
   GoalZoneType = 20,
   AsteroidType = 21,
   RepairItemType = 22,
   EnergyItemType = 23,
   SoccerBallItemType = 24,
   WormType = 25,
   TurretType = 26,
   ForceFieldProjectorType = 27,
   PolyWallType = 28,
   CircleType = 29,
   CoreType = 30,
   BotNavMeshZoneType = 64,
   WallItemType = 66,
   WallEdgeType = 67,
   WallSegmentType = 68,
   ShipSpawnType = 69,
   FlagSpawnType = 70,
   AsteroidSpawnType = 71,
   CircleSpawnType = 72,
   DeletedType = 252,  ///< marked by GameObject::deleteObject while it waits on the delete list
};

/// Which of the five tick paths an object's idle runs on.
enum IdleCallPath {
   ServerIdleMainLoop = 0,          ///< server tick
   ServerProcessingClientMove = 1,  ///< the server runs a client's control object with its move
   ClientIdleMainLoop = 2,          ///< client tick
   ClientIdleControlObject = 3,
   ClientReplayingPendingMoves = 4,  ///< replay of unacknowledged moves after a correction
};

bool isEngineeredType(U8 x);
bool isShipType(U8 x);
bool isProjectileType(U8 x);
bool isMineOrSpyBugType(U8 x);
bool isWithHealthType(U8 x);
bool isForceFieldBlockerType(U8 x);
bool isRadiusDamageType(U8 x);
bool isMineTriggerType(U8 x);
bool isTurretTargetType(U8 x);
bool isCollideableType(U8 x);
bool isWallOrEngineeredType(U8 x);
bool isWallType(U8 x);
bool isLineOrWallItemType(U8 x);
bool isBulletCollideableType(U8 x);
bool isAsteroidCollideableType(U8 x);
bool isWallOrForceFieldType(U8 x);
bool isVisibleOnCommanderMapType(U8 x);
bool isVisibleOnCommanderMapWithSensorType(U8 x);
/// Accepts every type number (the base collision test of moving objects).
bool isAnyObjectType(U8 x);

}  // namespace Orv
