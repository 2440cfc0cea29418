/*
 * Supplies the default editor behaviour of level objects and the shared versions for points,
 * polygons and two-point lines. prepareForDock makes an object a dock template with a game and a
 * team; newObjectFromDock makes it a level object again, with a new serial id and no game, and
 * addToEditor then registers it. Vertices live in the geometry of the PxObject base, so code that
 * moves them must afterwards call one of the change notices. Drawing enters through
 * renderInEditor, which chooses the hooks to run from the dock mark and the preview flag.
 */
#include "core/EditorObject.h"

#include "core/Canvas.h"
#include "core/EditorMarkerDrawing.h"
#include "core/EditorScreenState.h"
#include "core/Game.h"
#include "core/ObjectTypes.h"

#include <cmath>
#include <vector>

namespace Orv {

namespace {

// Shared by all objects of the process and only ever counted up. Ids can have gaps, because copy()
// draws a number during cloning and then overwrites it.
S32 gNextSerialId = 0;

}  // namespace

// ---- EditorObject ------------------------------------------------------------------------------

EditorObject::EditorObject() : mSerialId(gNextSerialId++) {}

// PxObject is a virtual base, so its initializer here takes effect only when EditorObject itself
// is the complete object. In a derived object the most derived class initializes PxObject, and its
// copy constructor has to name it again.
EditorObject::EditorObject(const EditorObject &other)
   : PxObject(other),
     mHighlightedVert(other.mHighlightedVert),
     mSelected(other.mSelected),
     mLitUp(other.mLitUp),
     mDockItem(other.mDockItem),
     mIsBeingEdited(other.mIsBeingEdited),
     mSerialId(gNextSerialId++),
     mUserItemId(other.mUserItemId)
{
}

EditorObject::~EditorObject() = default;

void EditorObject::assignNewSerialId()
{
   mSerialId = gNextSerialId++;
}

// Null means "cannot be copied"; copy and newCopy pass it on, so their callers must be ready for
// it.
EditorObject *EditorObject::clone() const
{
   return nullptr;
}

// The position is not used here: derived classes place their vertices first and then call this for
// the common part.
void EditorObject::prepareForDock(Game *game, const Point &pos, S32 team)
{
   (void)pos;
   mGame = game;
   mDockItem = true;
   unselectVerts();
   mTeam = team;
}

Point EditorObject::getInitialPlacementOffset(F32 gridSize)
{
   (void)gridSize;
   return Point(0, 0);
}

Point EditorObject::getEditorSelectionOffset(F32 scale)
{
   (void)scale;
   return Point(0, 0);
}

void EditorObject::renderItemText(const char *text, S32 offset, F32 scale)
{
   (void)text, (void)offset, (void)scale;
}

void EditorObject::renderEditor(F32 scale)
{
   (void)scale;
}

void EditorObject::renderEditorPreview(F32 scale)
{
   (void)scale;
   // EditorObject does not derive from GameObject, so this is a cross-cast to the other side of
   // the complete object. It gives null, and nothing is drawn, for a class that has no GameObject
   // base.
   if(GameObject *gameObject = dynamic_cast<GameObject *>(this))
      gameObject->render();
}

std::string EditorObject::getAttributeString()
{
   return std::string();
}

// Derived classes set their starting vertices before calling this, so that the extent update works
// on the new shape.
void EditorObject::newObjectFromDock(F32 gridSize)
{
   (void)gridSize;
   assignNewSerialId();
   updateExtentInDatabase();
   mDockItem = false;
   mGame = nullptr;
}

S32 EditorObject::getDockRadius()
{
   return 10;
}

F32 EditorObject::getEditorRadius(F32 scale)
{
   return 10 * scale;
}

std::string EditorObject::getVertLabel(S32 index)
{
   (void)index;
   return std::string();
}

std::string EditorObject::toLevelCode(F32 gridSize) const
{
   (void)gridSize;
   return std::string();
}

void EditorObject::renderDockIcon() {}
void EditorObject::labelDockItem() {}

void EditorObject::highlightDockItem()
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Colors::white, 1);
   canvas->drawSquare(getVert(0), F32(getDockRadius()), false);
}

