// The robot's script object: what it answers about its ship, how it steers (the move the next
// tick applies), its argument errors, loadouts, subscriptions and chat.
#include "RobotWorld.h"

#include "script/LuaEventManager.h"
#include "script/robots/LuaRobot.h"

#include "gametypes/GameType.h"
#include "objects/items/TestItem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Orv::RobotTest;

namespace {

// GridSize 100 scales the other coordinates: the box of 20 by 10 cells is 2000 by 1000 units, and
// "Spawn 0 5 5" puts the pilot at (500, 500), the position the tests below measure from.
const char *const Arena = "GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\n"
                          "BarrierMaker 20 0 0 20 0 20 10 0 10 0 0\n"
                          "Spawn 0 5 5\n"
                          "Robot 0 pilot\n";

/// Counts the "Bad programmer!" lines of the robots' log.
struct BadProgrammerLog : Wexor::LogConsumer {
   // Log lines that start with the phrase; one that has it further in does not count, because find
   // must return 0.
   int count = 0;
   BadProgrammerLog() { setTypeMask(Wexor::LuaBotMessage); }
   void output(const char *text) override { count += std::string(text).find("Bad programmer!") == 0; }
};

class LuaRobotTest : public ::testing::Test {
protected:
   // Both files must be written before start, since the level's Robot line names the pilot script.
   // The fatal assertions keep a test from running with a null or exploded robot.
   void SetUp() override
   {
      world.writeBot("pilot.bot", "function getName() return 'Pilot' end\n");
      world.writeLevel("arena.level", Arena);
      world.start({"arena.level"});
      robot = world.robot(0);
      ASSERT_NE(robot, nullptr);
      ASSERT_FALSE(robot->hasExploded());
      world.run(20);  // one tick: the moves last 20 ms from now on
   }
   // Code runs in the pilot's own interpreter, so globals and functions set by one call are still
   // there for the next. A chunk without a result reads as "nil", a failing one as "error: " and
   // its message.
   std::string eval(const std::string &code) { return evalIn(robot, code); }

   RobotWorld world;
   Robot *robot = nullptr;
};

}  // namespace

TEST_F(LuaRobotTest, TheScriptObjectIsItsOwnRobotWhateverItIsHanded)
{
   EXPECT_EQ(eval("return bot:getClassID()"), "18");
   EXPECT_EQ(eval("return LuaRobot(nil):getClassID()"), "18") << "bound to the interpreter's robot";
   EXPECT_EQ(eval("return RobotType .. ' ' .. WeaponSpyBug .. ' ' .. CoreGame .. ' ' .. ScoreGoalOwnTeam .. ' ' .. "
                  "NexusClosedEvent .. ' ' .. EngineeredForceField .. ' ' .. HostileTeamIndx"),
             "18 7 8 21 7 1 -1");
   // rawget reads the globals table without any metamethod, so an undefined name gives a plain nil
   // here.
   EXPECT_EQ(eval("return tostring(WeaponTurret ~= nil) .. tostring(rawget(_G, 'Weapon4'))"), "truenil");
   EXPECT_EQ(eval("return bot:getLoc().x .. ',' .. bot:getLoc().y"), "500,500");
   EXPECT_EQ(eval("return bot:getTeamIndx()"), "1");
   EXPECT_EQ(eval("return bot:getHealth() .. ' ' .. bot:getEnergy()"), "1 0.8");
   // The comparison is false, so the expression falls through to getTime; it is there to call
   // getCPUTime without depending on its value. The 20 is the single tick run by SetUp.
   EXPECT_EQ(eval("return bot:getCPUTime() == GameInfo and 0 or bot:getTime()"), "20");
   EXPECT_EQ(eval("return tostring(bot:hasFlag()) .. bot:getFlagCount()"), "false0");
}

TEST_F(LuaRobotTest, ThrustTowardAPointIsShortOnlyForANearPoint)
{
   // Half thrust for 10 units means full thrust covers 20 units in a 20 ms move, so 3 units need 3
   // / 20 = 0.15. The last target is 500 units away, which would need 25, and is capped at 1.
   struct Case {
      Point target;
      F32 thrust;  // the move's length
   } cases[] = {
      {Point(510, 500), 0.5f},   // 10 units in a 20 ms move
      {Point(500, 503), 0.15f},  //  3 units
      {Point(900, 800), 1.0f},   // far
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.target.x);
      std::string code =
         "bot:setThrustToPt(vec.new(" + std::to_string(c.target.x) + ", " + std::to_string(c.target.y) + "))";
      ASSERT_EQ(eval(code), "nil");
      const Move &move = robot->getCurrentMove();
      EXPECT_NEAR(std::hypot(move.x, move.y), c.thrust, 1e-5);
      Point direction = c.target - robot->getActualPos();
      // Comparing angles checks the heading apart from the length, which the line before has
      // already checked.
      EXPECT_NEAR(std::atan2(move.y, move.x), std::atan2(direction.y, direction.x), 1e-5);
      // A capped thrust must be exactly 1, not merely within the tolerance used above.
      if(c.thrust == 1.0f) {
         EXPECT_EQ(std::hypot(move.x, move.y), 1.0f);
      }
   }
}

