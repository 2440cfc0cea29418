// The script faces of game objects: ships and level items as a robot's script sees them, their
// constructors, values that outlive their objects, carried items without a script class, and the
// ship events through the script-event seam.
#include "ScriptTestSupport.h"

#include "support/GameTypeFixture.h"

#include "script/LuaEventManager.h"
#include "script/LuaItemRegistry.h"
#include "script/LuaShip.h"
#include "script/RobotScriptClasses.h"
#include "script/ScriptHost.h"

#include "gametypes/CoreItem.h"
#include "gametypes/NexusObject.h"
#include "gametypes/SoccerBallItem.h"
#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/items/Asteroid.h"
#include "objects/items/FlagItem.h"
#include "objects/items/PickupItem.h"
#include "objects/items/TestItem.h"
#include "objects/weapons/Mine.h"
#include "objects/weapons/Projectile.h"
#include "objects/weapons/SpyBug.h"
#include "objects/zones/LoadoutZone.h"
#include "objects/zones/Teleporter.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

// Each test gets a fresh world and a fresh interpreter. Tests place objects through C++, hand them
// to Lua as globals with setGlobal, then compare the text that eval brings back. C++ counts teams
// and loadout slots from 0 and scripts from 1, so many expected numbers are one higher than those
// in the setup.
class ObjectFacesTest : public ::testing::Test {
protected:
   // The order matters: the world is loaded and the class registrations are queued before the host
   // starts, and the interpreter is fetched only after that. A failed assertion here makes gtest
   // skip the test body, so no test runs with a null L.
   void SetUp() override
   {
      // Two teams, so index 0 is Blue and index 1 is Red; scripts see them as 1 and 2.
      world.load("GameType 10 5\nTeam Blue 0 0 1\nTeam Red 1 0 0\n");
      host.registrations.push_back([](lua_State *L) {
         RobotScriptClasses::registerBeforeRobot(L);
         RobotScriptClasses::registerAfterRobot(L);
      });
      host.setScriptGame(&world.game);
      ASSERT_TRUE(host.start());
      L = host.getInterpreter();
   }

   // Puts a living ship with a player behind it into the game. The player has to exist first
   // because the ship's constructor takes it, and setShip then closes the link in the other
   // direction.
   Ship *addShip(const char *name, Wexor::S32 team, const Point &pos)
   {
      FakeClientInfo *player = world.present(name, team, 0.5f);
      Ship *ship = world.game.add(new Ship(player, team, pos));
      player->setShip(ship);
      return ship;
   }
   // Relies on push leaving exactly one value on the stack, which lua_setglobal pops. The
   // assertion sits in a void helper, so on failure it returns from here only: the global stays
   // unset and the calling test carries on.
   void setGlobal(const char *name, GameObject *object)
   {
      ASSERT_TRUE(LuaItemRegistry::push(L, object));
      lua_setglobal(L, name);
   }
   /// Every game object of that type number in the database.
   template <class T> T *first()
   {
      // Takes the first entry for the whole type, so a test that places one object of a type gets
      // exactly that one. With no match the result is null.
      auto list = world.game.objectsOf<T>();
      return list.empty() ? nullptr : list[0];
   }
   // The expression is assigned to the global "result" and read back as text, so only its first
   // value survives. When the chunk fails, the assignment never happens and an older result may be
   // returned; the reported failure is then the one to read, not the mismatch that follows it.
   std::string eval(const std::string &expression)
   {
      EXPECT_TRUE(host.run("result = " + expression)) << host.lastReport();
      return host.global("result");
   }

   // Members are destroyed in reverse order, so the host goes before the world whose objects its
   // Lua values refer to. Keep world declared above host.
   RulesWorld world;
   TestHost host;
   lua_State *L = nullptr;
};

}  // namespace

