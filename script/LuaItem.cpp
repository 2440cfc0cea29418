/*
 * Answers the script queries on a game object, with nil once the object is gone, and builds
 * objects for script constructors. LuaItem's methods pass their target here, so the template stays
 * thin and casts live in one place.
 */
#include "script/LuaItem.h"

#include "core/PxObject.h"
#include "script/LuaException.h"

namespace Orv {

using namespace Wexor;

S32 LuaItemQueries::getClassID(lua_State *L, GameObject *object)
{
   return object ? LuaObject::pushIntResult(L, object->getObjectTypeNumber()) : LuaObject::pushNilResult(L);
}

S32 LuaItemQueries::getLoc(lua_State *L, GameObject *object)
{
   return object ? LuaObject::pushVecResult(L, object->getPos()) : LuaObject::pushNilResult(L);
}

S32 LuaItemQueries::getRad(lua_State *L, GameObject *object)
{
   if(!object)
      return LuaObject::pushNilResult(L);
   Item *item = dynamic_cast<Item *>(object);
   // An object that is no Item gives 0, which keeps nil for a gone object.
   return LuaObject::pushFloatResult(L, item ? item->getRadius() : 0);
}

S32 LuaItemQueries::getVel(lua_State *L, GameObject *object)
{
   return object ? LuaObject::pushVecResult(L, object->getVel()) : LuaObject::pushNilResult(L);
}

S32 LuaItemQueries::getTeamIndx(lua_State *L, GameObject *object)
{
   // Team 0 becomes 1 for the script.
   return object ? LuaObject::pushIntResult(L, object->getTeam() + 1) : LuaObject::pushNilResult(L);
}

GameObject *LuaItemQueries::constructLevelObject(const char *className, const char *methodName)
{
   PxObject *made = Game::createLevelObject(className);
   GameObject *object = dynamic_cast<GameObject *>(made);
   if(!object) {
      // Frees an object of another class before fail throws; for an unknown class this deletes
      // null, which does nothing.
      delete made;
      LuaObject::fail("%s: no level class %s in this build", methodName, className);
   }
   return object;
}

}  // namespace Orv
