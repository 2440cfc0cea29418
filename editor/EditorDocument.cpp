/*
 * Holds the level being edited and carries out the edits on it, with its dock templates,
 * clipboard, undo history, script results and mouse hit tests. A typical edit pushes a snapshot of
 * the object database, changes the objects, then lets objectsChanged or onDatabaseChanged update
 * the save state and write the autosave. Undo and redo swap mLevelDatabase for another database,
 * so raw pointers such as hoverItem and dragItem are cleared on the way. Walls need extra steps,
 * because their segments and edges are derived data kept by the database's WallSegmentManager and
 * have to be rebuilt after changes.
 */
#include "editor/EditorDocument.h"

#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/ObjectTypes.h"
#include "core/StringUtils.h"
#include "core/geom/GeomUtils.h"
#include "core/geom/Geometry.h"
#include "editor/EditorDock.h"
#include "editor/EditorTeams.h"
#include "editor/LevelFileName.h"
#include "editor/SelectionTransform.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallSegmentManager.h"
#include "script/levelgen/LuaLevelGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Orv {

namespace {

bool anyObjectType(U8)
{
   return true;
}

/// Frees an object the way the game frees its objects (a counted game object waits for its last
/// holder).
void destroyEditorObject(EditorObject *object)
{
   if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
      Game::destroyObject(gameObject);
   else
      delete object;
}

/// The object's level line, with its item id (when it has one) glued to the first word, where
/// the level reader takes it from.
std::string levelLineOf(const EditorObject *object, F32 gridSize)
{
   std::string line = object->toLevelCode(gridSize);
   // With item id 7 the line "Turret 0 1 2" becomes "Turret!7 0 1 2". In a line without a blank,
   // find returns npos and the min puts the id at the end. Id 0 means the object has none.
   if(object->getUserItemId() != 0 && !line.empty())
      line.insert(std::min(line.find(' '), line.size()), "!" + intToString(object->getUserItemId()));
   return line;
}

// The deleter ties the shared pointer to destroyEditorObject, so dock and clipboard items are
// freed by the same route as the level's objects.
EditorDocument::ObjectPtr share(EditorObject *object)
{
   return EditorDocument::ObjectPtr(object, destroyEditorObject);
}

TeamRules teamRulesOf(EditorObject *object)
{
   return TeamRules{object->usesTeam(), object->allowsNeutralTeam(), object->allowsHostileTeam()};
}

/// A dock template of the level class: the spawns are read by the games themselves and are not
/// registered classes.
EditorObject *makeTemplate(const char *className)
{
   std::string name = className;
   if(name == "Spawn")
      return new Spawn;
   if(name == "FlagSpawn") {
      FlagSpawn *spawn = new FlagSpawn;
      spawn->setRespawnTime(30);
      return spawn;
   }
   if(name == "AsteroidSpawn")
      return new AsteroidSpawn;
   PxObject *object = Game::createLevelObject(className);
   // An object that is not an EditorObject is freed below and null is returned, which makes
   // populateDock pass over the slot. A null object also ends there, since deleting null does
   // nothing.
   if(EditorObject *editorObject = dynamic_cast<EditorObject *>(object))
      return editorObject;
   if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
      Game::destroyObject(gameObject);
   else
      delete object;
   return nullptr;
}

// Projects p onto the line through a and b and clamps the parameter t to 0..1, so the result stays
// on the segment. With a = (0, 0), b = (10, 0) and p = (14, 3), t is 140 / 100 = 1.4, clamped to
// 1, which gives (10, 0). Coinciding ends return a, which avoids a division by zero.
Point closestPointOf(const Point &a, const Point &b, const Point &p)
{
   Point d = b - a;
   F32 lengthSquared = d.x * d.x + d.y * d.y;
   if(lengthSquared <= 0)
      return a;
   F32 t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / lengthSquared;
   if(t < 0)
      t = 0;
   else if(t > 1)
      t = 1;
   return a + d * t;
}

F32 distanceBetween(const Point &a, const Point &b)
{
   return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

std::vector<Point> verticesOf(const EditorObject *object)
{
   std::vector<Point> points;
   for(S32 i = 0; i < object->getVertCount(); i++)
      points.push_back(object->getVert(i));
   return points;
}

}  // namespace

EditorDocument::EditorDocument(ClientGame *game) : mGame(game), mLevelDatabase(std::make_shared<EditorObjectDatabase>())
{
   mUndo.clear();
}

EditorDocument::~EditorDocument()
{
   forgetObjectPointers();
   mDockItems.clear();
   mClipboard.clear();
   mLevelDatabase.reset();
   mScriptResults.deleteEverything();
   // The game's links are cut only if they still lead here, so a list or document installed since
   // then stays in place. The team list is taken from the game before it is cleared.
   if(mGame->getActiveTeamList() == &mEditorTeams)
      mGame->setActiveTeamList(nullptr);
   clearTeamList(mEditorTeams);
   if(mGame->getEditorScreenState() == this)
      mGame->setEditorScreenState(nullptr);
}

// ---- the level file ----------------------------------------------------------------------------

void EditorDocument::setLevelFileName(const std::string &name)
{
   mLevelFileName = LevelFileName::apply(mLevelFileName, name);
}

// An empty result means there is no path to use: no settings, no level folder or no name.
// loadLevel and autoSave test for it before they touch a file.
std::string EditorDocument::levelFolderPath(const std::string &name) const
{
   GameSettings *settings = mGame->getSettings();
   // The conditional yields a temporary string, and binding it to a const reference keeps it alive
   // to the end of the function.
   const std::string &folder = settings ? settings->getFolderManager()->levelDir : std::string();
   if(folder.empty() || name.empty())
      return std::string();
   return joinDirectory(folder, name);
}

void EditorDocument::clearLevel()
{
   mUndo.clear();
   mDockItems.clear();
   // Has to come before the objects are deleted, since the hover and drag pointers may lead to
   // them.
   forgetObjectPointers();
   mLevelDatabase->deleteEverything();
   mGame->clearTeams();
   mScriptResults.deleteEverything();
   mRobotLines.clear();
   mProblems = LevelProblems();
   mGame->setGridSize(Game::DefaultGridSize);
   GameRules *gameType = mGame->getGameType();
   if(gameType && !gameType->isGhost()) {
      // The game's pointer is cleared before the delete, so the game is not left holding a freed
      // game type.
      mGame->setGameType(nullptr);
      delete gameType;
   }
}

bool EditorDocument::loadLevel(S32 canvasWidth)
{
   // The level's teams are the editor's own list while the editor edits it, and the level's
   // Robot lines come here.
   mGame->setActiveTeamList(&mEditorTeams);
   mGame->setEditorScreenState(this);
   clearLevel();

   std::string path = levelFolderPath(mLevelFileName);
   bool read = false;
   if(!path.empty()) {
      mGame->setLevelFileName(mLevelFileName);
      read = mGame->loadLevelFromFile(path.c_str(), true, mLevelDatabase.get());
   }
   // When no file was read, or the file set no game type, a plain GameType fills the gap;
   // populateDock and the validation ask the game for one.
   if(!mGame->getGameType()) {
      GameType *gameType = new GameType(8);
      gameType->addToGame(mGame, mLevelDatabase.get());
   }
   // The default team comes before the index check, because fixTeamIndexes measures the objects'
   // teams against the team count.
   ensureDefaultTeam();
   if(read) {
      fixTeamIndexes(mLevelDatabase->getObjectList());
      validateLevel();
   }
   mUndo.loaded();
   for(EditorObject *object : mLevelDatabase->getObjectList())
      object->unselect();
   populateDock(canvasWidth);
   rebuildWalls(mLevelDatabase.get());
   // The result tells only whether a file was read. After false the document still has a game
   // type, at least one team and a filled dock, so a new level can be started from it.
   return read;
}

// Makes the game use this document's teams and screen state without reading the level again;
// loadLevel sets the same two links itself.
void EditorDocument::installTeams()
{
   mGame->setActiveTeamList(&mEditorTeams);
   mGame->setEditorScreenState(this);
}

void EditorDocument::ensureDefaultTeam()
{
   if(mGame->getTeamCount() > 0)
      return;
   EditorTeam *team = new EditorTeam;
   team->setName("Blue");
   team->setColor(0, 0, 1);
   mGame->addTeam(team);
}

void EditorDocument::fixTeamIndexes(const std::vector<EditorObject *> &objects)
{
   S32 teamCount = mGame->getTeamCount();
   // The rules are asked of each object, because whether it uses a team, and whether it may be
   // neutral or hostile, differs from one to the next.
   for(EditorObject *object : objects)
      object->setTeam(EditorTeams::fixTeamIndex(object->getTeam(), teamCount, teamRulesOf(object)));
}

// Records the colour and name of each team for applyTeamChanges to compare with, so it has to run
// before the teams are edited.
void EditorDocument::takeTeamsOnEntry()
{
   mTeamsOnEntry.clear();
   for(S32 i = 0; i < mGame->getTeamCount(); i++)
      mTeamsOnEntry.push_back({mGame->getTeam(i)->getColor(), mGame->getTeam(i)->getName().getString()});
}

void EditorDocument::applyTeamChanges()
{
   // The counts are compared first, which keeps index i valid in both lists; the loop ends at the
   // first difference in colour or name. Unchanged teams return early, with no autosave and no
   // change to the save state.
   bool same = S32(mTeamsOnEntry.size()) == mGame->getTeamCount();
   for(S32 i = 0; same && i < mGame->getTeamCount(); i++) {
      const Color &c = mGame->getTeam(i)->getColor();
      const Color &e = mTeamsOnEntry[i].color;
      same =
         c.r == e.r && c.g == e.g && c.b == e.b && mTeamsOnEntry[i].name == mGame->getTeam(i)->getName().getString();
   }
   if(same)
      return;
   fixTeamIndexes(mLevelDatabase->getObjectList());
   // The dock's templates carry team indexes too, and insertDockItem copies the templates into the
   // level, so they are fitted to the new team count as well.
   std::vector<EditorObject *> dock;
   for(const ObjectPtr &item : mDockItems)
      dock.push_back(item.get());
   fixTeamIndexes(dock);
   validateLevel();
   mUndo.setNeedToSave(true);
   autoSave();
   // Snapshots hold objects, not teams, so stepping back through the undo history does not bring
   // the earlier teams back.
   mUndo.forgetSaved();
}

std::string EditorDocument::levelText() const
{
   std::string text = mGame->toLevelCode();
   for(const std::string &line : mRobotLines)
      text += line + "\n";
   F32 gridSize = mGame->getGridSize();
   // The list is walked twice, so walls come before the other objects in the text while each group
   // keeps its list order.
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(isWallType(object->getObjectTypeNumber()))
         text += levelLineOf(object, gridSize) + "\n";
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(!isWallType(object->getObjectTypeNumber()))
         text += levelLineOf(object, gridSize) + "\n";
   return text;
}

// ---- the dock ----------------------------------------------------------------------------------

void EditorDocument::populateDock(S32 canvasWidth)
{
   // A raw pointer into mDockItems, so it is cleared before the templates it may lead to are
   // released.
   dockHoverItem = nullptr;
   mDockItems.clear();
   GameType *gameType = Orv::getGameType(mGame);
   // Without a game type the layout falls back to its default rows, "FlagItem" and "GoalZone".
   GameTypeId id = gameType ? gameType->getGameTypeId() : GameTypeId::VexmatchGame;
   for(const DockSlot &slot : EditorDock::layout(canvasWidth, id)) {
      EditorObject *object = makeTemplate(slot.className);
      if(!object)
         continue;
      object->prepareForDock(mGame, slot.pos, mCurrentTeam);
      mDockItems.push_back(share(object));
   }
}

// ---- the objects -------------------------------------------------------------------------------

void EditorDocument::rebuildWalls(EditorObjectDatabase *database)
{
   // Engineered items are snapped after the geometry is recomputed, since they attach to the walls
   // and would otherwise be placed against old edges. A database without a manager is left as it
   // is.
   if(WallSegmentManager *manager = WallSegmentManager::of(database)) {
      manager->recomputeAllWallGeometry(database);
      manager->snapAllEngineeredItems(database);
   }
}

// Clears the hover and drag state that leads to this object, takes the object out of the database
// and then frees it. Derived wall segments are not rebuilt here; deleteSelection does that once
// after its last deletion.
void EditorDocument::deleteObject(EditorObject *object)
{
   if(hoverItem == object) {
      hoverItem = nullptr;
      hoverVertex = -1;
      hoverEdge = -1;
   }
   if(dragItem == object) {
      dragItem = nullptr;
      dragVertex = -1;
   }
   mLevelDatabase->removeFromDatabase(object, object->getExtent());
   destroyEditorObject(object);
}

// Deletes selected objects whole and, unless objectsOnly is set, the selected vertices of the
// others. An object left with fewer vertices than its geometry's minimum is deleted too. During a
// drag, or when nothing is deleted, it returns false and leaves no undo step.
bool EditorDocument::deleteSelection(bool objectsOnly)
{
   if(dragging || !anyItemOrVertexSelected())
      return false;
   bool changed = false;
   bool wallDeleted = false;
   // Called before each deletion, but only the first call pushes a snapshot. The whole command is
   // thus one undo step, and a call with objectsOnly that meets nothing but selected vertices
   // pushes none.
   auto beforeChange = [&] {
      if(!changed)
         pushUndoSnapshot(false);
      changed = true;
   };
   // From the last object to the first: deleting one leaves the earlier indexes as they are.
   for(S32 i = S32(mLevelDatabase->getObjectList().size()) - 1; i >= 0; i--) {
      EditorObject *object = mLevelDatabase->getObjectList()[size_t(i)];
      if(object->isSelected()) {
         beforeChange();
         wallDeleted |= isWallType(object->getObjectTypeNumber());
         deleteObject(object);
         continue;
      }
      if(objectsOnly || !object->anyVertsSelected())
         continue;
      bool vertexDeleted = false;
      // Runs backwards so that indexes still to be visited stay valid: deleting vertex 4 leaves 0
      // to 3 in place, while the later ones move down.
      for(S32 j = object->getVertCount() - 1; j >= 0; j--)
         if(object->vertSelected(j)) {
            beforeChange();
            object->deleteVert(j);
            vertexDeleted = true;
            // Deleting a vertex renumbers those after it, so a remembered dragVertex could name a
            // different one.
            dragItem = nullptr;
            dragVertex = -1;
         }
      if(object->getGeometry() && object->getVertCount() < object->getGeometry()->getMinVertCount()) {
         wallDeleted |= isWallType(object->getObjectTypeNumber());
         deleteObject(object);
      }
      else if(vertexDeleted)
         object->onGeomChanged();
   }
   if(!changed)
      return false;
   // Done once for all deleted walls rather than per object, and before the autosave and the
   // validation that follow.
   if(wallDeleted)
      rebuildWalls(mLevelDatabase.get());
   objectsChanged();
   forgetObjectPointers();
   validateLevel();
   return true;
}

bool EditorDocument::insertDockItem(U8 typeNumber, const Point &levelPoint)
{
   if(dragging)
      return false;
   EditorObject *dockTemplate = nullptr;
   for(const ObjectPtr &item : mDockItems)
      if(item->getObjectTypeNumber() == typeNumber) {
         dockTemplate = item.get();
         break;
      }
   if(!dockTemplate)
      return false;
   unselectAll();
   pushUndoSnapshot(false);
   // The template stays in the dock; a copy goes into the level, so the same template can be
   // inserted again.
   EditorObject *object = dockTemplate->newCopy();
   if(!object) {
      // The snapshot was pushed before the copy was known to exist, so it is taken back to avoid
      // an undo step that changes nothing.
      dropLastUndoSnapshot();
      return false;
   }
   object->newObjectFromDock(mGame->getGridSize());
   object->moveTo(levelPoint);
   object->addToEditor(mGame, mLevelDatabase.get());
   object->onGeomChanged();
   validateLevel();
   objectsChanged();
   return true;
}

// Walls are rebuilt for whichever database changed, but the save state and the autosave concern
// the level alone. A script run into mScriptResults therefore stops after the first step.
void EditorDocument::onDatabaseChanged(EditorObjectDatabase *database)
{
   rebuildWalls(database);
   if(database != mLevelDatabase.get())
      return;
   mUndo.recomputeNeedToSave();
   autoSave();
}

// The lighter partner of onDatabaseChanged: it does not rebuild walls, so it suits edits that
// changed no geometry or have already brought it up to date through onGeomChanged or rebuildWalls.
void EditorDocument::objectsChanged()
{
   mUndo.setNeedToSave(true);
   autoSave();
}

void EditorDocument::forgetObjectPointers()
{
   hoverItem = nullptr;
   hoverVertex = -1;
   hoverEdge = -1;
   dragItem = nullptr;
   dragVertex = -1;
}

// ---- level generators --------------------------------------------------------------------------

void EditorDocument::runLevelGenScript()
{
   GameRules *gameType = mGame->getGameType();
   if(!gameType || gameType->getScriptName().empty())
      return;
   if(mPrint)
      mPrint("Running script " + gameType->getScriptLine() + "\n");
   // The earlier results go first, so repeated runs replace one another instead of piling up. A
   // game type without a script name returns above and leaves them in place.
   mScriptResults.deleteEverything();
   runScript(gameType->getScriptName(), gameType->getScriptArgs(), &mScriptResults);
}

void EditorDocument::runScript(const std::string &scriptName, const std::vector<std::string> &arguments,
                               EditorObjectDatabase *database)
{
   GameSettings *settings = mGame->getSettings();
   if(!settings)
      return;
   FolderManager *folders = settings->getFolderManager();
   // The name comes from the level: a bare name, looked up in the two script folders only.
   std::string path = isBareFileName(scriptName) ? folders->findLevelGenScript(scriptName) : std::string();
   if(path.empty()) {
      if(mPrint)
         mPrint("Could not find script " + scriptName + "; looked in folders: " + folders->levelDir + " " +
                folders->luaDir + "\n");
      return;
   }
   // The database passed here decides where the objects go: the console gives the level's own,
   // runLevelGenScript the separate results.
   LuaLevelGenerator generator(path, folders->luaDir, arguments, mGame->getGridSize(), database, mGame, true);
   if(!generator.run())
      return;
   tidyScriptWalls(database);
   onDatabaseChanged(database);
}

void EditorDocument::tidyScriptWalls(EditorObjectDatabase *database)
{
   // The walls found are listed in a vector of their own, so removing one from the database below
   // does not disturb the loop.
   Wexor::Vector<DatabaseObject *> walls;
   database->findObjects(isWallType, walls);
   for(DatabaseObject *object : walls) {
      EditorObject *wall = dynamic_cast<EditorObject *>(object);
      if(!wall)
         continue;
      // A wall needs two points to have any length, so a shorter one is removed and freed. Of the
      // rest, WallItem walls have their extended end points computed here, before
      // onDatabaseChanged rebuilds the wall geometry.
      if(wall->getVertCount() < 2) {
         database->removeFromDatabase(wall, wall->getExtent());
         destroyEditorObject(wall);
      }
      else if(WallItem *lineWall = dynamic_cast<WallItem *>(wall))
         lineWall->computeExtendedEndPoints();
   }
}

bool EditorDocument::runPlugin(LuaLevelGenerator &plugin, const std::vector<std::string> &arguments)
{
   // A separate copy beside the one in the undo history: on failure the pushed snapshot is dropped
   // first, and this one then becomes the level again.
   std::shared_ptr<EditorObjectDatabase> before = snapshotOfLevel();
   pushUndoSnapshot(false);
   // Set right before the run, because restoring a snapshot replaces the database and an address
   // given earlier could be out of date.
   plugin.setDatabase(mLevelDatabase.get());
   if(!plugin.runMain(arguments)) {
      // A failed run keeps nothing it made, and leaves no undo step behind.
      dropLastUndoSnapshot();
      restoreSnapshot(before);
      // The restored database is a different object, so its wall geometry and then its selection
      // outline are built afresh.
      rebuildWalls(mLevelDatabase.get());
      rebuildWallSelection();
      return false;
   }
   tidyScriptWalls(mLevelDatabase.get());
   onDatabaseChanged(mLevelDatabase.get());
   validateLevel();
   return true;
}

void EditorDocument::copyScriptItemsToLevel()
{
   if(mScriptResults.getEditorObjectCount() == 0)
      return;
   pushUndoSnapshot(false);
   // Looping over a copy of the list keeps the loop valid even when moving an object out alters
   // the original.
   std::vector<EditorObject *> objects = mScriptResults.getObjectList();
   for(EditorObject *object : objects) {
      object->removeFromGame();
      object->addToEditor(mGame, mLevelDatabase.get());
   }
   mScriptResults.deleteEverything();
   onDatabaseChanged(mLevelDatabase.get());
   mLastUndoWasLineWidthChange = false;
}

// ---- undo --------------------------------------------------------------------------------------

std::shared_ptr<EditorObjectDatabase> EditorDocument::snapshotOfLevel() const
{
   return std::make_shared<EditorObjectDatabase>(*mLevelDatabase);
}

// With selectHoverItem, an unselected hover item is marked selected just while the copy is made,
// so the stored state shows it as selected. The live object gets its former state back right
// after.
void EditorDocument::pushUndoSnapshot(bool selectHoverItem)
{
   EditorObject *shownSelected = nullptr;
   if(selectHoverItem && hoverItem && !hoverItem->isSelected()) {
      shownSelected = hoverItem;
      shownSelected->setSelected(true);
   }
   mUndo.push(snapshotOfLevel());
   mLastUndoWasLineWidthChange = false;
   if(shownSelected)
      shownSelected->setSelected(false);
}

void EditorDocument::dropLastUndoSnapshot()
{
   mUndo.takeBackPush();
}

// Makes the given database the live level itself; nothing is copied here. Pointers into the old
// database are cleared first, because its objects can be freed as soon as mLevelDatabase lets go
// of it.
void EditorDocument::restoreSnapshot(const std::shared_ptr<EditorObjectDatabase> &snapshot)
{
   forgetObjectPointers();
   dockHoverItem = nullptr;
   mLevelDatabase = snapshot;
}

bool EditorDocument::undo()
{
   // The undo history receives a function rather than a finished copy, so the present level is
   // copied only if the function is called.
   std::shared_ptr<EditorObjectDatabase> snapshot = mUndo.undo([this] { return snapshotOfLevel(); });
   if(!snapshot)
      return false;
   restoreSnapshot(snapshot);
   // Wall geometry is rebuilt before the selection outline, which is made from the wall segments.
   onDatabaseChanged(mLevelDatabase.get());
   rebuildWallSelection();
   mLastUndoWasLineWidthChange = false;
   validateLevel();
   return true;
}

bool EditorDocument::redo()
{
   if(!mUndo.canRedo())
      return false;
   // Back at the newest state, the one object selected now stays selected there.
   S32 keptSerial = -1;
   // True when this step lands on the last stored state, for example with snapshot index 3 and
   // redo index 4.
   bool toNewest = mUndo.getLastSnapshotIndex() + 1 == mUndo.getLastRedoIndex();
   // The object is remembered by serial id, since a pointer would lead into the database about to
   // be replaced. With none or several selected, keptSerial stays -1 and the restored state's own
   // selection is left as it is.
   if(toNewest && countSelectedItems() == 1)
      for(EditorObject *object : mLevelDatabase->getObjectList())
         if(object->isSelected())
            keptSerial = object->getSerialId();
   std::shared_ptr<EditorObjectDatabase> snapshot = mUndo.redo();
   if(!snapshot)
      return false;
   restoreSnapshot(snapshot);
   if(keptSerial >= 0) {
      for(EditorObject *object : mLevelDatabase->getObjectList())
         object->unselect();
      for(EditorObject *object : mLevelDatabase->getObjectList())
         if(object->getSerialId() == keptSerial) {
            object->setSelected(true);
            break;
         }
   }
   onDatabaseChanged(mLevelDatabase.get());
   rebuildWallSelection();
   validateLevel();
   // restoreSnapshot cleared the hover item, so the hit test runs again for a mouse that has not
   // moved.
   findHitItemAndEdge();
   return true;
}

void EditorDocument::markChangedNotUndoable()
{
   mUndo.setNeedToSave(true);
   mUndo.forgetSaved();
}

// mProblems is replaced before the callback runs, so a callback that reads the problems finds the
// new ones.
void EditorDocument::validateLevel()
{
   mProblems = LevelValidation::check(Orv::getGameType(mGame), mGame->getTeamCount(), getObjects());
   if(mValidate)
      mValidate();
}

// Writes the complete level text to "auto.save" in the level folder, apart from the level's own
// file name. Without a folder it returns false and writes nothing.
bool EditorDocument::autoSave()
{
   std::string path = levelFolderPath("auto.save");
   if(path.empty())
      return false;
   return replaceFileContents(path, levelText(), 0644);
}

// ---- selection ---------------------------------------------------------------------------------

void EditorDocument::unselectAll()
{
   for(EditorObject *object : mLevelDatabase->getObjectList())
      object->unselect();
}

void EditorDocument::selectAll()
{
   for(EditorObject *object : mLevelDatabase->getObjectList())
      object->setSelected(true);
}

void EditorDocument::invertSelection()
{
   for(EditorObject *object : mLevelDatabase->getObjectList())
      object->setSelected(!object->isSelected());
   onDatabaseChanged(mLevelDatabase.get());
   // Comes after the walls are rebuilt, since the selection marks sit on the wall segments, and
   // recomputing the geometry can replace those.
   rebuildWallSelection();
}

bool EditorDocument::anythingSelected() const
{
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected())
         return true;
   return false;
}

