// The reader and writer of every packet of the game protocol: values packed at bit granularity,
// least significant bit first (bit n of the stream is bit n mod 8 of byte n / 8), with widths
// chosen by the caller. Strings are Huffman-coded and share a prefix with the previous string of
// the same stream. Nothing is allocated per value.
#pragma once

#include "net/ByteBuffer.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <bit>
#include <cstring>

namespace Wexor {

class BitStream;
class SymmetricCipher;

/// What a bit stream writes string-table entries through when a connection translates strings:
/// the connection's string cache implements it and is attached with BitStream::setStringTable.
class StringEntryTranslator {
public:
   virtual ~StringEntryTranslator() = default;
   virtual void writeEntry(BitStream *stream, const StringTableEntry &string) = 0;
   virtual StringTableEntry readEntry(BitStream *stream) = 0;
};

static_assert(std::endian::native == std::endian::little, "the bit writer packs words little-endian");

class BitStream : public ByteBuffer {
public:
   enum {
      DefaultBufferSize = 1500,  // bytes of an own buffer
      MaxStringLength = 255,
      StringBufferSize = 256,     // a string read needs a buffer this large
      MaxBufferWriteSize = 1023,  // largest ByteBuffer that writeBuffer sends (10-bit length)
   };

   /// An own buffer of 1500 bytes, readable and writable.
   BitStream();
   /// Over caller data with a readable and a writable size in bytes.
   BitStream(U8 *data, U32 readSize, U32 writeSize);
   /// Over caller data with one size for both.
   BitStream(U8 *data, U32 size);
   BitStream(const BitStream &) = delete;
   BitStream &operator=(const BitStream &) = delete;

   /// Position 0, error flag cleared, remembered string emptied, string table detached.
   void reset();
   /// The readable and writable limits in bytes (never beyond a borrowed buffer; an own buffer
   /// grows to hold them).
   void setMaxSizes(U32 readBytes, U32 writeBytes);
   void setMaxBitSizes(U32 readBits, U32 writeBits);

   U32 getBitPosition() const { return mBitNum; }
   /// Moves the position (within the buffer).
   void setBitPosition(U32 bitPosition);
   /// Bytes holding the bits up to the position: ceil(position / 8).
   U32 getBytePosition() const { return (mBitNum + 7) >> 3; }
   U32 getMaxReadBitPosition() const { return mMaxReadBitNum; }
   U32 getMaxWriteBitPosition() const { return mMaxWriteBitNum; }
   U32 getBitSpaceAvailable() const { return mMaxWriteBitNum > mBitNum ? mMaxWriteBitNum - mBitNum : 0; }
   U32 getReadBitsLeft() const { return mMaxReadBitNum > mBitNum ? mMaxReadBitNum - mBitNum : 0; }
   /// Writes zero bits up to the next byte boundary.
   bool zeroToByteBoundary();
   /// Advances the position to the next byte boundary (reading side).
   void alignToByteBoundary();

   /// False once a read or write failed; stays so until reset.
   bool isValid() const { return !mError; }
   void setError() { mError = true; }

   /// Copies bitCount bits; 0 bits always succeeds.
   bool writeBits(U32 bitCount, const void *bytes);
   bool readBits(U32 bitCount, void *bytes);

   /// Returns the value written (false when nothing could be written).
   bool writeFlag(bool value)
   {
      // Away from the writable end (never beyond the buffer) the word of the position lies whole
      // within the buffer; the last 64 bits take the byte-wise path.
      if(mError || U64(mBitNum) + 64 > mMaxWriteBitNum)
         return writeFlagGrowing(value);
      // As putBits: the whole 8-byte word, so that the next write reads what this one stored.
      U32 word = wordOffset(mBitNum);
      U64 bits;
      std::memcpy(&bits, mData + word, 8);
      U64 bit = 1ull << (mBitNum & 63);
      bits = value ? (bits | bit) : (bits & ~bit);
      std::memcpy(mData + word, &bits, 8);
      mBitNum++;
      return value;
   }
   bool readFlag()
   {
      if(mError || mBitNum >= mMaxReadBitNum)
         return readFlagFailed();
      bool value = (mData[mBitNum >> 3] >> (mBitNum & 7)) & 1;
      mBitNum++;
      return value;
   }

