// The connection string cache: 1024 interned strings per connection and direction, so that a
// StringTableEntry travels as a 10-bit index once the peer has confirmed that it holds the text.
// The sending side chooses the index (least recently used entry first); the receiving side stores
// whatever text arrives under that index.
#pragma once

#include "net/BitStream.h"
#include "net/StringTable.h"
#include "net/Types.h"

namespace Wexor {

class NetConnection;

class ConnectionStringCache : public StringEntryTranslator {
public:
   enum {
      EntryCount = 1024,
      EntryBitSize = 10,
      BucketMask = EntryCount - 1,
   };

   /// One send entry; its index is its fixed position.
   struct Entry {
      StringTableEntry string;
      U32 index = 0;
      Entry *nextHash = nullptr;
      Entry *prevLink = nullptr;  // least-recently-used list
      Entry *nextLink = nullptr;
      bool confirmed = false;
      bool hashed = false;  // linked into a bucket (holds a string)
      U32 generation = 0;   // counts the strings the entry has held
   };

   /// What one packet wrote unconfirmed: the entry and the string as it was sent.
   struct PacketNotice {
      PacketNotice *next = nullptr;
      Entry *entry = nullptr;
      StringTableEntry string;
      U32 generation = 0;
   };

   /// The notices of one packet, kept in its packet record. Freeing the list frees its notices.
   struct NoticeList {
      PacketNotice *head = nullptr;
      PacketNotice *tail = nullptr;
      NoticeList() = default;
      NoticeList(const NoticeList &) = delete;
      NoticeList &operator=(const NoticeList &) = delete;
      ~NoticeList() { clear(); }
      /// Frees every notice.
      void clear();
      /// Frees the notices appended after the mark (the tail at some earlier time; null = all).
      void truncateAfter(PacketNotice *mark);
      U32 size() const;
   };

   explicit ConnectionStringCache(NetConnection *owner = nullptr);
   ~ConnectionStringCache() override;
   ConnectionStringCache(const ConnectionStringCache &) = delete;
   ConnectionStringCache &operator=(const ConnectionStringCache &) = delete;

   void writeEntry(BitStream *stream, const StringTableEntry &string) override;
   StringTableEntry readEntry(BitStream *stream) override;

   /// The list that receives the notices of the packet being written (null: none is kept).
   void setPacketNoticeList(NoticeList *list) { mCurrentNotices = list; }
   NoticeList *getPacketNoticeList() const { return mCurrentNotices; }

   /// The packet was delivered: confirms every entry that still holds the string it sent.
   void packetReceived(NoticeList &notices);
   /// The packet was lost: nothing is confirmed.
   void packetDropped(NoticeList &notices);

   NetConnection *getOwner() const { return mOwner; }

   // Views for diagnostics and tests.
   const Entry &getEntry(U32 index) const { return mEntries[index]; }
   /// The entry holding the string, or null.
   const Entry *findEntry(const StringTableEntry &string) const;
   /// The least recently used entry (the next to be recycled).
   const Entry *getLeastRecentlyUsed() const { return mLruHead.nextLink; }
   StringTableEntry getReceivedString(U32 index) const { return mReceived[index & BucketMask]; }
   /// Notices not yet freed, process-wide.
   static U32 getNoticesInUse();

private:
   void moveToMostRecent(Entry *entry);
   void unlinkFromBucket(Entry *entry);

   NetConnection *mOwner;
   Entry mEntries[EntryCount];
   Entry *mBuckets[EntryCount] = {};
   Entry mLruHead;  // sentinels
   Entry mLruTail;
   StringTableEntry mReceived[EntryCount];
   NoticeList *mCurrentNotices = nullptr;
};

}  // namespace Wexor
