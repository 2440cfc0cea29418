// An 8-byte random value of the handshake.
#pragma once

#include "net/BitStream.h"
#include "net/Random.h"
#include "net/Types.h"

#include <cstring>

namespace Wexor {

struct Nonce {
   enum { NonceSize = 8 };
   U8 data[NonceSize] = {};
   bool valid = false;

   /// Fills the bytes from the random generator and marks the nonce valid.
   void generate()
   {
      randomBytes(data, NonceSize);
      valid = true;
   }
   void write(BitStream *stream) const { stream->writeBits(NonceSize * 8, data); }
   /// 64 bits; valid afterwards (the caller checks the stream).
   void read(BitStream *stream)
   {
      stream->readBits(NonceSize * 8, data);
      valid = true;
   }
   /// Both valid and the bytes equal.
   bool operator==(const Nonce &other) const
   {
      return valid && other.valid && std::memcmp(data, other.data, NonceSize) == 0;
   }
   /// Either invalid or the bytes differ.
   bool differs(const Nonce &other) const { return !(*this == other); }
};

}  // namespace Wexor
