// The editor's mouse on real level files: a document, its own key-down table and screen metrics,
// and an EditorMouse driven as the input dispatcher drives it (the table shows a button down
// before its press is handled and up before its release). The view is scale 1 at offset 0
// unless a test says otherwise, so canvas and level points are the same.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMouse.h"
#include "objects/engineered/Turret.h"
#include "objects/items/LineItem.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallSegmentManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace Orv;
using namespace TestSupport;

namespace {

typedef std::vector<Point> Verts;
typedef std::set<std::pair<F32, F32>> PointSet;

PointSet pointsOf(const std::vector<Point> &points)
{
   PointSet set;
   for(const Point &p : points)
      set.insert({p.x, p.y});
   return set;
}

class EditorMouseTest : public ::testing::Test {
protected:
   EditorMouseTest() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      document = std::make_unique<EditorDocument>(client.game.get());
      mouse = std::make_unique<EditorMouse>(*document, keys, screen);
   }
   ~EditorMouseTest() override
   {
      mouse.reset();
      document.reset();
   }

   /// Loads the objects (grid size 100 unless the text names one) at scale 1, offset 0.
   void open(const std::string &objects, const std::string &header = "GridSize 100\n")
   {
      std::ofstream(dir.file("m.level"), std::ios::binary) << "GameType 10 8\n"
                                                           << header << "Team Red 1 0 0\n"
                                                           << objects;
      document->setLevelFileName("m");
      ASSERT_TRUE(document->loadLevel(800));
      mouse->reset();
      document->scale = 1;
      document->offset = Point();
   }

   /// The mouse moves to the canvas point (one frame per movement).
   void move(S32 x, S32 y)
   {
      screen.setCanvasMousePos(x, y, 0);
      mouse->mouseMoveHandled = false;
      mouse->onMouseMoved();
   }
   void press(InputCode button)
   {
      keys.setKeyDown(button, true);
      EXPECT_TRUE(mouse->onKeyDown(button));
   }
   void release(InputCode button)
   {
      keys.setKeyDown(button, false);
      EXPECT_TRUE(mouse->onKeyUp(button));
   }
   void click(S32 x, S32 y, InputCode button = MouseLeft)
   {
      move(x, y);
      press(button);
      release(button);
   }
   /// Press at one point, move through the others, release at the last.
   void drag(const std::vector<Point> &path, InputCode button = MouseLeft)
   {
      move(S32(path[0].x), S32(path[0].y));
      press(button);
      for(size_t i = 1; i < path.size(); i++)
         move(S32(path[i].x), S32(path[i].y));
      release(button);
   }

   EditorObject *object(size_t i) { return document->getObjects().at(i); }
   size_t count() { return document->getObjects().size(); }
   static Verts vertsOf(const EditorObject *object)
   {
      Verts verts;
      for(S32 i = 0; i < object->getVertCount(); i++)
         verts.push_back(object->getVert(i));
      return verts;
   }
   template <class T> std::vector<T *> objectsOf()
   {
      std::vector<T *> found;
      for(EditorObject *o : document->getObjects())
         if(T *t = dynamic_cast<T *>(o))
            found.push_back(t);
      return found;
   }
   std::set<S32> selectedSerials()
   {
      std::set<S32> serials;
      for(EditorObject *o : document->getObjects())
         if(o->isSelected())
            serials.insert(o->getSerialId());
      return serials;
   }
   int lastSnapshot() { return document->getUndoRing().getLastSnapshotIndex(); }

   TempDir dir;
   TestClient client;
   KeyState keys;
   ScreenInfo screen;
   std::unique_ptr<EditorDocument> document;
   std::unique_ptr<EditorMouse> mouse;
};

}  // namespace

