// STAND-IN, to be replaced: the speed zone as far as a moving object's sweep calls it. The real
// SpeedZone replaces this file; the class lives in its own namespace so that it can never be
// mistaken for the real one at link time.
#pragma once

#include "core/GameObject.h"

namespace Orv {

class MoveObject;

namespace Stub {

class SpeedZone : public GameObject {
public:
   SpeedZone() { mObjectTypeNumber = SpeedZoneType; }
   /// The zone acts on the object that touched it; true when it did.
   virtual bool collided(MoveObject *object, U32 stateIndex)
   {
      (void)object, (void)stateIndex;
      collidedCount++;
      return true;
   }
   U32 collidedCount = 0;
};

}  // namespace Stub

using SpeedZone = Stub::SpeedZone;

}  // namespace Orv
