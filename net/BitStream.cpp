/*
 * Packs and unpacks values at bit granularity in a buffer that is either owned, and grows when
 * written past its limit, or borrowed, and fails there. Reads and writes share one position and
 * one error flag; after a failure the flag makes later transfers fail until reset, so a caller can
 * run a series of them and test isValid once at the end. The inline fast paths of the header hand
 * over to the functions here near a limit or on unusual widths. Strings also depend on the
 * previous string, so the reader must take them in the order they were written.
 */
#include "net/BitStream.h"

#include "net/Huffman.h"
#include "net/NetClassRep.h"

#include <cmath>
#include <cstring>

namespace Wexor {

BitStream::BitStream() : ByteBuffer(DefaultBufferSize)
{
   mMaxReadBitNum = mMaxWriteBitNum = DefaultBufferSize * 8;
   reset();
}

BitStream::BitStream(U8 *data, U32 readSize, U32 writeSize)
   : ByteBuffer(data, readSize > writeSize ? readSize : writeSize)
{
   setMaxSizes(readSize, writeSize);
   reset();
}

BitStream::BitStream(U8 *data, U32 size) : ByteBuffer(data, size)
{
   setMaxSizes(size, size);
   reset();
}

void BitStream::reset()
{
   mBitNum = 0;
   mError = false;
   mStringBuffer[0] = 0;
   mStringLength = 0;
   // A stream reused after reset needs its string table attached again.
   mStringTable = nullptr;
}

void BitStream::setMaxSizes(U32 readBytes, U32 writeBytes)
{
   U64 readBits = U64(readBytes) * 8;
   U64 writeBits = U64(writeBytes) * 8;
   // The largest multiple of 8 that fits in 32 bits, so a huge byte count is capped instead of
   // wrapping to a small limit.
   if(readBits > 0xFFFFFFF8ull)
      readBits = 0xFFFFFFF8ull;
   if(writeBits > 0xFFFFFFF8ull)
      writeBits = 0xFFFFFFF8ull;
   setMaxBitSizes(U32(readBits), U32(writeBits));
}

// Grows an owned buffer first and then caps both limits at the capacity; a borrowed buffer only
// gets the cap. A limit of 12001 bits needs 1501 bytes.
void BitStream::setMaxBitSizes(U32 readBits, U32 writeBits)
{
   U32 needed = (readBits > writeBits ? readBits : writeBits);
   U32 neededBytes = (needed >> 3) + ((needed & 7) ? 1 : 0);
   if(neededBytes > mSize && mOwnsMemory)
      resize(neededBytes);
   U32 capacity = mSize * 8;
   mMaxReadBitNum = readBits < capacity ? readBits : capacity;
   mMaxWriteBitNum = writeBits < capacity ? writeBits : capacity;
}

void BitStream::setBitPosition(U32 bitPosition)
{
   U32 capacity = mSize * 8;
   mBitNum = bitPosition < capacity ? bitPosition : capacity;
}

bool BitStream::zeroToByteBoundary()
{
   // At bit 13 this is 8 - 5 = 3 zero bits, up to bit 16; the outer mask turns the 8 of an aligned
   // position into 0.
   U32 rest = (8 - (mBitNum & 7)) & 7;
   return rest ? writeInt(0, rest) : isValid();
}

void BitStream::alignToByteBoundary()
{
   setBitPosition((mBitNum + 7) & ~7u);
}

// Raw access.

void BitStream::putBitsNearEnd(U32 bitPosition, U64 value, U32 bitCount)
{
   // bitCount <= 32, so the shifted value fits into 64 bits
   U8 *p = mData + (bitPosition >> 3);
   // For 6 bits at position 13 the shift is 5 and the mask 0x7E0, spread over 2 bytes: the top
   // three bits of the first and the low three of the second. Neighbouring bits are kept.
   U32 shift = bitPosition & 7;
   U64 mask = ((bitCount >= 64) ? ~0ull : ((1ull << bitCount) - 1)) << shift;
   U64 bits = (value << shift) & mask;
   U32 bytes = (shift + bitCount + 7) >> 3;
   for(U32 i = 0; i < bytes; i++) {
      U8 m = U8(mask >> (8 * i));
      p[i] = U8((p[i] & ~m) | (U8(bits >> (8 * i)) & m));
   }
}

U64 BitStream::getBitsNearEnd(U32 bitPosition, U32 bitCount) const
{
   // Touches only the bytes that hold the wanted bits, where the 8-byte load of getBits would run
   // past the buffer.
   const U8 *p = mData + (bitPosition >> 3);
   U32 shift = bitPosition & 7;
   U32 bytes = (shift + bitCount + 7) >> 3;
   U64 value = 0;
   for(U32 i = 0; i < bytes; i++)
      value |= U64(p[i]) << (8 * i);
   value >>= shift;
   return bitCount >= 64 ? value : value & ((1ull << bitCount) - 1);
}

bool BitStream::reserveWrite(U32 bitCount)
{
   if(mError)
      return false;
   // Summed in 64 bits, so a position near the 32-bit limit cannot wrap and pass the test.
   U64 end = U64(mBitNum) + bitCount;
   if(end <= mMaxWriteBitNum)
      return true;
   if(!mOwnsMemory || end > 0xFFFF0000ull) {
      mError = true;
      return false;
   }
   // Adds spare room so that small writes do not resize each time. One more byte at 12000 bits
   // gives 1501 + 1500 = 3001 bytes. The bound on end above keeps newSize * 8 within 32 bits.
   U32 newSize = U32((end + 7) >> 3) + DefaultBufferSize;
   resize(newSize);
   mMaxReadBitNum = mMaxWriteBitNum = newSize * 8;
   return true;
}

// Bits and integers.

bool BitStream::writeBits(U32 bitCount, const void *bytes)
{
   if(bitCount == 0)
      return !mError;
   if(!reserveWrite(bitCount))
      return false;
   const U8 *src = static_cast<const U8 *>(bytes);
   // On a byte boundary whole bytes are copied and the rest follows from the low bits of the next
   // source byte: 20 bits are 2 bytes and 4 bits.
   if((mBitNum & 7) == 0) {
      U32 whole = bitCount >> 3;
      std::memcpy(mData + (mBitNum >> 3), src, whole);
      mBitNum += whole * 8;
      U32 rest = bitCount & 7;
      if(rest) {
         putBits(mBitNum, src[whole], rest);
         mBitNum += rest;
      }
      return true;
   }
   // Off a boundary the data goes in pieces of at most 32 bits, the most putBits takes; 40 bits
   // become 32 and 8.
   U32 offset = 0;
   while(bitCount) {
      U32 chunk = bitCount > 32 ? 32 : bitCount;
      U32 chunkBytes = (chunk + 7) >> 3;
      U64 value = 0;
      for(U32 i = 0; i < chunkBytes; i++)
         value |= U64(src[offset + i]) << (8 * i);
      putBits(mBitNum, value, chunk);
      mBitNum += chunk;
      offset += chunkBytes;
      bitCount -= chunk;
   }
   return true;
}

bool BitStream::readBits(U32 bitCount, void *bytes)
{
   if(bitCount == 0)
      return !mError;
   // All or nothing: a read that does not fit leaves the position and the destination alone.
   if(mError || U64(mBitNum) + bitCount > mMaxReadBitNum) {
      mError = true;
      return false;
   }
   U8 *dst = static_cast<U8 *>(bytes);
   if((mBitNum & 7) == 0) {
      U32 whole = bitCount >> 3;
      std::memcpy(dst, mData + (mBitNum >> 3), whole);
      mBitNum += whole * 8;
      U32 rest = bitCount & 7;
      if(rest) {
         dst[whole] = U8(getBits(mBitNum, rest));
         mBitNum += rest;
      }
      return true;
   }
   U32 offset = 0;
   while(bitCount) {
      U32 chunk = bitCount > 32 ? 32 : bitCount;
      U32 chunkBytes = (chunk + 7) >> 3;
      U64 value = getBits(mBitNum, chunk);
      for(U32 i = 0; i < chunkBytes; i++)
         dst[offset + i] = U8(value >> (8 * i));
      mBitNum += chunk;
      offset += chunkBytes;
      bitCount -= chunk;
   }
   return true;
}

// Returns the flag, not success, so that callers can write and branch in one expression. A false
// result may be a false flag or a failure; isValid tells them apart.
bool BitStream::writeFlagGrowing(bool value)
{
   if(!reserveWrite(1))
      return false;
   U8 &byte = mData[mBitNum >> 3];
   U8 bit = U8(1u << (mBitNum & 7));
   byte = value ? U8(byte | bit) : U8(byte & ~bit);
   mBitNum++;
   return value;
}

bool BitStream::readFlagFailed()
{
   mError = true;
   return false;
}

bool BitStream::writeIntGrowing(U32 value, U32 bitCount)
{
   if(bitCount == 0)
      return !mError;
   if(bitCount > 32)
      bitCount = 32;
   if(!reserveWrite(bitCount))
      return false;
   putBits(mBitNum, value, bitCount);
   mBitNum += bitCount;
   return true;
}

U32 BitStream::readIntOutOfRange(U32 bitCount)
{
   if(bitCount == 0)
      return 0;
   if(bitCount > 32)
      bitCount = 32;
   if(mError || U64(mBitNum) + bitCount > mMaxReadBitNum) {
      mError = true;
      return 0;
   }
   U32 value = U32(getBits(mBitNum, bitCount));
   mBitNum += bitCount;
   return value;
}

bool BitStream::writeInt64(U64 value, U32 bitCount)
{
   if(bitCount > 64)
      bitCount = 64;
   if(bitCount <= 32)
      return writeInt(U32(value), bitCount);
   // Room for both halves is reserved up front, so the low 32 bits are never written without the
   // high ones.
   if(!reserveWrite(bitCount))
      return false;
   writeInt(U32(value), 32);
   return writeInt(U32(value >> 32), bitCount - 32);
}

U64 BitStream::readInt64(U32 bitCount)
{
   if(bitCount > 64)
      bitCount = 64;
   if(bitCount <= 32)
      return readInt(bitCount);
   if(mError || U64(mBitNum) + bitCount > mMaxReadBitNum) {
      mError = true;
      return 0;
   }
   U64 low = readInt(32);
   U64 high = readInt(bitCount - 32);
   return low | (high << 32);
}

bool BitStream::writeSignedInt(S32 value, U32 bitCount)
{
   return writeInt(U32(value), bitCount);
}

S32 BitStream::readSignedInt(U32 bitCount)
{
   if(bitCount == 0)
      return 0;
   if(bitCount > 32)
      bitCount = 32;
   U32 value = readInt(bitCount);
   // Copies the sign bit into the unused upper bits: 4 bits holding 13 (binary 1101) become -3. A
   // full 32-bit value needs none, and shifting by 32 would be undefined.
   if(bitCount < 32 && (value >> (bitCount - 1)) & 1)
      value |= ~((1u << bitCount) - 1);
   return S32(value);
}

U32 BitStream::readRangedU32(U32 min, U32 max)
{
   // For 10 to 14 the range is 5, which takes 3 bits; a raw 4 reads as 14. A full 32-bit span
   // makes the sum wrap to 0, which getRangeBitCount takes as 32 bits.
   return readInt(getRangeBitCount(max - min + 1)) + min;
}

U32 BitStream::readEnum(U32 range)
{
   return readInt(range <= 1 ? 0 : getRangeBitCount(range));
}

bool BitStream::writeUnitFloat(F32 f, U32 bitCount)
{
   if(bitCount == 0)
      return !mError;
   if(bitCount > 32)
      bitCount = 32;
   F64 steps = F64((1ull << bitCount) - 1);
   F64 value = F64(f);
   if(!(value > 0))  // also NaN
      value = 0;
   if(value > 1)
      value = 1;
   // The added 0.5 rounds to the nearest step: 0.5 in 8 bits is 127.5 + 0.5 = 128, read back as
   // 128 / 255, about 0.502.
   return writeInt(U32(value * steps + 0.5), bitCount);
}

F32 BitStream::readUnitFloat(U32 bitCount)
{
   if(bitCount == 0)
      return 0;
   if(bitCount > 32)
      bitCount = 32;
   F64 steps = F64((1ull << bitCount) - 1);
   return F32(F64(readInt(bitCount)) / steps);
}

bool BitStream::writeSignedUnitFloat(F32 f, U32 bitCount)
{
   if(bitCount == 0)
      return !mError;
   if(bitCount > 32)
      bitCount = 32;
   F64 steps = F64((1ull << (bitCount - 1)) - 1);
   F64 value = F64(f);
   // NaN passes both range tests below, and converting it to an integer is undefined.
   if(std::isnan(value))
      value = 0;
   if(value > 1)
      value = 1;
   if(value < -1)
      value = -1;
   // In 8 bits there are 127 steps each way: 0.5 gives 63.5, cut to 63, and -1 gives -127.
   return writeSignedInt(S32(value * steps), bitCount);
}

F32 BitStream::readSignedUnitFloat(U32 bitCount)
{
   if(bitCount == 0)
      return 0;
   if(bitCount > 32)
      bitCount = 32;
   F64 steps = F64((1ull << (bitCount - 1)) - 1);
   S32 value = readSignedInt(bitCount);
   // A single bit leaves no steps, so this avoids dividing by zero.
   if(steps == 0)
      return 0;
   return F32(F64(value) / steps);
}

bool BitStream::write(F32 value)
{
   U32 bits;
   std::memcpy(&bits, &value, 4);
   return writeInt(bits, 32);
}

bool BitStream::read(bool *value)
{
   *value = readFlag();
   return !mError;
}

bool BitStream::read(U8 *value)
{
   *value = U8(readInt(8));
   return !mError;
}

bool BitStream::read(U16 *value)
{
   *value = U16(readInt(16));
   return !mError;
}

bool BitStream::read(U32 *value)
{
   *value = readInt(32);
   return !mError;
}

bool BitStream::read(S32 *value)
{
   *value = S32(readInt(32));
   return !mError;
}

bool BitStream::read(F32 *value)
{
   U32 bits = readInt(32);
   std::memcpy(value, &bits, 4);
   return !mError;
}

// Fills in a value at a place written earlier, such as a count known only afterwards. It never
// grows the buffer, and the bits must lie below the writable limit.
bool BitStream::writeIntAt(U32 value, U32 bitCount, U32 bitPosition)
{
   if(mError)
      return false;
   if(bitCount == 0)
      return true;
   if(bitCount > 32)
      bitCount = 32;
   if(U64(bitPosition) + bitCount > mMaxWriteBitNum) {
      mError = true;
      return false;
   }
   putBits(bitPosition, value, bitCount);
   return true;
}

// Buffers and class ids.

bool BitStream::writeBuffer(const ByteBuffer &buffer)
{
   U32 size = buffer.getBufferSize();
   // The refusal does not set the error flag, so the caller has to look at the result.
   if(size > MaxBufferWriteSize)
      return false;
   writeInt(size, 10);
   return writeBits(size * 8, buffer.getBuffer());
}

bool BitStream::readBuffer(ByteBuffer &buffer)
{
   U32 size = readInt(10);
   if(mError)
      return false;
   // The length comes from the wire: the bytes must be there before any memory is reserved.
   if(U64(size) * 8 > getReadBitsLeft()) {
      mError = true;
      return false;
   }
   // The buffer may borrow its memory, which must not be resized or overwritten here.
   buffer.makeOwnCopy();
   buffer.resize(size);
   return readBits(size * 8, buffer.getBuffer());
}

bool BitStream::writeClassId(U32 classId, U32 classType, U32 classGroup)
{
   if(classType >= NetClassTypeCount || classGroup >= NetClassGroupCount ||
      classId >= NetClassRep::getNetClassCount(classGroup, classType)) {
      mError = true;
      return false;
   }
   return writeInt(classId, NetClassRep::getNetClassBitSize(classGroup, classType));
}

S32 BitStream::readClassId(U32 classType, U32 classGroup)
{
   if(classType >= NetClassTypeCount || classGroup >= NetClassGroupCount)
      return -1;
   U32 id = readInt(NetClassRep::getNetClassBitSize(classGroup, classType));
   // An unknown id gives -1 but leaves the stream valid, so callers must test the result itself.
   if(mError || id >= NetClassRep::getNetClassCount(classGroup, classType))
      return -1;
   return S32(id);
}

// Strings.

bool BitStream::writeString(const char *text, U32 maxLength)
{
   if(maxLength > MaxStringLength)
      maxLength = MaxStringLength;
   if(!text)
      text = "";
   // Counted against the old remembered string, before it is replaced below. After "player10", the
   // text "player12" shares 7 characters, so only "2" is coded.
   U32 shared = 0;
   while(shared < maxLength && text[shared] && text[shared] == mStringBuffer[shared])
      shared++;
   U32 length = U32(strnlen(text, maxLength));
   // memmove, because the text may point into the remembered buffer itself.
   std::memmove(mStringBuffer, text, length);
   mStringBuffer[length] = 0;
   mStringLength = length;

   if(writeFlag(shared > 2)) {
      writeInt(shared, 8);
      return HuffmanStringCoder::writeString(*this, mStringBuffer + shared, maxLength - shared);
   }
   return HuffmanStringCoder::writeString(*this, mStringBuffer, maxLength);
}

bool BitStream::readString(char buffer[StringBufferSize])
{
   buffer[0] = 0;
   if(readFlag()) {
      // Eight bits hold at most 255, so the kept prefix and the room left for the rest stay within
      // the buffer.
      U32 kept = readInt(8);
      if(mError)
         return false;
      bool read = HuffmanStringCoder::readString(*this, mStringBuffer + kept, MaxStringLength - kept);
      if(!read)
         mStringBuffer[kept] = 0;
      mStringLength = U32(strnlen(mStringBuffer, MaxStringLength));
      if(!read)
         return false;
      // Copies the full 256 bytes whatever the length, so the caller's buffer must really be that
      // large.
      std::memcpy(buffer, mStringBuffer, StringBufferSize);
      buffer[MaxStringLength] = 0;
      return true;
   }
   if(mError)
      return false;
   if(!HuffmanStringCoder::readString(*this, buffer, MaxStringLength))
      return false;
   mStringLength = U32(strnlen(buffer, MaxStringLength));
   // The reader must remember just what the writer does, or the next shared prefix would be
   // rebuilt from the wrong characters.
   std::memcpy(mStringBuffer, buffer, mStringLength + 1);
   return true;
}

bool BitStream::writeStringTableEntry(const StringTableEntry &string)
{
   // The translator defines its own format, so both ends must have one attached or neither.
   if(mStringTable) {
      mStringTable->writeEntry(this, string);
      return isValid();
   }
   return writeString(string.getString(), MaxStringLength);
}

StringTableEntry BitStream::readStringTableEntry()
{
   if(mStringTable)
      return mStringTable->readEntry(this);
   char buffer[StringBufferSize];
   if(!readString(buffer))
      return StringTableEntry();
   return StringTableEntry(buffer, true);
}

// Packet streams.

PacketStream::PacketStream(U32 readSize)
   : BitStream(mPacketBuffer, readSize > MaxPacketSize ? U32(MaxPacketSize) : readSize, MaxPacketSize)
{
}

// The received bytes stay in place; only the limits, the position and the remembered state change.
// An overlong length is cut to the packet size.
void PacketStream::setReceivedLength(U32 length)
{
   setMaxSizes(length > MaxPacketSize ? U32(MaxPacketSize) : length, MaxPacketSize);
   reset();
}

}  // namespace Wexor