bool EditorDocument::anyItemOrVertexSelected() const
{
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected() || object->anyVertsSelected())
         return true;
   return false;
}

S32 EditorDocument::countSelectedItems() const
{
   S32 count = 0;
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected())
         count++;
   return count;
}

// Measures the vertices of wholly selected objects; an object with only some vertices selected is
// left out. Scaling and flipping take their centre or mirror line from this result.
void EditorDocument::computeSelectionExtents(Point &min, Point &max) const
{
   std::vector<SelectionTransform::Vertices> selected;
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected())
         selected.push_back(verticesOf(object));
   SelectionTransform::computeExtents(selected, min, max);
}

// Carries the selection of wall objects over to their segments, matched by the owner's serial id.
// The old marks are cleared first, and the outline comes last because it depends on the new ones.
void EditorDocument::rebuildWallSelection()
{
   WallSegmentManager *manager = WallSegmentManager::of(mLevelDatabase.get());
   if(!manager)
      return;
   for(WallSegment *segment : manager->getWallSegments())
      segment->setSelected(false);
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(isWallType(object->getObjectTypeNumber()) && object->isSelected())
         manager->setSelected(object->getSerialId(), true);
   manager->rebuildSelectedOutline();
}

void EditorDocument::copySelection()
{
   // With nothing selected the clipboard keeps its content instead of being emptied.
   if(!anythingSelected())
      return;
   mClipboard.clear();
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected())
         if(EditorObject *copy = object->copy())
            mClipboard.push_back(share(copy));
}

