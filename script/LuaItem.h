// The script face of a world object (items, zones, projectiles, ships): a face (LuaProxy) that
// answers the five queries every such script class has, and nil from each once its object is
// gone:
//   getClassID   the object type number
//   getLoc       the position (vec)
//   getRad       the radius (an item's; 0 for objects without one)
//   getVel       the velocity (vec)
//   getTeamIndx  the team index plus 1
// A script class of a level object derives from LuaItem<Class>, adds its own methods, and enters
// its push function in LuaItemRegistry.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaItemRegistry.h"
#include "script/LuaProxy.h"

#include "core/Game.h"
#include "core/GameObject.h"
#include "core/MoveObject.h"

#include "script/lua/lua.h"

#include <string>
#include <vector>

namespace Orv {

/// The answers of the five queries for any game object.
class LuaItemQueries {
public:
   static Wexor::S32 getClassID(lua_State *L, GameObject *object);
   static Wexor::S32 getLoc(lua_State *L, GameObject *object);
   static Wexor::S32 getRad(lua_State *L, GameObject *object);
   static Wexor::S32 getVel(lua_State *L, GameObject *object);
   static Wexor::S32 getTeamIndx(lua_State *L, GameObject *object);

   /// The object a script constructor builds: the object the level loader makes for the class's
   /// keyword (its type number, team and defaults), not added to any game. Throws a LuaException
   /// when the class is not in this build.
   static GameObject *constructLevelObject(const char *className, const char *methodName);
};

template <class Target> class LuaItem : public LuaProxy<Target> {
public:
   LuaItem(Target *target, bool ownsTarget) : LuaProxy<Target>(target, ownsTarget) {}

   Wexor::S32 getClassID(lua_State *L) { return LuaItemQueries::getClassID(L, this->getTarget()); }
   Wexor::S32 getLoc(lua_State *L) { return LuaItemQueries::getLoc(L, this->getTarget()); }
   Wexor::S32 getRad(lua_State *L) { return LuaItemQueries::getRad(L, this->getTarget()); }
   Wexor::S32 getVel(lua_State *L) { return LuaItemQueries::getVel(L, this->getTarget()); }
   Wexor::S32 getTeamIndx(lua_State *L) { return LuaItemQueries::getTeamIndx(L, this->getTarget()); }

   /// The object behind the face, as a game object.
   GameObject *getGameObject() const { return this->getTarget(); }
};

/// Pushes a game object through the face class Face (for LuaItemRegistry): false when the object
/// is not of the face's class.
template <class Face> bool pushThroughFace(lua_State *L, GameObject *object)
{
   typename Face::TargetType *target;
   if constexpr(std::is_same_v<typename Face::TargetType, Ship>)
      target = object ? object->asShip() : nullptr;  // the most common by far: every search's ships
   else
      target = dynamic_cast<typename Face::TargetType *>(object);
   if(!target)
      return false;
   LuaBinder<Face>::pushTarget(L, target);
   return true;
}

/// pushThroughFace with the face class's cache of values at the stack index (for
/// LuaItemRegistry::addCached).
template <class Face> bool pushThroughFaceFrom(lua_State *L, GameObject *object, int cacheIndex)
{
   typename Face::TargetType *target;
   if constexpr(std::is_same_v<typename Face::TargetType, Ship>)
      target = object ? object->asShip() : nullptr;
   else
      target = dynamic_cast<typename Face::TargetType *>(object);
   if(!target)
      return false;
   LuaBinder<Face>::pushTargetFrom(L, cacheIndex, target);
   return true;
}

/// Pushes the face class's cache of values (for LuaItemRegistry::addCached).
template <class Face> void pushFaceCache(lua_State *L)
{
   LuaBinder<Face>::pushValueCache(L);
}

/// The object of a value of the face class Face at the position (for LuaItemRegistry).
template <class Face> GameObject *checkThroughFace(lua_State *L, int position)
{
   return LuaBinder<Face>::check(L, position)->getGameObject();
}

}  // namespace Orv
