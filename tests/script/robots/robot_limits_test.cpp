// What a robot may take of the server: its interpreter's memory budget, and its share of the
// server's tick. A robot past either is stopped as its own failure and the server plays on.
#include "RobotWorld.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define PLAXOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAXOR_UNDER_ASAN 1
#endif
#endif
#ifdef PLAXOR_UNDER_ASAN
// The sanitizer's own count (g++ ships the library without its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Orv;
using namespace Orv::RobotTest;
using Wexor::LogError;
using Wexor::LogLuaObjectLifecycle;

namespace {

const char *const Arena = "GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\n"
                          "BarrierMaker 20 0 0 20 0 20 10 0 10 0 0\n"
                          "Spawn 0 5 5\n";

bool underSanitizer()
{
#ifdef PLAXOR_UNDER_ASAN
   return true;
#else
   return false;
#endif
}

/// The memory this process holds for its own data, in bytes: its resident memory, or under the
/// address sanitizer the bytes allocated and not freed (the sanitizer keeps freed blocks resident
/// for a while to catch late uses, and books room of its own beside each one).
size_t heldBytes()
{
#ifdef PLAXOR_UNDER_ASAN
   return __sanitizer_get_current_allocated_bytes();
#else
   std::ifstream statm("/proc/self/statm");
   size_t pages = 0, resident = 0;
   statm >> pages >> resident;
   return resident * size_t(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

// A robot that keeps 4 MiB more on every tick, openly, behind pcall or in an event handler, is
// stopped at its budget; its interpreter goes with it and the server's memory stays bounded. (Its
// share of the tick is widened here: under the sanitizers and on a busy machine copying megabytes
// and the collector's full cycles near the budget take more than 4 ms, and the robot would be
// shut down for its time before it reached the budget.)
TEST(RobotLimits, ARobotThatKeepsMemoryIsStoppedAtItsBudget)
{
   const char *hoarders[] = {
      "keep = {}\nfunction getMove() keep[#keep + 1] = ('x'):rep(2^22) .. #keep end\n",
      "keep = {}\nfunction getMove() pcall(function() keep[#keep + 1] = ('x'):rep(2^22) .. #keep end) end\n",
      ("keep = {}\nfunction onTick() keep[#keep + 1] = ('x'):rep(2^22) .. #keep end\n"
       "function main() bot:subscribe(TickEvent) end\n"),
   };
   size_t before = heldBytes();
   for(const char *hoarder : hoarders) {
      SCOPED_TRACE(hoarder);
      RobotWorld world;
      RobotLog log(LogError | LogLuaObjectLifecycle);
      world.writeBot("hoarder.bot", std::string("function getName() return 'Hoarder' end\n") + hoarder);
      world.writeBot("steady.bot", "function getName() return 'Steady' end\n");
      world.writeLevel("arena.level", std::string(Arena) + "Robot 0 hoarder\nRobot 0 steady\n");
      world.start({"arena.level"});
      ASSERT_EQ(Robot::robots.size(), 2u);
      Robot *hoarderBot = world.robot(0);
      ASSERT_EQ(RobotWorld::nameOf(hoarderBot), "Hoarder");
      EXPECT_EQ(hoarderBot->getInterpreterState()->getMemoryBudget(), LuaInterpreterState::RobotMemoryBudget);
      hoarderBot->getInterpreterState()->setTickAllowance(500000);

      // The budget holds 16 such strings: the robot is gone well before the hundredth tick.
      for(int tick = 0; tick < 100 && Robot::robots.size() == 2; tick++) {
         world.run(20);
         if(Robot::robots.size() == 2) {
            EXPECT_LE(hoarderBot->getInterpreterState()->getMemoryInUse(),
                      LuaInterpreterState::RobotMemoryBudget + LuaInterpreterState::FailureReserve);
         }
      }
      ASSERT_EQ(Robot::robots.size(), 1u) << log.all();
      EXPECT_EQ(RobotWorld::nameOf(world.robot(0)), "Steady");
      EXPECT_TRUE(log.has("not enough memory")) << log.all();
      EXPECT_FALSE(log.has("ran past its")) << log.all();
      EXPECT_EQ(log.count("Shutting robot down.") + log.count("Shutting bot down."), 1) << log.all();
      world.run(200);
      EXPECT_EQ(Robot::robots.size(), 1u);
   }
   // Three robots each stopped at 64 MiB: what they held went with them.
   EXPECT_LT(heldBytes(), before + (size_t(160) << 20));
}

// A robot that asks for a 2 GiB string while the process itself may hold little more than it
// does: the allocation fails inside the script as its memory error, the robot is stopped, and the
// server lives on (run in a child process, whose address space is limited).
TEST(RobotLimits, ALargeStringUnderAProcessLimitStopsOnlyTheRobot)
{
   if(underSanitizer())
      GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
   RobotWorld world;
   world.writeBot("greedy.bot",
                  "function getName() return 'Greedy' end\n"
                  "function getMove()\n"
                  "  local s = ('x'):rep(2^24)\n"
                  "  for i = 1, 7 do s = s .. s end\n"
                  "end\n");
   world.writeBot("steady.bot", "function getName() return 'Steady' end\n");
   world.writeLevel("arena.level", std::string(Arena) + "Robot 0 greedy\nRobot 0 steady\n");
   world.start({"arena.level"});
   ASSERT_EQ(Robot::robots.size(), 2u);

   fflush(nullptr);
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if(child == 0) {
      // Room for a little more than the robot's first 16 MiB string, far less than its budget.
      std::ifstream statm("/proc/self/statm");
      size_t pages = 0;
      statm >> pages;
      rlimit limit;
      limit.rlim_cur = limit.rlim_max = pages * size_t(sysconf(_SC_PAGESIZE)) + (size_t(40) << 20);
      if(setrlimit(RLIMIT_AS, &limit) != 0)
         _exit(3);
      for(int tick = 0; tick < 50 && Robot::robots.size() == 2; tick++)
         world.run(20);
      if(Robot::robots.size() != 1 || RobotWorld::nameOf(world.robot(0)) != "Steady")
         _exit(4);
      world.run(200);
      _exit(Robot::robots.size() == 1 ? 0 : 5);
   }
   int status = 0;
   ASSERT_EQ(waitpid(child, &status, 0), child);
   ASSERT_TRUE(WIFEXITED(status)) << "the server died with signal " << WTERMSIG(status);
   EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Robots share the server's tick. A robot that would spend 1.5 s in every getMove, one that loops
// forever, sixteen of those at once, and one whose tick event handler spins, are each stopped at
// their 4 ms of every tick and shut down at the third such tick; a robot beside them plays on.
TEST(RobotLimits, ARobotThatKeepsRunningPastItsShareOfTheTickIsRemoved)
{
   struct Case {
      const char *name;
      const char *script;
      int count;
   } cases[] = {
      {"1.5 s a tick", "function getMove() local t = os.clock() while os.clock() - t < 1.5 do end end\n", 1},
      {"a loop without end", "function getMove() while true do end end\n", 1},
      {"sixteen loops", "function getMove() while true do end end\n", 16},
      {"an event handler", "function onTick() while true do end end\nfunction main() bot:subscribe(TickEvent) end\n",
       1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      RobotWorld world;
      RobotLog log(LogError | LogLuaObjectLifecycle);
      world.writeBot("spinner.bot", std::string("function getName() return 'Spinner' end\n") + c.script);
      world.writeBot("steady.bot", "function getName() return 'Steady' end\n"
                                   "moves = 0\nfunction getMove() moves = moves + 1 end\n");
      std::string robots;
      for(int i = 0; i < c.count; i++)
         robots += "Robot 0 spinner\n";
      world.writeLevel("arena.level", std::string(Arena) + robots + "Robot 0 steady\n");
      world.start({"arena.level"});
      ASSERT_EQ(Robot::robots.size(), size_t(c.count) + 1);
      EXPECT_EQ(world.robot(0)->getInterpreterState()->getTickAllowance(), LuaInterpreterState::RobotTickAllowanceUs);

      world.run(40);  // two ticks: stopped twice, still there
      EXPECT_EQ(Robot::robots.size(), size_t(c.count) + 1);
      world.run(20);  // the third
      ASSERT_EQ(Robot::robots.size(), 1u) << log.all();
      Robot *steady = world.robot(0);
      EXPECT_EQ(RobotWorld::nameOf(steady), "Steady");
      EXPECT_EQ(log.count("script stopped: it ran past its 4 ms of a server tick"), 3 * c.count) << log.all();
      EXPECT_EQ(log.count("Robot ran past its 4 ms of a server tick 3 times within 5 seconds.  Shutting robot down."),
                c.count);
      world.run(200);
      EXPECT_EQ(Robot::robots.size(), 1u);
      EXPECT_EQ(evalIn(steady, "return moves"), "13");
   }
}

// A robot that runs past its share once (a heavy first tick) loses that tick's move and plays on;
// so does one whose overruns are further apart than the window.
TEST(RobotLimits, AnOccasionalOverrunCostsOnlyThatTick)
{
   RobotWorld world;
   RobotLog log(LogError | LogLuaObjectLifecycle);
   world.writeBot("slowstart.bot", "function getName() return 'SlowStart' end\n"
                                   "ticks = 0\n"
                                   "function getMove()\n"
                                   "  ticks = ticks + 1\n"
                                   "  if ticks % 150 == 1 then local t = os.clock() while os.clock() - t < 0.05 do end end\n"
                                   "end\n");
   world.writeLevel("arena.level", std::string(Arena) + "Robot 0 slowstart\n");
   world.start({"arena.level"});
   ASSERT_EQ(Robot::robots.size(), 1u);
   world.run(20 * 600);  // 600 ticks, an overrun every 150th: four, never three within 5 seconds
   ASSERT_EQ(Robot::robots.size(), 1u) << log.all();
   EXPECT_EQ(log.count("script stopped: it ran past its 4 ms of a server tick.  Its move is not flown."), 4)
      << log.all();
   EXPECT_EQ(evalIn(world.robot(0), "return ticks"), "600");
}
