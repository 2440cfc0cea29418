// The bit stream: bit layouts, widths, limits, buffers, strings with prefix sharing and the
// Huffman coder (checked against an encoder written here from the frequency table).
#include "net/BitStream.h"
#include "net/Huffman.h"
#include "net/NetClassRep.h"
#include "net/NetInterface.h"
#include "net/platform/Platform.h"

#include <gtest/gtest.h>


#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Wexor;

namespace {

// The stream's bits as a text of '0' and '1', in stream order.
std::string bitText(const BitStream &stream, U32 from, U32 to)
{
   std::string text;
   // Bit i of the stream is bit i & 7 of byte i >> 3, counted from the least significant. Bit 10,
   // for example, is bit 2 of byte 1.
   for(U32 i = from; i < to; i++)
      text += ((stream.getBuffer()[i >> 3] >> (i & 7)) & 1) ? '1' : '0';
   return text;
}

// An independent code builder: the frequencies as the protocol states them, weight + 1 each,
// merged with a single two-minimum scan that keeps the first entry on ties.
struct ReferenceCoder {
   // The path from the root to each symbol as text, first stream bit first: '0' for a left turn
   // and '1' for a right.
   std::string codes[256];

   ReferenceCoder()
   {
      // Pairs of symbol and frequency. Symbols not listed keep frequency 0.
      const int table[][2] = {
         {9, 329}, {10, 21}, {32, 2809}, {33, 68}, {35, 27}, {37, 58}, {38, 3}, {39, 62}, {40, 4},
         {41, 7}, {44, 15}, {45, 65}, {46, 554}, {47, 3}, {48, 394}, {49, 404}, {50, 189}, {51, 117},
         {52, 30}, {53, 51}, {54, 27}, {55, 15}, {56, 34}, {57, 32}, {58, 80}, {59, 1}, {60, 142},
         {61, 3}, {62, 142}, {63, 39}, {65, 144}, {66, 125}, {67, 44}, {68, 122}, {69, 275}, {70, 70},
         {71, 135}, {72, 61}, {73, 127}, {74, 8}, {75, 12}, {76, 113}, {77, 246}, {78, 122}, {79, 36},
         {80, 185}, {81, 1}, {82, 149}, {83, 309}, {84, 335}, {85, 12}, {86, 11}, {87, 14}, {88, 54},
         {89, 151}, {92, 2}, {95, 211}, {97, 2090}, {98, 344}, {99, 736}, {100, 993}, {101, 2872},
         {102, 701}, {103, 605}, {104, 646}, {105, 1552}, {106, 328}, {107, 305}, {108, 1240},
         {109, 735}, {110, 1533}, {111, 1713}, {112, 562}, {113, 3}, {114, 1775}, {115, 1149},
         {116, 1469}, {117, 979}, {118, 407}, {119, 553}, {120, 59}, {121, 279}, {122, 31}, {126, 68},
      };
      struct Entry {
         long weight;
         int node;
      };
      // A leaf has its symbol and no children; an inner node has symbol -1, which is how walk()
      // tells them apart.
      struct Node {
         int symbol;
         int left, right;
      };
      std::vector<Node> nodes;
      std::vector<Entry> list;
      long weights[256] = {};
      for(const auto &row : table)
         weights[row[0]] = row[1];
      // Every byte value gets a leaf, and the added 1 gives even an unused symbol some weight.
      // Leaf i sits at index i, so the node number is the symbol until merging starts.
      for(int i = 0; i < 256; i++) {
         nodes.push_back({i, -1, -1});
         list.push_back({weights[i] + 1, i});
      }
      // Each round replaces two entries by one, so 256 leaves take 255 rounds to become a single
      // tree.
      while(list.size() > 1) {
         long min1 = 0x7FFFFFFE, min2 = 0x7FFFFFFF;
         int index1 = -1, index2 = -1;
         for(int i = 0; i < int(list.size()); i++) {
            // The strict comparison keeps the first of equal weights. For 5, 3, 3 the first 3
            // becomes the minimum and pushes 5 to second place, then the other 3 replaces the 5.
            // With <= the ties would fall differently and the codes would change.
            if(list[i].weight < min1) {
               min2 = min1;
               index2 = index1;
               min1 = list[i].weight;
               index1 = i;
            } else if(list[i].weight < min2) {
               min2 = list[i].weight;
               index2 = i;
            }
         }
         // The lightest entry becomes the left child and so gets bit 0. Swapping the two would
         // flip a bit in the codes below this node.
         nodes.push_back({-1, list[index1].node, list[index2].node});
         Entry merged = {min1 + min2, int(nodes.size()) - 1};
         // The merged entry takes the lower slot, and the last entry moves into the higher one.
         // This order decides which entry later ties meet first, so it is part of the code's
         // definition. The lower slot is not the last, so the merged entry is not lost in the
         // move.
         int low = std::min(index1, index2), high = std::max(index1, index2);
         list[low] = merged;
         list[high] = list.back();
         list.pop_back();
      }
      walk(nodes, list[0].node, "");
   }
   // A template because Node is local to the constructor and cannot be named here.
   template <class N>
   void walk(const std::vector<N> &nodes, int node, const std::string &prefix)
   {
      if(nodes[node].symbol >= 0) {
         codes[nodes[node].symbol] = prefix;
         return;
      }
      walk(nodes, nodes[node].left, prefix + "0");
      walk(nodes, nodes[node].right, prefix + "1");
   }

   // The low bits of a value as text, least significant first: bits(3, 8) gives "11000000".
   static std::string bits(U32 value, int count)
   {
      std::string text;
      for(int i = 0; i < count; i++)
         text += ((value >> i) & 1) ? '1' : '0';
      return text;
   }

