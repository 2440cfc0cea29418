// The move record: its wire form, packing sizes, time field, angle wrap and quantisation.
#include "core/Move.h"

#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Orv;
using Wexor::BitStream;
using Wexor::U32;

namespace {
// Lists the stream's bits from one position up to but not including another, taking the lowest bit
// of each byte first. A number therefore reads with its least significant bit on the left: 32 in 7
// bits is 0000010.
std::string bits(const BitStream &stream, U32 from, U32 to)
{
   std::string text;
   for(U32 i = from; i < to; i++)
      text += ((stream.getBuffer()[i >> 3] >> (i & 7)) & 1) ? '1' : '0';
   return text;
}
constexpr float TwoPi = float(2 * 3.14159265358979323846);
}  // namespace

TEST(MoveTest, DefaultMoveWireForm)
{
   Move move;
   EXPECT_EQ(move.time, 32u);
   BitStream stream;
   move.pack(&stream, nullptr, true);
   // The 30 bits are the repeat flag, 5 bits and a sign for each of x and y, 12 for the angle and
   // one for each of the five buttons; the time adds 7.
   ASSERT_EQ(stream.getBitPosition(), 30u + 7);
   // flag 0; x 0 and sign 0; y 0 and sign 0; angle 0; five clear flags; 32 in 7 bits
   EXPECT_EQ(bits(stream, 0, 30), std::string(30, '0'));
   EXPECT_EQ(bits(stream, 30, 37), "0000010");
}

TEST(MoveTest, PackingSizes)
{
   Move previous;
   previous.x = 0.5f;
   previous.fire = true;
   Move same = previous;
   same.time = 99;  // time alone does not break the repeat
   Move other = previous;
   other.moduleSecondary[1] = true;

   // A move equal to the previous one shrinks to a single flag bit. One differing button, or no
   // previous move to compare with, brings back the full 30 bits.
   struct Case {
      const Move *move;
      const Move *previous;
      bool packTime;
      U32 bits;
   } cases[] = {
      {&same, &previous, false, 1}, {&same, &previous, true, 1 + 7}, {&other, &previous, false, 30},
      {&previous, nullptr, false, 30}, {&previous, nullptr, true, 37},
   };
   for(const Case &c : cases) {
      BitStream stream;
      c.move->pack(&stream, c.previous, c.packTime);
      EXPECT_EQ(stream.getBitPosition(), c.bits);
   }
   EXPECT_TRUE(same.isEqualMove(previous));
   EXPECT_FALSE(other.isEqualMove(previous));
}

TEST(MoveTest, TimeField)
{
   // Times up to 126 fit the 7 bits directly. The value 127 is an escape: 16 more bits then carry
   // the time less 127, so 128 is sent as 127 and 1, and anything beyond 127 + 65535 is held at
   // that limit.
   struct Case {
      U32 time;
      U32 bits;
      U32 back;
   } cases[] = {
      {0, 7, 0}, {126, 7, 126}, {127, 23, 127}, {128, 23, 128}, {127 + 65535, 23, 127 + 65535},
      {127 + 65536, 23, 127 + 65535},  // the largest that survives
   };
   for(const Case &c : cases) {
      Move move;
      move.time = c.time;
      BitStream stream;
      move.pack(&stream, &move, true);  // a repeat: only the flag and the time
      EXPECT_EQ(stream.getBitPosition(), 1 + c.bits) << c.time;
      stream.setBitPosition(0);
      Move read;
      read.unpack(&stream, true);
      EXPECT_EQ(read.time, c.back) << c.time;
   }
   Move at127;
   at127.time = 127;
   BitStream stream;
   at127.pack(&stream, &at127, true);
   EXPECT_EQ(bits(stream, 1, 8), "1111111");
   EXPECT_EQ(bits(stream, 8, 24), std::string(16, '0'));
}

TEST(MoveTest, AngleWrapsAroundTheFullTurn)
{
   // Whole turns drop out, so 3.5 turns land on step 2048, and a negative quarter turn comes round
   // to 3072.
   struct Case {
      float angle;
      U32 steps;
   } cases[] = {
      {-0.001f, 4095}, {TwoPi, 0}, {0, 0}, {TwoPi / 4, 1024}, {TwoPi * 3.5f, 2048}, {-TwoPi / 4, 3072},
   };
   for(const Case &c : cases) {
      Move move;
      move.angle = c.angle;
      move.prepare();
      // One step is about 0.0015 radians, so this tolerance still catches an angle that is one
      // step off.
      EXPECT_NEAR(move.angle, float(c.steps) / 4096 * TwoPi, 1e-5) << c.angle;
   }
}

TEST(MoveTest, PrepareQuantisesLikeTheReceiver)
{
   Move move;
   move.x = 0.5f;
   move.y = -0.77f;
   move.angle = 1.0f;
   move.fire = true;
   move.modulePrimary[0] = true;
   move.moduleSecondary[1] = true;
   move.time = 45;
   // Copied before prepare, so that packing has to quantise the raw values by itself.
   Move sent = move;
   move.prepare();
   EXPECT_FLOAT_EQ(move.x, 16.0f / 31);
   EXPECT_FLOAT_EQ(move.y, -24.0f / 31);  // 0.77 * 31 + 0.5 = 24.37
   EXPECT_EQ(move.time, 45u);
   EXPECT_TRUE(move.fire && move.modulePrimary[0] && move.moduleSecondary[1]);
   EXPECT_FALSE(move.modulePrimary[1] || move.moduleSecondary[0]);

   // What the receiver unpacks from the original equals the prepared move exactly.
   BitStream stream;
   sent.pack(&stream, nullptr, true);
   stream.setBitPosition(0);
   Move received;
   received.unpack(&stream, true);
   // isEqualMove ignores the time, which is why it is checked separately.
   EXPECT_TRUE(received.isEqualMove(move));
   EXPECT_EQ(received.time, 45u);
   // Preparing again changes nothing.
   Move twice = move;
   twice.prepare();
   EXPECT_TRUE(twice.isEqualMove(move));
}

TEST(MoveTest, RepeatKeepsThePreviousValues)
{
   Move previous;
   previous.x = -1;
   previous.angle = 2;
   // Puts the values on the grid a receiver would hold.
   previous.prepare();
   Move current = previous;
   current.time = 20;
   BitStream stream;
   current.pack(&stream, &previous, true);
   stream.setBitPosition(0);
   // A repeat carries no values, so unpack leaves these fields as they are; a default move would
   // keep its zeros.
   Move read = previous;  // the caller reads into a copy of the previous move
   read.unpack(&stream, true);
   EXPECT_TRUE(read.isEqualMove(previous));
   EXPECT_EQ(read.time, 20u);
}
