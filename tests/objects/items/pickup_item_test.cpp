// Repair and energy items: who takes them, what they give, their return after the regeneration
// time (at once to a ship waiting on the spot), their level lines, and their updates.
#include "support/ObjectFixture.h"

#include "objects/items/PickupItem.h"
#include "objects/items/PickupItemDrawing.h"
#include "objects/ship/Ship.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Plays repair and energy items against ships in a server game and checks the item's visibility
// and timer and the ship's health and energy. addPlayerShip puts a ship and its player into the
// game; a test then calls collide by hand or lets moves and ticks bring ship and item together. A
// taken item hides and counts down its delay in game ticks, so time passes here through the ticks
// a test runs. The last two tests carry the item's state to ghosts, first with hand-encoded
// updates, then over a connected server and client.
class Pickups : public ::testing::Test {
protected:
   void SetUp() override { game.installRules(); }

   /// A player's ship, in the game's client list.
   Ship *addPlayerShip(const Point &pos, const char *name = "Pilot")
   {
      RefPtr<FakeClientInfo> player = new FakeClientInfo(name);
      players.push_back(player);
      Ship *ship = game.add(new Ship(player, 0, pos));
      ship->setOwner(player);
      ship->getSpawnShieldTimer().clear();
      player->setShip(ship);
      // The joining order matters: when an item returns to a spot where several damaged ships
      // wait, the ship of the earlier client gets it.
      game.addToClientList(player);
      return ship;
   }
   // At the default 10 ms, 100 ticks make one second, so an item with a delay of 2 is due on the
   // 200th.
   void tick(int count = 1, U32 ms = 10)
   {
      for(int i = 0; i < count; i++)
         game.serverTick(ms);
   }

   GameSettings settings;
   // Declared after the settings because it is built with their address; members are destroyed in
   // reverse order, so the settings outlive the game.
   FixtureGame game{&settings, true};
   std::vector<RefPtr<FakeClientInfo>> players;
};

}  // namespace

TEST_F(Pickups, ADamagedShipFlyingIntoARepairItemIsHealedAndTheItemHides)
{
   RepairItem *item = game.add(new RepairItem(Point(100, 0)));
   Ship *ship = addPlayerShip(Point(0, 0));
   // A repair gives 0.5 and health stops at 1, so 0.7 + 0.5 = 1.2 is held to 1.0.
   ship->setHealth(0.7f);
   Move thrust;
   thrust.x = 1;
   game.runMoves(ship, thrust, 40);
   EXPECT_EQ(ship->getHealth(), 1.0f);
   EXPECT_FALSE(item->isVisible());
   EXPECT_EQ(item->getRepopTimer().getCurrent(), 20000u) << "the default 20 s, counted down by the item's own tick";
   EXPECT_GT(ship->getActualPos().x, 100) << "nothing bounces off a pick-up";
}