   /// Unsigned, the low bitCount (1..32) bits.
   bool writeInt(U32 value, U32 bitCount)
   {
      // Away from the writable end the two words putBits may touch lie within the buffer.
      if(bitCount - 1 >= 32 || mError || U64(mBitNum) + 128 > mMaxWriteBitNum)
         return writeIntGrowing(value, bitCount);
      putBitsInside(mBitNum, value, bitCount);
      mBitNum += bitCount;
      return true;
   }
   U32 readInt(U32 bitCount)
   {
      if(bitCount - 1 >= 32 || mError || U64(mBitNum) + bitCount > mMaxReadBitNum)
         return readIntOutOfRange(bitCount);
      U32 value = U32(getBits(mBitNum, bitCount));
      mBitNum += bitCount;
      return value;
   }
   /// Unsigned, up to 64 bits.
   bool writeInt64(U64 value, U32 bitCount);
   U64 readInt64(U32 bitCount);
   /// Two's complement in bitCount bits, sign-extended when read.
   bool writeSignedInt(S32 value, U32 bitCount);
   S32 readSignedInt(U32 bitCount);
   /// value - min in ceil(log2(max - min + 1)) bits (none when min = max); not clamped.
   bool writeRangedU32(U32 value, U32 min, U32 max) { return writeInt(value - min, getRangeBitCount(max - min + 1)); }
   U32 readRangedU32(U32 min, U32 max);
   /// ceil(log2(range)) bits.
   bool writeEnum(U32 value, U32 range) { return writeInt(value, range <= 1 ? 0 : getRangeBitCount(range)); }
   U32 readEnum(U32 range);
   /// f in [0, 1] as the integer part of f * (2^bitCount - 1) + 0.5.
   bool writeUnitFloat(F32 f, U32 bitCount);
   F32 readUnitFloat(U32 bitCount);
   /// f in [-1, 1] as f * (2^(bitCount - 1) - 1) truncated toward zero, signed.
   bool writeSignedUnitFloat(F32 f, U32 bitCount);
   F32 readSignedUnitFloat(U32 bitCount);

   /// Bits needed for a ranged value: ceil(log2(range)); a range of 0 stands for 2^32.
   static U32 getRangeBitCount(U32 range)
   {
      if(range == 0)
         return 32;
      if(range <= 1)
         return 0;
      return 32 - U32(__builtin_clz(range - 1));
   }

   /// Remote-call argument forms: bool 1 bit, U8 8, U16 16, U32 and S32 32, F32 its 32 raw bits.
   bool write(bool value) { return writeFlag(value) || isValid(); }
   bool write(U8 value) { return writeInt(value, 8); }
   bool write(U16 value) { return writeInt(value, 16); }
   bool write(U32 value) { return writeInt(value, 32); }
   bool write(S32 value) { return writeInt(U32(value), 32); }
   bool write(F32 value);
   bool read(bool *value);
   bool read(U8 *value);
   bool read(U16 *value);
   bool read(U32 *value);
   bool read(S32 *value);
   bool read(F32 *value);

   /// Overwrites bits at an earlier position; the position stays.
   bool writeIntAt(U32 value, U32 bitCount, U32 bitPosition);

   /// Refused (nothing written, false) above 1023 bytes; else a 10-bit length and the bytes.
   bool writeBuffer(const ByteBuffer &buffer);
   /// A 10-bit length, then the bytes into the buffer (made owning and resized first).
   bool readBuffer(ByteBuffer &buffer);

   /// The id in the width the class registry computed for that group and type.
   bool writeClassId(U32 classId, U32 classType, U32 classGroup);
   /// The id, or -1 when it is not below the number of classes of that group and type.
   S32 readClassId(U32 classType, U32 classGroup);

   /// At most maxLength (up to 255) characters, sharing a prefix with the previous string of this
   /// stream; a null text is written as the empty string.
   bool writeString(const char *text, U32 maxLength = MaxStringLength);
   /// Reads into a buffer of 256 bytes; on failure the buffer holds "" and the error flag is set.
   bool readString(char buffer[StringBufferSize]);

   /// Through the attached string table when there is one, else as a plain string of at most 255
   /// characters, which the reader interns case-sensitively.
   bool writeStringTableEntry(const StringTableEntry &string);
   StringTableEntry readStringTableEntry();

   /// The writer's state at one point: position, error flag and the remembered string that the
   /// next string shares its prefix with. Restoring it takes back whole whatever was written after.
   /// Only the remembered string itself is kept (a writer never looks past its end), so that a
   /// mark per object update costs a few bytes, not the whole buffer.
   struct WriteMark {
      U32 bitPosition = 0;
      bool error = false;
      U32 stringBytes = 0;  // the remembered string with its terminator
      char stringBuffer[StringBufferSize];
   };
   void getWriteMark(WriteMark *mark) const
   {
      mark->bitPosition = mBitNum;
      mark->error = mError;
      mark->stringBytes = mStringLength + 1;
      // A short string (the usual case: a name) goes in one fixed-size copy; the bytes past its
      // terminator are never read back.
      if(mark->stringBytes <= ShortStringCopy)
         std::memcpy(mark->stringBuffer, mStringBuffer, ShortStringCopy);
      else
         std::memcpy(mark->stringBuffer, mStringBuffer, mark->stringBytes);
   }
   void restoreWriteMark(const WriteMark &mark)
   {
      mBitNum = mark.bitPosition;
      mError = mark.error;
      std::memcpy(mStringBuffer, mark.stringBuffer, mark.stringBytes);
      mStringLength = mark.stringBytes - 1;
   }

