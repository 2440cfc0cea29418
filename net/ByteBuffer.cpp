/*
 * Manages a counted byte block whose ownership flag decides what may happen to it: owned memory
 * comes from the C heap and is grown with realloc and released with free, while borrowed memory is
 * neither grown nor freed here. Growth goes through resize, which append builds on, and
 * makeOwnCopy turns a borrower into an owner. CRC-32 and base64 read the bytes without changing
 * them.
 */
#include "net/ByteBuffer.h"

#include <tomcrypt.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace Wexor {

ByteBuffer::ByteBuffer() = default;

ByteBuffer::ByteBuffer(U32 size) : mSize(size), mOwnsMemory(true)
{
   // Size 0 allocates nothing and leaves mData null. The buffer still counts as owning, so resize
   // can grow it later: realloc on null acts as malloc.
   if(size) {
      mData = static_cast<U8 *>(std::calloc(size, 1));
      if(!mData)
         throw std::bad_alloc();
   }
}

ByteBuffer::ByteBuffer(U8 *data, U32 size) : mData(data), mSize(size), mOwnsMemory(false) {}

ByteBuffer::ByteBuffer(const ByteBuffer &other)
   : Object(other), mData(other.mData), mSize(other.mSize), mOwnsMemory(false)
{
}

ByteBuffer::~ByteBuffer()
{
   if(mOwnsMemory)
      std::free(mData);
}

void ByteBuffer::setBorrowed(U8 *data, U32 size)
{
   if(mOwnsMemory)
      std::free(mData);
   mData = data;
   mSize = size;
   mOwnsMemory = false;
}

bool ByteBuffer::resize(U32 newSize)
{
   if(newSize <= mSize) {
      mSize = newSize;
      return false;
   }
   if(!mOwnsMemory)
      return false;
   // mData keeps the old pointer until realloc succeeds, because a failed realloc leaves the old
   // block allocated and the destructor must still free it.
   U8 *grown = static_cast<U8 *>(std::realloc(mData, newSize));
   if(!grown)
      throw std::bad_alloc();
   std::memset(grown + mSize, 0, newSize - mSize);
   mData = grown;
   mSize = newSize;
   return true;
}

bool ByteBuffer::append(const U8 *bytes, U32 length)
{
   U32 oldSize = mSize;
   if(U64(oldSize) + length > 0xFFFFFFFFull)
      return false;
   // Copying from our own memory must survive the re-allocation.
   bool fromSelf = mData && bytes >= mData && bytes < mData + oldSize;
   // An offset stays meaningful when realloc moves the block; the source pointer would not.
   std::size_t offset = fromSelf ? std::size_t(bytes - mData) : 0;
   if(!resize(oldSize + length))
      return false;
   std::memmove(mData + oldSize, fromSelf ? mData + offset : bytes, length);
   return true;
}

void ByteBuffer::makeOwnCopy()
{
   if(mOwnsMemory)
      return;
   U8 *copy = nullptr;
   if(mSize) {
      copy = static_cast<U8 *>(std::malloc(mSize));
      if(!copy)
         throw std::bad_alloc();
      std::memcpy(copy, mData, mSize);
   }
   mData = copy;
   mOwnsMemory = true;
}

namespace {
struct CrcTable {
   U32 entries[256];
   CrcTable()
   {
      for(U32 i = 0; i < 256; i++) {
         U32 value = i;
         // Eight shifts, one per bit of the index. For i = 0x80, seven shifts give 1 and the
         // eighth gives 0xEDB88320.
         for(int bit = 0; bit < 8; bit++)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
         entries[i] = value;
      }
   }
};
const CrcTable &crcTable()
{
   static const CrcTable table;  // built on first use
   return table;
}
}  // namespace

U32 ByteBuffer::crc32Step(const U8 *bytes, U32 length, U32 crc)
{
   const U32 *table = crcTable().entries;
   for(U32 i = 0; i < length; i++)
      crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
   return crc;
}

U32 ByteBuffer::calculateCRC(U32 start, U32 end, U32 crc) const
{
   if(start >= mSize)
      return 0;
   if(end > mSize)
      end = mSize;
   if(end <= start)
      return crc;
   return crc32Step(mData + start, end - start, crc);
}

RefPtr<ByteBuffer> ByteBuffer::encodeBase64() const
{
   // An upper bound: 3 bytes reserve 4 * 5 / 3 + 4 = 10, enough for 4 characters and the NUL.
   // base64_encode then sets outLength to the text length, 4, and the last resize trims the size
   // to 5.
   unsigned long outLength = 4 * ((unsigned long)(mSize) + 2) / 3 + 4;
   RefPtr<ByteBuffer> result = new ByteBuffer(U32(outLength));
   static const U8 empty = 0;
   if(base64_encode(mData ? mData : &empty, mSize, result->getBuffer(), &outLength) != CRYPT_OK) {
      result->resize(1);
      result->getBuffer()[0] = 0;
      return result;
   }
   result->getBuffer()[outLength] = 0;
   result->resize(U32(outLength) + 1);
   return result;
}

}  // namespace Wexor
