// Counted objects, weak pointers, byte buffers, the block allocators and the growable array.
#include "net/ByteBuffer.h"
#include "net/DataChunker.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Wexor;

namespace {

struct Tracked : public Object {
   static int alive;
   int value;
   explicit Tracked(int v = 0) : value(v) { alive++; }
   ~Tracked() override { alive--; }
};
int Tracked::alive = 0;

struct Derived : public Tracked {
   using Tracked::Tracked;
};

}  // namespace

TEST(RefPtrTest, LastReferenceDestroysAndSelfAssignmentKeepsAlive)
{
   Tracked::alive = 0;
   {
      RefPtr<Tracked> a = new Tracked(1);
      EXPECT_EQ(a->getRefCount(), 1);
      RefPtr<Tracked> b = a;
      EXPECT_EQ(a->getRefCount(), 2);
      b = nullptr;
      EXPECT_EQ(a->getRefCount(), 1);

      RefPtr<Tracked> &alias = a;
      a = alias;  // the one reference it has: taken again before it is dropped
      ASSERT_TRUE(a.isValid());
      EXPECT_EQ(a->value, 1);
      a = a.getPointer();
      EXPECT_EQ(Tracked::alive, 1);

      RefPtr<Derived> d = new Derived(2);
      RefPtr<Tracked> base = d;
      EXPECT_EQ(base->getRefCount(), 2);
      a = base;  // the first object dies here
      EXPECT_EQ(Tracked::alive, 1);
   }
   EXPECT_EQ(Tracked::alive, 0);
}

TEST(SafePtrTest, ClearsWhenTargetDiesEitherWay)
{
   SafePtr<Tracked> direct;
   SafePtr<Tracked> counted;
   SafePtr<Tracked> another;
   {
      Tracked *object = new Tracked(5);
      direct = object;
      another = object;
      EXPECT_EQ(direct.getPointer(), object);
      delete object;  // deleted directly
   }
   EXPECT_TRUE(direct.isNull());
   EXPECT_TRUE(another.isNull());
   EXPECT_EQ(direct.getPointer(), nullptr);

   {
      RefPtr<Tracked> holder = new Tracked(6);
      counted = holder;
      SafePtr<Tracked> copy(counted);
      EXPECT_EQ(copy->value, 6);
   }  // through its last RefPtr
   EXPECT_TRUE(counted.isNull());

   // Retargeting unlinks from the old target; a dead pointer can be reused.
   Tracked first(1), second(2);
   SafePtr<Tracked> p = &first;
   SafePtr<Tracked> q = &first;
   p = &second;
   EXPECT_EQ(p->value, 2);
   EXPECT_EQ(q->value, 1);
   {
      SafePtr<Tracked> shortLived = &second;
   }  // its destruction unlinks it from second's list
   p = nullptr;
   EXPECT_TRUE(p.isNull());
}

TEST(SafePtrTest, CopiedObjectStartsFreshCountAndList)
{
   Tracked original(3);
   SafePtr<Tracked> weak = &original;
   {
      Tracked copy(original);
      EXPECT_EQ(copy.getRefCount(), 0);
   }  // destroying the copy clears nothing of the original's
   EXPECT_EQ(weak.getPointer(), &original);
}

