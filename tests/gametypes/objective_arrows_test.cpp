// What a client's player sees of the variants on its HUD: the objective arrows each variant draws
// (to which targets, in which colour, how strong) and the flag count beside a Nexus carrier.
#include "support/GameTypeFixture.h"

#include "gametypes/NexusFlagItem.h"
#include "gametypes/NexusGameType.h"
#include "gametypes/ZoneControlGameType.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

using Texts = std::vector<std::string>;

/// Two teams. The fixture's client shows the world one to one on its 800 x 600 view; the player
/// is moved to the middle of it (see centreShip), so everything placed 600 units away is off
/// screen.
const char *const Teams = "GridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
const Point ViewCentre(400, 300);

/// Moves the player's ship on the server to the middle of the view. (Its client learns where its
/// own ship is from the control state, which the fixture's connection does not carry: the tests
/// move the client's ghost there too.)
Ship *centreShip(FakeClientInfo *player)
{
   Ship *ship = player ? dynamic_cast<Ship *>(player->getShip()) : nullptr;
   if(ship)
      ship->setPos(ViewCentre);
   return ship;
}

/// The colour and alpha of every arrow drawn (an arrow is its colour, then its outline).
Texts arrowsDrawn(const TestSupport::RecordingLog &presentation)
{
   Texts arrows;
   const std::string outline = "points 3 mode " + std::to_string(int(DrawMode::LineLoop));
   for(size_t i = 1; i < presentation.calls.size(); i++)
      if(presentation.calls[i] == outline && presentation.calls[i - 1].rfind("color ", 0) == 0)
         arrows.push_back(presentation.calls[i - 1].substr(6));
   return arrows;
}

/// The arrows in a fixed order, for targets of one kind, which a client draws in the order their
/// ghosts arrived (the nearest first).
Texts sortedTexts(Texts texts)
{
   std::sort(texts.begin(), texts.end());
   return texts;
}

/// The client controls the ghost of its own (centred) ship and draws its HUD until it shows the
/// arrows (ghosts and their state arrive over a few packets); the arrows it drew last (sorted
/// when their order is not the point).
Texts clientArrows(GameTypeWorld &world, S32 index, const Texts &expected, bool anyOrder = false)
{
   RecordedGame &presentation = world.recording;
   Texts last;
   world.pumpUntil([&] {
      GameType *rules = world.clientRules(index);
      std::vector<Ship *> ships = world.client(index).objectsOf<Ship>();
      if(!rules || ships.empty())
         return false;
      ships[0]->setPos(ViewCentre);
      world.toServer[size_t(index)]->setControlObject(ships[0]);
      presentation.clear();
      rules->renderHudOverlay();
      last = arrowsDrawn(presentation);
      if(anyOrder)
         last = sortedTexts(last);
      return last == (anyOrder ? sortedTexts(expected) : expected);
   });
   return last;
}

}  // namespace

