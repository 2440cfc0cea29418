// The editor's document over real level files in a temporary level folder: loading (default
// team, team repair, the dock, the game type), the undo ring over real level copies (serial ids
// kept, redo keeping the selected object), autosave after each change holding the text a save
// writes, and the selection commands on real objects.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "editor/EditorDocument.h"
#include "editor/EditorObjectDatabase.h"
#include "gametypes/GameType.h"
#include "objects/items/PickupItem.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallSegmentManager.h"
#include "objects/zones/GoalZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace Orv;
using namespace TestSupport;

namespace {

// The objects belong to the document, while the game type and the teams are read from the client's
// game. A test may load several levels one after the other into the same document.
class EditorDocumentTest : public ::testing::Test {
protected:
   EditorDocumentTest() : client("Editor")
   {
      // Set before any load, because levels, scripts and auto.save are all looked for in this
      // folder.
      client.settings.getFolderManager()->levelDir = dir.path();
      document = std::make_unique<EditorDocument>(client.game.get());
   }
   // The document is destroyed first, while the game it was given still exists.
   ~EditorDocumentTest() override { document.reset(); }

   // The stream closes when the function returns, so the file is complete before a load reads it.
   void write(const std::string &name, const std::string &text)
   {
      std::ofstream out(dir.file(name), std::ios::binary);
      out << text;
   }
   /// Writes the level and loads it into the editor.
   bool load(const std::string &text, const std::string &name = "t")
   {
      write(name + ".level", text);
      // loadLevel takes just the canvas width for the dock, so the name has to be set first.
      document->setLevelFileName(name);
      return document->loadLevel(800);
   }
   // The objects of one class in the document's own order, which need not be the file's. The
   // pointers are good until undo, redo or a load puts other objects in place.
   template <class T> std::vector<T *> objectsOf()
   {
      std::vector<T *> found;
      for(EditorObject *object : document->getObjects())
         if(T *t = dynamic_cast<T *>(object))
            found.push_back(t);
      return found;
   }
   std::string autoSaved() { return readFile(dir.file("auto.save")); }
   // The spawn kinds are told apart by casts, everything else by its network class name. A
   // template that fits neither gives "?", which matches no expected name.
   std::string dockClass(size_t i)
   {
      EditorObject *item = document->getDockItems()[i].get();
      if(dynamic_cast<FlagSpawn *>(item))
         return "FlagSpawn";
      if(dynamic_cast<AsteroidSpawn *>(item))
         return "AsteroidSpawn";
      if(dynamic_cast<Spawn *>(item))
         return "Spawn";
      // A cast across to another base, null when the template is not a network object, hence the
      // check before the class name is read.
      Wexor::NetObject *object = dynamic_cast<Wexor::NetObject *>(item);
      return object && object->getNetClassRep() ? object->getNetClassRep()->getClassName() : "?";
   }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
};

}  // namespace

TEST_F(EditorDocumentTest, ALevelWithoutTeamsGetsBlueAndTeamsAreRepaired)
{
   EXPECT_TRUE(load("GameType 10 8\nSpawn 0 1 1\n"));
   ClientGame &game = *client.game;
   ASSERT_EQ(game.getTeamCount(), 1);
   EXPECT_STREQ(game.getTeam(0)->getName().getString(), "Blue");
   EXPECT_EQ(game.getTeam(0)->getColor(), Color(0, 0, 1));

   // Team 5 of two teams goes to 0 for an object that uses teams; a neutral-only object's -2
   // becomes -1.
   EXPECT_TRUE(load("GameType 10 8\nTeam Red 1 0 0\nTeam Green 0 1 0\nSpawn 5 1 1\nRepairItem 2 2\n"
                    "Spawn -1 3 3\n"));
   ASSERT_EQ(game.getTeamCount(), 2);
   std::vector<Spawn *> spawns = objectsOf<Spawn>();
   ASSERT_EQ(spawns.size(), 2u);
   // Team 5 does not exist and becomes 0, while -1 is a valid value for a spawn and stays.
   EXPECT_EQ(spawns[0]->getTeam(), 0);
   EXPECT_EQ(spawns[1]->getTeam(), -1);

   // A missing file is an empty level with a game type and the one team.
   document->setLevelFileName("nothing");
   // The load reports failure, yet the document and the game must be usable afterwards, and there
   // is nothing to save.
   EXPECT_FALSE(document->loadLevel(800));
   EXPECT_TRUE(document->getObjects().empty());
   ASSERT_NE(getGameType(&game), nullptr);
   EXPECT_EQ(game.getTeamCount(), 1);
   EXPECT_FALSE(document->needToSave());
}

