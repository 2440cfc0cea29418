// The level being edited, without its window: the level's objects (an EditorObjectDatabase), its
// header in the client game (game type, grid size, teams), the robot lines, the dock of object
// templates, the undo ring and autosave, the selection with its clipboard and transforms, and
// the hit tests under the mouse. The editor screen (EditorUserInterface) owns one and adds input
// and drawing; tests drive it directly.
//
// The document is the client game's editor screen state while it lives: the level loader hands
// it the level's Robot lines, and walls read its batch-update flag.
//
// Every editing operation stores an undo snapshot before it changes anything
// (pushUndoSnapshot), then ends with onDatabaseChanged or its own autosave: after each completed
// change "auto.save" in the level folder holds the text a save would write (levelText).
#pragma once

#include "core/EditorAttributes.h"
#include "core/EditorScreenState.h"
#include "core/Team.h"
#include "core/geom/Point.h"
#include "editor/EditorObjectDatabase.h"
#include "editor/LevelValidation.h"
#include "editor/UndoRing.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class EditorObject;
class LuaLevelGenerator;

class EditorDocument : public EditorScreenState {
public:
   typedef std::shared_ptr<EditorObject> ObjectPtr;
   typedef UndoRing<EditorObjectDatabase> Ring;

   /// Loading a level installs the document as the game's editor screen state and its teams as
   /// the game's team list (the game's own list comes back when the document goes).
   explicit EditorDocument(ClientGame *game);
   ~EditorDocument() override;
   EditorDocument(const EditorDocument &) = delete;
   EditorDocument &operator=(const EditorDocument &) = delete;

   ClientGame *getGame() const { return mGame; }

   // ---- editor screen state -------------------------------------------------------------------
   bool snapsToWallEdges() const override { return mSnapsToWallEdges; }
   Point getDragOffset() const override { return mDragOffset; }
   bool isBatchUpdating() const override { return mBatchUpdating; }
   bool isEditorCurrent() const override { return mIsCurrent && mIsCurrent(); }
   void addRobotLine(const std::string &line) override { mRobotLines.push_back(line); }
   void setSnapsToWallEdges(bool snaps) { mSnapsToWallEdges = snaps; }
   void setDragOffset(const Point &offset) { mDragOffset = offset; }
   /// Whether the editor's screen is the current screen (none: never).
   void setCurrentScreenTest(std::function<bool()> isCurrent) { mIsCurrent = std::move(isCurrent); }

   // ---- the level file ------------------------------------------------------------------------
   /// "" clears the name, a name without '.' gets ".level"; a name holding '.', '/', '\\' or ':'
   /// leaves the name as it was.
   void setLevelFileName(const std::string &name);
   const std::string &getLevelFileName() const { return mLevelFileName; }
   /// The file of that name in the level folder ("" when there is no level folder).
   std::string levelFolderPath(const std::string &name) const;

   /// An empty level: no objects, dock, teams, robot lines or game type; grid size 255; nothing
   /// to undo.
   void clearLevel();
   /// Reads the level file into the editor (see the class comment). A missing or unreadable file
   /// gives an empty level; either way the level has a game type and at least one team, nothing
   /// can be undone, and the level counts as saved. True when the file was read.
   bool loadLevel(S32 canvasWidth);
   /// One team "Blue" (0, 0, 1) when the level has none.
   void ensureDefaultTeam();
   /// The level's teams become the game's team list again, and the document its editor screen
   /// state (back from a test game, which played with the game's own list).
   void installTeams();
   /// Every object's team made valid for the level's teams.
   void fixTeamIndexes(const std::vector<EditorObject *> &objects);
   /// The team editor's copy of the teams as it opens, and what its closing changes.
   void takeTeamsOnEntry();
   void applyTeamChanges();

   /// The level text a save writes: the game's header, the robot lines, the walls, then every
   /// other object, each object in drawing order (an object's item id glued to its first word).
   std::string levelText() const;

   // ---- the dock ------------------------------------------------------------------------------
   /// The templates for the canvas width and the level's game type, with the current team.
   void populateDock(S32 canvasWidth);
   const std::vector<ObjectPtr> &getDockItems() const { return mDockItems; }

