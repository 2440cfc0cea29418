// String-table inserts and lookups per second.
#include "net/StringTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Wexor;

namespace {

// Multiplying by 7919 spreads the numbers but keeps them distinct, so a batch has no duplicates
// and a given count yields the same texts on each call. The largest argument, 5000, ends at 4999 *
// 7919 = 39587081, well within an int.
std::vector<std::string> makeTexts(int count)
{
   std::vector<std::string> texts;
   for(int i = 0; i < count; i++)
      texts.push_back("ObjectName_" + std::to_string(i * 7919));
   return texts;
}

// New strings: insert a batch, then release it again (exercising the free list and compaction).
void BM_InsertNewAndRelease(benchmark::State &state)
{
   std::vector<std::string> texts = makeTexts(int(state.range(0)));
   std::vector<U32> indices(texts.size());
   for(auto _ : state) {
      // The whole batch goes in before the first release, so the table holds all the new texts at
      // once and then drops them in insertion order.
      for(size_t i = 0; i < texts.size(); i++)
         indices[i] = StringTable::insert(texts[i].c_str());
      for(U32 index : indices)
         StringTable::release(index);
   }
   // One item is an insert together with its release.
   state.SetItemsProcessed(state.iterations() * long(texts.size()));
}

// Lookups of strings the table already holds (one more reference, then dropped).
void BM_LookupExisting(benchmark::State &state)
{
   std::vector<std::string> texts = makeTexts(int(state.range(0)));
   // These entries keep a reference to each text, so the release in the loop doesn't drop the last
   // one.
   std::vector<StringTableEntry> held;
   for(const std::string &t : texts)
      held.emplace_back(t);
   bool caseSensitive = state.range(1) != 0;
   for(auto _ : state) {
      for(const std::string &t : texts) {
         U32 index = StringTable::insertN(t.c_str(), U32(t.size()), caseSensitive);
         benchmark::DoNotOptimize(index);
         StringTable::release(index);
      }
   }
   state.SetItemsProcessed(state.iterations() * long(texts.size()));
}

void BM_EntryCopy(benchmark::State &state)
{
   StringTableEntry entry("CopiedEntry");
   for(auto _ : state) {
      // The copy dies at the end of each pass, so its destruction is timed too.
      StringTableEntry copy = entry;
      benchmark::DoNotOptimize(copy.getIndex());
   }
   state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_InsertNewAndRelease)->Arg(100)->Arg(5000);
BENCHMARK(BM_LookupExisting)->Args({100, 1})->Args({5000, 1})->Args({5000, 0});
BENCHMARK(BM_EntryCopy);
BENCHMARK_MAIN();
