// "ResourceItem": the item an engineer uses up. Its script constructor builds the object the level loader makes for
// "ResourceItem", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/items/TestItem.h"

namespace Orv {

class LuaResourceItem : public LuaItem<ResourceItem> {
public:
   LuaResourceItem(ResourceItem *target, bool ownsTarget) : LuaItem<ResourceItem>(target, ownsTarget) {}
   explicit LuaResourceItem(lua_State *L);

   /// A resource item is never in a capture zone: false.
   Wexor::S32 isInCaptureZone(lua_State *L);
   Wexor::S32 isOnShip(lua_State *L);
   Wexor::S32 getShip(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaResourceItem> luaMethods[];
};

}  // namespace Orv