void EditorDocument::pasteSelection(const Point &target)
{
   if(dragging || mClipboard.empty())
      return;
   pushUndoSnapshot(false);
   unselectAll();

   // The first item's first vertex lands on the target and the others keep their distance from it.
   // With reference (10, 10) and target (100, 50), an item at (30, 10) goes to (120, 50).
   Point reference = mClipboard.front()->getVert(0);
   std::vector<EditorObject *> pasted;
   for(const ObjectPtr &item : mClipboard) {
      EditorObject *copy = item->newCopy();
      if(!copy)
         continue;
      copy->setSelected(true);
      copy->moveTo(target + (item->getVert(0) - reference));
      // The null database leaves the copy out of the level for now; all copies are added together
      // after the loop.
      copy->addToGame(mGame, nullptr);
      pasted.push_back(copy);
   }
   mLevelDatabase->addToDatabase(pasted);
   // Runs only when the whole group is in the database, so an object updating its geometry finds
   // its pasted neighbours there.
   for(EditorObject *object : pasted)
      object->onGeomChanged();

   rebuildWallSelection();
   validateLevel();
   objectsChanged();
}

// Scales all selected objects about one common centre, so the gaps between them change by the same
// factor as the objects. The size limit is checked only for factors above 1, so a selection that
// is already large can still be made smaller.
void EditorDocument::scaleSelection(F32 factor)
{
   if(!anythingSelected() || SelectionTransform::isIgnoredScale(factor))
      return;
   pushUndoSnapshot(false);
   Point min, max;
   computeSelectionExtents(min, max);
   Point centre = (min + max) / 2;
   // Refused once the snapshot is stored: undo then steps over an unchanged state, as before.
   if(factor > 1 && SelectionTransform::isTooLarge(factor, min, max, mGame->getGridSize()))
      return;
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected()) {
         object->scale(centre, factor);
         object->onGeomChanged();
      }
   objectsChanged();
}

