// "ForceFieldProjector" and "Turret": the engineered items, seen a little off their wall. On top
// of the five item queries they answer getHealth, isActive (enabled: health at or above the
// disabled level) and getAngle (the direction of the wall's normal); a turret also getAngleAim
// (where its barrel points). getLoc is the anchor moved out along the normal (7 units for a
// projector, 15 for a turret) and getRad that same distance; getVel is (0, 0). Their script
// constructors build the objects the level loader makes for the class names (a bare item facing
// (1, 0)), owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"

#include <cmath>

namespace Orv {

/// The queries both engineered items answer; Offset is the distance from the anchor.
template <class Target, int Offset> class LuaEngineeredItem : public LuaItem<Target> {
public:
   LuaEngineeredItem(Target *target, bool ownsTarget) : LuaItem<Target>(target, ownsTarget) {}

   Wexor::S32 getLoc(lua_State *L)
   {
      Target *item = this->getTarget();
      return item ? LuaObject::pushVecResult(L, item->getPos() + item->getAnchorNormal() * F32(Offset))
                  : LuaObject::pushNilResult(L);
   }
   Wexor::S32 getRad(lua_State *L)
   {
      return this->getTarget() ? LuaObject::pushFloatResult(L, Offset) : LuaObject::pushNilResult(L);
   }
   Wexor::S32 getVel(lua_State *L) { return LuaLevelObjects::getZeroVel(L, this->getTarget()); }
   Wexor::S32 getHealth(lua_State *L)
   {
      Target *item = this->getTarget();
      return item ? LuaObject::pushFloatResult(L, item->getHealth()) : LuaObject::pushNilResult(L);
   }
   Wexor::S32 isActive(lua_State *L)
   {
      Target *item = this->getTarget();
      return item ? LuaObject::pushBoolResult(L, item->isEnabled()) : LuaObject::pushNilResult(L);
   }
   Wexor::S32 getAngle(lua_State *L)
   {
      Target *item = this->getTarget();
      return item ? LuaObject::pushFloatResult(L, std::atan2(item->getAnchorNormal().y, item->getAnchorNormal().x))
                  : LuaObject::pushNilResult(L);
   }
};

class LuaForceFieldProjector : public LuaEngineeredItem<ForceFieldProjector, 7> {
public:
   LuaForceFieldProjector(ForceFieldProjector *target, bool ownsTarget)
      : LuaEngineeredItem<ForceFieldProjector, 7>(target, ownsTarget)
   {
   }
   explicit LuaForceFieldProjector(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaForceFieldProjector> luaMethods[];
};

class LuaTurret : public LuaEngineeredItem<Turret, 15> {
public:
   LuaTurret(Turret *target, bool ownsTarget) : LuaEngineeredItem<Turret, 15>(target, ownsTarget) {}
   explicit LuaTurret(lua_State *L);

   Wexor::S32 getAngleAim(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaTurret> luaMethods[];
};

}  // namespace Orv