TEST_F(ObjectFacesTest, AShipValue)
{
   Ship *ship = addShip("Ann", 1, Point(30, 40));
   setGlobal("s", ship);
   // The same ship is pushed a second time to show that an object has one Lua value: rawequal
   // ignores metamethods, so only the identical value passes.
   setGlobal("again", ship);
   EXPECT_EQ(eval("rawequal(s, again)"), "true");
   EXPECT_EQ(eval("tostring(s):match('^Ship %(.+%)$') ~= nil"), "true");
   EXPECT_EQ(eval("tostring(s:getLoc())"), "vec(30, 40)");
   EXPECT_EQ(eval("s:getClassID()"), "1");
   EXPECT_EQ(eval("s:isAlive()"), "true");
   // The ship was made with team 1, which a script sees as 2.
   EXPECT_EQ(eval("s:getTeamIndx()"), "2");
   EXPECT_EQ(eval("s:getPlayerInfo():getName()"), "Ann");
   EXPECT_EQ(eval("s:getHealth()"), "1");
   // The comparison is done inside Lua, so both sides are Lua numbers and no rounding from
   // printing the fraction can upset it.
   EXPECT_EQ(eval("s:getEnergy() == " + std::to_string(ship->getEnergy()) + " * 0.00001"), "true");
   EXPECT_EQ(eval("s:hasFlag()"), "false");
   EXPECT_EQ(eval("s:isModActive(0)"), "false");
   EXPECT_EQ(eval("s:getActiveWeapon()"), std::to_string(S32(ship->getActiveWeapon())));
   // Slot 1 in the script is slot 0 in C++.
   EXPECT_EQ(eval("s:getCurrLoadout():getWeapon(1)"), std::to_string(S32(ship->getWeapon(0))));
   EXPECT_EQ(eval("s:getReqLoadout():equals(s:getCurrLoadout())"), "true");
   EXPECT_EQ(eval("#s:getMountedItems()"), "0");

   // Called with a dot instead of a colon, the method gets no self, so argument 1 is missing and
   // the error has to name both the method and the expected class.
   EXPECT_FALSE(host.run("s.getLoc()"));
   EXPECT_NE(host.lastReport().find("bad argument #1 to 'getLoc' (Ship expected, got no value)"), std::string::npos)
      << host.lastReport();
   // The report counts the module as argument 1, leaving self out of the count.
   EXPECT_FALSE(host.run("s:isModActive(7)"));
   EXPECT_NE(host.lastReport().find("Ship:isModActive() called with out-of-bounds arg: 1 (val=7)"), std::string::npos);
}

// A script holding a ship after it is deleted gets nil, and false from isAlive.
TEST_F(ObjectFacesTest, AShipValueOutlivesItsShip)
{
   Ship *ship = addShip("Ann", 0, Point(1, 2));
   setGlobal("s", ship);
   // The player value is taken while the ship still exists, because getPlayerInfo gives nil
   // afterwards. It belongs to the player and not to the ship, so it still answers with the name
   // at the end.
   ASSERT_TRUE(host.run("p = s:getPlayerInfo()"));
   Game::destroyObject(ship);
   EXPECT_EQ(eval("s:getLoc()"), "nil");
   EXPECT_EQ(eval("s:isAlive()"), "false");
   EXPECT_EQ(eval("s:getPlayerInfo()"), "nil");
   EXPECT_EQ(eval("s:getCurrLoadout()"), "nil");
   // select('#', ...) counts the returned values. Zero means the method returned nothing at all,
   // which a plain eval could not tell from a returned nil.
   EXPECT_EQ(eval("select('#', s:getMountedItems())"), "0");
   EXPECT_EQ(eval("p:getName()"), "Ann");
   // Dropping the last reference and forcing a collection runs the clean-up of a value whose ship
   // is already gone.
   ASSERT_TRUE(host.run("s = nil; collectgarbage()"));

   // A ship value constructed by a script has no ship behind it and answers just like one whose
   // ship was deleted.
   EXPECT_EQ(eval("Ship():isAlive()"), "false");
   EXPECT_EQ(eval("Ship():getLoc()"), "nil");
}