TEST_F(EditorDocumentTest, TheDockFollowsTheGameType)
{
   struct Case {
      const char *gameType;
      const char *flagRow;
      const char *goalRow;
   } cases[] = {
      {"GameType", "FlagItem", "GoalZone"},
      {"SoccerGameType", "SoccerBallItem", "GoalZone"},
      {"NexusGameType", "FlagItem", "NexusObject"},
      {"CoreGameType", "CoreItem", "GoalZone"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.gameType);
      load(std::string(c.gameType) + " 10 8\n");
      ASSERT_EQ(document->getDockItems().size(), 18u);
      // Slots 7 and 16 are the two that follow the game type; the slots checked after the loop are
      // looked at once, under the last type loaded.
      EXPECT_EQ(dockClass(7), c.flagRow);
      EXPECT_EQ(dockClass(16), c.goalRow);
      // Templates have their vertices in canvas pixels, not in level units: 760 is the 800 given
      // to loadLevel minus 40.
      EXPECT_EQ(document->getDockItems()[7]->getVert(0), Point(760, 280));
      EXPECT_TRUE(document->getDockItems()[0]->isDockItem());
   }
   EXPECT_EQ(dockClass(0), "RepairItem");
   EXPECT_EQ(dockClass(1), "Spawn");
   EXPECT_EQ(dockClass(17), "PolyWall");

   // 8 pixels off a template hits it, 9 do not.
   document->mousePos = document->getDockItems()[1]->getVert(0) + Point(8, 8);
   // Reads mousePos and leaves its answer in dockHoverItem.
   document->findHitItemOnDock();
   EXPECT_EQ(document->dockHoverItem, document->getDockItems()[1].get());
   document->mousePos = document->getDockItems()[1]->getVert(0) + Point(9, 9);
   // The item found by the call before is still set here, so this also shows that a miss clears
   // it.
   document->findHitItemOnDock();
   EXPECT_EQ(document->dockHoverItem, nullptr);
}

TEST_F(EditorDocumentTest, UndoAndRedoOverRealLevelCopies)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 1 1\nRepairItem 2 2\n");
   // The loaded state is the oldest in the ring, so there is nothing before it to go back to.
   EXPECT_FALSE(document->undo());
   EXPECT_FALSE(document->needToSave());

   EditorObject *spawn = objectsOf<Spawn>()[0];
   // Undo replaces the objects, so a pointer does not survive it; the serial id does.
   S32 serial = spawn->getSerialId();
   spawn->setSelected(true);
   // With the default grid of 255 the spawn stands at (255, 255). The turn is about the level's
   // origin and takes (x, y) to (y, -x), which gives (255, -255).
   document->rotateSelection(90);
   EXPECT_TRUE(document->needToSave());
   EXPECT_NEAR(objectsOf<Spawn>()[0]->getPos().x, 255, 0.01);
   EXPECT_NEAR(objectsOf<Spawn>()[0]->getPos().y, -255, 0.01);

   EXPECT_TRUE(document->undo());
   // Back at the loaded state the level equals its file again, so there is nothing to save.
   EXPECT_FALSE(document->needToSave());
   ASSERT_EQ(objectsOf<Spawn>().size(), 1u);
   EXPECT_EQ(objectsOf<Spawn>()[0]->getPos(), Point(255, 255));
   EXPECT_EQ(objectsOf<Spawn>()[0]->getSerialId(), serial);
   EXPECT_FALSE(document->undo());

   // Redo back to the newest state keeps the one selected object selected, found by its serial.
   for(EditorObject *object : document->getObjects())
      object->setSelected(object->getSerialId() == serial);
   EXPECT_TRUE(document->redo());
   EXPECT_TRUE(document->needToSave());
   EXPECT_NEAR(objectsOf<Spawn>()[0]->getPos().x, 255, 0.01);
   EXPECT_TRUE(objectsOf<Spawn>()[0]->isSelected());
   EXPECT_EQ(document->countSelectedItems(), 1);
   // Redo ends at the newest state, just as undo ends at the oldest.
   EXPECT_FALSE(document->redo());
}

