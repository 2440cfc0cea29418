// The default robot (data/robots/s_bot.bot) picks its target as the plain form below does: every
// enemy in view in a list with its distance, the list sorted by table.sort, the first one in sight;
// and, without an objective, flies at the nearest enemy anywhere as asking isEnemyShip of every
// ship would. Its own forms avoid the sort where the order is certain and ask the game's answers
// once (and the ships' methods once a search); they must make the same choices, and the same calls
// with effects in the same order, in every layout. Both forms run the robot's getMove in a world
// of stand-ins (the robot, GameInfo, ships) over many layouts: random ones, crowded on
// a small grid so that distances tie (ships on one spot, at mirrored spots), few or many ships in
// sight, and ships at an infinite or undefined (NaN) distance, where the sort's order is anyone's.
#include "RobotWorld.h"

#include "support/ChildProcess.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"
#include "script/lua/lualib.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The target choice as the robot made it before: one table per enemy, all of them sorted.
const char *const PlainFindTarget = R"(local function findTarget()
   local here = bot:getLoc()
   local enemies = {}
   for _, ship in ipairs(bot:findItems(ShipType, RobotType)) do
      if isEnemyShip(ship) then
         enemies[#enemies + 1] = {ship = ship, distance = vec.distanceTo(here, ship:getLoc())}
      end
   end
   table.sort(enemies, function(a, b) return a.distance < b.distance end)
   for _, enemy in ipairs(enemies) do
      if bot:hasLosPt(enemy.ship:getLoc()) then
         return enemy.ship
      end
   end
   return nil
end
)";

// What the robot's script meets: the constants it names, GameInfo, the robot and the ships of
// `world` (set for each layout). Calls with an effect are recorded in `calls`; so are the
// searches, the game's and the robot's questions are answered from the world alone.
const char *const StandIns = R"(
ShipType, RobotType, FlagType, GoalZoneType, NexusType, SoccerBallItemType, CoreType = 1, 18, 10, 20, 16, 24, 30
ModuleShield, ModuleBoost, WeaponPhaser, WeaponTriple, WeaponBurst = 0, 1, 0, 2, 3
VexmatchGame, CTFGame, HTFGame, NexusGame, RabbitGame, RetrieveGame, SoccerGame, ZoneControlGame, CoreGame =
   0, 1, 2, 3, 4, 5, 6, 7, 8
calls = {}
local function record(...)
   local words = {}
   for i = 1, select('#', ...) do
      words[i] = tostring((select(i, ...)))
   end
   calls[#calls + 1] = table.concat(words, " ")
end
local function spot(p)
   return tostring(p.x) .. "," .. tostring(p.y)
end
local gameInfo = {}
function gameInfo:isTeamGame() return world.teamGame end
function gameInfo:getGameType() return VexmatchGame end
function GameInfo() return gameInfo end
function getRandomNumber(n) return math.floor(n / 2) end
local Ship = {}
Ship.__index = Ship
Ship.__tostring = function(ship) return "ship " .. ship.id end
function Ship:getLoc() return self.loc end
function Ship:getTeamIndx() return self.team end
function Ship:isAlive() return true end
local function copy(list)
   local c = {}
   for i, v in ipairs(list) do c[i] = v end
   return c
end
bot = {}
function bot:getLoc() return world.here end
function bot:getVel() return vec.new(0, 0) end
function bot:getTeamIndx() return world.team end
function bot:getEnergy() return 1 end
function bot:hasFlag() return false end
function bot:findItems(...) record("findItems", ...) return copy(world.ships) end
function bot:findGlobalItems(...) record("findGlobalItems", ...) return copy(world.ships) end
function bot:hasLosPt(p) return world.sight[spot(p)] == true end
function bot:getWaypoint(p) return nil end
function bot:getFiringSolution(type, target) record("getFiringSolution", type, target) return 0.25 end
function bot:setAngle(angle) record("setAngle", angle) end
function bot:fire() record("fire") end
function bot:setWeapon(weapon) record("setWeapon", weapon) end
function bot:setThrust(speed, angle) record("setThrust", speed, angle) end
function bot:activateModule(module) record("activateModule", module) end

-- One layout: the robot's state as after its spawn, one getMove, and what it did.
function play(layout)
   world = layout
   world.sight = {}
   for _, ship in ipairs(world.ships) do
      setmetatable(ship, Ship)
      if ship.seen then world.sight[spot(ship.loc)] = true end
   end
   for _, ship in ipairs(world.ships) do
      if world.sight[spot(ship.loc)] then ship.seen = true end  -- a spot is seen or not
   end
   goal, goalTimer, target, targetTimer, core = nil, 0, nil, 0, nil
   waypoint, waypointTimer, blocked, gameType, strafe, strafeTimer = nil, 0, false, VexmatchGame, 1, 0
   calls = {}
   local ok, message = pcall(getMove, 20)
   record("ok", ok, message)
   record("target", target)
   return table.concat(calls, "\n")
end
)";