void EditorObject::onGeomChanging()
{
   // Only polygons get the full change notice while a drag is still going on; other shapes get
   // just onPointsChanged.
   if(getGeomType() == GeomPolygon)
      onGeomChanged();
   onPointsChanged();
}

void EditorObject::onGeomChanged()
{
   updateExtentInDatabase();
}

void EditorObject::onDraggedAsWhole() {}
void EditorObject::onAttributesEdited() {}

void EditorObject::setSelected(bool selected)
{
   mSelected = selected;
}

void EditorObject::unselectVerts()
{
   if(mGeometry)
      mGeometry->unselectVerts();
}

bool EditorObject::allowsNeutralTeam()
{
   return true;
}

bool EditorObject::allowsHostileTeam()
{
   return true;
}

bool EditorObject::usesTeam()
{
   return true;
}

const char *EditorObject::getEditorHelpString()
{
   return "getEditorHelpString method not implemented!";
}

const char *EditorObject::getPrettyNamePlural()
{
   return "getPrettyNamePlural method not implemented!";
}

// The defaults for names and help are visible text, not null, so a class lacking an override shows
// up on screen: renderDockLabel draws this string as it is.
const char *EditorObject::getOnDockName()
{
   return "getOnDockName method not implemented!";
}

const char *EditorObject::getOnScreenName()
{
   return "getOnScreenName method not implemented!";
}

const char *EditorObject::getInstructionMsg()
{
   return "";
}

bool EditorObject::createAttributeMenu(EditorAttributeList &items)
{
   (void)items;
   return false;
}

void EditorObject::startEditingAttrs(EditorAttributeList &items)
{
   (void)items;
}

void EditorObject::doneEditingAttrs(const EditorAttributeList &items)
{
   (void)items;
}

EditorObject *EditorObject::copy() const
{
   EditorObject *copy = clone();
   if(!copy)
      return nullptr;
   copy->unselectVerts();
   // Replaces the fresh id drawn by the constructor, so original and copy cannot be told apart by
   // serial id.
   copy->mSerialId = mSerialId;
   return copy;
}

EditorObject *EditorObject::newCopy() const
{
   EditorObject *copy = clone();
   if(!copy)
      return nullptr;
   copy->unselectVerts();
   // Written directly, so an override of setSelected does not run on the copy. The lit-up flag,
   // the highlighted vertex and the dock mark are not reset here.
   copy->mSelected = false;
   copy->mGame = nullptr;
   copy->assignNewSerialId();
   return copy;
}

void EditorObject::addToEditor(Game *game, GridDatabase *database)
{
   // The qualified call runs PxObject's own version even if a derived class overrides it;
   // onGeomChanged below is still dispatched to the override.
   PxObject::addToGame(game, database);
   onGeomChanged();
}

void EditorObject::unselect()
{
   setSelected(false);
   mHighlightedVert = -1;
   mLitUp = false;
   unselectVerts();
}

void EditorObject::moveTo(const Point &pos)
{
   // The distance is worked out once, before vertex 0 moves. With vertex 0 at (10, 5) and a target
   // of (30, 5), every vertex shifts by (20, 0).
   offset(pos - getVert(0));
}

void EditorObject::offset(const Point &d)
{
   for(S32 i = 0; i < getVertCount(); i++)
      setVert(i, getVert(i) + d);
}

Color EditorObject::getTeamColor(S32 teamIndex) const
{
   if(mGame)
      return mGame->getTeamColor(teamIndex);
   // Magenta stands in when there is no game to ask, as after newCopy or newObjectFromDock.
   return Color(1, 0, 1);
}

