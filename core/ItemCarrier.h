// What a mounted item asks of the object that carries it. The ship (objects/) derives from this
// class and keeps its list of mounted items; MoveItem mounts on, follows and drops from its
// carrier only through these operations.
#pragma once

#include "core/MoveObject.h"

namespace Orv {

class ItemCarrier : public MoveObject {
public:
   using MoveObject::MoveObject;

   /// The item has mounted on this carrier (MoveItem::mountToShip).
   virtual void addMountedItem(MoveItem *item) = 0;
   /// The item leaves the carrier; the other mounted items keep their order.
   virtual void removeMountedItem(MoveItem *item) = 0;
   /// True once the carrier has exploded: a server item then drops from it.
   virtual bool hasExploded() const = 0;
};

}  // namespace Orv
