// The base of every class that scripts can hold, with the argument readers and result pushers
// that script methods share. A script method is a member function taking the interpreter and
// returning how many results it pushed; inside it the arguments start at stack position 1.
//
// Every reader that fails formats its message into 256 characters, logs it under LogError and
// throws it as a LuaException, which leaves the method and ends the protected call the game made
// into the script (the runner, a tick, an event delivery) as that script's failure.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

#include <string>
#include <vector>

struct lua_State;

namespace Orv {

class GameObject;

class LuaObject {
public:
   LuaObject() = default;
   LuaObject(const LuaObject &) = default;
   LuaObject &operator=(const LuaObject &) = default;

   /// Clears out, then appends every value of the table at the position in the table's traversal
   /// order; strings and numbers (as text) only.
   virtual void readStringList(lua_State *L, Wexor::S32 position, const char *methodName,
                               std::vector<std::string> &out);
   virtual ~LuaObject();

   // ---- argument readers ----------------------------------------------------------------------
   /// Returns when exactly n values are on the stack.
   static void requireArgCount(lua_State *L, Wexor::S32 n, const char *methodName);
   /// The argument as an integer within min..max.
   static Wexor::S32 readIntInRange(lua_State *L, Wexor::S32 position, const char *methodName, Wexor::S32 min,
                                    Wexor::S32 max);
   /// The integer when the value is a number (or a numeric string), else the default.
   static Wexor::S32 readIntOrDefault(lua_State *L, Wexor::S32 position, Wexor::S32 defaultValue);
   /// The text when the value is a string or a number, else "".
   static std::string readStringOrEmpty(lua_State *L, Wexor::S32 position);
   /// The number at the position; anything else fails as numberArgError.
   static Wexor::F64 readNumber(lua_State *L, Wexor::S32 position, const char *methodName);
   /// The string (or number, as text) at the position; anything else fails as stringArgError.
   static std::string readString(lua_State *L, Wexor::S32 position, const char *methodName);
   [[noreturn]] static void numberArgError(Wexor::S32 position, const char *methodName);
   [[noreturn]] static void stringArgError(Wexor::S32 position, const char *methodName);
   /// The vec at the position.
   static Point readVec(lua_State *L, Wexor::S32 position, const char *methodName);
   /// A point given as the whole argument list: one vec, or two numbers.
   static Point readPointArgs(lua_State *L, const char *methodName);

   /// The argument at position 2 as the game object of the script class that the object type
   /// number names (a ship for 1 and 18, a "ProjectileItem" for 13, each item class for its own
   /// number); another number fails with "%s expected item as arg at position %d". Null when the
   /// value's object is gone.
   static GameObject *readItemArg(lua_State *L, Wexor::S32 typeNumber, const char *methodName);

   /// Logs the message (a text, never a format) under LogError and throws it.
   [[noreturn]] static void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
   /// Throws the message without logging it.
   [[noreturn]] static void failQuietly(const char *format, ...) __attribute__((format(printf, 1, 2)));

   // ---- diagnostics ---------------------------------------------------------------------------
   static void logStack(lua_State *L);
   static void clearStack(lua_State *L);

   // ---- results: each pushes one value and returns 1 --------------------------------------------
   static Wexor::S32 pushVecResult(lua_State *L, const Point &point);
   static Wexor::S32 pushIntResult(lua_State *L, Wexor::S32 value);
   static Wexor::S32 pushFloatResult(lua_State *L, Wexor::F64 value);
   static Wexor::S32 pushBoolResult(lua_State *L, bool value);
   static Wexor::S32 pushStringResult(lua_State *L, const std::string &text);
   static Wexor::S32 pushNilResult(lua_State *L);
   /// A ship's script value, nil for no ship.
   static Wexor::S32 pushShipResult(lua_State *L, GameObject *ship);
};

}  // namespace Orv
