// A moving item replicated from a server game to a client game over an in-process connection
// pair: the ghost joins the client game's database and ends where the server's item ends.
#include "GameTestObjects.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

/// The scope of the test: every object of the server game's database.
class WholeWorldScope : public NetObject {
public:
   explicit WholeWorldScope(GridDatabase *database) : mDatabase(database) {}
   void findObjectsInScope(GhostConnection *connection) override
   {
      for(S32 i = 0; i < mDatabase->getObjectCount(); i++)
         if(NetObject *object = dynamic_cast<NetObject *>(mDatabase->getObjectByIndex(i)))
            connection->markInScope(object);
   }

private:
   GridDatabase *mDatabase;
};

}  // namespace

TEST(GameReplication, MovingItemEndsWhereTheServersDoes)
{
   NetClassRep::initialize();
   GameSettings settings;
   TestGame server(&settings, true);
   TestGame client(&settings, false);
   U32 now = 1000;
   server.getNetInterface()->setTimeSource([&now] { return now; });
   client.getNetInterface()->setTimeSource([&now] { return now; });

   // A wall to bounce off, and an item flying at it.
   server.parseLevelLines("GameType\nGridSize 100\nFixtureWall 5 -5 6 -5 6 5 5 5\nFixtureMover 0 0\n",
                          server.getGameObjDatabase(), false, "t");
   Vector<DatabaseObject *> found;
   server.getGameObjDatabase()->findObjects(ResourceItemType, found);
   ASSERT_EQ(found.size(), 1u);
   FixtureMover *item = dynamic_cast<FixtureMover *>(found[0]);
   item->setGhostable(true);
   item->setActualVel(Point(500, 40));

   RefPtr<FakeGameConnection> toServer = new FakeGameConnection;
   toServer->setGhostTo(true);
   ASSERT_TRUE(toServer->connectLocal(client.getNetInterface(), server.getNetInterface()));
   ASSERT_FALSE(server.getNetInterface()->getConnectionList().empty());
   FakeGameConnection *toClient =
      dynamic_cast<FakeGameConnection *>(server.getNetInterface()->getConnectionList().back().getPointer());
   ASSERT_NE(toClient, nullptr);
   EXPECT_EQ(toClient->getGame(), &server);
   EXPECT_EQ(toServer->getGame(), &client);
   WholeWorldScope scope(server.getGameObjDatabase());
   toClient->setGhostFrom(true);
   toClient->setScopeObject(&scope);
   toClient->activateGhosting();

   Move move;
   move.time = 10;
   auto tick = [&]() {
      now += 10;
      item->setCurrentMove(move);
      item->idle(ServerIdleMainLoop);
      NetObject::collapseDirtyList();
      for(Game *game : {(Game *)&server, (Game *)&client}) {
         game->getNetInterface()->receivePackets();
         game->getNetInterface()->serviceConnections();
      }
      GridDatabase *clientDb = client.getGameObjDatabase();
      for(S32 i = 0; i < clientDb->getObjectCount(); i++)
         if(MoveItem *ghost = dynamic_cast<MoveItem *>(clientDb->getObjectByIndex(i))) {
            ghost->setCurrentMove(move);
            ghost->idle(ClientIdleMainLoop);
         }
   };

   auto findGhost = [&]() -> MoveItem * {
      S32 index = toClient->getGhostIndex(item);
      return index < 0 ? nullptr : dynamic_cast<MoveItem *>(toServer->getGhostObject(U32(index)));
   };

   for(int i = 0; i < 100 && !findGhost(); i++)
      tick();
   MoveItem *ghost = findGhost();
   ASSERT_NE(ghost, nullptr) << toClient->isGhosting() << " " << toClient->getGhostsInUse() << " "
                             << toServer->getLocalGhostCount() << " " << toServer->isEstablished() << " "
                             << toClient->isEstablished();
   EXPECT_TRUE(ghost->isGhost());
   EXPECT_EQ(ghost->getGame(), &client);
   EXPECT_EQ(ghost->getItemId(), item->getItemId());
   // The ghost is in the client game's own database.
   EXPECT_EQ(ghost->getDatabase(), client.getGameObjDatabase());
   // The client's connection to the server controls the ghost; the server's item has no
   // controlling connection of its own.
   EXPECT_EQ(ghost->getControllingConnection(), toServer.getPointer());
   EXPECT_EQ(item->getControllingConnection(), nullptr);

   // Fly, bounce off the wall, then stop.
   for(int i = 0; i < 150; i++)
      tick();
   EXPECT_LT(item->getActualVel().x, 0);  // it bounced
   item->setActualVel(Point(0, 0));
   for(int i = 0; i < 100; i++)
      tick();

   EXPECT_NEAR(ghost->getActualPos().x, item->getActualPos().x, 0.01);
   EXPECT_NEAR(ghost->getActualPos().y, item->getActualPos().y, 0.01);
   EXPECT_EQ(ghost->getActualVel(), Point(0, 0));
   EXPECT_NEAR(ghost->getRenderPos().x, item->getActualPos().x, 0.01);
   EXPECT_NEAR(ghost->getRenderPos().y, item->getActualPos().y, 0.01);

   toServer->disconnect(0, "");
}