TEST_F(EditorMouseTest, GridStepFollowsTheScaleAndSnapModeTurnsItOff)
{
   open("", "GridSize 255\n");
   struct Case {
      F32 scale;
      S32 snapMode;
      Point in, expected;
   };
   const Case cases[] = {
      {1, 0, Point(30, 100), Point(25.5f, 102)},    {0.5f, 0, Point(30, 100), Point(25.5f, 102)},
      {0.49f, 0, Point(30, 100), Point(0, 127.5f)}, {0.1f, 0, Point(64, -64), Point(127.5f, -127.5f)},
      {0.1f, 0, Point(63, -63), Point(0, 0)},       {1, 1, Point(30, 100), Point(30, 100)},
      {1, 2, Point(30, 100), Point(30, 100)},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE("scale " + std::to_string(c.scale) + " mode " + std::to_string(c.snapMode) + " at " +
                   std::to_string(c.in.x) + ", " + std::to_string(c.in.y));
      document->scale = c.scale;
      mouse->snapMode = c.snapMode;
      Point snapped = mouse->snapToLevelGrid(c.in);
      EXPECT_NEAR(snapped.x, c.expected.x, 1e-3);
      EXPECT_NEAR(snapped.y, c.expected.y, 1e-3);
   }
}

TEST_F(EditorMouseTest, DraggedItemSnapsToGridAndVerticesByMode)
{
   // A spawn dragged next to another spawn's point (209, 197): the grid point (210, 200) is
   // farther than that point, which wins in modes 0 and 1; mode 2 leaves the point alone.
   struct Case {
      S32 snapMode;
      Point to;
      bool ontoTheOther;
      Point expected;
   };
   const Case cases[] = {
      {0, Point(207, 196), true, Point()},          {1, Point(207, 196), true, Point()},
      {2, Point(207, 196), false, Point(207, 196)}, {0, Point(402, 396), false, Point(400, 400)},
      {1, Point(402, 396), false, Point(402, 396)},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE("mode " + std::to_string(c.snapMode) + " to " + std::to_string(c.to.x) + ", " +
                   std::to_string(c.to.y));
      open("Spawn 0 1 1\nSpawn 0 2.09 1.97\n");
      mouse->snapMode = c.snapMode;
      drag({Point(100, 100), Point(150, 150), c.to});
      Point other = object(1)->getVert(0);
      EXPECT_NEAR(other.x, 209, 1e-3);
      EXPECT_NEAR(other.y, 197, 1e-3);
      EXPECT_EQ(object(0)->getVert(0), c.ontoTheOther ? other : c.expected);
   }
}

TEST_F(EditorMouseTest, RightClickThenLeftClickMakesNoObjectAndNoUndoStep)
{
   open("Spawn 0 1 1\n");
   int before = lastSnapshot();
   click(400, 400, MouseRight);
   EXPECT_TRUE(mouse->creatingWall);
   ASSERT_TRUE(mouse->newWallItem);
   click(400, 400, MouseLeft);
   EXPECT_FALSE(mouse->creatingWall);
   EXPECT_FALSE(mouse->newWallItem);
   EXPECT_EQ(count(), 1u);
   EXPECT_EQ(lastSnapshot(), before);
   EXPECT_FALSE(document->needToSave());
   EXPECT_FALSE(document->undo());
}

TEST_F(EditorMouseTest, RightClicksDrawAWallOrALineThatALeftClickFinishes)
{
   for(bool line : {false, true}) {
      SCOPED_TRACE(line ? "line" : "wall");
      open("Spawn 0 1 1\n");
      keys.setKeyDown(KeyBackquote, line);
      click(401, 302, MouseRight);
      keys.setKeyDown(KeyBackquote, false);
      EXPECT_EQ(mouse->creatingLine, line);
      EXPECT_EQ(mouse->creatingWall, !line);
      move(500, 300);  // drawing: the hover does not change
      click(500, 300, MouseRight);
      click(499, 398, MouseRight);
      click(600, 600, MouseLeft);

      ASSERT_EQ(count(), 2u);
      EditorObject *made = line ? static_cast<EditorObject *>(objectsOf<LineItem>().at(0))
                                : static_cast<EditorObject *>(objectsOf<WallItem>().at(0));
      EXPECT_EQ(line, dynamic_cast<WallItem *>(made) == nullptr);
      EXPECT_EQ(vertsOf(made), (Verts{Point(400, 300), Point(500, 300), Point(500, 400)}));
      EXPECT_TRUE(document->needToSave());
      EXPECT_NE(readFile(dir.file("auto.save")).find(line ? "LineItem" : "BarrierMaker"), std::string::npos);
      ASSERT_TRUE(document->undo());
      EXPECT_EQ(count(), 1u);
      EXPECT_FALSE(document->undo());
   }

   // At most 32 vertices.
   open("");
   for(S32 i = 0; i < 40; i++)
      click(20 + i * 10, 300 + (i % 2) * 50, MouseRight);
   ASSERT_TRUE(mouse->newWallItem);
   EXPECT_EQ(mouse->newWallItem->getVertCount(), 32);
   click(700, 700);
   ASSERT_EQ(count(), 1u);
   EXPECT_EQ(object(0)->getVertCount(), 32);
}

