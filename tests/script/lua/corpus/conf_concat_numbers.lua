-- Concatenation with numbers among the operands: the text of each number as tostring gives it,
-- in chains longer than the engine's in-place limit, beside empty strings and metamethods.
local a, b, c = 1, -2.5, 1e300
print("k" .. 12345, 7 .. "", "" .. 0.1, -0 .. "|", 2^53 .. "", 1/0 .. "", -1/0 .. "")
print(a .. b .. c, a .. "x" .. b .. "y" .. c)
local t = {}
for i = 1, 12 do t[i] = i * 1.5 end
print(t[1] .. t[2] .. t[3] .. t[4] .. t[5] .. t[6] .. t[7] .. t[8] .. t[9] .. t[10] .. t[11] .. t[12])
print(1 .. 2 .. 3 .. 4 .. 5 .. 6 .. 7 .. 8 .. 9 .. 10 .. "-" .. 11 .. 12 .. 13 .. "" .. 14)
local s = ""
for i = -5, 5 do s = s .. i .. "," end
print(s, #s)
local mt = {__concat = function(x, y)
  return "[" .. type(x) .. ":" .. tostring(type(x) == "table" and "t" or x) .. "|" ..
         type(y) .. ":" .. tostring(type(y) == "table" and "t" or y) .. "]"
end}
local obj = setmetatable({}, mt)
print(obj .. 1, 2 .. obj, 1 .. 2 .. obj, obj .. 3 .. 4, "a" .. 5 .. obj .. 6 .. "b")
print(pcall(function() return 1 .. {} end))
print(pcall(function() return {} .. 1 .. 2 end))
print(pcall(function() return 1 .. nil end))
local big = string.rep("x", 1000)
print(#(big .. 1 .. big .. 2.25 .. big))