TEST_F(EditorDocumentTest, AfterEachChangeAutoSaveHoldsTheSavedText)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nBarrierMaker 40 0 0 2 0\nSpawn 0 1 1\nRepairItem 2 2\n"
        "Robot 0 s_bot.bot\n");
   // Robots are kept as their text lines and written back from there.
   EXPECT_EQ(document->getRobotLines(), (std::vector<std::string>{"Robot 0 s_bot.bot"}));
   // Walls come before the other objects whatever the file said.
   std::string text = document->levelText();
   EXPECT_LT(text.find("Robot 0 s_bot.bot"), text.find("BarrierMaker"));
   EXPECT_LT(text.find("BarrierMaker"), text.find("Spawn"));

   // The order matters: undo takes back the paste just before it and redo brings it back, so both
   // have something to change. The selection made by the first step is what the flips and the
   // scaling work on.
   std::vector<std::function<void()>> changes = {
      [&] {
         document->selectAll();
         document->rotateSelection(-15);
      },
      [&] { document->flipHorizontal(); },
      [&] { document->flipVertical(); },
      [&] { document->scaleSelection(2); },
      [&] {
         document->copySelection();
         document->pasteSelection(Point(500, 500));
      },
      [&] { document->undo(); },
      [&] { document->redo(); },
      [&] { document->setCurrentTeam(-1); },
   };
   for(size_t i = 0; i < changes.size(); i++) {
      SCOPED_TRACE(i);
      std::string before = document->levelText();
      changes[i]();
      // A step that did nothing would leave auto.save matching as well, so the text must first be
      // seen to change.
      EXPECT_NE(document->levelText(), before);
      // No step here saves by name; the document has to do it by itself, undo and redo included.
      EXPECT_EQ(autoSaved(), document->levelText());
   }
   // No temporary file may remain beside auto.save.
   EXPECT_FALSE(fileExists(dir.file("auto.save.tmp")));
}

TEST_F(EditorDocumentTest, SnapshotsKeepSerialsAndDrawOrder)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 1 1\nBarrierMaker 40 0 0 2 0\nGoalZone 0 0 0 1 0 1 1\n"
        "PolyWall 3 3 4 3 4 4\nSpeedZone 5 5 6 6 100\n");
   // The two zones, last but for a wall in the file, come first here, then the spawn, then both
   // walls.
   const std::vector<EditorObject *> &objects = document->getObjects();
   ASSERT_EQ(objects.size(), 5u);
   // Polygons first, then lines, then points, walls last.
   EXPECT_EQ(objects[0]->getGeomType(), GeomPolygon);
   EXPECT_TRUE(dynamic_cast<Spawn *>(objects[2]));
   EXPECT_TRUE(isWallType(objects[3]->getObjectTypeNumber()));
   // One of these is a PolyWall. It has a polygon's shape but is placed as a wall, so it stands at
   // the end and not with the zones.
   EXPECT_TRUE(isWallType(objects[4]->getObjectTypeNumber()));

   objects[1]->setSelected(true);
   objects[1]->selectVert(0);
   // The copy a snapshot is made of. A whole object's selection goes with it, but the vertex
   // picked just above must not.
   EditorObjectDatabase copy(*document->getLevelDatabase());
   ASSERT_EQ(copy.getObjectList().size(), objects.size());
   for(size_t i = 0; i < objects.size(); i++) {
      SCOPED_TRACE(i);
      // Real copies, not shared pointers; otherwise an edit would change the stored states too.
      EXPECT_NE(copy.getObjectList()[i], objects[i]);
      // The same serial in the copy is what lets redo find the selected object again.
      EXPECT_EQ(copy.getObjectList()[i]->getSerialId(), objects[i]->getSerialId());
      EXPECT_EQ(copy.getObjectList()[i]->isSelected(), objects[i]->isSelected());
      EXPECT_FALSE(copy.getObjectList()[i]->anyVertsSelected());
      // A copied object must name the new database as its own, not the one it was copied from.
      EXPECT_EQ(copy.getObjectList()[i]->getDatabase(), &copy);
   }
   EXPECT_EQ(copy.getObjectCount(), document->getLevelDatabase()->getObjectCount());
}