TEST_F(EditorMouseTest, CtrlDragMovesSelectedCopiesAndOneUndoRemovesThem)
{
   open("Spawn 0 1 1\nBarrierMaker 20 3 1 5 1\n");
   document->selectAll();
   keys.setKeyDown(KeyCtrl, true);
   drag({Point(100, 100), Point(120, 130), Point(150, 150)});
   keys.setKeyDown(KeyCtrl, false);

   ASSERT_EQ(count(), 4u);
   std::vector<Spawn *> spawns = objectsOf<Spawn>();
   std::vector<WallItem *> walls = objectsOf<WallItem>();
   ASSERT_EQ(spawns.size(), 2u);
   ASSERT_EQ(walls.size(), 2u);
   for(EditorObject *o : document->getObjects()) {
      bool isCopy = o->getVert(0) != Point(100, 100) && o->getVert(0) != Point(300, 100);
      SCOPED_TRACE(isCopy ? "copy" : "original");
      EXPECT_EQ(o->isSelected(), isCopy);
   }
   EXPECT_EQ(pointsOf({spawns[0]->getVert(0), spawns[1]->getVert(0)}), pointsOf({Point(100, 100), Point(150, 150)}));
   EXPECT_EQ(pointsOf({walls[0]->getVert(0), walls[1]->getVert(0)}), pointsOf({Point(300, 100), Point(350, 150)}));
   EXPECT_FALSE(mouse->copiesMadeThisDrag);
   EXPECT_TRUE(document->needToSave());
   // Each wall, copy included, has its segments (what is drawn and what ships collide with).
   std::set<S32> owners;
   for(WallSegment *segment : WallSegmentManager::of(document->getLevelDatabase())->getWallSegments())
      owners.insert(segment->getOwner());
   EXPECT_EQ(owners, (std::set<S32>{walls[0]->getSerialId(), walls[1]->getSerialId()}));

   ASSERT_TRUE(document->undo());
   ASSERT_EQ(count(), 2u);
   EXPECT_EQ(objectsOf<Spawn>().at(0)->getVert(0), Point(100, 100));
   EXPECT_EQ(vertsOf(objectsOf<WallItem>().at(0)), (Verts{Point(300, 100), Point(500, 100)}));
   EXPECT_FALSE(document->needToSave());
   EXPECT_FALSE(document->undo());

   // Copies put down where the originals are are still a change of one undo step.
   document->selectAll();
   keys.setKeyDown(KeyCtrl, true);
   drag({Point(100, 100), Point(102, 101)});
   keys.setKeyDown(KeyCtrl, false);
   EXPECT_EQ(count(), 4u);
   EXPECT_TRUE(document->needToSave());
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(count(), 2u);
}

