/*
 * Turns a fixed table of byte weights into a Huffman code and uses it to write and read
 * length-prefixed strings on a bit stream. The first use of a code builds the tables: the weights
 * are merged into a tree, a walk from its root gives each byte its code, and a lookup table is
 * filled from the codes. writeString takes the codes, or raw bytes when codes would not be
 * shorter; readString decodes through the lookup table. Peers build their codes separately, so the
 * build must give the same result everywhere.
 */
#include "net/Huffman.h"

#include "net/BitStream.h"

#include <cstring>

namespace Wexor {

namespace {

const U32 FrequencyTable[256] = {
   // 0..31
   0, 0, 0, 0, 0, 0, 0, 0, 0, 329, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
   // 32..63
   2809, 68, 0, 27, 0, 58, 3, 62, 4, 7, 0, 0, 15, 65, 554, 3, 394, 404, 189, 117, 30, 51, 27, 15, 34,
   32, 80, 1, 142, 3, 142, 39,
   // 64..95
   0, 144, 125, 44, 122, 275, 70, 135, 61, 127, 8, 12, 113, 246, 122, 36, 185, 1, 149, 309, 335, 12,
   11, 14, 54, 151, 0, 0, 2, 0, 0, 211,
   // 96..127
   0, 2090, 344, 736, 993, 2872, 701, 605, 646, 1552, 328, 305, 1240, 735, 1533, 1713, 562, 3, 1775,
   1149, 1469, 979, 407, 553, 59, 279, 31, 0, 0, 0, 68, 0,
   // 128..255 are all 0
};

// Must not be below the longest code: a longer one gets no table entry, so writeString would send
// it but readString would refuse it. Each extra bit doubles both lookup arrays.
constexpr U32 PeekBits = 16;  // the table's longest code has 15 bits

struct Code {
   U32 bits;
   U32 length;
};

struct HuffmanTables {
   Code codes[256];
   // Decoding by lookup: for every PeekBits-bit window (first stream bit in bit 0), the symbol
   // whose code starts the window and the code's length.
   U8 symbolOf[1 << PeekBits];
   U8 lengthOf[1 << PeekBits];

