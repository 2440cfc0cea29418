-- The shared metatable of vecs: which events it can supply (the fallbacks of arithmetic that
-- has no vec rule, comparison, concatenation, call, writes, text) and which it never can
-- (reads, length, equality, the operations vec arithmetic defines itself).
local log = {}
local function note(name) return function(a, b) log[#log + 1] = name return name end end
debug.setmetatable(vec.zero, {
  __add = note("add"), __sub = note("sub"), __mul = note("mul"), __div = note("div"), __mod = note("mod"),
  __pow = note("pow"), __unm = note("unm"), __concat = note("concat"), __call = note("call"),
  __lt = note("lt"), __le = note("le"), __eq = note("eq"), __len = note("len"), __index = note("index"),
  __newindex = note("newindex"), __tostring = function(v) return "<" .. v.x .. "|" .. v.y .. ">" end,
})
local a, b = vec.new(1, 2), vec.new(3, 4)
print(a + b, a - b, a * b, a * 2, 2 * a, a / 2, -a, #a, a.x, a[2], a.yx)
print(a + 1, 1 + a, 1 - a, a / b, 2 / a, a % 2, a ^ 2, a * "2", "3" + a)
print(a .. "s", "s" .. a, a .. b, a(), a < b, a <= b, a > b)
print(pcall(function() return a >= 1 end))
print(pcall(function() return 1 < a end))
print(a == b, a == vec.new(1, 2), a ~= b)
a.x = 5
a[1] = 6
print(table.concat(log, " "))
print(tostring(a), a, rawequal(getmetatable(a), getmetatable(b)), getmetatable(a) == getmetatable(vec.one))
print(pcall(function() return a.q end))
print(pcall(function() return a:length() end))
debug.setmetatable(vec.zero, nil)
print(getmetatable(a), tostring(a))