TEST_F(EditorMouseTest, BoxSelectsTheSameObjectsWhicheverWayItIsDrawn)
{
   // Inside: two spawns and a wall whose end lies on the border; a wall with one end outside is
   // not taken.
   open("Spawn 0 1.5 1.5\nBarrierMaker 20 1 1 3 1\nBarrierMaker 20 2.5 2 5 2\nSpawn 0 2.5 3.25\n");
   std::set<S32> expected;
   for(EditorObject *o : document->getObjects()) {
      Verts v = vertsOf(o);
      if(v == Verts{Point(150, 150)} || v == Verts{Point(100, 100), Point(300, 100)} || v == Verts{Point(250, 325)})
         expected.insert(o->getSerialId());
   }
   ASSERT_EQ(expected.size(), 3u);

   const std::pair<Point, Point> boxes[] = {
      {Point(80, 80), Point(300, 330)},
      {Point(300, 330), Point(80, 80)},
      {Point(300, 80), Point(80, 330)},
      {Point(80, 330), Point(300, 80)},
   };
   for(const auto &box : boxes) {
      SCOPED_TRACE(std::to_string(box.first.x) + ", " + std::to_string(box.first.y) + " to " +
                   std::to_string(box.second.x) + ", " + std::to_string(box.second.y));
      document->unselectAll();
      drag({box.first, Point(200, 250), box.second});
      EXPECT_FALSE(mouse->dragSelecting);
      EXPECT_EQ(selectedSerials(), expected);
      EXPECT_FALSE(document->needToSave());
   }

   // Shift on empty space: a box that keeps the selection; Shift on an object toggles it.
   keys.setKeyDown(KeyShift, true);
   drag({Point(520, 220), Point(300, 200), Point(180, 185)});
   EXPECT_EQ(selectedSerials().size(), 4u);
   click(150, 150);
   EXPECT_EQ(selectedSerials().size(), 3u);
   keys.setKeyDown(KeyShift, false);
   click(700, 500);  // empty space without Shift clears it
   EXPECT_TRUE(selectedSerials().empty());
}

TEST_F(EditorMouseTest, DragFromTheDockPlacesAnItemAsOneUndoStep)
{
   open("BarrierMaker 20 1 1 3 1\n");
   move(760, 70);  // the spawn template
   ASSERT_TRUE(document->dockHoverItem);
   ASSERT_TRUE(dynamic_cast<Spawn *>(document->dockHoverItem));
   press(MouseLeft);
   EXPECT_EQ(mouse->dockItemGrabbed, document->dockHoverItem);
   EXPECT_EQ(getCurrentCursor(), CursorKind::MoveCross);
   move(500, 300);
   move(401, 302);
   EXPECT_EQ(getCurrentCursor(), CursorKind::MoveCross);
   release(MouseLeft);
   EXPECT_EQ(getCurrentCursor(), CursorKind::Arrow);

   ASSERT_EQ(objectsOf<Spawn>().size(), 1u);
   Spawn *spawn = objectsOf<Spawn>()[0];
   EXPECT_EQ(spawn->getVert(0), Point(400, 300));
   EXPECT_TRUE(spawn->isSelected());
   EXPECT_FALSE(spawn->isDockItem());
   EXPECT_TRUE(document->needToSave());
   EXPECT_NE(readFile(dir.file("auto.save")).find("Spawn 0 4 3"), std::string::npos);
   ASSERT_TRUE(document->undo());
   EXPECT_TRUE(objectsOf<Spawn>().empty());
   EXPECT_FALSE(document->undo());

   // A template taken out and put down where it was taken out of the dock (no movement after
   // the first) is still one undo step.
   move(760, 70);
   press(MouseLeft);
   move(300, 400);
   release(MouseLeft);
   ASSERT_EQ(objectsOf<Spawn>().size(), 1u);
   ASSERT_TRUE(document->undo());
   EXPECT_TRUE(objectsOf<Spawn>().empty());

   // A click on the dock without movement places nothing.
   click(760, 70);
   EXPECT_TRUE(objectsOf<Spawn>().empty());
   EXPECT_FALSE(document->undo());
}

TEST_F(EditorMouseTest, ObjectsDroppedOnTheDockAreDeleted)
{
   open("Spawn 0 1 1\nBarrierMaker 20 3 1 5 1\n");
   document->selectAll();
   drag({Point(100, 100), Point(400, 300), Point(760, 300)});
   EXPECT_EQ(count(), 0u);
   EXPECT_EQ(document->dragItem, nullptr);
   EXPECT_TRUE(document->needToSave());
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(count(), 2u);
   EXPECT_EQ(objectsOf<Spawn>().at(0)->getVert(0), Point(100, 100));
}

