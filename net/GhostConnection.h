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

/// The record of one object on one connection: what the packets read, in half a cache line,
/// since every packet of a busy connection visits hundreds of them (the links of the object's
/// records are apart, in a GhostLink of the same index).
struct alignas(32) GhostInfo {
   enum Flags {
      NotYetGhosted = 4,
      Ghosting = 8,  // creation in flight
      KillGhost = 0x10,
      KillingGhost = 0x20,  // deletion in flight
   };

   NetObject *obj = nullptr;
   U64 lastUpdateChain = 0;  // the newest update in flight: its serial + 1, or 0
   U32 updateMask = 0;
   // The connection's preparation count when the record's wait began (when it became pending or
   // was last written): its skip count is the preparations since, while it is pending.
   U32 waitStart = 0;
   U16 flags = 0;
   U16 index = 0;       // the ghost index, fixed per record
   S32 arrayIndex = 0;  // position in the ghost array
};
static_assert(sizeof(GhostInfo) == 32);

/// A record's place in its object's list of records (of every connection), kept apart from the
/// record: only creations, kills and object remote calls go through it.
struct GhostLink {
   GhostInfo *info = nullptr;
   GhostLink *next = nullptr;
   GhostLink *prev = nullptr;
   GhostConnection *connection = nullptr;
};

/// One record's update in one packet. A connection keeps the updates of its packets in flight in
/// one ring, in the order they were written, and names them by serial numbers; packets settle in
/// the order they were sent, so the room is taken back from the oldest end.
struct GhostRef {
   U32 mask = 0;                // the state bits sent
   U32 ghostInfoFlags = 0;      // Ghosting, KillingGhost or 0
   GhostInfo *ghost = nullptr;  // null once the packet settled
   U64 updateChain = 0;         // the next (newer) update of the same record: its serial + 1, or 0
   U32 ghostingSequence = 0;
};

class GhostConnection : public EventConnection {
   friend class NetObject;

public:
   enum {
      MaxGhostCount = 1024,
      GhostIndexBitSize = 10,
      ScopeKillThreshold = 1014,
      TakeBackBitLimit = 4479,
      SmallPacketBits = 255,
   };

   struct GhostPacketRecord : EventPacketRecord {
      U64 firstRef = 0;  // the serial of the packet's first update
      U32 refCount = 0;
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
   void markInScope(NetObject *object)
   {
      if(!mScoping || !mGhostArray || !object || !object->isGhostable())
         return;
      if(object->isScopeLocal() && !isLocalConnection())
         return;
      U32 slot = object->mScopeSlot;
      if(slot < mSlotGhosts.size() && mSlotGhosts[slot])
         mScopeMarks[mSlotGhosts[slot] - 1] = mPreparations;
      else
         addInScope(object);
   }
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
   /// How many packet preparations the record's pending update has waited (0 when none pends).
   U32 getUpdateSkipCount(const GhostInfo *info) const
   {
      return info->arrayIndex < mGhostZeroUpdateIndex ? U32(mPreparations) - info->waitStart : 0;
   }

   // Views for diagnostics and tests.
   U32 getGhostsInUse() const { return U32(mGhostFreeIndex); }
   U32 getGhostsPending() const { return U32(mGhostZeroUpdateIndex); }
   U32 getLocalGhostCount() const;
   /// Object updates sent in packets not yet settled.
   U32 getUpdatesInFlight() const { return U32(mRefTail - mRefHead); }
   /// Bits of the ghost index written in the last ghost section (0 when none was written).
   U32 getLastIndexBitSize() const { return mLastIndexBitSize; }

   /// Detaches the record from its object and marks it for killing.
   void detachObject(GhostInfo *info);

private:
   /// Gives the object a record (markInScope's path for an object without one).
   void addInScope(NetObject *object);
   void ghostPushNonZero(GhostInfo *info);
   void ghostPushToZero(GhostInfo *info);
   void ghostPushZeroToFree(GhostInfo *info);
   void ghostPushFreeToZero(GhostInfo *info);
   void freeGhostInfo(GhostInfo *info);
   void unlinkFromLookup(GhostInfo *info);
   GhostRef &refAt(U64 serial) { return mRefRing[size_t(serial) & (mRefRing.size() - 1)]; }
   U64 pushRef()
   {
      if(mRefTail - mRefHead == mRefRing.size())
         growRefRing();
      return mRefTail++;
   }
   void growRefRing();
   void unlinkFromObject(GhostInfo *info);
   void resetGhostRecords();
   void deleteLocalGhosts();
   void writeGhostSection(BitStream *stream, GhostPacketRecord *record, U32 sectionStart);
   void settleGhostRefs(GhostPacketRecord *record, bool delivered);

   SafePtr<NetObject> mScopeObject;
   std::vector<U64> mWriteKeys;  // the pending records' order of writing (kept for its room)
   // The pending updates whose objects' priorities are weighed, their records' ghost indexes
   // and their priorities (kept for their room).
   std::vector<UpdatePriorityQuery> mWeighQueries;
   std::vector<U32> mWeighIndexes;
   std::vector<F32> mWeighPriorities;
   size_t mLastWriteReach = 0;   // how far the last packet went down that order
   // The packet preparations (with scoping) so far: the skip counts' and scope marks' clock.
   U64 mPreparations = 0;
   U32 mGhostingSequence = 0;
   bool mGhosting = false;
   bool mScoping = false;

   // Sending side.
   GhostInfo **mGhostArray = nullptr;
   GhostInfo *mGhostRefs = nullptr;
   GhostLink *mGhostLinks = nullptr;  // by ghost index, as the records
   // By ghost index: the preparation in which the scope last marked the record (a pending record
   // is in scope when that is the current one), and the last in which the ScopeKillThreshold
   // pass found the idle record in scope (an idle record is in scope when marked since).
   U64 *mScopeMarks = nullptr;
   U64 *mScopeKeeps = nullptr;
   // The ghost index + 1 of each object's record (0: none), by the object's scope slot.
   std::vector<U16> mSlotGhosts;
   // The updates of the packets in flight: serials [mRefHead, mRefTail), a power of two of room.
   std::vector<GhostRef> mRefRing;
   U64 mRefHead = 0;
   U64 mRefTail = 0;
   S32 mGhostZeroUpdateIndex = 0;
   S32 mGhostFreeIndex = 0;
   U32 mLastIndexBitSize = 0;

   // Receiving side.
   RefPtr<NetObject> *mLocalGhosts = nullptr;
};

}  // namespace Wexor
