#include "net/StringTable.h"

#include "net/DataChunker.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Wexor {

// One node per distinct string, in the text store, its characters and a NUL in the same piece
// right after it (allocated to the text's length). Its length is kept in 32 bits so that no text
// is ever cut; the reference count saturates at its top value, where the string stays for good
// instead of wrapping to a free while still in use.
struct StringTable::Node {
   U32 index;
   U32 next;  // index of the next node in the same bucket, 0 = end
   U32 hash;
   U32 length;
   U16 refCount;

   char *text() { return reinterpret_cast<char *>(this) + sizeof(Node); }
   /// Bytes of the piece that holds a node with a text of the given length.
   static constexpr std::size_t pieceSize(U32 length) { return sizeof(Node) + std::size_t(length) + 1; }
};

namespace {
constexpr U16 MaxRefCount = 0xFFFF;
// The freed-byte count charges each node its length plus the overhead, whatever the piece holds.
static_assert(sizeof(StringTable::Node) <= StringTable::NodeOverhead, "a node must fit its overhead");

inline U8 lowerByte(U8 c) { return (c >= 'A' && c <= 'Z') ? U8(c + ('a' - 'A')) : c; }

struct HashTable {
   U8 entry[256];
   HashTable()
   {
      for(U32 c = 0; c < 256; c++) {
         U32 l = lowerByte(U8(c));
         entry[c] = U8((l * l) % 256);
      }
   }
};
const HashTable &hashTable()
{
   static const HashTable table;
   return table;
}
}  // namespace

struct StringTable::Table {
   uintptr_t *slots = nullptr;  // a node pointer (even) or a free link (next free * 2 + 1, 0 = end)
   U32 slotCount = 0;
   U32 *buckets = nullptr;
   U32 bucketCount = 0;
   U32 stringCount = 0;
   U32 freedBytes = 0;
   uintptr_t freeHead = 0;  // encoded like a free slot
   BlockAllocator *text = nullptr;
   // The empty string's node, its NUL right behind it as in every other piece.
   alignas(Node) unsigned char emptyStorage[Node::pieceSize(0)] = {};
   Node *emptyNode = nullptr;

   Table()
   {
      bucketCount = InitialBuckets;
      buckets = static_cast<U32 *>(std::calloc(bucketCount, sizeof(U32)));
      if(!buckets)
         throw std::bad_alloc();
      text = new BlockAllocator(TextBlockSize);
      growSlots();
      emptyNode = new(emptyStorage) Node{0, 0, 0, 0, 1};
      emptyNode->text()[0] = 0;
      slots[0] = reinterpret_cast<uintptr_t>(emptyNode);
      freeHead = 1 * 2 + 1;
      stringCount = 1;
   }

   /// Adds SlotGrowth slots chained free in ascending order; they become the free list.
   void growSlots()
   {
      U32 first = slotCount;
      U32 newCount = slotCount + SlotGrowth;
      uintptr_t *grown = static_cast<uintptr_t *>(std::realloc(slots, sizeof(uintptr_t) * newCount));
      if(!grown)
         throw std::bad_alloc();
      slots = grown;
      for(U32 i = first; i < newCount; i++)
         slots[i] = (i + 1 < newCount) ? uintptr_t(i + 1) * 2 + 1 : 0;
      slotCount = newCount;
      // The first growth starts at slot 0, which holds the empty string; the free list then
      // begins at slot 1 (set by the constructor).
      freeHead = uintptr_t(first) * 2 + 1;
   }

   Node *node(U32 index) const
   {
      if(index >= slotCount)
         return nullptr;
      uintptr_t value = slots[index];
      if(value == 0 || (value & 1))
         return nullptr;
      return reinterpret_cast<Node *>(value);
   }

   void rehash()
   {
      U32 newCount = bucketCount * 4 - 1;
      U32 *newBuckets = static_cast<U32 *>(std::calloc(newCount, sizeof(U32)));
      if(!newBuckets)
         throw std::bad_alloc();
      for(U32 b = 0; b < bucketCount; b++) {
         U32 walk = buckets[b];
         while(walk) {
            Node *n = node(walk);
            U32 next = n->next;
            U32 target = n->hash % newCount;
            n->next = newBuckets[target];
            newBuckets[target] = walk;
            walk = next;
         }
      }
      std::free(buckets);
      buckets = newBuckets;
      bucketCount = newCount;
   }

   void compact()
   {
      BlockAllocator *fresh = new BlockAllocator(TextBlockSize);
      for(U32 i = 1; i < slotCount; i++) {
         Node *n = node(i);
         if(!n)
            continue;
         std::size_t size = Node::pieceSize(n->length);
         Node *copy = static_cast<Node *>(fresh->alloc(U32(size)));
         std::memcpy(static_cast<void *>(copy), n, size);
         slots[i] = reinterpret_cast<uintptr_t>(copy);
      }
      delete text;
      text = fresh;
      freedBytes = 0;
   }
};