   HuffmanTables()
   {
      // Tree nodes: 0..255 leaves, 256.. inner nodes.
      struct Node {
         U32 weight;
         S32 child[2];
      };
      Node nodes[511];
      S32 list[256];
      U32 listCount = 256;
      for(U32 i = 0; i < 256; i++) {
         // The + 1 gives even a byte of frequency 0 a real weight, so it ends up with a code like
         // the others.
         nodes[i].weight = FrequencyTable[i] + 1;
         nodes[i].child[0] = nodes[i].child[1] = -1;
         list[i] = S32(i);
      }
      U32 nodeCount = 256;
      while(listCount > 1) {
         // Both searches compare with a strict <, so among equal weights the earlier slot wins.
         // Another tie rule would give other codes, which peers could not read.
         U32 lowest = 0;
         for(U32 i = 1; i < listCount; i++)
            if(nodes[list[i]].weight < nodes[list[lowest]].weight)
               lowest = i;
         U32 second = lowest == 0 ? 1 : 0;
         for(U32 i = 0; i < listCount; i++)
            if(i != lowest && nodes[list[i]].weight < nodes[list[second]].weight)
               second = i;
         Node &merged = nodes[nodeCount];
         merged.weight = nodes[list[lowest]].weight + nodes[list[second]].weight;
         merged.child[0] = list[lowest];
         merged.child[1] = list[second];
         // Slot order decides later ties, so this placement is part of the code too. In the first
         // round bytes 0 and 1, both of weight 1, become node 256 of weight 2 in slot 0, and byte
         // 255 moves to slot 1.
         U32 low = lowest < second ? lowest : second;
         U32 high = lowest < second ? second : lowest;
         list[low] = S32(nodeCount);
         list[high] = list[listCount - 1];
         listCount--;
         nodeCount++;
      }

      // Walk from the root: the first child adds bit 0, the second bit 1.
      struct Step {
         S32 node;
         U32 bits;
         U32 depth;
      };
      Step stack[512];
      U32 top = 0;
      stack[top++] = {list[0], 0, 0};
      while(top) {
         Step step = stack[--top];
         const Node &n = nodes[step.node];
         if(n.child[0] < 0) {
            codes[step.node].bits = step.bits;
            codes[step.node].length = step.depth;
            continue;
         }
         stack[top++] = {n.child[0], step.bits, step.depth + 1};
         stack[top++] = {n.child[1], step.bits | (1u << step.depth), step.depth + 1};
      }

      std::memset(symbolOf, 0, sizeof(symbolOf));
      std::memset(lengthOf, 0, sizeof(lengthOf));
      for(U32 s = 0; s < 256; s++) {
         const Code &c = codes[s];
         if(c.length > PeekBits || c.length == 0)
            continue;  // not with this table
         // The code fixes the low bits and the rest may be anything: the 3-bit code 101 would fill
         // windows 5, 13, 21 and so on, 8192 in all. No code starts another, so entries never
         // collide.
         for(U32 upper = 0; upper < (1u << (PeekBits - c.length)); upper++) {
            U32 window = c.bits | (upper << c.length);
            symbolOf[window] = U8(s);
            lengthOf[window] = U8(c.length);
         }
      }
   }
};

const HuffmanTables &tables()
{
   static const HuffmanTables instance;  // built on first use
   return instance;
}

}  // namespace

const U32 *HuffmanStringCoder::getFrequencyTable() { return FrequencyTable; }
U32 HuffmanStringCoder::getCode(U8 symbol) { return tables().codes[symbol].bits; }
U32 HuffmanStringCoder::getCodeLength(U8 symbol) { return tables().codes[symbol].length; }

U32 HuffmanStringCoder::getCodedBitCount(const char *text, U32 length)
{
   const Code *codes = tables().codes;
   U32 total = 0;
   for(U32 i = 0; i < length; i++)
      total += codes[U8(text[i])].length;
   return total;
}

bool HuffmanStringCoder::writeString(BitStream &stream, const char *text, U32 limit)
{
   if(limit > MaxLength)
      limit = MaxLength;
   if(!text) {
      stream.writeFlag(false);
      return stream.writeInt(0, 8);
   }
   U32 length = U32(strnlen(text, limit));
   const Code *codes = tables().codes;
   U32 total = getCodedBitCount(text, length);
   // A tie goes to raw bytes, and so does an empty string, since 0 < 0 is false.
   bool useCodes = total < 8 * length;
   stream.writeFlag(useCodes);
   stream.writeInt(length, 8);
   if(useCodes) {
      for(U32 i = 0; i < length; i++) {
         const Code &c = codes[U8(text[i])];
         stream.writeInt(c.bits, c.length);
      }
   } else
      stream.writeBits(length * 8, text);
   return stream.isValid();
}

bool HuffmanStringCoder::readString(BitStream &stream, char *out, U32 maxLength)
{
   out[0] = 0;
   if(maxLength > MaxLength)
      maxLength = MaxLength;
   bool useCodes = stream.readFlag();
   U32 length = stream.readInt(8);
   if(!stream.isValid())
      return false;
   if(length > maxLength) {
      stream.setError();
      return false;
   }
   if(!useCodes) {
      if(!stream.readBits(length * 8, out)) {
         out[0] = 0;
         return false;
      }
      out[length] = 0;
      return true;
   }

   const HuffmanTables &t = tables();
   for(U32 i = 0; i < length; i++) {
      // Near the end fewer than 16 bits may be left, and the window's upper bits are then 0. A
      // match longer than peek rests on those absent bits, so it is refused: a 7-bit code with 5
      // bits left, for example.
      U32 available = stream.getReadBitsLeft();
      U32 peek = available < PeekBits ? available : PeekBits;
      if(peek == 0) {
         stream.setError();
         out[0] = 0;
         return false;
      }
      U32 position = stream.getBitPosition();
      U32 window = stream.readInt(peek);
      U32 codeLength = t.lengthOf[window];
      if(codeLength == 0 || codeLength > peek) {
         stream.setError();
         out[0] = 0;
         return false;
      }
      out[i] = char(t.symbolOf[window]);
      // The peek usually runs beyond the code, so the position goes back to the code's end, where
      // the next character starts.
      stream.setBitPosition(position + codeLength);
   }
   out[length] = 0;
   return true;
}

}  // namespace Wexor