   // The whole wire form of HuffmanStringCoder::writeString.
   std::string encode(const std::string &text) const
   {
      std::string coded;
      for(unsigned char c : text)
         coded += codes[c];
      // Codes are used only when strictly shorter than 8 bits a character. A tie goes raw, and so
      // does the empty text, where 0 < 0 is false; it becomes a '0' and eight zero bits.
      bool useCodes = coded.size() < 8 * text.size();
      std::string out = useCodes ? "1" : "0";
      out += bits(U32(text.size()), 8);
      if(useCodes)
         return out + coded;
      for(unsigned char c : text)
         out += bits(c, 8);
      return out;
   }
};

// The tree is built on first use and then shared by the tests.
const ReferenceCoder &reference()
{
   static const ReferenceCoder coder;
   return coder;
}

std::vector<std::string> corpus()
{
   std::vector<std::string> texts = {
      "", "a", "e", " ", "Hello, world!", "Plaxor", "CTFGameType", "RPC_GameConnection_c2sSendChat",
      "the quick brown fox jumps over the lazy dog", "THE QUICK BROWN FOX", "0123456789",
      "~!@#$%^&*()_+{}|:\"<>?", "tab\tand\nnewline", "\x01\x02\x7f\x80\xff",
      "A player named Zyx quit the game.", "Level: Bunker Buster by someone (v2)",
      std::string(255, 'e'), std::string(255, '\xfe'), std::string(200, 'q') + "qqqq",
   };
   // All byte values except 0, which would end a C string: 255 characters, as many as the 8-bit
   // length can state.
   std::string all;
   for(int c = 1; c < 256; c++)
      all += char(c);
   texts.push_back(all.substr(0, 255));
   // Pseudo-random texts over printable and arbitrary bytes.
   U32 seed = 12345;
   // Two texts in three are printable, characters 32 to 126, and the third takes any byte from 1
   // to 255. Lengths run from 0 to 255. The fixed seed makes each run use the same texts; the
   // first length is 12345 >> 8 = 48.
   for(int n = 0; n < 300; n++) {
      std::string text;
      U32 length = (seed >> 8) % 256;
      for(U32 i = 0; i < length; i++) {
         seed = seed * 1103515245 + 12345;
         U32 pick = (seed >> 16);
         text += (n % 3) ? char(32 + pick % 95) : char(1 + pick % 255);
      }
      seed = seed * 1103515245 + 12345;
      texts.push_back(text);
   }
   return texts;
}

}  // namespace

TEST(BitStreamTest, BitLayoutLeastSignificantFirst)
{
   BitStream stream;
   stream.writeInt(5, 3);   // 101
   stream.writeInt(19, 5);  // 10011
   // The first field takes the low three bits and the second the five above it: 5 + 19 * 8 = 157.
   EXPECT_EQ(stream.getBuffer()[0], U8(5 | (19 << 3)));
   EXPECT_EQ(stream.getBitPosition(), 8u);
   stream.writeFlag(true);
   stream.writeInt(0x1FF, 9);
   // The flag and the nine one bits follow on directly, so bits 8 to 17 are ten ones with no
   // padding between.
   EXPECT_EQ(bitText(stream, 8, 18), "1111111111");
   stream.writeInt(0x12345678, 32);  // across byte boundaries at bit 18
   stream.setBitPosition(0);
   EXPECT_EQ(stream.readInt(3), 5u);
   EXPECT_EQ(stream.readInt(5), 19u);
   EXPECT_TRUE(stream.readFlag());
   EXPECT_EQ(stream.readInt(9), 0x1FFu);
   EXPECT_EQ(stream.readInt(32), 0x12345678u);
   EXPECT_TRUE(stream.isValid());
}

TEST(BitStreamTest, FieldKindsRoundTrip)
{
   BitStream stream;
   // Six signed bits hold -32 to 31; both ends are written as well as a value inside.
   stream.writeSignedInt(-5, 6);
   stream.writeSignedInt(31, 6);
   stream.writeSignedInt(-32, 6);
   stream.writeInt64(0x123456789ABCDEF0ull, 64);
   // A width over 32 that is not a multiple of 8, so the upper part is a partial word of five
   // bits.
   stream.writeInt64(0x1FFFFFFFFFull, 37);
   stream.write(true);
   stream.write(U8(200));
   stream.write(U16(60000));
   stream.write(U32(4000000000u));
   stream.write(S32(-123456));
   stream.write(F32(-3.25f));
   stream.writeEnum(6, 7);
   stream.setBitPosition(0);
   EXPECT_EQ(stream.readSignedInt(6), -5);
   EXPECT_EQ(stream.readSignedInt(6), 31);
   EXPECT_EQ(stream.readSignedInt(6), -32);
   EXPECT_EQ(stream.readInt64(64), 0x123456789ABCDEF0ull);
   EXPECT_EQ(stream.readInt64(37), 0x1FFFFFFFFFull);
   bool flag = false;
   U8 u8 = 0;
   U16 u16 = 0;
   U32 u32 = 0;
   S32 s32 = 0;
   F32 f32 = 0;
   // The && chain fixes the order of the reads, which must be the order of the writes. As separate
   // function arguments they could run in any order.
   EXPECT_TRUE(stream.read(&flag) && stream.read(&u8) && stream.read(&u16) && stream.read(&u32) &&
               stream.read(&s32) && stream.read(&f32));
   EXPECT_TRUE(flag);
   EXPECT_EQ(u8, 200);
   EXPECT_EQ(u16, 60000);
   EXPECT_EQ(u32, 4000000000u);
   EXPECT_EQ(s32, -123456);
   EXPECT_EQ(f32, -3.25f);
   EXPECT_EQ(stream.readEnum(7), 6u);
   // Three signed fields make 18 bits, a bool takes one bit, and an enum of 7 values takes three.
   // The sum is 243, so nothing is padded to a byte.
   EXPECT_EQ(stream.getBitPosition(), 18u + 64 + 37 + 1 + 8 + 16 + 32 + 32 + 32 + 3);
}

TEST(BitStreamTest, RangedAndEnumWidths)
{
   // The width is what max - min needs, not what max needs: 100..101 takes one bit and 5..5 none.
   struct Case {
      U32 min, max, bits;
   } cases[] = {
      {0, 1023, 10}, {5, 5, 0}, {0, 1, 1}, {0, 2, 2}, {0, 4, 3}, {1, 2047, 11}, {0, 65535, 16},
      {0, 127, 7}, {0, 0xFFFFFFFFu, 32}, {100, 101, 1},
   };
   for(const Case &c : cases) {
      BitStream stream;
      // The largest value has the largest offset from min, so a width too small would lose bits of
      // it.
      stream.writeRangedU32(c.max, c.min, c.max);
      EXPECT_EQ(stream.getBitPosition(), c.bits) << c.min << ".." << c.max;
      stream.setBitPosition(0);
      EXPECT_EQ(stream.readRangedU32(c.min, c.max), c.max);
   }
   // The value is not clamped: only its low bits go out.
   BitStream stream;
   // The range 0..4 takes three bits. 9 is binary 1001, so 001 goes out and 1 is read back.
   stream.writeRangedU32(9, 0, 4);
   stream.setBitPosition(0);
   EXPECT_EQ(stream.readRangedU32(0, 4), 9u & 7);

   // The second argument of writeEnum() is the number of values, not the largest one: 256 values
   // fit in 8 bits, and 257 need 9.
   struct EnumCase {
      U32 range, bits;
   } enums[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {256, 8}, {257, 9}};
   for(const EnumCase &e : enums) {
      BitStream s;
      s.writeEnum(e.range - 1, e.range);
      EXPECT_EQ(s.getBitPosition(), e.bits) << e.range;
   }
}

