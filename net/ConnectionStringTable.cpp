/*
 * Sends strings as table indexes and repeats the text until a delivered packet confirms that the
 * peer has it. writeEntry finds or recycles an entry, writes index and flag, and for unconfirmed
 * text appends a notice to the current packet's list. That list later goes to packetReceived,
 * which confirms matching entries, or to packetDropped, which only frees it. Sending entries sit
 * in both a recency list and hash buckets, while readEntry uses a separate array of received
 * strings.
 */
#include "net/ConnectionStringTable.h"

#include "net/DataChunker.h"

namespace Wexor {

namespace {

FixedSizeAllocator<ConnectionStringCache::PacketNotice> &noticePool()
{
   // Process-wide and never destroyed: packet records may outlive any one cache.
   static auto *pool = new FixedSizeAllocator<ConnectionStringCache::PacketNotice>(4096);
   return *pool;
}

}  // namespace

U32 ConnectionStringCache::getNoticesInUse() { return noticePool().getInUseCount(); }

void ConnectionStringCache::NoticeList::clear()
{
   truncateAfter(nullptr);
}

void ConnectionStringCache::NoticeList::truncateAfter(PacketNotice *mark)
{
   // The mark must still be in this list, since its next pointer is followed and it becomes the
   // new tail.
   PacketNotice *walk = mark ? mark->next : head;
   while(walk) {
      PacketNotice *next = walk->next;
      noticePool().free(walk);
      walk = next;
   }
   if(mark) {
      mark->next = nullptr;
      tail = mark;
   } else {
      head = nullptr;
      tail = nullptr;
   }
}

U32 ConnectionStringCache::NoticeList::size() const
{
   U32 n = 0;
   for(PacketNotice *walk = head; walk; walk = walk->next)
      n++;
   return n;
}

ConnectionStringCache::ConnectionStringCache(NetConnection *owner) : mOwner(owner)
{
   // The two sentinels bracket the list, so moving an entry needs no null checks. Entries start in
   // index order, so the first new strings take indexes 0, 1, 2 and so on.
   mLruHead.nextLink = &mEntries[0];
   mLruTail.prevLink = &mEntries[EntryCount - 1];
   for(U32 i = 0; i < EntryCount; i++) {
      mEntries[i].index = i;
      mEntries[i].prevLink = i ? &mEntries[i - 1] : &mLruHead;
      mEntries[i].nextLink = i + 1 < EntryCount ? &mEntries[i + 1] : &mLruTail;
   }
}

ConnectionStringCache::~ConnectionStringCache() = default;

void ConnectionStringCache::moveToMostRecent(Entry *entry)
{
   entry->prevLink->nextLink = entry->nextLink;
   entry->nextLink->prevLink = entry->prevLink;
   entry->prevLink = mLruTail.prevLink;
   entry->nextLink = &mLruTail;
   mLruTail.prevLink->nextLink = entry;
   mLruTail.prevLink = entry;
}

void ConnectionStringCache::unlinkFromBucket(Entry *entry)
{
   if(!entry->hashed)
      return;
   // The bucket is computed from the string the entry holds now, so this must run before that
   // string is replaced.
   for(Entry **walk = &mBuckets[entry->string.getIndex() & BucketMask]; *walk; walk = &(*walk)->nextHash) {
      if(*walk == entry) {
         *walk = entry->nextHash;
         break;
      }
   }
   entry->nextHash = nullptr;
   entry->hashed = false;
}

const ConnectionStringCache::Entry *ConnectionStringCache::findEntry(const StringTableEntry &string) const
{
   for(Entry *walk = mBuckets[string.getIndex() & BucketMask]; walk; walk = walk->nextHash)
      if(walk->string == string)
         return walk;
   return nullptr;
}

void ConnectionStringCache::writeEntry(BitStream *stream, const StringTableEntry &string)
{
   Entry *entry = const_cast<Entry *>(findEntry(string));
   if(entry)
      moveToMostRecent(entry);
   else {
      entry = mLruHead.nextLink;
      moveToMostRecent(entry);
      unlinkFromBucket(entry);
      entry->string = string;
      entry->confirmed = false;
      // Tells apart two stays of the same string. If an entry held A, then B, then A again, a late
      // notice from the first A matches the string but not the generation, and the peer may have
      // stored B since.
      entry->generation++;
      Entry *&bucket = mBuckets[string.getIndex() & BucketMask];
      entry->nextHash = bucket;
      bucket = entry;
      entry->hashed = true;
   }

   stream->writeInt(entry->index, EntryBitSize);
   if(stream->writeFlag(entry->confirmed))
      return;
   stream->writeString(string.getString(), BitStream::MaxStringLength);
   // Without a list the text still goes out, but this write can never confirm the entry. Each
   // further write before confirmation sends the text again and adds its own notice.
   if(mCurrentNotices) {
      PacketNotice *notice = noticePool().alloc();
      notice->entry = entry;
      notice->string = string;
      notice->generation = entry->generation;
      if(mCurrentNotices->tail)
         mCurrentNotices->tail->next = notice;
      else
         mCurrentNotices->head = notice;
      mCurrentNotices->tail = notice;
   }
}

StringTableEntry ConnectionStringCache::readEntry(BitStream *stream)
{
   U32 index = stream->readInt(EntryBitSize) & BucketMask;
   if(!stream->readFlag()) {
      char text[BitStream::StringBufferSize];
      if(!stream->readString(text))
         return StringTableEntry();
      mReceived[index] = StringTableEntry(text, true);
   }
   // Checked after all reads, so an index or flag taken from an exhausted stream does not return
   // some stored string.
   if(!stream->isValid())
      return StringTableEntry();
   return mReceived[index];
}

void ConnectionStringCache::packetReceived(NoticeList &notices)
{
   for(PacketNotice *walk = notices.head; walk; walk = walk->next)
      if(walk->entry->string == walk->string && walk->entry->generation == walk->generation)
         walk->entry->confirmed = true;
   notices.clear();
}

void ConnectionStringCache::packetDropped(NoticeList &notices)
{
   // The entries stay as they are: an unconfirmed one sends its text on the next write, and one
   // confirmed by another packet remains confirmed.
   notices.clear();
}

}  // namespace Wexor