TEST_F(LuaRobotTest, SteeringWritesTheMoveTheTickApplies)
{
   eval("bot:setThrust(1, math.pi / 2); bot:setAngle(vec.new(500, 900)); bot:fire(); bot:activateModuleIndex(2)");
   // A copy, so the checks below see the move as this one chunk left it, whatever later calls
   // change.
   Move move = robot->getCurrentMove();
   EXPECT_NEAR(move.x, 0, 1e-6);
   EXPECT_NEAR(move.y, 1, 1e-6);
   // From (500, 500) the point (500, 900) lies straight along +y, hence a quarter turn.
   EXPECT_NEAR(move.angle, M_PI / 2, 1e-6);
   EXPECT_TRUE(move.fire);
   // Index 2 sets the secondary flag of the first module slot and leaves that slot's primary flag
   // alone. activateModule, used further down, takes a module instead and sets the primary flag of
   // the slot holding it.
   EXPECT_TRUE(move.moduleSecondary[0]);
   EXPECT_FALSE(move.modulePrimary[0]);
   EXPECT_NEAR(std::stod(eval("return bot:getAnglePt(vec.new(400, 500))")), M_PI, 1e-6);

   // The default loadout: Boost and Shield, Phaser, Mine and Burst.
   eval("bot:setWeapon(WeaponBurst)");
   // The ship counts weapon slots from 0, so Burst, the third weapon, is 2. The script's
   // setWeaponIndex counts from 1, which is why its argument 2 selects slot 1 below.
   EXPECT_EQ(robot->getActiveWeaponIndex(), 2);
   eval("bot:setWeapon(WeaponBounce)");
   EXPECT_EQ(robot->getActiveWeaponIndex(), 2) << "not in the loadout: nothing";
   eval("bot:setWeaponIndex(2)");
   EXPECT_EQ(robot->getActiveWeaponIndex(), 1);
   EXPECT_EQ(eval("return tostring(bot:hasWeapon(WeaponMine)) .. tostring(bot:hasWeapon(WeaponTriple))"), "truefalse");
   eval("bot:activateModule(ModuleShield)");
   EXPECT_TRUE(robot->getCurrentMove().modulePrimary[1]);

   // The next tick starts from a cleared move (the aim stays) before the script runs.
   Point before = robot->getActualPos();
   eval("function getMove() bot:setThrust(1, 0) end");
   world.run(20);
   EXPECT_GT(robot->getActualPos().x, before.x) << "the tick flew the move";
   // Without getMove nothing writes thrust in the next tick, so x = 0 and fire = false show the
   // clearing itself. The angle is still the one set at the top of the test.
   eval("getMove = nil");
   world.run(20);
   EXPECT_EQ(robot->getCurrentMove().x, 0);
   EXPECT_FALSE(robot->getCurrentMove().fire);
   EXPECT_NEAR(robot->getCurrentMove().angle, M_PI / 2, 1e-6);
}

TEST_F(LuaRobotTest, ArgumentErrorsNameTheRobotsMethods)
{
   struct Case {
      const char *code;
      const char *error;
   } cases[] = {
      {"bot:activateModuleIndex(3)", "Robot:activateModuleIndex() called with out-of-bounds arg: 1 (val=3)"},
      {"bot:setThrust(1)", "Robot:setThrust() called with 1 args, expected 2"},
      {"bot:setThrustToPt(3)", "Robot:setThrustToPt() expected vector arg at position 1"},
      {"bot:setWeapon(8)", "Robot:setWeapon() called with out-of-bounds arg: 1 (val=8)"},
      {"bot:getWaypoint(1, 2, 3)", "Robot:getWaypoint() expected either a point or a pair of numbers at position 1"},
      {"bot:getFiringSolution(2, bot)", "Robot:getFiringSolution() expected item as arg at position 2"},
      {"bot:isModActive(7)", "Robot:isModActive() called with out-of-bounds arg: 1 (val=7)"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.code);
      // Argument positions in the messages count from 1, and the text must match in full,
      // including the class name and the offending value.
      EXPECT_EQ(eval(c.code), std::string("error: ") + c.error);
   }
}

