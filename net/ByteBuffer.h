// A counted byte array that owns its memory or borrows the caller's, with CRC-32 and base64.
#pragma once

#include "net/Object.h"
#include "net/Types.h"

namespace Wexor {

class ByteBuffer : public Object {
public:
   /// An empty owning buffer.
   ByteBuffer();
   /// Allocates and owns size bytes (zeroed).
   explicit ByteBuffer(U32 size);
   /// Borrows the caller's memory: nothing is copied and nothing is freed.
   ByteBuffer(U8 *data, U32 size);
   /// Refers to the other buffer's bytes without owning them (a fresh count, no copy). Such a
   /// borrowing copy must not outlive the other buffer: whoever keeps it calls makeOwnCopy.
   ByteBuffer(const ByteBuffer &other);
   ByteBuffer &operator=(const ByteBuffer &) = delete;
   ~ByteBuffer() override;

   /// A size not above the current one only lowers the size and returns false; a larger size
   /// re-allocates an owned buffer (contents kept, new bytes zeroed) and returns true; a borrowed
   /// buffer cannot grow and returns false.
   bool resize(U32 newSize);
   /// Resizes to size + length and copies the bytes to the end; false when the buffer cannot grow
   /// (so also for length 0).
   bool append(const U8 *bytes, U32 length);
   /// A borrowing buffer copies its bytes into memory of its own and becomes the owner.
   void makeOwnCopy();

   /// The reflected CRC-32 step (polynomial 0xEDB88320) over bytes start..min(end, size),
   /// starting from crc, without final inversion. A start at or past the size gives 0.
   U32 calculateCRC(U32 start, U32 end, U32 crc = 0xFFFFFFFFu) const;
   /// The same step over any bytes.
   static U32 crc32Step(const U8 *bytes, U32 length, U32 crc);

   /// A new buffer holding the base64 text of the bytes and a NUL (the size counts the NUL).
   RefPtr<ByteBuffer> encodeBase64() const;

   U8 *getBuffer() { return mData; }
   const U8 *getBuffer() const { return mData; }
   U32 getBufferSize() const { return mSize; }
   bool ownsMemory() const { return mOwnsMemory; }

protected:
   /// Points the buffer at borrowed memory (freeing owned memory first).
   void setBorrowed(U8 *data, U32 size);

   U8 *mData = nullptr;
   U32 mSize = 0;
   bool mOwnsMemory = true;
};

}  // namespace Wexor
