// The fixed Huffman code of the protocol's strings. The code is built once from a table of 256
// byte frequencies that every peer shares (the codes themselves are never sent).
#pragma once

#include "net/Types.h"

namespace Wexor {

class BitStream;

class HuffmanStringCoder {
public:
   enum { MaxLength = 255 };

   /// Wire form: a flag (1 = Huffman codes, 0 = raw bytes), the length in 8 bits, then one code
   /// per character or the raw bytes. Codes min(strlen(text), limit) characters, with codes only
   /// when their total length is below 8 bits per character. A null text is flag 0 and length 0.
   static bool writeString(BitStream &stream, const char *text, U32 limit = MaxLength);
   /// Decodes into out (room for maxLength + 1 bytes, terminated). A length above maxLength, or a
   /// stream that ends inside a code, is a read error: out then holds "".
   static bool readString(BitStream &stream, char *out, U32 maxLength = MaxLength);

   /// The table of frequencies by byte value (weights before the + 1).
   static const U32 *getFrequencyTable();
   /// The code of a byte: its bits in walking order from bit 0, and its length.
   static U32 getCode(U8 symbol);
   static U32 getCodeLength(U8 symbol);
   /// Total code bits of the first length characters of text.
   static U32 getCodedBitCount(const char *text, U32 length);
};

}  // namespace Wexor
