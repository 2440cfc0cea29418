#include "editor/EditorMouse.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "core/EditorObject.h"
#include "core/Game.h"
#include "editor/EditorDocument.h"

namespace Orv {

EditorMouse::EditorMouse(EditorDocument &document) : EditorMouse(document, getKeyState(), gScreenInfo) {}

EditorMouse::EditorMouse(EditorDocument &document, const KeyState &keys, const ScreenInfo &screen)
   : mDocument(document), mKeys(keys), mScreen(screen)
{
}

EditorMouse::~EditorMouse() = default;

void EditorMouse::ObjectDeleter::operator()(EditorObject *object) const
{
   if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
      Game::destroyObject(gameObject);
   else
      delete object;
}

// The gestures are not built yet: these do nothing, so the screen and the renderer can use the
// class meanwhile.
void EditorMouse::onMouseMoved() {}
void EditorMouse::onMouseDragged() {}
void EditorMouse::onLeftMouseDown() {}
void EditorMouse::onRightMouseDown() {}
void EditorMouse::onMiddleMouseDown() {}
void EditorMouse::onMiddleMouseUp() {}
void EditorMouse::onLeftOrRightMouseUp() {}
bool EditorMouse::onKeyDown(InputCode code)
{
   return code == MouseLeft || code == MouseMiddle || code == MouseRight;
}
bool EditorMouse::onKeyUp(InputCode code)
{
   return code == MouseLeft || code == MouseMiddle || code == MouseRight;
}
Point EditorMouse::snapToLevelGrid(const Point &p) const
{
   return p;
}
Point EditorMouse::snapPoint(const Point &p)
{
   return p;
}
Point EditorMouse::snapPoint(const Point &p, EditorObjectDatabase *)
{
   return p;
}
bool EditorMouse::snapsToWallEdges() const
{
   return false;
}
void EditorMouse::translateSelection(EditorObjectDatabase *, const Point &) {}
void EditorMouse::placeDockItem() {}
void EditorMouse::chooseDragVertex() {}
void EditorMouse::onFinishedDragging() {}
void EditorMouse::finishWallOrLine() {}
void EditorMouse::reset() {}
void EditorMouse::refreshMousePos() {}
bool EditorMouse::isMouseOnDock() const
{
   return false;
}
bool EditorMouse::dockItemStillOnDock() const
{
   return false;
}
void EditorMouse::updateSnapsToWallEdges() {}

}  // namespace Orv