void EditorObject::renderInEditor(F32 scale, bool dimmed, bool preview)
{
   // The state colour for what the object draws without colours of its own; faint, everything
   // it draws (its own colours too) at 0.6 of its alpha.
   Canvas *canvas = getCanvas();
   if(dimmed)
      canvas->paint(FadeDrawing{DimmedAlpha});
   // Selected wins over lit up. Hooks that set a colour themselves replace this one.
   canvas->setColor(mSelected ? Colors::yellow : mLitUp ? Colors::white : Color(0.75f, 0.75f, 0.75f), 1);
   // The dock mark is tested first, so a template is drawn as its icon even when a preview is
   // asked for.
   if(mDockItem) {
      renderDockIcon();
      labelDockItem();
      if(mLitUp)
         highlightDockItem();
   }
   else if(preview)
      renderEditorPreview(scale);
   else {
      renderEditor(scale);
      // Drawn last so that the marks lie on top of the object's picture.
      renderVertexHighlights(scale);
   }
   // A fade stays in force until the next one, so without this reset whatever is drawn afterwards
   // would be faint too.
   if(dimmed)
      canvas->paint(FadeDrawing{1});
}

void EditorObject::renderDockLabel(const Point &top)
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Colors::white, 1);
   canvas->drawCenteredString(top.x, top.y, DockLabelSize, getOnDockName());
}

void EditorObject::renderVertexHighlights(F32 scale)
{
   // A square as large as the mouse's reach around each selected or highlighted vertex, and
   // around a point object that is selected or lit up as a whole: yellow for what is selected,
   // white for what is only under the mouse.
   if(!(scale > 0))
      return;
   Canvas *canvas = getCanvas();
   const S32 count = getVertCount();
   const bool anySelected = anyVertsSelected();
   // The test above keeps this division from zero and negative scales. With the default radius the
   // result is 10 at any scale: at scale 2, 20 / 2.
   const F32 halfSize = getEditorRadius(scale) / scale;
   const Point offset = getEditorSelectionOffset(scale);
   for(S32 i = 0; i < count; i++) {
      const bool selected = vertSelected(i);
      // The last test lets a single-vertex object be marked through its object state, since its
      // vertex need not be selected or highlighted.
      if(!selected && i != mHighlightedVert && !(count == 1 && (mSelected || mLitUp)))
         continue;
      // If vertex 2 of a selected object is selected and vertex 0 is under the mouse, vertex 2 is
      // yellow and vertex 0 white. With no vertex selected, vertex 0 would be yellow.
      canvas->setColor(selected || (mSelected && !anySelected) ? Colors::yellow : Colors::white, 1);
      canvas->drawSquare(getVert(i) + offset, halfSize, false);
   }
}

void EditorObject::renderLinePolyVertices(F32 scale)
{
   // Selected, highlighted and plain markers carry their number; the rest are tiny vertices, in
   // the snapping colour while the editor snaps to wall edges.
   Canvas *canvas = getCanvas();
   bool snapping = getEditorScreenState()->snapsToWallEdges();
   // One selected vertex is enough to give all the others numbered markers instead of tiny dots.
   bool marked = mSelected || mLitUp || anyVertsSelected();
   for(S32 i = 0; i < getVertCount(); i++) {
      Point vertex = getVert(i);
      // Tested before the highlight, so a vertex that is both selected and under the mouse keeps
      // the selected style.
      if(vertSelected(i))
         canvas->paint(VertexDrawing{VertexStyle::Selected, vertex, i, scale});
      else if(mLitUp && i == mHighlightedVert)
         canvas->paint(VertexDrawing{VertexStyle::Highlighted, vertex, i, scale});
      else if(marked)
         canvas->paint(VertexDrawing{VertexStyle::Plain, vertex, i, scale});
      else
         canvas->paint(TinyVertexDrawing{scale, vertex, snapping});
   }
}