// A robot's interpreter holds every script class of the robot (its own "LuaRobot" aside), each
// constructible through the class table and its new.
TEST_F(ObjectFacesTest, TheRobotsInterpreterHasEveryClass)
{
   const char *classes[] = {"LuaUtil",    "GameInfo",       "TeamInfo",    "PlayerInfo",     "WeaponInfo",
                            "ModuleInfo", "Loadout",        "Ship",        "RepairItem",     "ResourceItem",
                            "TestItem",   "Asteroid",       "Turret",      "Teleporter",     "ForceFieldProjector",
                            "FlagItem",   "SoccerBallItem", "EnergyItem",  "ProjectileItem", "MineItem",
                            "SpyBugItem", "GoalZone",       "LoadoutZone", "NexusObject",    "CoreItem"};
   for(const char *name : classes) {
      // The checks are joined with "and", so a missing class stops at the type test and yields
      // "false" instead of raising an error on indexing nil. The trace then names the class.
      SCOPED_TRACE(name);
      EXPECT_EQ(eval(std::string("type(") + name + ") == 'table' and type(" + name +
                     ".new) == 'function' and getmetatable(" + name + ").__call ~= nil"),
                "true");
   }
   // The level generator's own class is not among them.
   EXPECT_EQ(eval("LuaLevelGenerator"), "nil");
}

TEST_F(ObjectFacesTest, CarriedItemsWithoutAScriptClassAreLeftOut)
{
   Ship *ship = addShip("Ann", 0, Point(0, 0));
   world.game.parseLevelLines("ResourceItem 1 1\n", world.game.getGameObjDatabase(), false, "t");
   ResourceItem *resource = first<ResourceItem>();
   ASSERT_NE(resource, nullptr);
   // A carriable of the resource item's type number that is no ResourceItem: no script class.
   FixtureCarriable *plain = world.game.add(new FixtureCarriable(ResourceItemType));
   // The classless item is mounted first, so finding the resource at index 1 below shows that the
   // skipped item leaves no hole in the table.
   plain->mountToShip(ship);
   resource->mountToShip(ship);
   setGlobal("s", ship);
   EXPECT_EQ(eval("#s:getMountedItems()"), "1");
   // The number 5 is used when the interpreter has no global of that name; it is the class ID the
   // resource item reports below.
   EXPECT_EQ(eval("#s:getMountedItems(ResourceItemType or 5)"), "1");
   // A filter for the flag's class ID, with no flag aboard, gives an empty table and not nil.
   EXPECT_EQ(eval("#s:getMountedItems(10)"), "0");
   EXPECT_EQ(eval("s:getMountedItems()[1]:getClassID()"), "5");
   EXPECT_EQ(eval("s:getMountedItems()[1]:isOnShip()"), "true");
   EXPECT_EQ(eval("rawequal(s:getMountedItems()[1]:getShip(), s)"), "true");
}

