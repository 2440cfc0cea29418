// The level editor's object database: a grid database with a wall-segment manager that also
// keeps its editor objects in drawing order (polygons first, then lines, then points, walls last),
// and owns them: what is still in it when it goes is deleted with it.
//
// A copy is an undo snapshot: every object copied with EditorObject::copy (same serial id, team,
// geometry and selected flag; vertex selections cleared) into a database of its own, in the same
// drawing order. Its wall-segment manager starts empty; the editor rebuilds the walls of the
// database it makes the level.
#pragma once

#include "core/GridDatabase.h"

#include <vector>

namespace Orv {

class EditorObject;

class EditorObjectDatabase : public GridDatabase {
public:
   EditorObjectDatabase();
   EditorObjectDatabase(const EditorObjectDatabase &other);
   EditorObjectDatabase &operator=(const EditorObjectDatabase &) = delete;
   /// Deletes every object still in the database.
   ~EditorObjectDatabase() override;

   /// An editor object goes into the grid and into the drawing order; any other object only into
   /// the grid (the level loader adds what the level names).
   void addToDatabase(DatabaseObject *object, const Rect &extent) override;
   /// Each with its own stored extent, in order, then the drawing order sorted once.
   void addToDatabase(const std::vector<EditorObject *> &objects);
   void removeFromDatabase(DatabaseObject *object, const Rect &extent) override;
   /// Removes every object (none is deleted) and empties the wall-segment manager.
   void removeEverythingFromDatabase() override;
   /// Removes every object and deletes it.
   void deleteEverything();

   /// The editor objects in drawing order.
   const std::vector<EditorObject *> &getObjectList() const { return mDrawList; }
   S32 getEditorObjectCount() const { return S32(mDrawList.size()); }

   /// True when a sorts before b in the drawing order.
   static bool drawsBefore(EditorObject *a, EditorObject *b);

private:
   void sortDrawList();
   std::vector<EditorObject *> mDrawList;
};

}  // namespace Orv
