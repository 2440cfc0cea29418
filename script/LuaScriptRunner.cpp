/*
 * Takes one script through its life in an interpreter of its own: set up the libraries and
 * globals, run the helper files, compile and run the script, call its main function, and close.
 * createInterpreter has to come first; the running steps return false while there is no
 * interpreter. Errors arrive either as a status with a message on the stack or as a LuaException.
 * Both become a report and a false result, so callers have one thing to test.
 */
#include "script/LuaScriptRunner.h"

#include "script/LuaEventManager.h"
#include "script/LuaException.h"
#include "script/LuaInterpreterState.h"
#include "script/LuaSandbox.h"

#include "core/StringUtils.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"
#include "script/lua/lualib.h"

#include <cstdarg>
#include <cstdio>

namespace Orv {

using namespace Wexor;

namespace {

// The host's report is formatted into 2048 characters.
enum { ReportBufferSize = 2048 };

std::string topMessage(lua_State *L)
{
   // lua_tostring gives null for an error value such as a table or nil. The text is copied because
   // the pointer is good only while the value stays on the stack, and callers pop it next.
   const char *message = lua_tostring(L, -1);
   return message ? message : "(error object is not a string)";
}

}  // namespace

const char *const LuaScriptRunner::HelperScript = "lua_helper_functions.lua";

const char *LuaScriptRunner::getKindHelperScript(ScriptType kind)
{
   return kind == ScriptTypeRobot ? "robot_helper_functions.lua" : "levelgen_helper_functions.lua";
}

LuaScriptRunner::LuaScriptRunner() = default;

// The interpreter and its state are left out of the copy, since two runners would otherwise close
// the same interpreter. The copy has to create its own.
LuaScriptRunner::LuaScriptRunner(const LuaScriptRunner &other)
   : mScriptsFolder(other.mScriptsFolder),
     mScriptFound(other.mScriptFound),
     mScriptName(other.mScriptName),
     mScriptArgs(other.mScriptArgs),
     mGame(other.mGame)
{
}

LuaScriptRunner::~LuaScriptRunner()
{
   closeInterpreter();
}

void LuaScriptRunner::closeInterpreter()
{
   if(!L)
      return;
   // No event list may keep an interpreter that is about to close.
   getLuaEventManager().removeInterpreter(L);
   // L is null while lua_close runs, so a nested close returns at once. The state object that made
   // the interpreter is released only after it has closed.
   lua_State *interpreter = L;
   L = nullptr;
   lua_close(interpreter);
   mState.reset();
}

void LuaScriptRunner::reportError(const char *format, ...)
{
   char buffer[ReportBufferSize];
   va_list args;
   va_start(args, format);
   vsnprintf(buffer, sizeof(buffer), format, args);
   va_end(args);
   reportMessage(buffer);
}

bool LuaScriptRunner::handleEventFailure(const char *eventName, const char *message)
{
   (void)eventName, (void)message;
   return false;
}

void LuaScriptRunner::setScriptGame(Game *game)
{
   // Kept for an interpreter made later, and handed on at once to one that exists.
   mGame = game;
   if(mState)
      mState->setGame(game);
}

// Throwing keeps this handler from returning; Lua ends the process when a panic function returns.
int LuaScriptRunner::luaPanicHandler(lua_State *L)
{
   const char *message = lua_tostring(L, 1);
   throw LuaException(message ? message : "(error object is not a string)");
}

bool LuaScriptRunner::createInterpreter(ScriptType kind)
{
   size_t budget = kind == ScriptTypeRobot ? LuaInterpreterState::RobotMemoryBudget
                                           : LuaInterpreterState::LevelGeneratorMemoryBudget;
   mState = std::make_unique<LuaInterpreterState>(this, budget);
   if(kind == ScriptTypeRobot)
      mState->setTickAllowance(LuaInterpreterState::RobotTickAllowanceUs);
   // Set before any script code runs, because the require searcher and the file loaders read the
   // folder from this state.
   mState->setScriptsFolder(mScriptsFolder);
   mState->setGame(mGame);
   L = mState->createInterpreter();
   if(!L) {
      mState.reset();
      reportError("Could not create Lua interpreter.  Aborting script.");
      return false;
   }

   try {
      // The panic function first: an engine error outside a protected call then arrives as a
      // LuaException even while the classes are registered.
      lua_atpanic(L, &LuaScriptRunner::luaPanicHandler);
      registerClasses();
      LuaSandbox::openLibraries(L);
      // The vec library once more: it fills the registered table again, with zero and one.
      lua_pushcfunction(L, luaopen_vec);
      lua_pushstring(L, LUA_VECLIBNAME);
      lua_call(L, 1, 0);
      setPackagePath();
      setScriptGlobals();
   } catch(const LuaException &e) {
      (void)e;
      closeInterpreter();
      reportError("Could not create Lua interpreter.  Aborting script.");
      return false;
   }
   lua_settop(L, 0);

   // The shared helpers run before those of the script kind. Unlike a failure during setup, a
   // failing helper leaves the interpreter open until closeInterpreter or the destructor ends it.
   if(!runHelperFile(HelperScript))
      return false;
   return runHelperFile(getKindHelperScript(kind));
}

bool LuaScriptRunner::runScriptFile()
{
   // The first call leaves the chunk on top of the stack, where the second expects it.
   return compileScriptFile(mScriptName) && runLoadedChunk();
}

bool LuaScriptRunner::compileScriptFile(const std::string &path)
{
   if(!L)
      return false;
   // Chunks are kept in this interpreter's registry by path. A second call with the same path gets
   // the same function without reading the file, so an edited file is seen only by a new
   // interpreter.
   const std::string key = "plaxor.compiled:" + path;
   lua_getfield(L, LUA_REGISTRYINDEX, key.c_str());
   if(lua_isfunction(L, -1))
      return true;
   lua_pop(L, 1);
   if(LuaSandbox::loadTextFile(L, path) != 0) {
      std::string message = topMessage(L);
      lua_pop(L, 1);
      reportError("Script error: %s -- Aborting.", message.c_str());
      return false;
   }
   // lua_setfield consumes one copy, and the other stays on the stack for the caller to run.
   lua_pushvalue(L, -1);
   lua_setfield(L, LUA_REGISTRYINDEX, key.c_str());
   return true;
}

bool LuaScriptRunner::runLoadedChunk()
{
   if(!L)
      return false;
   int base = lua_gettop(L) - 1;  // below the chunk
   try {
      setArgTable();
      if(LuaInterpreterState::protectedCall(L, 0, 0) != 0) {
         std::string message = topMessage(L);
         lua_settop(L, base);
         reportError("Error initializing script %s: %s -- Aborting.", mScriptName.c_str(), message.c_str());
         return false;
      }
   } catch(const LuaException &e) {
      // The exception may have left values above the base. If the stack was empty on entry the
      // base is -1, which lua_settop would take as relative to the top, so 0 is used.
      lua_settop(L, base < 0 ? 0 : base);
      reportError("Error running script %s: %s.  Aborting script.", mScriptName.c_str(), e.what());
      return false;
   }
   return true;
}

bool LuaScriptRunner::callMain()
{
   if(!L)
      return false;
   int base = lua_gettop(L);
   try {
      setArgTable();
      if(LuaInterpreterState::callGlobal(L, "_main", 0) != 0) {
         std::string message = topMessage(L);
         lua_settop(L, base);
         // Turned into an exception so that a failed call and a thrown error share the report
         // below. The message was copied before the stack was cut.
         throw LuaException(message);
      }
   } catch(const LuaException &e) {
      lua_settop(L, base);
      reportError("Error encountered while running main(): %s.  Aborting script.", e.what());
      return false;
   }
   return true;
}

bool LuaScriptRunner::runHelperFile(const std::string &name)
{
   try {
      std::string path = joinDirectory(mScriptsFolder, name);
      return compileScriptFile(path) && runLoadedChunk();
   } catch(const LuaException &e) {
      reportError("Error loading helper function %s: %s.  Aborting script.", name.c_str(), e.what());
      return false;
   }
}

void LuaScriptRunner::setArgTable()
{
   // The script's name goes to index 0 and the arguments start at 1: 'a.lua' with x and y gives
   // arg[0] = 'a.lua', arg[1] = 'x' and arg[2] = 'y'. The table is built anew for each run, so
   // changes a script made to it do not reach the next one.
   lua_createtable(L, S32(mScriptArgs.size()) + 1, 0);
   lua_pushstring(L, mScriptName.c_str());
   lua_rawseti(L, -2, 0);
   for(size_t i = 0; i < mScriptArgs.size(); i++) {
      lua_pushstring(L, mScriptArgs[i].c_str());
      lua_rawseti(L, -2, S32(i) + 1);
   }
   // Raw: a metatable the script put on its globals runs no code here.
   lua_pushstring(L, "arg");
   // lua_rawset wants the key below the value, so the name is moved under the finished table.
   lua_insert(L, -2);
   lua_rawset(L, LUA_GLOBALSINDEX);
}

void LuaScriptRunner::setPackagePath()
{
   lua_getglobal(L, LUA_LOADLIBNAME);
   if(lua_istable(L, -1)) {
      // Scripts can read this path, but require does not search by it; the sandbox's searcher
      // builds its own from the scripts folder.
      std::string path = mScriptsFolder + "/?.lua";
      lua_pushstring(L, path.c_str());
      lua_setfield(L, -2, "path");
   }
   lua_pop(L, 1);
}

}  // namespace Orv
