// A level generator: a script that adds walls, items and level lines to a level while it loads, on
// the server (a level header's Script line, or [Host] GlobalLevelScript) or in the editor. Every
// line it produces goes to a level-line handler (the game or the editor) exactly as if read from a
// level file. Scripts reach it through the global "levelgen"; they cannot construct one.
//
// (The editor plug-in half, with its argument menu, comes with the editor.)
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

private:
   std::string getSource() const { return "Levelgen script: " + mScriptName; }

   Wexor::F32 mGridSize = 0;
   GridDatabase *mDatabase = nullptr;
   LevelLoader *mHandler = nullptr;
   bool mLineFlag = false;
};

}  // namespace Orv
