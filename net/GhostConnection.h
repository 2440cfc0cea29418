// Ghosting over an event connection: the sending side keeps one record per object its peer sees
// (scope, pending state bits, what is in flight), writes the most urgent updates first within the
// packet budget and settles them by the packet notifications; the receiving side creates, updates
// and deletes the ghosts.
#pragma once

#include "net/EventConnection.h"
#include "net/NetObject.h"
#include "net/Rpc.h"
#include "net/Types.h"

#include <cstddef>
#include <vector>

namespace Wexor {

struct GhostRef;

/// The record of one object on one connection.
struct GhostInfo {
   enum Flags {
      InScope = 1,
      NotYetGhosted = 4,
      Ghosting = 8,  // creation in flight
      KillGhost = 0x10,
      KillingGhost = 0x20,  // deletion in flight
   };

   NetObject *obj = nullptr;
   U32 updateMask = 0;
   GhostRef *lastUpdateChain = nullptr;  // the newest update in flight
   GhostInfo *nextObjectRef = nullptr;   // the object's list of records
   GhostInfo *prevObjectRef = nullptr;
   GhostConnection *connection = nullptr;
   GhostInfo *nextLookupInfo = nullptr;
   U32 updateSkipCount = 0;
   U32 flags = 0;
   F32 priority = 0;
   U32 index = 0;       // the ghost index, fixed per record
   S32 arrayIndex = 0;  // position in the ghost array
};

/// One record's update in one packet.
struct GhostRef {
   U32 mask = 0;            // the state bits sent
   U32 ghostInfoFlags = 0;  // Ghosting, KillingGhost or 0
   GhostInfo *ghost = nullptr;
   GhostRef *nextRef = nullptr;      // next update in the packet
   GhostRef *updateChain = nullptr;  // the next (newer) update of the same record
   U32 ghostingSequence = 0;

   // Every packet makes one for each update it carries: they come from a free list of the
   // thread's own instead of the heap.
   static void *operator new(size_t size);
   static void operator delete(void *memory) noexcept;
};

class GhostConnection : public EventConnection {
   friend class NetObject;

public:
   enum {
      MaxGhostCount = 1024,
      GhostIndexBitSize = 10,
      GhostLookupTableSize = 1024,
      ScopeKillThreshold = 1014,
      TakeBackBitLimit = 4479,
      SmallPacketBits = 255,
   };

   struct GhostPacketRecord : EventPacketRecord {
      GhostRef *ghostList = nullptr;
      ~GhostPacketRecord() override;
   };

   GhostConnection();
   ~GhostConnection() override;

   // ---- overrides ----------------------------------------------------------------------------
   void readPacket(BitStream *stream) override;
   void prepareWritePacket() override;
   void writePacket(BitStream *stream, PacketRecord *record) override;
   void packetReceived(PacketRecord *record) override;
   void packetDropped(PacketRecord *record) override;
   PacketRecord *allocPacketRecord() override;
   bool isDataToTransmit() override;

   // ---- own virtual operations ---------------------------------------------------------------
   virtual void onGhostingStarted();
   virtual void onGhostingEnded();
   /// True for the connections of a game (which carry its objects' ghosts): the objects' update
   /// writers ask it on every update, where a cast would cost more than the update.
   virtual bool isGameConnection() const { return false; }
   WEXOR_DECLARE_RPC(rpcStartGhosting, (U32 sequence));
   WEXOR_DECLARE_RPC(rpcReadyForNormalGhosts, (U32 sequence));
   WEXOR_DECLARE_RPC(rpcEndGhosting, ());

   // ---- ghosting -----------------------------------------------------------------------------
   /// Creates the sending tables (once).
   void setGhostFrom(bool ghostFrom);
   /// Creates the receiving table (once).
   void setGhostTo(bool ghostTo);
   bool doesGhostFrom() const { return mGhostArray != nullptr; }
   bool doesGhostTo() const { return mLocalGhosts != nullptr; }

   void setScopeObject(NetObject *object) { mScopeObject = object; }
   NetObject *getScopeObject() const { return mScopeObject; }
   /// What the update priorities are weighed against (each object's distance to it): the scope
   /// object unless the connection names another; a game's connection names the player's ship.
   virtual NetObject *getPriorityObject() const { return mScopeObject; }
   void activateGhosting();
   void stopGhosting();
   bool isGhosting() const { return mGhosting; }
   bool isScoping() const { return mScoping; }
   U32 getGhostingSequence() const { return mGhostingSequence; }

   /// The object is visible to the peer now.
   void markInScope(NetObject *object);
   /// The object's ghost index on this connection, or -1.
   S32 getGhostIndex(NetObject *object);
   /// The local ghost of that index, or null.
   NetObject *getGhostObject(U32 index) const;
   /// On the sending side: the object of the record with that ghost index, or null.
   NetObject *resolveGhostParent(U32 index) const;
   /// The record of the object, or null.
   GhostInfo *findGhostInfo(NetObject *object) const;
   /// True when the peer holds the object's ghost (created and not being killed).
   bool isGhostAvailable(NetObject *object) const;

   // Views for diagnostics and tests.
   U32 getGhostsInUse() const { return U32(mGhostFreeIndex); }
   U32 getGhostsPending() const { return U32(mGhostZeroUpdateIndex); }
   U32 getLocalGhostCount() const;
   /// Bits of the ghost index written in the last ghost section (0 when none was written).
   U32 getLastIndexBitSize() const { return mLastIndexBitSize; }

   /// Detaches the record from its object and marks it for killing.
   void detachObject(GhostInfo *info);

private:
   void ghostPushNonZero(GhostInfo *info);
   void ghostPushToZero(GhostInfo *info);
   void ghostPushZeroToFree(GhostInfo *info);
   void ghostPushFreeToZero(GhostInfo *info);
   void freeGhostInfo(GhostInfo *info);
   void unlinkFromLookup(GhostInfo *info);
   void unlinkFromObject(GhostInfo *info);
   void resetGhostRecords();
   void deleteLocalGhosts();
   void writeGhostSection(BitStream *stream, GhostPacketRecord *record, U32 sectionStart);
   void settleGhostRefs(GhostPacketRecord *record, bool delivered);

   SafePtr<NetObject> mScopeObject;
   std::vector<GhostInfo *> mWriteOrder;  // the pending records by priority (kept for its room)
   U32 mGhostingSequence = 0;
   bool mGhosting = false;
   bool mScoping = false;

   // Sending side.
   GhostInfo **mGhostArray = nullptr;
   GhostInfo *mGhostRefs = nullptr;
   GhostInfo **mGhostLookupTable = nullptr;
   S32 mGhostZeroUpdateIndex = 0;
   S32 mGhostFreeIndex = 0;
   U32 mLastIndexBitSize = 0;

   // Receiving side.
   RefPtr<NetObject> *mLocalGhosts = nullptr;
};

}  // namespace Wexor
