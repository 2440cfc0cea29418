// What the script faces of level objects share: a script constructor that builds the object
// the level loader makes for the class's keyword, and the answers of carried items.
#pragma once

#include "script/LuaItem.h"

#include "core/MoveObject.h"

namespace Orv {

class LuaLevelObjects {
public:
   /// A new object of the level class (owned by the face that takes it); throws a LuaException
   /// when the class is not in this build.
   template <class Target> static Target *make(const char *className, const char *methodName)
   {
      GameObject *object = LuaItemQueries::constructLevelObject(className, methodName);
      Target *target = dynamic_cast<Target *>(object);
      if(!target) {
         delete object;
         LuaObject::fail("%s: %s is not of the expected class", methodName, className);
      }
      return target;
   }

   /// isOnShip of a carriable item: its mounted flag; nil when gone.
   static Wexor::S32 isOnShip(lua_State *L, MoveItem *item);
   /// getShip of a carriable item: its carrier's "Ship", nil when not carried or gone.
   static Wexor::S32 getShip(lua_State *L, MoveItem *item);
   /// A polygon's answers: its centroid, radius 0, velocity (0, 0).
   static Wexor::S32 getPolygonLoc(lua_State *L, GameObject *object);
   static Wexor::S32 getZeroRad(lua_State *L, GameObject *object);
   static Wexor::S32 getZeroVel(lua_State *L, GameObject *object);
};

}  // namespace Orv
