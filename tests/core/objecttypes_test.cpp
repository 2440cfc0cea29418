// The type tests: which object type numbers each one accepts, over all 256 numbers.
#include "core/GridDatabase.h"
#include "core/ObjectTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Orv;
using namespace Wexor;

// Checks each predicate in both directions, so accepting one number too many fails just like
// missing one.
TEST(ObjectTypeTests, EachTestAcceptsExactlyItsTypes)
{
   struct Case {
      const char *name;
      TestFunc test;
      // The complete set of accepted numbers: whatever is absent must be rejected, so a predicate
      // that starts accepting another type needs its number added here.
      std::vector<U8> yes;
   };
   const Case cases[] = {
      {"isEngineeredType", isEngineeredType, {26, 27}},
      {"isShipType", isShipType, {1, 18}},
      {"isProjectileType", isProjectileType, {13, 14, 15}},
      {"isMineOrSpyBugType", isMineOrSpyBugType, {14, 15}},
      {"isWithHealthType", isWithHealthType, {1, 18, 26, 27, 30}},
      {"isForceFieldBlockerType", isForceFieldBlockerType, {1, 5, 9, 10, 14, 15, 18, 21, 22, 23, 24}},
      {"isRadiusDamageType", isRadiusDamageType, {1, 5, 9, 10, 13, 14, 15, 18, 21, 24, 26, 27, 29, 30}},
      {"isMineTriggerType", isMineTriggerType, {1, 5, 9, 14, 18, 21}},
      {"isTurretTargetType", isTurretTargetType, {1, 5, 9, 18, 24}},
      {"isCollideableType", isCollideableType, {2, 7, 26, 27, 28, 30}},
      {"isWallOrEngineeredType", isWallOrEngineeredType, {2, 26, 27, 28}},
      {"isWallType", isWallType, {2, 28, 66, 67, 68}},
      {"isLineOrWallItemType", isLineOrWallItemType, {2, 4, 66}},
      {"isBulletCollideableType",
       isBulletCollideableType,
       {1, 2, 5, 7, 9, 10, 13, 14, 15, 18, 21, 24, 26, 27, 28, 29, 30}},
      {"isAsteroidCollideableType", isAsteroidCollideableType, {1, 2, 5, 7, 9, 18, 26, 27, 28, 30}},
      {"isWallOrForceFieldType", isWallOrForceFieldType, {2, 7, 28}},
      {"isVisibleOnCommanderMapType", isVisibleOnCommanderMapType, {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 16,
                                                                    18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 30}},
      {"isVisibleOnCommanderMapWithSensorType",
       isVisibleOnCommanderMapWithSensorType,
       {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 30}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      // The counter is an int because a U8 would wrap from 255 to 0 and the loop would never end;
      // the cast in each call loses nothing between 0 and 255.
      for(int type = 0; type < 256; type++) {
         // For isEngineeredType the search finds 26 and 27, so true is expected there; for 25 or
         // 255 it runs to the end of the list and false is expected.
         bool expected = std::find(c.yes.begin(), c.yes.end(), U8(type)) != c.yes.end();
         EXPECT_EQ(c.test(U8(type)), expected) << "type " << type;
      }
   }
   // This predicate rejects no number, 0 and 255 included, so it is checked apart from the table.
   for(int type = 0; type < 256; type++)
      EXPECT_TRUE(isAnyObjectType(U8(type)));
}