StringTable::Table &StringTable::table()
{
   // Created on first use and never destroyed, so entries released during static destruction
   // still find it.
   static Table *instance = new Table;
   return *instance;
}

U32 StringTable::hashString(const char *text, U32 length)
{
   const U8 *entry = hashTable().entry;
   U32 h = 0;
   for(U32 i = 0; i < length; i++) {
      U8 c = U8(text[i]);
      if(!c)
         break;
      h = (h * 2) ^ entry[c];
   }
   return h;
}

U32 StringTable::insert(const char *text, bool caseSensitive)
{
   if(!text)
      return 0;
   return insertN(text, U32(std::strlen(text)), caseSensitive);
}

U32 StringTable::insertN(const char *text, U32 length, bool caseSensitive)
{
   if(!text || length == 0)
      return 0;
   Table &t = table();
   U32 h = hashString(text, length);
   U32 bucket = h % t.bucketCount;

   U32 last = 0;
   for(U32 walk = t.buckets[bucket]; walk;) {
      Node *n = t.node(walk);
      if(n->length == length) {
         bool equal;
         if(caseSensitive)
            equal = std::memcmp(n->text(), text, length) == 0;
         else {
            equal = true;
            for(U32 i = 0; i < length && equal; i++)
               equal = lowerByte(U8(n->text()[i])) == lowerByte(U8(text[i]));
         }
         if(equal) {
            if(n->refCount < MaxRefCount)
               n->refCount++;
            return walk;
         }
      }
      last = walk;
      walk = n->next;
   }

   if(t.freeHead == 0)
      t.growSlots();
   U32 index = U32(t.freeHead >> 1);
   t.freeHead = t.slots[index];

   if(Node::pieceSize(length) > 0xFFFFFFFFu)
      throw std::bad_alloc();
   Node *n = static_cast<Node *>(t.text->alloc(U32(Node::pieceSize(length))));
   n->index = index;
   n->next = 0;
   n->hash = h;
   n->length = length;
   n->refCount = 1;
   std::memcpy(n->text(), text, length);
   n->text()[length] = 0;
   t.slots[index] = reinterpret_cast<uintptr_t>(n);
   if(last)
      t.node(last)->next = index;
   else
      t.buckets[bucket] = index;

   t.stringCount++;
   if(t.stringCount > 2 * t.bucketCount)
      t.rehash();
   return index;
}

StringTable::Node *StringTable::liveNode(U32 index)
{
   return index == 0 ? nullptr : table().node(index);
}

const char *StringTable::getString(U32 index)
{
   Node *n = liveNode(index);
   return n ? n->text() : "";
}

U32 StringTable::getLength(U32 index)
{
   Node *n = liveNode(index);
   return n ? n->length : 0;
}

void StringTable::addRef(U32 index)
{
   Node *n = liveNode(index);
   if(n && n->refCount < MaxRefCount)
      n->refCount++;
}

void StringTable::release(U32 index)
{
   if(index == 0)
      return;
   Table &t = table();
   Node *n = t.node(index);
   if(!n || n->refCount == MaxRefCount)
      return;
   if(--n->refCount)
      return;

   // Unlink from the bucket chain.
   U32 bucket = n->hash % t.bucketCount;
   if(t.buckets[bucket] == index)
      t.buckets[bucket] = n->next;
   else {
      for(U32 walk = t.buckets[bucket]; walk;) {
         Node *w = t.node(walk);
         if(w->next == index) {
            w->next = n->next;
            break;
         }
         walk = w->next;
      }
   }
   U64 freed = U64(t.freedBytes) + n->length + NodeOverhead;
   t.freedBytes = freed > 0xFFFFFFFFull ? 0xFFFFFFFFu : U32(freed);
   t.slots[index] = t.freeHead;
   t.freeHead = uintptr_t(index) * 2 + 1;

   if(t.freedBytes > CompactionThreshold)
      t.compact();
   t.stringCount--;
}

U32 StringTable::getStringCount() { return table().stringCount; }
U32 StringTable::getBucketCount() { return table().bucketCount; }
U32 StringTable::getSlotCount() { return table().slotCount; }
U32 StringTable::getFreedBytes() { return table().freedBytes; }

U32 StringTable::getRefCount(U32 index)
{
   Node *n = liveNode(index);
   return n ? n->refCount : 0;
}

U32 StringTable::getHash(U32 index)
{
   Node *n = liveNode(index);
   return n ? n->hash : 0;
}

// StringPtr blocks.

StringPtr::Block *StringPtr::makeBlock(const char *text)
{
   if(!text)
      return nullptr;
   return makeBlock(text, std::strlen(text));
}

StringPtr::Block *StringPtr::makeBlock(const char *text, std::size_t length)
{
   void *memory = std::malloc(sizeof(Block) + length + 1);
   if(!memory)
      throw std::bad_alloc();
   Block *block = new(memory) Block{1};
   std::memcpy(block->text(), text, length);
   block->text()[length] = 0;
   return block;
}

void StringPtr::drop(Block *block)
{
   if(block && --block->refCount == 0)
      std::free(block);
}

}  // namespace Wexor
