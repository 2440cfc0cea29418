/*
 * Defines the ship accessors where ItemCarrier's header is included, since the class header only
 * forward-declares it.
 */
#include "core/ClientRecord.h"

#include "core/ItemCarrier.h"

namespace Orv {

ItemCarrier *ClientRecord::getShip() const
{
   return mShip;
}

void ClientRecord::setShip(ItemCarrier *ship)
{
   mShip = ship;
}

}  // namespace Orv
