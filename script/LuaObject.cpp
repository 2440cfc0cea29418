/*
 * Moves values between C++ and the Lua stack for script methods. Readers turn a stack position
 * into a C++ value, and pushers put one result on the stack and return 1, which the method can
 * return as its own result count. A reader that demands a type ends in fail when the check does
 * not hold, so the code after the check can rely on it. The integer and text readers with a
 * fallback answer a wrong type with that fallback instead of throwing. The interpreter passed in
 * carries all the state between these calls.
 */
#include "script/LuaObject.h"

#include "script/LuaException.h"
#include "script/LuaItemRegistry.h"

#include "net/Log.h"

#include "script/lua/lua.h"

#include <cstdarg>
#include <cstdio>

namespace Orv {

using namespace Wexor;

namespace {

// The helpers' messages are cut to 256 characters.
enum { MessageBufferSize = 256 };

std::string formatMessage(const char *format, va_list args)
{
   char buffer[MessageBufferSize];
   // One of the 256 bytes holds the closing zero, so a message of 300 characters keeps its first
   // 255.
   vsnprintf(buffer, sizeof(buffer), format, args);
   return buffer;
}

}  // namespace

LuaObject::~LuaObject() = default;

void LuaObject::fail(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string message = formatMessage(format, args);
   va_end(args);
   logMessage(LogError, "%s", message.c_str());
   throw LuaException(message);
}

// Formats and cuts the text as fail does, but the exception is its only trace, so the catcher is
// the one place left to report it.
void LuaObject::failQuietly(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string message = formatMessage(format, args);
   va_end(args);
   throw LuaException(message);
}

void LuaObject::requireArgCount(lua_State *L, S32 n, const char *methodName)
{
   // The stack height equals the argument count only until the method pushes something, so this
   // check belongs at its start. Nils count too: f(1, nil) gives 2.
   S32 count = lua_gettop(L);
   if(count != n)
      fail("%s called with %d args, expected %d", methodName, count, n);
}

void LuaObject::numberArgError(S32 position, const char *methodName)
{
   fail("%s expected numeric arg at position %d", methodName, position);
}

void LuaObject::stringArgError(S32 position, const char *methodName)
{
   fail("%s expected string arg at position %d", methodName, position);
}

S32 LuaObject::readIntInRange(lua_State *L, S32 position, const char *methodName, S32 min, S32 max)
{
   if(!lua_isnumber(L, position))
      numberArgError(position, methodName);
   S32 value = (S32)lua_tointeger(L, position);
   // Both bounds are allowed: with 1..10, the values 1 and 10 pass and 11 fails. Numeric strings
   // get this far as well, since lua_isnumber accepts them.
   if(value < min || value > max)
      fail("%s called with out-of-bounds arg: %d (val=%d)", methodName, position, value);
   return value;
}

S32 LuaObject::readIntOrDefault(lua_State *L, S32 position, S32 defaultValue)
{
   return lua_isnumber(L, position) ? (S32)lua_tointeger(L, position) : defaultValue;
}

std::string LuaObject::readStringOrEmpty(lua_State *L, S32 position)
{
   if(!lua_isstring(L, position))
      return std::string();
   size_t length = 0;
   // A number is turned into a string in place, so the stack slot itself changes type. Taking the
   // length along keeps text with zero bytes whole.
   const char *text = lua_tolstring(L, position, &length);
   return std::string(text, length);
}

F64 LuaObject::readNumber(lua_State *L, S32 position, const char *methodName)
{
   if(!lua_isnumber(L, position))
      numberArgError(position, methodName);
   return lua_tonumber(L, position);
}

std::string LuaObject::readString(lua_State *L, S32 position, const char *methodName)
{
   if(!lua_isstring(L, position))
      stringArgError(position, methodName);
   // The type has been checked, so an empty result here means that the script really passed an
   // empty string.
   return readStringOrEmpty(L, position);
}

Point LuaObject::readVec(lua_State *L, S32 position, const char *methodName)
{
   const float *v = lua_tovec(L, position);
   if(!v)
      fail("%s expected vector arg at position %d", methodName, position);
   // Only the first two components are used; the point has no place for more.
   return Point(v[0], v[1]);
}

Point LuaObject::readPointArgs(lua_State *L, const char *methodName)
{
   // The number of arguments picks the form before any type is looked at. A single number
   // therefore fails as a missing vector, and 0 or 3 arguments reach the last line. A method that
   // takes further arguments cannot use this reader.
   S32 count = lua_gettop(L);
   if(count == 1)
      return readVec(L, 1, methodName);
   if(count == 2) {
      F32 x = (F32)readNumber(L, 1, methodName);
      F32 y = (F32)readNumber(L, 2, methodName);
      return Point(x, y);
   }
   fail("%s expected either a point or a pair of numbers at position %d", methodName, 1);
}

void LuaObject::readStringList(lua_State *L, S32 position, const char *methodName, std::vector<std::string> &out)
{
   out.clear();
   // A negative position counts from the top and would point elsewhere once the loop pushes keys
   // and values. With 3 values on the stack, -1 becomes 3.
   if(position < 0)
      position = lua_gettop(L) + position + 1;
   if(!lua_istable(L, position))
      fail("%s expected table arg (which I wanted to convert to a string vector) at position %d", methodName, position);

   lua_pushnil(L);  // the first key
   // lua_next takes the key from the top and pushes the next key with its value. At the end it
   // pushes nothing, so the stack is back at its first height.
   while(lua_next(L, position)) {
      // Only a real string or a number: lua_tolstring on a number key would confuse lua_next,
      // but these are values, converted on a copy.
      S32 type = lua_type(L, -1);
      if(type != LUA_TSTRING && type != LUA_TNUMBER) {
         // Drops the value and its key before the exception leaves. The reported element is a
         // count in traversal order, not a key: with two values already accepted, the bad one is
         // element 3.
         lua_pop(L, 2);
         fail("%s expected a table of strings -- invalid value at stack position %d, table element %d", methodName,
              position, S32(out.size()) + 1);
      }
      lua_pushvalue(L, -1);
      size_t length = 0;
      const char *text = lua_tolstring(L, -1, &length);
      out.emplace_back(text, length);
      lua_pop(L, 2);  // the copy and the value; the key stays for lua_next
   }
}

void LuaObject::logStack(lua_State *L)
{
   S32 top = lua_gettop(L);
   logMessage(LogError, "\nTotal in stack: %d", top);
   for(S32 i = 1; i <= top; i++) {
      S32 type = lua_type(L, i);
      switch(type) {
         case LUA_TBOOLEAN: logMessage(LogError, "boolean %s", lua_toboolean(L, i) ? "true" : "false"); break;
         // Read as a number on purpose: lua_tostring would turn the slot into a string, and
         // logging would change the stack it shows.
         case LUA_TNUMBER: logMessage(LogError, "number: %g", lua_tonumber(L, i)); break;
         case LUA_TSTRING: logMessage(LogError, "string: '%s'", lua_tostring(L, i)); break;
         default: logMessage(LogError, "%s", lua_typename(L, type)); break;
      }
   }
}

void LuaObject::clearStack(lua_State *L)
{
   lua_settop(L, 0);
}

S32 LuaObject::pushVecResult(lua_State *L, const Point &point)
{
   lua_pushvec(L, point.x, point.y);
   return 1;
}

S32 LuaObject::pushIntResult(lua_State *L, S32 value)
{
   lua_pushinteger(L, value);
   return 1;
}

S32 LuaObject::pushFloatResult(lua_State *L, F64 value)
{
   lua_pushnumber(L, value);
   return 1;
}

S32 LuaObject::pushBoolResult(lua_State *L, bool value)
{
   lua_pushboolean(L, value);
   return 1;
}

S32 LuaObject::pushStringResult(lua_State *L, const std::string &text)
{
   lua_pushlstring(L, text.data(), text.size());
   return 1;
}

S32 LuaObject::pushNilResult(lua_State *L)
{
   lua_pushnil(L);
   return 1;
}

S32 LuaObject::pushShipResult(lua_State *L, GameObject *ship)
{
   // When the registry reports that it pushed no value, nil takes its place, so the method still
   // has exactly one result.
   if(!LuaItemRegistry::push(L, ship))
      lua_pushnil(L);
   return 1;
}

GameObject *LuaObject::readItemArg(lua_State *L, S32 typeNumber, const char *methodName)
{
   // The item types a script may pass; each is read as its own script class (a mine as
   // "MineItem", a spy bug as "SpyBugItem").
   static const S32 accepted[] = {1, 18, 5, 9, 10, 13, 14, 15, 19, 21, 22, 23, 24, 26, 27, 30};
   bool known = false;
   for(S32 type : accepted)
      known = known || type == typeNumber;
   // The list is searched with the full number before it is narrowed to U8; otherwise 257 would
   // wrap to 1 and pass. A listed type without a registered check function fails with the same
   // message as an unlisted one.
   LuaItemRegistry::CheckFunction check = known ? LuaItemRegistry::findCheck(U8(typeNumber)) : nullptr;
   if(!check)
      fail("%s expected item as arg at position %d", methodName, 2);
   return check(L, 2);
}

}  // namespace Orv
