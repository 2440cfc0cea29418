// The info objects a robot's script asks: weapons, modules, loadouts, the game, teams and
// players, on a game with its real game type, players and robots.
#include "ScriptTestSupport.h"

#include "support/GameTypeFixture.h"

#include "script/LuaEventManager.h"
#include "script/LuaPlayerInfo.h"
#include "script/LuaScriptEvents.h"
#include "script/RobotScriptClasses.h"
#include "script/ScriptHost.h"

#include "core/ScriptEvents.h"
#include "objects/weapons/WeaponInfo.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

// A host with a robot's classes (the robot's own class aside) seeing the game.
std::unique_ptr<TestHost> robotHost(Game *game)
{
   auto host = std::make_unique<TestHost>();
   // The robot's classes are registered in two halves, before and after the robot's own class.
   // Running both back to back leaves only that class out.
   host->registrations.push_back([](lua_State *L) {
      RobotScriptClasses::registerBeforeRobot(L);
      RobotScriptClasses::registerAfterRobot(L);
   });
   // The game is set before start() and may be null, which gives a script that sees no game.
   host->setScriptGame(game);
   EXPECT_TRUE(host->start());
   return host;
}

class InfoObjectsTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      // The global manager pointer refers to a member of this fixture, so TearDown clears it
      // before the member is destroyed.
      setRobotManager(&robots);
      // The 10 is the time limit in minutes and the 5 the winning score, read back later as 600
      // seconds and 5. Blue is team 0 in C++ and team 1 in scripts, and Red is 1 and 2.
      world.load("GameType 10 5\nLevelName \"Test Arena\"\nTeam Blue 0 0 1\nTeam Red 1 0 0\n");
      host = robotHost(&world.game);
   }
   void TearDown() override { setRobotManager(nullptr); }
   // Evaluates one Lua expression through the global result and returns it as text, so numbers,
   // booleans and nil are all compared as strings. If the expression raises an error, the test
   // fails and result keeps its earlier value.
   std::string eval(const std::string &expression)
   {
      EXPECT_TRUE(host->run("result = " + expression)) << host->lastReport();
      return host->global("result");
   }

   // Members are destroyed in reverse order: the host and its interpreter first, then the world it
   // looks at, then the robot manager.
   FixtureRobotManager robots;
   RulesWorld world;
   std::unique_ptr<TestHost> host;
};

}  // namespace

TEST_F(InfoObjectsTest, WeaponInfoReadsTheTable)
{
   // Scripts use the same zero-based weapon numbers as the C++ table, so one index serves both
   // sides.
   for(int i = 0; i < WeaponCount; i++) {
      SCOPED_TRACE(i);
      const WeaponInfo &row = getWeaponInfo(WeaponType(i));
      std::string w = "WeaponInfo(" + std::to_string(i) + ")";
      EXPECT_EQ(eval(w + ":getName()"), row.name.getString());
      EXPECT_EQ(eval(w + ":getID()"), std::to_string(i));
      EXPECT_EQ(eval(w + ":getFireDelay()"), std::to_string(row.fireDelay));
      EXPECT_EQ(eval(w + ":getProjLife()"), std::to_string(row.projLiveTime));
      EXPECT_EQ(eval(w + ":getCanDamageTeammate()"), row.canDamageTeammate ? "true" : "false");
   }
   // The range is speed times life over 1000, rounded down.
   EXPECT_EQ(eval("WeaponInfo(3):getRange() == math.floor(WeaponInfo(3):getProjVel() * "
                  "WeaponInfo(3):getProjLife() / 1000)"),
             "true");
   // Repeats the check with C++ integers, where the division drops the fraction just as math.floor
   // does. A velocity of 333 and a life of 1500, for example, would give 499.
   EXPECT_EQ(eval("WeaponInfo(3):getRange()"),
             std::to_string(U32(gWeapons[3].projVelocity) * U32(gWeapons[3].projLiveTime) / 1000));
}