TEST(BitStreamTest, UnitFloatWidths)
{
   // The value is scaled by 2^bits - 1 and rounded to the nearest step: 0.25 * 255 = 63.75 goes
   // out as 64, and 0.5 * 31 = 15.5 as 16.
   struct Case {
      F32 value;
      U32 bits;
      U32 raw;
   } cases[] = {
      {0.0f, 5, 0}, {1.0f, 5, 31}, {0.5f, 5, 16}, {0.25f, 8, 64}, {1.0f, 1, 1}, {0.49f, 1, 0},
      {0.51f, 1, 1}, {1.0f, 16, 65535}, {2.0f, 5, 31}, {-0.5f, 5, 0},  // out of range: clamped
   };
   for(const Case &c : cases) {
      BitStream stream;
      stream.writeUnitFloat(c.value, c.bits);
      EXPECT_EQ(stream.getBitPosition(), c.bits);
      stream.setBitPosition(0);
      EXPECT_EQ(stream.readInt(c.bits), c.raw) << c.value << " in " << c.bits;
      stream.setBitPosition(0);
      // Reading divides by the same scale, so 0.5 in five bits returns as 16 / 31, about 0.516.
      // Only 0 and 1 are certain to survive unchanged.
      EXPECT_FLOAT_EQ(stream.readUnitFloat(c.bits), F32(c.raw) / F32((1u << c.bits) - 1));
   }

   // The signed form scales by 2^(bits - 1) - 1 and cuts toward zero, unlike the unsigned one: 0.5
   // * 127 = 63.5 gives 63, and 0.999 * 127 = 126.87 gives 126. Positive and negative values come
   // out symmetric.
   struct SignedCase {
      F32 value;
      U32 bits;
      S32 raw;
   } signedCases[] = {
      {1.0f, 8, 127}, {-1.0f, 8, -127}, {0.5f, 8, 63}, {-0.5f, 8, -63}, {0.999f, 8, 126},
      {0.0f, 8, 0}, {1.0f, 2, 1}, {-1.0f, 2, -1}, {5.0f, 8, 127},
   };
   for(const SignedCase &c : signedCases) {
      BitStream stream;
      stream.writeSignedUnitFloat(c.value, c.bits);
      EXPECT_EQ(stream.getBitPosition(), c.bits);
      stream.setBitPosition(0);
      EXPECT_EQ(stream.readSignedInt(c.bits), c.raw) << c.value;
      stream.setBitPosition(0);
      EXPECT_FLOAT_EQ(stream.readSignedUnitFloat(c.bits), F32(c.raw) / F32((1 << (c.bits - 1)) - 1));
   }
}

TEST(BitStreamTest, ReadsPastTheLimitSetTheErrorFlag)
{
   U8 data[2] = {0xFF, 0xFF};
   // Only the first byte is readable although the array has two, so the limit below is the
   // stream's own and not the end of memory.
   BitStream stream(data, 1, 2);
   EXPECT_EQ(stream.readInt(7), 0x7Fu);
   EXPECT_TRUE(stream.readFlag());
   EXPECT_TRUE(stream.isValid());
   EXPECT_FALSE(stream.readFlag());  // at the readable limit
   EXPECT_FALSE(stream.isValid());
   // Once set, every read gives 0 and every write false.
   stream.setBitPosition(0);
   // Moving back to readable bits does not clear the error. Code that reads many fields can
   // therefore check isValid() once at the end.
   EXPECT_EQ(stream.readInt(3), 0u);
   EXPECT_FALSE(stream.writeInt(1, 1));
   EXPECT_FALSE(stream.writeFlag(true));
   // reset() clears the error and returns to the start, keeping the readable size: the eight bits
   // can be read again.
   stream.reset();
   EXPECT_TRUE(stream.isValid());
   EXPECT_EQ(stream.readInt(8), 0xFFu);
   EXPECT_EQ(stream.readInt(0), 0u);  // 0 bits always succeed
   EXPECT_TRUE(stream.readBits(0, data));
   // The position is at the limit after the eight bits. Reads of 0 bits passed there, and the
   // first real bit fails.
   EXPECT_EQ(stream.readInt(1), 0u);
   EXPECT_FALSE(stream.isValid());
}

TEST(BitStreamTest, OwnBufferGrowsButBorrowedBufferRefuses)
{
   BitStream own;
   std::vector<U8> bytes(2000, 0xAB);
   // A stream with its own buffer starts at 1500 bytes. A write that needs 2000 grows it to the
   // need plus 1500 more, and both limits follow the new size.
   EXPECT_TRUE(own.writeBits(2000 * 8, bytes.data()));
   EXPECT_TRUE(own.isValid());
   EXPECT_EQ(own.getBufferSize(), 2000u + 1500u);
   EXPECT_EQ(own.getMaxReadBitPosition(), (2000u + 1500u) * 8);
   EXPECT_EQ(own.getMaxWriteBitPosition(), (2000u + 1500u) * 8);

   PacketStream packet;
   EXPECT_TRUE(packet.writeBits(1500 * 8, bytes.data()));
   // A packet's array is fixed. With 12000 bits in it, one more bit is refused and the position
   // stays where it was.
   EXPECT_FALSE(packet.writeFlag(true));
   EXPECT_FALSE(packet.isValid());
   EXPECT_EQ(packet.getBitPosition(), 1500u * 8);

   U8 small[4] = {};
   BitStream borrowed(small, 4);
   EXPECT_TRUE(borrowed.writeInt(0xFFFFFFFF, 32));
   EXPECT_FALSE(borrowed.writeInt(1, 1));
   // Limits are never set beyond a borrowed buffer.
   BitStream clamped(small, 4);
   // Asking for 100 bytes on a 4-byte buffer sets both limits to 32 bits.
   clamped.setMaxSizes(100, 100);
   EXPECT_EQ(clamped.getMaxReadBitPosition(), 32u);
   EXPECT_EQ(clamped.getMaxWriteBitPosition(), 32u);
}

