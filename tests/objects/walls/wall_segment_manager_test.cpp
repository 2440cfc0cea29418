// The wall-segment manager of an editor database: segments per wall, the merged outline, the
// selected outline, and the re-snapping of the items that stand on a wall that changes.
#include "objects/LevelItemsTestGame.h"

#include "objects/walls/WallMountable.h"
#include "objects/walls/WallSegmentManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;

namespace {

/// A turret or projector standing on a wall: it snaps to the nearest segment of the manager's
/// database and counts its snaps.
class FakeMountedItem : public GameObject, public WallMountable {
public:
   FakeMountedItem(U8 type, const Point &pos)
   {
      // The type is set per instance, so that this one class can stand in for both a turret and a
      // force field projector.
      setObjectTypeNumber(type);
      setNewGeometry(GeomPoint);
      setPos(pos);
   }
   WallSegment *getMountSegment() const override { return mMount; }
   WallSegment *getEndSegment() const override { return nullptr; }
   Point mountToWall(const Point &pos, GridDatabase *edges, GridDatabase *segments) override
   {
      (void)edges;
      snaps++;
      Vector<DatabaseObject *> found;
      // The first segment found is taken, whatever its distance. That is enough while the walls
      // lie far apart, as at y = 0 and y = 500 below; with none in reach the mount becomes null.
      segments->findObjects(WallSegmentType, found, Rect(pos, 20));
      mMount = found.empty() ? nullptr : static_cast<WallSegment *>(found[0]);
      // The position goes back unchanged, so an item stays where a test put it even when its wall
      // moves.
      return pos;
   }
   void findForceFieldEnd() override { beamRecomputed++; }

   int snaps = 0;
   int beamRecomputed = 0;

private:
   // Not owned: it points at a segment from the searched database, so it holds good only until
   // that wall's segments are rebuilt, and mountToWall must then run again.
   WallSegment *mMount = nullptr;
};

class WallSegmentManagerTest : public ::testing::Test {
protected:
   GameSettings settings;
   LevelItemsTestGame editor{&settings, false, true};
   GridDatabase database{true};
   // Members initialise in declaration order, so the database has to stay above this line.
   WallSegmentManager *manager = WallSegmentManager::of(&database);

   ~WallSegmentManagerTest() override
   {
      // The editor database is not the game's: free what the level put there.
      while(database.getObjectCount() > 0) {
         // Taking the last object each time lets the loop end once removal has brought the count
         // to zero. Game objects go through the game's own destroy call, other database objects
         // through plain delete.
         DatabaseObject *object = database.getObjectByIndex(database.getObjectCount() - 1);
         object->removeFromDatabase();
         if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
            Game::destroyObject(gameObject);
         else
            delete object;
      }
   }

   void load(const std::string &lines)
   {
      // The grid size multiplies level coordinates by ten: a wall point written as 10 0 lands at
      // (100, 0). Widths are not scaled.
      editor.parseLevelLines("GameType\nGridSize 10\n" + lines, &database, true, "editor");
      manager->recomputeAllWallGeometry(&database);
   }
   std::vector<WallItem *> walls() { return objectsOfType<WallItem>(&database, WallItemType); }
   size_t segmentsOf(S32 owner)
   {
      // A segment carries the serial id of its wall, which is how the segments of one wall are
      // told from the others.
      return size_t(std::count_if(manager->getWallSegments().begin(), manager->getWallSegments().end(),
                                  [owner](WallSegment *s) { return s->getOwner() == owner; }));
   }
};

}  // namespace

TEST_F(WallSegmentManagerTest, OnlyWallFlaggedDatabasesOwnAManager)
{
   ASSERT_NE(manager, nullptr);
   GridDatabase plain;
   EXPECT_EQ(WallSegmentManager::of(&plain), nullptr);
   EXPECT_EQ(WallSegmentManager::of(nullptr), nullptr);
}

TEST_F(WallSegmentManagerTest, ThreePointWallGivesTwoSegmentsAndTheirExtent)
{
   load("BarrierMaker 50 0 0 10 0 10 10\n");
   ASSERT_EQ(walls().size(), 1u);
   WallItem *wall = walls()[0];
   ASSERT_EQ(manager->getWallSegments().size(), 2u);
   Rect extent = manager->getWallSegments()[0]->getExtent();
   extent.unionRect(manager->getWallSegments()[1]->getExtent());
   EXPECT_EQ(wall->getExtent(), extent);
   // At width 50 the first segment covers y -25 to 25 from x = 0, and the second covers x 75 to
   // 125 down to y = 100.
   EXPECT_EQ(extent, Rect(Point(0, -25), Point(125, 100)));
   // The segments meet at the corner (the first reaches 24.99 past it), so the outline is one
   // ring around the L, with the 0.01 steps where the rectangles overlap.
   EXPECT_EQ(manager->getWallEdgePoints().size(), 16u);
   // Edge points come in pairs, two per edge, so 16 points make 8 edges: the six sides of the L
   // plus two for the tiny step at its outer corner.
   EXPECT_EQ(manager->getWallEdges().size(), 8u);
}