   // ---- the objects ---------------------------------------------------------------------------
   EditorObjectDatabase *getLevelDatabase() const { return mLevelDatabase.get(); }
   const std::vector<EditorObject *> &getObjects() const { return mLevelDatabase->getObjectList(); }
   const std::vector<std::string> &getRobotLines() const { return mRobotLines; }
   std::vector<std::string> &getRobotLines() { return mRobotLines; }
   /// After a change to the objects of a database: its walls rebuilt and the engineered items
   /// mounted again; for the level, needToSave recomputed and an autosave.
   void onDatabaseChanged(EditorObjectDatabase *database);
   /// The walls of the database rebuilt and its engineered items mounted again.
   void rebuildWalls(EditorObjectDatabase *database);
   /// After a change to the level's objects that updated the walls itself (a drag, a new wall):
   /// needToSave, and an autosave.
   void objectsChanged();
   /// Takes the object out of the level and frees it; nothing under the mouse or dragged still
   /// names it. Walls are not rebuilt here (onDatabaseChanged does that).
   void deleteObject(EditorObject *object);
   /// Delete keys (objectsOnly false) and Ctrl+X (true): the selected objects go; unless
   /// objectsOnly, the selected vertices of the other objects go too (an object left with fewer
   /// vertices than its kind needs goes whole). One undo step; nothing while dragging. True when
   /// anything changed (the level checks have run again).
   bool deleteSelection(bool objectsOnly);
   /// A new object made from the first dock template of that type number, its first vertex at
   /// the level point, unselected (one undo step; nothing while dragging or without such a
   /// template). True when one was placed.
   bool insertDockItem(U8 typeNumber, const Point &levelPoint);

   // ---- level generators ----------------------------------------------------------------------
   /// Ctrl+R: the level's Script line run into the script results ("Running script ..." on the
   /// console); nothing when the level has no script.
   void runLevelGenScript();
   /// Runs the level generator of that name (a bare name, found in the level folder, then the
   /// scripts folder) into the database; a name not found is told on the console.
   void runScript(const std::string &scriptName, const std::vector<std::string> &arguments,
                  EditorObjectDatabase *database);
   /// Ctrl+I: the script results become part of the level (one undo step).
   void copyScriptItemsToLevel();
   /// An editor plug-in's main run into the level with the arguments, as one undo step. When
   /// it fails, nothing it made stays (the level is as before, with no undo step) and the
   /// answer is false.
   bool runPlugin(LuaLevelGenerator &plugin, const std::vector<std::string> &arguments);
   EditorObjectDatabase *getScriptResults() { return &mScriptResults; }
   /// Where the editor's console lines go (the console of the client; none in tests).
   void setConsolePrinter(std::function<void(const std::string &)> printer) { mPrint = std::move(printer); }

   // ---- undo ----------------------------------------------------------------------------------
   /// Stores the level as it is before a change. With selectHoverItem, an unselected object under
   /// the mouse shows selected in the snapshot.
   void pushUndoSnapshot(bool selectHoverItem = false);
   /// Takes back the snapshot just stored when its change did not happen (a drag that moved
   /// nothing, a wall drawn with fewer than two points): the counters are as before it.
   void dropLastUndoSnapshot();
   /// True when the level changed.
   bool undo();
   bool redo();
   bool needToSave() const { return mUndo.needToSave(); }
   /// A change that is not undoable but must be saved (teams, game parameters, a new item id).
   void markChangedNotUndoable();
   /// The level was saved under its own name.
   void markSaved() { mUndo.markSaved(); }
   const Ring &getUndoRing() const { return mUndo; }
   bool lastUndoWasLineWidthChange() const { return mLastUndoWasLineWidthChange; }
   void setLastUndoWasLineWidthChange(bool value) { mLastUndoWasLineWidthChange = value; }
   /// Writes levelText to "auto.save" in the level folder (a temporary file renamed over it);
   /// false when it could not be written. Shows nothing either way.
   bool autoSave();

   // ---- selection -----------------------------------------------------------------------------
   void unselectAll();
   void selectAll();
   void invertSelection();
   bool anythingSelected() const;
   bool anyItemOrVertexSelected() const;
   S32 countSelectedItems() const;
   /// Over every vertex of every selected object; with nothing selected min is (FLT_MAX,
   /// FLT_MAX) and max (-FLT_MAX, -FLT_MAX).
   void computeSelectionExtents(Point &min, Point &max) const;
   /// The walls' selected segments and outline made to follow the walls' selected flags.
   void rebuildWallSelection();

   /// Copies of the selected objects (same serial ids) replace the clipboard; with nothing
   /// selected the clipboard stays.
   void copySelection();
   /// New copies of the clipboard, selected, the first one's first vertex on the target (a
   /// snapped level point) and the others at their offsets from it. Nothing while dragging.
   void pasteSelection(const Point &target);
   const std::vector<ObjectPtr> &getClipboard() const { return mClipboard; }

