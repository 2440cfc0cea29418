// The process-wide table of interned, reference-counted strings, the 32-bit StringTableEntry
// handle into it, and StringPtr, the simple shared string of remote-call arguments.
//
// The table is used on the main thread only and takes no lock. Texts live in large blocks that
// are compacted now and then: a pointer from getString stays valid only until the next release
// of any entry.
#pragma once

#include "net/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexor {

class BlockAllocator;

class StringTable {
public:
   enum {
      InitialBuckets = 1237,
      SlotGrowth = 2048,
      TextBlockSize = 16376,
      CompactionThreshold = 0x8000,
      NodeOverhead = 20,  // bytes a node takes beyond its characters
   };

   /// Null text gives 0; otherwise insertN with the text's length.
   static U32 insert(const char *text, bool caseSensitive = true);
   /// The index of the text with one more reference; an empty text gives 0.
   static U32 insertN(const char *text, U32 length, bool caseSensitive = true);
   /// The node's text; 0 (and any index that holds no string) gives "".
   static const char *getString(U32 index);
   static U32 getLength(U32 index);
   static void addRef(U32 index);
   static void release(U32 index);
   /// h = (h * 2) XOR entry[c] over the bytes up to length or the first NUL; letter case folds.
   static U32 hashString(const char *text, U32 length);

   // Counters, for statistics and tests.
   static U32 getStringCount();
   static U32 getBucketCount();
   static U32 getSlotCount();
   static U32 getFreedBytes();
   static U32 getRefCount(U32 index);
   static U32 getHash(U32 index);

   // Layout of the table (defined with its code).
   struct Node;
   struct Table;

private:
   static Table &table();
   /// The live node of an index; null for index 0, a freed slot or an index past the table.
   static Node *liveNode(U32 index);
};

/// Handle of an interned string: cheap to copy and compare; equal handles mean equal text.
class StringTableEntry {
public:
   StringTableEntry() = default;
   /// Interns the text (case-sensitive unless the caller asks otherwise).
   StringTableEntry(const char *text, bool caseSensitive = true)
      : mIndex(StringTable::insert(text, caseSensitive))
   {
   }
   StringTableEntry(const std::string &text, bool caseSensitive = true)
      : mIndex(StringTable::insertN(text.c_str(), U32(text.size()), caseSensitive))
   {
   }
   StringTableEntry(const StringTableEntry &other) : mIndex(other.mIndex)
   {
      if(mIndex)
         StringTable::addRef(mIndex);
   }
   StringTableEntry(StringTableEntry &&other) noexcept : mIndex(other.mIndex) { other.mIndex = 0; }
   ~StringTableEntry()
   {
      if(mIndex)
         StringTable::release(mIndex);
   }

   /// Takes the new index and its reference first, then releases the old one.
   StringTableEntry &operator=(const StringTableEntry &other)
   {
      U32 old = mIndex;
      mIndex = other.mIndex;
      if(mIndex)
         StringTable::addRef(mIndex);
      if(old)
         StringTable::release(old);
      return *this;
   }
   StringTableEntry &operator=(StringTableEntry &&other) noexcept
   {
      if(this != &other) {
         U32 old = mIndex;
         mIndex = other.mIndex;
         other.mIndex = 0;
         if(old)
            StringTable::release(old);
      }
      return *this;
   }
   StringTableEntry &operator=(const char *text)
   {
      set(text);
      return *this;
   }

   void set(const char *text, bool caseSensitive = true)
   {
      U32 old = mIndex;
      mIndex = StringTable::insert(text, caseSensitive);
      if(old)
         StringTable::release(old);
   }
   void setFromIndex(U32 index)
   {
      U32 old = mIndex;
      mIndex = index;
      if(mIndex)
         StringTable::addRef(mIndex);
      if(old)
         StringTable::release(old);
   }

   const char *getString() const { return StringTable::getString(mIndex); }
   U32 getIndex() const { return mIndex; }
   bool isNull() const { return mIndex == 0; }
   bool isNotNull() const { return mIndex != 0; }
   explicit operator bool() const { return mIndex != 0; }

   bool operator==(const StringTableEntry &other) const { return mIndex == other.mIndex; }
   bool operator!=(const StringTableEntry &other) const { return mIndex != other.mIndex; }

private:
   U32 mIndex = 0;
};

/// A reference-counted string passed as a remote-call argument; null means no text.
class StringPtr {
public:
   StringPtr() = default;
   StringPtr(const char *text) { mBlock = makeBlock(text); }
   StringPtr(const std::string &text) { mBlock = makeBlock(text.c_str(), text.size()); }
   StringPtr(const StringPtr &other) : mBlock(other.mBlock)
   {
      if(mBlock)
         mBlock->refCount++;
   }
   StringPtr(StringPtr &&other) noexcept : mBlock(other.mBlock) { other.mBlock = nullptr; }
   ~StringPtr() { drop(mBlock); }

   StringPtr &operator=(const StringPtr &other)
   {
      Block *old = mBlock;
      mBlock = other.mBlock;
      if(mBlock)
         mBlock->refCount++;
      drop(old);
      return *this;
   }
   StringPtr &operator=(StringPtr &&other) noexcept
   {
      if(this != &other) {
         Block *old = mBlock;
         mBlock = other.mBlock;
         other.mBlock = nullptr;
         drop(old);
      }
      return *this;
   }
   /// Replaces the block with a new one holding a copy of the text.
   StringPtr &operator=(const char *text)
   {
      Block *old = mBlock;
      mBlock = makeBlock(text);
      drop(old);
      return *this;
   }

   /// The text, or "" for null.
   const char *getString() const { return mBlock ? mBlock->text() : ""; }
   operator const char *() const { return getString(); }
   bool isNull() const { return mBlock == nullptr; }
   S32 getRefCount() const { return mBlock ? mBlock->refCount : 0; }

private:
   // The count and then, in the same allocation, the characters and a NUL.
   struct Block {
      S32 refCount;
      char *text() { return reinterpret_cast<char *>(this) + sizeof(Block); }
      const char *text() const { return reinterpret_cast<const char *>(this) + sizeof(Block); }
   };
   static Block *makeBlock(const char *text);
   static Block *makeBlock(const char *text, std::size_t length);
   static void drop(Block *block);

   Block *mBlock = nullptr;
};

}  // namespace Wexor
