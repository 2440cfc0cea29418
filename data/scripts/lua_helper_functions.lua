-- Loaded first into every interpreter the game makes for a script (robots and level generators),
-- before the script itself. Part of the game: scripts may rely on what it defines.

-- The game calls _main once the script file has run: it calls the script's own entry function,
-- main, when the script defines one. A script that does its work at its top level needs none.
function _main()
   if main ~= nil then
      main()
   end
end

-- The utility functions of LuaUtil, as plain functions.
local util = LuaUtil()

-- logprint(tag, text): logs "tag: text" as a robot message.
function logprint(...)
   return util:logprint(...)
end

-- printToOglConsole(text): prints the text to the program's console.
function printToOglConsole(...)
   return util:printToOglConsole(...)
end

-- getMachineTime(): the real-time clock in milliseconds.
function getMachineTime()
   return util:getMachineTime()
end

-- getRandomNumber(): a number in [0, 1]; getRandomNumber(n): an integer in [1, n];
-- getRandomNumber(a, b): an integer in [a, b].
function getRandomNumber(a, b)
   return util:getRandomNumber(a, b)
end
