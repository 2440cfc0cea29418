-- The math library (printed with a fixed number of digits where the last bits may vary).

local function p(...)
  local t = {}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    t[i] = type(v) == "number" and string.format("%.10g", v) or tostring(v)
  end
  print(table.concat(t, " "))
end

p(math.pi, math.huge, -math.huge)
p(math.abs(-3), math.abs(3), math.abs(-0.5))
p(math.floor(3.7), math.floor(-3.7), math.ceil(3.2), math.ceil(-3.2))
p(math.sqrt(16), math.sqrt(2), math.pow(2, 10), 2 ^ 0.5)
p(math.sin(0), math.sin(math.pi / 2), math.cos(0), math.tan(math.pi / 4))
p(math.asin(1), math.acos(0), math.atan(1), math.atan2(1, 1), math.atan2(-1, -1))
p(math.sinh(1), math.cosh(1), math.tanh(1))
p(math.exp(1), math.log(math.exp(2)), math.log10(1000))
p(math.deg(math.pi), math.rad(180))
p(math.fmod(7, 3), math.fmod(-7, 3), math.mod(7, -3), 7 % 3, -7 % 3)
p(math.modf(3.75), math.modf(-3.75))
p(math.frexp(8), math.ldexp(0.5, 4), math.frexp(0))
p(math.max(3, 1, 2), math.min(3, 1, 2), math.max(-1), math.min(2.5, 2.25))
p(math.huge > 1e308, -math.huge < -1e308, math.floor(-0.5))
p(tostring(0 / 0) == tostring(0 / 0), 0 / 0 ~= 0 / 0)
-- the generator, seeded: the same host generator gives the same sequence
math.randomseed(42)
local a = {}
for i = 1, 5 do a[i] = math.random(1, 100) end
math.randomseed(42)
local b = {}
for i = 1, 5 do b[i] = math.random(1, 100) end
print(table.concat(a, " ") == table.concat(b, " "))
local inRange = true
for i = 1, 1000 do
  local r = math.random()
  local n = math.random(6)
  local m = math.random(-3, 3)
  if r < 0 or r >= 1 or n < 1 or n > 6 or m < -3 or m > 3 or n % 1 ~= 0 then inRange = false end
end
print("in range", inRange)
print(pcall(math.random, 0))
print(pcall(math.random, 3, 2))
print(pcall(math.random, 1, 2, 3))
print(pcall(math.floor, "x"))
print(math.floor("3.5"), math.max("10", 9))
