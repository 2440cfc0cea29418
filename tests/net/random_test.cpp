// The random generator: ranges, entropy feeding, big-endian helpers and nonces.
#include "net/BitStream.h"
#include "net/Nonce.h"
#include "net/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace Wexor;

TEST(RandomTest, RangeEdges)
{
   EXPECT_EQ(randomRange(5, 5), 5u);
   std::set<U32> seen;
   for(int i = 0; i < 400; i++) {
      U32 v = randomRange(10, 3);  // max below min: 10..11
      ASSERT_TRUE(v == 10 || v == 11) << v;
      seen.insert(v);
   }
   EXPECT_EQ(seen.size(), 2u);
   seen.clear();
   for(int i = 0; i < 2000; i++) {
      U32 v = randomRange(3, 8);
      ASSERT_GE(v, 3u);
      ASSERT_LE(v, 8u);
      seen.insert(v);
   }
   EXPECT_EQ(seen.size(), 6u);
   // The whole 32-bit span does not divide by zero: min plus a full random word.
   std::set<U32> wide;
   for(int i = 0; i < 64; i++)
      wide.insert(randomRange(0, 0xFFFFFFFFu));
   EXPECT_GT(wide.size(), 60u);
   for(int i = 0; i < 64; i++)
      randomRange(7, 6);  // wraps around to 7..7+1
}

TEST(RandomTest, UnitFloatAndBoolStayInRange)
{
   bool sawTrue = false, sawFalse = false;
   for(int i = 0; i < 1000; i++) {
      F32 f = randomUnitFloat();
      ASSERT_GE(f, 0.0f);
      ASSERT_LE(f, 1.0f);
      (randomBool() ? sawTrue : sawFalse) = true;
   }
   EXPECT_TRUE(sawTrue && sawFalse);
}

TEST(RandomTest, DrawsDifferAndEntropyReKeysAfterSixteenBytes)
{
   U8 a[32], b[32];
   randomBytes(a, sizeof(a));
   randomBytes(b, sizeof(b));
   EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);

   U8 feed[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
   U32 before = getRandomEntropyCount();
   ASSERT_LE(before, 15u);
   addRandomEntropy(feed, 10);
   U32 afterTen = getRandomEntropyCount();
   EXPECT_TRUE(afterTen == before + 10 || (before + 10 > 15 && afterTen == 0));
   // Once more than 15 bytes have gone in, the generator is made ready again and the count
   // restarts.
   addRandomEntropy(feed, 6);
   addRandomEntropy(feed, 10);
   EXPECT_LE(getRandomEntropyCount(), 15u);
   addRandomEntropy(feed, 16);
   EXPECT_EQ(getRandomEntropyCount(), 0u);
   randomBytes(a, sizeof(a));  // still draws after re-keying
}

TEST(RandomTest, BigEndianHelpers)
{
   U8 bytes[4];
   writeU32BigEndian(0x01020304u, bytes);
   EXPECT_EQ(bytes[0], 1);
   EXPECT_EQ(bytes[3], 4);
   EXPECT_EQ(readU32BigEndian(bytes), 0x01020304u);
}

TEST(NonceTest, GenerateCompareAndWire)
{
   Nonce a, b;
   EXPECT_FALSE(a == b);  // invalid nonces are never equal
   EXPECT_TRUE(a.differs(b));
   a.generate();
   EXPECT_TRUE(a.valid);
   b = a;
   EXPECT_TRUE(a == b);
   b.data[7] ^= 1;
   EXPECT_TRUE(a.differs(b));

   BitStream stream;
   stream.writeFlag(true);
   a.write(&stream);
   EXPECT_EQ(stream.getBitPosition(), 65u);
   stream.setBitPosition(1);
   Nonce read;
   read.read(&stream);
   EXPECT_TRUE(read == a);
}
