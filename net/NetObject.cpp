/*
 * Keeps track of which state of a networked object has changed, gives objects reusable slot
 * numbers, and routes remote calls made on them. Changes collect as mask bits, and the first bit
 * links the object into one static dirty list. Each object also heads a chain of links to
 * connection records, which is walked to send a call and emptied on destruction. A remote call
 * travels as an index instead of a pointer: pack writes it, unpack turns it back into an object,
 * and process makes the call.
 */
#include "net/NetObject.h"

#include "net/GhostConnection.h"

#include <mutex>
#include <vector>

namespace Wexor {

NetObject *NetObject::mDirtyList = nullptr;

namespace {
SafePtr<GhostConnection> &rpcDestination()
{
   static auto *destination = new SafePtr<GhostConnection>;  // lives for the whole process
   return *destination;
}
// Non-null only while process runs a call, so a called method can ask which connection it came
// from.
GhostConnection *gRpcSourceConnection = nullptr;

/// The scope slots in use: numbers from 1, those of objects gone given out again first, so that
/// the connections' tables by slot stay as short as the most objects alive at once.
struct ScopeSlots {
   std::mutex lock;
   U32 next = 1;
   std::vector<U32> free;
};
ScopeSlots &scopeSlots()
{
   static auto *slots = new ScopeSlots;  // lives for the whole process
   return *slots;
}
}  // namespace

NetObject::NetObject() = default;

// The dirty list links, connection records and scope slot are not taken from the source, since
// they belong to that one object's identity.
NetObject::NetObject(const NetObject &other)
   : Object(other), mNetFlags(other.mNetFlags), mPriorityClass(other.mPriorityClass)
{
}

NetObject::~NetObject()
{
   // Nonzero mask bits mean the object is linked in the dirty list. The head is moved only if it
   // really is this object, as a null previous link alone does not prove that.
   if(mDirtyMaskBits) {
      if(mPrevDirtyList)
         mPrevDirtyList->mNextDirtyList = mNextDirtyList;
      else if(mDirtyList == this)
         mDirtyList = mNextDirtyList;
      if(mNextDirtyList)
         mNextDirtyList->mPrevDirtyList = mPrevDirtyList;
      mDirtyMaskBits = 0;
   }
   // The loop ends only because detachObject unlinks the record it is given, which brings the next
   // one to the front.
   while(mFirstObjectRef)
      mFirstObjectRef->connection->detachObject(mFirstObjectRef->info);
   if(mScopeSlot) {
      // No connection holds a record under the slot any more: detaching unlinked them all.
      ScopeSlots &slots = scopeSlots();
      std::lock_guard<std::mutex> hold(slots.lock);
      slots.free.push_back(mScopeSlot);
   }
}

// The slot is assigned on first request, and 0 means none yet. If 1, 2 and 3 are out and the owner
// of 2 is destroyed, the next request gets 2, and the one after it gets 4.
U32 NetObject::getScopeSlot()
{
   if(!mScopeSlot) {
      ScopeSlots &slots = scopeSlots();
      std::lock_guard<std::mutex> hold(slots.lock);
      if(!slots.free.empty()) {
         mScopeSlot = slots.free.back();
         slots.free.pop_back();
      } else
         mScopeSlot = slots.next++;
   }
   return mScopeSlot;
}

NetClassRep *NetObject::getNetClassRep() const { return nullptr; }
bool NetObject::onGhostCreated(GhostConnection *) { return true; }
void NetObject::onGhostCreating(GhostConnection *) {}
void NetObject::onGhostDeleted() {}
void NetObject::onGhostConfirmed(GhostConnection *) {}

// By default priority grows with the updates skipped: 5 skips give 0.5.
F32 NetObject::computeUpdatePriority(NetObject *, U32, S32 updateSkips) { return F32(updateSkips) * 0.1f; }

void NetObject::computeUpdatePriorities(const UpdatePriorityQuery *queries, U32 count, F32 *priorities)
{
   beginUpdatePriorities();
   for(U32 i = 0; i < count; i++)
      priorities[i] = queries[i].object->computeUpdatePriority(this, queries[i].updateMask, queries[i].updateSkips);
   endUpdatePriorities();
}

U32 NetObject::writeUpdate(GhostConnection *, U32, BitStream *, GhostUpdate &) { return 0; }
void NetObject::readUpdate(GhostConnection *, BitStream *, GhostUpdate &) {}

void NetObject::findObjectsInScope(GhostConnection *connection) { connection->markInScope(this); }

void NetObject::markDirty(U32 mask)
{
   // An empty mask must not link the object, because zero bits are what marks it as unlinked.
   if(!mask)
      return;
   if(!mDirtyMaskBits) {
      mPrevDirtyList = nullptr;
      mNextDirtyList = mDirtyList;
      if(mDirtyList)
         mDirtyList->mPrevDirtyList = this;
      mDirtyList = this;
   }
   // Later calls only add bits: 0x1 followed by 0x4 leaves 0x5 and a single list entry.
   mDirtyMaskBits |= mask;
}

// collapseDirtyList is in GhostConnection.cpp, beside the connections' tables it fills.

U32 NetObject::getGhostRecordCount() const
{
   U32 n = 0;
   for(GhostLink *link = mFirstObjectRef; link; link = link->next)
      n++;
   return n;
}

void NetObject::setRpcDestinationConnection(GhostConnection *connection) { rpcDestination() = connection; }
GhostConnection *NetObject::getRpcDestinationConnection() { return rpcDestination(); }
GhostConnection *NetObject::getRpcSourceConnection() { return gRpcSourceConnection; }

void NetObject::postRpcEvent(NetEvent *theEvent)
{
   RefPtr<NetEvent> event = theEvent;  // released here when nobody takes it
   if(!theEvent)
      return;
   // A ghost answers only to its owning connection; the destination and the record chain below
   // serve the non-ghost side.
   if(isGhost()) {
      if(GhostConnection *owner = mOwningConnection)
         owner->postNetEvent(theEvent);
      return;
   }
   if(GhostConnection *destination = rpcDestination()) {
      destination->postNetEvent(theEvent);
      return;
   }
   // Any one of these flags excludes a connection, as its ghost is not there yet or is going away.
   const U32 notFully = GhostInfo::NotYetGhosted | GhostInfo::Ghosting | GhostInfo::KillGhost | GhostInfo::KillingGhost;
   for(GhostLink *link = mFirstObjectRef; link; link = link->next)
      if(!(link->info->flags & notFully))
         link->connection->postNetEvent(theEvent);
}

// ---- object remote calls ------------------------------------------------------------------------

void NetObjectRPCEvent::pack(EventConnection *connection, BitStream *stream)
{
   GhostConnection *ghostConnection = dynamic_cast<GhostConnection *>(connection);
   NetObject *object = mDestObject;
   // Stays -1 when the object is gone or not known to this connection; then a single false flag is
   // sent and the call's arguments are left out.
   S32 index = -1;
   if(ghostConnection && object) {
      if(mRPCDirection == RPCToGhost)
         index = ghostConnection->getGhostIndex(object);
      else if(object->getOwningConnection() == ghostConnection)
         index = object->getNetIndex();
   }
   if(stream->writeFlag(index >= 0)) {
      stream->writeInt(U32(index), GhostConnection::GhostIndexBitSize);
      RPCEvent::pack(connection, stream);
   }
}

void NetObjectRPCEvent::unpack(EventConnection *connection, BitStream *stream)
{
   GhostConnection *ghostConnection = dynamic_cast<GhostConnection *>(connection);
   // The direction must fit the receiver's role: a call to a ghost is accepted only where
   // doesGhostTo holds, the reverse only where doesGhostFrom does.
   bool rightSide = ghostConnection && (mRPCDirection == RPCToGhost ? ghostConnection->doesGhostTo()
                                                                    : ghostConnection->doesGhostFrom());
   if(!rightSide) {
      connection->setLastError("Invalid Packet.");
      return;
   }
   mHasTarget = stream->readFlag();
   if(!mHasTarget)
      return;
   U32 index = stream->readInt(GhostConnection::GhostIndexBitSize);
   mDestObject = mRPCDirection == RPCToGhost ? ghostConnection->getGhostObject(index)
                                             : ghostConnection->resolveGhostParent(index);
   RPCEvent::unpack(connection, stream);
}

void NetObjectRPCEvent::process(EventConnection *connection)
{
   if(!mHasTarget)
      return;
   NetObject *target = mDestObject;
   // The index may have resolved to nothing or to an object of another class, so the type is
   // checked before the functor is applied.
   if(!target || !checkClassType(target))
      return;
   // Saving and restoring the earlier value keeps the source right for an outer call if calls
   // nest.
   GhostConnection *previous = gRpcSourceConnection;
   gRpcSourceConnection = dynamic_cast<GhostConnection *>(connection);
   mFunctor->callOn(target);
   gRpcSourceConnection = previous;
}

}  // namespace Wexor