// A search's table: the objects that have a script class, in the order given, each as the one
// value its object has in the interpreter, however runs of one class and other classes, holes and
// classless objects follow each other in the list.
TEST_F(ObjectFacesTest, ATableOfObjectsKeepsTheirOrderAndValues)
{
   Ship *a = addShip("Ann", 0, Point(0, 0));
   Ship *b = addShip("Bob", 1, Point(100, 0));
   Ship *c = addShip("Cid", 0, Point(200, 0));
   world.game.parseLevelLines("FlagItem 0 2 2\n", world.game.getGameObjDatabase(), false, "t");
   FlagItem *flag = first<FlagItem>();
   ASSERT_NE(flag, nullptr);
   FixtureCarriable *plain = world.game.add(new FixtureCarriable(ResourceItemType));
   setGlobal("a", a);
   setGlobal("b", b);
   setGlobal("c", c);
   setGlobal("f", flag);
   struct Case {
      std::vector<const GameObject *> objects;
      const char *expected;  // the table's values, by the names of their globals
   };
   // The cases mix runs, repeats, nulls and the classless item. In the fourth, ten entries a, b,
   // flag, null, c, plain, a, c, b, null lose the two nulls and the plain item, leaving seven
   // values that spell "abfcacb". The first two cases must give an empty table.
   const Case cases[] = {
      {{}, ""},
      {{nullptr, plain}, ""},
      {{a, b, c}, "abc"},
      {{a, b, flag, nullptr, c, plain, a, c, b, nullptr}, "abfcacb"},
      {{flag, a, flag, flag, nullptr, b}, "faffb"},
      {{plain, c, nullptr, nullptr, a}, "ca"},
   };
   for(const Case &test : cases) {
      // Saved to show that pushTable leaves one value and nothing else: once lua_setglobal has
      // popped it, the stack must be back at this height.
      int top = lua_gettop(L);
      LuaItemRegistry::pushTable(L, test.objects.data(), Wexor::S32(test.objects.size()));
      lua_setglobal(L, "list");
      EXPECT_EQ(lua_gettop(L), top);
      // Spells the table out as letters by comparing each entry with the four globals. An entry
      // that is a different value for the same object matches none of them and adds no letter, so
      // lost identity shows up as a shorter string. The parentheses let a function literal be
      // called inside an expression.
      EXPECT_EQ(eval("(function() local names = '' for i = 1, #list do "
                     "for _, pair in ipairs({{'a', a}, {'b', b}, {'c', c}, {'f', f}}) do "
                     "if rawequal(list[i], pair[2]) then names = names .. pair[1] end end end "
                     "return names end)()"),
                test.expected)
         << test.expected;
   }
}

TEST_F(ObjectFacesTest, LevelItemsAnswerAsTheirClasses)
{
   world.game.parseLevelLines("FlagItem 0 2 2\n"
                              "Asteroid 3 3\n"
                              "TestItem 4 4\n"
                              "ResourceItem 5 5\n"
                              "GoalZone 1 0 0 2 0 2 2 0 2\n"
                              "LoadoutZone 0 0 0 1 0 1 1 0 1\n"
                              "Teleporter 6 6 8 8\n",
                              world.game.getGameObjDatabase(), false, "t");
   setGlobal("flag", first<FlagItem>());
   setGlobal("asteroid", first<Asteroid>());
   setGlobal("test", first<TestItem>());
   setGlobal("resource", first<ResourceItem>());
   setGlobal("goal", first<GoalZone>());
   setGlobal("loadout", first<LoadoutZone>());
   setGlobal("teleporter", first<Teleporter>());

   // Level coordinates are multiplied by 255 in this world: the flag at 2 2 answers 510, the
   // teleporter at 6 6 answers 1530. The goal zone spans 0 to 2, that is 0 to 510, and its
   // location is the middle, 255. Team 1 on its line becomes 2, while the teleporter, whose line
   // has no team, gives 0. A name read with a dot and expected to be nil shows that the class
   // lacks that method.
   struct Case {
      const char *expression;
      const char *value;
   } cases[] = {
      {"flag:getClassID()", "10"},
      {"flag:getTeamIndx()", "1"},
      {"tostring(flag:getLoc())", "vec(510, 510)"},
      {"flag:getRad()", "24"},
      {"flag:isInInitLoc()", "true"},
      {"flag:isOnShip()", "false"},
      {"flag:getShip()", "nil"},
      {"flag:isInCaptureZone()", "false"},
      {"flag:getCaptureZone()", "nil"},
      {"asteroid:getClassID()", "21"},
      {"asteroid:getSize()", "0"},
      {"asteroid:getSizeCount()", "3"},
      {"test:getClassID()", "9"},
      {"test.getTeamIndx", "nil"},
      {"resource:getClassID()", "5"},
      {"resource:isInCaptureZone()", "false"},
      {"goal:getClassID()", "20"},
      {"goal:getTeamIndx()", "2"},
      {"tostring(goal:getLoc())", "vec(255, 255)"},
      {"goal:getRad()", "0"},
      {"tostring(goal:getVel())", "vec(0, 0)"},
      {"goal:hasFlag()", "false"},
      {"loadout:getClassID()", "8"},
      {"loadout:getTeamIndx()", "1"},
      {"teleporter:getClassID()", "19"},
      {"tostring(teleporter:getLoc())", "vec(1530, 1530)"},
      {"teleporter:getRad()", "50"},
      {"teleporter:getTeamIndx()", "0"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.expression);
      EXPECT_EQ(eval(c.expression), c.value);
   }
}