void EditorDocument::rotateSelection(F32 degrees)
{
   if(!anythingSelected())
      return;
   pushUndoSnapshot(false);
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected()) {
         // No centre is passed to the rotation, so the turn does not depend on where the selection
         // lies.
         for(S32 i = 0; i < object->getVertCount(); i++)
            object->setVert(i, SelectionTransform::rotate(object->getVert(i), degrees));
         object->onGeomChanged();
      }
   objectsChanged();
}

void EditorDocument::flipHorizontal()
{
   flipSelection(true);
}

void EditorDocument::flipVertical()
{
   flipSelection(false);
}

void EditorDocument::flipSelection(bool horizontal)
{
   if(!anythingSelected())
      return;
   Point min, max;
   // The mirror line is fixed before any vertex moves, because it comes from those same vertices.
   computeSelectionExtents(min, max);
   F32 c = SelectionTransform::flipLine(min, max, horizontal);
   pushUndoSnapshot(false);

   // While the flag is set each wall rebuilds only its own segments; the shared edges and the
   // items standing on walls follow once, below.
   mBatchUpdating = true;
   bool wallMirrored = false;
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected()) {
         for(S32 i = 0; i < object->getVertCount(); i++) {
            Point v = object->getVert(i);
            // Mirroring about c: with c = 50, a vertex at 30 goes to 2 * 50 - 30 = 70. Only one
            // coordinate changes, and a vertex on the line stays where it is.
            if(horizontal)
               v.x = 2 * c - v.x;
            else
               v.y = 2 * c - v.y;
            object->setVert(i, v);
         }
         object->onGeomChanged();
         wallMirrored = wallMirrored || isWallType(object->getObjectTypeNumber());
      }
   if(wallMirrored)
      if(WallSegmentManager *manager = WallSegmentManager::of(mLevelDatabase.get())) {
         // The edges are rebuilt first, because the engineered items are then snapped against
         // them.
         manager->rebuildEdges();
         manager->snapAllEngineeredItems(mLevelDatabase.get());
         manager->rebuildSelectedOutline();
      }
   mBatchUpdating = false;
   objectsChanged();
}