// ---- EditorPointObject -------------------------------------------------------------------------

EditorPointObject::EditorPointObject()
{
   setNewGeometry(GeomPoint);
}

void EditorPointObject::prepareForDock(Game *game, const Point &pos, S32 team)
{
   setPos(pos);
   EditorObject::prepareForDock(game, pos, team);
}

// ---- EditorPolygon -----------------------------------------------------------------------------

EditorPolygon::EditorPolygon()
{
   setNewGeometry(GeomPolygon);
}

// PxObject must be named here: as a virtual base it would otherwise be default-constructed and its
// state not copied.
EditorPolygon::EditorPolygon(const EditorPolygon &other) : PxObject(other), GameObject(other), EditorObject(other) {}

void EditorPolygon::prepareForDock(Game *game, const Point &pos, S32 team)
{
   if(mGeometry) {
      // The position is the middle of the rectangle's first edge: (100, 50) gives corners from
      // (80, 50) to (120, 66).
      mGeometry->clearVerts();
      mGeometry->addVert(Point(pos.x - 20, pos.y));
      mGeometry->addVert(Point(pos.x + 20, pos.y));
      mGeometry->addVert(Point(pos.x + 20, pos.y + 16));
      mGeometry->addVert(Point(pos.x - 20, pos.y + 16));
      // The vertices were changed directly in the geometry, so the object has to be told.
      onPointsChanged();
   }
   EditorObject::prepareForDock(game, pos, team);
}

void EditorPolygon::newObjectFromDock(F32 gridSize)
{
   F32 g = gridSize;
   if(mGeometry) {
      // Replaces the dock rectangle by one centred on the origin. A grid size of 100 gives corners
      // at +-45 by +-15, with vertex 0 at (-45, -15).
      mGeometry->clearVerts();
      mGeometry->addVert(Point(-0.45f * g, -0.15f * g));
      mGeometry->addVert(Point(-0.45f * g, 0.15f * g));
      mGeometry->addVert(Point(0.45f * g, 0.15f * g));
      mGeometry->addVert(Point(0.45f * g, -0.15f * g));
      onPointsChanged();
   }
   EditorObject::newObjectFromDock(gridSize);
}

Point EditorPolygon::getInitialPlacementOffset(F32 gridSize)
{
   // The step from vertex 0 to the centre of the rectangle that newObjectFromDock builds.
   return Point(0.45f * gridSize, 0.15f * gridSize);
}

namespace {

// A polygon's outline at the thick width in the colour.
void renderThickOutline(EditorPolygon &polygon, const Color &color)
{
   const std::vector<Point> *outline = polygon.getGeometry()->getOutline();
   if(!outline || outline->empty())
      return;
   Canvas *canvas = polygon.getCanvas();
   canvas->setLineWidth(1.5f * canvas->getDefaultLineWidth());
   canvas->setColor(color, 1);
   canvas->drawPointVector(*outline, DrawMode::LineLoop);
   // The width is canvas state, so it is put back for whatever is drawn next.
   canvas->setLineWidth(canvas->getDefaultLineWidth());
}

// Selected or lit up, a polygon's outline at the thick width (yellow when selected, else white),
// then its vertex marks.
void renderOutlineAndVertices(EditorPolygon &polygon, F32 scale)
{
   if(polygon.isSelected() || polygon.isLitUp())
      renderThickOutline(polygon, polygon.isSelected() ? Colors::yellow : Colors::white);
   polygon.renderLinePolyVertices(scale);
}

}  // namespace

void EditorPolygon::renderEditor(F32 scale)
{
   // A zone shows in the level as it does in the game (polygon walls are drawn by the editor's
   // wall pass); selected or lit up, its outline stands out over it.
   if(!isWallType(getObjectTypeNumber()))
      render();
   renderOutlineAndVertices(*this, scale);
}

