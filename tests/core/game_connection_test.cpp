// The game-connection base: the compressed point form of ghost updates, with and without a
// reference point, and the object its player controls.
#include "GameTestObjects.h"

#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

// Each case is written against the reference (100, 200), measured, rewound and read back through
// the same connection. Without a reference there is no flag bit, hence 64 bits; with one, a flag
// chooses between two 11-bit offsets (23 bits) and two raw floats (65 bits).
TEST(GameConnectionBase, CompressedPointForms)
{
   const F32 inf = std::numeric_limits<F32>::infinity();
   // Offsets run from 0 to 1500 in x and 0 to 1200 in y. For x = 110.4 the offset rounds to 760
   // and reads back as 110; x = 851 would need 1501, so it goes raw.
   struct Case {
      const char *name;
      bool referenceValid;
      Point point;
      U32 bits;  // the form's size
      Point readBack;
   } cases[] = {
      {"no reference: two raw floats", false, Point(1e6f, -3.25f), 64, Point(1e6f, -3.25f)},
      {"near: two offsets, rounded", true, Point(110.4f, 219.6f), 1 + 11 + 11, Point(110, 220)},
      {"near corner low", true, Point(100 - 750, 200 - 600), 23, Point(100 - 750, 200 - 600)},
      {"near corner high", true, Point(100 + 750, 200 + 600), 23, Point(100 + 750, 200 + 600)},
      {"just beyond: raw", true, Point(100 + 751, 200), 1 + 64, Point(100 + 751, 200)},
      {"below: raw", true, Point(100, 200 - 601), 65, Point(100, 200 - 601)},
      {"not finite: raw", true, Point(inf, 0), 65, Point(0, 0)},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      FakeGameConnection connection;
      connection.setCompressionReference(Point(100, 200), c.referenceValid);
      BitStream stream;
      writeCompressedPoint(&connection, c.point, &stream);
      EXPECT_EQ(stream.getBitPosition(), c.bits);
      stream.setBitPosition(0);
      // Starts at a value no case reads back, so the (0, 0) expected for the infinite point must
      // come from the read itself.
      Point p(-1, -1);
      readCompressedPoint(&connection, p, &stream);
      EXPECT_EQ(p, c.readBack);
      EXPECT_EQ(stream.isValid(), std::isfinite(c.point.x));
   }

   // A connection that is no game connection, or none at all, uses the form without reference.
   BitStream stream;
   writeCompressedPoint(nullptr, Point(5, 6), &stream);
   EXPECT_EQ(stream.getBitPosition(), 64u);
}

// The near form's offsets are floor(x - reference x + 750 + 0.5) (likewise y with 600), the point
// near when both lie in range: the written bits agree with that rule at every edge of the box, a
// float's step either side of it, at -0, far away and for points that are not finite.
TEST(GameConnectionBase, CompressedPointOffsetsAreTheFloorsAtEveryEdge)
{
   const F32 inf = std::numeric_limits<F32>::infinity(), nan = std::numeric_limits<F32>::quiet_NaN();
   const Point references[] = {Point(100, 200), Point(0, 0), Point(-3712.37f, 10021.6f), Point(0.25f, -0.75f)};
   for(const Point &reference : references) {
      std::vector<F32> xs, ys;
      // These are the places where the floor steps: -750.5 gives offset 0 and the float below it
      // -1, 749.5 gives 1500 and 750.5 gives 1501. Adding the reference may round a step away,
      // which is harmless because the expected form is worked out from the rounded sum.
      for(F32 edge : {-750.5f, -749.5f, 0.0f, 0.5f, 749.5f, 750.5f, 751.5f})
         for(F32 at : {std::nextafter(edge, -inf), edge, std::nextafter(edge, inf)})
            xs.push_back(reference.x + at);
      for(F32 edge : {-600.5f, -599.5f, 0.0f, 599.5f, 600.5f, 601.5f})
         for(F32 at : {std::nextafter(edge, -inf), edge, std::nextafter(edge, inf)})
            ys.push_back(reference.y + at);
      // These are absolute positions, not offsets from the reference. Against x = -3712.37 even -0
      // lies outside the box and is written raw, sign bit included.
      for(F32 far : {-0.0f, 3e9f, -3e9f, 1e30f, inf, -inf, nan}) {
         xs.push_back(far);
         ys.push_back(far);
      }
      for(F32 x : xs)
         for(F32 y : ys) {
            SCOPED_TRACE(std::to_string(reference.x) + " " + std::to_string(x) + " " + std::to_string(y));
            FakeGameConnection connection;
            connection.setCompressionReference(reference, true);
            BitStream written;
            connection.writeCompressedPoint(Point(x, y), &written);

            F32 dx = std::floor(x - reference.x + 750.0f + 0.5f);
            F32 dy = std::floor(y - reference.y + 600.0f + 0.5f);
            bool near = dx >= 0 && dx <= 1500 && dy >= 0 && dy <= 1200;
            BitStream expected;
            // The flag bit leads both forms. The casts stay inside the near branch because
            // converting NaN or an out-of-range float to U32 is undefined.
            if(expected.writeFlag(near)) {
               expected.writeRangedU32(U32(dx), 0, 1500);
               expected.writeRangedU32(U32(dy), 0, 1200);
            }
            else {
               expected.write(x);
               expected.write(y);
            }
            ASSERT_EQ(written.getBitPosition(), expected.getBitPosition());
            U32 bits = written.getBitPosition();
            written.setBitPosition(0);
            expected.setBitPosition(0);
            // Comparing bits instead of floats lets NaN match itself and tells -0 from 0. The last
            // chunk may be short: 65 bits are read as four times 16 and then 1.
            for(U32 at = 0; at < bits; at += 16)
               ASSERT_EQ(written.readInt(std::min<U32>(16, bits - at)), expected.readInt(std::min<U32>(16, bits - at)));
         }
   }
}

TEST(GameConnectionBase, ControlObjectKnowsItsConnection)
{
   GameSettings settings;
   TestGame game(&settings);
   game.parseLevelLines("GameType\nFixtureMover 0 0\nFixtureMover 1 1\n", game.getGameObjDatabase(), false, "t");
   Vector<DatabaseObject *> found;
   game.getGameObjDatabase()->findObjects(ResourceItemType, found);
   ASSERT_EQ(found.size(), 2u);
   GameObject *first = dynamic_cast<GameObject *>(found[0]);
   GameObject *second = dynamic_cast<GameObject *>(found[1]);

   RefPtr<FakeGameConnection> connection = new FakeGameConnection;
   EXPECT_EQ(connection->getControlObject(), nullptr);
   connection->setControlObject(first);
   EXPECT_EQ(connection->getControlObject(), first);
   EXPECT_EQ(first->getControllingConnection(), connection.getPointer());

   // The link runs both ways, so taking a new object must also clear the old one's pointer back;
   // otherwise two objects would claim the same connection.
   connection->setControlObject(second);
   EXPECT_EQ(first->getControllingConnection(), nullptr);
   EXPECT_EQ(second->getControllingConnection(), connection.getPointer());

   connection->setControlObject(nullptr);
   EXPECT_EQ(second->getControllingConnection(), nullptr);
   EXPECT_EQ(connection->getControlObject(), nullptr);
   EXPECT_EQ(connection->getNetClassGroup(), U32(GameGroup));
   EXPECT_EQ(connection->getGame(), nullptr);  // not on a game's interface
}
