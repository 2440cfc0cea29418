// The interned-string table: lookups, counts, slot growth, rehash, compaction, and a stress run.
#include "net/StringTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Wexor;

namespace {
std::string unique(const char *prefix, int n) { return std::string(prefix) + "-" + std::to_string(n); }
}  // namespace

TEST(StringTableTest, EmptyAndNullTextsAreIndexZeroAndChangeNothing)
{
   StringTable::insert("warm-up");  // the table exists
   U32 count = StringTable::getStringCount();
   EXPECT_EQ(StringTable::insert(nullptr), 0u);
   EXPECT_EQ(StringTable::insert(""), 0u);
   EXPECT_EQ(StringTable::insertN("abc", 0), 0u);
   EXPECT_EQ(StringTable::getStringCount(), count);
   StringTable::addRef(0);
   StringTable::release(0);
   StringTable::release(0);
   EXPECT_EQ(StringTable::getStringCount(), count);
   EXPECT_STREQ(StringTable::getString(0), "");
   StringTableEntry empty;
   EXPECT_TRUE(empty.isNull());
   EXPECT_STREQ(empty.getString(), "");
   EXPECT_EQ(StringTableEntry(""), empty);
}

TEST(StringTableTest, CaseSensitiveAndInsensitiveLookups)
{
   U32 flag = StringTable::insert("Flag", true);
   U32 lower = StringTable::insert("flag", true);
   EXPECT_NE(flag, lower);
   EXPECT_EQ(StringTable::hashString("Flag", 4), StringTable::hashString("flag", 4));
   EXPECT_EQ(StringTable::getHash(flag) % StringTable::getBucketCount(),
             StringTable::getHash(lower) % StringTable::getBucketCount());
   // A case-insensitive insert finds the first of the two in the bucket's chain.
   U32 upper = StringTable::insert("FLAG", false);
   EXPECT_EQ(upper, flag);
   EXPECT_EQ(StringTable::getRefCount(flag), 2u);
   EXPECT_STREQ(StringTable::getString(upper), "Flag");
   // A longer or shorter text with the same start is another string.
   U32 longer = StringTable::insert("Flags", false);
   EXPECT_NE(longer, flag);
   StringTable::insertN("Flagpole", 4, true);  // only the first 4 characters: "Flag"
   EXPECT_EQ(StringTable::getRefCount(flag), 3u);
   for(U32 index : {flag, flag, flag, lower, longer})
      StringTable::release(index);
   EXPECT_EQ(StringTable::getRefCount(flag), 0u);
   EXPECT_STREQ(StringTable::getString(flag), "");
}

TEST(StringTableTest, HashFoldsLetterCaseAndStopsAtNul)
{
   // h = (h * 2) XOR (lower(c)^2 mod 256)
   auto reference = [](const char *text) {
      U32 h = 0;
      for(const char *p = text; *p; p++) {
         U32 c = U8(*p);
         if(c >= 'A' && c <= 'Z')
            c += 32;
         h = (h * 2) ^ ((c * c) % 256);
      }
      return h;
   };
   for(const char *text : {"a", "Zone", "ZONE", "0123456789", "a much longer text with spaces and more than 32 characters"})
      EXPECT_EQ(StringTable::hashString(text, U32(strlen(text))), reference(text)) << text;
   EXPECT_EQ(StringTable::hashString("ab\0cd", 5), StringTable::hashString("ab", 2));
   EXPECT_EQ(StringTable::hashString("abcd", 2), StringTable::hashString("ab", 2));
}

TEST(StringTableTest, SameTextTwiceThenFreedSlotIsReused)
{
   U32 a = StringTable::insert("reused-slot-text");
   U32 b = StringTable::insert("reused-slot-text");
   EXPECT_EQ(a, b);
   EXPECT_EQ(StringTable::getRefCount(a), 2u);
   U32 count = StringTable::getStringCount();
   StringTable::release(a);
   EXPECT_EQ(StringTable::getStringCount(), count);
   StringTable::release(a);
   EXPECT_EQ(StringTable::getStringCount(), count - 1);
   U32 next = StringTable::insert("a different new text");
   EXPECT_EQ(next, a);  // the freed slot heads the free list
   StringTable::release(next);
}

TEST(StringTableTest, EntryCopyAssignAndSelfAssignment)
{
   StringTableEntry a("entry-copy-test");
   U32 index = a.getIndex();
   {
      StringTableEntry b = a;
      EXPECT_EQ(StringTable::getRefCount(index), 2u);
      EXPECT_EQ(a, b);
      StringTableEntry &alias = b;
      b = alias;
      EXPECT_EQ(StringTable::getRefCount(index), 2u);
      b = "something else";
      EXPECT_EQ(StringTable::getRefCount(index), 1u);
      EXPECT_NE(a, b);
   }
   StringTableEntry &self = a;
   a = self;  // the only reference: taken again before it is dropped
   EXPECT_STREQ(a.getString(), "entry-copy-test");
   StringTableEntry insensitive("ENTRY-COPY-TEST", false);
   EXPECT_EQ(insensitive, a);
   StringTableEntry sensitive("ENTRY-COPY-TEST");
   EXPECT_NE(sensitive, a);
}

