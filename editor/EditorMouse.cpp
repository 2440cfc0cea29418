/*
 * Turns mouse movement and button presses into edits of an EditorDocument: selecting, drawing
 * walls and lines, inserting vertices, dragging, placing dock items and panning. A press settles
 * the selection and the reference vertex, the first movement with the button held starts the drag,
 * later movements shift the selection by small steps, and the release finishes the geometry or
 * takes back an unneeded undo snapshot. Hover, drag item and drag offset live in the document and
 * are shared by all these steps, so the reference vertex must be chosen again after the hover or
 * the selection changes and before a drag begins.
 */
#include "editor/EditorMouse.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "core/EditorObject.h"
#include "core/Game.h"
#include "core/ObjectTypes.h"
#include "editor/EditorDocument.h"
#include "editor/EditorObjectDatabase.h"
#include "multiplayer/ClientGame.h"
#include "objects/items/LineItem.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallMountable.h"
#include "objects/walls/WallSegmentManager.h"

#include <cmath>

namespace Orv {

namespace {

// Left squared because callers only compare distances: a gap of 3 by 4 gives 25. Limits compared
// with it must be squared too.
F32 squaredDistance(const Point &a, const Point &b)
{
   F32 dx = a.x - b.x, dy = a.y - b.y;
   return dx * dx + dy * dy;
}

// True for an object selected as a whole or by some of its vertices. Snapping skips such objects,
// and the end of a drag finishes their geometry.
bool isMoving(const EditorObject *object)
{
   return object->isSelected() || object->anyVertsSelected();
}

}  // namespace

EditorMouse::EditorMouse(EditorDocument &document) : EditorMouse(document, getKeyState(), gScreenInfo) {}

EditorMouse::EditorMouse(EditorDocument &document, const KeyState &keys, const ScreenInfo &screen)
   : mDocument(document), mKeys(keys), mScreen(screen)
{
}

EditorMouse::~EditorMouse() = default;

// A GameObject is handed to Game::destroyObject, anything else is deleted directly. A null pointer
// fails the cast and reaches delete, which ignores it.
void EditorMouse::ObjectDeleter::operator()(EditorObject *object) const
{
   if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
      Game::destroyObject(gameObject);
   else
      delete object;
}

// ---- helpers -----------------------------------------------------------------------------------

void EditorMouse::refreshMousePos()
{
   mDocument.mousePos = mScreen.getMousePos();
}

bool EditorMouse::isMouseOnDock() const
{
   return mDocument.isMouseOnDock(mScreen.getGameCanvasWidth(), mScreen.getGameCanvasHeight());
}

// The raw pointer may outlive its object when the dock is rebuilt between press and drag, so it is
// only compared here, never followed. The weak reference shows whether the object still exists,
// and the search shows whether it is still on the dock, since another owner could keep a removed
// item alive.
bool EditorMouse::dockItemStillOnDock() const
{
   if(!dockItemGrabbed)
      return false;
   const EditorDocument::ObjectPtr grabbed = dockItemGrabbedRef.lock();
   if(!grabbed || grabbed.get() != dockItemGrabbed)
      return false;
   for(const EditorDocument::ObjectPtr &item : mDocument.getDockItems())
      if(item == grabbed)
         return true;
   return false;
}

// Copies the current answer into the document. It depends on the snap mode, the dragging flag and
// the drag item, so call this after changing any of them.
void EditorMouse::updateSnapsToWallEdges()
{
   mDocument.setSnapsToWallEdges(snapsToWallEdges());
}

// Call right after pushing a snapshot; the index later tells whether the newest snapshot is still
// this gesture's own. -1 means the gesture has none to take back.
void EditorMouse::rememberGestureSnapshot()
{
   mGestureSnapshotIndex = mDocument.getUndoRing().getLastSnapshotIndex();
}

void EditorMouse::dropGestureSnapshot()
{
   // Something else may have stored its own snapshot meanwhile (a key pressed during the drag
   // deleted or undid something): that one is not ours to take back.
   if(mGestureSnapshotIndex >= 0 && mGestureSnapshotIndex == mDocument.getUndoRing().getLastSnapshotIndex())
      mDocument.dropLastUndoSnapshot();
   mGestureSnapshotIndex = -1;
}

// Abandons a gesture without finishing it: a half-drawn wall is destroyed, and the snapshot is
// forgotten but stays in the undo ring. The snap flag is refreshed last because it reads the
// dragging flag cleared just before.
void EditorMouse::reset()
{
   newWallItem.reset();
   creatingWall = creatingLine = false;
   dockItemGrabbed = nullptr;
   dragSelecting = false;
   vertexJustInserted = vertexInsertedThisClick = false;
   copiesMadeThisDrag = false;
   showPanArrow = panArrowPending = false;
   mPlacedThisDrag = false;
   mGestureSnapshotIndex = -1;
   mDocument.dragging = false;
   mDocument.setDragOffset(Point());
   updateSnapsToWallEdges();
}

// ---- movement ----------------------------------------------------------------------------------

void EditorMouse::onMouseMoved()
{
   // Repeated calls do nothing until this flag is cleared again.
   if(mouseMoveHandled)
      return;
   mouseMoveHandled = true;
   refreshMousePos();

   if(mKeys.isKeyDown(MouseLeft) || mKeys.isKeyDown(MouseRight) || mKeys.isKeyDown(MouseMiddle)) {
      onMouseDragged();
      return;
   }
   // While a wall or line is being drawn, the hover stays as it was and nothing lights up under
   // the mouse.
   if(creatingWall || creatingLine)
      return;
   refreshHover();
   setCursor(CursorKind::Arrow);
}

void EditorMouse::refreshHover()
{
   // The old item is unlit first, because the searches below may put another one in hoverItem and
   // its highlight would then stay on.
   if(EditorObject *previous = mDocument.hoverItem) {
      previous->setHighlightedVert(-1);
      previous->setLitUp(false);
   }
   mDocument.findHitItemAndEdge();
   mDocument.findHitItemOnDock();
   if(EditorObject *hover = mDocument.hoverItem) {
      // A vertex that is already selected gets no hover highlight.
      if(mDocument.hoverVertex != -1 && !hover->vertSelected(mDocument.hoverVertex))
         hover->setHighlightedVert(mDocument.hoverVertex);
      hover->setLitUp(true);
   }
   chooseDragVertex();
}

// Picks the item and vertex whose position stands for the whole selection during a drag. The
// choice is frozen while dragging, since dragAnchor was taken from that vertex and another one
// would make the selection jump.
void EditorMouse::chooseDragVertex()
{
   EditorDocument &d = mDocument;
   if(d.dragging)
      return;
   d.dragItem = nullptr;
   d.dragVertex = -1;
   Point p = d.canvasToLevel(d.mousePos);

   EditorObject *hover = d.hoverItem;
   if(hover && hover->isSelected() && hover->getVertCount() > 0) {
      S32 count = hover->getVertCount();
      // Away from an edge the vertex nearest the mouse is taken; on a tie the lower index wins.
      if(d.hoverEdge == -1) {
         S32 nearest = 0;
         F32 best = squaredDistance(hover->getVert(0), p);
         for(S32 i = 1; i < count; i++) {
            F32 dist = squaredDistance(hover->getVert(i), p);
            if(dist < best) {
               best = dist;
               nearest = i;
            }
         }
         d.dragVertex = nearest;
      }
      else {
         // An edge runs from its own index to the next vertex, and the last one wraps round: with
         // 4 vertices, edge 3 joins vertices 3 and 0. The clamp keeps an edge index beyond the
         // vertex count within range.
         S32 a = std::min(d.hoverEdge, count - 1);
         S32 b = a + 1 == count ? 0 : a + 1;
         d.dragVertex = squaredDistance(hover->getVert(a), p) < squaredDistance(hover->getVert(b), p) ? a : b;
      }
      d.dragItem = hover;
   }
   else {
      // With no selected item under the mouse, any selected vertex serves. The scan does not stop
      // early, so the last one found is kept.
      for(EditorObject *object : d.getObjects())
         for(S32 i = 0; i < object->getVertCount(); i++)
            if(object->vertSelected(i)) {
               d.dragItem = object;
               d.dragVertex = i;
            }
   }
   updateSnapsToWallEdges();
}

// ---- buttons -----------------------------------------------------------------------------------

bool EditorMouse::onKeyDown(InputCode code)
{
   // The result tells whether the code was a mouse button, even when the press itself was then
   // ignored.
   if(code == MouseLeft)
      onLeftMouseDown();
   else if(code == MouseRight)
      onRightMouseDown();
   else if(code == MouseMiddle)
      onMiddleMouseDown();
   else
      return false;
   return true;
}

bool EditorMouse::onKeyUp(InputCode code)
{
   if(code == MouseLeft || code == MouseRight)
      onLeftOrRightMouseUp();
   else if(code == MouseMiddle)
      onMiddleMouseUp();
   else
      return false;
   return true;
}

// A wall or line needs two points to enter the level. With fewer it is destroyed and its snapshot
// taken back, so a stray right click leaves no undo step behind.
void EditorMouse::finishWallOrLine()
{
   if(newWallItem) {
      EditorDocument &d = mDocument;
      if(newWallItem->getVertCount() >= 2) {
         // Released before it is added, so newWallItem no longer destroys it and is empty for the
         // next drawing.
         EditorObject *wall = newWallItem.release();
         wall->addToEditor(d.getGame(), d.getLevelDatabase());
         wall->onGeomChanged();
         // The snapshot is now the undo step for the new wall and must not be dropped by a later
         // gesture.
         mGestureSnapshotIndex = -1;
         d.objectsChanged();
         d.validateLevel();
      }
      else {
         newWallItem.reset();
         dropGestureSnapshot();
      }
   }
   creatingWall = creatingLine = false;
}

void EditorMouse::onLeftMouseDown()
{
   if(mKeys.isKeyDown(MouseRight))
      return;
   EditorDocument &d = mDocument;
   dockItemGrabbed = nullptr;
   refreshMousePos();
   vertexInsertedThisClick = false;

   // A left press ends the drawing and then goes on as an ordinary press at the same place.
   if(creatingWall || creatingLine)
      finishWallOrLine();

   mouseDownPos = d.canvasToLevel(d.mousePos);

   if(isMouseOnDock()) {
      d.unselectAll();
      d.rebuildWallSelection();
      // The hovered dock item may be null, which leaves nothing grabbed. The weak reference is
      // taken from the matching owner, so that the first drag movement can tell whether the item
      // still exists.
      dockItemGrabbed = d.dockHoverItem;
      dockItemGrabbedRef.reset();
      for(const EditorDocument::ObjectPtr &item : d.getDockItems())
         if(item.get() == dockItemGrabbed)
            dockItemGrabbedRef = item;
      setCursor(CursorKind::MoveCross);
   }
   else {
      setCursor(CursorKind::Arrow);
      EditorObject *hover = d.hoverItem;
      S32 vertex = d.hoverVertex;
      // The order of these cases matters. Shift toggles before anything else, a vertex of an
      // already selected shape narrows the selection to that vertex, and only then is a selected
      // object left alone so that it can be dragged with the others.
      if(mKeys.isOnlyModifierDown(KeyShift)) {
         // Shift adds to the selection or takes from it.
         if(hover)
            hover->setSelected(!hover->isSelected());
         else
            dragSelecting = true;
      }
      else if(hover && vertex != -1 && hover->isSelected() && hover->getGeomType() != GeomPoint) {
         d.unselectAll();
         hover->selectVert(vertex);
      }
      else if(hover && hover->isSelected()) {
         // A following drag moves the whole selection.
      }
      else if(hover && hover->getGeomType() == GeomPoint) {
         d.unselectAll();
         hover->setSelected(true);
      }
      else if(hover && vertex != -1) {
         // A vertex that is already selected keeps its companions, so several vertices can be
         // dragged together.
         if(!hover->vertSelected(vertex)) {
            d.unselectAll();
            hover->selectVert(vertex);
         }
      }
      else if(hover) {
         d.unselectAll();
         hover->setSelected(true);
      }
      else {
         d.unselectAll();
         dragSelecting = true;
      }
      d.rebuildWallSelection();
   }
   // The reference vertex depends on the selection just made, so it is chosen last.
   chooseDragVertex();
}

void EditorMouse::onRightMouseDown()
{
   // A right press during a left-button gesture is ignored unless Ctrl is the only modifier held.
   if(mKeys.isKeyDown(MouseLeft) && !mKeys.isOnlyModifierDown(KeyCtrl))
      return;
   EditorDocument &d = mDocument;
   refreshMousePos();

   if(creatingWall || creatingLine) {
      // Each further right press adds a point until MaxPolygonPoints is reached; after that,
      // presses are swallowed.
      if(newWallItem && newWallItem->getVertCount() < MaxPolygonPoints) {
         newWallItem->addVert(snapPoint(d.canvasToLevel(d.mousePos)));
         newWallItem->onGeomChanging();
      }
      return;
   }

   // Taken before the selection or the geometry changes. It also serves a drag that follows with
   // the right button held, which pushes none of its own.
   d.pushUndoSnapshot(true);
   rememberGestureSnapshot();
   d.unselectAll();
   d.rebuildWallSelection();

   EditorObject *hover = d.hoverItem;
   GeomType type = hover ? hover->getGeomType() : GeomNone;
   if(d.hoverEdge != -1 && (type == GeomPolyline || type == GeomPolygon)) {
      // The snapshot stays even when nothing can be inserted (the object was unselected).
      if(hover->getVertCount() >= MaxPolygonPoints)
         return;
      Point p = snapPoint(d.canvasToLevel(d.mousePos));
      // Makes the release run the finishing step even if the mouse never moved.
      vertexJustInserted = true;
      // The new vertex goes behind the edge's first end: on edge 2, between vertices 2 and 3, it
      // becomes vertex 3 and the old one moves up to 4.
      S32 index = d.hoverEdge + 1;
      if(hover->getGeometry()->insertVert(p, index))
         hover->onPointsChanged();
      hover->selectVert(index);
      vertexInsertedThisClick = true;
      hover->onGeomChanging();
      hover->onGeomChanged();
      mouseDownPos = p;
      return;
   }

   // A new wall, or a line with the backquote key held.
   creatingLine = mKeys.isKeyDown(KeyBackquote);
   creatingWall = !creatingLine;
   if(creatingLine)
      newWallItem.reset(new LineItem);
   else
      newWallItem.reset(new WallItem);
   newWallItem->unselectVerts();
   newWallItem->setTeam(d.getCurrentTeam());
   newWallItem->addVert(snapPoint(d.canvasToLevel(d.mousePos)));
}

// A click without movement toggles the arrow: when hidden, the press sets it pending and the
// release shows it; when shown, the press hides it and nothing is pending. Panning clears the
// pending mark, so a drag ends with the arrow hidden.
void EditorMouse::onMiddleMouseDown()
{
   refreshMousePos();
   panAnchor = mDocument.mousePos;
   panArrowPending = !showPanArrow;
   showPanArrow = false;
}

void EditorMouse::onMiddleMouseUp()
{
   showPanArrow = panArrowPending;
}

void EditorMouse::onLeftOrRightMouseUp()
{
   EditorDocument &d = mDocument;
   refreshMousePos();

   if(dragSelecting) {
      Rect box(mouseDownPos, d.canvasToLevel(d.mousePos));
      for(EditorObject *object : d.getObjects()) {
         S32 count = object->getVertCount();
         // An object is taken only if all its vertices lie in the box; one without vertices never
         // is. Objects selected before, as with Shift, stay selected.
         bool inside = count > 0;
         for(S32 i = 0; i < count && inside; i++)
            inside = box.contains(object->getVert(i));
         if(inside)
            object->setSelected(true);
      }
      dragSelecting = false;
      d.rebuildWallSelection();
      return;
   }

   if(d.dragging || vertexJustInserted) {
      vertexJustInserted = false;
      onFinishedDragging();
   }
}

// ---- dragging ----------------------------------------------------------------------------------

void EditorMouse::onMouseDragged()
{
   EditorDocument &d = mDocument;
   if(mKeys.isKeyDown(MouseMiddle)) {
      // Panning; a held middle button never drags objects, even before the mouse moves.
      if(d.mousePos != panAnchor) {
         // The view moves by the distance since the last call, and the anchor follows, so no
         // movement is counted twice.
         d.offset += d.mousePos - panAnchor;
         panAnchor = d.mousePos;
         panArrowPending = false;
      }
      return;
   }
   if(creatingWall || creatingLine || dragSelecting)
      return;

   // A right-button gesture stored its snapshot at the press, and placing a dock item stores its
   // own; a second one would split the gesture into two undo steps.
   bool snapshotWanted = !mKeys.isKeyDown(MouseRight);
   if(dockItemGrabbed) {
      placeDockItem();
      snapshotWanted = false;
   }

   // Needed again because a dock item placed just above is now the selection. During a running
   // drag the call changes nothing.
   chooseDragVertex();
   EditorObject *item = d.dragItem;
   if(!item || d.dragVertex == -1 || d.dragVertex >= item->getVertCount())
      return;

   // First movement of the drag. The snapshot comes before any copies are made, so that undo
   // removes them as well.
   if(!d.dragging) {
      if(snapshotWanted) {
         d.pushUndoSnapshot(true);
         rememberGestureSnapshot();
      }
      dragAnchor = item->getVert(d.dragVertex);
      if(mKeys.isKeyDown(KeyCtrl))
         makeCopiesToDrag();
      d.rebuildWallSelection();
      d.dragging = true;
      d.setDragOffset(Point());
      // Copying may have moved dragItem from the original to its copy.
      item = d.dragItem;
   }

   setCursor(CursorKind::MoveCross);
   Point p = d.canvasToLevel(d.mousePos);
   // Point objects and single vertices follow the mouse itself; larger shapes keep their distance
   // from it. With the anchor at x 100, a press at 110 and the mouse now at 130, the target is
   // 120.
   Point target = item->getGeomType() == GeomPoint || (d.hoverItem && d.hoverItem->anyVertsSelected())
      ? p
      : dragAnchor + (p - mouseDownPos);
   Point snapped = snapPoint(target);
   Point newOffset = snapped - dragAnchor;
   // The objects already stand at the previous offset, so they move by the difference alone: from
   // offset 20 to 35 is a step of 15.
   Point step = newOffset - d.getDragOffset();
   d.setDragOffset(newOffset);
   translateSelection(d.getLevelDatabase(), step);
   updateSnapsToWallEdges();
}

// Copies the objects selected as a whole and lets the copies travel while the originals stay put.
// They are gathered in a list and added after the loop, so the object list is not changed while it
// is being walked.
void EditorMouse::makeCopiesToDrag()
{
   EditorDocument &d = mDocument;
   std::vector<EditorObject *> copies;
   for(EditorObject *object : d.getObjects()) {
      if(!object->isSelected())
         continue;
      EditorObject *copy = object->newCopy();
      if(!copy)
         continue;
      copy->setSelected(true);
      copy->addToGame(d.getGame(), nullptr);
      // Hover and drag item are moved over to the copy, otherwise the drag would go on measuring
      // from an original that no longer moves.
      if(d.hoverItem == object)
         d.hoverItem = copy;
      if(d.dragItem == object)
         d.dragItem = copy;
      copies.push_back(copy);
   }
   for(EditorObject *object : d.getObjects()) {
      object->setSelected(false);
      object->setHighlightedVert(-1);
      object->setLitUp(false);
   }
   d.getLevelDatabase()->addToDatabase(copies);
   for(EditorObject *copy : copies)
      copy->onGeomChanged();
   copiesMadeThisDrag = true;
}

// Moves all vertices of objects selected as a whole and only the chosen vertices of the others.
// The geometry is merely marked as changing here; onGeomChanged follows when the drag ends.
void EditorMouse::translateSelection(EditorObjectDatabase *database, const Point &step)
{
   if(!database)
      return;
   for(EditorObject *object : database->getObjectList()) {
      if(!isMoving(object))
         continue;
      bool whole = object->isSelected();
      for(S32 i = 0; i < object->getVertCount(); i++)
         if(whole || object->vertSelected(i))
            object->setVert(i, object->getVert(i) + step);
      if(object->anyVertsSelected())
         object->onGeomChanging();
      if(whole)
         object->onDraggedAsWhole();
   }
}

// Turns a grabbed dock item into a level object on the first drag movement. The grab is cleared on
// each way out, so one press places at most one object.
void EditorMouse::placeDockItem()
{
   EditorDocument &d = mDocument;
   if(!dockItemStillOnDock()) {
      // The dock was built again (a team key) since the press.
      dockItemGrabbed = nullptr;
      return;
   }
   d.pushUndoSnapshot(false);
   rememberGestureSnapshot();
   mPlacedThisDrag = true;

   F32 gridSize = d.getGame()->getGridSize();
   EditorObject *item = dockItemGrabbed->newCopy();
   dockItemGrabbed = nullptr;
   if(!item)
      return;
   item->newObjectFromDock(gridSize);
   item->moveTo(d.canvasToLevel(d.mousePos) - item->getInitialPlacementOffset(gridSize));
   item->addToEditor(d.getGame(), d.getLevelDatabase());

   d.unselectAll();
   item->setSelected(true);
   d.rebuildWallSelection();
   d.validateLevel();
   // The new object is made the hover item by hand, without an edge or vertex, so that
   // chooseDragVertex takes its vertex nearest the mouse.
   d.hoverEdge = -1;
   d.hoverVertex = -1;
   d.hoverItem = nullptr;
   for(EditorObject *object : d.getObjects())
      if(object->isSelected())
         d.hoverItem = object;
}

void EditorMouse::onFinishedDragging()
{
   EditorDocument &d = mDocument;
   d.dragging = false;
   setCursor(CursorKind::Arrow);

   if(isMouseOnDock() && d.anythingSelected()) {
      deleteSelectionOnDock();
   }
   else {
      EditorObject *item = d.dragItem;
      // Compares the reference vertex with where it stood when the drag began; a drag that
      // returned to its start counts as no move.
      bool moved =
         item && d.dragVertex >= 0 && d.dragVertex < item->getVertCount() && item->getVert(d.dragVertex) != dragAnchor;
      // Nothing was copied, placed or moved, so the snapshot is of no use, unless this click
      // inserted a vertex.
      if(!copiesMadeThisDrag && !mPlacedThisDrag && !moved) {
         if(vertexInsertedThisClick) {
            // The insertion's snapshot stays.
            vertexInsertedThisClick = false;
            d.autoSave();
         }
         else {
            dropGestureSnapshot();
         }
      }
      else {
         // During the drag the shapes were only changing; their final geometry is settled here
         // before the level is validated.
         for(EditorObject *object : d.getObjects())
            if(isMoving(object))
               object->onGeomChanged();
         d.objectsChanged();
         d.validateLevel();
         copiesMadeThisDrag = false;
      }
   }
   mPlacedThisDrag = false;
   mGestureSnapshotIndex = -1;
   d.setDragOffset(Point());
   updateSnapsToWallEdges();
}

void EditorMouse::deleteSelectionOnDock()
{
   // Objects dropped on the dock are deleted; the drag's snapshot is the undo step.
   EditorDocument &d = mDocument;
   bool wall = false;
   // The index advances only past objects that are kept: with the second of three selected,
   // deleting it moves the third to index 1, which is looked at next.
   for(size_t i = 0; i < d.getObjects().size();) {
      EditorObject *object = d.getObjects()[i];
      if(!object->isSelected()) {
         i++;
         continue;
      }
      // The type is read before the object is deleted, and the walls are rebuilt once after the
      // loop instead of for each wall.
      wall = wall || isWallType(object->getObjectTypeNumber());
      d.deleteObject(object);
   }
   if(wall)
      d.rebuildWalls(d.getLevelDatabase());
   // The drag item may have been among the deleted objects, so the pointer is cleared before the
   // hover is searched again.
   d.dragItem = nullptr;
   d.dragVertex = -1;
   copiesMadeThisDrag = false;
   d.validateLevel();
   refreshHover();
}

// ---- snapping ----------------------------------------------------------------------------------

Point EditorMouse::snapToLevelGrid(const Point &p) const
{
   if(snapMode != 0)
      return p;
   F32 gridSize = mDocument.getGame()->getGridSize();
   // Zoomed out below a scale of 0.5 the steps are five times coarser. With a grid size of 100 the
   // step is 10 at scale 1, and x 47 becomes 50; at scale 0.25 the step is 50. A step that is not
   // positive is refused below, as it would be divided by.
   F32 step = gridSize * (mDocument.scale >= 0.5f ? 0.1f : 0.5f);
   if(!(step > 0))
      return p;
   return Point(step * std::floor(p.x / step + 0.5f), step * std::floor(p.y / step + 0.5f));
}

Point EditorMouse::snapPoint(const Point &p)
{
   return snapPoint(p, mDocument.getLevelDatabase());
}

// Over the dock nothing snaps. A dragged engineered item is mounted on a wall if possible;
// otherwise the nearest candidate among grid point, resting vertices and wall edge starts wins, as
// far as the snap mode allows.
Point EditorMouse::snapPoint(const Point &p, EditorObjectDatabase *database)
{
   EditorDocument &d = mDocument;
   if(isMouseOnDock())
      return p;

   WallSegmentManager *walls = database ? WallSegmentManager::of(database) : nullptr;
   EditorObject *item = d.dragItem;
   if(d.dragging && item && isEngineeredType(item->getObjectTypeNumber())) {
      WallMountable *mountable = dynamic_cast<WallMountable *>(item);
      if(mountable && walls && item->getVertCount() > 0) {
         // Mounting places the item on the wall; the drag moves it there itself (by the
         // difference from where it is now), so it goes back first.
         Point before = item->getVert(0);
         Point anchor =
            mountable->mountToWall(snapToLevelGrid(p), walls->getWallEdgeDatabase(), walls->getWallSegmentDatabase());
         item->setVert(0, before);
         return anchor;
      }
   }

   Point result = p;
   // At scale 1 this reaches about 16 level units, the square root of 255; at scale 0.25 it is
   // 1020, or about 32 units.
   F32 limit = 255 / d.scale;  // compared with squared distances as it stands
   if(snapMode == 0) {
      result = snapToLevelGrid(p);
      // In this mode a vertex or edge must be nearer to the mouse than the grid point is, so the
      // limit is the squared distance to that point.
      limit = squaredDistance(p, result);
   }
   if(snapMode != 2 && database)
      for(EditorObject *object : database->getObjectList()) {
         // Objects being moved are no targets, or the dragged vertex would snap to itself and
         // stick.
         if(isMoving(object))
            continue;
         for(S32 i = 0; i < object->getVertCount(); i++) {
            Point v = object->getVert(i);
            F32 dist = squaredDistance(v, p);
            if(dist < limit) {
               result = v;
               limit = dist;
            }
         }
      }
   if(snapsToWallEdges() && walls)
      for(WallEdge *edge : walls->getWallEdges()) {
         // Only the start of each wall edge is a candidate, not the points along it.
         F32 dist = squaredDistance(edge->getStart(), p);
         if(dist < limit) {
            result = edge->getStart();
            limit = dist;
         }
      }
   return result;
}

// Holds only during a drag, so points of a wall being drawn do not snap to wall edges, and dragged
// walls do not either.
bool EditorMouse::snapsToWallEdges() const
{
   const EditorObject *item = mDocument.dragItem;
   return snapMode != 2 && mDocument.dragging && item && !isWallType(item->getObjectTypeNumber());
}

}  // namespace Orv
