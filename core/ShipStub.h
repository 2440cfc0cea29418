// STAND-IN, to be replaced: the ship as far as the object bases and the game base use it (the
// carrier of items, its explosion flag, its sensor status and the two view-transition timers).
// The real Ship replaces this file; the class lives in its own namespace so that it can never be
// mistaken for the real one at link time.
#pragma once

#include "core/MoveObject.h"
#include "core/Timer.h"

#include <vector>

namespace Orv {
namespace Stub {

class Ship : public MoveObject {
public:
   explicit Ship(const Point &pos = Point(), F32 radius = 24, F32 mass = 1) : MoveObject(pos, radius, mass)
   {
      mObjectTypeNumber = ShipType;
   }

   bool hasExploded() const { return mHasExploded; }
   void setExploded(bool exploded) { mHasExploded = exploded; }

   /// 0 sensor fitted and idle, 1 sensor active, 2 no sensor.
   S32 getSensorStatus() const { return mSensorStatus; }
   void setSensorStatus(S32 status) { mSensorStatus = status; }
   Timer &getSensorActiveZoomTimer() { return mSensorActiveZoomTimer; }
   Timer &getSensorEquipZoomTimer() { return mSensorEquipZoomTimer; }

   void addMountedItem(MoveItem *item) { mMountedItems.emplace_back(item); }
   /// Removes the first entry that is the item; the others keep their order.
   void removeMountedItem(MoveItem *item)
   {
      for(size_t i = 0; i < mMountedItems.size(); i++)
         if(mMountedItems[i].getPointer() == item) {
            mMountedItems.erase(mMountedItems.begin() + long(i));
            return;
         }
   }
   const std::vector<SafePtr<MoveItem>> &getMountedItems() const { return mMountedItems; }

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

   F32 damageTaken = 0;   ///< what the stand-in records of its damage
   GameObject *lastDamageSource = nullptr;

private:
   bool mHasExploded = false;
   S32 mSensorStatus = 2;
   Timer mSensorActiveZoomTimer;
   Timer mSensorEquipZoomTimer;
   std::vector<SafePtr<MoveItem>> mMountedItems;
};

}  // namespace Stub
}  // namespace Orv