// Blue = "0 0 1", red = "1 0 0", neutral = "0.8 0.8 0.8"; an arrow at full strength has alpha 0.6.
TEST(ObjectiveArrows, EachVariantPointsAtItsTargets)
{
   struct Case {
      const char *what;
      std::string level;
      std::function<void(GameTypeWorld &, Ship *)> act;  // on the server, with Ann's ship
      Texts arrows;
      bool anyOrder = false;  // targets of one kind, drawn in the order their ghosts arrived
   } cases[] = {
      {"capture the flag: both flags at home, in their teams' colours",
       "CTFGameType 10 8\n" + std::string(Teams) + "FlagItem 0 200 30\nFlagItem 1 -100 30\n",
       nullptr,
       {"0 0 1 0.6", "1 0 0 0.6"},
       true},
      {"capture the flag: the carried red flag is on Ann herself (no arrow), the blue one at home",
       "CTFGameType 10 8\n" + std::string(Teams) + "FlagItem 0 200 30\nFlagItem 1 -100 30\n",
       [](GameTypeWorld &world, Ship *ann) { world.gameType()->shipTouchFlag(ann, world.gameType()->getFlags()[1]); },
       {"0 0 1 0.6"}},
      {"hold the flag: a loose flag in the neutral colour, no zone arrows without a flag",
       "HTFGameType 10 8\n" + std::string(Teams) + goalZoneLine(0, 200, 30) + goalZoneLine(1, -100, 30) +
          "FlagItem -1 40 -100\n",
       nullptr,
       {"0.8 0.8 0.8 0.6"}},
      {"hold the flag: carrying it, an arrow to the own team's empty zone only",
       "HTFGameType 10 8\n" + std::string(Teams) + goalZoneLine(0, 200, 30) + goalZoneLine(1, -100, 30) +
          "FlagItem -1 40 -100\n",
       [](GameTypeWorld &world, Ship *ann) { world.gameType()->shipTouchFlag(ann, world.gameType()->getFlags()[0]); },
       {"0 0 1 0.6"}},
      {"retrieve: the same rule; a flag in an enemy zone in that zone's colour",
       "RetrieveGameType 10 8\n" + std::string(Teams) + goalZoneLine(0, 200, 30) + goalZoneLine(1, -100, 30) +
          "FlagItem -1 40 -100\nFlagItem -1 40 200\n",
       [](GameTypeWorld &world, Ship *) {
          FlagItem *flag = dynamic_cast<FlagItem *>(world.gameType()->getFlags()[1].getPointer());
          GoalZone *red = world.server.objectsOf<GoalZone>()[1];
          flag->setZone(red);
          flag->setActualPos(Point(-1000, 300));
       },
       {"0.8 0.8 0.8 0.6", "1 0 0 0.6"}},
      {"soccer: the enemy goal, then the ball in the neutral colour",
       "SoccerGameType 10 8\n" + std::string(Teams) + goalZoneLine(0, 200, 30) + goalZoneLine(1, -100, 30) +
          "SoccerBallItem 40 -100\n",
       nullptr,
       {"1 0 0 0.6", "0.8 0.8 0.8 0.6"}},
      {"zone control: nobody has the flag: only the flag",
       "ZoneControlGameType 10 8\n" + std::string(Teams) + goalZoneLine(1, 200, 30) + goalZoneLine(-1, -100, 30) +
          "FlagItem -1 40 -100\n",
       nullptr,
       {"0.8 0.8 0.8 0.6"}},
      {"zone control: Ann carries the flag: every zone not yet blue at full strength",
       "ZoneControlGameType 10 8\n" + std::string(Teams) + goalZoneLine(1, 200, 30) + goalZoneLine(-1, -100, 30) +
          "FlagItem -1 40 -100\n",
       [](GameTypeWorld &world, Ship *ann) { world.gameType()->shipTouchFlag(ann, world.gameType()->getFlags()[0]); },
       {"1 0 0 0.6", "0.8 0.8 0.8 0.6"},
       true},
      {"core: only the enemy's cores",
       "CoreGameType 10\n" + std::string(Teams) + "CoreItem 0 10 200 30\nCoreItem 1 10 -100 30\nCoreItem 1 10 40 200\n",
       nullptr,
       {"1 0 0 0.6", "1 0 0 0.6"}},
      {"nexus: a closed Nexus in the closed colour",
       "NexusGameType 10 1 15 1000\nGridSize 10\nTeam Blue 0 0 1\nNexusObject 200 30 100 100\n",
       nullptr,
       {"0.85 0.3 0 0.6"}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      GameTypeWorld world(c.level);
      S32 index = world.joinClient("Ann");
      FakeClientInfo *ann = world.serverPlayer("Ann");
      ASSERT_NE(ann, nullptr);
      ASSERT_EQ(ann->getTeamIndex(), 0);
      Ship *ship = centreShip(ann);
      ASSERT_NE(ship, nullptr);
      if(c.act)
         c.act(world, ship);
      EXPECT_EQ(clientArrows(world, index, c.arrows, c.anyOrder), c.anyOrder ? sortedTexts(c.arrows) : c.arrows);
   }
}

// Zone Control seen by the team without the flag: the zones still to take at 0.4, a zone the
// flag team took while it flashes (darker on odd counts); and the Nexus's yard-sale markers in
// white before the open Nexus in its open colour.
TEST(ObjectiveArrows, FlashingZonesAndYardSales)
{
   {
      SCOPED_TRACE("zone control");
      GameTypeWorld world("ZoneControlGameType 10 8\n" + std::string(Teams) + goalZoneLine(1, 200, 30) +
                          goalZoneLine(-1, -100, 30) + "FlagItem -1 40 -100\n");
      world.joinClient("Ann");
      S32 index = world.joinClient("Bob");
      FakeClientInfo *ann = world.serverPlayer("Ann");
      ASSERT_NE(ann, nullptr);
      centreShip(ann);
      centreShip(world.serverPlayer("Bob"));
      ASSERT_EQ(world.serverPlayer("Bob")->getTeamIndex(), 1);
      GameType *rules = world.gameType();
      rules->shipTouchFlag(ann->getShip(), rules->getFlags()[0]);
      rules->shipTouchZone(ann->getShip(), world.server.objectsOf<GoalZone>()[0]);
      ASSERT_TRUE(world.pumpUntil([&] {
         ZoneControlGameType *client = dynamic_cast<ZoneControlGameType *>(world.clientRules(index));
         std::vector<GoalZone *> zones = world.client(index).objectsOf<GoalZone>();
         return client && client->getFlagTeam() == 0 && zones.size() == 2 &&
                (zones[0]->getTeam() == 0 || zones[1]->getTeam() == 0);
      }));
      std::vector<GoalZone *> zones = world.client(index).objectsOf<GoalZone>();
      GoalZone *taken = zones[0]->getTeam() == 0 ? zones[0] : zones[1];
      Ship *bob = nullptr;
      for(Ship *ship : world.client(index).objectsOf<Ship>())
         if(ship->getTeam() == 1)
            bob = ship;
      ASSERT_NE(bob, nullptr);
      bob->setPos(ViewCentre);
      world.toServer[size_t(index)]->setControlObject(bob);
      struct Flash {
         S32 count;
         Texts arrows;
      } flashes[] = {
         {0, {"0.8 0.8 0.8 0.24"}},
         {2, {"0 0 1 0.6", "0.8 0.8 0.8 0.24"}},
         {3, {"0 0 0.7 0.6", "0.8 0.8 0.8 0.24"}},
      };
      for(const Flash &f : flashes) {
         SCOPED_TRACE(f.count);
         taken->setFlashCount(f.count);
         RecordedGame &presentation = world.recording;
         presentation.clear();
         world.clientRules(index)->renderHudOverlay();
         EXPECT_EQ(sortedTexts(arrowsDrawn(presentation)), sortedTexts(f.arrows));
      }
   }
   {
      SCOPED_TRACE("nexus");
      GameTypeWorld world("NexusGameType 10 1 15 1000\nGridSize 10\nTeam Blue 0 0 1\n"
                          "NexusObject 200 30 100 100\n");
      NexusGameType *server = dynamic_cast<NexusGameType *>(world.gameType());
      while(!server->isNexusOpen())
         world.serverTick(1000);
      S32 index = world.joinClient("Ann");
      centreShip(world.serverPlayer("Ann"));
      ASSERT_TRUE(world.pumpUntil([&] {
         NexusGameType *client = dynamic_cast<NexusGameType *>(world.clientRules(index));
         return client && client->getChangeTime() == server->getChangeTime();
      }));
      NexusGameType *client = dynamic_cast<NexusGameType *>(world.clientRules(index));
      ASSERT_TRUE(client->isNexusOpen()) << "learned at the join";
      client->s2cAddYardSaleWaypoint_receive(-1000, 300);
      client->s2cAddYardSaleWaypoint_receive(400, 300);  // on screen: no arrow
      EXPECT_EQ(clientArrows(world, index, {"1 1 1 0.6", "0 0.7 0 0.6"}), (Texts{"1 1 1 0.6", "0 0.7 0 0.6"}));
   }
}

// The number beside a Nexus carrier's flag: none for an empty counter or a loose item, else its
// colour by the count.
TEST(NexusFlagCounter, CountColours)
{
   GameSettings settings;
   FixtureGame game(&settings, true);
   struct Case {
      U32 count;
      bool mounted;
      const char *color;  // null: no number
   } cases[] = {
      {0, true, nullptr},  {1, true, "1 1 1"},  {9, true, "1 1 1"},      {10, true, "0 1 0"}, {19, true, "0 1 0"},
      {20, true, "1 1 0"}, {39, true, "1 1 0"}, {40, true, "1 0.5 0.5"}, {5, false, nullptr},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.count);
      Ship *ship = game.add(new Ship(nullptr, 0, Point(100, 200)));
      NexusFlagItem *counter = game.add(new NexusFlagItem(Point(100, 200)));
      if(c.mounted)
         counter->mountToShip(ship);
      counter->setFlagCount(c.count);
      RecordedGame &presentation = game.output;
      presentation.clear();
      counter->renderItem(Point(100, 200));
      const std::string number = "string " + std::to_string(c.count) + " size 12 at 110 154";
      if(!c.color) {
         EXPECT_EQ(presentation.count("string "), 0);
         continue;
      }
      ASSERT_EQ(presentation.count(number), 1);
      // The colour set just before the number.
      auto at = std::find(presentation.calls.begin(), presentation.calls.end(), number);
      ASSERT_NE(at, presentation.calls.begin());
      EXPECT_EQ(*(at - 1), std::string("color ") + c.color + " 1");
   }
}
