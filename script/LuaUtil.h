// "LuaUtil": the utility functions that robots and level generators reach through an instance
// (the helper script makes one and wraps its methods in global functions). No state.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

namespace Orv {

class LuaUtil : public LuaObject {
public:
   explicit LuaUtil(lua_State *L);
   ~LuaUtil() override;

   /// The real-time clock in milliseconds (arguments are ignored).
   Wexor::S32 getMachineTime(lua_State *L);
   /// Exactly 2: tag, text; logs "tag: text" as a robot message.
   Wexor::S32 logprint(lua_State *L);
   /// Exactly 1: the text, printed to the console with a line end.
   Wexor::S32 printToOglConsole(lua_State *L);
   /// Exactly 2, either may be nil: (nil, any) a float in [0, 1]; (n, nil) an integer in [1, n];
   /// (a, b) an integer in [a, b].
   Wexor::S32 getRandomNumber(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaUtil> luaMethods[];
};

}  // namespace Orv
