/*
 * Checks the geometry of the editor's dock with plain numbers, without a game, a level or a
 * screen. The layout gives slots in a fixed order for a canvas width and a game type, and the
 * tests read class names and positions from it. The hit test takes positions and outlines as lists
 * with matching indices and answers with an index, or -1 for a miss. The functions are called on
 * the class with their whole input as arguments, so no test depends on another.
 */
#include "editor/EditorDock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Orv;

TEST(EditorDock, LayoutRowsAndColumn)
{
   const std::vector<DockSlot> dock = EditorDock::layout(800, GameTypeId::VexmatchGame);
   ASSERT_EQ(18u, dock.size());
   std::set<float> rows;
   for(const DockSlot &s : dock) {
      rows.insert(s.pos.y);
      // The column is 40 pixels in from the right edge, 800 - 40 = 760; a slot of a pair may be 10
      // to either side, and the last 0.001 is for rounding.
      EXPECT_NEAR(760, s.pos.x, 10.001) << s.className;
   }
   // Slots at the same height count once in the set: 18 slots on 15 rows, so some rows are shared.
   EXPECT_EQ(15u, rows.size());
   EXPECT_EQ(35, *rows.begin());
   EXPECT_EQ(495, *rows.rbegin());
   EXPECT_STREQ("RepairItem", dock.front().className);
   EXPECT_STREQ("PolyWall", dock.back().className);
   // A pair stands 10 pixels either side of the middle.
   EXPECT_STREQ("Mine", dock[9].className);
   EXPECT_EQ(750, dock[9].pos.x);
   EXPECT_STREQ("SpyBug", dock[10].className);
   EXPECT_EQ(770, dock[10].pos.x);
   // A wider canvas moves the column with the right edge.
   EXPECT_EQ(1024 - 40, EditorDock::layout(1024, GameTypeId::CTFGame)[0].pos.x);
}

TEST(EditorDock, GameTypeChoosesFlagAndGoalRows)
{
   struct Case {
      GameTypeId type;
      const char *at280;
      const char *at470;
   };
   const Case cases[] = {
      {GameTypeId::SoccerGame, "SoccerBallItem", "GoalZone"},
      {GameTypeId::NexusGame, "FlagItem", "NexusObject"},
      {GameTypeId::CoreGame, "CoreItem", "GoalZone"},
      {GameTypeId::CTFGame, "FlagItem", "GoalZone"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(int(c.type));
      std::string at280, at470;
      // Names found on a row are joined, so a second slot on the same row would spoil the
      // comparison as much as a wrong one.
      for(const DockSlot &s : EditorDock::layout(800, c.type)) {
         if(s.pos.y == 280)
            at280 += s.className;
         if(s.pos.y == 470)
            at470 += s.className;
      }
      EXPECT_EQ(c.at280, at280);
      EXPECT_EQ(c.at470, at470);
   }
}

TEST(EditorDock, HitTests)
{
   const std::vector<Point> positions = {Point(760, 35), Point(760, 70), Point(750, 350), Point(770, 350)};
   // The wall template's outline: a square around (760, 495).
   const std::vector<std::vector<Point>> outlines = {
      {}, {}, {}, {}, {Point(740, 480), Point(780, 480), Point(780, 510), Point(740, 510)}};
   // The wall's position is its first corner, (740, 480), and it has index 4 in both lists. The
   // templates with an empty outline are hit by distance.
   std::vector<Point> withWall = positions;
   withWall.push_back(Point(740, 480));
   struct Case {
      const char *name;
      Point mouse;
      int hit;
   };
   // The reach is 8 pixels on either axis. The middle of a pair is 10 from both, so it hits
   // neither; (766, 352) is 4 and 2 from the right one. (765, 500) is far from the wall's corner
   // but inside its outline.
   const Case cases[] = {
      {"on the centre", Point(760, 35), 0},
      {"8 right and 8 below", Point(768, 43), 0},
      {"9 right", Point(769, 35), -1},
      {"9 below", Point(760, 79), -1},
      {"8 left and 8 above", Point(752, 62), 1},
      {"between a pair: neither", Point(760, 350), -1},
      {"the right one of a pair", Point(766, 352), 3},
      {"inside the wall outline", Point(765, 500), 4},
      {"nowhere", Point(400, 300), -1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.hit, EditorDock::findHit(c.mouse, withWall, outlines));
   }
   // Where two templates are both close enough, the later one is taken.
   EXPECT_EQ(1, EditorDock::findHit(Point(103, 100), {Point(100, 100), Point(105, 100)}, {}));
}

// On an 800 by 600 canvas the dock spans x 735 to 785, which is 25 either side of 760, and y 15 to
// 585. The edges themselves count as on the dock.
TEST(EditorDock, MouseOnDockBoundsIncluded)
{
   struct Case {
      Point mouse;
      bool on;
   };
   const Case cases[] = {
      {Point(735, 300), true}, {Point(785, 300), true}, {Point(734.9f, 300), false}, {Point(785.1f, 300), false},
      {Point(760, 15), true},  {Point(760, 585), true}, {Point(760, 14), false},     {Point(760, 586), false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.mouse.x) + "," + std::to_string(c.mouse.y));
      EXPECT_EQ(c.on, EditorDock::isMouseOnDock(c.mouse, 800, 600));
   }
}
