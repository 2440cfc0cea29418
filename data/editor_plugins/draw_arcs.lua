-- Make curves!  An editor plug-in that draws a curved wall: an arc of a circle, or a whole ring,
-- made of straight pieces. It asks for its shape through a menu:
--
--    Centre X, Centre Y   where the circle's centre is, in grid units
--    Radius               in grid units
--    Start angle          where the arc begins, in degrees (0 is east, 90 south: y grows downward)
--    Arc angle            how far it goes round, in degrees (360 makes a closed ring)
--    Pieces               how many straight pieces make the curve
--    Wall width           the wall's thickness
--    Direction            which way round from the start angle
--
-- The values arrive as the plug-in's arguments (arg[1] .. arg[8], in the order above); anything
-- missing or unreadable takes the default, and values are held to the menu's limits.

local DEFAULTS = {
   { name = "Centre X:", value = 0, step = 1, low = -500, high = 500, units = "grid units",
     help = "Where the centre of the curve lies, left to right" },
   { name = "Centre Y:", value = 0, step = 1, low = -500, high = 500, units = "grid units",
     help = "Where the centre of the curve lies, top to bottom" },
   { name = "Radius:", value = 5, step = 1, low = 1, high = 200, units = "grid units",
     help = "How far the wall lies from the centre" },
   { name = "Start angle:", value = 0, step = 15, low = 0, high = 359, units = "degrees",
     help = "Where the curve begins: 0 is to the right of the centre, 90 below it" },
   { name = "Arc angle:", value = 180, step = 15, low = 15, high = 360, units = "degrees",
     help = "How far round the curve goes; 360 closes the ring" },
   { name = "Pieces:", value = 12, step = 1, low = 2, high = 64, units = "",
     help = "How many straight pieces make the curve" },
   { name = "Wall width:", value = 50, step = 5, low = 5, high = 500, units = "",
     help = "How thick the wall is" },
}
local DIRECTIONS = { "Clockwise", "Counter-clockwise" }

function getArgsMenu()
   local items = {}
   for i, d in ipairs(DEFAULTS) do
      items[i] = CounterMenuItem(d.name, d.value, d.step, d.low, d.high, d.units, "", d.help)
   end
   items[#items + 1] = ToggleMenuItem("Direction:", DIRECTIONS, 1, "Which way round the curve goes")
   return "Make curves!", items
end

-- The argument at the index as a whole number within the limits of its menu item.
local function numberArgument(index)
   local d = DEFAULTS[index]
   local value = tonumber(arg[index])
   if value == nil or value ~= value then
      return d.value
   end
   value = math.floor(value + 0.5)
   if value < d.low then return d.low end
   if value > d.high then return d.high end
   return value
end

function main()
   local cx, cy = numberArgument(1), numberArgument(2)
   local radius = numberArgument(3)
   local start = math.rad(numberArgument(4))
   local sweep = numberArgument(5)
   local pieces = numberArgument(6)
   local width = numberArgument(7)
   local direction = 1
   if arg[8] == DIRECTIONS[2] then
      direction = -1
   end

   local closed = sweep >= 360
   local step = math.rad(sweep) / pieces * direction
   local points = {}
   for i = 0, pieces do
      local a = start + step * i
      points[#points + 1] = vec.new(cx + radius * math.cos(a), cy + radius * math.sin(a))
   end
   if closed then
      -- The last point lands on the first: end the ring exactly where it began.
      points[#points] = points[1]
   end
   levelgen:addWall(width, nil, points)
end
