/*
 * Lets scripts follow a flag: whether it is at home, carried, or lying in a zone. Zone and carrier
 * are handed out as script values through LuaItemRegistry, and the carrier queries are delegated
 * to LuaLevelObjects.
 */
#include "script/bindings/LuaFlagItem.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered = LuaItemRegistry::add(FlagType, &pushThroughFace<LuaFlagItem>, &checkThroughFace<LuaFlagItem>);

}  // namespace

const char *const LuaFlagItem::luaClassName = "FlagItem";

const LuaMethodEntry<LuaFlagItem> LuaFlagItem::luaMethods[] = {
   {"getClassID", &LuaFlagItem::getClassID},
   {"getLoc", &LuaFlagItem::getLoc},
   {"getRad", &LuaFlagItem::getRad},
   {"getVel", &LuaFlagItem::getVel},
   {"getTeamIndx", &LuaFlagItem::getTeamIndx},
   {"isInCaptureZone", &LuaFlagItem::isInCaptureZone},
   {"getCaptureZone", &LuaFlagItem::getCaptureZone},
   {"isOnShip", &LuaFlagItem::isOnShip},
   {"getShip", &LuaFlagItem::getShip},
   {"isInInitLoc", &LuaFlagItem::isInInitLoc},
   {nullptr, nullptr},
};

LuaFlagItem::LuaFlagItem(lua_State *L)
   : LuaItem<FlagItem>(LuaLevelObjects::make<FlagItem>("FlagItem", "FlagItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaFlagItem::isInCaptureZone(lua_State *L)
{
   // False means the flag exists but has no zone, while nil means the flag itself is gone.
   FlagItem *flag = getTarget();
   return flag ? pushBoolResult(L, flag->getZone() != nullptr) : pushNilResult(L);
}

S32 LuaFlagItem::getCaptureZone(lua_State *L)
{
   // Both paths must leave exactly one value on the Lua stack to match the returned count of 1.
   // The nil is therefore pushed only when push has returned false or was never called.
   FlagItem *flag = getTarget();
   if(!flag || !LuaItemRegistry::push(L, flag->getZone()))
      lua_pushnil(L);
   return 1;
}

S32 LuaFlagItem::isOnShip(lua_State *L)
{
   return LuaLevelObjects::isOnShip(L, getTarget());
}

S32 LuaFlagItem::getShip(lua_State *L)
{
   // The target goes on without a null test because the shared helper turns a null item into nil.
   return LuaLevelObjects::getShip(L, getTarget());
}

S32 LuaFlagItem::isInInitLoc(lua_State *L)
{
   FlagItem *flag = getTarget();
   return flag ? pushBoolResult(L, flag->isAtHome()) : pushNilResult(L);
}

}  // namespace Orv
