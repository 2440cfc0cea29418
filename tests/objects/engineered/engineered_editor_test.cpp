// Engineered items in the level editor: they snap to the walls' outline (the wall-segment
// manager's edges and segments), follow the wall they stand on, and a projector's beam ends on the
// opposite wall; rebuilding every segment leaves no item holding a deleted one. Where an item
// stands: on the outside of its wall facing out, in the game one unit off it, the same however
// often the editor mounts it again and whichever way round the wall's points run.
#include "objects/LevelItemsTestGame.h"

#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/walls/WallSegmentManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;

namespace {

void destroyAll(GridDatabase &database)
{
   while(database.getObjectCount() > 0) {
      DatabaseObject *object = database.getObjectByIndex(database.getObjectCount() - 1);
      object->removeFromDatabase();
      if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
         Game::destroyObject(gameObject);
      else
         delete object;
   }
}

EngineeredItem *onlyItem(GridDatabase *database)
{
   Vector<DatabaseObject *> found;
   database->findObjects(isEngineeredType, found);
   return found.size() == 1 ? dynamic_cast<EngineeredItem *>(found[0]) : nullptr;
}

std::string text(const Point &p)
{
   char buffer[64];
   snprintf(buffer, sizeof buffer, "(%.9g, %.9g)", double(p.x), double(p.y));
   return buffer;
}

}  // namespace

// In the editor, items snap to the walls' outline (wall-segment manager) and follow their wall.
TEST(EngineeredEditor, ItemsSnapToWallsAndFollowThem)
{
   GameSettings settings;
   LevelItemsTestGame editor(&settings, false, true);
   GridDatabase database(true);
   WallSegmentManager *manager = WallSegmentManager::of(&database);
   ASSERT_NE(manager, nullptr);
   editor.parseLevelLines("GameType\nGridSize 10\n"
                          "PolyWall 10 -10 20 -10 20 10 10 10\n"
                          "PolyWall -60 -10 -50 -10 -50 10 -60 10\n"
                          "Turret 0 9 5\n"
                          "ForceFieldProjector 1 9 -5\n",
                          &database, true, "editor");
   manager->recomputeAllWallGeometry(&database);
   manager->snapAllEngineeredItems(&database);

   std::vector<Turret *> turrets = objectsOfType<Turret>(&database, TurretType);
   std::vector<ForceFieldProjector *> projectors =
      objectsOfType<ForceFieldProjector>(&database, ForceFieldProjectorType);
   ASSERT_EQ(turrets.size(), 1u);
   ASSERT_EQ(projectors.size(), 1u);
   Turret *turret = turrets[0];
   ForceFieldProjector *projector = projectors[0];
   EXPECT_TRUE(turret->isSnapped());
   EXPECT_EQ(turret->getPos(), Point(100, 50));
   EXPECT_EQ(turret->getAnchorNormal(), Point(-1, 0));
   ASSERT_NE(turret->getMountSegment(), nullptr);
   EXPECT_EQ(turret->getEditorSelectionOffset(1), Point(-20, 0));
   EXPECT_NEAR(std::cos(turret->getAimAngle()), -1, 1e-6) << "aimed along the normal";

   // The projector's beam reaches the other wall; its extent takes the beam in.
   EXPECT_TRUE(projector->isSnapped());
   EXPECT_EQ(projector->getPos(), Point(100, -50));
   projector->findForceFieldEnd();
   EXPECT_EQ(projector->getForceFieldEnd(), Point(-500, -50));
   ASSERT_NE(projector->getEndSegment(), nullptr);
   EXPECT_LE(projector->getExtent().min.x, -500);
   EXPECT_EQ(projector->getEditorSelectionOffset(1), Point(-5, 0));

   // Every segment made anew (the items' segments deleted first) leaves no stale mount behind.
   manager->recomputeAllWallGeometry(&database);
   EXPECT_EQ(turret->getMountSegment(), nullptr);
   manager->snapAllEngineeredItems(&database);
   ASSERT_NE(turret->getMountSegment(), nullptr);

   // The wall moves: the items on it follow.
   std::vector<PolyWall *> walls = objectsOfType<PolyWall>(&database, PolyWallType);
   PolyWall *near = walls[0]->getVert(0).x > 0 ? walls[0] : walls[1];
   near->offset(Point(30, 0));
   manager->onWallGeomChanged(&database, near, false, near->getSerialId(), false);
   EXPECT_LT(turret->getPos().distanceTo(Point(130, 50)), 0.01f);
   EXPECT_LT(projector->getPos().distanceTo(Point(130, -50)), 0.01f);
   EXPECT_LT(projector->getForceFieldEnd().distanceTo(Point(-500, -50)), 0.01f);

   // Far from any wall an item does not snap and stays.
   Turret loose(0, Point(1000, 1000), Point(1, 0));
   EXPECT_EQ(loose.mountToWall(Point(1000, 1000), manager->getWallEdgeDatabase(), manager->getWallSegmentDatabase()),
             Point(1000, 1000));
   EXPECT_FALSE(loose.isSnapped());
   EXPECT_EQ(loose.getEditorSelectionOffset(1), Point(0, 0));

   destroyAll(database);
}