class Interpreter {
public:
   explicit Interpreter(const std::string &script) : L(luaL_newstate())
   {
      luaL_openlibs(L);
      run(StandIns, "stand-ins");
      run(script, "s_bot.bot");
   }
   ~Interpreter() { lua_close(L); }
   Interpreter(const Interpreter &) = delete;
   Interpreter &operator=(const Interpreter &) = delete;

   /// Runs play(layout) with the layout's Lua text; its record of the move.
   std::string play(const std::string &layout)
   {
      std::string code = "return play(" + layout + ")";
      if(luaL_loadbuffer(L, code.data(), code.size(), "layout") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
         std::string message = lua_tostring(L, -1);
         lua_pop(L, 1);
         ADD_FAILURE() << message;
         return message;
      }
      std::string result = lua_tostring(L, -1);
      lua_pop(L, 1);
      return result;
   }

private:
   void run(const std::string &code, const char *name)
   {
      if(luaL_loadbuffer(L, code.data(), code.size(), name) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
         ADD_FAILURE() << lua_tostring(L, -1);
         lua_pop(L, 1);
      }
   }
   lua_State *L;
};

// The robot's script with its target choice in the plain form, and its choice of the nearest
// enemy anywhere asking every ship's isEnemyShip; empty when a part is not found.
std::string withPlainForms(std::string script)
{
   size_t start = script.find("local function findTarget()\n");
   size_t end = script.find("\nend\n", start);
   if(start == std::string::npos || end == std::string::npos)
      return "";
   script.replace(start, end + 5 - start, PlainFindTarget);
   const std::string hoisted = "nearestShip(allShips(), here, enemyShipTest())";
   size_t at = script.find(hoisted);
   if(at == std::string::npos)
      return "";
   return script.replace(at, hoisted.size(), "nearest(allShips(), here, isEnemyShip)");
}

// A random layout as Lua text.
std::string randomLayout(std::mt19937 &random)
{
   auto pick = [&](int n) { return int(random() % unsigned(n)); };
   // Mostly a grid of 100 units, 9 by 9 spots round the robot: many equal distances.
   bool grid = pick(4) != 0;
   auto coordinate = [&] {
      return grid ? std::to_string(100 * (pick(9) - 4)) : std::to_string(pick(200001) - 100000) + " / 100";
   };
   const char *const sightChances[] = {"0", "0.1", "0.3", "0.7", "1"};
   double seen = std::stod(sightChances[pick(5)]);
   std::string here = pick(3) ? "vec.new(0, 0)" : "vec.new(" + coordinate() + ", " + coordinate() + ")";
   std::string text = "{teamGame = " + std::string(pick(4) ? "true" : "false") + ", team = 1, here = " + here +
                      ", ships = {";
   int ships = pick(4) ? pick(12) : pick(40);
   for(int i = 1; i <= ships; i++) {
      std::string x = coordinate(), y = coordinate();
      int odd = pick(60);
      if(odd == 0)
         x = "0 / 0";  // NaN
      else if(odd == 1)
         x = "math.huge";
      else if(odd == 2)
         y = "-math.huge";
      bool inSight = std::uniform_real_distribution<double>(0, 1)(random) < seen;
      text += "{id = " + std::to_string(i) + ", team = " + std::to_string(1 + pick(3)) + ", loc = vec.new(" + x +
              ", " + y + "), seen = " + (inSight ? "true" : "false") + "}, ";
   }
   return text + "}}";
}

}  // namespace