TEST_F(InfoObjectsTest, OutOfRangeIndexesYieldNothing)
{
   CapturedLog log;
   // A constructor with a bad argument logs the error and yields nil instead of raising it, so the
   // script line itself succeeds and eval() can return "nil".
   EXPECT_EQ(eval("WeaponInfo(8)"), "nil");
   EXPECT_TRUE(log.has("LUA ERROR: Cannot instantiate object Orv::LuaWeaponInfo: WeaponInfo constructor called "
                       "with out-of-bounds arg: 1 (val=8)"))
      << log.all();
   EXPECT_EQ(eval("WeaponInfo()"), "nil");
   EXPECT_TRUE(log.has("WeaponInfo constructor called with 0 args, expected 1"));
   EXPECT_EQ(eval("ModuleInfo(7)"), "nil");
   EXPECT_TRUE(log.has("ModuleInfo constructor called with out-of-bounds arg: 1 (val=7)"));
   // Team numbers start at 1 in scripts, so with two teams 3 is the first number past the end.
   // Weapons and modules start at 0.
   EXPECT_EQ(eval("TeamInfo(3)"), "nil");   // two teams
   EXPECT_TRUE(log.has("TeamInfo constructor called with out-of-bounds arg: 1 (val=3)"));
}

TEST_F(InfoObjectsTest, ModuleNames)
{
   // The position in this array is the module's number, which the loadout test relies on when it
   // puts module 2, the Sensor, in a slot.
   const char *names[] = {"Shield", "Turbo", "Sensor", "Repair", "Engineer", "Cloak", "Armor"};
   for(int i = 0; i < 7; i++)
      EXPECT_EQ(eval("ModuleInfo(" + std::to_string(i) + "):getName()"), names[i]);
   EXPECT_EQ(eval("ModuleInfo(1):getID()"), "1");
}