// The deployables, the pick-ups and the objects of the Soccer, Core and Nexus games, each read
// from its level line.
TEST_F(ObjectFacesTest, DeployablesPickupsAndGameObjectsAnswerAsTheirClasses)
{
   world.game.parseLevelLines("Mine 1 1\n"
                              "SpyBug 1 2 2\n"
                              "RepairItem 3 3\n"
                              "EnergyItem 4 4 0\n"
                              "Turret 0 5 5\n"
                              "ForceFieldProjector 1 6 6\n"
                              "SoccerBallItem 7 7\n"
                              "CoreItem 1 10 8 8\n"
                              "NexusObject 0 0 2 0 2 2 0 2\n",
                              world.game.getGameObjDatabase(), false, "t");
   setGlobal("mine", first<Mine>());
   setGlobal("bug", first<SpyBug>());
   setGlobal("repair", first<RepairItem>());
   setGlobal("energy", first<EnergyItem>());
   setGlobal("turret", first<Turret>());
   setGlobal("projector", first<ForceFieldProjector>());
   setGlobal("ball", first<SoccerBallItem>());
   setGlobal("core", first<CoreItem>());
   setGlobal("nexus", first<NexusObject>());
   // Gives the aim a value different from the mounting angle, so getAngle and getAngleAim cannot
   // be mistaken for each other. 1.5 is exact in binary and prints without a tail.
   first<Turret>()->setAimAngle(1.5f);

   // Mounted objects do not answer with the bare grid point. The turret at 5 5 starts from 1275
   // and is moved 15 along its facing to 1290; the projector at 6 6 goes from 1530 to 1537. Both
   // shifts equal the radius reported. The core's health is a fraction near 0.01, so it is scaled
   // by 1000 and rounded to give a whole number to compare.
   struct Case {
      const char *expression;
      const char *value;
   } cases[] = {
      {"mine:getClassID()", "14"},
      {"mine:getWeapon()", "5"},
      {"mine:getRad()", "7"},
      {"tostring(mine:getLoc())", "vec(255, 255)"},
      {"mine:getTeamIndx()", "-1"},  // hostile to all
      {"bug:getClassID()", "15"},
      {"bug:getWeapon()", "7"},
      {"bug:getTeamIndx()", "2"},
      {"repair:getClassID()", "22"},
      {"repair:getRad()", "20"},
      {"repair:isVis()", "true"},
      {"energy:getClassID()", "23"},
      {"energy:isVis()", "true"},
      {"turret:getClassID()", "26"},
      {"turret:getTeamIndx()", "1"},
      {"tostring(turret:getLoc())", "vec(1290, 1275)"},  // no wall near: facing (1, 0)
      {"turret:getRad()", "15"},
      {"tostring(turret:getVel())", "vec(0, 0)"},
      {"turret:getAngle()", "0"},
      {"turret:getAngleAim()", "1.5"},
      {"turret:getHealth()", "1"},
      {"turret:isActive()", "true"},
      {"projector:getClassID()", "27"},
      {"projector:getTeamIndx()", "2"},
      {"tostring(projector:getLoc())", "vec(1537, 1530)"},
      {"projector:getRad()", "7"},
      {"projector.getAngleAim", "nil"},
      {"ball:getClassID()", "24"},
      {"ball:isOnShip()", "false"},
      {"ball:getShip()", "nil"},
      {"tostring(ball:getLoc())", "vec(1785, 1785)"},
      {"core:getClassID()", "30"},
      {"core:getTeamIndx()", "2"},
      {"math.floor(core:getHealth() * 1000 + 0.5)", "10"},  // ten hit points, the sum of the panels
      {"nexus:getClassID()", "16"},
      {"tostring(nexus:getLoc())", "vec(255, 255)"},
      {"nexus:getRad()", "0"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.expression);
      EXPECT_EQ(eval(c.expression), c.value);
   }
}