TEST(DefaultRobot, ChoosesItsTargetAndGoalAsThePlainFormsWould)
{
   std::string script = TestSupport::readFile(Orv::RobotTest::sourceFolder("robots") + "/s_bot.bot");
   std::string plain = withPlainForms(script);
   ASSERT_FALSE(plain.empty()) << "no findTarget or no choice of the nearest enemy in s_bot.bot";
   ASSERT_NE(plain, script);
   Interpreter robot(script), reference(plain);

   // Crafted: equal distances at the front (mirrored spots, one spot shared), behind ships out of
   // sight, ties further back, NaN and infinite distances, nobody in view, only teammates.
   std::vector<std::string> layouts = {
      "{teamGame = true, team = 1, here = vec.new(0, 0), ships = {}}",
      "{teamGame = true, team = 1, here = vec.new(0, 0), ships = {{id = 1, team = 1, loc = vec.new(5, 0), seen = "
      "true}}}",
      "{teamGame = false, team = 1, here = vec.new(0, 0), ships = {{id = 1, team = 1, loc = vec.new(5, 0), seen = "
      "true}}}",
      "{teamGame = true, team = 1, here = vec.new(0, 0), ships = {{id = 1, team = 2, loc = vec.new(300, 400), seen = "
      "true}, {id = 2, team = 2, loc = vec.new(500, 0), seen = true}, {id = 3, team = 2, loc = vec.new(0, -500), seen "
      "= true}}}",
      "{teamGame = true, team = 1, here = vec.new(0, 0), ships = {{id = 1, team = 2, loc = vec.new(100, 0), seen = "
      "false}, {id = 2, team = 2, loc = vec.new(200, 0), seen = false}, {id = 3, team = 2, loc = vec.new(300, 0), "
      "seen = false}, {id = 4, team = 2, loc = vec.new(0, 400), seen = true}, {id = 5, team = 2, loc = vec.new(-400, "
      "0), seen = true}, {id = 6, team = 2, loc = vec.new(0, 400), seen = true}}}",
      "{teamGame = true, team = 1, here = vec.new(0, 0), ships = {{id = 1, team = 2, loc = vec.new(0 / 0, 0), seen = "
      "true}, {id = 2, team = 2, loc = vec.new(200, 0), seen = true}, {id = 3, team = 2, loc = vec.new(100, 0), "
      "seen = true}}}",
      "{teamGame = true, team = 1, here = vec.new(0, 0), ships = {{id = 1, team = 2, loc = vec.new(math.huge, 0), "
      "seen = true}, {id = 2, team = 2, loc = vec.new(0, math.huge), seen = true}}}",
   };
   std::mt19937 random(45);
   for(int i = 0; i < 3000; i++)
      layouts.push_back(randomLayout(random));

   int targets = 0, misses = 0;
   for(const std::string &layout : layouts) {
      SCOPED_TRACE(layout);
      std::string expected = reference.play(layout);
      ASSERT_EQ(robot.play(layout), expected);
      if(expected.find("\ntarget ship") != std::string::npos)
         targets++;
      else
         misses++;
   }
   // The layouts must have tried both outcomes, well mixed.
   EXPECT_GT(targets, 500);
   EXPECT_GT(misses, 500);
}
