// Every level keyword of the level items read, written back and read again; the values a level
// gives are held in their ranges when read (levels come from servers too).
#include "objects/LevelItemsTestGame.h"

#include "objects/items/Asteroid.h"
#include "objects/items/Circle.h"
#include "objects/items/FlagItem.h"
#include "objects/items/LineItem.h"
#include "objects/items/TestItem.h"
#include "objects/items/TextItem.h"
#include "objects/items/Worm.h"
#include "objects/zones/GoalZone.h"
#include "objects/zones/LoadoutZone.h"
#include "objects/zones/SpeedZone.h"
#include "objects/zones/Teleporter.h"
#include "core/StrokeFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace Orv;
using namespace Wexor;

namespace {

// Feeds level text to the parser, then checks the objects that come of it and the lines they write
// back. EditorGame holds the game: a test hands it lines through read, or a whole file found by
// levelPath under the source directory the build defines, and picks objects out of its database by
// type. CapturedLog stands beside the game to count the messages that reading causes. What is read
// stays in a game, so the round trip, the ranges and the refusals build fresh ones; the last tests
// work on bare objects without a level.
std::string levelPath(const char *name)
{
   return std::string(PLAXOR_SOURCE_DIR) + "/tests/objects/levels/" + name;
}

/// A game reading levels as the editor does (every object kept, walls editable).
struct EditorGame {
   // Declared before the game, which is built with their address and is destroyed first.
   GameSettings settings;
   LevelItemsTestGame game{&settings, false, true};
   GridDatabase *database() { return game.getGameObjDatabase(); }
   void read(const std::string &text) { game.parseLevelLines(text, database(), true, "level"); }
   // Gives null for no object and also for several, so a result that is not null proves that the
   // text made exactly one object of this type.
   template <class T>
   T *only(U8 type)
   {
      std::vector<T *> found = objectsOfType<T>(database(), type);
      return found.size() == 1 ? found[0] : nullptr;
   }
};

}  // namespace

