// Client moves and the server's replay: moves merged and dropped on the client, the 8-bit move
// sequence on the server, the time credit, the control-object checksum, and a ship flown over UDP on
// 127.0.0.1 whose client copy agrees with the server's once the input stops, also with loss and lag.
#include "support/HostedGames.h"
#include "support/ObjectFixture.h"

#include "core/MoveObject.h"
#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

/// An object that records the moves it was run with.
class MoveRecorder : public MoveItem {
public:
   MoveRecorder() : MoveItem(Point(), true, 10, 1) {}
   void idle(IdleCallPath path) override
   {
      if(path == ServerProcessingClientMove)
         applied.push_back(getCurrentMove().time);
   }
   std::vector<U32> applied;
};

/// A client packet's move part by hand, followed by empty event sections.
void writeMoves(BitStream &stream, U8 start, const std::vector<U32> &times)
{
   stream.writeInt(0, 16);
   stream.writeInt(start, 8);
   stream.writeRangedU32(U32(times.size()), 0, ControlObjectConnection::MaxPendingMoves);
   Move previous;
   for(U32 time : times) {
      Move move;
      move.x = 0.5f;
      move.time = time;
      move.pack(&stream, &previous, true);
      previous = move;
   }
   stream.writeFlag(false);
   stream.writeFlag(false);
   stream.setBitPosition(0);
}

}  // namespace

// A 4 ms tick is carried into the next; with 63 moves pending the tick's move is dropped and the
// carried time still starts again.
TEST(ClientMoves, ShortTicksMergeAndAFullListDrops)
{
   TestClient client("Bob");
   RefPtr<GameConnection> connection = new GameConnection(client.game.get());
   client.game->setConnectionToServer(connection);
   client.game->setCarriedMoveTime(0);

   client.game->idle(4);
   EXPECT_EQ(connection->getPendingMoveCount(), 0);
   EXPECT_EQ(client.game->getCarriedMoveTime(), 4u);
   client.game->idle(3);
   ASSERT_EQ(connection->getPendingMoveCount(), 1);
   EXPECT_EQ(connection->getPendingMoves()[0].time, 7u);
   EXPECT_EQ(client.game->getCarriedMoveTime(), 0u);

   while(connection->getPendingMoveCount() < ControlObjectConnection::MaxPendingMoves)
      client.game->idle(10);
   client.game->idle(2);
   client.game->idle(10);  // 12 ms, and the list is full
   EXPECT_EQ(connection->getPendingMoveCount(), ControlObjectConnection::MaxPendingMoves);
   EXPECT_EQ(client.game->getCarriedMoveTime(), 0u);
   client.game->setConnectionToServer(nullptr);
}

// Sequence numbers wrap: a packet starting at 254 when the server expects 2 carries four moves it
// has seen (254, 255, 0, 1), which are read past.
TEST(ServerReplay, MoveIndexWrapsAndOldMovesAreSkipped)
{
   RefPtr<GameConnection> connection = new GameConnection;
   MoveRecorder object;
   connection->setControlObject(&object);
   connection->addToTimeCredit(500);

   BitStream first;
   writeMoves(first, 1, {10});
   connection->readPacket(&first);
   EXPECT_EQ(object.applied, (std::vector<U32>{10}));
   EXPECT_EQ(connection->getFirstMoveIndex(), 2);

   BitStream wrapped;
   writeMoves(wrapped, 254, {1, 2, 3, 4, 5, 6});
   connection->readPacket(&wrapped);
   EXPECT_EQ(object.applied, (std::vector<U32>{10, 5, 6}));
   EXPECT_EQ(connection->getFirstMoveIndex(), 4);
   EXPECT_TRUE(ControlObjectConnection::isBefore(254, 2));
   EXPECT_FALSE(ControlObjectConnection::isBefore(2, 254));
   connection->setControlObject(nullptr);
}

// Move time beyond the credit is dropped: a burst of 1000 ms after a pause gets what the credit
// holds (at most 512 ms); the excess of a long idle is spent on the current move.
TEST(ServerReplay, TimeCreditBoundsABurst)
{
   RefPtr<GameConnection> connection = new GameConnection;
   MoveRecorder object;
   connection->setControlObject(&object);
   connection->addToTimeCredit(1000);
   EXPECT_EQ(connection->getTimeCredit(), 512u);
   EXPECT_EQ(object.applied, (std::vector<U32>{488}));  // the excess, run with the current move
   object.applied.clear();

   BitStream burst;
   writeMoves(burst, 1, std::vector<U32>(10, 100));
   connection->readPacket(&burst);
   U32 total = 0;
   for(U32 t : object.applied)
      total += t;
   EXPECT_EQ(total, 500u);
   EXPECT_EQ(connection->getTimeCredit(), 12u);
   EXPECT_EQ(connection->getFirstMoveIndex(), 11);  // every move counts, applied or not
   connection->setControlObject(nullptr);
}