TEST(StringTableTest, ReferenceCountSaturatesInsteadOfWrapping)
{
   U32 index = StringTable::insert("saturating-count");
   for(int i = 0; i < 70000; i++)
      StringTable::addRef(index);
   EXPECT_EQ(StringTable::getRefCount(index), 0xFFFFu);
   for(int i = 0; i < 70001; i++)
      StringTable::release(index);
   // The text stays for good rather than being freed while still referenced.
   EXPECT_STREQ(StringTable::getString(index), "saturating-count");
}

TEST(StringTableTest, SlotGrowthAndRehashPoints)
{
   // Free slots = slots - strings (slot 0 holds the empty string, which counts as one).
   std::vector<StringTableEntry> held;
   U32 slots = StringTable::getSlotCount();
   ASSERT_EQ(StringTable::getBucketCount(), 1237u) << "needs a table that has not rehashed yet";
   while(StringTable::getStringCount() < slots) {
      held.emplace_back(unique("grow", int(held.size())));
      ASSERT_EQ(StringTable::getSlotCount(), slots);
   }
   // No free slot is left: the next new string grows the array by 2048.
   held.emplace_back(unique("grow", int(held.size())));
   EXPECT_EQ(StringTable::getSlotCount(), slots + 2048);
   EXPECT_EQ(held.back().getIndex(), slots);  // the first of the new slots

   // The rehash comes when the count exceeds twice the bucket count.
   while(StringTable::getStringCount() < 2 * 1237) {
      held.emplace_back(unique("grow", int(held.size())));
      ASSERT_EQ(StringTable::getBucketCount(), 1237u);
   }
   held.emplace_back(unique("grow", int(held.size())));
   EXPECT_EQ(StringTable::getStringCount(), 2475u);
   EXPECT_EQ(StringTable::getBucketCount(), 4947u);
   for(U32 i = 0; i < held.size(); i++)
      ASSERT_STREQ(held[i].getString(), unique("grow", int(i)).c_str());
   // Lookups still find every string in its new bucket.
   for(U32 i = 0; i < held.size(); i += 97)
      EXPECT_EQ(StringTableEntry(unique("grow", int(i))), held[i]);
}

TEST(StringTableTest, CompactionAfterMoreThan32KFreed)
{
   std::string filler(1000, 'x');
   std::vector<StringTableEntry> survivors;
   for(int i = 0; i < 20; i++)
      survivors.emplace_back(unique("survivor", i));
   U32 freedBefore = StringTable::getFreedBytes();
   std::vector<U32> dying;
   for(int i = 0; i < 40; i++)
      dying.push_back(StringTable::insert((filler + std::to_string(i)).c_str()));
   // Each node of length n adds n + 20 to the freed bytes; above 0x8000 the store is compacted.
   U32 expected = freedBefore;
   bool compacted = false;
   for(U32 index : dying) {
      U32 length = StringTable::getLength(index);
      StringTable::release(index);
      expected += length + 20;
      if(expected > 0x8000) {
         EXPECT_EQ(StringTable::getFreedBytes(), 0u);
         compacted = true;
         expected = 0;
      } else
         EXPECT_EQ(StringTable::getFreedBytes(), expected);
   }
   EXPECT_TRUE(compacted);
   for(int i = 0; i < 20; i++)
      EXPECT_STREQ(survivors[i].getString(), unique("survivor", i).c_str());
   EXPECT_STREQ(StringTable::getString(0), "");
}

TEST(StringTableTest, StressInsertReleaseAndCompaction)
{
   // Random inserts and releases against a model; run under the address sanitizer this also
   // checks every copy made by compaction and every slot reuse.
   std::mt19937 rng(1234);
   std::map<std::string, std::vector<StringTableEntry>> model;
   std::vector<std::string> pool;
   for(int i = 0; i < 3000; i++) {
      std::string text = unique("stress", i);
      text.append(rng() % 200, char('a' + rng() % 26));
      if(rng() % 3 == 0)
         text[0] = 'S';
      pool.push_back(text);
   }
   for(int step = 0; step < 60000; step++) {
      const std::string &text = pool[rng() % pool.size()];
      std::vector<StringTableEntry> &refs = model[text];
      if(refs.empty() || rng() % 2)
         refs.emplace_back(text);
      else
         refs.pop_back();
      if(!refs.empty()) {
         ASSERT_STREQ(refs.front().getString(), text.c_str());
         ASSERT_EQ(StringTable::getRefCount(refs.front().getIndex()), refs.size());
      }
      if(step % 5000 == 0) {
         for(auto &[key, entries] : model)
            for(const StringTableEntry &e : entries)
               ASSERT_STREQ(e.getString(), key.c_str());
      }
   }
   model.clear();
   EXPECT_STREQ(StringTable::getString(0), "");
}

TEST(StringPtrTest, SharedBlockCountsAndReplacement)
{
   StringPtr none;
   EXPECT_TRUE(none.isNull());
   EXPECT_STREQ(none.getString(), "");
   StringPtr a("hello");
   EXPECT_EQ(a.getRefCount(), 1);
   StringPtr b = a;
   EXPECT_EQ(a.getRefCount(), 2);
   EXPECT_EQ(a.getString(), b.getString());
   StringPtr &alias = b;
   b = alias;
   EXPECT_EQ(a.getRefCount(), 2);
   b = "world";  // a new block
   EXPECT_EQ(a.getRefCount(), 1);
   EXPECT_STREQ(b.getString(), "world");
   EXPECT_STREQ(a.getString(), "hello");
   b = none;
   EXPECT_TRUE(b.isNull());
}
