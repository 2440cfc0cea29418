-- Metatables of non-table types: the string metatable gaining arithmetic and comparison events,
-- type metatables for numbers, booleans, nil and functions set through the debug library, and
-- userdata from newproxy with __index, __newindex, __eq, __lt, __concat and __call.
local smt = getmetatable("")
smt.__add = function(a, b) return "add(" .. tostring(a) .. "," .. tostring(b) .. ")" end
print("a" + "b", "1" + "2", "a" + 1, 1 + "a", "0x10" + "1")
smt.__add = nil
print(pcall(function() return "a" + "b" end))
smt.__lt = function(a, b) return #a < #b end
print("zz" < "a", pcall(function() return "a" < 1 end))
smt.__lt = nil
print("zz" < "a")
smt.__unm = function(s) return "neg " .. s end
print(-"x", -"5")
smt.__unm = nil
smt.__call = function(s, ...) return "called " .. s, select('#', ...) end
print(("str")(1, 2))
smt.__call = nil
smt.__len = function() return 99 end
print(#"abc")
smt.__len = nil
-- numbers
debug.setmetatable(0, {__tostring = function(n) return "num" end, __concat = function(a, b) return "cat" end,
  __index = function(n, k) return k .. n end, __call = function(n, x) return n + x end})
print(tostring(5), (5).x, (7)(3), {} .. 1, 1 .. {})
print(1 .. 2)
debug.setmetatable(0, nil)
print(tostring(5))
-- booleans and nil
debug.setmetatable(true, {__index = function(b, k) return tostring(b) .. k end, __len = function() return 1 end,
  __lt = function() return true end})
print((true).x, (false).y, pcall(function() return #true end), pcall(function() return true < false end))
debug.setmetatable(true, nil)
debug.setmetatable(nil, {__call = function(_, ...) return "nil called", ... end, __add = function() return "nil add" end})
local nothing
print(nothing(1), nothing + 1, 1 + nothing)
debug.setmetatable(nil, nil)
print(pcall(function() return nothing() end))
-- functions
debug.setmetatable(print, {__index = {info = "fn"}, __concat = function(a, b) return "fcat" end})
print(print.info, (function() end).info, print .. "x", pcall(function() print.info = 1 end))
debug.setmetatable(print, nil)
print(pcall(function() return print.info end))
-- userdata
local U = newproxy(true)
local umt = getmetatable(U)
local store = {}
umt.__index = function(u, k) return store[k] or ("no " .. tostring(k)) end
umt.__newindex = function(u, k, v) store[k] = v end
umt.__eq = function(a, b) return true end
umt.__lt = function(a, b) return false end
umt.__le = function(a, b) return true end
umt.__concat = function(a, b) return "ucat" end
umt.__call = function(u, ...) return "ucall", ... end
umt.__unm = function() return "uneg" end
umt.__tostring = function() return "USERDATA" end
U.field = 42
print(U.field, U.other, rawequal(U, U), U == U)
local V = newproxy(U)
print(U == V, U ~= V, U < V, U <= V, U > V, U .. "s", 1 .. U, U(1, 2), -U, tostring(V))
local W = newproxy(true)
getmetatable(W).__eq = function() return true end
print(U == W, W == U)
print(pcall(function() return U < W end))
print(pcall(function() return U < {} end))
print(pcall(function() return U == {} end))
print(pcall(function() return #U end))
print(pcall(function() return W.x end))
print(pcall(function() W.x = 1 end))
print(pcall(function() return W + 1 end))
print(pcall(function() return W() end))
print(type(U), pcall(setmetatable, U, {}))
print(getmetatable(U) == umt, debug.getmetatable(U) == umt)
umt.__metatable = "protected"
print(getmetatable(U), getmetatable(V))
-- a metatable can be shared by tables and userdata
local shared = {__index = function(_, k) return "shared " .. k end}
local tab = setmetatable({}, shared)
debug.setmetatable(W, shared)
print(tab.a, W.b)
