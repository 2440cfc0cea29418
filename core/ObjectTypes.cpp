#include "core/ObjectTypes.h"

namespace Orv {

bool isEngineeredType(U8 x)
{
   return x == TurretType || x == ForceFieldProjectorType;
}

bool isShipType(U8 x)
{
   return x == ShipType || x == RobotType;
}

bool isProjectileType(U8 x)
{
   return x == BulletType || x == MineType || x == SpyBugType;
}

bool isMineOrSpyBugType(U8 x)
{
   return x == MineType || x == SpyBugType;
}

bool isWithHealthType(U8 x)
{
   return isShipType(x) || isEngineeredType(x) || x == CoreType;
}

bool isForceFieldBlockerType(U8 x)
{
   switch(x) {
      case ShipType: case ResourceItemType: case TestItemType: case FlagType: case MineType:
      case SpyBugType: case RobotType: case AsteroidType: case RepairItemType: case EnergyItemType:
      case SoccerBallItemType:
         return true;
      default:
         return false;
   }
}

bool isRadiusDamageType(U8 x)
{
   switch(x) {
      case ShipType: case ResourceItemType: case TestItemType: case FlagType: case BulletType:
      case MineType: case SpyBugType: case RobotType: case AsteroidType: case SoccerBallItemType:
      case TurretType: case ForceFieldProjectorType: case CircleType: case CoreType:
         return true;
      default:
         return false;
   }
}

bool isMineTriggerType(U8 x)
{
   switch(x) {
      case ShipType: case ResourceItemType: case TestItemType: case MineType: case RobotType:
      case AsteroidType:
         return true;
      default:
         return false;
   }
}

bool isTurretTargetType(U8 x)
{
   switch(x) {
      case ShipType: case ResourceItemType: case TestItemType: case RobotType: case SoccerBallItemType:
         return true;
      default:
         return false;
   }
}

bool isCollideableType(U8 x)
{
   switch(x) {
      case BarrierType: case ForceFieldType: case TurretType: case ForceFieldProjectorType:
      case PolyWallType: case CoreType:
         return true;
      default:
         return false;
   }
}

bool isWallOrEngineeredType(U8 x)
{
   return x == BarrierType || x == PolyWallType || isEngineeredType(x);
}

bool isWallType(U8 x)
{
   switch(x) {
      case BarrierType: case PolyWallType: case WallItemType: case WallEdgeType: case WallSegmentType:
         return true;
      default:
         return false;
   }
}

bool isLineOrWallItemType(U8 x)
{
   return x == BarrierType || x == LineType || x == WallItemType;
}

bool isBulletCollideableType(U8 x)
{
   switch(x) {
      case ShipType: case BarrierType: case ResourceItemType: case ForceFieldType: case TestItemType:
      case FlagType: case BulletType: case MineType: case SpyBugType: case RobotType:
      case AsteroidType: case SoccerBallItemType: case TurretType: case ForceFieldProjectorType:
      case PolyWallType: case CircleType: case CoreType:
         return true;
      default:
         return false;
   }
}

bool isAsteroidCollideableType(U8 x)
{
   switch(x) {
      case ShipType: case BarrierType: case ResourceItemType: case ForceFieldType: case TestItemType:
      case RobotType: case TurretType: case ForceFieldProjectorType: case PolyWallType: case CoreType:
         return true;
      default:
         return false;
   }
}

bool isWallOrForceFieldType(U8 x)
{
   return x == BarrierType || x == ForceFieldType || x == PolyWallType;
}

bool isVisibleOnCommanderMapType(U8 x)
{
   if(x < 1 || x > 30)
      return false;
   return x != 3 && x != BulletType && x != MineType && x != SpyBugType && x != 17 && x != WormType &&
          x != CircleType;
}

bool isVisibleOnCommanderMapWithSensorType(U8 x)
{
   if(x < 1 || x > 30)
      return false;
   return x != 3 && x != SpyBugType && x != 17 && x != WormType && x != CircleType;
}

bool isAnyObjectType(U8 x)
{
   (void)x;
   return true;
}

}  // namespace Orv