TEST(ByteBufferTest, ResizeAppendAndOwnership)
{
   ByteBuffer owned(4);
   EXPECT_TRUE(owned.ownsMemory());
   EXPECT_FALSE(owned.resize(4));  // the current size: false, nothing changes
   EXPECT_EQ(owned.getBufferSize(), 4u);
   EXPECT_FALSE(owned.append(reinterpret_cast<const U8 *>("x"), 0));
   EXPECT_EQ(owned.getBufferSize(), 4u);
   std::memcpy(owned.getBuffer(), "abcd", 4);
   EXPECT_TRUE(owned.append(reinterpret_cast<const U8 *>("ef"), 2));
   EXPECT_EQ(std::string(reinterpret_cast<char *>(owned.getBuffer()), 6), "abcdef");
   EXPECT_FALSE(owned.resize(3));  // smaller only lowers the size
   EXPECT_EQ(owned.getBufferSize(), 3u);
   // Appending part of itself survives the re-allocation.
   EXPECT_TRUE(owned.append(owned.getBuffer(), 3));
   EXPECT_EQ(std::string(reinterpret_cast<char *>(owned.getBuffer()), 6), "abcabc");

   U8 caller[8] = {1, 2, 3, 4, 5, 6, 7, 8};
   ByteBuffer borrowed(caller, 8);
   EXPECT_FALSE(borrowed.ownsMemory());
   EXPECT_FALSE(borrowed.resize(9));
   EXPECT_FALSE(borrowed.append(caller, 1));
   EXPECT_EQ(borrowed.getBufferSize(), 8u);
   borrowed.makeOwnCopy();
   EXPECT_TRUE(borrowed.ownsMemory());
   EXPECT_NE(borrowed.getBuffer(), caller);
   caller[0] = 99;
   EXPECT_EQ(borrowed.getBuffer()[0], 1);
   EXPECT_TRUE(borrowed.append(caller, 1));
   EXPECT_EQ(borrowed.getBuffer()[8], 99);
}

TEST(ByteBufferTest, BorrowingCopyKeptLongerTakesItsOwnBytes)
{
   // The copy constructor borrows. A holder that outlives the source makes its own copy first;
   // under the address sanitizer a missed copy shows as a use after free.
   RefPtr<ByteBuffer> kept;
   {
      RefPtr<ByteBuffer> source = new ByteBuffer(16);
      std::memcpy(source->getBuffer(), "sixteen bytes!!", 16);
      ByteBuffer *copy = new ByteBuffer(*source);
      EXPECT_FALSE(copy->ownsMemory());
      EXPECT_EQ(copy->getBuffer(), source->getBuffer());
      EXPECT_EQ(copy->getRefCount(), 0);  // a fresh count
      copy->makeOwnCopy();
      kept = copy;
   }
   ASSERT_EQ(kept->getBufferSize(), 16u);
   EXPECT_STREQ(reinterpret_cast<const char *>(kept->getBuffer()), "sixteen bytes!!");
}

TEST(ByteBufferTest, Crc32)
{
   struct Case {
      const char *text;
      U32 crc;  // standard CRC-32 (start all ones, result inverted)
   } cases[] = {
      {"123456789", 0xCBF43926u},
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
   };
   for(const Case &c : cases) {
      U32 length = U32(std::strlen(c.text));
      ByteBuffer buffer(reinterpret_cast<U8 *>(const_cast<char *>(c.text)), length);
      U32 crc = length ? ~buffer.calculateCRC(0, length, 0xFFFFFFFFu) : ~0xFFFFFFFFu;
      EXPECT_EQ(crc, c.crc) << c.text;
   }

   char digits[] = "123456789";
   ByteBuffer buffer(reinterpret_cast<U8 *>(digits), 9);
   // End past the size stops at the size; start at or past the size gives 0.
   EXPECT_EQ(~buffer.calculateCRC(0, 1000, 0xFFFFFFFFu), 0xCBF43926u);
   EXPECT_EQ(buffer.calculateCRC(9, 12, 0xFFFFFFFFu), 0u);
   // Steps chain: two halves give the same as the whole.
   U32 half = buffer.calculateCRC(0, 4, 0xFFFFFFFFu);
   EXPECT_EQ(~buffer.calculateCRC(4, 9, half), 0xCBF43926u);
}