TEST_F(ObjectFacesTest, ABulletValue)
{
   Ship *ship = addShip("Ann", 1, Point(0, 0));
   // Position and velocity differ, so a getter that mixed them up would show.
   Projectile *bullet = world.game.add(new Projectile(WeaponType::WeaponBounce, ship, Point(5, 5), Point(10, 0)));
   setGlobal("b", bullet);
   EXPECT_EQ(eval("b:getClassID()"), "13");
   EXPECT_EQ(eval("b:getWeapon()"), "1");
   EXPECT_EQ(eval("b:getRad()"), "10");
   EXPECT_EQ(eval("tostring(b:getVel())"), "vec(10, 0)");
   EXPECT_EQ(eval("b:getTeamIndx()"), std::to_string(bullet->getTeamIndexForScripts()));
   // Unlike the level classes, a projectile constructed by a script has no object behind it, so
   // its location is nil.
   EXPECT_EQ(eval("ProjectileItem():getLoc()"), "nil");
}

// A script constructor builds the object the level loader makes for the class, owned by the
// script: it goes when the value is collected.
TEST_F(ObjectFacesTest, ScriptConstructorsBuildTheLevelObjects)
{
   struct Case {
      const char *className;
      const char *classId;
   } cases[] = {{"FlagItem", "10"},
                {"GoalZone", "20"},
                {"LoadoutZone", "8"},
                {"Asteroid", "21"},
                {"TestItem", "9"},
                {"ResourceItem", "5"},
                {"Teleporter", "19"},
                {"RepairItem", "22"},
                {"EnergyItem", "23"},
                {"MineItem", "14"},
                {"SpyBugItem", "15"},
                {"Turret", "26"},
                {"ForceFieldProjector", "27"},
                {"SoccerBallItem", "24"},
                {"CoreItem", "30"},
                {"NexusObject", "16"}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.className);
      // Both ways of constructing are tried, the call on the class table and its new. Each value
      // is a temporary that nothing keeps, ready for the collection below.
      EXPECT_EQ(eval(std::string(c.className) + "():getClassID()"), c.classId);
      EXPECT_EQ(eval(std::string(c.className) + ".new():getClassID()"), c.classId);
   }
   // A flag built without level arguments belongs to no team, which scripts see as 0.
   EXPECT_EQ(eval("FlagItem():getTeamIndx()"), "0");
   EXPECT_EQ(eval("Asteroid():getSize()"), "0");
   // A full collection destroys the objects the script owned, so a fault in their clean-up appears
   // here and not in a later test.
   ASSERT_TRUE(host.run("collectgarbage()"));
   // None of them joined the game.
   EXPECT_EQ(world.game.objectsOf<FlagItem>().size(), 0u);
}

// Ship events come through the script-event seam with the ship's value.
TEST_F(ObjectFacesTest, ShipEventsReachSubscribedScripts)
{
   ScriptHost::install();
   // The handlers are globals that must exist before any event fires. The spawn handler keeps the
   // ship value itself for the identity check and reads the location at once, which shows that the
   // ship is already placed when the event arrives.
   ASSERT_TRUE(
      host.run("spawned = {}; killed = 0\n"
               "function onShipSpawned(ship) spawned[#spawned + 1] = ship; lastLoc = tostring(ship:getLoc()) end\n"
               "function onShipKilled(ship) killed = killed + 1; killedAlive = ship:isAlive() end"));
   getLuaEventManager().subscribe(L, LuaEventType::ShipSpawnedEvent);
   getLuaEventManager().subscribe(L, LuaEventType::ShipKilledEvent);
   // Called after subscribing and before the first ship is made, so that the subscriptions are in
   // force when the spawn event comes.
   getLuaEventManager().update();

   Ship *ship = addShip("Ann", 0, Point(7, 8));
   EXPECT_EQ(eval("#spawned"), "1");
   EXPECT_EQ(eval("lastLoc"), "vec(7, 8)");
   setGlobal("s", ship);
   // The value handed to the handler is the same one a later push gives, so scripts may compare
   // ships or use them as table keys.
   EXPECT_EQ(eval("rawequal(spawned[1], s)"), "true");
   ship->kill();
   EXPECT_EQ(eval("killed"), "1");
   // The kill handler runs while the ship still counts as alive, so a script can still question it
   // there.
   EXPECT_EQ(eval("killedAlive"), "true");

   // The manager is reached through a global function, while the interpreter belongs to this
   // test's host. It is taken out here, while L is still open, so that no later event is sent to
   // it.
   getLuaEventManager().removeInterpreter(L);
   ScriptHost::uninstall();
}