TEST_F(Pickups, WhoTakesThemAndWhatTheyGive)
{
   Ship *ship = addPlayerShip(Point(0, 0));
   // An item is used up as soon as the ship has any room for it: energy 99999 + 50000 is held to
   // 100000 and still takes the item, while a ship at 100000 leaves it lying. A gain that fits is
   // added whole, as in 10000 + 50000 = 60000.
   struct Case {
      const char *what;
      bool repair;
      F32 health;
      S32 energy;
      bool taken;
      F32 healthAfter;
      S32 energyAfter;
   } cases[] = {
      {"repair at 0.7", true, 0.7f, 50000, true, 1.0f, 50000},
      {"repair at 0.2", true, 0.2f, 50000, true, 0.7f, 50000},
      {"repair at full health", true, 1.0f, 50000, false, 1.0f, 50000},
      {"energy at 99999", false, 1.0f, 99999, true, 1.0f, 100000},
      {"energy at 100000", false, 1.0f, 100000, false, 1.0f, 100000},
      {"energy at 10000", false, 1.0f, 10000, true, 1.0f, 60000},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      PickupItem *item = c.repair ? static_cast<PickupItem *>(game.add(new RepairItem(Point(500, 500))))
                                  : game.add(new EnergyItem(Point(500, 500)));
      ship->setHealth(c.health);
      ship->setEnergy(c.energy);
      EXPECT_FALSE(item->collide(ship)) << "nothing bounces off a pick-up";
      EXPECT_EQ(item->isVisible(), !c.taken);
      EXPECT_NEAR(ship->getHealth(), c.healthAfter, 1e-6);
      EXPECT_EQ(ship->getEnergy(), c.energyAfter);
      // Hidden, it gives nothing more.
      ship->setHealth(0.5f);
      ship->setEnergy(0);
      item->collide(ship);
      // One check serves both outcomes. A taken item is hidden and leaves the lowered ship as it
      // is; a refused one is still there and now gives, raising health from 0.5 to 1.0 or energy
      // from 0 to 50000.
      EXPECT_EQ(ship->getHealth() > 0.5f || ship->getEnergy() > 0, !c.taken);
      Game::destroyObject(item);
   }

   // Only ships take them, and only on the server.
   RepairItem *item = game.add(new RepairItem(Point(0, 0)));
   FixtureCarriable *other = game.add(new FixtureCarriable(ResourceItemType, Point(0, 0)));
   item->collide(other);
   EXPECT_TRUE(item->isVisible());
   FixtureGame client(&settings, false);
   RepairItem *ghost = client.makeGhost<RepairItem>();
   // Damaged, so the ship has room for a repair and a full ship cannot be the reason that the
   // ghost gives nothing.
   ship->setHealth(0.5f);
   ghost->collide(ship);
   EXPECT_TRUE(ghost->isVisible());
   EXPECT_EQ(ship->getHealth(), 0.5f);
   // The ghost belongs to the test, which frees it while its client game still exists.
   delete ghost;
}

TEST_F(Pickups, ItReturnsAfterItsTimeAndAShipWaitingOnTheSpotTakesItAtOnce)
{
   RepairItem *item = game.add(new RepairItem(Point(0, 0)));
   item->setRepopDelay(2);
   Ship *first = addPlayerShip(Point(0, 0), "First");
   Ship *second = addPlayerShip(Point(10, 0), "Second");
   first->setHealth(0.4f);
   ASSERT_FALSE(item->collide(first));
   ASSERT_FALSE(item->isVisible());

   // Both wait on the spot, damaged; the first in the client list takes it the tick it returns.
   first->setHealth(0.4f);
   second->setHealth(0.4f);
   // 199 ticks are 1990 ms, one tick short of the delay; the next one reaches 2000 ms and brings
   // the item back.
   tick(199);
   EXPECT_FALSE(item->isVisible());
   EXPECT_EQ(first->getHealth(), 0.4f);
   tick();
   EXPECT_FALSE(item->isVisible()) << "taken again on the tick it came back";
   EXPECT_NEAR(first->getHealth(), 0.9f, 1e-6);
   EXPECT_EQ(second->getHealth(), 0.4f);

   // Nobody damaged on the spot: it stays.
   first->setHealth(1);
   second->setHealth(1);
   // Being taken on its return started the 2 s delay anew, so another 200 ticks bring the item
   // back once more.
   tick(200);
   EXPECT_TRUE(item->isVisible());

   // A wreck on the spot (removed 1500 ms after its death) takes nothing.
   item->setRepopDelay(1);
   first->setHealth(0.5f);
   item->collide(first);
   ASSERT_FALSE(item->isVisible());
   // At full health the first ship has no use for the item, which leaves the wreck as the one
   // candidate.
   first->setHealth(1);
   second->setHealth(0.5f);
   second->kill();
   // 100 ticks are 1000 ms: enough for the delay of 1 s, yet short of the 1500 ms after which the
   // wreck would be gone and the check would prove nothing.
   tick(100);
   EXPECT_TRUE(item->isVisible());
   EXPECT_EQ(second->getHealth(), 0.5f);
}

