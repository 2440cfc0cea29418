-- Arithmetic, concatenation and comparison: coercions between strings and numbers, the errors
-- for mismatched operands, and the results of the odd corners (modulo signs, powers, infinities).
local function show(...)
  local t = {...}
  for i = 1, select('#', ...) do t[i] = tostring(t[i]) end
  print(table.concat(t, " | "))
end
local function try(f, ...)
  local r = {pcall(f, ...)}
  for i = 1, #r do r[i] = tostring(r[i]) end
  print(table.concat(r, " | "))
end

-- strings in arithmetic
show("10" + 1, "3" * "4", "2" ^ "10", "7" % "3", "-2" - 1, -"3", "0x10" + 0, " 5 " + 0)
show("1e2" * 1, "  0x1F  " + 1, ".5" + 0, "5." + 0, "1E-2" + 0, "+3" + 0)
show(type("10" + 1), type(10 .. ""))
try(function() return "abc" + 1 end)
try(function() return "" + 1 end)
try(function() return "1 2" + 1 end)
try(function() return "0x" + 1 end)
try(function() return {} + 1 end)
try(function() return 1 + nil end)
try(function() local t = {} return t.x * 2 end)
try(function() return true - 1 end)
try(function() return -{} end)
try(function() local s = "z" return s % 2 end)
try(function() return 2 ^ "y" end)

-- tonumber bases and odd text
show(tonumber("10", 2), tonumber("ff", 16), tonumber("FF", 16), tonumber("zz", 36), tonumber("8", 8))
show(tonumber("  12  "), tonumber("12a"), tonumber(""), tonumber(" "), tonumber("0x"), tonumber("1e"))
show(tonumber("1e+"), tonumber("inf"), tonumber("nan"), tonumber("0x1p4"), tonumber("1,5"))
show(tonumber("7fffffff", 16), tonumber("-ff", 16), tonumber("  ff  ", 16), tonumber("1.5", 10))
show(tonumber(nil), tonumber(true), tonumber({}), tonumber(12), tonumber("-0"), tonumber("0x10", 10))
try(tonumber, "10", 1)
try(tonumber, "10", 37)
try(tonumber)

-- concatenation
show(1 .. 2, 1.5 .. "", -0.0 .. "", 2^63 .. "", 1e100 .. "", 0.1 .. "", 1/3 .. "")
show(10 .. 20 .. 30, "a" .. 1 + 2 .. "b")
try(function() return "a" .. nil end)
try(function() return "a" .. true end)
try(function() return {} .. {} end)
try(function() local x = {} return "a" .. "b" .. x end)
try(function() return 1 .. print end)

-- comparison
show(1 < 2, "a" < "b", "a" < "B", "" < "a", "abc" < "abd", "Z" < "a", "a\0b" < "a\0c", "a" < "a\0")
show(1 == "1", "1" == 1, 0 == -0, 1/0 == 1/0, (0/0) == (0/0), nil == false)
try(function() return 1 < "2" end)
try(function() return "2" <= 1 end)
try(function() return {} < 1 end)
try(function() return nil < nil end)
try(function() return true > false end)
try(function() return print < print end)
try(function() return {} >= {} end)

-- modulo, division, power
show(5 % 3, -5 % 3, 5 % -3, -5 % -3, 5.5 % 2, -5.5 % 2, 5 % 0, -5 % 0, 0 % 0)
show(7 / 2, -7 / 2, 1 / 0, -1 / 0, 0 / 0 ~= 0 / 0, 2 ^ 0.5, (-8) ^ (1/3), 2 ^ -1, 0 ^ 0)
show(-2 ^ 2, (-2) ^ 2, 2 ^ 3 ^ 2, 1e308 * 10, -1e308 * 10)
