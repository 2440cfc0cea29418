-- Loaded into every robot's interpreter after lua_helper_functions.lua, before the robot's own
-- script. Part of the game: robot scripts may rely on what it defines.
--
-- What a robot script sees:
--   bot          the robot itself (a LuaRobot), made here once; it stays the same object for the
--                robot's whole life, across every respawn
--   getName()    the script may define it: the robot's player name (a built-in name otherwise)
--   main()       the script may define it: run each time the robot spawns, after the script file
--   getMove(ms)  the script may define it: run every server tick with the tick's milliseconds;
--                it steers with bot:setThrust..., bot:setAngle..., bot:fire() and so on
--   onTick, onShipSpawned, ...  event handlers the script defines and subscribes to with
--                bot:subscribe(TickEvent) and the like
--
-- The global constants (ShipType, WeaponPhaser, CTFGame, TickEvent, ...) come with the robot.

bot = LuaRobot(Robot)

-- The game calls _tickTimer(bot, ms) every tick the robot is alive; it calls the script's getMove.
function _tickTimer(self, ms)
   if getMove ~= nil then
      getMove(ms)
   end
end