TEST_F(Pickups, LevelLinesKeepTheirRegenerationTime)
{
   game.setGridSize(10);
   // Without a third word the delay is the default 20, a negative one is held to 0, and a line
   // with a single coordinate is refused. The grid of 10 turns the words 1 and 2 into the position
   // (10, 20).
   struct Case {
      const char *words[3];
      S32 count;
      bool valid;
      S32 repopDelay;
      const char *written;
   } cases[] = {
      {{"1", "2"}, 2, true, 20, "RepairItem 1 2 20"},
      {{"1", "2", "5"}, 3, true, 5, "RepairItem 1 2 5"},
      {{"1", "2", "0"}, 3, true, 0, "RepairItem 1 2 0"},
      {{"1", "2", "-5"}, 3, true, 0, "RepairItem 1 2 0"},
      {{"1"}, 1, false, 20, nullptr},
   };
   for(Case &c : cases) {
      SCOPED_TRACE(c.count > 2 ? c.words[2] : "no regen word");
      RepairItem item;
      ASSERT_EQ(item.processArguments(c.count, c.words, &game), c.valid);
      if(!c.valid)
         continue;
      EXPECT_EQ(item.getPos(), Point(10, 20));
      EXPECT_EQ(item.getRepopDelay(), c.repopDelay);
      std::string line = item.toLevelCode(10);
      EXPECT_EQ(line, c.written);

      // Read back, it keeps the time (a "No regen" item never returns).
      RepairItem again;
      // The last word of the written line is its time. The pointer reaches into line, so line has
      // to stay unchanged until the words are read.
      const char *words[] = {"1", "2", line.c_str() + line.rfind(' ') + 1};
      ASSERT_TRUE(again.processArguments(3, words, &game));
      EXPECT_EQ(again.getRepopDelay(), c.repopDelay);
   }

   // An item that never returns stays away.
   RepairItem *never = game.add(new RepairItem(Point(0, 0)));
   never->setRepopDelay(0);
   Ship *ship = addPlayerShip(Point(300, 300));
   ship->setHealth(0.5f);
   never->collide(ship);
   // 3000 ticks of 100 ms are 300 s, fifteen times the default delay.
   tick(3000, 100);
   EXPECT_FALSE(never->isVisible());

   EnergyItem energy;
   const char *words[] = {"3", "4", "1"};
   ASSERT_TRUE(energy.processArguments(3, words, &game));
   EXPECT_EQ(energy.toLevelCode(10), "EnergyItem 3 4 1");
   EXPECT_EQ(energy.getAttributeString(), "Regen: 1 sec");
   energy.setRepopDelay(20);
   EXPECT_EQ(energy.getAttributeString(), "Regen: 20 secs");
   energy.setRepopDelay(0);
   EXPECT_EQ(energy.getAttributeString(), "Regen: None");
   EXPECT_STREQ(energy.getInstructionMsg(), "Press Enter to change regen time");
   EXPECT_STREQ(RepairItem().getEditorHelpString(), "Repairs damage to ships. [B]");
   EXPECT_STREQ(energy.getEditorHelpString(), "Restores energy to ships");
   EXPECT_EQ(RepairItem().getEditorRadius(2), 41);
   EXPECT_EQ(RepairItem().getDockRadius(), 11);
}

