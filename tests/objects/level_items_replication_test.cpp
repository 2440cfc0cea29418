// The level items on the wire: every class's update read into a fresh object writes the same bits
// again (for each of its mask bits), the ghosts a client gets hold the server's values, the sounds
// and effects the updates bring, and what a client shows of team texts and lines.
#include "support/ObjectFixture.h"

#include "net/BitStream.h"
#include "objects/items/Asteroid.h"
#include "objects/items/Circle.h"
#include "objects/items/FlagItem.h"
#include "objects/items/LineItem.h"
#include "objects/items/TestItem.h"
#include "objects/items/TextItem.h"
#include "objects/items/TextItemDrawing.h"
#include "objects/items/Worm.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"
#include "objects/zones/LoadoutZone.h"
#include "objects/zones/SpeedZone.h"
#include "objects/zones/Teleporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Checks the network updates of level items at three depths. withBox and expectSameBitsAgain serve
// the table-driven test, in which an update is written, read and written again with no connection
// involved. Hand-built bit streams then offer the readers values they must refuse. Last,
// ReplicationPair joins a server and a client game whose ticks carry the objects over, and the
// recording of the client's sounds, effects and drawings shows what a player would notice.
template <class Zone>
Zone *withBox(Zone *zone)
{
   for(Point p : {Point(0, 0), Point(100, 0), Point(100, 80), Point(0, 80)})
      zone->getGeometry()->addVert(p);
   // The vertices went straight into the geometry, so the zone is told once, after the last of
   // them, that its outline has changed.
   zone->onPointsChanged();
   return zone;
}

/// Writes the update with the mask, reads it into a fresh object and writes that one again: the
/// bits must match and the reader must stop where the writer did.
void expectSameBitsAgain(GameObject *source, GameObject *fresh, U32 mask, bool initial)
{
   BitStream first;
   GhostUpdate writing;
   writing.initial = initial;
   source->writeUpdate(nullptr, mask, &first, writing);
   U32 bits = first.getBitPosition();
   first.setBitPosition(0);
   GhostUpdate reading;
   reading.initial = initial;
   fresh->readUpdate(nullptr, &first, reading);
   ASSERT_TRUE(first.isValid());
   EXPECT_EQ(first.getBitPosition(), bits);

   BitStream second;
   GhostUpdate again;
   again.initial = initial;
   fresh->writeUpdate(nullptr, mask, &second, again);
   // Equal lengths are asserted first, so the bit loop cannot run past the end of the second
   // stream. A failed assertion ends this helper alone; the caller goes on with the next mask.
   ASSERT_EQ(second.getBitPosition(), bits);
   first.setBitPosition(0);
   second.setBitPosition(0);
   for(U32 i = 0; i < bits; i++)
      ASSERT_EQ(first.readFlag(), second.readFlag()) << "bit " << i;
}

}  // namespace

TEST(LevelItemsWire, EveryClassWritesTheSameBitsAfterReadingThem)
{
   struct Case {
      const char *name;
      std::function<GameObject *()> make;
      std::vector<U32> masks;
   };
   auto line = [] {
      LineItem *item = new LineItem;
      // Team 1, width 5, then the points (0, 0), (1, 1) and (2, 0).
      const char *words[] = {"1", "5", "0", "0", "1", "1", "2", "0"};
      GameSettings settings;
      // The game is needed for the parsing alone: the item is not added to it and is returned
      // after it is gone.
      FixtureGame game(&settings);
      item->processArguments(8, words, &game);
      return item;
   };
   auto text = [] {
      TextItem *item = new TextItem;
      item->setVert(0, Point(1, 2));
      item->setVert(1, Point(100, 2));
      // A size that is not whole: the value the reader ends up with must still encode to the same
      // bits.
      item->setSize(33.7f);
      item->setText("Hold the line");
      return item;
   };
   auto worm = [] {
      Worm *w = new Worm;
      GameSettings settings;
      FixtureGame game(&settings);
      const char *words[] = {"1", "1"};
      w->processArguments(2, words, &game);
      return w;
   };
   auto speed = [] {
      SpeedZone *zone = new SpeedZone;
      zone->setVert(0, Point(10, 20));
      zone->setVert(1, Point(10, 84));
      zone->setSpeed(1200);
      zone->setSnapping(true);
      zone->generatePoints();
      return zone;
   };
   auto teleporter = [] {
      Teleporter *t = new Teleporter;
      t->setVert(0, Point(5, 5));
      t->addDest(Point(500, 5));
      t->addDest(Point(-500, 5));
      return t;
   };
   const U32 all = 0xFFFFFFFF;
   std::vector<Case> cases = {
      // Moving items go at a whole-number angle: the velocity's 10-bit direction is only stable
      // for directions it already holds.
      {"Asteroid", [] { auto *a = new Asteroid; a->setMovement(Point(), 0); return a; }, {all, MoveItem::PositionMask, Asteroid::ItemChangedMask, 0}},
      {"Circle", [] { auto *c = new Circle; c->setMovement(Point(), 0); return c; }, {all, MoveItem::PositionMask, 0}},
      {"TestItem", [] { return new TestItem; }, {all, MoveItem::PositionMask | MoveItem::WarpPositionMask}},
      {"ResourceItem", [] { return new ResourceItem; }, {all, MoveItem::MountMask}},
      {"FlagItem", [] { return new FlagItem(Point(3, 4), true, 24, 1); }, {all, FlagItem::ZoneMask, MoveItem::PositionMask}},
      {"Worm", worm, {all, 4u << 0, 0}},
      {"GoalZone", [] { return withBox(new GoalZone); }, {all, GoalZone::TeamMask, 0}},
      {"LoadoutZone", [] { return withBox(new LoadoutZone); }, {all}},
      {"SlipZone", [] { return withBox(new SlipZone); }, {all}},
      {"SpeedZone", speed, {all, SpeedZone::HitMask}},
      {"Teleporter", teleporter, {all, Teleporter::TeleportMask}},
      {"TextItem", text, {all}},
      {"LineItem", line, {all}},
   };
   for(const Case &c : cases)
      for(U32 mask : c.masks) {
         SCOPED_TRACE(std::string(c.name) + " mask " + std::to_string(mask));
         std::unique_ptr<GameObject> source(c.make());
         // Built by the same recipe as the source, so what the recipe sets agrees from the start
         // even where a partial mask leaves it out.
         std::unique_ptr<GameObject> fresh(c.make());
         // The full mask doubles as the first update a ghost gets, so it alone is written and read
         // as initial.
         expectSameBitsAgain(source.get(), fresh.get(), mask, mask == all);
      }
}