TEST_F(EditorMouseTest, PressesAndDragsThatChangeNothingLeaveNoUndoStep)
{
   open("Spawn 0 1 1\nBarrierMaker 20 3 1 5 1\n");
   int before = lastSnapshot();

   click(100, 100);  // selects, no change
   EXPECT_TRUE(object(0)->isSelected());
   click(100, 100);                                           // press on the selected spawn, release without moving
   drag({Point(100, 100), Point(102, 101), Point(103, 98)});  // snaps back onto (100, 100)
   EXPECT_EQ(object(0)->getVert(0), Point(100, 100));
   EXPECT_FALSE(document->dragging);
   EXPECT_EQ(lastSnapshot(), before);
   EXPECT_FALSE(document->needToSave());
   EXPECT_FALSE(document->undo());

   // A real move is one step.
   drag({Point(100, 100), Point(200, 200)});
   EXPECT_EQ(object(0)->getVert(0), Point(200, 200));
   EXPECT_EQ(lastSnapshot(), before + 1);
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(objectsOf<Spawn>().at(0)->getVert(0), Point(100, 100));
}

TEST_F(EditorMouseTest, RightPressOnAnEdgeInsertsAVertexThatTheSameDragMoves)
{
   open("BarrierMaker 20 1 1 3 1\n");
   int before = lastSnapshot();
   move(203, 102);
   ASSERT_EQ(document->hoverItem, object(0));
   ASSERT_EQ(document->hoverEdge, 0);
   press(MouseRight);
   EXPECT_EQ(vertsOf(object(0)), (Verts{Point(100, 100), Point(200, 100), Point(300, 100)}));
   EXPECT_TRUE(object(0)->vertSelected(1));
   move(230, 180);
   move(200, 150);
   release(MouseRight);
   EXPECT_EQ(vertsOf(object(0)), (Verts{Point(100, 100), Point(200, 150), Point(300, 100)}));
   EXPECT_FALSE(mouse->creatingWall);
   EXPECT_EQ(lastSnapshot(), before + 1);
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(vertsOf(objectsOf<WallItem>().at(0)), (Verts{Point(100, 100), Point(300, 100)}));
   EXPECT_FALSE(document->undo());

   // Inserted and released without moving: the insertion stays one undo step.
   move(153, 101);
   press(MouseRight);
   release(MouseRight);
   EXPECT_EQ(vertsOf(object(0)), (Verts{Point(100, 100), Point(150, 100), Point(300, 100)}));
   EXPECT_TRUE(document->needToSave());
   EXPECT_NE(readFile(dir.file("auto.save")).find("BarrierMaker 20 1 1 1.5 1 3 1"), std::string::npos);
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(objectsOf<WallItem>().at(0)->getVertCount(), 2);
}

TEST_F(EditorMouseTest, MiddleButtonPansAndAClickTogglesThePanArrow)
{
   open("Spawn 0 1 1\n");
   document->selectAll();
   drag({Point(400, 300), Point(420, 310), Point(450, 320)}, MouseMiddle);
   EXPECT_EQ(document->offset, Point(50, 20));
   EXPECT_FALSE(mouse->showPanArrow);
   EXPECT_EQ(objectsOf<Spawn>().at(0)->getVert(0), Point(100, 100));  // nothing dragged
   EXPECT_FALSE(document->undo());

   click(400, 300, MouseMiddle);
   EXPECT_TRUE(mouse->showPanArrow);
   EXPECT_EQ(mouse->panAnchor, Point(400, 300));
   click(400, 300, MouseMiddle);
   EXPECT_FALSE(mouse->showPanArrow);
   click(400, 300, MouseMiddle);
   drag({Point(400, 300), Point(410, 300)}, MouseMiddle);  // a drag turns it off
   EXPECT_FALSE(mouse->showPanArrow);
   EXPECT_EQ(document->offset, Point(60, 20));

   // Held over the selected spawn without moving: no drag starts.
   document->offset = Point();
   move(100, 100);
   press(MouseMiddle);
   move(100, 100);
   EXPECT_FALSE(document->dragging);
   release(MouseMiddle);
   EXPECT_FALSE(document->undo());
}