   void setStringTable(StringEntryTranslator *table) { mStringTable = table; }
   StringEntryTranslator *getStringTable() const { return mStringTable; }

   /// Pads to a byte boundary, appends the first hashBytes bytes of the SHA-256 of every byte
   /// written so far, then encrypts every byte from startByte to the end in place.
   bool hashAndEncrypt(U32 hashBytes, U32 startByte, SymmetricCipher *cipher);
   /// Decrypts the readable bytes from startByte in place and checks the trailing hash; on a match
   /// the readable size shrinks by hashBytes. Fails (decrypting nothing) on a packet too short.
   bool decryptAndCheckHash(U32 hashBytes, U32 startByte, SymmetricCipher *cipher);

protected:
   /// Makes room for bitCount more bits at the position: grows an own buffer, else sets the error.
   bool reserveWrite(U32 bitCount);
   /// The byte offset of the 8-byte word of the buffer that holds the bit: the writer reads and
   /// stores whole words at multiples of 8 bytes from the buffer's start.
   static U32 wordOffset(U32 bitPosition) { return (bitPosition >> 6) << 3; }
   /// Raw bit access within the buffer (no limit checks); bitCount at most 32.
   void putBits(U32 bitPosition, U64 value, U32 bitCount)
   {
      if(wordOffset(bitPosition) + 16 > mSize)
         putBitsNearEnd(bitPosition, value, bitCount);
      else
         putBitsInside(bitPosition, value, bitCount);
   }
   /// putBits where the word of the position and the next one lie within the buffer.
   void putBitsInside(U32 bitPosition, U64 value, U32 bitCount)
   {
      U32 word = wordOffset(bitPosition);
      // Bit n of the stream is bit n mod 8 of byte n / 8: on this (little-endian) machine a
      // 64-bit word holds the bits in stream order. Writes go to whole words at fixed places (the
      // word of the position, and the next one when the bits reach into it), so a write reads
      // back the very word the write before stored, which the processor hands over from the
      // store; a word read at the position's own byte overlaps the last store at another address
      // and waits for it to reach the cache.
      U32 shift = bitPosition & 63;
      U64 bits = value & ((1ull << bitCount) - 1);
      U64 low;
      std::memcpy(&low, mData + word, 8);
      low = (low & ~(((1ull << bitCount) - 1) << shift)) | (bits << shift);
      std::memcpy(mData + word, &low, 8);
      if(shift + bitCount > 64) {
         U64 highMask = (1ull << (shift + bitCount - 64)) - 1;
         U64 high;
         std::memcpy(&high, mData + word + 8, 8);
         high = (high & ~highMask) | (bits >> (64 - shift));
         std::memcpy(mData + word + 8, &high, 8);
      }
   }
   void putBitsNearEnd(U32 bitPosition, U64 value, U32 bitCount);
   bool writeFlagGrowing(bool value);
   bool writeIntGrowing(U32 value, U32 bitCount);
   /// readFlag past the readable limit or after an error: sets the error flag.
   bool readFlagFailed();
   /// readInt of 0 or more than 32 bits, past the readable limit or after an error.
   U32 readIntOutOfRange(U32 bitCount);
   /// Raw bit access within the buffer (no limit checks); bitCount at most 32.
   U64 getBits(U32 bitPosition, U32 bitCount) const
   {
      U32 byte = bitPosition >> 3;
      if(byte + 8 > mSize)
         return getBitsNearEnd(bitPosition, bitCount);
      // As putBits: a 64-bit word read at the byte holds the bits in stream order.
      U64 word;
      std::memcpy(&word, mData + byte, 8);
      return (word >> (bitPosition & 7)) & ((1ull << bitCount) - 1);
   }
   U64 getBitsNearEnd(U32 bitPosition, U32 bitCount) const;

   U32 mBitNum = 0;
   bool mError = false;
   U32 mMaxReadBitNum = 0;
   U32 mMaxWriteBitNum = 0;
   StringEntryTranslator *mStringTable = nullptr;
   /// The remembered string's length: strnlen(mStringBuffer, MaxStringLength), kept by every
   /// change of the string so that a write mark need not measure it.
   U32 mStringLength = 0;
   char mStringBuffer[StringBufferSize];

private:
   enum { ShortStringCopy = 16 };
};

/// A bit stream over one datagram: an own array of 1500 bytes.
class PacketStream : public BitStream {
public:
   enum { MaxPacketSize = 1500 };

   /// Readable size in bytes as given; writable 1500 bytes.
   explicit PacketStream(U32 readSize = 0);

   /// After a datagram of `length` bytes was received into the packet buffer: the readable size
   /// becomes its length (at most 1500) and the stream is reset. The network interface sends and
   /// receives packet streams.
   void setReceivedLength(U32 length);

   U8 *getPacketBuffer() { return mPacketBuffer; }

private:
   alignas(8) U8 mPacketBuffer[MaxPacketSize];  // the writer's words lie within cache lines
};

}  // namespace Wexor