TEST_F(LuaRobotTest, SubscriptionsOutsideTheEventsDoNothing)
{
   lua_State *L = robot->getInterpreter();
   LuaEventManager &events = getLuaEventManager();
   eval("function onTick() end");
   eval("bot:subscribe(9); bot:subscribe(-1); bot:unsubscribe(9)");
   // Every event is checked in both the active and the pending state, so an out-of-range number
   // that landed on some other event would show up.
   for(S32 i = 0; i < LuaEventManager::EventTypes; i++) {
      EXPECT_FALSE(events.isSubscribed(L, LuaEventType(i)));
      EXPECT_FALSE(events.isPendingSubscription(L, LuaEventType(i)));
   }
   eval("bot:subscribe(TickEvent)");
   // No tick has run since the call, so the event manager holds the subscription as pending, while
   // the robot's own record already reports it. Unsubscribing has to clear both.
   EXPECT_TRUE(events.isPendingSubscription(L, LuaEventType::TickEvent));
   EXPECT_TRUE(robot->getLuaRobot()->isSubscribedTo(LuaEventType::TickEvent));
   eval("bot:unsubscribe(TickEvent)");
   EXPECT_FALSE(events.isPendingSubscription(L, LuaEventType::TickEvent));
   EXPECT_FALSE(robot->getLuaRobot()->isSubscribedTo(LuaEventType::TickEvent));
}

TEST_F(LuaRobotTest, LoadoutsAreRequestedOrAppliedWhenTheGameTypeAcceptsThem)
{
   ASSERT_EQ(eval("local l = Loadout(); l:setModule(1, ModuleSensor); l:setWeapon(3, WeaponTriple); "
                  "bot:setCurrLoadout(l)"),
             "nil");
   std::vector<U8> loadout;
   robot->getLoadout(loadout);
   // Two modules come first, then three weapons. A new Loadout starts as {1, 0, 0, 5, 3}; the
   // script put Sensor (2) in module slot 1 and Triple (2) in weapon slot 3.
   EXPECT_EQ(loadout, (std::vector<U8>{2, 0, 0, 5, 2}));
   EXPECT_EQ(eval("return bot:getCurrLoadout():getModule(1)"), "2");

   eval("local l = Loadout(); l:setModule(1, ModuleEngineer); bot:setCurrLoadout(l)");  // not on this level
   robot->getLoadout(loadout);
   EXPECT_EQ(loadout, (std::vector<U8>{2, 0, 0, 5, 2}));

   eval("local l = Loadout(); l:setWeapon(1, WeaponBounce); bot:setReqLoadout(l)");
   // The request is read from the client info, not from the ship. It starts from the defaults
   // again, not from the loadout applied above, so only the first weapon differs.
   EXPECT_EQ(robot->getClientInfo()->getLoadout(), (std::vector<U8>{1, 0, 1, 5, 3}));
   EXPECT_EQ(eval("return bot:getReqLoadout():getWeapon(1)"), "1");
   EXPECT_EQ(eval("return tostring(bot:engineerDeployObject(EngineeredTurret))"), "false");
}

TEST_F(LuaRobotTest, ChatReachesTheOtherScriptsButNotTheSender)
{
   world.writeBot("ear.bot",
                  "function getName() return 'Ear' end\n"
                  "heard = {}\n"
                  "function main() bot:subscribe(MsgReceivedEvent) end\n"
                  "function onMsgReceived(text, from, global) heard[#heard + 1] = text .. '/' .. "
                  "from:getName() .. '/' .. tostring(global) end\n");
   Robot *ear = world.addRobot({"0", "ear"});
   ASSERT_NE(ear, nullptr);
   ASSERT_TRUE(ear->spawnAt(Point(200, 200)));
   // The pilot listens too; otherwise its empty list at the end would prove nothing.
   eval("heard = {}; function onMsgReceived(text) heard[#heard + 1] = text end; bot:subscribe(MsgReceivedEvent)");
   // Subscriptions begin as pending, so a tick has to pass before the messages are sent.
   world.run(20);

   eval("bot:globalMsg('hello all'); bot:teamMsg('hello team')");
   // No tick runs between sending and this check, so messages must be delivered during the call,
   // in the order sent. The last field is true for global chat and false for team chat.
   EXPECT_EQ(evalIn(ear, "return table.concat(heard, ',')"), "hello all/Pilot/true,hello team/Pilot/false");
   EXPECT_EQ(eval("return #heard"), "0") << "the sender does not hear itself";
}