TEST_F(EditorMouseTest, ADraggedTurretFollowsTheNearestWall)
{
   // A square wall from (100, 100) to (300, 300); the turret stands on its left side, drawn and
   // hit 20 pixels outside its anchor.
   open("PolyWall 1 1 3 1 3 3 1 3\nTurret 0 0.9 2\n");
   ASSERT_EQ(objectsOf<Turret>().size(), 1u);
   Turret *turret = objectsOf<Turret>()[0];
   ASSERT_EQ(turret->getPos(), Point(100, 200));
   move(80, 200);
   ASSERT_EQ(document->hoverItem, turret);
   press(MouseLeft);
   move(90, 250);
   EXPECT_TRUE(mouse->snapsToWallEdges());
   EXPECT_EQ(turret->getPos(), Point(100, 250));
   move(40, 140);
   release(MouseLeft);
   EXPECT_EQ(turret->getPos(), Point(100, 140));
   EXPECT_TRUE(turret->isSnapped());
   EXPECT_EQ(turret->getAnchorNormal(), Point(-1, 0));
   EXPECT_FALSE(mouse->snapsToWallEdges());
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(objectsOf<Turret>().at(0)->getPos(), Point(100, 200));
}

TEST_F(EditorMouseTest, ATurretStaysFacingOutWhileItsWallIsDragged)
{
   open("PolyWall 1 1 3 1 3 3 1 3\nTurret 0 0.9 2\n");
   Turret *turret = objectsOf<Turret>().at(0);
   ASSERT_EQ(turret->getPos(), Point(100, 200));
   ASSERT_EQ(turret->getAnchorNormal(), Point(-1, 0));
   // Along the side it stands on: it stays where it is, facing out.
   drag({Point(180, 190), Point(180, 205), Point(180, 220)});
   EXPECT_EQ(objectsOf<PolyWall>().at(0)->getVert(0), Point(100, 130));
   EXPECT_EQ(turret->getPos(), Point(100, 200));
   EXPECT_EQ(turret->getAnchorNormal(), Point(-1, 0));
   // Away from it: it follows the side.
   drag({Point(180, 190), Point(210, 190), Point(230, 190)});
   EXPECT_EQ(turret->getPos(), Point(150, 200));
   EXPECT_EQ(turret->getAnchorNormal(), Point(-1, 0));
   ASSERT_TRUE(document->undo());
   turret = objectsOf<Turret>().at(0);
   EXPECT_EQ(turret->getPos(), Point(100, 200));
   EXPECT_EQ(turret->getAnchorNormal(), Point(-1, 0));
}

TEST_F(EditorMouseTest, DeletingTheDraggedObjectMidDragResetsThePointersAndKeepsBothUndoSteps)
{
   open("Spawn 0 1 1\nSpawn 0 4 4\n");
   move(100, 100);
   press(MouseLeft);
   move(200, 200);
   ASSERT_TRUE(document->dragging);
   EditorObject *dragged = document->dragItem;
   ASSERT_TRUE(dragged);
   EXPECT_EQ(dragged->getVert(0), Point(200, 200));

   // What the Delete key does while the button is held.
   document->pushUndoSnapshot(false);
   document->deleteObject(dragged);
   EXPECT_EQ(document->dragItem, nullptr);
   EXPECT_EQ(document->hoverItem, nullptr);

   move(250, 250);
   move(300, 300);
   release(MouseLeft);
   ASSERT_EQ(count(), 1u);
   EXPECT_EQ(object(0)->getVert(0), Point(400, 400));
   EXPECT_FALSE(document->dragging);

   ASSERT_TRUE(document->undo());  // the deletion
   ASSERT_EQ(count(), 2u);
   ASSERT_TRUE(document->undo());  // the drag
   EXPECT_EQ(pointsOf({object(0)->getVert(0), object(1)->getVert(0)}), pointsOf({Point(100, 100), Point(400, 400)}));
}