TEST_F(Pickups, EveryMaskRoundTripsAndOnlyAPickupUpdateSounds)
{
   NetClassRep::initialize();
   FixtureGame client(&settings, false);
   RecordedGame &recording = client.output;
   EnergyItem *item = game.add(new EnergyItem(Point(40, -20)));
   // The visible pass has to come first: the item is hidden by a take, and no tick runs here that
   // could bring it back.
   for(bool visible : {true, false}) {
      if(!visible) {
         Ship *ship = addPlayerShip(Point(500, 500));
         ship->setEnergy(0);
         item->collide(ship);
         ASSERT_FALSE(item->isVisible());
      }
      const U32 masks[] = {0,
                           PickupItem::InitialMask,
                           PickupItem::RespawnMask,
                           PickupItem::PickupMask,
                           PickupItem::InitialMask | PickupItem::PickupMask,
                           PickupItem::RespawnMask | PickupItem::PickupMask,
                           0xFFFFFFFFu};
      for(U32 mask : masks) {
         SCOPED_TRACE(testing::Message() << "mask " << mask << (visible ? " visible" : " hidden"));
         recording.clear();
         EncodedUpdate encoded = encodeUpdate(item, nullptr, mask, mask == 0xFFFFFFFFu);
         EnergyItem *ghost = client.makeGhost<EnergyItem>();
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded, mask == 0xFFFFFFFFu);
         EXPECT_TRUE(read.second);
         // The reader must consume exactly what was written; one bit more or less would shift
         // whatever follows in a packet.
         EXPECT_EQ(read.first, encoded.bits);
         // This holds for mask 0 too. A fresh ghost starts visible, so the hidden state has to
         // travel whatever the mask says.
         EXPECT_EQ(ghost->isVisible(), visible);
         if(mask & PickupItem::InitialMask) {
            EXPECT_EQ(ghost->getPos(), Point(40, -20));
            EXPECT_EQ(ghost->getItemId(), item->getItemId());
         }
         // A new ghost's full update never sounds a pick-up.
         const bool sounds = (mask & PickupItem::PickupMask) && mask != 0xFFFFFFFFu;
         // The sound hangs on the mask and not on the visibility, so it is expected for the
         // visible item as well.
         EXPECT_EQ(recording.count("sound 20 "), sounds ? 1 : 0);
         delete ghost;
      }
   }

   // A pick-up update cut anywhere ends bad and sounds nothing.
   EncodedUpdate pickedUp = encodeUpdate(item, nullptr, PickupItem::InitialMask | PickupItem::PickupMask);
   // Tries each length short of the full one. The sound has to wait until the whole update has
   // been read as valid, or a cut late in the stream would still be heard.
   for(U32 cut = 0; cut < pickedUp.bits; cut++) {
      SCOPED_TRACE(cut);
      recording.clear();
      EnergyItem *ghost = client.makeGhost<EnergyItem>();
      EXPECT_FALSE(decodeUpdate(ghost, nullptr, pickedUp, false, S32(cut)).second);
      EXPECT_EQ(recording.count("sound 20 "), 0);
      delete ghost;
   }
}

TEST_F(Pickups, GhostsShowWhatTheServerDecides)
{
   ReplicationPair pair;
   RecordedGame &recording = pair.recording;
   ASSERT_TRUE(pair.connected);
   RepairItem *item = pair.server.add(new RepairItem(Point(0, 0)));
   RepairItem *ghost = pair.tickUntilGhosted<RepairItem>(item);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(recording.count("sound 20"), 0) << "no pick-up sound for the new ghost";

   // Standing 300 away, the ship takes the item through the direct call alone and is not on the
   // spot when it returns.
   Ship *ship = pair.server.add(new Ship(nullptr, 0, Point(300, 0)));
   ship->setHealth(0.5f);
   item->collide(ship);
   for(int i = 0; i < 10; i++)
      pair.tick();
   EXPECT_FALSE(ghost->isVisible());
   EXPECT_EQ(recording.count("sound 20"), 1);
   recording.clear();
   ghost->renderItem(ghost->getPos());
   EXPECT_TRUE(recording.calls.empty()) << "a hidden item draws nothing";

   // Long enough for the default 20 s to run out on the server and for the return to reach the
   // ghost.
   for(int i = 0; i < 2100; i++)
      pair.tick();
   EXPECT_TRUE(ghost->isVisible());
   EXPECT_EQ(recording.count("sound 20"), 0) << "coming back is silent";
   recording.clear();
   recording.canvas.capture<RepairItemDrawing>();
   ghost->renderItem(ghost->getPos());
   ASSERT_EQ(recording.canvas.painted<RepairItemDrawing>().size(), 1u);
   EXPECT_EQ(recording.canvas.painted<RepairItemDrawing>()[0].pos, Point(0, 0));
   EXPECT_FALSE(recording.canvas.painted<RepairItemDrawing>()[0].small);
}