TEST(BitStreamTest, UnalignedBitCopies)
{
   U8 source[7] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
   for(U32 offset = 0; offset < 8; offset++) {
      // The counts cover part of a byte, a whole byte, a partial second byte, a full word, one bit
      // beyond it and all seven source bytes.
      for(U32 count : {1u, 7u, 8u, 13u, 32u, 33u, 56u}) {
         BitStream stream;
         stream.writeInt(0, offset);
         stream.writeBits(count, source);
         // Three marker bits straight after the copy. They read back as 5 only if writing and
         // reading both advanced by exactly count bits.
         stream.writeInt(0x5, 3);
         stream.setBitPosition(offset);
         U8 out[8] = {};
         ASSERT_TRUE(stream.readBits(count, out));
         EXPECT_EQ(stream.readInt(3), 5u);
         for(U32 bit = 0; bit < count; bit++)
            ASSERT_EQ((out[bit >> 3] >> (bit & 7)) & 1, (source[bit >> 3] >> (bit & 7)) & 1)
               << offset << " " << count << " " << bit;
      }
   }
}

// Every write changes exactly its own bits, whatever the buffer held: every width at every bit
// position of a borrowed buffer (across its words and up to its last bit), over bytes of noise,
// with values that carry bits above the width; then runs of writes of mixed widths and flags, each
// from where the one before ended, checked bit for bit against a plain model of the buffer.
TEST(BitStreamTest, WritesChangeExactlyTheirBitsAtEveryPositionAndWidth)
{
   constexpr U32 Bytes = 41;  // an odd size: the last words are partial
   U32 seed = 12345;
   // The two halves of the state are swapped because callers take remainders, which use the low
   // bits, and those are the weakest bits of such a generator.
   auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) | (seed << 16);
   };
   // The plain model: for each bit it clears the target and sets it from the value, one at a time,
   // so no word or byte boundary needs special care.
   auto setModelBits = [](U8 *model, U32 position, U32 value, U32 count) {
      for(U32 i = 0; i < count; i++) {
         U32 bit = position + i;
         model[bit >> 3] = U8((model[bit >> 3] & ~(1u << (bit & 7))) | (((value >> i) & 1) << (bit & 7)));
      }
   };
   U8 data[Bytes], model[Bytes];
   for(U32 width = 1; width <= 32; width++) {
      for(U32 position = 0; position + width <= Bytes * 8; position++) {
         // Fresh noise for every write, so that a stray change to a neighbouring bit is not hidden
         // by a buffer of zeros or by an earlier write.
         for(U32 i = 0; i < Bytes; i++)
            data[i] = model[i] = U8(next());
         // The value is not masked to the width. Bits above it must not leak into what follows.
         U32 value = next();
         BitStream stream(data, Bytes);
         ASSERT_TRUE(stream.writeIntAt(value, width, position));
         setModelBits(model, position, value, width);
         ASSERT_EQ(std::memcmp(data, model, Bytes), 0) << "width " << width << " at " << position;
      }
   }
   for(U32 position = 0; position < Bytes * 8; position++) {
      for(bool flag : {false, true}) {
         for(U32 i = 0; i < Bytes; i++)
            data[i] = model[i] = U8(next());
         BitStream stream(data, Bytes);
         stream.setBitPosition(position);
         // writeFlag() returns the flag itself, so false is also the answer of a successful write
         // of false. Only isValid() tells a refusal apart.
         ASSERT_EQ(stream.writeFlag(flag), flag);
         setModelBits(model, position, flag, 1);
         ASSERT_EQ(std::memcmp(data, model, Bytes), 0) << "flag " << flag << " at " << position;
      }
   }
   for(U32 run = 0; run < 2000; run++) {
      SCOPED_TRACE(run);
      for(U32 i = 0; i < Bytes; i++)
         data[i] = model[i] = U8(next());
      BitStream stream(data, Bytes);
      U32 position = next() % (Bytes * 8);
      stream.setBitPosition(position);
      while(true) {
         // One write in three is a flag; the others have widths 1 to 32. The declarators are
         // evaluated in order, so the sequence of draws is the same in every run.
         U32 kind = next() % 3, width = kind == 0 ? 1 : 1 + next() % 32, value = next();
         // The first write that does not fit ends the run. It is not applied to the model, so the
         // comparison after the loop also proves that a refused write left the buffer alone.
         if(position + width > Bytes * 8) {
            EXPECT_FALSE(kind == 0 ? stream.writeFlag(value & 1) : stream.writeInt(value, width));
            EXPECT_FALSE(stream.isValid());
            break;
         }
         if(kind == 0)
            ASSERT_EQ(stream.writeFlag(value & 1), (value & 1) != 0);
         else
            ASSERT_TRUE(stream.writeInt(value, width));
         // For a flag the width is 1, so the model takes only the value's lowest bit, as the
         // stream did.
         setModelBits(model, position, value, width);
         position += width;
         ASSERT_EQ(stream.getBitPosition(), position);
      }
      ASSERT_EQ(std::memcmp(data, model, Bytes), 0);
   }
}

TEST(BitStreamTest, WriteIntAtFillsInEarlierBits)
{
   BitStream stream;
   stream.writeInt(0x3, 2);
   // The usual way to send a count known only later: remember the position, write a placeholder of
   // the same width, and fill it in afterwards.
   U32 countPosition = stream.getBitPosition();
   stream.writeInt(0, 8);
   stream.writeInt(0x7, 3);
   EXPECT_TRUE(stream.writeIntAt(0xA5, 8, countPosition));
   // Still 2 + 8 + 3 = 13 bits: writeIntAt() leaves the position at the end, so writing could go
   // on.
   EXPECT_EQ(stream.getBitPosition(), 13u);
   stream.setBitPosition(0);
   EXPECT_EQ(stream.readInt(2), 3u);
   EXPECT_EQ(stream.readInt(8), 0xA5u);
   EXPECT_EQ(stream.readInt(3), 7u);
   // Eight bits starting four before the end would run over. Even a stream that owns its buffer
   // refuses this instead of growing, and sets the error.
   EXPECT_FALSE(stream.writeIntAt(1, 8, 1500 * 8 - 4));
   EXPECT_FALSE(stream.isValid());
}

