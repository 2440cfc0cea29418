// A level generator: a script that adds walls, items and level lines to a level while it loads, on
// the server (a level header's Script line, or [Host] GlobalLevelScript) or in the editor. Every
// line it produces goes to a level-line handler (the game or the editor) exactly as if read from a
// level file. Scripts reach it through the global "levelgen"; they cannot construct one.
//
// Editor plug-ins are level generators with an argument menu: the editor loads the script
// (runScriptFile), asks for its menu (runGetArgsMenu) and runs its main with the values chosen
// (runMain). The menu's item classes belong to the editor's host (editor/EditorPlugin), which
// registers them and reads the script's items (readMenuItemList).
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"
#include "script/LuaScriptRunner.h"

#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class GridDatabase;
class LevelLoader;

class LuaLevelGenerator : public LuaScriptRunner, public LuaObject {
public:
   /// scriptPath: the found script; handler: the game or the editor; lineFlag: passed with every
   /// line addItem and addLevelLine produce (true for the editor's run-generator command).
   LuaLevelGenerator(const std::string &scriptPath, const std::string &scriptsFolder,
                     const std::vector<std::string> &arguments, Wexor::F32 gridSize, GridDatabase *database,
                     LevelLoader *handler, bool lineFlag);
   /// The script constructor: refused.
   explicit LuaLevelGenerator(lua_State *L);
   ~LuaLevelGenerator() override;

   /// runScriptFile, then callMain; false on any failure.
   bool run();

   /// Plug-ins: the script's argument menu from its global getArgsMenu. False when the script
   /// has none (no such function, or it returned nil first). True otherwise: either the title
   /// and the items (readMenuItemList) were read, or error is set and the failure reported
   /// ("Error running getArgsMenu() -- ..." / "Error running function getArgs(): ...").
   bool runGetArgsMenu(std::string &title, bool &error);
   /// The script's main with the arguments (arg[1..n]); false (reported) on failure.
   bool runMain(const std::vector<std::string> &arguments);
   /// Where the script's objects go and where pointCanSeePoint looks (the editor's level
   /// database may change between loading a plug-in and running it).
   void setDatabase(GridDatabase *database) { mDatabase = database; }

   // ---- the runner's operations ---------------------------------------------------------------
   /// Creates the level-generator interpreter, then runs the script file.
   bool runScriptFile() override;
   /// "***LEVELGEN ERROR*** in PATH ::: message" under LogError.
   void reportMessage(const char *message) override;
   void registerClasses() override;
   /// _GRID_SIZE and levelgen.
   void setScriptGlobals() override;

   // ---- script methods ------------------------------------------------------------------------
   Wexor::S32 addWall(lua_State *L);
   Wexor::S32 addItem(lua_State *L);
   Wexor::S32 addLevelLine(lua_State *L);
   Wexor::S32 setGameTime(lua_State *L);
   Wexor::S32 pointCanSeePoint(lua_State *L);
   Wexor::S32 getGridSize(lua_State *L);
   Wexor::S32 getPlayerCount(lua_State *L);

   Wexor::F32 getGridSize() const { return mGridSize; }

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaLevelGenerator> luaMethods[];

protected:
   /// The items of the menu table at the stack index; throws LuaException for a value that is no
   /// item. The base (no menu item classes) reads none.
   virtual void readMenuItemList(lua_State *L, int index);

private:
   std::string getSource() const { return "Levelgen script: " + mScriptName; }

   Wexor::F32 mGridSize = 0;
   GridDatabase *mDatabase = nullptr;
   LevelLoader *mHandler = nullptr;
   bool mLineFlag = false;
};

}  // namespace Orv