void EditorDocument::setWarnMessage(const std::string &line1, const std::string &line2)
{
   if(mWarn)
      mWarn(line1, line2);
}

void EditorDocument::setCurrentTeam(S32 team)
{
   mCurrentTeam = team;
   if(anyItemOrVertexSelected())
      pushUndoSnapshot(false);

   S32 teamCount = mGame->getTeamCount();
   // An index without a configured team only brings up the warning; templates and selected objects
   // keep the team they have.
   if(EditorTeams::isUnconfigured(team, teamCount)) {
      setWarnMessage(EditorTeams::unconfiguredWarning(teamCount), EditorTeams::unconfiguredHint());
      return;
   }

   // Templates follow the chosen team so that objects inserted later start with it. Those whose
   // rules refuse the team are passed over, as are such objects in the level below.
   for(const ObjectPtr &item : mDockItems)
      if(EditorTeams::teamKeyApplies(team, teamRulesOf(item.get())))
         item->setTeam(team);

   bool changed = false;
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected() && EditorTeams::teamKeyApplies(team, teamRulesOf(object))) {
         if(!changed)
            pushUndoSnapshot(false);
         changed = true;
         object->setTeam(team);
      }
   if(!changed)
      return;
   setWarnMessage("", "");
   validateLevel();
   objectsChanged();
}