TEST(ByteBufferTest, Base64)
{
   struct Case {
      const char *bytes;
      const char *text;
   } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
   };
   for(const Case &c : cases) {
      U32 length = U32(std::strlen(c.bytes));
      ByteBuffer buffer(reinterpret_cast<U8 *>(const_cast<char *>(c.bytes)), length);
      RefPtr<ByteBuffer> encoded = buffer.encodeBase64();
      ASSERT_TRUE(encoded.isValid());
      EXPECT_EQ(encoded->getBufferSize(), U32(std::strlen(c.text)) + 1) << c.bytes;
      EXPECT_STREQ(reinterpret_cast<const char *>(encoded->getBuffer()), c.text);
   }
}

TEST(BlockAllocatorTest, PiecesAlignedAndLargeRequestsGetTheirOwnBlock)
{
   BlockAllocator allocator(64);
   EXPECT_EQ(allocator.getBlockCount(), 1u);
   U8 *a = static_cast<U8 *>(allocator.alloc(1));
   U8 *b = static_cast<U8 *>(allocator.alloc(3));
   EXPECT_EQ(b - a, std::ptrdiff_t(BlockAllocator::Alignment));  // raised to the alignment
   EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(void *), 0u);
   allocator.alloc(200);  // larger than a block: a block of its own
   EXPECT_EQ(allocator.getBlockCount(), 2u);
   U8 *c = static_cast<U8 *>(allocator.alloc(8));
   EXPECT_EQ(c - b, std::ptrdiff_t(BlockAllocator::Alignment));  // the current block goes on
   allocator.alloc(60);  // does not fit: a new block
   EXPECT_EQ(allocator.getBlockCount(), 3u);
   allocator.freeBlocks();
   EXPECT_EQ(allocator.getBlockCount(), 1u);
}

TEST(FixedSizeAllocatorTest, FreeDestroysTheHeldEntryAndReusesTheRecord)
{
   struct Notice {
      Notice *next = nullptr;
      StringTableEntry string;
   };
   FixedSizeAllocator<Notice> pool(4096);
   U32 index;
   {
      StringTableEntry name("fixed-size-allocator-notice");
      index = name.getIndex();
      Notice *n = pool.alloc();
      n->string = name;
      EXPECT_EQ(StringTable::getRefCount(index), 2u);
      EXPECT_EQ(pool.getInUseCount(), 1u);
      pool.free(n);
      EXPECT_EQ(StringTable::getRefCount(index), 1u);
      EXPECT_EQ(pool.getInUseCount(), 0u);
      Notice *again = pool.alloc();
      EXPECT_EQ(again, n);
      EXPECT_TRUE(again->string.isNull());
      pool.free(again);
   }
   EXPECT_EQ(StringTable::getRefCount(index), 0u);
}

TEST(VectorTest, GrowsInsertsAndErases)
{
   Vector<std::string> v;
   EXPECT_TRUE(v.empty());
   for(int i = 0; i < 100; i++)
      v.push_back(std::to_string(i));
   EXPECT_EQ(v.size(), 100u);
   EXPECT_GE(v.capacity(), 100u);
   v.push_back(v[0]);  // an element of itself, across a growth
   EXPECT_EQ(v.back(), "0");
   v.insert(1, "one");
   v.insert(v.size(), "end");
   EXPECT_EQ(v.back(), "end");
   v.pop_back();
   v.insert(0, v[5]);  // an element of itself
   EXPECT_EQ(v[0], "4");
   v.erase(0);
   EXPECT_EQ(v[1], "one");
   EXPECT_EQ(v[2], "1");
   v.erase(1);
   EXPECT_EQ(v[1], "1");
   v.erase_fast(0);
   EXPECT_EQ(v[0], "0");
   EXPECT_EQ(v.getIndex("50"), 50);
   EXPECT_FALSE(v.contains("x"));
   Vector<std::string> copy = v;
   v.clear();
   EXPECT_EQ(copy.size(), 100u);
   copy.resize(3);
   EXPECT_EQ(copy.size(), 3u);
   copy.resize(5);
   EXPECT_EQ(copy[4], "");
   Vector<int> numbers = {3, 1, 2};
   int sum = 0;
   for(int n : numbers)
      sum += n;
   EXPECT_EQ(sum, 6);
}