TEST(LevelItemsWire, BadCountsAndIndexesFromAPeerMarkTheStreamBad)
{
   // A worm head beyond its trail.
   {
      BitStream stream;
      for(int i = 0; i < 28; i++)
         stream.writeFlag(false);
      // 31 is the largest value that 5 bits can carry. The width of the field does not keep it
      // inside the trail, so the reader has to check it.
      stream.writeInt(31, 5);
      stream.writeInt(3, 5);
      stream.writeFlag(false);
      stream.setBitPosition(0);
      Worm worm;
      GhostUpdate update;
      worm.readUpdate(nullptr, &stream, update);
      EXPECT_FALSE(stream.isValid());
      // The refused index must not be stored, or a later use of the trail would reach outside it.
      EXPECT_EQ(worm.getHeadIndex(), 0);
   }
   // A teleporter announcing more destinations than the packet holds.
   {
      BitStream stream;
      stream.writeFlag(true);
      Point(1, 1).write(&stream);
      // The count fits its 16 bits, but the stream ends right after it. The reader has to notice
      // that the destinations are missing instead of filling its list with 60000 made-up ones.
      stream.writeInt(60000, 16);
      stream.setBitPosition(0);
      Teleporter teleporter;
      GhostUpdate update;
      teleporter.readUpdate(nullptr, &stream, update);
      EXPECT_FALSE(stream.isValid());
      EXPECT_TRUE(teleporter.getDestinations().empty());
   }
   // A teleport to a destination the client does not have.
   {
      BitStream stream;
      stream.writeFlag(false);
      stream.writeFlag(true);
      // The set flag before it announces a teleport; index 7 names nothing, as this teleporter has
      // no destinations at all.
      stream.writeInt(7, 32);
      stream.setBitPosition(0);
      Teleporter teleporter;
      GhostUpdate update;
      teleporter.readUpdate(nullptr, &stream, update);
      EXPECT_FALSE(stream.isValid());
   }
}