// Without a control object the checksum is 0 and the server sends the two flags unset.
TEST(ServerReplay, NoControlObject)
{
   RefPtr<GameConnection> connection = new GameConnection;
   EXPECT_EQ(connection->getControlObjectChecksum(), 0u);
   PacketStream stream;
   NetConnection::PacketRecord *record = connection->allocPacketRecord();
   connection->writePacket(&stream, record);
   delete record;
   stream.setBitPosition(0);
   EXPECT_FALSE(stream.readFlag());  // reference valid
   EXPECT_FALSE(stream.readFlag());  // state follows
}

// Offsets up to 750 and 600 from the reference travel as two small numbers.
TEST(ServerReplay, CompressedPointAroundTheReference)
{
   GameConnection connection;
   connection.setCompressionReference(Point(1000, 1000), true);
   struct Case {
      Point p;
      bool near;
   } cases[] = {{Point(1000 - 750.4f, 1000), true},
                {Point(1000 - 750.6f, 1000), false},
                {Point(1000 + 750.4f, 1600), true},
                {Point(1000, 1000 - 600.6f), false}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.p.x);
      BitStream stream;
      connection.writeCompressedPoint(c.p, &stream);
      stream.setBitPosition(0);
      EXPECT_EQ(stream.readFlag(), c.near);
      stream.setBitPosition(0);
      Point back;
      connection.readCompressedPoint(back, &stream);
      if(c.near)
         EXPECT_LE(std::fabs(back.x - c.p.x), 0.5f);
      else
         EXPECT_EQ(back, c.p);
   }
}

namespace {

/// A joined client whose player flies a ship that the server spawned for it.
struct Flight {
   HostedGames games;
   TestClient *client;
   GameConnection *serverSide = nullptr;
   Ship *ship = nullptr;
   WholeWorldScope scope;
   int thrustTicks = 0;

   explicit Flight(const std::vector<std::string> &clientCommandLine) : scope(games.server->getGameObjDatabase())
   {
      client = games.addClient("Pilot", clientCommandLine);
      client->services.moveSource = [this](Move &move) {
         if(thrustTicks > 0) {
            thrustTicks--;
            move.x = 1;
            move.y = 0.5f;
            move.angle = 0.3f;
         }
      };
      EXPECT_TRUE(games.join(client));
      serverSide = games.serverConnectionOf(client);
      if(!serverSide)
         return;
      ship = new Ship(serverSide->getClientInfo(), -1, Point(100, 100));
      ship->addToGame(games.server.get(), games.server->getGameObjDatabase());
      serverSide->getClientInfo()->setShip(ship);
      serverSide->setControlObject(ship);
      serverSide->setScopeObject(&scope);
   }
   ~Flight()
   {
      if(serverSide) {
         serverSide->setScopeObject(nullptr);
         serverSide->setControlObject(nullptr);
      }
   }
   Ship *clientShip() const { return dynamic_cast<Ship *>(client->connection()->getControlObject()); }
   /// The server has sent no correction for the last packets: its checksum and the one the
   /// client reported agree.
   bool staysInAgreement(int ticks)
   {
      U32 corrections = client->connection()->getControlStateCount();
      games.run(ticks);
      return client->connection()->getControlStateCount() == corrections && clientShip() &&
         clientShip()->getActualPos() == ship->getActualPos();
   }
};

}  // namespace

TEST(ServerReplay, FlownShipAgreesWithTheServer)
{
   Flight flight({});
   ASSERT_NE(flight.ship, nullptr);
   ASSERT_TRUE(flight.games.pump([&] { return flight.clientShip() != nullptr; }));
   Point start = flight.ship->getActualPos();
   flight.thrustTicks = 60;
   ASSERT_TRUE(flight.games.pump([&] { return flight.thrustTicks == 0; }));
   // The server ran the client's moves: the ship went right and down.
   EXPECT_GT(flight.ship->getActualPos().x, start.x + 50);
   EXPECT_GT(flight.ship->getActualPos().y, start.y + 20);
   // Within a few packets after the input stopped, no more corrections: 30 packets' worth of ticks
   // without one.
   ASSERT_TRUE(flight.games.pump([&] { return flight.staysInAgreement(10); }, 100, 10));
   EXPECT_TRUE(flight.staysInAgreement(150));
}

TEST(ServerReplay, FlownShipAgreesDespiteLossAndLag)
{
   Flight flight({"-loss", "0.3", "-lag", "200"});
   ASSERT_NE(flight.ship, nullptr);
   ASSERT_TRUE(flight.games.pump([&] { return flight.clientShip() != nullptr; }, 3000));
   flight.thrustTicks = 80;
   ASSERT_TRUE(flight.games.pump([&] { return flight.thrustTicks == 0; }, 3000));
   // Lost moves show while the state still changes (the energy recharging): each is corrected at
   // once. Once the ship rests with full energy nothing a lost move could change remains.
   ASSERT_TRUE(flight.games.pump([&] { return flight.ship->getEnergy() == Ship::EnergyMax; }, 2000));
   ASSERT_TRUE(flight.games.pump([&] { return flight.staysInAgreement(30); }, 30, 10));
   EXPECT_TRUE(flight.staysInAgreement(150));
}