TEST_F(EditorMouseTest, UndoDuringAHeldDragStopsTheDragAndKeepsTheRedo)
{
   open("Spawn 0 1 1\nSpawn 0 4 4\n");
   move(100, 100);
   press(MouseLeft);
   move(150, 150);
   ASSERT_TRUE(document->undo());  // Ctrl+Z with the button held
   EXPECT_EQ(document->dragItem, nullptr);
   move(300, 300);
   release(MouseLeft);
   ASSERT_EQ(count(), 2u);
   EXPECT_EQ(pointsOf({object(0)->getVert(0), object(1)->getVert(0)}), pointsOf({Point(100, 100), Point(400, 400)}));
   ASSERT_TRUE(document->redo());
   EXPECT_EQ(pointsOf({object(0)->getVert(0), object(1)->getVert(0)}), pointsOf({Point(150, 150), Point(400, 400)}));
}

TEST_F(EditorMouseTest, SelectingVerticesAndDraggingOne)
{
   open("BarrierMaker 20 1 1 3 1 3 3\n");
   click(200, 200);  // inside nothing: a box, nothing selected
   EXPECT_TRUE(selectedSerials().empty());
   click(300, 100);  // a vertex of an unselected wall: only that vertex
   EXPECT_FALSE(object(0)->isSelected());
   EXPECT_TRUE(object(0)->vertSelected(1));
   drag({Point(300, 100), Point(350, 60)});
   EXPECT_EQ(vertsOf(object(0)), (Verts{Point(100, 100), Point(350, 60), Point(300, 300)}));
   EXPECT_EQ(getCurrentCursor(), CursorKind::Arrow);
}

TEST_F(EditorMouseTest, HoverLightsTheObjectAndItsVertexOncePerFrame)
{
   open("BarrierMaker 20 1 1 3 1\nSpawn 0 4 4\n");
   WallItem *wall = objectsOf<WallItem>().at(0);
   Spawn *spawn = objectsOf<Spawn>().at(0);
   move(300, 100);
   EXPECT_EQ(document->hoverItem, wall);
   EXPECT_TRUE(wall->isLitUp());
   EXPECT_EQ(wall->getHighlightedVert(), 1);

   // A second movement in the same frame is not handled.
   screen.setCanvasMousePos(400, 400, 0);
   mouse->onMouseMoved();
   EXPECT_EQ(document->hoverItem, wall);

   move(400, 400);
   EXPECT_EQ(document->hoverItem, spawn);
   EXPECT_FALSE(wall->isLitUp());
   EXPECT_EQ(wall->getHighlightedVert(), -1);
   EXPECT_TRUE(spawn->isLitUp());

   // A selected vertex is not lit as hovered.
   click(300, 100);
   EXPECT_TRUE(wall->vertSelected(1));
   move(300, 100);
   EXPECT_EQ(wall->getHighlightedVert(), -1);
   EXPECT_TRUE(wall->isLitUp());
}

TEST_F(EditorMouseTest, DraggedItemsSnapToWallEdgesButWallsDoNot)
{
   // The wall's outline (width 20) has a corner at (100, 90); the wall's own vertex (100, 100)
   // is farther from the mouse than the corner, but within reach.
   struct Case {
      const char *what;
      Point from;
      S32 snapMode;
      Point to, expected;
   };
   const Case cases[] = {
      {"spawn, mode 1", Point(400, 400), 1, Point(97, 86), Point(100, 90)},
      {"spawn, mode 2", Point(400, 400), 2, Point(97, 86), Point(97, 86)},
      {"wall, mode 1", Point(500, 400), 1, Point(97, 86), Point(100, 100)},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      open("BarrierMaker 20 1 1 3 1\nSpawn 0 4 4\nBarrierMaker 20 5 4 6 4\n");
      mouse->snapMode = c.snapMode;
      move(S32(c.from.x), S32(c.from.y));
      press(MouseLeft);
      move(300, 300);
      EXPECT_EQ(document->snapsToWallEdges(), c.snapMode != 2 && c.from.x == 400);
      move(S32(c.to.x), S32(c.to.y));
      EditorObject *dragged = document->dragItem;
      ASSERT_TRUE(dragged);
      EXPECT_EQ(dragged->getVert(document->dragVertex), c.expected);
      release(MouseLeft);
      EXPECT_FALSE(document->snapsToWallEdges());
   }
}