TEST(BitStreamTest, BuffersUpTo1023Bytes)
{
   BitStream stream;
   // The length is sent in 10 bits, whose largest value is 1023. A larger buffer is refused before
   // anything is written, and the stream stays valid, so only the return value tells the caller.
   ByteBuffer tooLarge(1024);
   EXPECT_FALSE(stream.writeBuffer(tooLarge));
   EXPECT_EQ(stream.getBitPosition(), 0u);  // nothing written
   EXPECT_TRUE(stream.isValid());

   ByteBuffer largest(1023);
   for(U32 i = 0; i < 1023; i++)
      largest.getBuffer()[i] = U8(i * 7);
   stream.writeFlag(true);  // unaligned
   EXPECT_TRUE(stream.writeBuffer(largest));
   // One flag bit, 10 bits of length and 1023 * 8 = 8184 bits of data: 8195.
   EXPECT_EQ(stream.getBitPosition(), 1u + 10 + 1023 * 8);

   U8 caller[4] = {9, 9, 9, 9};
   ByteBuffer into(caller, 4);  // borrowed: made owning before it is filled
   stream.setBitPosition(0);
   stream.readFlag();
   EXPECT_TRUE(stream.readBuffer(into));
   EXPECT_TRUE(into.ownsMemory());
   ASSERT_EQ(into.getBufferSize(), 1023u);
   EXPECT_EQ(std::memcmp(into.getBuffer(), largest.getBuffer(), 1023), 0);
   // The caller's four bytes are untouched: the buffer moved to memory of its own before it was
   // filled.
   EXPECT_EQ(caller[0], 9);
}

TEST(BitStreamTest, BufferLengthFromTheWireReservesNothingWithoutTheBytes)
{
   U8 data[3];
   BitStream writer(data, 3);
   // Three bytes are 24 bits, and the length takes 10 of them, so 14 remain where 8000 are
   // claimed.
   writer.writeInt(1000, 10);  // claims 1000 bytes, carries none
   BitStream reader(data, 3);
   ByteBuffer into;
   EXPECT_FALSE(reader.readBuffer(into));
   EXPECT_FALSE(reader.isValid());
   // The length must be checked against the bits left before any memory is set aside. Otherwise a
   // few bytes from the wire could cause a large allocation for each message.
   EXPECT_EQ(into.getBufferSize(), 0u);
}

TEST(BitStreamTest, StringPrefixSharing)
{
   BitStream stream;
   stream.writeString("Asteroid");
   U32 second = stream.getBitPosition();
   stream.writeString("Astronaut");  // shares "Ast": flag 1, count 3, the rest
   U32 third = stream.getBitPosition();
   stream.writeString("Aspen");  // shares only "As": sent whole
   U32 end = stream.getBitPosition();

   EXPECT_EQ(bitText(stream, 0, 1), "0");
   // The flag and the 8-bit count make nine bits. After them the rest "ronaut" is sent like any
   // other string, with its own choice of codes or raw bytes.
   EXPECT_EQ(bitText(stream, second, second + 9), "1" + ReferenceCoder::bits(3, 8));
   EXPECT_EQ(bitText(stream, second + 9, third), reference().encode("ronaut"));
   // Two shared characters are not enough for the prefix form, three are. The string goes whole,
   // behind a 0 flag.
   EXPECT_EQ(bitText(stream, third, end), "0" + reference().encode("Aspen"));

   // The reader keeps the last string just as the writer does, so strings must be read in the
   // order they were written. Skipping one would attach the next rest to the wrong prefix.
   stream.setBitPosition(0);
   char buffer[256];
   for(const char *expected : {"Asteroid", "Astronaut", "Aspen"}) {
      ASSERT_TRUE(stream.readString(buffer));
      EXPECT_STREQ(buffer, expected);
   }

   // A prefix of the remembered text, a repeat and a null text.
   BitStream more;
   // "Nex" is all prefix with an empty rest, both after "Nexus" and after itself. The null text
   // reads back as an empty one. After the cut to four characters "0123" is what is remembered, so
   // "012345" shares four.
   more.writeString("Nexus");
   more.writeString("Nex");
   more.writeString("Nex");
   more.writeString(nullptr);
   more.writeString("0123456789", 4);  // cut to maxLength
   more.writeString("0123456789", 6);  // shares the 4 kept characters
   more.setBitPosition(0);
   for(const char *expected : {"Nexus", "Nex", "Nex", "", "0123", "012345"}) {
      ASSERT_TRUE(more.readString(buffer));
      EXPECT_STREQ(buffer, expected);
   }
   EXPECT_TRUE(more.isValid());
}

// A write mark takes back whole what was written after it: the position, the error flag and the
// remembered string, so the next string shares its prefix with the string before the mark (of any
// length up to 255) and never with a taken-back one, however long either is.
TEST(BitStreamTest, WriteMarkTakesBackTheRememberedString)
{
   const std::string longest(255, 'A'), longer = std::string(200, 'A') + "stronomy";
   struct Case {
      std::string before, takenBack, after;
   };
   // The taken-back text is longer, shorter or empty against the one before it. In the first row
   // "Astronaut" must go whole although "Asteroid" was written in between; in the second it must
   // share "Ast" although an empty text was.
   const Case cases[] = {
      {"", "Asteroid", "Astronaut"},
      {"Asteroid", "", "Astronaut"},
      {"Ast", "Asteroid belt and more", "Asteroid"},
      {"Asteroid belt and more", "Ast", "Asteroid belt"},
      {longest, "Astronaut", longest},
      {"Astronaut", longest, longer},
      {longer, longest, longest},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.before.substr(0, 24) + " / " + c.takenBack.substr(0, 24) + " / " + c.after.substr(0, 24));
      // What a stream writes that never wrote the taken-back string.
      BitStream plain;
      plain.writeString(c.before.c_str());
      plain.writeString(c.after.c_str());

      // The buffer has 700 bytes and the loop below writes 800, so every row runs into the error
      // whatever its strings take.
      U8 buffer[700] = {};
      BitStream stream(buffer, sizeof buffer);
      stream.writeString(c.before.c_str());
      BitStream::WriteMark mark;
      stream.getWriteMark(&mark);
      stream.writeString(c.takenBack.c_str());
      for(int i = 0; i < 200; i++)  // runs past the borrowed buffer
         stream.writeInt(0xFFFFFFFFu, 32);
      EXPECT_FALSE(stream.isValid());
      stream.restoreWriteMark(mark);
      EXPECT_TRUE(stream.isValid());
      EXPECT_EQ(stream.getBitPosition(), mark.bitPosition);
      stream.writeString(c.after.c_str());
      // A wrong remembered string would change the count or the rest and with them the length, so
      // this is checked before the bits are compared.
      ASSERT_EQ(stream.getBitPosition(), plain.getBitPosition());
      EXPECT_EQ(bitText(stream, 0, stream.getBitPosition()), bitText(plain, 0, plain.getBitPosition()));

      // Only the two strings that were kept are read. The bits after them are left over from the
      // writes that were taken back.
      stream.setBitPosition(0);
      char text[256];
      for(const std::string &expected : {c.before, c.after}) {
         ASSERT_TRUE(stream.readString(text));
         EXPECT_EQ(text, expected);
      }
   }
}