TEST_F(InfoObjectsTest, LoadoutsAndTheirValidity)
{
   // Slots count from 1 while weapon and module numbers count from 0. Weapon 7 makes the loadout
   // invalid until module 2 goes into the second slot. Putting module 1 there instead repeats the
   // first slot's module and takes the Sensor away again, so the loadout is invalid once more.
   ASSERT_TRUE(host->run("l = Loadout()\n"
                         "fresh = l:isValid()\n"
                         "default = l:getModule(1) .. l:getModule(2) .. l:getWeapon(1) .. l:getWeapon(2) .. l:getWeapon(3)\n"
                         "l:setWeapon(3, 7); withSpyBug = l:isValid()\n"
                         "l:setModule(2, 2); withSensor = l:isValid()\n"
                         "l:setModule(2, 1); sameModules = l:isValid()\n"
                         "same = Loadout.new():equals(Loadout()) and not Loadout():equals(l)\n"
                         "called = Loadout():getWeapon(2)"))
      << host->lastReport();
   EXPECT_EQ(host->global("fresh"), "true");
   // The digits are the modules 1 and 0 followed by the weapons 0, 5 and 3.
   EXPECT_EQ(host->global("default"), "10053");
   EXPECT_EQ(host->global("withSpyBug"), "false");
   EXPECT_EQ(host->global("withSensor"), "true");
   EXPECT_EQ(host->global("sameModules"), "false");
   // Two separate loadouts are equal when their contents match, whether made by Loadout() or
   // Loadout.new(). The changed l no longer equals a fresh one.
   EXPECT_EQ(host->global("same"), "true");
   EXPECT_EQ(host->global("called"), "5");

   struct Case {
      const char *script;
      const char *message;
   } cases[] = {
      {"Loadout():setWeapon(4, 1)", "Loadout:setWeapon() called with out-of-bounds arg: 1 (val=4)"},
      {"Loadout():setWeapon(1, 8)", "Loadout:setWeapon() called with out-of-bounds arg: 2 (val=8)"},
      {"Loadout():setModule(1)", "Loadout:setModule() called with 1 args, expected 2"},
      {"Loadout():getModule(3)", "Loadout:getModule() called with out-of-bounds arg: 1 (val=3)"},
      {"Loadout():equals(WeaponInfo(1))", "Loadout expected"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      // Unlike the constructors, which log and yield nil, these methods raise a Lua error on a bad
      // argument, so the run itself fails and the message is in the host's report.
      EXPECT_FALSE(host->run(c.script));
      EXPECT_NE(host->lastReport().find(c.message), std::string::npos) << host->lastReport();
   }

   // A script's loadout goes with its value.
   CapturedLog log(Wexor::LogLuaObjectLifecycle);
   // Dropping the reference is not enough, because Lua releases the object only when it collects
   // it. The explicit full collection makes the log line appear now.
   ASSERT_TRUE(host->run("l = nil; collectgarbage()"));
   EXPECT_TRUE(log.has("Deleted LuaLoadout object ("));
}

TEST_F(InfoObjectsTest, GameInfoReadsTheGameAndItsRules)
{
   ASSERT_TRUE(host->run("g = GameInfo()"));
   EXPECT_EQ(eval("g:getGameType()"), "0");
   EXPECT_EQ(eval("g:getGameTypeName()"), "GameType");
   EXPECT_EQ(eval("g:getWinningScore()"), "5");
   EXPECT_EQ(eval("g:getGameTimeTotal()"), "600");
   EXPECT_EQ(eval("g:getGameTimeRemaining()"), "600");
   EXPECT_EQ(eval("g:getTeamCount()"), "2");
   EXPECT_EQ(eval("g:getLevelName()"), "Test Arena");
   EXPECT_EQ(eval("g:getGridSize()"), "255");
   EXPECT_EQ(eval("g:isTeamGame()"), world.rules->isTeamGame() ? "true" : "false");
   EXPECT_EQ(eval("g:getFlagCount()"), std::to_string(world.rules->getFlagCount()));
   // The rules count teams from 0 and scripts from 1, hence the added 1.
   EXPECT_EQ(eval("g:getLeadingTeam()"), std::to_string(world.rules->getLeadingTeam() + 1));
   // If the script has no global called KillEnemy, the expression falls back to 0. Either way the
   // answer must match the individual score for that event.
   EXPECT_EQ(eval("g:getEventScore(KillEnemy or 0)"),
             std::to_string(world.rules->getEventScore(ScoreGroup::IndividualScore, ScoringEvent::KillEnemy, 0)));
   // This level is not a Nexus game, so the Nexus questions answer nil without raising an error.
   EXPECT_EQ(eval("g:isNexusOpen()"), "nil");
   EXPECT_EQ(eval("g:getNexusTimeLeft()"), "nil");
   EXPECT_FALSE(host->run("g:getEventScore(24)"));
   EXPECT_NE(host->lastReport().find("GameInfo:getEventScore() called with out-of-bounds arg: 1 (val=24)"),
             std::string::npos);

   // Without a game, every answer is nil.
   auto alone = robotHost(nullptr);
   // The player list is the exception to the nil answers: it is an empty table, so a script can
   // take its length or loop over it without a check.
   ASSERT_TRUE(alone->run("t = GameInfo():getGameType(); n = GameInfo():getLevelName(); p = #GameInfo():getPlayers()"));
   EXPECT_EQ(alone->global("t"), "nil");
   EXPECT_EQ(alone->global("n"), "nil");
   EXPECT_EQ(alone->global("p"), "0");
}

// Humans first, in client-list order, then robots in robot-list order; a player who left is
// not listed, and a script keeping that player's view finds it defunct.
TEST_F(InfoObjectsTest, PlayersListHumansFirstAndNoDepartedPlayer)
{
   std::string error;
   // The robot joins before any human does. Finding it last in the list shows that the order goes
   // by kind of player and not by time of joining.
   ItemCarrier *robot = robots.createRobot(&world.game, {"0"}, error);
   world.game.add(robot);
   ASSERT_TRUE(robots.startAndJoin(robot));
   world.human("Ann");
   FakeClientInfo *bob = world.human("Bob");
   world.human("Cid");

   // The script keeps Bob's view in a global, so it still holds it after he has left the game.
   ASSERT_TRUE(host->run("function names(list) local t = {} for i, p in ipairs(list) do t[i] = p:getName() .. "
                         "'(robot=' .. tostring(p:isRobot()) .. ')' end return table.concat(t, ',') end\n"
                         "before = names(GameInfo():getPlayers())\n"
                         "for _, p in ipairs(GameInfo():getPlayers()) do if p:getName() == 'Bob' then bob = p end end"));
   EXPECT_EQ(host->global("before"), "Ann(robot=false),Bob(robot=false),Cid(robot=false),Robot1(robot=true)");

   LuaScriptEvents events;
   // The leaving event is fired while Bob is still in the client list, and he is removed next. The
   // view held by the script then still gives his name but has no ship.
   events.firePlayerEvent(ScriptEventType::PlayerLeftEvent, bob);
   world.game.removeFromClientList(bob);
   ASSERT_TRUE(host->run("after = names(GameInfo():getPlayers()); bobName = bob:getName(); bobShip = bob:getShip()"));
   EXPECT_EQ(host->global("after"), "Ann(robot=false),Cid(robot=false),Robot1(robot=true)");
   EXPECT_EQ(host->global("bobName"), "Bob");
   EXPECT_EQ(host->global("bobShip"), "nil");
}

TEST_F(InfoObjectsTest, TeamInfo)
{
   // The team passed here is zero-based, so Ann and Cid are on Blue, which scripts call team 1,
   // and Bob is on Red.
   FakeClientInfo *ann = world.present("Ann", 0, 0.5f);
   world.present("Bob", 1, 0.5f);
   world.present("Cid", 0, 0.5f);
   (void)ann;
   ASSERT_TRUE(host->run("t = TeamInfo(1)\n"
                         "name = t:getName(); index = t:getIndex(); count = t:getPlayerCount(); score = t:getScore()\n"
                         "local list = {} for i, p in ipairs(t:getPlayers()) do list[i] = p:getName() end\n"
                         "players = table.concat(list, ',')\n"
                         "red = TeamInfo(2):getName()"))
      << host->lastReport();
   EXPECT_EQ(host->global("name"), "Blue");
   EXPECT_EQ(host->global("index"), "1");
   EXPECT_EQ(host->global("count"), "2");
   EXPECT_EQ(host->global("score"), "0");
   EXPECT_EQ(host->global("players"), "Ann,Cid");
   EXPECT_EQ(host->global("red"), "Red");

   // A team that went with its level answers nil.
   world.game.clearTeams();
   // The script's t outlives the team it was made for, and asking it for a name must give nil and
   // not an error.
   ASSERT_TRUE(host->run("gone = t:getName()"));
   EXPECT_EQ(host->global("gone"), "nil");
}

TEST_F(InfoObjectsTest, APlayerInfoMadeByAScriptAnswersNil)
{
   // A script may construct a PlayerInfo, but it stands for no player. Its questions answer nil,
   // except isRobot(), which answers false.
   ASSERT_TRUE(host->run("p = PlayerInfo(); n = p:getName(); s = p:getShip(); t = p:getTeamIndx(); "
                         "r = p:isRobot(); c = p:getScriptName()"));
   EXPECT_EQ(host->global("n"), "nil");
   EXPECT_EQ(host->global("s"), "nil");
   EXPECT_EQ(host->global("t"), "nil");
   EXPECT_EQ(host->global("r"), "false");
   EXPECT_EQ(host->global("c"), "nil");
}

TEST_F(InfoObjectsTest, PlayerInfoOfAHuman)
{
   FakeClientInfo *ann = world.present("Ann", 1, 0.75f);
   ann->setScore(12);
   // Pushes the player's view onto the interpreter's stack, from where the next line takes it off
   // and names it ann.
   LuaPlayerInfo::push(host->getInterpreter(), LuaPlayerInfo::getPlayerInfo(ann));
   lua_setglobal(host->getInterpreter(), "ann");
   ASSERT_TRUE(host->run("n = ann:getName(); t = ann:getTeamIndx(); s = ann:getScore(); r = ann:getRating(); "
                         "robot = ann:isRobot(); script = ann:getScriptName(); ship = ann:getShip()"));
   EXPECT_EQ(host->global("n"), "Ann");
   // Team 1 in C++ is reported to scripts as 2.
   EXPECT_EQ(host->global("t"), "2");
   EXPECT_EQ(host->global("s"), "12");
   EXPECT_EQ(host->global("r"), "0.75");
   EXPECT_EQ(host->global("robot"), "false");
   EXPECT_EQ(host->global("script"), "nil");
   EXPECT_EQ(host->global("ship"), "nil");
   // One view per record.
   EXPECT_EQ(LuaPlayerInfo::getPlayerInfo(ann), LuaPlayerInfo::getPlayerInfo(ann));
}

// The running game type's number and class name, on fixture levels of each game type in this
// build.
TEST(GameInfoOfGameTypes, NumberAndClassName)
{
   // The numbers belong to the running game type, not to the word in the level line:
   // HuntersGameType loads as a NexusGameType and reports 3 as well.
   struct Case {
      const char *levelLine;
      const char *number;
      const char *name;
   } cases[] = {
      {"GameType 10 5", "0", "GameType"},
      {"CTFGameType 10 5", "1", "CTFGameType"},
      {"HTFGameType 10 5", "2", "HTFGameType"},
      {"RabbitGameType 10 5", "4", "RabbitGameType"},
      {"RetrieveGameType 10 5", "5", "RetrieveGameType"},
      {"ZoneControlGameType 10 5", "7", "ZoneControlGameType"},
      {"NexusGameType 10 1 15 100", "3", "NexusGameType"},
      {"HuntersGameType 10", "3", "NexusGameType"},
      {"SoccerGameType 10 5", "6", "SoccerGameType"},
      {"CoreGameType 10", "8", "CoreGameType"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.levelLine);
      // Each case gets its own world and its own host, so no rules or teams carry over from the
      // level before. The host is declared later and so is destroyed first.
      RulesWorld world;
      world.load(std::string(c.levelLine) + "\nTeam Blue 0 0 1\nTeam Red 1 0 0\n");
      auto host = robotHost(&world.game);
      ASSERT_TRUE(host->run("number = GameInfo():getGameType(); name = GameInfo():getGameTypeName()"));
      EXPECT_EQ(host->global("number"), c.number);
      EXPECT_EQ(host->global("name"), c.name);
   }
}

// In a Nexus game: whether the Nexus is open and the seconds until it next opens or closes, as
// the game clock runs (closed for a minute, then open for 15 seconds); scripts subscribed to the
// Nexus events hear each change once.
TEST(GameInfoOfGameTypes, TheNexusRhythm)
{
   // Here the game's own clock raises the Nexus events, with no direct call to fireEvent(), so the
   // script host is installed before the level loads.
   ScriptHost::install();
   RulesWorld world;
   world.load("NexusGameType 10 1 15 100\nTeam Blue 0 0 1\n");
   auto host = robotHost(&world.game);
   lua_State *L = host->getInterpreter();
   ASSERT_TRUE(host->run("changes = ''\n"
                         "function onNexusOpened() changes = changes .. 'opened ' end\n"
                         "function onNexusClosed() changes = changes .. 'closed ' end"));
   getLuaEventManager().subscribe(L, LuaEventType::NexusOpenedEvent);
   getLuaEventManager().subscribe(L, LuaEventType::NexusClosedEvent);
   // Both subscriptions are pending until this call. Without it the first opening would go
   // unheard.
   getLuaEventManager().update();
   // Joins the open flag, the seconds left and the changes heard so far. Before the first change
   // the last part is empty, which is why the first two expected strings end in a space.
   auto read = [&] {
      EXPECT_TRUE(host->run("open = GameInfo():isNexusOpen(); left = GameInfo():getNexusTimeLeft()"));
      return host->global("open") + " " + host->global("left") + " " + host->global("changes");
   };
   // Advances the rules one second per call, so a change falls on the exact step where it is due.
   auto run = [&](int seconds) {
      for(int i = 0; i < seconds; i++)
         world.rules->idle(ServerIdleMainLoop, 1000);
   };
   EXPECT_EQ(read(), "false 60 ");
   run(59);
   EXPECT_EQ(read(), "false 1 ");
   // This makes 61 seconds in all. The Nexus opened at 60 and has used one of its 15 seconds, so
   // 14 are left.
   run(2);
   EXPECT_EQ(read(), "true 14 opened ");
   // At 76 seconds the Nexus has been closed since 75, so 59 of the next 60 seconds remain. Each
   // change appears once in the text.
   run(15);
   EXPECT_EQ(read(), "false 59 opened closed ");
   // The subscriptions are taken out while the interpreter is still alive, before the script host
   // is uninstalled.
   getLuaEventManager().removeInterpreter(L);
   ScriptHost::uninstall();
}
