#include "editor/EditorObjectDatabase.h"

#include "core/EditorObject.h"
#include "core/Game.h"
#include "core/GameObject.h"
#include "core/ObjectTypes.h"

#include <algorithm>

namespace Orv {

namespace {

int geomRank(EditorObject *object)
{
   return int(object->getGeomType());
}

void destroy(DatabaseObject *object)
{
   if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
      Game::destroyObject(gameObject);
   else
      delete object;
}

}  // namespace

EditorObjectDatabase::EditorObjectDatabase() : GridDatabase(true) {}

EditorObjectDatabase::EditorObjectDatabase(const EditorObjectDatabase &other) : GridDatabase(true)
{
   // The source is already in drawing order, so the copies are appended as they come.
   mDrawList.reserve(other.mDrawList.size());
   for(EditorObject *object : other.mDrawList) {
      EditorObject *copy = object->copy();
      if(!copy)
         continue;
      Rect extent = copy->getExtent();
      GridDatabase::addToDatabase(copy, extent);
      mDrawList.push_back(copy);
   }
}

EditorObjectDatabase::~EditorObjectDatabase()
{
   deleteEverything();
}

bool EditorObjectDatabase::drawsBefore(EditorObject *a, EditorObject *b)
{
   bool aWall = isWallType(a->getObjectTypeNumber());
   bool bWall = isWallType(b->getObjectTypeNumber());
   if(aWall != bWall)
      return bWall;
   if(aWall)
      return false;
   return geomRank(a) > geomRank(b);
}

void EditorObjectDatabase::addToDatabase(DatabaseObject *object, const Rect &extent)
{
   if(!object || object->getDatabase())
      return;
   GridDatabase::addToDatabase(object, extent);
   if(object->getDatabase() != this)
      return;
   if(EditorObject *editorObject = dynamic_cast<EditorObject *>(object)) {
      // One object at a time (the level loader): it goes after every object that does not draw
      // after it, which is where a stable sort of the appended list would put it.
      auto at = std::upper_bound(mDrawList.begin(), mDrawList.end(), editorObject, drawsBefore);
      mDrawList.insert(at, editorObject);
   }
}

void EditorObjectDatabase::addToDatabase(const std::vector<EditorObject *> &objects)
{
   for(EditorObject *object : objects) {
      if(!object || object->getDatabase())
         continue;
      GridDatabase::addToDatabase(object, object->getExtent());
      if(object->getDatabase() == this)
         mDrawList.push_back(object);
   }
   sortDrawList();
}

void EditorObjectDatabase::removeFromDatabase(DatabaseObject *object, const Rect &extent)
{
   if(!object || object->getDatabase() != this)
      return;
   GridDatabase::removeFromDatabase(object, extent);
   if(EditorObject *editorObject = dynamic_cast<EditorObject *>(object)) {
      auto at = std::find(mDrawList.begin(), mDrawList.end(), editorObject);
      if(at != mDrawList.end())
         mDrawList.erase(at);
   }
}

void EditorObjectDatabase::removeEverythingFromDatabase()
{
   Wexor::Vector<DatabaseObject *> all;
   findObjects(all);
   for(DatabaseObject *object : all)
      removeFromDatabase(object, object->getExtent());
   mDrawList.clear();
   if(WallSegmentManagerBase *manager = getWallSegmentManager())
      manager->clear();
}

void EditorObjectDatabase::deleteEverything()
{
   // One object at a time from the end, reading the database again each time: an object's
   // destructor may take others with it.
   while(getObjectCount() > 0) {
      DatabaseObject *object = getObjectByIndex(getObjectCount() - 1);
      removeFromDatabase(object, object->getExtent());
      destroy(object);
   }
   mDrawList.clear();
   if(WallSegmentManagerBase *manager = getWallSegmentManager())
      manager->clear();
}

void EditorObjectDatabase::sortDrawList()
{
   if(mDrawList.size() >= 2)
      std::stable_sort(mDrawList.begin(), mDrawList.end(), drawsBefore);
}

}  // namespace Orv
