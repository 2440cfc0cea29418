-- The math library's results printed with %.14g, special values, and argument handling.
local function p(...) local t = {} for i = 1, select('#', ...) do t[i] = string.format("%.14g", (select(i, ...))) end print(table.concat(t, " ")) end
p(math.pi, math.huge, -math.huge)
p(math.sin(1), math.cos(1), math.tan(1), math.asin(0.5), math.acos(0.5), math.atan(1))
p(math.atan2(1, 1), math.atan2(-1, -1), math.atan2(0, -1), math.atan2(1, 0), math.atan2(0, 0))
p(math.sinh(1), math.cosh(1), math.tanh(1))
p(math.exp(1), math.log(10), math.log10(1000), math.log(0), math.log(-1) ~= math.log(-1) and 1 or 0)
p(math.sqrt(2), math.sqrt(-1) ~= math.sqrt(-1) and 1 or 0, math.pow(2, 0.5), math.pow(-2, 3))
p(math.floor(3.7), math.floor(-3.7), math.ceil(3.2), math.ceil(-3.2), math.floor(-0.5), math.ceil(-0.5))
p(math.abs(-3), math.abs(3), math.abs(-0.0), math.abs(-math.huge))
p(math.fmod(7, 3), math.fmod(-7, 3), math.fmod(7, -3), math.fmod(5.5, 2))
p(math.modf(3.7)) p(math.modf(-3.7)) p(math.modf(5)) p(math.modf(math.huge)) p(math.modf(-math.huge))
p(math.frexp(8)) p(math.frexp(0.3)) p(math.frexp(0)) p(math.frexp(-5))
p(math.ldexp(0.5, 4), math.ldexp(1, -1), math.ldexp(3, 0))
p(math.deg(math.pi), math.rad(180), math.deg(1))
p(math.max(1, 5, 3), math.min(1, 5, 3), math.max(-1), math.min(2.5, 2.25), math.max(1, math.huge))
p(math.max(0, -0.0), math.min(0, -0.0))
print(pcall(math.max))
print(pcall(math.min))
print(pcall(math.floor, "x"))
print(pcall(math.sqrt))
print(math.floor("3.5"), math.abs("-2"), math.max("10", 9))
print(math.huge, -math.huge, math.floor(math.huge), math.fmod(1, 0) ~= math.fmod(1, 0))
print(math.floor(2^40 + 0.5), math.ceil(-2^40 - 0.5), math.floor(1e100))
print(tostring(1e15), tostring(1e14), tostring(123456789012345), tostring(2^53), tostring(-2^63))
print(1e300 * 1e10, -1e300 * 1e10, 2^-1074, 2^-1075, 5e-324)
print(0.1 + 0.2, 100 / 3, 1 / 7, -1 / 3, 1e-310)
print(3 == 3.0, 2^31, 2^31 - 1, -2^31, 2^32 + 1, 1e16, 123e-7)
print(string.format("%.14g %.14g %.14g", 0.1, 2/3, 1e21), string.format("%.17g", 0.1))
print(8 % 3.5, -8 % 3.5, 2^0.5 * 2^0.5 == 2, math.floor(-0.0))
-- random: with a fixed seed only the ranges are deterministic across implementations
math.randomseed(42)
local inrange, ints = true, true
for i = 1, 1000 do
  local r = math.random() if r < 0 or r >= 1 then inrange = false end
  local n = math.random(10) if n < 1 or n > 10 or n ~= math.floor(n) then ints = false end
  local m = math.random(-5, 5) if m < -5 or m > 5 then ints = false end
end
print(inrange, ints)
print(pcall(math.random, 0))
print(pcall(math.random, 2, 1))
print(pcall(math.random, 1, 2, 3))
print(math.random(1, 1), math.random(3, 3))
math.randomseed(7) local a1 = math.random() math.randomseed(7) local a2 = math.random() print(a1 == a2)
-- NaN signs as the C library prints them
local z = 0 print(0/0, -(0/0), z/z, -(z/z), math.huge - math.huge, math.sqrt(-1), string.format("%f %g %.3f", 0/0, -(0/0), z/z), tostring(0/0) .. "", math.fmod(1, 0), math.huge * 0, (0/0) ^ 0, 1 ^ (0/0), math.max(0/0, 1), math.min(1, 0/0), math.floor(0/0), math.abs(0/0))