TEST_F(WallSegmentManagerTest, OverlappingWallsShareOneOutlineWithoutInnerEdges)
{
   // After scaling, the pieces span x 0 to 100, 50 to 150 and 140 to 200, all between y -10 and
   // 10, so each overlaps the next.
   load("BarrierMaker 20 0 0 10 0\nBarrierMaker 20 5 0 15 0\nPolyWall 14 -1 20 -1 20 1 14 1\n");
   EXPECT_EQ(manager->getWallSegments().size(), 3u);
   // One rectangle from x = 0 to 200, 20 high: four edges, none inside it.
   ASSERT_EQ(manager->getWallEdgePoints().size(), 8u);
   for(const Point &p : manager->getWallEdgePoints()) {
      EXPECT_TRUE(p.x == 0 || p.x == 200) << p.x;
      EXPECT_TRUE(p.y == -10 || p.y == 10) << p.y;
   }
   EXPECT_EQ(manager->getWallEdgeDatabase()->getObjectCount(), 4);
}

TEST_F(WallSegmentManagerTest, SelectedOutlineFollowsTheSelection)
{
   load("BarrierMaker 20 0 0 10 0\nBarrierMaker 20 0 50 10 50\n");
   manager->rebuildSelectedOutline();
   EXPECT_TRUE(manager->getSelectedWallEdgePoints().empty());

   walls()[0]->setSelected(true);
   manager->rebuildSelectedOutline();
   // One straight wall is a plain rectangle: four edges, eight points.
   EXPECT_EQ(manager->getSelectedWallEdgePoints().size(), 8u);

   walls()[0]->setSelected(false);
   manager->rebuildSelectedOutline();
   EXPECT_TRUE(manager->getSelectedWallEdgePoints().empty());
}

TEST_F(WallSegmentManagerTest, MovingAWallResnapsOnlyTheItemsStandingOnIt)
{
   load("BarrierMaker 20 0 0 10 0\nBarrierMaker 20 0 50 10 50\n");
   std::vector<WallItem *> all = walls();
   // Sorted by height so that all[0] is surely the wall at y = 0, whatever order the database
   // lists them in.
   std::sort(all.begin(), all.end(), [](WallItem *a, WallItem *b) { return a->getVert(0).y < b->getVert(0).y; });
   FakeMountedItem onFirst(TurretType, Point(50, 10));
   FakeMountedItem onSecond(ForceFieldProjectorType, Point(50, 510));
   onFirst.addToGame(&editor, &database);
   onSecond.addToGame(&editor, &database);
   // The items live on the stack, while the fixture's destructor destroys whatever is still in the
   // database. Declared after them, this guard takes them out first, even when an ASSERT returns
   // early.
   struct Leave {
      FakeMountedItem &a, &b;
      ~Leave() { a.removeFromGame(), b.removeFromGame(); }
   } leave{onFirst, onSecond};
   manager->snapAllEngineeredItems(&database);
   ASSERT_NE(onFirst.getMountSegment(), nullptr);
   ASSERT_NE(onSecond.getMountSegment(), nullptr);
   EXPECT_EQ(onFirst.getMountSegment()->getOwner(), all[0]->getSerialId());
   // The first snapping has already counted, so start again from zero. The beam counts are not
   // reset, so the checks below cover that call too.
   onFirst.snaps = onSecond.snaps = 0;

   // Drag the first wall a little: its segments are rebuilt and its turret snaps again.
   all[0]->offset(Point(0, 5));
   all[0]->onGeomChanged();
   EXPECT_EQ(onFirst.snaps, 2) << "once when the wall's segments are rebuilt, once when the change finishes";
   EXPECT_EQ(onSecond.snaps, 0);
   EXPECT_EQ(onSecond.beamRecomputed, 1) << "a projector's beam follows every wall change";
   EXPECT_EQ(onFirst.beamRecomputed, 0);
   ASSERT_NE(onFirst.getMountSegment(), nullptr);
   EXPECT_EQ(onFirst.getMountSegment()->getOwner(), all[0]->getSerialId());
   // Still one segment: the rebuild replaces the old one instead of adding to it.
   EXPECT_EQ(segmentsOf(all[0]->getSerialId()), 1u);
   EXPECT_EQ(segmentsOf(all[1]->getSerialId()), 1u);
}

TEST_F(WallSegmentManagerTest, DeletingAWallsSegmentsAndClearingTheManager)
{
   load("BarrierMaker 20 0 0 10 0 10 10\nPolyWall 20 20 30 20 30 30\n");
   EXPECT_EQ(manager->getWallSegments().size(), 3u);
   EXPECT_EQ(manager->getWallSegmentDatabase()->getObjectCount(), 3);
   // The bent wall's two segments share one serial id and go together, leaving the polygon's
   // single segment.
   manager->deleteSegments(walls()[0]->getSerialId());
   EXPECT_EQ(manager->getWallSegments().size(), 1u);
   EXPECT_EQ(manager->getWallSegmentDatabase()->getObjectCount(), 1);

   manager->clear();
   EXPECT_TRUE(manager->getWallSegments().empty());
   EXPECT_TRUE(manager->getWallEdgePoints().empty());
   EXPECT_EQ(manager->getWallSegmentDatabase()->getObjectCount(), 0);
   EXPECT_EQ(manager->getWallEdgeDatabase()->getObjectCount(), 0);
}
