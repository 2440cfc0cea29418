/*
 * Holds the answers that several level-object classes share. Each helper takes the target as a
 * plain pointer, accepts null for an object that is gone, and leaves one value on the Lua stack.
 */
#include "script/bindings/LuaLevelObjects.h"

#include "core/ItemCarrier.h"

namespace Orv {

using namespace Wexor;

S32 LuaLevelObjects::isOnShip(lua_State *L, MoveItem *item)
{
   return item ? LuaObject::pushBoolResult(L, item->isMounted()) : LuaObject::pushNilResult(L);
}

S32 LuaLevelObjects::getShip(lua_State *L, MoveItem *item)
{
   // getMount is asked only of a mounted item; a missing or unmounted one leaves carrier null, and
   // a false result from push then becomes nil.
   ItemCarrier *carrier = item && item->isMounted() ? item->getMount() : nullptr;
   if(!LuaItemRegistry::push(L, carrier))
      lua_pushnil(L);
   return 1;
}

S32 LuaLevelObjects::getPolygonLoc(lua_State *L, GameObject *object)
{
   return object ? LuaObject::pushVecResult(L, object->getCentroid()) : LuaObject::pushNilResult(L);
}

S32 LuaLevelObjects::getZeroRad(lua_State *L, GameObject *object)
{
   return object ? LuaObject::pushFloatResult(L, 0) : LuaObject::pushNilResult(L);
}

S32 LuaLevelObjects::getZeroVel(lua_State *L, GameObject *object)
{
   return object ? LuaObject::pushVecResult(L, Point(0, 0)) : LuaObject::pushNilResult(L);
}

}  // namespace Orv
