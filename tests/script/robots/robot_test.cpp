// Robots on a dedicated server: created from level lines, named, started, spawned, ticked, shut
// down by their own script errors and deleted by name; their level arguments are checked.
#include "RobotWorld.h"

#include "script/LuaEventManager.h"
#include "script/robots/LuaRobot.h"

#include "core/RobotManager.h"
#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Orv::RobotTest;
using Wexor::LogError;
using Wexor::LogLuaObjectLifecycle;
using Wexor::LuaBotMessage;

namespace {

// An arena of 2000 by 1000 units with one spawn point of each team.
const char *const Arena = "GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\n"
                          "BarrierMaker 20 0 0 20 0 20 10 0 10 0 0\n"
                          "Spawn 0 5 5\n";

const char *const Idle = "function getName() return 'Idle' end\n";

// Arena ends in a newline, so the added lines start on a line of their own; each of them should
// end in one too.
std::string levelWithRobots(const std::string &lines)
{
   return std::string(Arena) + lines;
}

}  // namespace

// Both robots run the same script without getName, so each takes the next built-in name and logs
// its own error. The names are sorted before the comparison, so the test does not depend on which
// robot took which.
TEST(Robots, ScriptsWithoutANameGetTheBuiltInNamesInTurn)
{
   RobotWorld world;
   RobotLog log(LogError);
   world.writeBot("nameless.bot", "-- no getName here\n");
   world.writeLevel("arena.level", levelWithRobots("Robot 0 nameless\nRobot 0 nameless\n"));
   world.start({"arena.level"});

   ASSERT_EQ(Robot::robots.size(), 2u);
   std::vector<std::string> names = {RobotWorld::nameOf(world.robot(0)), RobotWorld::nameOf(world.robot(1))};
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{"Addison", "Alexis"}));
   EXPECT_EQ(log.count("Robot error retrieving name ("), 2);
   EXPECT_EQ(log.count("Using \"Addison\"."), 1);
   for(Robot *robot : Robot::robots) {
      EXPECT_TRUE(robot->isStarted());
      EXPECT_FALSE(robot->hasExploded()) << "spawned by the game type";
   }
}

TEST(Robots, TheBuiltInNamesComeInTurnAndWrapAround)
{
   // The counter is static, shared by every robot in the process. It is reset here so that the
   // list starts at its first name, and again at the end so that the 24 names taken here do not
   // shift those of a later test.
   Robot::resetDefaultNameCounter();
   std::vector<std::string> names;
   for(S32 i = 0; i < 24; i++)
      names.push_back(Robot::nextDefaultName());
   EXPECT_EQ(names[0], "Addison");
   EXPECT_EQ(names[10], "EvelynGabriella");
   EXPECT_EQ(names[22], "Zoe");
   EXPECT_EQ(names[23], "Addison") << "23 names, then from the start";
   Robot::resetDefaultNameCounter();
}