// Grid 100. The square's left side is x = 100; the line wall's upright piece runs from x 980 to
// 1020 (width 40); the triangle's long side is y = x, the outside above it.
TEST(EngineeredEditor, ItemsStandOutsideTheirWallFacingOutAndStayThere)
{
   const float h = std::sqrt(0.5f);
   struct Case {
      const char *what;
      const char *lines;
      Point anchor;  // where the editor stands it (the rays start 0.1 behind the point: from a
      Point normal;  // point that near its wall a slanting one may find it up to 0.06 aside)
   } cases[] = {
      {"beside the left side", "PolyWall 1 1 3 1 3 3 1 3\nTurret 0 0.9 2\n", Point(100, 200), Point(-1, 0)},
      {"the square's points the other way round", "PolyWall 1 1 1 3 3 3 3 1\nTurret 0 0.9 2\n", Point(100, 200),
       Point(-1, 0)},
      {"on the side (as the editor saves it)", "PolyWall 1 1 3 1 3 3 1 3\nTurret 0 1 2\n", Point(100, 200),
       Point(-1, 0)},
      {"0.05 outside", "PolyWall 1 1 3 1 3 3 1 3\nTurret 0 0.9995 2\n", Point(100, 200), Point(-1, 0)},
      {"0.05 inside", "PolyWall 1 1 3 1 3 3 1 3\nTurret 0 1.0005 2\n", Point(100, 200), Point(-1, 0)},
      {"20 inside: on the nearest side, facing out", "PolyWall 1 1 3 1 3 3 1 3\nTurret 0 1.2 2\n", Point(100, 200),
       Point(-1, 0)},
      {"a projector on the right side", "PolyWall 1 1 3 1 3 3 1 3\nForceFieldProjector 0 3 2.5\n", Point(300, 250),
       Point(1, 0)},
      {"on a line wall's middle line: the first side found", "BarrierMaker 40 0 0 10 0 10 10\nTurret 1 10 2\n",
       Point(1020, 200), Point(1, 0)},
      {"on a line wall's side", "BarrierMaker 40 0 0 10 0 10 10\nTurret 1 9.8 2\n", Point(980, 200), Point(-1, 0)},
      {"a slanting side", "PolyWall 0 0 4 0 4 4\nTurret 0 1.5 2.5\n", Point(200, 200), Point(-h, h)},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      const std::string level = std::string("GameType\nGridSize 100\n") + c.lines;
      GameSettings settings;

      // The game: one unit out from the anchor along the normal.
      {
         LevelItemsTestGame server(&settings, true, false);
         server.parseLevelLines(level, server.getGameObjDatabase(), true, "server");
         EngineeredItem *item = onlyItem(server.getGameObjDatabase());
         ASSERT_NE(item, nullptr);
         EXPECT_LT(item->getAnchorNormal().distanceTo(c.normal), 1e-6f) << text(item->getAnchorNormal());
         EXPECT_LT(item->getPos().distanceTo(c.anchor + c.normal), 0.1f) << text(item->getPos());
         destroyAll(*server.getGameObjDatabase());
      }

      // The editor: on the anchor, the normal facing out; mounted again and again, nothing moves
      // by as much as a bit.
      LevelItemsTestGame editor(&settings, false, true);
      GridDatabase database(true);
      WallSegmentManager *manager = WallSegmentManager::of(&database);
      editor.parseLevelLines(level, &database, true, "editor");
      manager->recomputeAllWallGeometry(&database);
      manager->snapAllEngineeredItems(&database);
      EngineeredItem *item = onlyItem(&database);
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(item->isSnapped());
      EXPECT_LT(item->getPos().distanceTo(c.anchor), 0.1f) << text(item->getPos());
      EXPECT_LT(item->getAnchorNormal().distanceTo(c.normal), 1e-6f) << text(item->getAnchorNormal());
      const Point pos = item->getPos(), normal = item->getAnchorNormal();
      Vector<DatabaseObject *> walls;
      database.findObjects(isWallType, walls);
      ASSERT_EQ(walls.size(), 1u);
      EditorObject *wall = dynamic_cast<EditorObject *>(walls[0]);
      for(int i = 0; i < 5; i++) {
         manager->recomputeAllWallGeometry(&database);
         manager->snapAllEngineeredItems(&database);
         manager->onWallGeomChanged(&database, wall, false, wall->getSerialId(), false);
         ASSERT_EQ(item->getPos(), pos) << "mount " << i << " " << text(item->getPos());
         ASSERT_EQ(item->getAnchorNormal(), normal) << "mount " << i << " " << text(item->getAnchorNormal());
      }

      // Saved where it stands, the game reads it to the same place as the original line.
      Point saved = item->getPos() / 100;
      char line[128];
      snprintf(line, sizeof line, "%s %d %.9g %.9g\n", item->getNetClassRep()->getClassName(), item->getTeam(),
               double(saved.x), double(saved.y));
      const std::string again = level.substr(0, level.rfind('\n', level.size() - 2) + 1) + line;
      LevelItemsTestGame server(&settings, true, false);
      server.parseLevelLines(again, server.getGameObjDatabase(), true, "server");
      EngineeredItem *read = onlyItem(server.getGameObjDatabase());
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->getAnchorNormal(), normal) << again;
      EXPECT_LT(read->getPos().distanceTo(pos + normal), 1e-3f) << text(read->getPos());
      destroyAll(*server.getGameObjDatabase());
      destroyAll(database);
   }
}
