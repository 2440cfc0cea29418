/*
 * Lets scripts create and query a test item, using a type registration made at static
 * initialization and a table of callable methods.
 */
#include "script/bindings/LuaTestItem.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(TestItemType, &pushThroughFace<LuaTestItem>, &checkThroughFace<LuaTestItem>);

}  // namespace

const char *const LuaTestItem::luaClassName = "TestItem";

// A script reaches the queries listed here; the null pair marks the end.
const LuaMethodEntry<LuaTestItem> LuaTestItem::luaMethods[] = {
   {"getClassID", &LuaTestItem::getClassID},
   {"getLoc", &LuaTestItem::getLoc},
   {"getRad", &LuaTestItem::getRad},
   {"getVel", &LuaTestItem::getVel},
   {nullptr, nullptr},
};

LuaTestItem::LuaTestItem(lua_State *L)
   : LuaItem<TestItem>(LuaLevelObjects::make<TestItem>("TestItem", "TestItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

}  // namespace Orv
