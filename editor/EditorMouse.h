// The level editor's mouse: selecting, dragging objects and vertices, the selection box, taking
// new objects from the dock, drawing walls and lines with the right button, inserting vertices
// into edges, panning with the middle button, and snapping points to the grid, to other objects'
// vertices and to wall edges.
//
// It works on the editor's document (view, hover and drag pointers, selection, undo) and adds the
// state of the mouse's gestures. The editor screen owns one and forwards to it:
//   - UserInterface::onMouseMoved -> onMouseMoved (after the base's idle-time reset);
//   - UserInterface::onMouseDragged -> onMouseDragged;
//   - onKeyDown / onKeyUp with a mouse button code -> onKeyDown / onKeyUp here (true when it was a
//     button this class handles), or the single operations below;
//   - the start of every frame clears mouseMoveHandled (movement is handled once per frame);
//   - Space down sets snapMode 1, Shift+Space 2, their release 0.
// The mouse position and the canvas size come from the screen metrics, the held buttons and
// modifiers from the key-down table; a test hands its own of both.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"
#include "core/geom/Point.h"

#include <memory>

namespace Orv {

class EditorDocument;
class EditorObject;
class EditorObjectDatabase;
class KeyState;
class ScreenInfo;

class EditorMouse {
public:
   /// The program's key-down table and screen metrics by default.
   explicit EditorMouse(EditorDocument &document);
   EditorMouse(EditorDocument &document, const KeyState &keys, const ScreenInfo &screen);
   ~EditorMouse();
   EditorMouse(const EditorMouse &) = delete;
   EditorMouse &operator=(const EditorMouse &) = delete;

   EditorDocument &getDocument() const { return mDocument; }

   // ---- input from the screen -----------------------------------------------------------------
   /// Movement: at most once per frame (mouseMoveHandled); with a button held it is a drag,
   /// otherwise the hover item, vertex, edge and dock item follow the mouse.
   void onMouseMoved();
   /// Movement with a button held: panning, moving the drag target (copies with Ctrl), taking
   /// the grabbed dock template into the level.
   void onMouseDragged();
   /// Left button: ends a wall or line being drawn, then selects, grabs a dock template or
   /// starts a selection box (Shift adds to the selection).
   void onLeftMouseDown();
   /// Right button: adds a vertex to the wall or line being drawn, inserts a vertex into the
   /// hovered edge, or starts a new wall (a line with the backquote key held).
   void onRightMouseDown();
   /// Middle button: the pan anchor; a click without movement toggles the pan arrow.
   void onMiddleMouseDown();
   void onMiddleMouseUp();
   /// Release of the left or right button: the selection box selects, a drag ends.
   void onLeftOrRightMouseUp();
   /// The button codes (MouseLeft, MouseMiddle, MouseRight) to the operations above; true when
   /// the code was one of them. The key-down table must already show the pressed button down.
   bool onKeyDown(InputCode code);
   /// Releases of those buttons; true when the code was one of them.
   bool onKeyUp(InputCode code);

   // ---- snapping ------------------------------------------------------------------------------
   /// To the grid (a tenth of the grid size at scale >= 0.5, half of it below) when snapMode
   /// is 0; otherwise the point as it is.
   Point snapToLevelGrid(const Point &p) const;
   /// Where a placed or dragged point goes: a dragged turret or projector onto its nearest wall;
   /// otherwise the grid point (snapMode 0), or a nearer vertex of an object not being moved
   /// (snapMode 0 or 1; within 255 / scale units), or a nearer wall edge's start (while
   /// snapsToWallEdges). On the dock the point is kept.
   /// (Mounting a dragged item records its wall; its position is left to the drag.)
   Point snapPoint(const Point &p);
   Point snapPoint(const Point &p, EditorObjectDatabase *database);
   /// A drag of anything but a wall, with snapMode not 2.
   bool snapsToWallEdges() const;

   // ---- gestures ------------------------------------------------------------------------------
   /// Every selected object, or only the selected vertices of the others, moved by step.
   void translateSelection(EditorObjectDatabase *database, const Point &step);
   /// The grabbed dock template becomes a selected level object under the mouse (one undo step);
   /// the same drag then moves it.
   void placeDockItem();
   /// The object and vertex a drag would move (dragItem, dragVertex); nothing while dragging.
   void chooseDragVertex();
   /// The end of a drag: dropped on the dock, the selection is deleted; a drag that moved
   /// nothing leaves no undo step; otherwise the change is saved to auto.save.
   void onFinishedDragging();
   /// A wall or line being drawn is ended: kept with two or more vertices, otherwise dropped with
   /// its undo step.
   void finishWallOrLine();
   /// Forgets a grabbed dock template and a wall being drawn (a level loaded or cleared).
   void reset();

   // ---- the gestures' state (read by the renderer and the key handler) -------------------------
   Point mouseDownPos;  ///< level point of the last left or right press
   Point dragAnchor;    ///< where the dragged vertex was when the drag began
   EditorObject *dockItemGrabbed = nullptr;
   /// The grabbed dock item's own reference: a dock built again frees its items, and a new item
   /// may then sit at the freed one's address, so the address alone cannot tell it is still there.
   std::weak_ptr<EditorObject> dockItemGrabbedRef;
   bool creatingWall = false;
   bool creatingLine = false;
   /// Frees an object the way the game frees its objects.
   struct ObjectDeleter {
      void operator()(EditorObject *object) const;
   };
   /// The wall or line being drawn (owned here until it joins the level).
   std::unique_ptr<EditorObject, ObjectDeleter> newWallItem;
   bool dragSelecting = false;
   bool vertexJustInserted = false;
   bool vertexInsertedThisClick = false;
   bool copiesMadeThisDrag = false;
   bool showPanArrow = false;
   bool panArrowPending = false;
   Point panAnchor;
   /// 0: grid and vertices, 1 (Space): vertices only, 2 (Shift+Space): no snapping.
   S32 snapMode = 0;
   bool mouseMoveHandled = false;

private:
   void refreshMousePos();
   /// The hover item, vertex and edge and the dock item under the mouse found again.
   void refreshHover();
   bool isMouseOnDock() const;
   bool dockItemStillOnDock() const;
   void updateSnapsToWallEdges();
   /// The snapshot of the present gesture taken back, unless another one was stored since.
   void dropGestureSnapshot();
   void rememberGestureSnapshot();
   void deleteSelectionOnDock();
   /// Ctrl at the start of a drag: selected copies of the selected objects are dragged instead.
   void makeCopiesToDrag();

   EditorDocument &mDocument;
   const KeyState &mKeys;
   const ScreenInfo &mScreen;
   /// The undo ring's last snapshot index after the snapshot of the present drag or wall
   /// (-1: none): it is taken back only while it is still the last one.
   int mGestureSnapshotIndex = -1;
   /// The present drag took a template from the dock (a change even if it then moves nothing).
   bool mPlacedThisDrag = false;
};

}  // namespace Orv