// The first selected object in list order decides which kind is edited. The result is null, with
// items emptied, when nothing is selected or that object offers no attributes. On success an undo
// step is pushed, which the caller keeps by applying the values or takes back on cancelling.
EditorObject *EditorDocument::editSelectionAttributes(EditorAttributeList &items)
{
   items.clear();
   EditorObject *first = nullptr;
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object->isSelected()) {
         first = object;
         break;
      }
   if(!first)
      return nullptr;
   // The selection is narrowed to the first object's type before its attributes are asked for, so
   // this happens even when the result is null.
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object != first && object->isSelected() && object->getObjectTypeNumber() != first->getObjectTypeNumber())
         object->unselect();
   if(!first->createAttributeMenu(items)) {
      items.clear();
      return nullptr;
   }
   first->setIsBeingEdited(true);
   pushUndoSnapshot(false);
   return first;
}

// Expects the edited object to hold its values already, as the attribute menu gives them just
// before this call, so it only gets the follow-up hook. The other selected objects of its type get
// the values and then the hook. One onDatabaseChanged at the end covers them all, so walls are
// rebuilt and the level autosaved once.
void EditorDocument::applyAttributesToSelection(EditorObject *edited, const EditorAttributeList &values)
{
   if(!edited)
      return;
   edited->setIsBeingEdited(false);
   edited->onAttributesEdited();
   for(EditorObject *object : mLevelDatabase->getObjectList())
      if(object != edited && object->isSelected() && object->getObjectTypeNumber() == edited->getObjectTypeNumber()) {
         object->doneEditingAttrs(values);
         object->onAttributesEdited();
      }
   onDatabaseChanged(mLevelDatabase.get());
}

