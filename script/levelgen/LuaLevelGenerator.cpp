/*
 * Runs a level generator script and turns its calls into level content. The script file is run
 * first, in an interpreter created on demand, and then its main; a plug-in's argument menu can be
 * read in between. The script's calls come back through the global "levelgen", are rebuilt as
 * level-line text or words, and go to the handler together with the database. Work that grows with
 * the script's input is charged against the interpreter's step bound.
 */
#include "script/levelgen/LuaLevelGenerator.h"

#include "script/LuaException.h"
#include "script/LuaInterpreterState.h"
#include "script/LuaUtil.h"

#include "core/Game.h"
#include "core/GridDatabase.h"
#include "core/LevelLoader.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include "script/lua/lua.h"

#include <algorithm>
#include <climits>

namespace Orv {

using namespace Wexor;

const char *const LuaLevelGenerator::luaClassName = "LuaLevelGenerator";

const LuaMethodEntry<LuaLevelGenerator> LuaLevelGenerator::luaMethods[] = {
   {"addWall", &LuaLevelGenerator::addWall},
   {"addItem", &LuaLevelGenerator::addItem},
   {"addLevelLine", &LuaLevelGenerator::addLevelLine},
   {"getGridSize", &LuaLevelGenerator::getGridSize},
   {"getPlayerCount", &LuaLevelGenerator::getPlayerCount},
   {"setGameTime", &LuaLevelGenerator::setGameTime},
   {"pointCanSeePoint", &LuaLevelGenerator::pointCanSeePoint},
   {nullptr, nullptr},
};

LuaLevelGenerator::LuaLevelGenerator(const std::string &scriptPath, const std::string &scriptsFolder,
                                     const std::vector<std::string> &arguments, F32 gridSize, GridDatabase *database,
                                     LevelLoader *handler, bool lineFlag)
   : mGridSize(gridSize), mDatabase(database), mHandler(handler), mLineFlag(lineFlag)
{
   mScriptName = scriptPath;
   mScriptsFolder = scriptsFolder;
   mScriptArgs = arguments;
   mScriptFound = true;
   // The cast gives null when the handler is not a Game, as with the editor; getPlayerCount then
   // falls back to 1.
   setScriptGame(dynamic_cast<Game *>(handler));
}

LuaLevelGenerator::LuaLevelGenerator(lua_State *L)
{
   (void)L;
   // Throwing here means no object comes into being, so the destructor does not run either.
   throw LuaException("LuaLevelGenerator should never be constructed by a lua script!");
}

LuaLevelGenerator::~LuaLevelGenerator()
{
   logMessage(LogLuaObjectLifecycle, "deleted LuaLevelGenerator (%p)\n", static_cast<void *>(this));
}

bool LuaLevelGenerator::run()
{
   return runScriptFile() && callMain();
}

bool LuaLevelGenerator::runGetArgsMenu(std::string &title, bool &error)
{
   error = false;
   if(!L)
      return false;
   // Every exit after this point puts the stack back to this height. The call replaces the
   // function with its two results, so the title is at base + 1 and the item table at base + 2.
   const int base = lua_gettop(L);
   lua_getglobal(L, "getArgsMenu");
   if(!lua_isfunction(L, -1)) {
      lua_settop(L, base);
      return false;
   }
   try {
      if(LuaInterpreterState::protectedCall(L, 0, 2) != 0) {
         const char *message = lua_tostring(L, -1);
         // The text is copied before the stack is cut back, since Lua may collect the string once
         // it is no longer on the stack.
         std::string text = message ? message : "(error object is not a string)";
         lua_settop(L, base);
         reportError("Error running getArgsMenu() -- %s", text.c_str());
         error = true;
         return true;
      }
      // A nil title is the script's way of saying it has no menu: false with error still unset,
      // the same answer as for a missing function.
      if(lua_isnil(L, base + 1)) {
         lua_settop(L, base);
         return false;
      }
      if(!lua_isstring(L, base + 1))
         fail("%s expected string arg at position %d", "getArgsMenu", 1);
      title = lua_tostring(L, base + 1);
      readMenuItemList(L, base + 2);
   } catch(const LuaException &e) {
      lua_settop(L, base);
      reportError("Error running %s: %s.  Aborting script.", "function getArgs()", e.what());
      error = true;
      return true;
   }
   lua_settop(L, base);
   return true;
}

void LuaLevelGenerator::readMenuItemList(lua_State *L, int index)
{
   (void)L;
   (void)index;
}

bool LuaLevelGenerator::runMain(const std::vector<std::string> &arguments)
{
   // Replaces the arguments given to the constructor, so a loaded plug-in can be run again with
   // other values.
   mScriptArgs = arguments;
   return callMain();
}

bool LuaLevelGenerator::runScriptFile()
{
   // An interpreter that already exists is kept; one is created only on the first run.
   if(!getInterpreter() && !createInterpreter(ScriptTypeLevelgen))
      return false;
   return LuaScriptRunner::runScriptFile();
}

void LuaLevelGenerator::reportMessage(const char *message)
{
   logMessage(LogError, "***LEVELGEN ERROR*** in %s ::: %s", mScriptName.c_str(), message);
}

void LuaLevelGenerator::registerClasses()
{
   LuaBinder<LuaLevelGenerator>::registerClass(L);
   LuaBinder<LuaUtil>::registerClass(L);
}

void LuaLevelGenerator::setScriptGlobals()
{
   lua_pushnumber(L, mGridSize);
   lua_setglobal(L, "_GRID_SIZE");
   // Pushed without ownership: the generator belongs to the C++ code that made it, not to the
   // script's collector.
   LuaBinder<LuaLevelGenerator>::push(L, this, false);
   lua_setglobal(L, "levelgen");
}

namespace {

// What the generator's methods charge against the bound on a call (instructions' worth): a
// wall's point (its check and its text), an item or a line of level text (the object it makes).
constexpr int StepsPerWallPoint = 128;
constexpr int StepsPerLevelLine = 256;
// Points are charged in batches: a table of 600 is charged at points 256 and 512, 256 * 128 =
// 32768 steps each time.
constexpr S32 PointsPerCharge = 256;

}  // namespace

// Builds one "BarrierMaker" line from the width in argument 1 and the points in argument 3, then
// has the handler parse it. The line is handed over only after every point has been read, so a bad
// element leaves no partial wall.
S32 LuaLevelGenerator::addWall(lua_State *L)
{
   static const char *const methodName = "LevelGeneratorEditor:addWall()";
   std::string line = "BarrierMaker";
   S32 count = 0;
   try {
      F32 width = F32(readNumber(L, 1, methodName));
      line += " " + floatToString(width, 1);
      if(!lua_istable(L, 3))
         fail("%s expected table arg at position %d", methodName, 3);
      count = S32(lua_objlen(L, 3));
   } catch(const LuaException &e) {
      // A wall with a bad argument is not built at all.
      reportError("%s", e.what());
      return 0;
   }
   // The points are charged as they are read: a table of millions held the server for seconds in
   // this one call (the bound's stop passes on as the script's failure).
   for(S32 i = 1; i <= count; i++) {
      if(i % PointsPerCharge == 0)
         lua_chargesteps(L, PointsPerCharge * StepsPerWallPoint);
      lua_rawgeti(L, 3, i);
      Point point;
      // A nil element still adds a point to the line, with the values a default Point has.
      if(!lua_isnil(L, -1)) {
         const float *v = lua_tovec(L, -1);
         if(!v) {
            lua_pop(L, 1);
            reportError("%s expected a table of vectors -- invalid value at table element %d", methodName, i);
            return 0;
         }
         point.set(v[0], v[1]);
      }
      lua_pop(L, 1);
      line += " " + floatToString(point.x, 2) + " " + floatToString(point.y, 2);
   }
   if(mHandler)
      mHandler->parseLevelLines(line, mDatabase, false, getSource());
   return 0;
}

// Treats the arguments as the words of one level line, the first being the object's name. Words
// past MaxArgc are dropped.
S32 LuaLevelGenerator::addItem(lua_State *L)
{
   static const char *const methodName = "LevelGenerator:addItem()";
   S32 count = lua_gettop(L);
   if(count == 0) {
      reportError("Object had no parameters, ignoring...");
      return 0;
   }
   if(count > LevelLoader::MaxArgc)
      count = LevelLoader::MaxArgc;

   std::vector<std::string> words;
   words.reserve(size_t(count));
   for(S32 i = 1; i <= count; i++) {
      std::string word = readString(L, i, methodName);
      // The words of a level line are at most MaxArgLen characters long, and hold no NUL.
      size_t nul = word.find('\0');
      if(nul != std::string::npos)
         word.resize(nul);
      if(word.size() > size_t(LevelLoader::MaxArgLen))
         word.resize(LevelLoader::MaxArgLen);
      words.push_back(word);
   }
   // Pointers are taken only once words is complete, because a growing vector could move its
   // strings and leave them dangling. The closing null is not part of count.
   std::vector<const char *> argv;
   for(const std::string &word : words)
      argv.push_back(word.c_str());
   argv.push_back(nullptr);
   if(!mHandler)
      return 0;
   std::string source = getSource();
   lua_chargesteps(L, StepsPerLevelLine);
   try {
      mHandler->processLevelLoadLine(U32(count), 0, argv.data(), mDatabase, mLineFlag, source);
   } catch(const std::exception &e) {
      // As a line of a level file: logged, and the script goes on.
      logMessage(LogLevelError, "Level error in \"%s\": line %s could not be read: %s", source.c_str(), argv[0],
                 e.what());
   }
   return 0;
}

S32 LuaLevelGenerator::addLevelLine(lua_State *L)
{
   static const char *const methodName = "LevelGenerator:addLevelLine()";
   requireArgCount(L, 1, methodName);
   std::string text = readString(L, 1, methodName);
   // Every line of the text may make an object: charged as one each, and its bytes.
   size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
   // Charged before parsing, so a text over the bound is stopped before it makes objects. "a\nb"
   // counts as two lines, 512 steps plus its share for bytes; an empty text still counts as one
   // line. The cap keeps the sum within the int parameter.
   lua_chargesteps(L, int(std::min<size_t>(lines * StepsPerLevelLine + text.size() / LUA_BYTESPERSTEP, INT_MAX)));
   if(mHandler)
      mHandler->parseLevelLines(text, mDatabase, mLineFlag, getSource());
   return 0;
}

S32 LuaLevelGenerator::getGridSize(lua_State *L)
{
   return pushFloatResult(L, mGridSize);
}

S32 LuaLevelGenerator::getPlayerCount(lua_State *L)
{
   Game *game = getScriptGame();
   // Without a game, or on a game that is not the server, the script is told of one player.
   return pushIntResult(L, game && game->isServer() ? game->getPlayerCount() : 1);
}

S32 LuaLevelGenerator::setGameTime(lua_State *L)
{
   static const char *const methodName = "LevelGenerator:setGameTime()";
   requireArgCount(L, 1, methodName);
   F32 minutes = F32(readNumber(L, 1, methodName));
   if(mHandler)
      mHandler->setGameTime(minutes);
   return 0;
}

S32 LuaLevelGenerator::pointCanSeePoint(lua_State *L)
{
   static const char *const methodName = "LevelGenerator:pointCanSeePoint()";
   requireArgCount(L, 2, methodName);
   // Scripts give points in grid units: with a grid size of 100, (2, 3) is looked up at (200,
   // 300). Without a database the answer is false.
   Point a = readVec(L, 1, methodName) * mGridSize;
   Point b = readVec(L, 2, methodName) * mGridSize;
   return pushBoolResult(L, mDatabase && mDatabase->pointCanSeePoint(a, b));
}

}  // namespace Orv
