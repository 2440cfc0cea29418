/*
 * Lets scripts hold and query a resource item. A registration run at static initialization ties
 * the item's type number to the push and check functions, the method table maps script names to
 * members, and the questions about ships are passed to LuaLevelObjects with the current target.
 */
#include "script/bindings/LuaResourceItem.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(ResourceItemType, &pushThroughFace<LuaResourceItem>, &checkThroughFace<LuaResourceItem>);

}  // namespace

const char *const LuaResourceItem::luaClassName = "ResourceItem";

const LuaMethodEntry<LuaResourceItem> LuaResourceItem::luaMethods[] = {
   {"getClassID", &LuaResourceItem::getClassID},
   {"getLoc", &LuaResourceItem::getLoc},
   {"getRad", &LuaResourceItem::getRad},
   {"getVel", &LuaResourceItem::getVel},
   {"getTeamIndx", &LuaResourceItem::getTeamIndx},
   {"isInCaptureZone", &LuaResourceItem::isInCaptureZone},
   {"isOnShip", &LuaResourceItem::isOnShip},
   {"getShip", &LuaResourceItem::getShip},
   {nullptr, nullptr},
};

LuaResourceItem::LuaResourceItem(lua_State *L)
   : LuaItem<ResourceItem>(LuaLevelObjects::make<ResourceItem>("ResourceItem", "ResourceItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaResourceItem::isInCaptureZone(lua_State *L)
{
   // A missing target answers nil rather than false, so a script can tell a lost item from one
   // that is outside a zone.
   return getTarget() ? pushBoolResult(L, false) : pushNilResult(L);
}

S32 LuaResourceItem::isOnShip(lua_State *L)
{
   return LuaLevelObjects::isOnShip(L, getTarget());
}

S32 LuaResourceItem::getShip(lua_State *L)
{
   return LuaLevelObjects::getShip(L, getTarget());
}

}  // namespace Orv
