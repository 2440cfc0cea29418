// Engineered items in the level editor: they snap to the walls' outline (the wall-segment
// manager's edges and segments), follow the wall they stand on, and a projector's beam ends on the
// opposite wall; rebuilding every segment leaves no item holding a deleted one.
#include "objects/LevelItemsTestGame.h"

#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/walls/WallSegmentManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;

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

   while(database.getObjectCount() > 0) {
      DatabaseObject *object = database.getObjectByIndex(database.getObjectCount() - 1);
      object->removeFromDatabase();
      if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
         Game::destroyObject(gameObject);
      else
         delete object;
   }
}
