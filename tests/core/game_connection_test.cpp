// The game-connection base: the compressed point form of ghost updates, with and without a
// reference point, and the object its player controls.
#include "GameTestObjects.h"

#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Orv;
using namespace Wexor;

TEST(GameConnectionBase, CompressedPointForms)
{
   const F32 inf = std::numeric_limits<F32>::infinity();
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

   connection->setControlObject(second);
   EXPECT_EQ(first->getControllingConnection(), nullptr);
   EXPECT_EQ(second->getControllingConnection(), connection.getPointer());

   connection->setControlObject(nullptr);
   EXPECT_EQ(second->getControllingConnection(), nullptr);
   EXPECT_EQ(connection->getControlObject(), nullptr);
   EXPECT_EQ(connection->getNetClassGroup(), U32(GameGroup));
   EXPECT_EQ(connection->getGame(), nullptr);  // not on a game's interface
}
