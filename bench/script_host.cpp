// The script host's hot paths: one tick event delivered to 64 robot-sized interpreters, and one
// findItems-sized object search (a screen of a 10 000-item level, about 50 items) pushed to a script
// as a table of values.
#include "script/LuaBinder.h"
#include "script/LuaEventManager.h"
#include "script/LuaItemRegistry.h"
#include "script/LuaScriptRunner.h"
#include "script/LuaUtil.h"
#include "script/RobotScriptClasses.h"

#include "core/GridDatabase.h"
#include "objects/items/TestItem.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Orv;

namespace {

class BenchHost : public LuaScriptRunner {
public:
   BenchHost() { mScriptsFolder = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts"; }
   void reportMessage(const char *message) override { fprintf(stderr, "%s\n", message); }
   void registerClasses() override
   {
      RobotScriptClasses::registerBeforeRobot(L);
      RobotScriptClasses::registerAfterRobot(L);
   }
   void setScriptGlobals() override {}
   bool run(const char *text) { return luaL_loadbuffer(L, text, strlen(text), "=bench") == 0 && runLoadedChunk(); }
};

void BM_TickTo64Interpreters(benchmark::State &state)
{
   const int count = 64;
   std::vector<std::unique_ptr<BenchHost>> hosts;
   for(int i = 0; i < count; i++) {
      hosts.push_back(std::make_unique<BenchHost>());
      // (The robot's own helper script comes with the robots: the level-generator kind here.)
      if(!hosts.back()->createInterpreter(LuaScriptRunner::ScriptTypeLevelgen) ||
         !hosts.back()->run("elapsed = 0\nfunction onTick(ms) elapsed = elapsed + ms end")) {
         state.SkipWithError("no interpreter");
         return;
      }
      getLuaEventManager().subscribe(hosts.back()->getInterpreter(), LuaEventType::TickEvent);
   }
   getLuaEventManager().update();
   for(auto _ : state)
      getLuaEventManager().fireTickEvent(10);
   state.counters["interpreters"] = count;
   state.counters["per_interpreter_ns"] =
      benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
   for(auto &host : hosts)
      getLuaEventManager().removeInterpreter(host->getInterpreter());
}
BENCHMARK(BM_TickTo64Interpreters)->Unit(benchmark::kMicrosecond);

// 10 000 resource items over a 20 000-unit square; the search covers a screen (1600 x 1200).
struct ItemWorld {
   GridDatabase db;
   std::vector<std::unique_ptr<ResourceItem>> items;
   ItemWorld()
   {
      std::mt19937 random(7);
      std::uniform_real_distribution<float> coordinate(0, 20000);
      for(int i = 0; i < 10000; i++) {
         items.push_back(std::make_unique<ResourceItem>());
         items.back()->setPos(Point(coordinate(random), coordinate(random)));
         items.back()->addToDatabase(&db);
      }
   }
   ~ItemWorld()
   {
      for(auto &item : items)
         item->removeFromDatabase();
   }
};

bool isResource(U8 type)
{
   return type == ResourceItemType;
}

// search: the search runs in each round ("findItems"); without it the same found items are only
// pushed (the script's half alone).
void BM_ItemsPushedToScript(benchmark::State &state, bool search)
{
   ItemWorld world;
   BenchHost host;
   if(!host.createInterpreter(LuaScriptRunner::ScriptTypeLevelgen)) {
      state.SkipWithError("no interpreter");
      return;
   }
   lua_State *L = host.getInterpreter();
   // A search around a point that holds about fifty items.
   Rect screen(Point(9200, 9400), Point(10800, 10600));
   Vector<DatabaseObject *> found;
   std::vector<const GameObject *> objects;
   auto find = [&] {
      found.clear();
      world.db.findObjects(isResource, found, screen);
      objects.clear();
      for(DatabaseObject *object : found)
         objects.push_back(dynamic_cast<GameObject *>(object));
   };
   find();
   S32 pushed = 0;
   for(auto _ : state) {
      if(search)
         find();
      LuaItemRegistry::pushTable(L, objects.data(), S32(objects.size()));
      pushed = S32(lua_objlen(L, -1));
      lua_setglobal(L, "items");
   }
   state.counters["items"] = pushed;
   state.counters["per_item_ns"] = benchmark::Counter(double(state.iterations()) * pushed,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ItemsPushedToScript, FindItems, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ItemsPushedToScript, FoundItemsOnly, false)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
