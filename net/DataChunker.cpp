/*
 * Blocks form a list linked backwards from the current one, and pieces are cut from the current
 * block by moving its used count forward. No single piece can be given back: the destructor and
 * freeBlocks release whole blocks, which ends the life of their pieces.
 */
#include "net/DataChunker.h"

#include <cstdlib>

namespace Wexor {

BlockAllocator::BlockAllocator(U32 blockSize) : mBlockSize(blockSize ? blockSize : 1)
{
   mCurrent = newBlock(mBlockSize);
}

BlockAllocator::~BlockAllocator()
{
   while(mCurrent) {
      Block *previous = mCurrent->previous;
      std::free(mCurrent);
      mCurrent = previous;
   }
}

BlockAllocator::Block *BlockAllocator::newBlock(U32 size)
{
   void *memory = std::malloc(HeaderSize + size);
   if(!memory)
      throw std::bad_alloc();
   Block *block = static_cast<Block *>(memory);
   block->previous = nullptr;
   block->size = size;
   block->used = 0;
   return block;
}

void *BlockAllocator::alloc(U32 size)
{
   if(size == 0)
      size = 1;
   // With an alignment of 8, 13 bytes become (13 + 7) & ~7 = 16. The sum is made in 64 bits so
   // that a huge size cannot wrap to a small one.
   U64 rounded = (U64(size) + Alignment - 1) & ~U64(Alignment - 1);
   if(rounded > 0xFFFFFFF0ull)
      throw std::bad_alloc();
   size = U32(rounded);

   if(size > mBlockSize) {
      // A block of its own, kept behind the current one so the current block's room stays usable.
      Block *own = newBlock(size);
      own->used = size;
      own->previous = mCurrent->previous;
      mCurrent->previous = own;
      return blockData(own);
   }
   if(mCurrent->used + size > mCurrent->size) {
      Block *block = newBlock(mBlockSize);
      block->previous = mCurrent;
      mCurrent = block;
   }
   void *piece = blockData(mCurrent) + mCurrent->used;
   mCurrent->used += size;
   return piece;
}

void BlockAllocator::freeBlocks()
{
   while(mCurrent) {
      // The link lies inside the block, so it is read before the block is freed.
      Block *previous = mCurrent->previous;
      std::free(mCurrent);
      mCurrent = previous;
   }
   mCurrent = newBlock(mBlockSize);
}

U32 BlockAllocator::getBlockCount() const
{
   U32 count = 0;
   for(Block *walk = mCurrent; walk; walk = walk->previous)
      count++;
   return count;
}

}  // namespace Wexor
