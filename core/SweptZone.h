// A zone that acts on a moving object whose sweep runs into it (the speed zones of objects/
// implement it). MoveObject::move calls collided when the earliest collision of a move state is
// with an object of this kind, then lets the object pass through for the rest of that move.
#pragma once

#include "net/Types.h"

namespace Orv {

class MoveObject;

class SweptZone {
public:
   virtual ~SweptZone() = default;
   /// The zone acts on the object that ran into it in the given move state; true when it did.
   virtual bool collided(MoveObject *object, Wexor::U32 stateIndex) = 0;
};

}  // namespace Orv
