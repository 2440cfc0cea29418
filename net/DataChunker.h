// Two small allocators for many short-lived pieces: a block allocator whose pieces are freed only
// all at once, and a fixed-size record pool on top of it.
#pragma once

#include "net/Types.h"

#include <cstddef>
#include <new>
#include <utility>

namespace Wexor {

/// Hands out pieces from large blocks; pieces are never freed one by one.
class BlockAllocator {
public:
   /// Pieces are aligned for pointers (every size is raised to this multiple).
   static constexpr U32 Alignment = sizeof(void *) > 4 ? U32(sizeof(void *)) : 4u;

   explicit BlockAllocator(U32 blockSize = 16376);
   ~BlockAllocator();
   BlockAllocator(const BlockAllocator &) = delete;
   BlockAllocator &operator=(const BlockAllocator &) = delete;

   /// A piece of at least size bytes. When it does not fit into the current block a new block is
   /// started; a request larger than the block size gets a block of its own size.
   void *alloc(U32 size);
   /// Frees every block and starts over with one empty block.
   void freeBlocks();

   U32 getBlockSize() const { return mBlockSize; }
   /// Number of blocks held (for tests and statistics).
   U32 getBlockCount() const;

private:
   struct Block {
      Block *previous;
      U32 size;
      U32 used;
      // the data follows, aligned
   };
   static constexpr std::size_t HeaderSize = (sizeof(Block) + 15) & ~std::size_t(15);
   static U8 *blockData(Block *block) { return reinterpret_cast<U8 *>(block) + HeaderSize; }
   Block *newBlock(U32 size);

   Block *mCurrent = nullptr;
   U32 mBlockSize;
};

/// A pool of records of one type. Freed records go on a free list and are handed out again;
/// the memory itself is returned only when the pool dies.
template <class T>
class FixedSizeAllocator {
public:
   explicit FixedSizeAllocator(U32 blockSize) : mAllocator(blockSize) {}
   ~FixedSizeAllocator()
   {
      // Records still in use belong to their holders, which must free them before the pool dies.
   }
   FixedSizeAllocator(const FixedSizeAllocator &) = delete;
   FixedSizeAllocator &operator=(const FixedSizeAllocator &) = delete;

   /// A record from the free list, else from the block allocator; constructed with the arguments.
   template <class... Args>
   T *alloc(Args &&...args)
   {
      void *memory;
      if(mFreeList) {
         memory = mFreeList;
         mFreeList = mFreeList->next;
      } else
         memory = mAllocator.alloc(sizeof(Slot));
      mInUse++;
      return new(memory) T(std::forward<Args>(args)...);
   }

   /// Destroys what the record holds and puts it on the free list.
   void free(T *record)
   {
      if(!record)
         return;
      record->~T();
      Slot *slot = reinterpret_cast<Slot *>(record);
      slot->next = mFreeList;
      mFreeList = slot;
      mInUse--;
   }

   U32 getInUseCount() const { return mInUse; }

private:
   union Slot {
      Slot *next;
      alignas(T) unsigned char storage[sizeof(T)];
   };
   BlockAllocator mAllocator;
   Slot *mFreeList = nullptr;
   U32 mInUse = 0;
};

}  // namespace Wexor