   /// About the centre of the selection; ignored for 1 and below 0.01, refused when the selection
   /// would grow beyond 50 grid units across.
   void scaleSelection(F32 factor);
   /// About the level origin, by degrees (x cos a + y sin a, y cos a - x sin a).
   void rotateSelection(F32 degrees);
   /// Mirrored about the middle of the selection (H: in x, V: in y).
   void flipHorizontal();
   void flipVertical();

   /// The team of new items, of the dock and of the selection; a team not configured shows the
   /// warning and changes no object.
   void setCurrentTeam(S32 team);
   S32 getCurrentTeam() const { return mCurrentTeam; }

   /// Enter: the first selected object, whose attribute menu's entries fill items (null when it
   /// has none or nothing is selected). Selected objects of other kinds are unselected; the
   /// object is marked as being edited and an undo snapshot is stored. The editor's attribute
   /// menu (EditorAttributeMenuUI::openForSelection) shows the menu.
   EditorObject *editSelectionAttributes(EditorAttributeList &items);
   /// When the menu closes with its values (the edited object has taken them): every other
   /// selected object of its kind takes them too; then the level is saved to auto.save.
   void applyAttributesToSelection(EditorObject *edited, const EditorAttributeList &values);

   // ---- view and hit tests --------------------------------------------------------------------
   /// Canvas pixels per level unit, and the canvas position of the level origin.
   F32 scale = 1;
   Point offset;
   /// The mouse in canvas pixels.
   Point mousePos;
   bool dragging = false;

   Point canvasToLevel(const Point &p) const { return (p - offset) / scale; }
   Point levelToCanvas(const Point &p) const { return p * scale + offset; }

   /// What is under the mouse: hoverItem with hoverVertex or hoverEdge (selected objects are
   /// tested first), else a wall or zone whose inside holds the mouse.
   void findHitItemAndEdge();
   /// The dock template under the mouse (dockHoverItem).
   void findHitItemOnDock();
   bool isMouseOnDock(S32 canvasWidth, S32 canvasHeight) const;

   EditorObject *hoverItem = nullptr;
   S32 hoverVertex = -1;
   S32 hoverEdge = -1;
   EditorObject *dockHoverItem = nullptr;
   EditorObject *dragItem = nullptr;
   S32 dragVertex = -1;

   // ---- what the screen shows -----------------------------------------------------------------
   /// The two-line warning (a team key for a team not configured; two empty lines clear it).
   void setWarnMessageHandler(std::function<void(const std::string &, const std::string &)> handler)
   {
      mWarn = std::move(handler);
   }
   /// Told after each run of the level checks (the screen shows getLevelProblems).
   void setValidateHandler(std::function<void()> handler) { mValidate = std::move(handler); }
   /// The level checks, run after loading and after most edits; their result is kept.
   void validateLevel();
   const LevelProblems &getLevelProblems() const { return mProblems; }

private:
   std::shared_ptr<EditorObjectDatabase> snapshotOfLevel() const;
   void restoreSnapshot(const std::shared_ptr<EditorObjectDatabase> &snapshot);
   void forgetObjectPointers();
   void flipSelection(bool horizontal);
   /// After a script added to the database: walls of fewer than two points gone, line walls'
   /// ends computed.
   void tidyScriptWalls(EditorObjectDatabase *database);
   void setWarnMessage(const std::string &line1, const std::string &line2);

   ClientGame *mGame;
   std::shared_ptr<EditorObjectDatabase> mLevelDatabase;
   Ring mUndo;
   TeamList mEditorTeams;
   struct TeamOnEntry {
      Color color;
      std::string name;
   };
   std::vector<TeamOnEntry> mTeamsOnEntry;
   std::vector<ObjectPtr> mDockItems;
   std::vector<ObjectPtr> mClipboard;
   std::vector<std::string> mRobotLines;
   std::string mLevelFileName;
   S32 mCurrentTeam = 0;
   bool mLastUndoWasLineWidthChange = false;
   bool mSnapsToWallEdges = false;
   Point mDragOffset;
   bool mBatchUpdating = false;
   std::function<bool()> mIsCurrent;
   std::function<void(const std::string &, const std::string &)> mWarn;
   std::function<void()> mValidate;
   LevelProblems mProblems;
   std::function<void(const std::string &)> mPrint;
   EditorObjectDatabase mScriptResults;
};

}  // namespace Orv