// ---- hit tests ---------------------------------------------------------------------------------

void EditorDocument::findHitItemAndEdge()
{
   // The tests run from precise to coarse: vertices and edges first, then the inside of walls,
   // then the inside of polygons, and the first hit ends the search. A vertex hit sets hoverVertex
   // and an edge hit hoverEdge, never both; an inside hit sets hoverItem alone.
   hoverItem = nullptr;
   hoverEdge = -1;
   hoverVertex = -1;

   Point p = canvasToLevel(mousePos);
   // The square is in level units and limits the exact tests below to objects near the mouse.
   Rect square(p - Point(50, 50), p + Point(50, 50));
   Wexor::Vector<DatabaseObject *> found;
   mLevelDatabase->findObjects(anyObjectType, found, square);
   std::vector<EditorObject *> candidates;
   for(DatabaseObject *object : found)
      if(EditorObject *editorObject = dynamic_cast<EditorObject *>(object))
         candidates.push_back(editorObject);

   // Selected objects first, so that a selected wall's vertex wins over the edge of a zone under
   // it; each pass from the last candidate to the first.
   for(int pass = 0; pass < 2; pass++)
      for(S32 i = S32(candidates.size()) - 1; i >= 0; i--) {
         EditorObject *object = candidates[i];
         // An object counts as selected here even when only some of its vertices are.
         bool selected = object->isSelected() || object->anyVertsSelected();
         if(selected != (pass == 0))
            continue;

         F32 radius = object->getEditorRadius(scale);
         Point s = object->getEditorSelectionOffset(scale);
         // Within one object the vertices go before the edges, because a vertex also lies on its
         // edges and would otherwise be hidden by them.
         for(S32 v = object->getVertCount() - 1; v >= 0; v--) {
            Point vertex = object->getVert(v);
            // Compared in canvas pixels: the vertex is shifted by the selection offset, scaled and
            // moved by the canvas offset. The reach is a square around the vertex, not a circle.
            if(std::fabs(mousePos.x - offset.x - (s.x + vertex.x) * scale) < radius &&
               std::fabs(mousePos.y - offset.y - (s.y + vertex.y) * scale) < radius) {
               hoverItem = object;
               hoverVertex = v;
               return;
            }
         }

         if(object->getGeomType() == GeomPoint || !object->getGeometry())
            continue;
         const std::vector<Point> *outline = object->getGeometry()->getOutline();
         if(!outline || outline->empty())
            continue;
         const std::vector<Point> &points = *outline;
         S32 n = S32(points.size());
         // A polygon's closing edge, from the last point back to the first, has index n - 1; the
         // loop below numbers each edge by its starting point. Dividing 6 by the scale keeps the
         // reach at 6 canvas pixels, which at scale 0.5 is 12 level units.
         if(object->getGeomType() == GeomPolygon && n > 1 &&
            distanceBetween(closestPointOf(points[n - 1], points[0], p), p) < 6 / scale) {
            hoverEdge = n - 1;
            hoverItem = object;
            return;
         }
         for(S32 j = 1; j < n; j++)
            if(distanceBetween(closestPointOf(points[j - 1], points[j], p), p) < 6 / scale) {
               hoverEdge = j - 1;
               hoverItem = object;
               return;
            }
      }

   // Inside a wall: the wall that owns the segment holding the mouse.
   if(WallSegmentManager *manager = WallSegmentManager::of(mLevelDatabase.get())) {
      Wexor::Vector<DatabaseObject *> segments;
      manager->getWallSegmentDatabase()->findObjects(anyObjectType, segments, square);
      for(DatabaseObject *object : segments) {
         WallSegment *segment = dynamic_cast<WallSegment *>(object);
         // The test uses the segment's filled area, which has the wall's thickness, so it also
         // catches a mouse too far from the centre line for the edge test.
         if(!segment || !triangleListContainsPoint(segment->getFill(), p))
            continue;
         for(EditorObject *candidate : candidates)
            if(isWallType(candidate->getObjectTypeNumber()) && candidate->getSerialId() == segment->getOwner())
               hoverItem = candidate;
         // Falls back to the whole level when the owner is not among the objects the square search
         // returned.
         if(!hoverItem)
            for(EditorObject *wall : mLevelDatabase->getObjectList())
               if(isWallType(wall->getObjectTypeNumber()) && wall->getSerialId() == segment->getOwner())
                  hoverItem = wall;
         return;
      }
   }

   // Inside a zone.
   for(EditorObject *object : candidates)
      if(object->getGeomType() == GeomPolygon && object->getGeometry()) {
         const std::vector<Point> *fill = object->getGeometry()->getFill();
         if(fill && triangleListContainsPoint(*fill, p)) {
            hoverItem = object;
            return;
         }
      }
}

void EditorDocument::findHitItemOnDock()
{
   // Templates stand in canvas pixels, so mousePos is used without converting it to level
   // coordinates.
   dockHoverItem = nullptr;
   std::vector<Point> positions;
   std::vector<std::vector<Point>> outlines;
   for(const ObjectPtr &item : mDockItems) {
      // Both lists get one entry per template, with a default point or an empty outline where
      // there is nothing to give, so the index found by findHit is also the index in mDockItems.
      positions.push_back(item->getVertCount() > 0 ? item->getVert(0) : Point());
      outlines.push_back(item->getGeomType() == GeomPolygon ? verticesOf(item.get()) : std::vector<Point>());
   }
   S32 hit = EditorDock::findHit(mousePos, positions, outlines);
   if(hit >= 0)
      dockHoverItem = mDockItems[hit].get();
}

bool EditorDocument::isMouseOnDock(S32 canvasWidth, S32 canvasHeight) const
{
   return EditorDock::isMouseOnDock(mousePos, canvasWidth, canvasHeight);
}

}  // namespace Orv