// A stream that read strings remembers the last one read (whole, or sharing a prefix with the one
// before, over a longer one's bytes) and a write mark taken then keeps exactly that string: the
// string written after a taken-back one shares its prefix with it.
TEST(BitStreamTest, WriteMarkAfterReadsKeepsTheStringRead)
{
   // Two texts of 255 characters that differ only in the last, so the shared count is 254 and the
   // rest a single character.
   const std::string longest(255, 'A'), nextToLongest = longest.substr(0, 254) + "B";
   // Each row is read in order, and its last text is the one that must be remembered: after a
   // longer one, after a shorter one, and after one with nothing in common.
   const std::vector<std::vector<std::string>> reads = {
      {"Asteroid"},
      {"Asteroid belt", "Asteroid"},
      {"Asteroid", "Asteroid belt"},
      {"Asteroid belt and more", "Ast"},
      {"Asteroid belt and more", "Astronaut"},
      {"Asteroid belt and more", "Nexus"},
      {longest, nextToLongest},
      {nextToLongest, longest},
   };
   for(const std::vector<std::string> &texts : reads) {
      SCOPED_TRACE(texts.front().substr(0, 24) + " / " + texts.back().substr(0, 24));
      BitStream source;
      for(const std::string &text : texts)
         source.writeString(text.c_str());
      // The bytes are copied into a fresh stream, so whatever string that stream remembers can
      // only have come from reading.
      U8 data[1500] = {};
      std::memcpy(data, source.getBuffer(), source.getBytePosition());
      BitStream stream(data, sizeof data);
      char text[256];
      for(const std::string &expected : texts) {
         ASSERT_TRUE(stream.readString(text));
         EXPECT_EQ(text, expected);
      }
      // The write starts where reading stopped, which may be in the middle of a byte. The
      // comparison below is therefore by bits from this position.
      U32 start = stream.getBitPosition();
      BitStream::WriteMark mark;
      stream.getWriteMark(&mark);
      stream.writeString("Astronaut and a much longer name than any before it");
      stream.restoreWriteMark(mark);
      stream.writeString("Asteroid belt");

      // A writer that wrote the last string read, then the same string.
      BitStream plain;
      // This stream remembers the last string read because it wrote it. "Asteroid belt" must come
      // out the same in both, with the same shared count and rest.
      plain.writeString(texts.back().c_str());
      U32 plainStart = plain.getBitPosition();
      plain.writeString("Asteroid belt");
      ASSERT_EQ(stream.getBitPosition() - start, plain.getBitPosition() - plainStart);
      EXPECT_EQ(bitText(stream, start, stream.getBitPosition()), bitText(plain, plainStart, plain.getBitPosition()));
   }
}

TEST(BitStreamTest, RawOrHuffmanChoice)
{
   // Codes only when their total is below 8 bits a character; exactly 8 goes raw.
   int eight = -1, short1 = -1, long1 = -1;
   // Looks up sample characters by code length instead of naming them, so the test does not depend
   // on which symbol has which code. Symbol 0 is left out because it cannot be part of a C string.
   for(int c = 1; c < 256; c++) {
      U32 length = HuffmanStringCoder::getCodeLength(U8(c));
      if(length == 8 && eight < 0)
         eight = c;
      if(length < 8 && short1 < 0)
         short1 = c;
      if(length > 8 && length < 16 && long1 < 0)
         long1 = c;
   }
   ASSERT_GE(short1, 0);
   ASSERT_GE(long1, 0);
   // Find a pair whose codes add up to exactly 16 bits.
   std::string exact;
   // Three characters of 8 bits make 24 bits, exactly 8 each. If no code has that length, a pair
   // such as 7 and 9 bits gives the same tie.
   if(eight >= 0)
      exact = std::string(3, char(eight));
   else {
      for(int a = 1; a < 256 && exact.empty(); a++)
         for(int b = 1; b < 256 && exact.empty(); b++)
            if(HuffmanStringCoder::getCodeLength(U8(a)) + HuffmanStringCoder::getCodeLength(U8(b)) == 16)
               exact = std::string() + char(a) + char(b);
   }
   ASSERT_FALSE(exact.empty());
   ASSERT_EQ(HuffmanStringCoder::getCodedBitCount(exact.c_str(), U32(exact.size())), 8 * exact.size());

   struct Case {
      std::string text;
      bool coded;
   } cases[] = {
      {exact, false}, {"e", true}, {std::string(1, char(long1)), false}, {"", false}, {"plaxor", true},
   };
   for(const Case &c : cases) {
      BitStream stream;
      HuffmanStringCoder::writeString(stream, c.text.c_str());
      EXPECT_EQ(bitText(stream, 0, 1), c.coded ? "1" : "0") << c.text;
      // Nine bits come first in both forms: the choice flag and the 8-bit length. The length
      // counts characters, not coded bits.
      EXPECT_EQ(stream.getBitPosition(), c.coded ? 9 + HuffmanStringCoder::getCodedBitCount(c.text.c_str(), U32(c.text.size()))
                                                 : 9 + 8 * U32(c.text.size()));
   }
   BitStream nullText;
   HuffmanStringCoder::writeString(nullText, nullptr);
   EXPECT_EQ(bitText(nullText, 0, nullText.getBitPosition()), "0" + ReferenceCoder::bits(0, 8));
}

