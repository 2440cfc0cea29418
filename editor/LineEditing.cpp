/*
 * Changes the width of lines and walls, splits a line at a vertex and joins lines whose ends
 * touch. The commands that take a document first look for something to change and return false
 * without an undo snapshot if there is nothing. Otherwise they push the snapshot before the first
 * change and report the changed database afterwards. splitLine() does only the geometry and leaves
 * undo and selection to its caller.
 */
#include "editor/LineEditing.h"

#include "core/EditorObject.h"
#include "core/ObjectTypes.h"
#include "core/geom/Geometry.h"
#include "editor/EditorDocument.h"
#include "objects/items/LineItem.h"

#include <cstdlib>

namespace Orv {

namespace {

// Compared with the sum of both vertex counts, in which the shared vertex counts twice: 16 and 16
// may join and give 31, while 17 and 16 may not.
constexpr S32 MaxJoinedVertices = 32;
constexpr F32 JoinDistance = 0.01f;

bool isPolyline(const EditorObject *object)
{
   return object->getGeomType() == GeomPolyline;
}

bool touches(const Point &a, const Point &b)
{
   return a.distanceTo(b) < JoinDistance;
}

enum class JoinEnds { None, FirstToFirst, FirstToLast, LastToFirst, LastToLast };

// Which ends of the two lines touch (the first case that holds).
JoinEnds touchingEnds(const EditorObject *line, const EditorObject *other)
{
   // Both lines need at least one vertex, because the count less one is used as an index.
   Point first = line->getVert(0);
   Point last = line->getVert(line->getVertCount() - 1);
   Point otherFirst = other->getVert(0);
   Point otherLast = other->getVert(other->getVertCount() - 1);
   if(touches(first, otherFirst))
      return JoinEnds::FirstToFirst;
   if(touches(first, otherLast))
      return JoinEnds::FirstToLast;
   if(touches(last, otherFirst))
      return JoinEnds::LastToFirst;
   if(touches(last, otherLast))
      return JoinEnds::LastToLast;
   return JoinEnds::None;
}

// The other line's vertices added at the touching end of the line, the shared one once.
void joinInto(EditorObject *line, const EditorObject *other, JoinEnds ends)
{
   S32 n = other->getVertCount();
   switch(ends) {
      case JoinEnds::FirstToFirst:
         // Each vertex goes in front of the one before, which turns the other line round: A B with
         // A C D becomes D C A B.
         for(S32 i = 1; i < n; i++)
            line->addVertFront(other->getVert(i));
         break;
      case JoinEnds::FirstToLast:
         // Running backwards keeps the other line's direction here: A B with C D A becomes C D A
         // B.
         for(S32 i = n - 2; i >= 0; i--)
            line->addVertFront(other->getVert(i));
         break;
      case JoinEnds::LastToFirst:
         for(S32 i = 1; i < n; i++)
            line->addVert(other->getVert(i));
         break;
      case JoinEnds::LastToLast:
         // The other line is appended from its touching end: A B with C D B becomes A B D C.
         for(S32 i = n - 2; i >= 0; i--)
            line->addVert(other->getVert(i));
         break;
      case JoinEnds::None: break;
   }
}

}  // namespace

S32 LineEditing::steppedWidth(S32 width, S32 step)
{
   // Goes to the next multiple above, even from a multiple: with step 5, 12 becomes 15 and 15
   // becomes 20.
   if(step > 0)
      return width + step - width % step;
   S32 size = std::abs(step);
   // A step of 0 must end here, as the remainder below would divide by zero.
   if(size == 0)
      return width;
   // Goes to the next multiple below: with step -5, 12 becomes 10 and 15 also becomes 10.
   S32 rest = width % size;
   return rest != 0 ? width - rest : width - size;
}

bool LineEditing::changeLineWidth(EditorDocument &document, S32 step)
{
   std::vector<LineItem *> lines;
   for(EditorObject *object : document.getObjects())
      if(object->isSelected() && isLineOrWallItemType(object->getObjectTypeNumber()))
         if(LineItem *line = dynamic_cast<LineItem *>(object))
            lines.push_back(line);
   if(lines.empty())
      return false;

   // Repeated steps are one undo step until something else is done.
   if(!document.lastUndoWasLineWidthChange())
      document.pushUndoSnapshot(false);
   for(LineItem *line : lines) {
      line->setWidth(steppedWidth(line->getWidth(), step));
      line->onGeomChanged();
   }
   document.onDatabaseChanged(document.getLevelDatabase());
   document.setLastUndoWasLineWidthChange(true);
   return true;
}

EditorObject *LineEditing::splitLine(EditorObject *line, S32 vertex)
{
   // The copy brings the line's other properties along; its vertices are removed and filled in
   // again. Splitting five vertices at index 2 leaves 0 to 2 in the line and gives 2 to 4 to the
   // copy, so both pieces hold the split vertex.
   EditorObject *copy = line->newCopy();
   if(!copy)
      return nullptr;
   while(copy->getVertCount() > 0)
      copy->deleteVert(copy->getVertCount() - 1);
   copy->onPointsChanged();
   copy->addVert(line->getVert(vertex), true);
   // The index stays the same because each deletion moves the next vertex into its place.
   while(line->getVertCount() > vertex + 1) {
      copy->addVert(line->getVert(vertex + 1), true);
      line->deleteVert(vertex + 1);
   }
   copy->addToEditor(line->getGame(), line->getDatabase());
   line->onGeomChanged();
   copy->onGeomChanged();
   return copy;
}

bool LineEditing::splitSelectedLine(EditorDocument &document)
{
   EditorObject *line = nullptr;
   S32 vertex = -1;
   for(EditorObject *object : document.getObjects()) {
      if(!isPolyline(object))
         continue;
      // End vertices are left out, since a split there would leave a piece with a single vertex.
      for(S32 j = 1; j < object->getVertCount() - 1 && !line; j++)
         if(object->vertSelected(j)) {
            line = object;
            vertex = j;
         }
      if(line)
         break;
   }
   // With no inner vertex selected, the dragged vertex serves instead, under the same rule that it
   // is not an end.
   EditorObject *dragged = document.dragItem;
   if(!line && dragged && dragged->isSelected() && isPolyline(dragged) && document.dragVertex > 0 &&
      document.dragVertex < dragged->getVertCount() - 1) {
      line = dragged;
      vertex = document.dragVertex;
   }
   if(!line)
      return false;

   document.pushUndoSnapshot(false);
   splitLine(line, vertex);
   document.unselectAll();
   document.onDatabaseChanged(document.getLevelDatabase());
   document.validateLevel();
   return true;
}

bool LineEditing::joinSelectedLines(EditorDocument &document)
{
   // A reference to the document's own list: deleteObject() shortens it during the loops, so the
   // size is read again on each turn.
   const std::vector<EditorObject *> &objects = document.getObjects();
   EditorObject *joinedLine = nullptr;
   size_t i = 0;
   while(i + 1 < objects.size()) {
      EditorObject *line = objects[i];
      bool grew = false;
      for(size_t j = i + 1; isPolyline(line) && line->isSelected() && j < objects.size(); j++) {
         EditorObject *other = objects[j];
         if(other->getObjectTypeNumber() != line->getObjectTypeNumber() || !other->isSelected() ||
            line->getVertCount() + other->getVertCount() > MaxJoinedVertices)
            continue;
         JoinEnds ends = touchingEnds(line, other);
         if(ends == JoinEnds::None)
            continue;
         // Taken at the first join only, so one undo takes back all the joins of this call.
         if(!joinedLine)
            document.pushUndoSnapshot(false);
         joinInto(line, other, ends);
         joinedLine = line;
         grew = true;
         // Comes after joinInto(), which still reads the other line's vertices. The deleted object
         // stands after the line in the list, so joinedLine is never the one deleted.
         document.deleteObject(other);
         j--;  // the object after the joined one is now in its place
      }
      // A line that grew may now touch lines it passed over before: it is looked at again.
      if(!grew)
         i++;
   }
   if(!joinedLine)
      return false;

   document.unselectAll();
   joinedLine->onGeomChanged();
   joinedLine->setSelected(true);
   document.onDatabaseChanged(document.getLevelDatabase());
   document.rebuildWallSelection();
   document.validateLevel();
   return true;
}

}  // namespace Orv