TEST(LevelItemsReplication, GhostsHoldTheServersValuesAndPlayTheirSounds)
{
   ReplicationPair pair;
   RecordedGame &presentation = pair.recording;
   ASSERT_TRUE(pair.connected);

   Asteroid *asteroid = pair.server.add(new Asteroid);
   asteroid->setSizeLeft(2);
   Teleporter *teleporter = new Teleporter;
   teleporter->setVert(0, Point(2000, 0));
   teleporter->addDest(Point(3000, 0));
   pair.server.add(teleporter);
   TextItem *text = pair.server.add(new TextItem);
   text->setVert(0, Point(0, 500));
   text->setVert(1, Point(10, 500));
   text->setText("Welcome");
   text->setSize(40);

   Asteroid *asteroidGhost = pair.tickUntilGhosted<Asteroid>(asteroid);
   Teleporter *teleporterGhost = pair.tickUntilGhosted<Teleporter>(teleporter);
   TextItem *textGhost = pair.tickUntilGhosted<TextItem>(text);
   ASSERT_TRUE(asteroidGhost && teleporterGhost && textGhost);
   EXPECT_EQ(asteroidGhost->getSizeLeft(), 2);
   EXPECT_EQ(asteroidGhost->getDesign(), asteroid->getDesign());
   EXPECT_EQ(teleporterGhost->getDestinations(), teleporter->getDestinations());
   EXPECT_EQ(textGhost->getText(), "Welcome");
   EXPECT_EQ(textGhost->getSize(), 40);
   // A new asteroid starts at size 3, so the initial update does change the ghost's size to 2.
   // That drop must not be taken for a split.
   EXPECT_EQ(presentation.count("sound 18"), 0) << "an initial update plays no split sound";

   // A split is heard on the client; so is the explosion, once.
   DamageInfo info;
   info.amount = 1;
   // The first hit takes size 2 down to 1 and the asteroid lives on; the second finds it at 1 and
   // makes it explode.
   asteroid->damageObject(&info);
   for(int i = 0; i < 3; i++)
      pair.tick();
   EXPECT_EQ(asteroidGhost->getSizeLeft(), 1);
   EXPECT_EQ(presentation.count("sound 18"), 1);
   asteroid->damageObject(&info);
   for(int i = 0; i < 3; i++)
      pair.tick();
   EXPECT_TRUE(asteroidGhost->hasExploded());
   // The recording was not cleared in between, so 2 is the split's sound plus a single one for the
   // explosion.
   EXPECT_EQ(presentation.count("sound 18"), 2);

   // A teleport: the whirl at the destination and both sounds.
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   // The ship is placed on the intake, so the ticks teleport it without any move; with one
   // destination, the exit at (3000, 0) is certain.
   pair.server.add(new Ship(player, 0, Point(2000, 0)));
   for(int i = 0; i < 3; i++)
      pair.tick();
   EXPECT_EQ(presentation.count("teleport-in 0 at 3000 0"), 1);
   EXPECT_GE(presentation.count("sound 34 at 3000 0"), 1) << "the ship's ghost may play it too";
   EXPECT_EQ(presentation.count("sound 35 at 2000 0"), 1);
   EXPECT_EQ(teleporterGhost->getCountdown() > 0, true);
}

TEST(LevelItemsReplication, TeamTextsShowOnlyToTheirTeam)
{
   ReplicationPair pair;
   RecordedGame &presentation = pair.recording;
   TextItem *teamText = pair.server.add(new TextItem);
   teamText->setTeam(0);
   teamText->setText("Blue only");
   TextItem *allText = pair.server.add(new TextItem);
   allText->setText("Everyone");
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   Ship *ship = pair.server.add(new Ship(player, 1, Point(0, 0)));

   TextItem *teamGhost = pair.tickUntilGhosted<TextItem>(teamText);
   TextItem *allGhost = pair.tickUntilGhosted<TextItem>(allText);
   Ship *shipGhost = pair.tickUntilGhosted<Ship>(ship);
   ASSERT_TRUE(teamGhost && allGhost && shipGhost);
   // The client learns whose eyes it draws for from the connection's control object, here the
   // ship's ghost on team 1.
   pair.toServer->setControlObject(shipGhost);

   presentation.canvas.capture<TextItemDrawing>();
   // The texts drawn since the last call.
   auto texts = [&] {
      // The texts are copied out before the clear, which drops the drawings painted so far but
      // leaves the capture running for the next call.
      std::vector<std::string> drawn;
      for(const TextItemDrawing &d : presentation.canvas.painted<TextItemDrawing>())
         drawn.push_back(d.text);
      presentation.clear();
      return drawn;
   };
   presentation.clear();
   teamGhost->render();
   allGhost->render();
   EXPECT_EQ(texts(), (std::vector<std::string>{"Everyone"})) << "a team-1 player does not see a team-0 text";

   ship->setTeam(0);
   // No tick runs between here and the render, so the ghost is given the new team directly; the
   // server's change alone would not have arrived.
   shipGhost->setTeam(0);
   teamGhost->render();
   EXPECT_EQ(texts(), (std::vector<std::string>{"Blue only"}));

   // Without a connection no text is drawn, but lines are.
   pair.toServer->setControlObject(nullptr);
   // With the control object released and the connection gone, the client has no player whose team
   // a text could be compared with.
   pair.client.setConnectionToServer(nullptr);
   presentation.clear();
   allGhost->render();
   EXPECT_TRUE(texts().empty());
   LineItem line;
   // The line gets a game just so that it can draw. It is not added to that game and is parted
   // from it again before it is destroyed.
   line.setGame(&pair.client);
   line.getGeometry()->addVert(Point(0, 0));
   line.getGeometry()->addVert(Point(1, 1));
   line.render();
   EXPECT_EQ(presentation.count("color"), 1);
   line.setGame(nullptr);
}