// An item argument is read by its type number as that type's script class.
TEST_F(ObjectFacesTest, ItemArgumentsAreReadByTheirTypeNumber)
{
   Ship *ship = addShip("Ann", 0, Point(3, 3));
   world.game.parseLevelLines("ResourceItem 1 1\nGoalZone 0 0 0 1 0 1 1\n", world.game.getGameObjDatabase(), false,
                              "t");
   setGlobal("s", ship);
   setGlobal("r", first<ResourceItem>());
   setGlobal("g", first<GoalZone>());
   // Static because a lua_CFunction can only come from a lambda without captures, and such a
   // lambda can still reach a static local.
   static GameObject *read;
   // Gives scripts item(type, value): the type number is argument 1 and the item is read from
   // position 2. When the read raises a Lua error, the assignment is skipped and "read" keeps its
   // former value, so failing calls are judged by their report.
   lua_pushcfunction(L, [](lua_State *S) {
      read = LuaObject::readItemArg(S, S32(lua_tointeger(S, 1)), "Test:item()");
      return 0;
   });
   lua_setglobal(L, "item");

   ASSERT_TRUE(host.run("item(1, s)"));
   EXPECT_EQ(read, ship);
   ASSERT_TRUE(host.run("item(5, r)"));
   EXPECT_EQ(read, first<ResourceItem>());
   // The type number decides the class expected. The value is a real ship, but 5 asks for a
   // ResourceItem, so it is refused.
   EXPECT_FALSE(host.run("item(5, s)"));
   EXPECT_NE(host.lastReport().find("ResourceItem expected, got userdata"), std::string::npos) << host.lastReport();
   EXPECT_FALSE(host.run("item(20, g)"));  // zones are not item arguments
   EXPECT_NE(host.lastReport().find("Test:item() expected item as arg at position 2"), std::string::npos);
   // A mine is read as a "MineItem", a turret as a "Turret".
   world.game.parseLevelLines("Mine 2 2\nTurret 0 4 4\n", world.game.getGameObjDatabase(), false, "t");
   setGlobal("m", first<Mine>());
   setGlobal("t", first<Turret>());
   ASSERT_TRUE(host.run("item(14, m)"));
   EXPECT_EQ(read, first<Mine>());
   ASSERT_TRUE(host.run("item(26, t)"));
   EXPECT_EQ(read, first<Turret>());
   // 13 is the projectile's class ID, so a mine does not pass as a projectile.
   EXPECT_FALSE(host.run("item(13, m)"));
   EXPECT_NE(host.lastReport().find("ProjectileItem expected, got userdata"), std::string::npos) << host.lastReport();
   // A number that stands for no item type is refused with the same message as the zone above,
   // whatever the value is.
   EXPECT_FALSE(host.run("item(300, r)"));
   EXPECT_NE(host.lastReport().find("expected item as arg at position 2"), std::string::npos);
   // A value whose object is gone reads as no object.
   Game::destroyObject(ship);
   // The call succeeds, unlike the refusals above. "read" still held the turret from the last good
   // call, so the null below must have been written by this one.
   ASSERT_TRUE(host.run("item(1, s)"));
   EXPECT_EQ(read, nullptr);
}
