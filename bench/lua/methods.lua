-- Method calls through metatables: a small class hierarchy with __index chains.
local Shape = {}
Shape.__index = Shape
function Shape.new(w, h) return setmetatable({w = w, h = h, moves = 0}, Shape) end
function Shape:area() return self.w * self.h end
function Shape:grow(d) self.w = self.w + d self.h = self.h + d return self end
function Shape:move() self.moves = self.moves + 1 end

local Square = setmetatable({}, {__index = Shape})
Square.__index = Square
function Square.new(s) local o = Shape.new(s, s) return setmetatable(o, Square) end
function Square:side() return self.w end

local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:add(v) self.n = self.n + v end
function Counter:get() return self.n end

local shapes = {}
for i = 1, 100 do
  if i % 2 == 0 then shapes[i] = Shape.new(i % 7 + 1, i % 5 + 1) else shapes[i] = Square.new(i % 9 + 1) end
end
local c = Counter.new()
for round = 1, 20000 do
  for i = 1, #shapes do
    local s = shapes[i]
    c:add(s:area())
    s:move()
    if round % 1000 == 0 then s:grow(1) end
  end
end
local sides = 0
for i = 1, #shapes, 2 do sides = sides + shapes[i]:side() end
print(c:get(), shapes[1].moves, sides)