void EditorPolygon::renderDockIcon()
{
   // The dock has no room for a zone's game picture and its label.
   renderOutlineAndVertices(*this, 1);
}

void EditorPolygon::highlightDockItem()
{
   // renderInEditor calls this after the icon, so white covers the yellow outline of a template
   // that is both selected and lit up.
   renderThickOutline(*this, Colors::white);
}

void EditorPolygon::labelDockItem()
{
   // On the template's box: the rows of the dock's polygons leave no room under it.
   renderDockLabel(mGeometry->getCentroid() - Point(0, DockLabelSize / 2));
}

void EditorPolygon::onGeomChanged()
{
   // Takes the place of the base version, which would call updateExtentInDatabase directly.
   onPointsChanged();
}

void EditorPolygon::onDraggedAsWhole()
{
   onPointsChanged();
}

// ---- SimpleLine --------------------------------------------------------------------------------

SimpleLine::SimpleLine()
{
   setNewGeometry(GeomSimpleLine);
}

SimpleLine::SimpleLine(const SimpleLine &other) : PxObject(other), EditorObject(other), GameObject(other) {}

void SimpleLine::prepareForDock(Game *game, const Point &pos, S32 team)
{
   // Only vertex 0 is placed, since the icon, label and highlight of a template use no other;
   // newObjectFromDock sets both ends.
   setVert(0, pos);
   EditorObject::prepareForDock(game, pos, team);
}

void SimpleLine::newObjectFromDock(F32 gridSize)
{
   setVert(0, Point(0, 0));
   setVert(1, Point(gridSize, 0));
   EditorObject::newObjectFromDock(gridSize);
}

Point SimpleLine::getInitialPlacementOffset(F32 gridSize)
{
   // The step from vertex 0 to the middle of the new line.
   return Point(gridSize / 2, 0);
}

F32 SimpleLine::getEditorRadius(F32 scale)
{
   (void)scale;
   // renderVertexHighlights divides this by the scale, so these squares shrink as the scale grows:
   // half-size 3.5 at scale 2.
   return 7;
}

void SimpleLine::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->setColor(getEditorRenderColor(), 1);
   canvas->drawSquare(getVert(0), 5, true);
}

void SimpleLine::labelDockItem()
{
   // Starts 8 below vertex 0, which leaves 3 between the icon's edge and the text.
   renderDockLabel(getVert(0) + Point(0, 8));
}

void SimpleLine::renderEditor(F32 scale)
{
   (void)scale;
   // The line from "from" to "to" with an arrow head at "to": a wide faint pass under a sharp
   // one in the state colour.
   Canvas *canvas = getCanvas();
   const Point from = getVert(0), to = getVert(1);
   // If both ends coincide, atan2(0, 0) gives 0 and the head is drawn as for a line pointing along
   // positive x.
   const F32 angle = std::atan2(to.y - from.y, to.x - from.x);
   // Each pair of points is one segment, which is why "to" is repeated. For a line from (0, 0) to
   // (100, 0) the head's arms end near (86.8, -7.2) and (86.8, 7.2).
   const std::vector<Point> lines = {
      to,   to - Point(std::cos(angle + 0.5f), std::sin(angle + 0.5f)) * 15,
      to,   to - Point(std::cos(angle - 0.5f), std::sin(angle - 0.5f)) * 15,
      from, to,
   };
   const Color color = getEditorRenderColor();
   const F32 width = canvas->getDefaultLineWidth();
   canvas->setLineWidth(width * 2);
   canvas->setColor(color, 0.35f);
   canvas->drawPointVector(lines, DrawMode::Lines);
   canvas->setLineWidth(width);
   canvas->setColor(mSelected ? Colors::yellow : mLitUp ? Colors::white : color, 1);
   canvas->drawPointVector(lines, DrawMode::Lines);
   // Runs last, so the subclass's own drawing lies over the line and starts with the default width
   // and the state colour.
   renderEditorItem();
}

}  // namespace Orv
