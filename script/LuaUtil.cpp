/*
 * Gives scripts a clock, a log line, console output and random numbers. The methods keep nothing
 * in the instance: each reads its arguments from the Lua stack, and the return value is the number
 * of results pushed.
 */
#include "script/LuaUtil.h"

#include "script/ScriptConsole.h"

#include "net/Log.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

namespace Orv {

using namespace Wexor;

namespace {

// An integer in [low, high] (high below low counts as low + 1, as randomRange has it), over the
// whole signed range.
S32 randomInteger(S32 low, S32 high)
{
   // Worked in 64 bits so that neither step overflows: from -2147483648 to 2147483647 the span is
   // 4294967295, which just fits U32. For (5, 3) top becomes 6 and the span 1, giving 5 or 6.
   S64 top = high < low ? S64(low) + 1 : S64(high);
   U32 span = U32(top - S64(low));
   return S32(S64(low) + S64(randomRange(0, span)));
}

}  // namespace

const char *const LuaUtil::luaClassName = "LuaUtil";

const LuaMethodEntry<LuaUtil> LuaUtil::luaMethods[] = {
   {"getMachineTime", &LuaUtil::getMachineTime},
   {"logprint", &LuaUtil::logprint},
   {"printToOglConsole", &LuaUtil::printToOglConsole},
   {"getRandomNumber", &LuaUtil::getRandomNumber},
   {nullptr, nullptr},
};

LuaUtil::LuaUtil(lua_State *L)
{
   (void)L;
}

LuaUtil::~LuaUtil() = default;

S32 LuaUtil::getMachineTime(lua_State *L)
{
   lua_pushnumber(L, lua_Number(getRealMilliseconds()));
   return 1;
}

S32 LuaUtil::logprint(lua_State *L)
{
   static const char *const methodName = "LuaUtil:logprint()";
   requireArgCount(L, 2, methodName);
   std::string text = readString(L, 2, methodName);
   std::string tag = readString(L, 1, methodName);
   // Both strings pass through %s, so a percent sign in a script's text is printed as it stands.
   logMessage(LuaBotMessage, "%s: %s", tag.c_str(), text.c_str());
   return 0;
}

S32 LuaUtil::printToOglConsole(lua_State *L)
{
   static const char *const methodName = "LuaUtil:printToOglConsole()";
   requireArgCount(L, 1, methodName);
   std::string text = readString(L, 1, methodName);
   getScriptConsole()->print(text + "\n");
   return 0;
}

S32 LuaUtil::getRandomNumber(lua_State *L)
{
   static const char *const methodName = "LuaUtil:getRandomNumber()";
   requireArgCount(L, 2, methodName);
   // Both nil tests come before the pops, which remove the arguments. A missing argument is not
   // nil to Lua, so the script has to write the nil out: (6, nil) gives 1 to 6.
   bool firstNil = lua_isnil(L, 1);
   bool secondNil = lua_isnil(L, 2);
   if(firstNil) {
      lua_pop(L, 2);
      lua_pushnumber(L, randomUnitFloat());
      return 1;
   }
   S32 first = S32(luaL_checkinteger(L, 1));
   S32 second = secondNil ? 0 : S32(luaL_checkinteger(L, 2));
   lua_pop(L, 2);
   lua_pushinteger(L, secondNil ? randomInteger(1, first) : randomInteger(first, second));
   return 1;
}

}  // namespace Orv
