// Reading a level's object lines into a game: the time per object line should not grow with the
// number of objects already read (the world extents grow as objects are added).
#include "bench/BenchLevel.h"
#include "core/MoveObject.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Orv;
using namespace Wexor;

namespace {

class BenchItem : public Item {
public:
   BenchItem() : Item(Point(), 10) { setObjectTypeNumber(TestItemType); }
   EditorObject *clone() const override { return new BenchItem(*this); }
   WEXOR_DECLARE_CLASS(BenchItem)
};

ORV_IMPLEMENT_LEVEL_CLASS(BenchItem, GameGroupMask, 0)

void BM_LoadItemLines(benchmark::State &state)
{
   const int count = int(state.range(0));
   std::string level;
   for(int i = 0; i < count; i++)
      level += "BenchItem " + std::to_string(i % 200) + " " + std::to_string(i / 200) + "\n";
   GameSettings settings;
   for(auto _ : state) {
      BenchGame game(&settings);
      game.parseLevelLines(level, game.getGameObjDatabase(), false, "bench.level");
      benchmark::DoNotOptimize(game.getWorldExtents());
   }
   state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_LoadItemLines)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