TEST_F(LuaRobotTest, AGoneRobotAnswersNilAndIgnoresRequests)
{
   world.writeBot("keeper.bot", "function getName() return 'Keeper' end\n");
   Robot *keeperRobot = world.addRobot({"0", "keeper"});
   ASSERT_NE(keeperRobot, nullptr);
   // The keeper holds the pilot's "Ship" and "PlayerInfo" values past the pilot's end.
   evalIn(keeperRobot,
          "for _, p in ipairs(GameInfo():getPlayers()) do if p:getName() == 'Pilot' then "
          "pilot = p; ship = p:getShip() end end");
   // Reached through its player, the pilot is a plain ship value with class 1, not the 18 that a
   // robot's own script object reports.
   ASSERT_EQ(evalIn(keeperRobot, "return ship:getClassID()"), "1");
   // The fixture's robot pointer must not be used after this; the remaining checks go through the
   // keeper.
   Robot::deleteRobotsNamed(Wexor::StringTableEntry("Pilot"));
   EXPECT_EQ(evalIn(keeperRobot, "return tostring(ship:isAlive()) .. tostring(ship:getLoc())"), "falsenil");
   EXPECT_EQ(evalIn(keeperRobot, "return pilot:getName() .. tostring(pilot:getShip())"), "Pilotnil");
}

// A ship value whose ship is gone (kept past the ship's end, or made by the script) passed as an
// item gives nothing, and the log says so: "Bad programmer!".
TEST_F(LuaRobotTest, AGoneShipPassedAsAnItemIsLoggedAndGivesNothing)
{
   world.writeBot("keeper.bot", "function getName() return 'Keeper' end\n");
   Robot *keeper = world.addRobot({"0", "keeper"});
   ASSERT_NE(keeper, nullptr);
   evalIn(keeper, "for _, p in ipairs(GameInfo():getPlayers()) do if p:getName() == 'Pilot' then "
                  "ship = p:getShip() end end");
   ASSERT_EQ(evalIn(keeper, "return ship:getClassID()"), "1");
   BadProgrammerLog log;
   EXPECT_EQ(evalIn(keeper, "return bot:copyMoveFromObject(ShipType, ship)"), "nil");
   EXPECT_EQ(log.count, 0) << "the ship is still there";
   Robot::deleteRobotsNamed(Wexor::StringTableEntry("Pilot"));
   // Copied by value, so the comparison below is with the move as it was before the failed call.
   Move before = keeper->getCurrentMove();
   EXPECT_EQ(evalIn(keeper, "return bot:copyMoveFromObject(ShipType, ship)"), "nil");
   EXPECT_EQ(keeper->getCurrentMove().angle, before.angle);
   EXPECT_EQ(evalIn(keeper, "return bot:getFiringSolution(ShipType, ship)"), "nil");
   EXPECT_EQ(evalIn(keeper, "return bot:copyMoveFromObject(RobotType, Ship())"), "nil");
   // One line for each of the three calls made since the pilot was deleted: two with the kept ship
   // and one with an empty Ship().
   EXPECT_EQ(log.count, 3);
}

TEST_F(LuaRobotTest, MovesAreCopiedAndCarriedItemsDropped)
{
   Robot *other = world.addRobot({"0", "pilot"});
   ASSERT_NE(other, nullptr);
   ASSERT_TRUE(other->spawnAt(Point(800, 500)));
   Move theirs;
   theirs.x = -1;
   theirs.angle = 2;
   theirs.fire = true;
   // Deliberately different from the pilot's 20 ms, so a copied duration would be noticed.
   theirs.time = 55;
   other->setCurrentMove(theirs);
   lua_State *L = robot->getInterpreter();
   // The push leaves the ship value on top of the Lua stack, and lua_setglobal pops it into the
   // name the script uses.
   LuaShip::push(L, other);
   lua_setglobal(L, "other");
   ASSERT_EQ(eval("bot:copyMoveFromObject(ShipType, other)"), "nil");
   const Move &copied = robot->getCurrentMove();
   EXPECT_EQ(copied.x, -1);
   EXPECT_EQ(copied.angle, 2);
   EXPECT_TRUE(copied.fire);
   EXPECT_EQ(copied.time, 20u) << "its own move time";
   EXPECT_EQ(eval("bot:copyMoveFromObject(ShipType, Ship())"), "nil") << "a ship value without a ship: nothing";

   // Two carried items: both are dropped.
   TestItem *first = new TestItem();
   TestItem *second = new TestItem();
   for(TestItem *item : {first, second}) {
      item->setActualPos(robot->getActualPos());
      item->addToGame(world.server.get(), world.server->getGameObjDatabase());
      item->mountToShip(robot);
   }
   ASSERT_EQ(robot->getMountedItems().size(), 2u);
   EXPECT_EQ(eval("return #bot:getMountedItems(TestItemType)"), "2");
   eval("bot:dropItem()");
   // Both ends of the link are checked: the ship's list must be empty and each item must have lost
   // its mount.
   EXPECT_TRUE(robot->getMountedItems().empty());
   EXPECT_EQ(first->getMount(), nullptr);
   EXPECT_EQ(second->getMount(), nullptr);
}