TEST(LevelItems, EveryKeywordReadsWritesAndReadsBackTheSame)
{
   EditorGame first;
   // Set up before the load, since a message logged earlier than the capture would be missed.
   CapturedLog log(LogLevelError | LogWarning);
   ASSERT_TRUE(first.game.loadLevelFromFile(levelPath("every_item.level").c_str(), true, first.database()));
   // Only the old wall keyword's notice is logged.
   ASSERT_EQ(log.lines.size(), 1u) << log.lines[0];
   EXPECT_EQ(log.count("BarrierMakerS has been deprecated.  Please use PolyWall instead."), 1);

   // The counts go by object type and not by keyword: a wall read under the old keyword counts as
   // a PolyWallType.
   struct Count {
      U8 type;
      size_t count;
   } counts[] = {{FlagType, 3},        {AsteroidType, 2},       {CircleType, 1},    {WormType, 1},
                 {TestItemType, 1},    {ResourceItemType, 1},   {GoalZoneType, 1},  {LoadoutZoneType, 1},
                 {SlipZoneType, 2},    {SpeedZoneType, 2},      {TeleportType, 2},  {TextItemType, 1},
                 {LineType, 1},        {ShipSpawnType, 1},      {FlagSpawnType, 1}, {AsteroidSpawnType, 1},
                 {CircleSpawnType, 1}, {WallItemType, 1},       {PolyWallType, 2},  {MineType, 1},
                 {SpyBugType, 2},      {RepairItemType, 3},     {EnergyItemType, 1}, {TurretType, 2},
                 {ForceFieldProjectorType, 2}};
   for(const Count &c : counts) {
      SCOPED_TRACE(int(c.type));
      Vector<DatabaseObject *> found;
      first.database()->findObjects(c.type, found);
      EXPECT_EQ(found.size(), c.count);
   }

   std::string written = writeLevel(first.game);
   EditorGame second;
   // A second, empty game reads the text, so nothing can agree just because it was left over from
   // the first.
   second.read(written);
   std::string again = writeLevel(second.game);
   // The two written texts are compared with each other and not with the file, because writing
   // changes the wording: old keywords are replaced and defaults are filled in. Both are sorted,
   // so the order in which the objects are written does not matter.
   EXPECT_EQ(sortedLines(again), sortedLines(written)) << written;

   // A few of the values, as written.
   std::vector<std::string> lines = sortedLines(written);
   // Compares whole lines, so a missing or an extra word at the end fails as well.
   auto has = [&](const std::string &line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
   EXPECT_TRUE(has("FlagItem 0 10 20 5")) << "the spawn time is kept";
   EXPECT_TRUE(has("FlagItem -1 1 2"));
   EXPECT_TRUE(has("Asteroid 5 5 Size=2"));
   // Size 3 is what a line without the option gives, so an asteroid of that size can be written
   // without it and still be read back the same.
   EXPECT_TRUE(has("Asteroid 6 6"));
   // The factor leads the line, before the three points. The 0.1 of the next check is the factor a
   // zone gets when its line names none.
   EXPECT_TRUE(has("SlipZone 0.5 4 0 5 0 5 1"));
   EXPECT_TRUE(has("SlipZone 0.1 6 0 7 0 7 1"));
   EXPECT_TRUE(has("SpeedZone 0 5 0.64 5 3000 SnapEnabled Rotate=90"));
   EXPECT_TRUE(has("Teleporter 0 6 1 6 Delay=2.5"));
   EXPECT_TRUE(has("Teleporter 0 6 2 6")) << "an editor keeps both lines of one intake";
   // The text comes last, in quotes, after the team, the two points and the size 30.
   EXPECT_TRUE(has("TextItem 1 0 7 2 7 30 \"Hello quoted world\"")) << written;
   EXPECT_TRUE(has("LineItem 0 3 0 8 1 8 2 9"));
   EXPECT_TRUE(has("Spawn 0 1 1"));
   EXPECT_TRUE(has("FlagSpawn 1 2 2 40"));
   EXPECT_TRUE(has("AsteroidSpawn 3 3 30"));
   EXPECT_TRUE(has("CircleSpawn 4 4 25"));
   EXPECT_TRUE(has("BarrierMaker 50 0 10 5 10 5 15"));
   EXPECT_TRUE(has("PolyWall 12 10 13 10 13 11")) << "the old keyword is written as the new one";
   EXPECT_TRUE(has("GoalZone 0 0 0 1 0 1 1"));
   EXPECT_TRUE(has("LoadoutZone -1 2 0 3 0 3 1"));
   EXPECT_TRUE(has("Mine 20 20"));
   EXPECT_TRUE(has("SpyBug -1 22 21"));
   EXPECT_TRUE(has("RepairItem 24 23 0")) << "no regeneration is kept";
   EXPECT_TRUE(has("RepairItem 25 23 20")) << "the default regeneration time";
   EXPECT_TRUE(has("EnergyItem 26 23 1"));
   EXPECT_TRUE(has("Turret 0 2 9.5 10 W=Triple")) << "the heal rate and the weapon option";
   EXPECT_TRUE(has("Turret -2 30 30 0"));
   EXPECT_TRUE(has("ForceFieldProjector 1 4 9.5 3"));
}

// One line each; what the object holds afterwards. The values a level gives are held in their
// ranges.
TEST(LevelItems, ReadersHoldLevelValuesInTheirRanges)
{
   struct Case {
      const char *line;
      std::function<void(EditorGame &)> check;
   };
   std::string longText;
   // 30 times 10 characters make 300, more than the 255 that a text keeps.
   for(int i = 0; i < 30; i++)
      longText += "abcdefghi ";
   std::string manyPoints = "LineItem 0 1";
   // 40 points are more than the 32 that a line keeps; the surplus is dropped and the line is
   // still accepted.
   for(int i = 0; i < 40; i++)
      manyPoints += " " + std::to_string(i) + " 0";
   std::string longTextLine = "TextItem 0 0 0 1 0 20 " + longText;

   // The entries hold plain pointers into the strings above, which must stay alive and unchanged
   // through the loop. The odd speed words work out like this: 70000 - 65536 = 4464 is in range
   // and stays; 65936 - 65536 = 400 is raised to 500; -1 turns into 65535 and is lowered to 5000.
   std::vector<Case> cases = {
      {"Asteroid 1 1", [](EditorGame &g) {
          Asteroid *a = g.only<Asteroid>(AsteroidType);
          ASSERT_NE(a, nullptr);
          EXPECT_EQ(a->getSizeLeft(), 3);
          // The radius is 8.9 times 2 to the power of the size: 8 * 8.9 = 71.2 at size 3, and 128
          // * 8.9 at size 7 below.
          EXPECT_NEAR(a->getRadius(), 71.2f, 0.0001f);
          EXPECT_EQ(a->getMass(), 4);
       }},
      // Size= takes what the size's 3 bits on the wire carry, 0..7.
      {"Asteroid 1 1 size=0", [](EditorGame &g) { EXPECT_EQ(g.only<Asteroid>(AsteroidType)->getSizeLeft(), 0); }},
      {"Asteroid 1 1 Size=7", [](EditorGame &g) {
          Asteroid *a = g.only<Asteroid>(AsteroidType);
          EXPECT_EQ(a->getSizeLeft(), 7);
          EXPECT_NEAR(a->getRadius(), 128 * 8.900001f, 0.001f);
          EXPECT_EQ(a->toLevelCode(100), "Asteroid 1 1 Size=7");
       }},
      {"Asteroid 1 1 SIZE=9", [](EditorGame &g) { EXPECT_EQ(g.only<Asteroid>(AsteroidType)->getSizeLeft(), 7); }},
      {"Asteroid 1 1 Size=-2", [](EditorGame &g) { EXPECT_EQ(g.only<Asteroid>(AsteroidType)->getSizeLeft(), 0); }},
      {"Asteroid Size=1 Foo=3 2 3", [](EditorGame &g) {
          // Option words may stand before the numbers. Size=1 is used, the unknown Foo=3 is
          // dropped, and the remaining 2 and 3 are the position, multiplied by the grid of 100.
          Asteroid *a = g.only<Asteroid>(AsteroidType);
          EXPECT_EQ(a->getSizeLeft(), 1);
          EXPECT_EQ(a->getPos(), Point(200, 300));
       }},
      // Above 1 a slip zone makes ships answer faster; it keeps that.
      {"SlipZone 7 0 0 1 0 1 1", [](EditorGame &g) {
          SlipZone *zone = g.only<SlipZone>(SlipZoneType);
          EXPECT_EQ(zone->getSlipFactor(), 7.0f);
          EXPECT_EQ(zone->toLevelCode(100), "SlipZone 7 0 0 1 0 1 1");
       }},
      {"SlipZone 0.0001 0 0 1 0 1 1", [](EditorGame &g) {
          // A smaller factor would be written back as 0, which the reader refuses as not positive.
          // Holding it to 0.001 keeps the written line readable.
          SlipZone *zone = g.only<SlipZone>(SlipZoneType);
          EXPECT_EQ(zone->getSlipFactor(), 0.001f) << "held to the least factor the line writes back";
          EXPECT_EQ(zone->toLevelCode(100), "SlipZone 0.001 0 0 1 0 1 1");
       }},
      {"SlipZone 0.25 0 0 1 0 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<SlipZone>(SlipZoneType)->getSlipFactor(), 0.25f); }},
      {"SpeedZone 0 0 1 0 100", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getSpeed(), 500); }},
      {"SpeedZone 0 0 1 0 9000", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getSpeed(), 5000); }},
      // The speed word is an unsigned 16-bit value before it is held to 500..5000.
      {"SpeedZone 0 0 1 0 70000", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getSpeed(), 4464); }},
      {"SpeedZone 0 0 1 0 65936", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getSpeed(), 500); }},
      {"SpeedZone 0 0 1 0 -1", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getSpeed(), 5000); }},
      {"SpeedZone 0 0 1 0", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getSpeed(), 2000); }},
      {"SpeedZone 0 0 1 0 R45", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getRotation(), 45); }},
      {"SpeedZone 0 0 1 0 rotate=90", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getRotation(), 90); }},
      // Only a capital R starts the short rotation option; other words are skipped.
      {"SpeedZone 0 0 1 0 r45", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getRotation(), 0); }},
      {"SpeedZone 0 0 1 0 Q45", [](EditorGame &g) { EXPECT_EQ(g.only<SpeedZone>(SpeedZoneType)->getRotation(), 0); }},
      {"TextItem 0 0 0 1 0 5 hi", [](EditorGame &g) { EXPECT_EQ(g.only<TextItem>(TextItemType)->getSize(), 10); }},
      {"TextItem 0 0 0 1 0 300 hi", [](EditorGame &g) { EXPECT_EQ(g.only<TextItem>(TextItemType)->getSize(), 255); }},
      {longTextLine.c_str(), [](EditorGame &g) { EXPECT_EQ(g.only<TextItem>(TextItemType)->getText().size(), 255u); }},
      {"LineItem 0 0 0 0 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<LineItem>(LineType)->getWidth(), 1); }},
      {"LineItem 0 999 0 0 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<LineItem>(LineType)->getWidth(), 255); }},
      {manyPoints.c_str(), [](EditorGame &g) { EXPECT_EQ(g.only<LineItem>(LineType)->getVertCount(), 32); }},
      {"BarrierMaker 0 0 0 1 0", [](EditorGame &g) { EXPECT_EQ(g.only<WallItem>(WallItemType)->getWidth(), 1); }},
      {"BarrierMaker 3000 0 0 1 0", [](EditorGame &g) { EXPECT_EQ(g.only<WallItem>(WallItemType)->getWidth(), 2500); }},
      {"AsteroidSpawn 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<AsteroidSpawn>(AsteroidSpawnType)->getRespawnTime(), 30); }},
      {"CircleSpawn 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<CircleSpawn>(CircleSpawnType)->getRespawnTime(), 20); }},
      {"FlagSpawn 0 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<FlagSpawn>(FlagSpawnType)->getRespawnTime(), 30); }},
      {"GoalZone 1 0 0 1 0 1 1 Foo", [](EditorGame &g) {
          // The leading 1 is the team and the six numbers after it are three points, so Foo must
          // not count as a coordinate.
          GoalZone *zone = g.only<GoalZone>(GoalZoneType);
          ASSERT_NE(zone, nullptr) << "option words are skipped";
          EXPECT_EQ(zone->getTeam(), 1);
          EXPECT_EQ(zone->getVertCount(), 3);
       }},
      {"SlipZone 0 0 1 0 1 1", [](EditorGame &g) {
          // Six numbers are an even count, so none is left over for a factor: they are three
          // points, and the factor is the default 0.1. With seven, as in the next case, the first
          // is the factor.
          SlipZone *zone = g.only<SlipZone>(SlipZoneType);
          EXPECT_EQ(zone->getSlipFactor(), 0.1f);
          EXPECT_EQ(zone->getVertCount(), 3);
       }},
      {"SlipZone 0.5 0 0 1 0 1 1", [](EditorGame &g) { EXPECT_EQ(g.only<SlipZone>(SlipZoneType)->getVertCount(), 3); }},
      {"FlagItem 0 10 20 5", [](EditorGame &g) {
          FlagItem *flag = g.only<FlagItem>(FlagType);
          EXPECT_EQ(flag->getPos(), Point(1000, 2000));
          EXPECT_EQ(flag->getSpawnTime(), 5u);
          EXPECT_EQ(flag->getTeam(), 0);
          // A flag line has two effects: it makes the flag, and it adds a flag spawn with the same
          // place and time to the flag's team.
          Team *team = dynamic_cast<Team *>(g.game.getTeam(0));
          ASSERT_EQ(team->getFlagSpawns().size(), 1u);
          EXPECT_EQ(team->getFlagSpawns()[0].getSpawnTime(), 5u);
          EXPECT_EQ(team->getFlagSpawns()[0].getSpawnPos(), Point(1000, 2000));
       }},
      {"Worm 3 4", [](EditorGame &g) {
          Worm *worm = g.only<Worm>(WormType);
          EXPECT_EQ(worm->getTrailPoint(0), Point(300, 400)) << "the trail starts where the worm is";
          // The extent is a square of one unit around the single point, half a unit to each side
          // of (300, 400).
          EXPECT_EQ(worm->getExtent(), Rect(Point(299.5f, 399.5f), Point(300.5f, 400.5f)));
       }},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      // A fresh game for each line, because only would return null if an object of the same type
      // were left from an earlier case.
      EditorGame g;
      CapturedLog log(LogLevelError | LogWarning);
      // The grid of 100 scales the coordinates of the tested line, which is why it is set before
      // that line is read. The two teams give the team numbers 0 and 1 something to refer to.
      g.read(std::string("GameType\nGridSize 100\nTeam A 0 0 1\nTeam B 1 0 0\n") + c.line + "\n");
      // Comparing a char pointer with a std::string compares the text, so just the line with too
      // many points may log a message, and one at most. The streamed lines[0] is evaluated when
      // the check fails, and by then there is at least one line.
      EXPECT_LE(log.lines.size(), c.line == manyPoints ? 1u : 0u) << log.lines[0];
      c.check(g);
   }
}

TEST(LevelItems, ShortOrUnusableLinesAreRefused)
{
   // Five numbers for a slip zone hold two points at most, whether or not the first is a factor.
   // 1e39 lies beyond the largest float, about 3.4e38, so it cannot be held as a finite factor.
   const char *lines[] = {
      "FlagItem 0 10",             // team and x only
      "GoalZone 0 0 0 1 0",        // team and two points
      "LoadoutZone 0 0 0 1 0",
      "SlipZone 0 0 1 0 1",        // five numbers
      "SlipZone 0 0 0 1 0 1 1",    // a slip factor that is not positive
      "SlipZone -2 0 0 1 0 1 1",
      "SlipZone 1e39 0 0 1 0 1 1",   // no finite factor
      "SpeedZone 0 0 1",
      "Teleporter 0 0 1",
      "Teleporter 0 0 1 1 2",      // exactly four numbers
      "TextItem 0 0 0 1 0 20",     // no text
      "LineItem 0 1 0 0 1",        // one point
      "Worm 1",
      "Asteroid 1",
      "TestItem",
      "Spawn 0 1",
      "AsteroidSpawn 1",
   };
   for(const char *line : lines) {
      SCOPED_TRACE(line);
      EditorGame g;
      CapturedLog log(LogLevelError | LogWarning);
      g.read(std::string("GameType\nGridSize 100\n") + line + "\n");
      // A refused line must not leave a half-read object behind in the database.
      EXPECT_EQ(g.database()->getObjectCount(), 0);
      // The refusal is reported exactly once, neither passed over in silence nor logged twice.
      EXPECT_EQ(log.lines.size(), 1u);
   }
}

TEST(LevelItems, SpawnAttributeTexts)
{
   struct Case {
      S32 period;
      const char *text;
   } cases[] = {{0, "Disabled"}, {1, "Spawn time: 1 sec"}, {2, "Spawn time: 2 secs"}, {30, "Spawn time: 30 secs"}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.period);
      // The period goes in through the constructor, so no level or game is needed. A period of 0
      // reads as disabled, and 1 takes the singular unit.
      AsteroidSpawn spawn(Point(), c.period);
      EXPECT_EQ(spawn.getAttributeString(), c.text);
   }
   // A plain spawn has no period to show, so its text is empty.
   EXPECT_EQ(Spawn().getAttributeString(), "");
}

TEST(LevelItems, EditorNamesAndHelp)
{
   struct Case {
      // A plain pointer that owns nothing: the objects are locals declared before the table and so
      // outlive it.
      EditorObject *object;
      const char *help, *plural, *dock, *screen;
   };
   Asteroid asteroid;
   Circle circle;
   TestItem testItem;
   ResourceItem resource;
   FlagItem flag;
   GoalZone goal;
   LoadoutZone loadout;
   SlipZone slip;
   SpeedZone speed;
   Teleporter teleporter;
   TextItem text;
   LineItem line;
   WallItem wall;
   PolyWall polyWall;
   Spawn spawn;
   FlagSpawn flagSpawn;
   AsteroidSpawn asteroidSpawn;
   CircleSpawn circleSpawn;
   Case cases[] = {
      {&asteroid, "Shootable asteroid object.  Just like the arcade game.", "Asteroids", "Ast.", "Asteroid"},
      {&circle, "Shootable circle object.  Scary.", "Circles", "Circ.", "Circle"},
      {&testItem, "Bouncy object that floats around and gets in the way.", "TestItems", "Test", "TestItem"},
      {&resource, "Small bouncy object; capture one to activate Engineer module", "Resource Items", "Res.", "ResourceItem"},
      {&flag, "Flag item, used by a variety of game types.", "Flags", "Flag", "Flag"},
      {&goal, "Target area used in a variety of games.", "Goal Zones", "Goal", "Goal"},
      {&loadout, "Area to finalize ship modifications.  Each team should have at least one.", "Loadout Zones", "Loadout",
       "Loadout"},
      {&slip, "Areas of higher than normal inertia.", "Inertia zones", "Inertia", "Inertia"},
      {&speed, "Makes ships go fast in direction of arrow. [P]", "GoFasts", "GoFast", "GoFast"},
      {&teleporter, "Teleports ships from one place to another. [T]", "Teleporters", "Teleport", "Teleport"},
      {&text, "Draws a bit of text on the map.  Visible only to team, or to all if neutral.", "Text Items", "TextItem",
       "Text"},
      {&line, "Draws a line on the map.  Visible only to team, or to all if neutral.", "Line Items", "LineItem", "Line"},
      {&wall, "Walls define the general form of your level.", "Walls", "Wall", "Wall"},
      {&polyWall, "Polygonal wall item lets you be creative with your wall design.", "PolyWalls", "PolyWall", "PolyWall"},
      {&spawn, "Location where ships start.  At least one per team is required. [G]", "Spawn Points", "Spawn", "Spawn"},
      {&flagSpawn, "Location where flags (or balls in Soccer) spawn after capture.", "Flag Spawn points", "FlagSpawn",
       "FlagSpawn"},
      {&asteroidSpawn, "Periodically spawns a new asteroid.", "Asteroid Spawn Points", "ASP", "AsteroidSpawn"},
      {&circleSpawn, "Periodically spawns a new circle.", "Circle Spawn Points", "CSP", "CircleSpawn"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.screen);
      EXPECT_STREQ(c.object->getEditorHelpString(), c.help);
      EXPECT_STREQ(c.object->getPrettyNamePlural(), c.plural);
      EXPECT_STREQ(c.object->getOnDockName(), c.dock);
      EXPECT_STREQ(c.object->getOnScreenName(), c.screen);
   }
   Worm worm;
   EXPECT_STREQ(worm.getOnScreenName(), "Worm");
   // A zone made without a level line has the same speed of 2000 that the reader gives when the
   // line names none.
   EXPECT_EQ(speed.getAttributeString(), "Speed: 2000; Snap: No");
   EXPECT_EQ(wall.getAttributeString(), "Width: 50");
   EXPECT_EQ(asteroid.getAttributeString(), "Size: 3");
}

TEST(LevelItems, TextSizeFollowsItsLineAndItsExtentItsWidth)
{
   TextItem text;
   text.setText("Hi");
   text.setVert(0, Point(0, 0));
   // 0.008333334 is 1/120, so this is the width of the text per unit of size; at size 50 the text
   // is width * 50 long.
   F32 width = StrokeFont::getStringWidth(120, "Hi") * 0.008333334f;
   text.setVert(1, Point(width * 50, 0));
   // Works back from the distance between the two vertices to the size at which the text fills it,
   // here 50.
   text.fitSize();
   EXPECT_NEAR(text.getSize(), 50, 0.01);
   // The extent covers the drawn text: 1.05 times its width along the line.
   const Rect &extent = text.getExtent();
   // The text starts at x = 0, so max.x is the covered length itself.
   EXPECT_NEAR(extent.max.x, 1.05f * StrokeFont::getStringWidth(text.getSize(), "Hi"), 0.01);
   // At size 50 the height is 1.35 * 50 = 67.5.
   EXPECT_NEAR(extent.getHeight(), 1.35f * text.getSize(), 0.01);

   text.setVert(1, Point(1, 0));   // far too short: the smallest size
   text.fitSize();
   EXPECT_EQ(text.getSize(), 10);
   // Far too long for the text: the size stops at 255, the same limit that holds for the size word
   // of a level line.
   text.setVert(1, Point(100000, 0));
   text.fitSize();
   EXPECT_EQ(text.getSize(), 255);
}