TEST(BitStreamTest, HuffmanAgreesWithIndependentEncoder)
{
   const ReferenceCoder &ref = reference();
   for(int c = 0; c < 256; c++) {
      // getCode() holds a code with its first stream bit in the least significant place, so bits()
      // turns it into the same text as a path in the reference tree.
      std::string bits = ReferenceCoder::bits(HuffmanStringCoder::getCode(U8(c)), int(HuffmanStringCoder::getCodeLength(U8(c))));
      ASSERT_EQ(bits, ref.codes[c]) << "symbol " << c;
   }
   for(const std::string &text : corpus()) {
      BitStream stream;
      stream.writeFlag(true);  // start off the byte boundary
      ASSERT_TRUE(HuffmanStringCoder::writeString(stream, text.c_str()));
      // The expected text is cut at 255 characters, the most the 8-bit length can state.
      std::string expected = ref.encode(text.substr(0, strnlen(text.c_str(), 255)));
      ASSERT_EQ(bitText(stream, 1, stream.getBitPosition()), expected) << text;

      stream.setBitPosition(1);
      char buffer[256];
      ASSERT_TRUE(HuffmanStringCoder::readString(stream, buffer));
      EXPECT_EQ(std::string(buffer), text.substr(0, strnlen(text.c_str(), 255)));
   }
}

TEST(BitStreamTest, StringReadNeverOverruns255Characters)
{
   // A kept prefix of 200 and a rest of 100 characters would need 300: a read error.
   BitStream crafted;
   // Written by hand in the layout of a string with a shared prefix: flag, count 200, then the
   // rest as raw form with length 100 and its bytes. writeString() could not produce this.
   crafted.writeFlag(true);
   crafted.writeInt(200, 8);
   crafted.writeFlag(false);
   crafted.writeInt(100, 8);
   std::string rest(100, 'z');
   crafted.writeBits(800, rest.data());
   // 1 + 8 + 1 + 8 + 800 = 818 bits, which take 103 bytes. All the claimed characters are present,
   // so the error is due to the total of 300 and not to missing data.
   BitStream reader(crafted.getBuffer(), crafted.getBytePosition());
   char buffer[256];
   // Filled with a letter so that the empty string checked below must have been put there by the
   // failed read.
   std::memset(buffer, 'x', sizeof(buffer));
   EXPECT_FALSE(reader.readString(buffer));
   EXPECT_FALSE(reader.isValid());
   EXPECT_STREQ(buffer, "");

   // 255 kept characters and nothing more is the most there is.
   BitStream edge;
   // The second string shares all 255 characters and has an empty rest, which just fits the 256
   // bytes with the terminator.
   edge.writeString(std::string(255, 'k').c_str());
   edge.writeString(std::string(255, 'k').c_str());
   edge.setBitPosition(0);
   ASSERT_TRUE(edge.readString(buffer));
   ASSERT_TRUE(edge.readString(buffer));
   EXPECT_EQ(std::string(buffer), std::string(255, 'k'));

   // A stream that ends inside a code is an error too.
   BitStream cut;
   HuffmanStringCoder::writeString(cut, "eeeeeeee");
   // Two bytes are 16 bits. The flag and length take nine, and the seven left cannot hold eight
   // codes of at least one bit each.
   BitStream shortReader(cut.getBuffer(), 2);
   EXPECT_FALSE(HuffmanStringCoder::readString(shortReader, buffer));
   EXPECT_STREQ(buffer, "");
}

namespace {
// Sends an entry as its table index in 10 bits and counts the calls, so a test can tell that the
// stream went through it. It works only while the index is below 1024.
struct FakeTranslator : public StringEntryTranslator {
   int writes = 0, reads = 0;
   void writeEntry(BitStream *stream, const StringTableEntry &string) override
   {
      writes++;
      stream->writeInt(string.getIndex(), 10);
   }
   StringTableEntry readEntry(BitStream *stream) override
   {
      reads++;
      StringTableEntry entry;
      entry.setFromIndex(stream->readInt(10));
      return entry;
   }
};
}  // namespace

TEST(BitStreamTest, StringTableEntriesPlainOrThroughTheTranslator)
{
   StringTableEntry name("TurretObject");
   BitStream plain;
   plain.writeStringTableEntry(name);
   plain.setBitPosition(0);
   StringTableEntry back = plain.readStringTableEntry();
   // Without a translator the stream itself must carry enough to find the same entry again.
   EXPECT_EQ(back, name);

   FakeTranslator translator;
   BitStream translated;
   translated.setStringTable(&translator);
   translated.writeStringTableEntry(name);
   EXPECT_EQ(translated.getBitPosition(), 10u);
   translated.setBitPosition(0);
   EXPECT_EQ(translated.readStringTableEntry(), name);
   EXPECT_EQ(translator.writes, 1);
   EXPECT_EQ(translator.reads, 1);
   // reset() also drops the translator, so a stream that is reused must be given it again.
   translated.reset();
   EXPECT_EQ(translated.getStringTable(), nullptr);
}

namespace {
struct IdClassA : public Object {};
struct IdClassB : public Object {};
// Registered at namespace scope, so both exist before any test runs and initialize() can count
// them. They are put in the unused group, where the test expects no classes but these two.
NetClassRepInstance<IdClassA> idRepA("IdClassA", UnusedGroupMask, DataType, 0);
NetClassRepInstance<IdClassB> idRepB("IdClassB", UnusedGroupMask, DataType, 0);
}  // namespace

TEST(BitStreamTest, ClassIdsInTheRegistryWidth)
{
   NetClassRep::initialize();
   ASSERT_EQ(NetClassRep::getNetClassCount(UnusedGroup, DataType), 2u);
   // Two classes take two bits, although one would be enough to tell them apart. That leaves the
   // ids 2 and 3 expressible with no class behind them.
   ASSERT_EQ(NetClassRep::getNetClassBitSize(UnusedGroup, DataType), 2u);
   BitStream stream;
   EXPECT_TRUE(stream.writeClassId(1, DataType, UnusedGroup));
   EXPECT_EQ(stream.getBitPosition(), 2u);
   stream.writeInt(3, 2);  // an id with no class
   stream.setBitPosition(0);
   EXPECT_EQ(stream.readClassId(DataType, UnusedGroup), 1);
   // An id from the wire may name no class, and the reader answers -1. Callers have to check for
   // it before using the id as an index.
   EXPECT_EQ(stream.readClassId(DataType, UnusedGroup), -1);
   BitStream bad;
   // Ids run from 0 to count - 1, so 2 is the first one out of range. On the writing side this
   // sets the error flag.
   EXPECT_FALSE(bad.writeClassId(2, DataType, UnusedGroup));
   EXPECT_FALSE(bad.isValid());
}

