// A packet's weighing of update priorities against the player's ship, which works out the other
// ships' priorities in line: the same bits as each object's own computeUpdatePriority.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

/// An item with a priority of its own (a class the ship does not know).
class OwnPriorityItem : public FixtureCarriable {
public:
   using FixtureCarriable::FixtureCarriable;
   F32 computeUpdatePriority(NetObject *, U32 updateMask, S32 updateSkips) override
   {
      return 40 + F32(updateSkips) + (updateMask == 1 ? 0.5f : 0);
   }
};

U32 bitsOf(F32 value)
{
   U32 bits;
   std::memcpy(&bits, &value, sizeof bits);
   return bits;
}

// Ships about the player's ship (far and near, inside its extent, on either side, closing in
// and parting, driven by a player and free), items of GameObject's priority and of their own
// among them (so that runs of ships of every length come between), each with a full and a
// partial mask and a few skips: the weighing answers as the calls do, to the bit, and leaves no
// weighing open behind it.
TEST(ShipUpdatePriority, WeighingAnswersAsEachObject)
{
   PlayerShipGame world;
   world.ship->getState(MoveObject::ActualState).vel = Point(35.5f, -12.25f);
   std::vector<NetObject *> objects;
   std::vector<RefPtr<FixtureConnection>> drivers;
   const Point places[] = {Point(0, 0),     Point(3.5f, -1), Point(-250.75f, 90), Point(480, 0),
                           Point(0, -1300), Point(77, 611),  Point(-1e4f, 3e3f)};
   const Point velocities[] = {Point(0, 0), Point(-40, 3), Point(12.5f, 80), Point(-0.0f, 0.0f)};
   int n = 0;
   for(const Point &place : places)
      for(const Point &vel : velocities) {
         Ship *other = world.game.add(new Ship(nullptr, 1, place));
         other->getState(MoveObject::ActualState).vel = vel;
         if(n++ % 3 == 0) {
            drivers.push_back(new FixtureConnection);
            drivers.back()->setControlObject(other);
         }
         objects.push_back(other);
         if(n == 5 || n == 17)
            objects.push_back(world.game.add(new FixtureCarriable(ResourceItemType, Point(60, -45))));
         if(n == 6 || n == 28)
            objects.push_back(world.game.add(new OwnPriorityItem(ResourceItemType, Point(-20, 5))));
      }
   objects.push_back(world.game.add(new OwnPriorityItem(ResourceItemType, Point(-20, 5))));

   std::vector<UpdatePriorityQuery> queries;
   for(NetObject *object : objects)
      for(U32 mask : {1u, 0xFFFFFFFFu})
         for(S32 skips : {0, 1, 7})
            queries.push_back({object, mask, skips});
   std::vector<F32> weighed(queries.size());
   world.ship->computeUpdatePriorities(queries.data(), U32(queries.size()), weighed.data());
   for(size_t i = 0; i < queries.size(); i++) {
      F32 asked = queries[i].object->computeUpdatePriority(world.ship, queries[i].updateMask, queries[i].updateSkips);
      EXPECT_EQ(bitsOf(weighed[i]), bitsOf(asked)) << i;
   }
   EXPECT_EQ(weighed.back(), 40 + 7.0f);
   EXPECT_EQ(gUpdatePriorityScope.object, nullptr);
}

}  // namespace
