#include "net/GhostConnection.h"

#include "net/Log.h"
#include "net/NetClassRep.h"

#include <algorithm>

namespace Wexor {

namespace {
U32 bitCountOf(U32 value)
{
   return value ? 32 - U32(__builtin_clz(value)) : 0;
}

/// Freed updates of this thread, for the next packets' updates.
struct GhostRefPool {
   struct Free {
      Free *next;
   };
   Free *head = nullptr;
   ~GhostRefPool()
   {
      while(head) {
         Free *next = head->next;
         ::operator delete(head);
         head = next;
      }
   }
};
thread_local GhostRefPool gGhostRefPool;

void freeGhostRefList(GhostRef *walk)
{
   while(walk) {
      GhostRef *next = walk->nextRef;
      delete walk;
      walk = next;
   }
}
}  // namespace

// Under the address sanitizer every update is its own allocation, so that a stale one is caught.
#if defined(__SANITIZE_ADDRESS__)
#define WEXOR_POOL_GHOST_REFS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WEXOR_POOL_GHOST_REFS 0
#endif
#endif
#ifndef WEXOR_POOL_GHOST_REFS
#define WEXOR_POOL_GHOST_REFS 1
#endif

void *GhostRef::operator new(size_t size)
{
   static_assert(sizeof(GhostRef) >= sizeof(GhostRefPool::Free));
   if(!WEXOR_POOL_GHOST_REFS)
      return ::operator new(size);
   if(GhostRefPool::Free *free = gGhostRefPool.head) {
      gGhostRefPool.head = free->next;
      return free;
   }
   return ::operator new(size);
}

void GhostRef::operator delete(void *memory) noexcept
{
   if(!memory)
      return;
   if(!WEXOR_POOL_GHOST_REFS) {
      ::operator delete(memory);
      return;
   }
   GhostRefPool::Free *free = static_cast<GhostRefPool::Free *>(memory);
   free->next = gGhostRefPool.head;
   gGhostRefPool.head = free;
}

GhostConnection::GhostPacketRecord::~GhostPacketRecord()
{
   freeGhostRefList(ghostList);
   ghostList = nullptr;
}

GhostConnection::GhostConnection() = default;

GhostConnection::~GhostConnection()
{
   // Records in flight in outstanding packets only free their memory later; they never touch
   // the tables again.
   if(mGhostArray) {
      for(S32 i = 0; i < mGhostFreeIndex; i++)
         unlinkFromObject(mGhostArray[i]);
      delete[] mGhostArray;
      delete[] mGhostRefs;
      delete[] mGhostLookupTable;
      mGhostArray = nullptr;
   }
   if(mLocalGhosts) {
      deleteLocalGhosts();
      delete[] mLocalGhosts;
      mLocalGhosts = nullptr;
   }
}

void GhostConnection::onGhostingStarted() {}
void GhostConnection::onGhostingEnded() {}

// ---- tables -------------------------------------------------------------------------------------

void GhostConnection::setGhostFrom(bool ghostFrom)
{
   if(!ghostFrom || mGhostArray)
      return;
   mGhostArray = new GhostInfo *[MaxGhostCount];
   mGhostRefs = new GhostInfo[MaxGhostCount];
   mGhostLookupTable = new GhostInfo *[GhostLookupTableSize];
   for(U32 i = 0; i < GhostLookupTableSize; i++)
      mGhostLookupTable[i] = nullptr;
   resetGhostRecords();
}

void GhostConnection::setGhostTo(bool ghostTo)
{
   if(!ghostTo || mLocalGhosts)
      return;
   mLocalGhosts = new RefPtr<NetObject>[MaxGhostCount];
}

void GhostConnection::resetGhostRecords()
{
   for(S32 i = 0; i < mGhostFreeIndex; i++) {
      unlinkFromObject(mGhostArray[i]);
      unlinkFromLookup(mGhostArray[i]);
   }
   for(U32 i = 0; i < MaxGhostCount; i++) {
      GhostInfo &info = mGhostRefs[i];
      info = GhostInfo();
      info.index = i;
      info.arrayIndex = S32(i);
      info.connection = this;
      mGhostArray[i] = &info;
   }
   for(U32 i = 0; i < GhostLookupTableSize; i++)
      mGhostLookupTable[i] = nullptr;
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;
}

/// The lookup slot of an object: its address mixed (Fibonacci hashing), so that objects of one
/// size, allocated at addresses apart by a multiple of the table size, do not share a slot.
static U32 lookupSlot(const NetObject *object)
{
   U64 mixed = U64(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
   return U32(mixed >> 54) & (GhostConnection::GhostLookupTableSize - 1);
}

void GhostConnection::unlinkFromLookup(GhostInfo *info)
{
   if(!info->obj)
      return;
   for(GhostInfo **walk = &mGhostLookupTable[lookupSlot(info->obj)]; *walk; walk = &(*walk)->nextLookupInfo) {
      if(*walk == info) {
         *walk = info->nextLookupInfo;
         break;
      }
   }
   info->nextLookupInfo = nullptr;
}

void GhostConnection::unlinkFromObject(GhostInfo *info)
{
   NetObject *object = info->obj;
   if(!object)
      return;
   if(info->prevObjectRef)
      info->prevObjectRef->nextObjectRef = info->nextObjectRef;
   else if(object->mFirstObjectRef == info)
      object->mFirstObjectRef = info->nextObjectRef;
   if(info->nextObjectRef)
      info->nextObjectRef->prevObjectRef = info->prevObjectRef;
   info->prevObjectRef = nullptr;
   info->nextObjectRef = nullptr;
}

// Array partition: [0, zero) pending, [zero, free) in use, [free, 1024) free.

static void swapPositions(GhostInfo **array, S32 a, S32 b)
{
   GhostInfo *first = array[a];
   GhostInfo *second = array[b];
   array[a] = second;
   array[b] = first;
   second->arrayIndex = a;
   first->arrayIndex = b;
}

void GhostConnection::ghostPushNonZero(GhostInfo *info)
{
   if(info->arrayIndex < mGhostZeroUpdateIndex || info->arrayIndex >= mGhostFreeIndex)
      return;
   swapPositions(mGhostArray, info->arrayIndex, mGhostZeroUpdateIndex);
   mGhostZeroUpdateIndex++;
}

void GhostConnection::ghostPushToZero(GhostInfo *info)
{
   if(info->arrayIndex >= mGhostZeroUpdateIndex)
      return;
   mGhostZeroUpdateIndex--;
   swapPositions(mGhostArray, info->arrayIndex, mGhostZeroUpdateIndex);
}

void GhostConnection::ghostPushZeroToFree(GhostInfo *info)
{
   if(info->arrayIndex < mGhostZeroUpdateIndex || info->arrayIndex >= mGhostFreeIndex)
      return;
   mGhostFreeIndex--;
   swapPositions(mGhostArray, info->arrayIndex, mGhostFreeIndex);
}

void GhostConnection::ghostPushFreeToZero(GhostInfo *info)
{
   if(info->arrayIndex < mGhostFreeIndex)
      return;
   swapPositions(mGhostArray, info->arrayIndex, mGhostFreeIndex);
   mGhostFreeIndex++;
}

void GhostConnection::freeGhostInfo(GhostInfo *info)
{
   ghostPushToZero(info);
   ghostPushZeroToFree(info);
   unlinkFromObject(info);
   unlinkFromLookup(info);
   info->obj = nullptr;
   info->flags = 0;
   info->updateMask = 0;
   info->lastUpdateChain = nullptr;
   info->updateSkipCount = 0;
}

void GhostConnection::detachObject(GhostInfo *info)
{
   info->flags |= GhostInfo::KillGhost;
   info->flags &= ~GhostInfo::InScope;
   if(!info->updateMask) {
      info->updateMask = 0xFFFFFFFFu;
      ghostPushNonZero(info);
   }
   unlinkFromObject(info);
   unlinkFromLookup(info);
   info->obj = nullptr;
}

GhostInfo *GhostConnection::findGhostInfo(NetObject *object) const
{
   if(!mGhostArray || !object)
      return nullptr;
   for(GhostInfo *walk = mGhostLookupTable[lookupSlot(object)]; walk; walk = walk->nextLookupInfo)
      if(walk->obj == object)
         return walk;
   return nullptr;
}

S32 GhostConnection::getGhostIndex(NetObject *object)
{
   GhostInfo *info = findGhostInfo(object);
   if(!info || (info->flags & GhostInfo::NotYetGhosted))
      return -1;
   return S32(info->index);
}

bool GhostConnection::isGhostAvailable(NetObject *object) const
{
   GhostInfo *info = findGhostInfo(object);
   return info && !(info->flags & (GhostInfo::NotYetGhosted | GhostInfo::Ghosting | GhostInfo::KillGhost |
                                   GhostInfo::KillingGhost));
}

NetObject *GhostConnection::getGhostObject(U32 index) const
{
   if(!mLocalGhosts || index >= MaxGhostCount)
      return nullptr;
   return mLocalGhosts[index];
}

NetObject *GhostConnection::resolveGhostParent(U32 index) const
{
   if(!mGhostArray || index >= MaxGhostCount)
      return nullptr;
   const GhostInfo &info = mGhostRefs[index];
   if(info.arrayIndex >= mGhostFreeIndex)
      return nullptr;
   return info.obj;
}

U32 GhostConnection::getLocalGhostCount() const
{
   U32 n = 0;
   if(mLocalGhosts)
      for(U32 i = 0; i < MaxGhostCount; i++)
         n += mLocalGhosts[i].isValid();
   return n;
}

// ---- starting and stopping ----------------------------------------------------------------------

void GhostConnection::activateGhosting()
{
   if(!mGhostArray)
      return;
   mGhostingSequence++;
   WEXOR_LOG(LogGhostConnection, "Ghosting activated - %d", int(mGhostingSequence));
   resetGhostRecords();
   mScoping = true;
   rpcStartGhosting(mGhostingSequence);
}

void GhostConnection::stopGhosting()
{
   if(!mGhostArray)
      return;
   mGhosting = false;
   mScoping = false;
   rpcEndGhosting();
   mGhostingSequence++;  // updates of packets in flight are forgotten when they settle
   resetGhostRecords();
}

WEXOR_IMPLEMENT_RPC(GhostConnection, rpcStartGhosting, (U32 sequence), (sequence), GameGroupMask,
                    GuaranteedOrdered, DirAny, 0)
{
   WEXOR_LOG(LogGhostConnection, "Got GhostingStarting %d", int(sequence));
   if(!doesGhostTo()) {
      setLastError("Invalid packet.");
      return;
   }
   onGhostingStarted();
   rpcReadyForNormalGhosts(sequence);
}

WEXOR_IMPLEMENT_RPC(GhostConnection, rpcReadyForNormalGhosts, (U32 sequence), (sequence), GameGroupMask,
                    GuaranteedOrdered, DirAny, 0)
{
   WEXOR_LOG(LogGhostConnection, "Got ready for normal ghosts %d %d", int(sequence), int(mGhostingSequence));
   if(!doesGhostFrom()) {
      setLastError("Invalid packet.");
      return;
   }
   if(sequence == mGhostingSequence)
      mGhosting = true;
}

WEXOR_IMPLEMENT_RPC(GhostConnection, rpcEndGhosting, (), (), GameGroupMask, GuaranteedOrdered, DirAny, 0)
{
   if(!doesGhostTo()) {
      setLastError("Invalid packet.");
      return;
   }
   deleteLocalGhosts();
   onGhostingEnded();
}

void GhostConnection::deleteLocalGhosts()
{
   if(!mLocalGhosts)
      return;
   for(U32 i = 0; i < MaxGhostCount; i++) {
      if(mLocalGhosts[i]) {
         RefPtr<NetObject> ghost = mLocalGhosts[i];
         mLocalGhosts[i] = nullptr;
         ghost->onGhostDeleted();
      }
   }
}

// ---- scoping ------------------------------------------------------------------------------------

void GhostConnection::markInScope(NetObject *object)
{
   if(!mScoping || !mGhostArray || !object || !object->isGhostable())
      return;
   if(object->isScopeLocal() && !isLocalConnection())
      return;
   if(GhostInfo *info = findGhostInfo(object)) {
      info->flags |= GhostInfo::InScope;
      return;
   }
   if(mGhostFreeIndex >= S32(MaxGhostCount))
      return;
   GhostInfo *info = mGhostArray[mGhostFreeIndex];
   ghostPushFreeToZero(info);
   info->updateMask = 0xFFFFFFFFu;
   ghostPushNonZero(info);
   info->flags = GhostInfo::InScope | GhostInfo::NotYetGhosted;
   info->updateSkipCount = 0;
   info->lastUpdateChain = nullptr;
   info->obj = object;
   info->nextObjectRef = object->mFirstObjectRef;
   info->prevObjectRef = nullptr;
   if(object->mFirstObjectRef)
      object->mFirstObjectRef->prevObjectRef = info;
   object->mFirstObjectRef = info;
   U32 slot = lookupSlot(object);
   info->nextLookupInfo = mGhostLookupTable[slot];
   mGhostLookupTable[slot] = info;
}

void GhostConnection::prepareWritePacket()
{
   EventConnection::prepareWritePacket();
   NetObject::collapseDirtyList();
   if(!mGhostArray || !mScoping)
      return;

   if(mGhostFreeIndex > S32(ScopeKillThreshold)) {
      // Idle records that left scope make room now.
      std::vector<GhostInfo *> kill;
      for(S32 i = mGhostZeroUpdateIndex; i < mGhostFreeIndex; i++) {
         GhostInfo *info = mGhostArray[i];
         if(!info->obj)
            continue;
         if(info->flags & GhostInfo::InScope)
            info->flags &= ~GhostInfo::InScope;
         else
            kill.push_back(info);
      }
      for(GhostInfo *info : kill)
         detachObject(info);
   }
   for(S32 i = 0; i < mGhostZeroUpdateIndex; i++) {
      mGhostArray[i]->updateSkipCount++;
      mGhostArray[i]->flags &= ~GhostInfo::InScope;
   }
   if(NetObject *scope = mScopeObject)
      scope->findObjectsInScope(this);
}

bool GhostConnection::isDataToTransmit()
{
   if(EventConnection::isDataToTransmit())
      return true;
   return mGhostArray && mGhosting && mScopeObject && mGhostZeroUpdateIndex > 0;
}

// ---- writing ------------------------------------------------------------------------------------

void GhostConnection::writePacket(BitStream *stream, PacketRecord *record)
{
   EventConnection::writePacket(stream, record);
   if(!mGhostArray)
      return;
   U32 sectionStart = stream->getBitPosition();
   if(!stream->writeFlag(mGhosting && mScopeObject))
      return;
   writeGhostSection(stream, static_cast<GhostPacketRecord *>(record), sectionStart);
}

void GhostConnection::writeGhostSection(BitStream *stream, GhostPacketRecord *record, U32 sectionStart)
{
   // Pending records that left scope are killed.
   for(S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--) {
      GhostInfo *info = mGhostArray[i];
      if(!(info->flags & (GhostInfo::InScope | GhostInfo::KillGhost | GhostInfo::KillingGhost)))
         detachObject(info);
   }

   // Records never created at the peer and killed already are simply freed; the rest get their
   // priorities.
   NetObject *priorityObject = getPriorityObject();
   for(S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--) {
      GhostInfo *info = mGhostArray[i];
      if((info->flags & GhostInfo::KillGhost) && (info->flags & GhostInfo::NotYetGhosted)) {
         freeGhostInfo(info);
         continue;
      }
      if(info->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         info->priority = 0;
      else if(info->flags & GhostInfo::KillGhost)
         info->priority = 10000;
      else
         info->priority = info->obj->computeUpdatePriority(priorityObject, info->updateMask, S32(info->updateSkipCount));
   }

   // Highest priority first; equal priorities keep their order in the array.
   std::vector<GhostInfo *> &order = mWriteOrder;
   order.assign(mGhostArray, mGhostArray + mGhostZeroUpdateIndex);
   std::sort(order.begin(), order.end(), [](const GhostInfo *a, const GhostInfo *b) {
      return a->priority > b->priority || (a->priority == b->priority && a->arrayIndex < b->arrayIndex);
   });

   U32 highestIndex = 0;
   for(GhostInfo *info : order)
      highestIndex = std::max(highestIndex, info->index);
   U32 indexBits = std::max<U32>(3, bitCountOf(highestIndex));
   stream->writeInt(indexBits - 3, 3);
   mLastIndexBitSize = indexBits;

   U32 nominalBits = stream->getMaxReadBitPosition();
   U32 written = 0;
   U32 group = getNetClassGroup();
   ConnectionStringCache *cache = getConnectionStringCache();
   ConnectionStringCache::NoticeList *notices = cache ? cache->getPacketNoticeList() : nullptr;

   for(GhostInfo *info : order) {
      if(stream->getBitPosition() > nominalBits)
         break;
      if(info->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         continue;
      if(!(info->flags & GhostInfo::KillGhost) && !info->obj)
         continue;

      BitStream::WriteMark mark;
      stream->getWriteMark(&mark);
      ConnectionStringCache::PacketNotice *noticeMark = notices ? notices->tail : nullptr;

      stream->writeFlag(true);
      stream->writeInt(info->index, indexBits);
      bool isKill = stream->writeFlag((info->flags & GhostInfo::KillGhost) != 0);
      U32 returnMask = 0;
      bool creation = false;
      if(!isKill) {
         U32 updateStart = stream->getBitPosition();
         NetClassRep *rep = info->obj->getNetClassRep();
         if(info->flags & GhostInfo::NotYetGhosted) {
            creation = true;
            stream->writeClassId(rep ? rep->getClassId(group) : 0, ObjectType, group);
         }
         GhostUpdate update;
         update.initial = creation;
         returnMask = info->obj->writeUpdate(this, info->updateMask, stream, update);
         U32 bits = stream->getBitPosition() - updateStart;
         if(rep) {
            if(creation)
               rep->addInitialUpdate(bits);
            else
               rep->addPartialUpdate(bits);
         }
         WEXOR_LOG(LogGhostConnection, "GhostConnection %s GHOST %d", rep ? rep->getClassName() : "?", int(bits));
      }

      if(!stream->isValid() || stream->getBitPosition() > U32(TakeBackBitLimit)) {
         // The first update of a packet that was still small goes out even beyond the preferred
         // size, as long as it fits in the packet at all; any other one waits for the next packet.
         bool alone = sectionStart <= U32(SmallPacketBits) && written == 0;
         if(!alone || !stream->isValid()) {
            stream->restoreWriteMark(mark);
            if(notices)
               notices->truncateAfter(noticeMark);
            if(alone)
               WEXOR_LOG(LogError, "GhostConnection %s: the update of ghost %d does not fit in a packet",
                          getNetAddressString().c_str(), int(info->index));
            break;
         }
      }

      GhostRef *ref = new GhostRef;
      ref->ghost = info;
      ref->ghostingSequence = mGhostingSequence;
      ref->nextRef = record->ghostList;
      record->ghostList = ref;
      if(isKill) {
         ref->ghostInfoFlags = GhostInfo::KillingGhost;
         ref->mask = 0;
         info->flags = (info->flags & ~GhostInfo::KillGhost) | GhostInfo::KillingGhost;
         info->updateMask = 0;
         ghostPushToZero(info);
      } else {
         ref->mask = info->updateMask & ~returnMask;
         if(creation) {
            ref->ghostInfoFlags = GhostInfo::Ghosting;
            info->flags = (info->flags & ~GhostInfo::NotYetGhosted) | GhostInfo::Ghosting;
         }
         info->updateMask = returnMask;
         if(!returnMask)
            ghostPushToZero(info);
      }
      if(info->lastUpdateChain)
         info->lastUpdateChain->updateChain = ref;
      info->lastUpdateChain = ref;
      info->updateSkipCount = 0;
      written++;
   }
   stream->writeFlag(false);
}

// ---- reading ------------------------------------------------------------------------------------

void GhostConnection::readPacket(BitStream *stream)
{
   EventConnection::readPacket(stream);
   if(getLastError()[0] || !stream->isValid() || !mLocalGhosts)
      return;
   if(!stream->readFlag())
      return;
   U32 indexBits = 3 + stream->readInt(3);
   U32 group = getNetClassGroup();
   bool any = false;
   while(stream->readFlag()) {
      if(!stream->isValid())
         return;
      any = true;
      U32 index = stream->readInt(indexBits);
      if(index >= MaxGhostCount) {
         setLastError("Invalid packet.");
         return;
      }
      if(stream->readFlag()) {
         if(mLocalGhosts[index]) {
            RefPtr<NetObject> ghost = mLocalGhosts[index];
            ghost->onGhostDeleted();
            mLocalGhosts[index] = nullptr;
         }
      } else if(NetObject *ghost = mLocalGhosts[index]) {
         GhostUpdate update;
         ghost->readUpdate(this, stream, update);
      } else {
         S32 classId = stream->readClassId(ObjectType, group);
         if(classId < 0 || !stream->isValid()) {
            setLastError("Invalid packet.");
            return;
         }
         Object *object = NetClassRep::create(group, ObjectType, U32(classId));
         NetObject *created = dynamic_cast<NetObject *>(object);
         if(!created) {
            delete object;
            setLastError("Invalid packet.");
            return;
         }
         RefPtr<NetObject> hold = created;
         created->mOwningConnection = this;
         created->mNetFlags.set(NetObject::IsGhost);
         created->mNetIndex = S32(index);
         mLocalGhosts[index] = created;
         if(GhostConnection *source = dynamic_cast<GhostConnection *>(getRemoteConnection()))
            created->mServerObject = source->resolveGhostParent(index);  // an in-process pair
         created->onGhostCreating(this);
         GhostUpdate update;
         update.initial = true;
         created->readUpdate(this, stream, update);
         if(!created->onGhostCreated(this)) {
            if(!getLastError()[0])
               setLastError("Invalid packet.");
            return;
         }
      }
      if(getLastError()[0] || !stream->isValid())
         return;
   }
   if(any)
      mMustAcknowledge = true;
}

// ---- settlement ---------------------------------------------------------------------------------

void GhostConnection::settleGhostRefs(GhostPacketRecord *record, bool delivered)
{
   GhostRef *walk = record->ghostList;
   record->ghostList = nullptr;
   while(walk) {
      GhostRef *next = walk->nextRef;
      GhostInfo *info = walk->ghost;
      if(mGhostArray && walk->ghostingSequence == mGhostingSequence) {
         if(info->lastUpdateChain == walk)
            info->lastUpdateChain = nullptr;
         if(delivered) {
            if(walk->ghostInfoFlags & GhostInfo::Ghosting) {
               info->flags &= ~GhostInfo::Ghosting;
               if(info->obj)
                  info->obj->onGhostConfirmed(this);
            } else if(walk->ghostInfoFlags & GhostInfo::KillingGhost)
               freeGhostInfo(info);
         } else {
            if(walk->ghostInfoFlags & GhostInfo::Ghosting) {
               info->flags = (info->flags & ~GhostInfo::Ghosting) | GhostInfo::NotYetGhosted;
               if(!info->updateMask)
                  ghostPushNonZero(info);
               info->updateMask = 0xFFFFFFFFu;  // the creation carries the full state again
            } else if(walk->ghostInfoFlags & GhostInfo::KillingGhost) {
               info->flags = (info->flags & ~GhostInfo::KillingGhost) | GhostInfo::KillGhost;
               if(!info->updateMask)
                  ghostPushNonZero(info);
               info->updateMask = 0xFFFFFFFFu;
            } else {
               U32 mask = walk->mask;
               for(GhostRef *newer = walk->updateChain; newer && mask; newer = newer->updateChain)
                  mask &= ~newer->mask;
               if(mask) {
                  if(!info->updateMask)
                     ghostPushNonZero(info);
                  info->updateMask |= mask;
               }
            }
         }
      }
      delete walk;
      walk = next;
   }
}

void GhostConnection::packetReceived(PacketRecord *record)
{
   EventConnection::packetReceived(record);
   settleGhostRefs(static_cast<GhostPacketRecord *>(record), true);
}

void GhostConnection::packetDropped(PacketRecord *record)
{
   EventConnection::packetDropped(record);
   settleGhostRefs(static_cast<GhostPacketRecord *>(record), false);
}

NetConnection::PacketRecord *GhostConnection::allocPacketRecord() { return new GhostPacketRecord; }

}  // namespace Wexor
