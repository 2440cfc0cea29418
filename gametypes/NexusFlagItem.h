// The flag every ship of the Nexus game carries from its spawn: it counts the flags the ship has
// collected besides its own. A ship that dies throws them all, its own included; the drop command
// throws the collected ones and the counter stays on the ship, empty.
#pragma once

#include "objects/items/FlagItem.h"

namespace Orv {

class NexusFlagItem : public FlagItem {
   typedef FlagItem Parent;

public:
   enum {
      FlagCountMask = 1 << 8,
   };
   static constexpr F32 NexusFlagMass = 4;

   explicit NexusFlagItem(const Point &pos = Point(), const Point &vel = Point());

   U32 getFlagCount() const override { return mFlagCount; }
   void setFlagCount(U32 count);
   /// Server, while mounted: throws that many flags from the carrier; the count becomes 0.
   void dropFlags(U32 count);

   /// The carrier dies or leaves: its own flag and the collected ones are thrown, and the counter
   /// goes away with the ship.
   void dismount() override;
   /// The drop command: the game type hears of it, then the collected flags are thrown.
   void onItemDropped() override;
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream,
                   Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void renderItem(const Point &pos) override;

   WEXOR_DECLARE_CLASS(NexusFlagItem)

private:
   U32 mFlagCount = 0;
};

}  // namespace Orv
