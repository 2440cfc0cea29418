/*
 * Offers scripts the "CoreItem" class through a registry entry made at static initialization, a
 * method table, and a constructor that takes ownership of a newly built core.
 */
#include "script/bindings/LuaCoreItem.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered = LuaItemRegistry::add(CoreType, &pushThroughFace<LuaCoreItem>, &checkThroughFace<LuaCoreItem>);

}  // namespace

const char *const LuaCoreItem::luaClassName = "CoreItem";

const LuaMethodEntry<LuaCoreItem> LuaCoreItem::luaMethods[] = {
   {"getClassID", &LuaCoreItem::getClassID},
   {"getLoc", &LuaCoreItem::getLoc},
   {"getRad", &LuaCoreItem::getRad},
   {"getVel", &LuaCoreItem::getVel},
   {"getTeamIndx", &LuaCoreItem::getTeamIndx},
   {"getHealth", &LuaCoreItem::getHealth},
   {nullptr, nullptr},
};

LuaCoreItem::LuaCoreItem(lua_State *L)
   : LuaItem<CoreItem>(LuaLevelObjects::make<CoreItem>("CoreItem", "CoreItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaCoreItem::getHealth(lua_State *L)
{
   // One getTarget result serves both the null test and the call, so a core that is gone gives
   // nil.
   CoreItem *core = getTarget();
   return core ? pushFloatResult(L, core->getTotalPanelHealth()) : pushNilResult(L);
}

}  // namespace Orv