TEST_F(EditorMouseTest, RightClickOnAFullPolygonsEdgeInsertsNothingButKeepsTheStep)
{
   // A 32-point zone: its first edge runs from (100, 100) to (300, 100), then a saw-tooth back.
   std::string zone = "GoalZone 0 1 1 3 1";
   for(S32 i = 0; i < 30; i++)
      zone += " " + std::to_string(3 - i * 2.0 / 29) + (i % 2 ? " 2.5" : " 2");
   open(zone + "\n");
   ASSERT_EQ(object(0)->getVertCount(), 32);
   document->selectAll();
   int before = lastSnapshot();
   move(200, 101);
   ASSERT_EQ(document->hoverItem, object(0));
   ASSERT_NE(document->hoverEdge, -1);
   press(MouseRight);
   release(MouseRight);
   EXPECT_EQ(object(0)->getVertCount(), 32);
   EXPECT_FALSE(object(0)->isSelected());
   EXPECT_FALSE(mouse->creatingWall);
   EXPECT_EQ(lastSnapshot(), before + 1);
}

TEST_F(EditorMouseTest, RightButtonWithTheLeftHeldOnlyWithCtrl)
{
   open("Spawn 0 1 1\n");
   move(400, 400);
   press(MouseLeft);
   press(MouseRight);
   EXPECT_FALSE(mouse->creatingWall);
   release(MouseRight);
   keys.setKeyDown(KeyCtrl, true);
   press(MouseRight);
   EXPECT_TRUE(mouse->creatingWall);
   keys.setKeyDown(KeyCtrl, false);
   release(MouseRight);
   release(MouseLeft);
   // The left button held over all of it: its press came first, so the wall is ended by the
   // next left press, and with one point it leaves nothing behind.
   click(500, 500);
   EXPECT_EQ(count(), 1u);
   EXPECT_FALSE(document->undo());
}

TEST_F(EditorMouseTest, ADockRebuiltAfterThePressPlacesNothing)
{
   open("");
   move(760, 70);
   press(MouseLeft);
   ASSERT_TRUE(mouse->dockItemGrabbed);
   document->populateDock(800);  // a display-mode change between press and movement
   move(400, 300);
   release(MouseLeft);
   EXPECT_EQ(count(), 0u);
   EXPECT_EQ(mouse->dockItemGrabbed, nullptr);
   EXPECT_FALSE(document->undo());
}

TEST_F(EditorMouseTest, ASelectedWallDraggedByItsEdgeKeepsTheGrabOffsetAndItsVertexGoesToTheMouse)
{
   // Pressed on the edge of the selected wall nearer its end: the end vertex is the one dragged,
   // and it keeps its offset from the mouse (then snaps to the grid); the whole wall moves.
   open("BarrierMaker 20 1 1 3 1\n");
   document->selectAll();
   move(230, 104);
   ASSERT_EQ(document->hoverItem, object(0));
   ASSERT_EQ(document->hoverEdge, 0);
   press(MouseLeft);
   EXPECT_EQ(document->dragItem, object(0));
   EXPECT_EQ(document->dragVertex, 1);
   move(263, 147);
   release(MouseLeft);
   EXPECT_EQ(vertsOf(object(0)), (Verts{Point(130, 140), Point(330, 140)}));

   // Pressed on a vertex of the selected wall: only that vertex is selected, and it goes to the
   // (snapped) mouse.
   move(334, 137);
   ASSERT_EQ(document->hoverVertex, 1);
   press(MouseLeft);
   EXPECT_FALSE(object(0)->isSelected());
   EXPECT_TRUE(object(0)->vertSelected(1));
   move(363, 187);
   release(MouseLeft);
   EXPECT_EQ(vertsOf(object(0)), (Verts{Point(130, 140), Point(360, 190)}));
}
