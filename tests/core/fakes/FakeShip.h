// A carrier for the tests of mounted items and of damage: a moving object of the ship's type
// number that keeps its mounted items, can be marked exploded, collides with everything and
// records the damage it takes.
#pragma once

#include "core/ItemCarrier.h"

#include <vector>

namespace Orv {

class FakeShip : public ItemCarrier {
public:
   explicit FakeShip(const Point &pos = Point(), Wexor::F32 radius = 24, Wexor::F32 mass = 1)
      : ItemCarrier(pos, radius, mass)
   {
      setObjectTypeNumber(ShipType);
   }

   void addMountedItem(MoveItem *item) override { mMountedItems.emplace_back(item); }
   void removeMountedItem(MoveItem *item) override
   {
      for(size_t i = 0; i < mMountedItems.size(); i++)
         if(mMountedItems[i].getPointer() == item) {
            mMountedItems.erase(mMountedItems.begin() + long(i));
            return;
         }
   }
   bool hasExploded() const override { return mHasExploded; }
   void setExploded(bool exploded) { mHasExploded = exploded; }
   const std::vector<Wexor::SafePtr<MoveItem>> &getMountedItems() const { return mMountedItems; }

   bool collide(GameObject *other) override
   {
      (void)other;
      return true;
   }
   void damageObject(DamageInfo *info) override
   {
      damageTaken += info->amount;
      lastDamageSource = info->source;
   }

   Wexor::F32 damageTaken = 0;
   GameObject *lastDamageSource = nullptr;

private:
   bool mHasExploded = false;
   std::vector<Wexor::SafePtr<MoveItem>> mMountedItems;
};

}  // namespace Orv
