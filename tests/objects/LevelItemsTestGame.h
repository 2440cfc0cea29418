// A game for the tests of the level items: the test game of the game base with the pseudo items
// (spawn points and wall lines) read as the client game reads them for the level editor (walls
// stay editable objects in the database given) or as the server reads them (walls become wall
// records and Barriers). Include it from one translation unit per test program.
#pragma once

#include "core/GameTestObjects.h"

#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/Barrier.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"
#include "net/platform/Platform.h"

#include <type_traits>

namespace Orv {

class LevelItemsTestGame : public TestGame {
public:
   /// editorReading: walls stay WallItems and PolyWalls, as the editor loads them.
   LevelItemsTestGame(GameSettings *settings, bool server, bool editorReading)
      : TestGame(settings, server), mEditorReading(editorReading)
   {
   }
   ~LevelItemsTestGame() override { cleanUp(); }

   bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                          GridDatabase *database) override
   {
      const char *keyword = argv[0];
      if(EditorObject *spawn = makeSpawn(keyword)) {
         if(spawn->processArguments(argc - 1, argv + 1, this))
            spawn->addToGame(this, database);
         else {
            Wexor::logMessage(Wexor::LogWarning, "Invalid arguments in object \"%s\" in level \"%s\"", keyword, levelFileName.c_str());
            delete spawn;
         }
         return true;
      }
      if(!Wexor::compareIgnoringCase(keyword, "BarrierMaker"))
         return readWall<WallItem>(argc, argv, database);
      if(!Wexor::compareIgnoringCase(keyword, "PolyWall") || !Wexor::compareIgnoringCase(keyword, "BarrierMakerS"))
         return readWall<PolyWall>(argc, argv, database);
      return false;
   }

   std::vector<WallRec> wallRecords;

   /// A wall line (all its words, the keyword included): an editable wall in the editor, a wall
   /// record and its Barriers on the server.
   template <class Wall>
   bool readWall(S32 argc, const char **argv, GridDatabase *database)
   {
      if(argc < 2)
         return true;
      Wall *wall = new Wall;
      wall->unselectVerts();
      bool ok = wall->processArguments(argc, argv, this);
      if(mEditorReading) {
         if(ok && wall->getVertCount() > 1) {
            wall->addToGame(this, database);
            if constexpr(std::is_same_v<Wall, WallItem>)
               wall->computeExtendedEndPoints();
            else
               wall->onGeomChanged();
            return true;
         }
      }
      else if(ok) {
         wallRecords.emplace_back(*wall);
         wallRecords.back().constructWalls(this);
      }
      destroyObject(wall);
      return true;
   }

   /// The spawn point of a keyword, or null.
   static EditorObject *makeSpawn(const char *keyword)
   {
      if(!Wexor::compareIgnoringCase(keyword, "Spawn"))
         return new Spawn;
      if(!Wexor::compareIgnoringCase(keyword, "FlagSpawn"))
         return new FlagSpawn;
      if(!Wexor::compareIgnoringCase(keyword, "AsteroidSpawn"))
         return new AsteroidSpawn;
      if(!Wexor::compareIgnoringCase(keyword, "CircleSpawn"))
         return new CircleSpawn;
      return nullptr;
   }

private:

   bool mEditorReading;
};

/// Every object of the type in the database, as T.
template <class T>
std::vector<T *> objectsOfType(GridDatabase *database, U8 typeNumber)
{
   Wexor::Vector<DatabaseObject *> found;
   database->findObjects(typeNumber, found);
   std::vector<T *> out;
   for(DatabaseObject *object : found)
      if(T *t = dynamic_cast<T *>(object))
         out.push_back(t);
   return out;
}

}  // namespace Orv