TEST(PacketStreamTest, OwnArrayWithGivenReadableSize)
{
   PacketStream empty;
   // A new packet stream has nothing to read until something was received, while its whole array
   // is open for writing.
   EXPECT_EQ(empty.getMaxReadBitPosition(), 0u);
   EXPECT_EQ(empty.getMaxWriteBitPosition(), 1500u * 8);
   EXPECT_FALSE(empty.readFlag());
   PacketStream sized(20);
   EXPECT_EQ(sized.getMaxReadBitPosition(), 160u);
   // The stream works directly on the array inside the object, with no second buffer.
   EXPECT_EQ(sized.getBuffer(), sized.getPacketBuffer());
}

TEST(PacketStreamTest, TravelsThroughTheNetworkInterface)
{
   NetInterface receiver(Address(IPProtocol, Address::Localhost, 0));
   NetInterface sender(Address(IPProtocol, Address::Localhost, 0));
   ASSERT_TRUE(receiver.getSocket().isValid());
   ASSERT_TRUE(sender.getSocket().isValid());
   Address target = receiver.getSocket().getBoundAddress();
   target.netNum[0] = 0x7F000001;

   PacketStream out;
   out.writeInt(0xABC, 12);
   out.writeString("over the wire");
   // Only whole bytes travel. The receiver's readable size is therefore this number times 8 and
   // may include a few unused bits after the last field.
   U32 bytes = out.getBytePosition();
   ASSERT_EQ(sender.sendto(target, &out), SocketResult::Ok);

   PacketStream in;
   Address from;
   SocketResult result = SocketResult::WouldBlock;
   // Up to 200 tries with 5 ms between them, so the wait is about a second at most.
   for(int tries = 0; tries < 200 && result != SocketResult::Ok; tries++) {
      result = receiver.receivePacket(in, &from);
      if(result != SocketResult::Ok)
         sleepMilliseconds(5);
   }
   ASSERT_EQ(result, SocketResult::Ok);
   EXPECT_EQ(in.getMaxReadBitPosition(), bytes * 8);
   EXPECT_EQ(in.readInt(12), 0xABCu);
   char buffer[256];
   ASSERT_TRUE(in.readString(buffer));
   EXPECT_STREQ(buffer, "over the wire");

   // Nothing waiting: an empty stream.
   EXPECT_EQ(receiver.receivePacket(in, &from), SocketResult::WouldBlock);
   // The failed receive also empties the stream, so the fields of the packet before cannot be read
   // a second time.
   EXPECT_EQ(in.getMaxReadBitPosition(), 0u);
   // A length past the array is held to it.
   in.setReceivedLength(5000);
   EXPECT_EQ(in.getMaxReadBitPosition(), 1500u * 8);
   // Setting the received length also moves back to the start, ready for reading.
   EXPECT_EQ(in.getBitPosition(), 0u);
}

TEST(BitStreamTest, RandomFieldSequencesRoundTripAndGarbageNeverOverruns)
{
   U32 seed = 99;
   // Drops the lowest eight bits of the state, the least random ones, since the callers use
   // remainders. The fixed seed repeats the same sequence in every run.
   auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
   };
   // Random sequences of fields written and read back in the same order.
   for(int round = 0; round < 200; round++) {
      struct Field {
         int kind;
         U32 value, bits;
         std::string text;
      };
      std::vector<Field> fields;
      BitStream stream;
      for(int i = 0; i < 40; i++) {
         // Values in braces are evaluated from left to right, so kind, value and width are drawn
         // in a fixed order.
         Field f{int(next() % 4), next(), 1 + next() % 32, ""};
         switch(f.kind) {
         case 0: stream.writeInt(f.value, f.bits); break;
         case 1: stream.writeFlag(f.value & 1); break;
         case 2:
            // Up to 39 printable characters. Strings mixed in with other fields also test that
            // prefix sharing works when numbers and flags lie between them.
            for(U32 n = next() % 40; n; n--)
               f.text += char(' ' + next() % 90);
            stream.writeString(f.text.c_str());
            break;
         // The value is brought into 10..1009, because writeRangedU32() would not clamp it. The
         // span of 999 takes ten bits.
         case 3: stream.writeRangedU32(f.value % 1000 + 10, 10, 1009); break;
         }
         fields.push_back(f);
      }
      // The reader gets only the bytes that were written, so a field read too wide would run into
      // the limit and set the error.
      BitStream reader(stream.getBuffer(), stream.getBytePosition());
      char buffer[256];
      for(const Field &f : fields) {
         switch(f.kind) {
         // The value was drawn without regard to the width, so only its low bits are expected.
         // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
         case 0: ASSERT_EQ(reader.readInt(f.bits), f.bits == 32 ? f.value : f.value & ((1u << f.bits) - 1)); break;
         case 1: ASSERT_EQ(reader.readFlag(), bool(f.value & 1)); break;
         case 2:
            ASSERT_TRUE(reader.readString(buffer));
            ASSERT_EQ(std::string(buffer), f.text);
            break;
         case 3: ASSERT_EQ(reader.readRangedU32(10, 1009), f.value % 1000 + 10); break;
         }
      }
      ASSERT_TRUE(reader.isValid());
   }
   // Garbage of every small size read as strings, buffers and entries: errors, never overruns
   // (the address sanitizer watches the exact-size copies).
   for(int round = 0; round < 2000; round++) {
      // Sizes 0 to 63, so some streams are empty and most claimed lengths exceed what is there.
      U32 size = next() % 64;
      std::vector<U8> garbage(size);
      for(U8 &b : garbage)
         b = U8(next());
      std::vector<U8> exact(garbage);
      BitStream reader(exact.data(), size);
      // Starts as an empty string so that strlen() below is defined even if no string was read
      // before it.
      char buffer[256] = "";
      ByteBuffer into;
      // Stops at the first error, since later reads would only give zeros.
      for(int i = 0; i < 8 && reader.isValid(); i++) {
         switch(next() % 3) {
         case 0: reader.readString(buffer); break;
         case 1: reader.readBuffer(into); break;
         case 2: reader.readStringTableEntry(); break;
         }
         ASSERT_LE(strlen(buffer), 255u);
      }
      // Whether reading ended in an error or not, the position must not have moved past the given
      // bytes.
      ASSERT_LE(reader.getBitPosition(), size * 8);
   }
}