// A string or a number from getName is taken as the name (42 becomes "42"), while a table or a
// raised error falls back to a built-in name with a report. Each case makes a fresh world, and
// both fallback cases expect "Addison", so the built-in names must start over with each world.
TEST(Robots, NamesFromTheScriptAreMadeUniqueAndOtherResultsFallBack)
{
   struct Case {
      const char *script;
      const char *name;
      // Null where the name is accepted; the log is then not checked.
      const char *report;
   } cases[] = {
      {"function getName() return 'Bob' end", "Bob", nullptr},
      {"function getName() return 42 end", "42", nullptr},
      {"function getName() return {} end", "Addison",
       "Robot error retrieving name (returned value was not a string).  Using \"Addison\"."},
      {"function getName() error('no name today') end", "Addison", "no name today"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      RobotWorld world;
      RobotLog log(LogError);
      world.writeBot("named.bot", c.script);
      world.writeLevel("arena.level", levelWithRobots("Robot 0 named\n"));
      world.start({"arena.level"});
      ASSERT_EQ(Robot::robots.size(), 1u);
      EXPECT_EQ(RobotWorld::nameOf(world.robot(0)), c.name);
      if(c.report) {
         EXPECT_TRUE(log.has(c.report)) << (log.lines.empty() ? "" : log.lines[0]);
      }
   }

   // Two robots with the same scripted name: the first keeps "Bob" and the second gets a numbered
   // suffix, "Bob.0". Sorting puts the shorter name first, whichever robot holds it.
   RobotWorld world;
   world.writeBot("bob.bot", "function getName() return 'Bob' end");
   world.writeLevel("arena.level", levelWithRobots("Robot 0 bob\nRobot 0 bob\n"));
   world.start({"arena.level"});
   std::vector<std::string> names = {RobotWorld::nameOf(world.robot(0)), RobotWorld::nameOf(world.robot(1))};
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Bob.0"}));
}

// Calls processArguments directly on robots made on the stack. The first word is the team, the
// second the script, and the rest go to the script. With no words the team is -3 and the script
// s_bot.bot; "other" is found as other.lua, so the extension may be left out. A name with a path
// in it is refused as invalid, not looked up.
TEST(Robots, LevelArgumentsAreCheckedAsTheAddRobotRequestsAre)
{
   RobotWorld world;
   world.writeBot("s_bot.bot", Idle);
   world.writeBot("other.lua", Idle);
   world.writeLevel("arena.level", Arena);
   ServerGame &game = world.start({"arena.level"});

   struct Case {
      std::vector<const char *> words;
      bool ok;
      const char *error;
      S32 team;
      const char *script;  // the end of the found path
   } cases[] = {
      {{}, true, "", -3, "/s_bot.bot"},
      {{"1"}, true, "", 1, "/s_bot.bot"},
      {{"-1", "other", "a", "b"}, true, "", -1, "/other.lua"},
      {{"two", "other"}, false, "Invalid team two", 0, ""},
      {{"0", "../robots/other"}, false, "Invalid filename", 0, ""},
      {{"0", "missing"}, false, "Could not find bot file missing", 0, ""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
      Robot robot;
      std::string error;
      EXPECT_EQ(robot.processArguments(S32(c.words.size()), const_cast<const char **>(c.words.data()), &game, error),
                c.ok);
      EXPECT_EQ(error, c.error);
      // After a refusal only the result and the message are fixed; team and script are not looked
      // at.
      if(!c.ok)
         continue;
      EXPECT_EQ(robot.getTeam(), c.team);
      std::string name = robot.getScriptName();
      // Only the end of the path is compared, because the folder before it belongs to this test's
      // own world.
      EXPECT_EQ(name.substr(name.size() - std::string(c.script).size()), c.script);
      EXPECT_EQ(robot.getScriptsFolder(), sourceFolder("scripts"));
   }
   Robot robot;
   // The first two words are used up as team and script, so of these four only "a" and "b" reach
   // the script.
   const char *words[] = {"-1", "other", "a", "b"};
   ASSERT_TRUE(robot.processArguments(4, words, &game));
   EXPECT_EQ(robot.getScriptArgs(), (std::vector<std::string>{"a", "b"}));
}

// The faulty script counts its getMove calls and raises an error in the third. With ticks of 20
// ms, run(40) makes two good ticks and the next run(20) makes the failing one.
TEST(Robots, AnErrorInTheTickIsReportedOnceAndTheRobotGoesAfterTheTick)
{
   RobotWorld world;
   RobotLog log(LogError | LogLuaObjectLifecycle);
   world.writeBot("faulty.bot",
                  "function getName() return 'Faulty' end\n"
                  "ticks = 0\n"
                  "function getMove(ms) ticks = ticks + 1; if ticks == 3 then error('bad tick') end end\n");
   world.writeBot("steady.bot", "function getName() return 'Steady' end\n");
   world.writeLevel("arena.level", levelWithRobots("Robot 0 faulty\nRobot 0 steady\n"));
   world.start({"arena.level"});
   ASSERT_EQ(Robot::robots.size(), 2u);
   // Copied now, since the robot is deleted by the time the log is checked against its path.
   std::string path = world.robot(0)->getScriptName();

   world.run(40);
   EXPECT_EQ(Robot::robots.size(), 2u);
   EXPECT_FALSE(log.has("ROBOT ERROR"));
   world.run(20);  // the third tick fails; the robot goes at its end
   EXPECT_EQ(log.count("***ROBOT ERROR*** in " + path + " ::: Robot error running _tickTimer(): "), 1);
   EXPECT_EQ(log.count("bad tick.  Shutting robot down."), 1);
   EXPECT_TRUE(log.has("Robot terminated [" + path + "] (1)"));
   ASSERT_EQ(Robot::robots.size(), 1u);
   EXPECT_EQ(RobotWorld::nameOf(world.robot(0)), "Steady");
   EXPECT_EQ(world.server->findClientInfo(Wexor::StringTableEntry("Faulty")), nullptr);

   // Ten more ticks: a robot still being called after its failure would raise the count above 1.
   world.run(200);
   EXPECT_EQ(log.count("ROBOT ERROR"), 1);
}

TEST(Robots, DeletingByNameRemovesEveryRobotOfThatName)
{
   RobotWorld world;
   world.writeBot("idle.bot", Idle);
   world.writeLevel("arena.level", levelWithRobots("Robot 0 idle\nRobot 0 idle\nRobot 0 idle\nRobot 0 idle\n"));
   world.start({"arena.level"});
   ASSERT_EQ(Robot::robots.size(), 4u);
   // Three share one name (the last robot of the list among them, so a deletion moves one of them
   // into the place being examined).
   for(size_t i : {0, 2, 3})
      world.robot(i)->getClientInfo()->setName(Wexor::StringTableEntry("Twin"));
   // Kept to show by identity that the survivor is the one robot not renamed, not merely that one
   // robot is left.
   Robot *other = world.robot(1);
   Robot::deleteRobotsNamed(Wexor::StringTableEntry("Twin"));
   ASSERT_EQ(Robot::robots.size(), 1u);
   EXPECT_EQ(world.robot(0), other);
   EXPECT_EQ(world.server->getRobotCount(), 1);
}

// The script keeps its globals from one run to the next by writing "x or 0", so its counters show
// how often each part ran. main subscribes only the first time it runs; ticks counted after the
// second spawn therefore prove that the old subscription survived, not that a new one was made.
TEST(Robots, TheSpawnRunsTheScriptAgainAndKeepsSubscriptions)
{
   RobotWorld world;
   world.writeBot("counter.bot",
                  "function getName() return 'Counter' end\n"
                  "runs = (runs or 0) + 1\n"
                  "ticks = ticks or 0\n"
                  "function main() mains = (mains or 0) + 1; if mains == 1 then bot:subscribe(TickEvent) end end\n"
                  "function onTick(ms) ticks = ticks + 1 end\n");
   world.writeLevel("arena.level", levelWithRobots("Robot 0 counter\n"));
   world.start({"arena.level"});
   Robot *robot = world.robot(0);
   ASSERT_NE(robot, nullptr);
   // The script ran at the start (for the name) and again at the spawn, with main.
   EXPECT_EQ(evalIn(robot, "return runs"), "2");
   EXPECT_EQ(evalIn(robot, "return mains"), "1");
   world.run(100);
   EXPECT_EQ(evalIn(robot, "return ticks"), "5") << "subscribed from the first tick on";

   // Killed and spawned again by hand with no tick in between, so the game type's own respawn has
   // no part in this.
   robot->kill();
   EXPECT_TRUE(robot->hasExploded());
   EXPECT_EQ(Robot::robots.size(), 1u) << "a dead robot waits for its next spawn";
   ASSERT_TRUE(robot->spawnAt(Point(300, 300)));
   EXPECT_FALSE(robot->hasExploded());
   EXPECT_EQ(robot->getActualPos(), Point(300, 300));
   EXPECT_EQ(evalIn(robot, "return mains"), "2");
   // Only the difference is checked: 100 ms are five ticks, so the count must rise by 5, while a
   // lost subscription would leave it where it was.
   std::string before = evalIn(robot, "return ticks");
   world.run(100);
   EXPECT_EQ(std::stoi(evalIn(robot, "return ticks")), std::stoi(before) + 5) << "still subscribed";
   EXPECT_TRUE(robot->getLuaRobot()->isSubscribedTo(LuaEventType::TickEvent));
}

TEST(Robots, TheGameTypeRespawnsAKilledRobot)
{
   RobotWorld world;
   world.writeBot("idle.bot", Idle);
   world.writeLevel("arena.level", levelWithRobots("Robot 0 idle\n"));
   world.start({"arena.level"});
   Robot *robot = world.robot(0);
   ASSERT_NE(robot, nullptr);
   robot->kill(nullptr);
   EXPECT_TRUE(robot->hasExploded());
   // 250 ticks, within which the game type must have spawned the robot again without any call from
   // the test.
   world.run(5000);
   EXPECT_EQ(world.robot(0), robot) << "the same object spawns again";
   EXPECT_FALSE(robot->hasExploded());
}

// getName works, so the robot gets through its naming; the error comes from main, which runs at
// the spawn. One tick later the robot must be gone from the list.
TEST(Robots, AFailedSpawnDeletesTheRobot)
{
   RobotWorld world;
   RobotLog log(LogError);
   world.writeBot("nomain.bot",
                  "function getName() return 'NoMain' end\n"
                  "function main() error('no spawn for me') end\n");
   world.writeLevel("arena.level", levelWithRobots("Robot 0 nomain\n"));
   world.start({"arena.level"});
   world.run(20);
   EXPECT_TRUE(log.has("Error encountered while running main(): "));
   EXPECT_TRUE(Robot::robots.empty());
}

// The listener subscribes in main and keeps its list across script runs with "heard or {}", so an
// event heard early would not be wiped by a later run. It must hear nothing of itself, yet hear a
// second robot come and go.
TEST(Robots, NoRobotHearsItsOwnJoinOrLeave)
{
   RobotWorld world;
   world.writeBot("listener.bot",
                  "function getName() return 'Listener' end\n"
                  "heard = heard or {}\n"
                  "function main() bot:subscribe(PlayerJoinedEvent); bot:subscribe(PlayerLeftEvent) end\n"
                  "function onPlayerJoined(p) heard[#heard + 1] = 'joined ' .. p:getName() end\n"
                  "function onPlayerLeft(p) heard[#heard + 1] = 'left ' .. p:getName() end\n");
   world.writeBot("idle.bot", "function getName() return 'Visitor' end\n");
   world.writeLevel("arena.level", levelWithRobots("Robot 0 listener\n"));
   world.start({"arena.level"});
   Robot *listener = world.robot(0);
   world.run(20);
   EXPECT_EQ(evalIn(listener, "return #heard"), "0");

   ASSERT_NE(world.addRobot({"0", "idle"}), nullptr);
   world.run(20);
   Robot::deleteRobotsNamed(Wexor::StringTableEntry("Visitor"));
   world.run(20);
   // The join carries an empty name, while the leave carries the name the script has given by
   // then.
   EXPECT_EQ(evalIn(listener, "return table.concat(heard, ',')"), "joined ,left Visitor")
      << "the visitor joined before its script named it";
}

TEST(Robots, ThePlayerViewAnswersForTheRobot)
{
   RobotWorld world;
   world.writeBot("idle.bot", Idle);
   world.writeLevel("arena.level", levelWithRobots("Robot 0 idle\n"));
   world.start({"arena.level"});
   Robot *robot = world.robot(0);
   // Lua lists start at 1, so the only robot is the first player. tostring is needed because Lua's
   // concatenation refuses booleans, while it turns the rating into "0.5" by itself.
   EXPECT_EQ(evalIn(robot,
                    "local p = GameInfo():getPlayers()[1]; return p:getName() .. ' ' .. tostring(p:isRobot()) "
                    ".. ' ' .. p:getRating() .. ' ' .. p:getScriptName()"),
             "Idle true 0.5 " + robot->getScriptName());
   EXPECT_EQ(evalIn(robot, "return GameInfo():getPlayers()[1]:getShip():getClassID()"), "1")
      << "a robot's ship is shown as a Ship";
}
