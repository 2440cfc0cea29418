// A zone that a moving object's sweep runs into, for the tests of MoveObject::move: it has the
// speed zone's type number and counts how often it acted.
#pragma once

#include "core/GameObject.h"
#include "core/SweptZone.h"

namespace Orv {

class FakeSpeedZone : public GameObject, public SweptZone {
public:
   FakeSpeedZone() { setObjectTypeNumber(SpeedZoneType); }
   bool collided(MoveObject *object, Wexor::U32 stateIndex) override
   {
      (void)object, (void)stateIndex;
      collidedCount++;
      return true;
   }
   Wexor::U32 collidedCount = 0;
};

}  // namespace Orv