TEST_F(EditorDocumentTest, PasteRotateMirrorScaleAndTeamKeys)
{
   // With a grid of 100 the positions are easy to follow: spawns at (100, 0) and (200, 100), the
   // repair item at (300, 0).
   load("GameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nGridSize 100\nSpawn 0 1 0\nRepairItem 3 0\n"
        "Spawn 0 2 1\n");
   std::vector<std::string> warnings;
   // A warning comes as two texts, and both go into one list, so each call adds two entries.
   document->setWarnMessageHandler([&](const std::string &a, const std::string &b) {
      warnings.push_back(a);
      warnings.push_back(b);
   });

   // Paste keeps each object's offset from the first object's first vertex.
   document->selectAll();
   document->copySelection();
   ASSERT_EQ(document->getClipboard().size(), 3u);
   std::vector<Point> offsets;
   for(const auto &c : document->getClipboard())
      offsets.push_back(c->getVert(0) - document->getClipboard()[0]->getVert(0));
   document->pasteSelection(Point(1000, 1000));
   ASSERT_EQ(document->getObjects().size(), 6u);
   // The three pasted objects are selected and the three originals no longer are.
   EXPECT_EQ(document->countSelectedItems(), 3);
   std::vector<Point> pasted;
   std::set<S32> serials;
   for(EditorObject *object : document->getObjects()) {
      serials.insert(object->getSerialId());
      if(object->isSelected())
         pasted.push_back(object->getVert(0));
   }
   // Six different ids: a pasted object gets a new serial, unlike a copy made for undo.
   EXPECT_EQ(serials.size(), 6u);
   ASSERT_EQ(pasted.size(), 3u);
   // The document need not hold the pasted objects in clipboard order, so both lists are sorted by
   // x and then y. Adding the same point to every offset does not change that order.
   std::sort(offsets.begin(), offsets.end(),
             [](const Point &a, const Point &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
   std::sort(pasted.begin(), pasted.end(),
             [](const Point &a, const Point &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
   for(size_t i = 0; i < 3; i++)
      EXPECT_EQ(pasted[i], Point(1000, 1000) + offsets[i]);
   // Copy with nothing selected keeps the clipboard.
   document->unselectAll();
   document->copySelection();
   EXPECT_EQ(document->getClipboard().size(), 3u);

   // R turns a point at (100, 0) by -15 degrees about the origin.
   EditorObject *spawn = objectsOf<Spawn>()[0];
   spawn->setSelected(true);
   // 100 * cos 15 is 96.59 and 100 * sin 15 is 25.88; a negative angle turns towards positive y.
   document->rotateSelection(-15);
   EXPECT_NEAR(spawn->getPos().x, 96.59, 0.01);
   EXPECT_NEAR(spawn->getPos().y, 25.88, 0.01);
   document->undo();
   // Fetched again, as the old pointer is to an object that the undo has replaced.
   spawn = objectsOf<Spawn>()[0];
   ASSERT_EQ(spawn->getPos(), Point(100, 0));

   // H on items spanning x 100..300 mirrors them about 200.
   document->unselectAll();
   EditorObject *repair = objectsOf<RepairItem>()[0];
   spawn->setSelected(true);
   repair->setSelected(true);
   // x becomes 400 - x, so the two items change places.
   document->flipHorizontal();
   EXPECT_EQ(spawn->getPos(), Point(300, 0));
   EXPECT_EQ(repair->getPos(), Point(100, 0));

   // A scale that would grow the selection beyond 50 grid units across is refused.
   document->scaleSelection(30);
   // The selection is 200 wide; 30 times that is 6000, or 60 grid units of 100, over the limit of
   // 50.
   EXPECT_EQ(spawn->getPos(), Point(300, 0));
   // Scaling is about the middle, x 200: a distance of 100 becomes 200, which gives 400 and 0.
   document->scaleSelection(2);
   EXPECT_EQ(spawn->getPos(), Point(400, 0));
   EXPECT_EQ(repair->getPos(), Point(0, 0));

   // Key 3 in a two-team level: the warning, and no object changes.
   S32 before = document->getUndoRing().getLastSnapshotIndex();
   document->setCurrentTeam(2);
   EXPECT_EQ(warnings,
             (std::vector<std::string>{"Only 2 teams have been configured.", "Hit [F2] to configure teams."}));
   EXPECT_EQ(spawn->getTeam(), 0);
   // The team is taken as the current one although the level does not have it, and the ring moves
   // on by one as well.
   EXPECT_EQ(document->getCurrentTeam(), 2);
   EXPECT_EQ(document->getUndoRing().getLastSnapshotIndex(), before + 1);
   // Key 2: the selected spawn and the dock's spawn get team 1; two snapshots.
   warnings.clear();
   document->setCurrentTeam(1);
   EXPECT_EQ(spawn->getTeam(), 1);
   EXPECT_EQ(document->getDockItems()[1]->getTeam(), 1);
   // One step from the refused key before it, and two from this one.
   EXPECT_EQ(document->getUndoRing().getLastSnapshotIndex(), before + 3);
   // A valid team sends two empty texts, which take the old warning off the screen.
   EXPECT_EQ(warnings, (std::vector<std::string>{"", ""}));
}

TEST_F(EditorDocumentTest, HitTestsFindVerticesEdgesAndInsides)
{
   // With a grid of 10 the zone is a square from (0, 0) to (100, 100), the spawn is at (300, 300),
   // one wall runs from x 500 to 700 at y 0 and the other starts at (50, 100), on the zone's
   // border.
   load("GameType 10 8\nTeam Blue 0 0 1\nGridSize 10\nGoalZone 0 0 0 10 0 10 10 0 10\nSpawn 0 30 30\n"
        "BarrierMaker 40 50 0 70 0\nBarrierMaker 20 5 10 5 20\n");
   EditorObject *zone = objectsOf<GoalZone>()[0];
   EditorObject *spawn = objectsOf<Spawn>()[0];
   EditorObject *wall = objectsOf<WallItem>()[0];
   EditorObject *zoneWall = objectsOf<WallItem>()[1];
   // The order of the two walls in the list is not relied on; the one starting at x 500 is the one
   // for the table.
   if(wall->getVert(0).x != 500)
      std::swap(wall, zoneWall);
   // A vertex or edge of -1 means that none was hit, so an item with both at -1 was hit on its
   // inside. (102, 98) is 2 off corner 2 in both directions. Edge 3 is the one from the last
   // corner back to the first. (600, 10) lies within the wall's width of 40, which reaches 20 to
   // either side of its line.
   struct Case {
      const char *what;
      Point mouse;
      EditorObject *item;
      S32 vertex;
      S32 edge;
   } cases[] = {
      {"zone vertex 2", Point(102, 98), zone, 2, -1},   {"zone edge 0-1", Point(50, 3), zone, -1, 0},
      {"zone closing edge", Point(2, 50), zone, -1, 3}, {"zone inside", Point(30, 60), zone, -1, -1},
      {"spawn", Point(305, 295), spawn, 0, -1},         {"wall inside", Point(600, 10), wall, -1, -1},
      {"nothing", Point(300, 100), nullptr, -1, -1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      // The hit test works from the mouse in canvas pixels and leaves its answer in the three
      // hover fields, so the level point is converted first.
      document->mousePos = document->levelToCanvas(c.mouse);
      document->findHitItemAndEdge();
      EXPECT_EQ(document->hoverItem, c.item);
      EXPECT_EQ(document->hoverVertex, c.vertex);
      EXPECT_EQ(document->hoverEdge, c.edge);
   }

   // A selected wall's vertex on an unselected zone's edge: the wall's vertex is hit.
   zoneWall->setSelected(true);
   // This point is the second wall's first vertex and also the middle of the zone's edge from
   // (100, 100) to (0, 100), so both could be hit.
   document->mousePos = document->levelToCanvas(Point(50, 100));
   document->findHitItemAndEdge();
   EXPECT_EQ(document->hoverItem, zoneWall);
   EXPECT_EQ(document->hoverVertex, 0);
   zoneWall->setSelected(false);
   document->findHitItemAndEdge();
   // With neither selected the test leaves open which of the two wins; it asks just that something
   // is hit.
   EXPECT_NE(document->hoverItem, nullptr);
}

TEST_F(EditorDocumentTest, LevelGeneratorResultsStayApartUntilCopiedIn)
{
   std::vector<std::string> console;
   document->setConsolePrinter([&](const std::string &line) { console.push_back(line); });

   // No Script line: nothing runs.
   load("GameType 10 8\nTeam Blue 0 0 1\n");
   document->runLevelGenScript();
   EXPECT_TRUE(console.empty());

   // The wall is given in grid units, and the spawn takes its x from the first argument: "Script
   // walls 3" gives "Spawn 0 3 2".
   write("walls.levelgen",
         "levelgen:addWall(40, nil, { vec.new(0, 0), vec.new(1, 0) })\n"
         "levelgen:addLevelLine(\"Spawn 0 \" .. arg[1] .. \" 2\")\n");
   load("GameType 10 8\nTeam Blue 0 0 1\nScript walls 3\n");
   // Loading does not run the script, so it is enough to set the script folder before the run.
   client.settings.getFolderManager()->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
   document->runLevelGenScript();
   EXPECT_EQ(console, (std::vector<std::string>{"Running script walls 3\n"}));
   // Two results, yet the level is still empty and has nothing to save: running a generator does
   // not count as a change.
   EXPECT_EQ(document->getScriptResults()->getEditorObjectCount(), 2);
   EXPECT_TRUE(document->getObjects().empty());
   EXPECT_FALSE(document->needToSave());

   // A move, not a copy: the two objects are in the level afterwards and the results are empty.
   document->copyScriptItemsToLevel();
   EXPECT_EQ(document->getObjects().size(), 2u);
   EXPECT_EQ(document->getScriptResults()->getEditorObjectCount(), 0);
   EXPECT_TRUE(document->needToSave());
   EXPECT_NE(autoSaved().find("BarrierMaker 40 0 0 1 0"), std::string::npos) << autoSaved();
   EXPECT_TRUE(document->undo());
   EXPECT_TRUE(document->getObjects().empty());
   EXPECT_FALSE(document->getUndoRing().canUndo()) << "Ctrl+I is one undo step";

   // A script that is not there, or a name that is a path, is told on the console.
   console.clear();
   load("GameType 10 8\nTeam Blue 0 0 1\nScript missing\n");
   document->runLevelGenScript();
   // The first line announces the run, the second says that the script was not found. The level
   // folder is named first, then the script folder.
   ASSERT_EQ(console.size(), 2u);
   EXPECT_EQ(console[1],
             "Could not find script missing; looked in folders: " + dir.path() + " " +
                client.settings.getFolderManager()->luaDir + "\n");
   document->runScript("../walls", {}, document->getScriptResults());
   // The name with a path adds one more message to the two above and no objects.
   EXPECT_EQ(console.size(), 3u);
   EXPECT_EQ(document->getScriptResults()->getEditorObjectCount(), 0);
}

// Makes more changes than the ring can hold. The loop ends when undo refuses at the oldest state
// still kept.
TEST_F(EditorDocumentTest, TheRingKeeps127StatesOfARealLevel)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 1 0\n");
   document->selectAll();
   for(int i = 0; i < 200; i++)
      document->rotateSelection(1);
   int undos = 0;
   while(document->undo())
      undos++;
   // Of the 200 turns the last 125 can be taken back; the older states have been pushed out.
   EXPECT_EQ(undos, 125);
   EXPECT_TRUE(document->needToSave());  // the loaded state fell out of the ring
   EXPECT_EQ(document->getObjects().size(), 1u);
}

TEST_F(EditorDocumentTest, EnterKeepsOnlyObjectsOfTheFirstSelectedKind)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nBarrierMaker 40 0 0 2 0\nSpawn 0 1 1\nSpawn 0 2 2\nRepairItem 3 3\n");
   document->selectAll();
   EditorAttributeList items;
   // Walls stand last in the document, so the first object is a spawn although the file begins
   // with a wall. The wall and the repair item drop out and the two spawns stay.
   EditorObject *first = document->getObjects().front();
   document->editSelectionAttributes(items);
   for(EditorObject *object : document->getObjects())
      EXPECT_EQ(object->isSelected(), object->getObjectTypeNumber() == first->getObjectTypeNumber());
   EXPECT_EQ(document->countSelectedItems(), 2);
}

TEST_F(EditorDocumentTest, AFailedAutoSaveChangesNothing)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 1 0\n");
   // A folder where auto.save would go: the save is refused and the old folder stays.
   ASSERT_EQ(mkdir(dir.file("auto.save").c_str(), 0755), 0);
   document->selectAll();
   // The turn tries to save as well and fails; the change itself must still go through.
   document->rotateSelection(90);
   EXPECT_FALSE(document->autoSave());
   EXPECT_TRUE(document->needToSave());
   // The loaded state is 1 and the turn is 2, so the failed save has cost no undo step.
   EXPECT_EQ(document->getUndoRing().getLastSnapshotIndex(), 2);
   EXPECT_TRUE(document->undo());
   // Undo still finds the loaded state and knows it as the saved one, whatever happened to
   // auto.save.
   EXPECT_FALSE(document->needToSave());
}

TEST_F(EditorDocumentTest, TeamEditorChangesAreSavedButNotUndone)
{
   load("GameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 1 1 0\n");
   // Notes the teams as they are, for applyTeamChanges to compare with. Nothing changes in between
   // here, so the second call must leave the level as saved.
   document->takeTeamsOnEntry();
   document->applyTeamChanges();
   EXPECT_FALSE(document->needToSave());
   // Position 1 is the loaded state, the one that equals the file.
   EXPECT_EQ(document->getUndoRing().getSavedSnapshotIndex(), 1);

   // Team 1 goes: the spawn of team 1 falls back to team 0, the level is saved to auto.save and
   // no undo position equals the file any more.
   document->takeTeamsOnEntry();
   // The team is taken from the game itself, not through the document, which learns of it in
   // applyTeamChanges.
   client.game->removeTeam(1);
   document->applyTeamChanges();
   EXPECT_EQ(objectsOf<Spawn>()[0]->getTeam(), 0);
   EXPECT_TRUE(document->needToSave());
   // Teams are not part of the undo states, so going back to position 1 would not bring the file's
   // level back. With -1 no position can count as saved.
   EXPECT_EQ(document->getUndoRing().getSavedSnapshotIndex(), -1);
   EXPECT_EQ(autoSaved(), document->levelText());
   // The removed team's line must be gone from the file, not just from the game.
   EXPECT_EQ(autoSaved().find("Team Red"), std::string::npos);
}
