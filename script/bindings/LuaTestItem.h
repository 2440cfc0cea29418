// "TestItem": the large bouncing obstacle (no getTeamIndx). Its script constructor builds the object the level loader
// makes for "TestItem", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/items/TestItem.h"

namespace Orv {

class LuaTestItem : public LuaItem<TestItem> {
public:
   LuaTestItem(TestItem *target, bool ownsTarget) : LuaItem<TestItem>(target, ownsTarget) {}
   explicit LuaTestItem(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaTestItem> luaMethods[];
};

}  // namespace Orv
