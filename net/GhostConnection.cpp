#include "net/GhostConnection.h"

#include "net/Log.h"
#include "net/NetClassRep.h"

#include <algorithm>
#include <cstring>

namespace Wexor {

namespace {
U32 bitCountOf(U32 value)
{
   return value ? 32 - U32(__builtin_clz(value)) : 0;
}

/// The connections of this process that ghost objects (that have the sending tables).
std::vector<GhostConnection *> &ghostingConnections()
{
   static auto *connections = new std::vector<GhostConnection *>;  // lives for the whole process
   return *connections;
}

/// A dirty object's changed state bits, by its scope slot.
struct SlotChange {
   U32 slot;
   U32 mask;
};

/// The key of a pending record in the order of writing (ascending keys): the highest priority
/// first, equal priorities in the order of their positions in the ghost array. The priority's
/// bits are mapped so that they grow with it (-0 taken as 0, since the two compare equal). Below
/// the position the key holds the record's ghost index, which names the record without a copy of
/// the array (positions are unique, so the index never decides the order).
constexpr U32 KeyIndexBits = GhostConnection::GhostIndexBitSize;
constexpr U64 KeyIndexMask = (U64(1) << KeyIndexBits) - 1;
constexpr U64 KeyPositionMask = KeyIndexMask << KeyIndexBits;
static_assert(GhostConnection::MaxGhostCount <= (1u << KeyIndexBits));

U64 writeOrderKey(F32 priority, U32 position, U32 index)
{
   if(priority == 0)
      priority = 0;
   U32 bits;
   std::memcpy(&bits, &priority, sizeof bits);
   U32 rising = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
   return (U64(~rising) << 32) | (U64(position) << KeyIndexBits) | index;
}

/// How many records ahead the walks over a connection's records ask for them: a busy server's
/// records of one connection are far from the processor's caches by the time its packet is due.
constexpr S32 RecordFetchDistance = 8;
}  // namespace

GhostConnection::GhostConnection() = default;

GhostConnection::~GhostConnection()
{
   // Records in flight in outstanding packets never touch the tables again.
   if(mGhostArray) {
      std::vector<GhostConnection *> &ghosting = ghostingConnections();
      ghosting.erase(std::find(ghosting.begin(), ghosting.end(), this));
      for(S32 i = 0; i < mGhostFreeIndex; i++)
         unlinkFromObject(mGhostArray[i]);
      delete[] mGhostArray;
      delete[] mGhostRefs;
      delete[] mGhostLinks;
      delete[] mScopeMarks;
      delete[] mScopeKeeps;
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

void GhostConnection::growRefRing()
{
   size_t room = mRefRing.empty() ? 256 : mRefRing.size() * 2;
   std::vector<GhostRef> grown(room);
   for(U64 serial = mRefHead; serial != mRefTail; serial++)
      grown[size_t(serial) & (room - 1)] = refAt(serial);
   mRefRing.swap(grown);
}

// ---- tables -------------------------------------------------------------------------------------

void GhostConnection::setGhostFrom(bool ghostFrom)
{
   if(!ghostFrom || mGhostArray)
      return;
   mGhostArray = new GhostInfo *[MaxGhostCount];
   mGhostRefs = new GhostInfo[MaxGhostCount];
   mGhostLinks = new GhostLink[MaxGhostCount];
   mScopeMarks = new U64[MaxGhostCount]();
   mScopeKeeps = new U64[MaxGhostCount]();
   resetGhostRecords();
   ghostingConnections().push_back(this);
}

// NetObject's, kept here beside the tables it fills.
void NetObject::collapseDirtyList()
{
   // The changes in the order of the list; then each connection takes them one after the other,
   // finding its records by slot (independent lookups in its own small table, where walking every
   // object's records chased one cold record after another). A connection's records change in the
   // same order as before, and connections do not depend on each other.
   static std::vector<SlotChange> changes;  // kept for its room
   changes.clear();
   NetObject *walk = mDirtyList;
   mDirtyList = nullptr;
   while(walk) {
      NetObject *next = walk->mNextDirtyList;
      if(walk->mScopeSlot)  // else no connection has a record of it
         changes.push_back({walk->mScopeSlot, walk->mDirtyMaskBits});
      walk->mDirtyMaskBits = 0;
      walk->mPrevDirtyList = nullptr;
      walk->mNextDirtyList = nullptr;
      walk = next;
   }
   if(changes.empty())
      return;
   const size_t count = changes.size();
   for(GhostConnection *connection : ghostingConnections()) {
      const U16 *ghosts = connection->mSlotGhosts.data();
      const size_t slots = connection->mSlotGhosts.size();
      GhostInfo *records = connection->mGhostRefs;
      for(size_t i = 0; i < count; i++) {
         if(i + RecordFetchDistance < count) {
            U32 ahead = changes[i + RecordFetchDistance].slot;
            if(ahead < slots && ghosts[ahead])
               __builtin_prefetch(&records[ghosts[ahead] - 1], 1);
         }
         const SlotChange &change = changes[i];
         if(change.slot >= slots || !ghosts[change.slot])
            continue;
         GhostInfo *info = &records[ghosts[change.slot] - 1];
         if(!info->updateMask) {
            info->updateMask = change.mask;
            connection->ghostPushNonZero(info);
         } else
            info->updateMask |= change.mask;
      }
   }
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
      info.index = U16(i);
      info.arrayIndex = S32(i);
      mGhostArray[i] = &info;
      mGhostLinks[i] = GhostLink();
      mGhostLinks[i].info = &info;
      mGhostLinks[i].connection = this;
   }
   mGhostZeroUpdateIndex = 0;
   mGhostFreeIndex = 0;
}

void GhostConnection::unlinkFromLookup(GhostInfo *info)
{
   if(!info->obj)
      return;
   U32 slot = info->obj->mScopeSlot;
   if(slot < mSlotGhosts.size() && mSlotGhosts[slot] == info->index + 1)
      mSlotGhosts[slot] = 0;
}

void GhostConnection::unlinkFromObject(GhostInfo *info)
{
   NetObject *object = info->obj;
   if(!object)
      return;
   GhostLink *link = &mGhostLinks[info->index];
   if(link->prev)
      link->prev->next = link->next;
   else if(object->mFirstObjectRef == link)
      object->mFirstObjectRef = link->next;
   if(link->next)
      link->next->prev = link->prev;
   link->prev = nullptr;
   link->next = nullptr;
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
   info->waitStart = U32(mPreparations);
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
   info->lastUpdateChain = 0;
}

void GhostConnection::detachObject(GhostInfo *info)
{
   info->flags |= GhostInfo::KillGhost;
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
   U32 slot = object->mScopeSlot;
   if(slot >= mSlotGhosts.size() || !mSlotGhosts[slot])
      return nullptr;
   return &mGhostRefs[mSlotGhosts[slot] - 1];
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

void GhostConnection::addInScope(NetObject *object)
{
   if(mGhostFreeIndex >= S32(MaxGhostCount))
      return;
   U32 slot = object->getScopeSlot();
   GhostInfo *info = mGhostArray[mGhostFreeIndex];
   ghostPushFreeToZero(info);
   info->updateMask = 0xFFFFFFFFu;
   ghostPushNonZero(info);
   info->flags = GhostInfo::NotYetGhosted;
   mScopeMarks[info->index] = mPreparations;
   info->lastUpdateChain = 0;
   info->obj = object;
   GhostLink *link = &mGhostLinks[info->index];
   link->next = object->mFirstObjectRef;
   link->prev = nullptr;
   if(object->mFirstObjectRef)
      object->mFirstObjectRef->prev = link;
   object->mFirstObjectRef = link;
   if(slot >= mSlotGhosts.size())
      mSlotGhosts.resize(std::max<size_t>(slot + 1, mSlotGhosts.size() * 2), 0);
   mSlotGhosts[slot] = U16(info->index + 1);
}

void GhostConnection::prepareWritePacket()
{
   EventConnection::prepareWritePacket();
   NetObject::collapseDirtyList();
   if(!mGhostArray || !mScoping)
      return;

   if(mGhostFreeIndex > S32(ScopeKillThreshold)) {
      // Idle records that left scope make room now: those the scope has not marked since the
      // last such pass that found them in scope. (A record becomes idle only when written in a
      // preparation that marked it, so a pass finds it in scope until then.)
      const U64 preparation = mPreparations + 1;  // the one under way
      std::vector<GhostInfo *> kill;
      for(S32 i = mGhostZeroUpdateIndex; i < mGhostFreeIndex; i++) {
         GhostInfo *info = mGhostArray[i];
         if(!info->obj)
            continue;
         if(mScopeMarks[info->index] >= mScopeKeeps[info->index])
            mScopeKeeps[info->index] = preparation;
         else
            kill.push_back(info);
      }
      for(GhostInfo *info : kill)
         detachObject(info);
   }
   // A new preparation: every pending record has waited one more, and none is marked in it yet
   // (both read from the count, with no pass over the records).
   mPreparations++;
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
   // Pending records that left scope are killed; those never created at the peer and killed
   // already are simply freed; the rest get their keys in the order of writing. (A kill moves no
   // record in the array, and a record freed at i trades places with the last pending one,
   // already seen, which then takes position i in its key; so one pass from the top does all of
   // it.) The priorities of the updates in flight and of the kills are fixed; the other objects'
   // are weighed all together against the priority object afterwards (each as its own
   // computeUpdatePriority answers), and their keys take the records' positions then.
   NetObject *priorityObject = getPriorityObject();
   std::vector<U64> &keys = mWriteKeys;
   keys.resize(size_t(mGhostZeroUpdateIndex));
   if(mWeighQueries.size() < keys.size()) {
      mWeighQueries.resize(keys.size());
      mWeighIndexes.resize(keys.size());
      mWeighPriorities.resize(keys.size());
   }
   UpdatePriorityQuery *queries = mWeighQueries.data();
   U32 *weighedIndexes = mWeighIndexes.data();
   U32 weighed = 0;
   U32 highestIndex = 0;
   const U64 preparation = mPreparations;
   for(S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--) {
      if(i >= RecordFetchDistance)
         __builtin_prefetch(mGhostArray[i - RecordFetchDistance]);
      if(i >= RecordFetchDistance / 2)
         __builtin_prefetch(mGhostArray[i - RecordFetchDistance / 2]->obj);
      GhostInfo *info = mGhostArray[i];
      if(!(info->flags & (GhostInfo::KillGhost | GhostInfo::KillingGhost)) && mScopeMarks[info->index] != preparation)
         detachObject(info);
      if((info->flags & GhostInfo::KillGhost) && (info->flags & GhostInfo::NotYetGhosted)) {
         freeGhostInfo(info);
         if(i < mGhostZeroUpdateIndex) {  // (a weighed record's key is written afterwards anyway)
            U64 moved = keys[size_t(mGhostZeroUpdateIndex)];
            keys[size_t(i)] = (moved & ~KeyPositionMask) | (U64(i) << KeyIndexBits);
         }
         continue;
      }
      if(info->flags & (GhostInfo::Ghosting | GhostInfo::KillingGhost))
         keys[size_t(i)] = writeOrderKey(0, U32(i), info->index);
      else if(info->flags & GhostInfo::KillGhost)
         keys[size_t(i)] = writeOrderKey(10000, U32(i), info->index);
      else {
         queries[weighed] = {info->obj, info->updateMask, S32(U32(preparation) - info->waitStart)};
         weighedIndexes[weighed++] = info->index;
      }
      highestIndex = std::max<U32>(highestIndex, info->index);
   }
   keys.resize(size_t(mGhostZeroUpdateIndex));
   if(weighed) {
      F32 *priorities = mWeighPriorities.data();
      if(priorityObject)
         priorityObject->computeUpdatePriorities(queries, weighed, priorities);
      else
         for(U32 j = 0; j < weighed; j++)
            priorities[j] =
               queries[j].object->computeUpdatePriority(nullptr, queries[j].updateMask, queries[j].updateSkips);
      for(U32 j = 0; j < weighed; j++) {
         const GhostInfo *info = &mGhostRefs[weighedIndexes[j]];
         keys[size_t(info->arrayIndex)] = writeOrderKey(priorities[j], U32(info->arrayIndex), info->index);
      }
   }

   // Highest priority first; equal priorities keep their order in the array. A packet takes only
   // the first few, so the order is sorted a stretch at a time as the writing reaches it.
   U32 indexBits = std::max<U32>(3, bitCountOf(highestIndex));
   stream->writeInt(indexBits - 3, 3);
   mLastIndexBitSize = indexBits;

   U32 nominalBits = stream->getMaxReadBitPosition();
   U32 written = 0;
   U32 group = getNetClassGroup();
   ConnectionStringCache *cache = getConnectionStringCache();
   ConnectionStringCache::NoticeList *notices = cache ? cache->getPacketNoticeList() : nullptr;
   record->firstRef = mRefTail;
   record->refCount = 0;

   // The first stretch reaches a little past where the last packet stopped.
   size_t sorted = 0, stretch = std::max<size_t>(16, mLastWriteReach + mLastWriteReach / 4 + 1);
   size_t k = 0;
   for(; k < keys.size(); k++) {
      if(stream->getBitPosition() > nominalBits)
         break;
      if(k == sorted) {
         sorted = std::min(keys.size(), sorted + stretch);
         stretch *= 2;
         if(sorted < keys.size())
            std::nth_element(keys.begin() + S64(k), keys.begin() + S64(sorted), keys.end());
         std::sort(keys.begin() + S64(k), keys.begin() + S64(sorted));
      }
      GhostInfo *info = &mGhostRefs[keys[k] & KeyIndexMask];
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

      U64 serial = pushRef();
      record->refCount++;
      GhostRef *ref = &refAt(serial);
      *ref = GhostRef();
      ref->ghost = info;
      ref->ghostingSequence = mGhostingSequence;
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
         refAt(info->lastUpdateChain - 1).updateChain = serial + 1;
      info->lastUpdateChain = serial + 1;
      info->waitStart = U32(mPreparations);
      written++;
   }
   mLastWriteReach = k;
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
   // The packet's updates, newest first.
   U64 first = record->firstRef;
   for(U64 serial = first + record->refCount; serial-- != first;) {
      // The records a packet updated are far from the caches by the time its fate is known.
      if(serial >= first + RecordFetchDistance)
         if(GhostInfo *ahead = refAt(serial - RecordFetchDistance).ghost)
            __builtin_prefetch(ahead, 1);
      const GhostRef walk = refAt(serial);
      refAt(serial).ghost = nullptr;  // settled (its mask still counts for older updates)
      GhostInfo *info = walk.ghost;
      if(!info || !mGhostArray || walk.ghostingSequence != mGhostingSequence)
         continue;
      if(info->lastUpdateChain == serial + 1)
         info->lastUpdateChain = 0;
      if(delivered) {
         if(walk.ghostInfoFlags & GhostInfo::Ghosting) {
            info->flags &= ~GhostInfo::Ghosting;
            if(info->obj)
               info->obj->onGhostConfirmed(this);
         } else if(walk.ghostInfoFlags & GhostInfo::KillingGhost)
            freeGhostInfo(info);
      } else {
         if(walk.ghostInfoFlags & GhostInfo::Ghosting) {
            info->flags = (info->flags & ~GhostInfo::Ghosting) | GhostInfo::NotYetGhosted;
            if(!info->updateMask)
               ghostPushNonZero(info);
            info->updateMask = 0xFFFFFFFFu;  // the creation carries the full state again
         } else if(walk.ghostInfoFlags & GhostInfo::KillingGhost) {
            info->flags = (info->flags & ~GhostInfo::KillingGhost) | GhostInfo::KillGhost;
            if(!info->updateMask)
               ghostPushNonZero(info);
            info->updateMask = 0xFFFFFFFFu;
         } else {
            U32 mask = walk.mask;
            for(U64 newer = walk.updateChain; newer && mask; newer = refAt(newer - 1).updateChain)
               mask &= ~refAt(newer - 1).mask;
            if(mask) {
               if(!info->updateMask)
                  ghostPushNonZero(info);
               info->updateMask |= mask;
            }
         }
      }
   }
   // Packets settle in the order they were sent, so these are normally the oldest updates in
   // flight; the room of settled ones is taken back from the oldest on.
   record->refCount = 0;
   while(mRefHead != mRefTail && !refAt(mRefHead).ghost)
      mRefHead++;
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
