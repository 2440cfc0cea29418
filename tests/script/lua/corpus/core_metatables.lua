-- Metatables and tag methods, environments and the garbage collector's view of values.
local V = {}
V.__index = V
V.__add = function(a, b) return setmetatable({x = a.x + b.x}, V) end
V.__sub = function(a, b) return setmetatable({x = a.x - b.x}, V) end
V.__mul = function(a, b) return type(b) == "number" and setmetatable({x = a.x * b}, V) or a.x * b.x end
V.__div = function(a, b) return a.x / b.x end
V.__mod = function(a, b) return a.x % b.x end
V.__pow = function(a, b) return a.x ^ b end
V.__unm = function(a) return setmetatable({x = -a.x}, V) end
V.__len = function(a) return 99 end
V.__eq = function(a, b) return a.x == b.x end
V.__lt = function(a, b) return a.x < b.x end
V.__le = function(a, b) return a.x <= b.x end
V.__concat = function(a, b) return (type(a) == "table" and a.x or a) .. "&" .. (type(b) == "table" and b.x or b) end
V.__call = function(self, y) return self.x + y end
V.__tostring = function(a) return "V(" .. a.x .. ")" end
function V.new(x) return setmetatable({x = x}, V) end
function V:double() return V.new(self.x * 2) end
local a, b = V.new(3), V.new(4)
print(tostring(a + b), tostring(a - b), tostring(a * 2), a * b, a / b, a % b, a ^ 2, tostring(-a))
print(#a, a == b, a == V.new(3), a ~= V.new(3), a < b, a <= b, a > b, a >= b)
print(a .. b, a .. "s", "s" .. a, 1 .. a, a(10), tostring(a:double()))
local log = {}
local proxy = setmetatable({}, {
  __index = function(t, k) log[#log + 1] = "get " .. tostring(k) return k end,
  __newindex = function(t, k, v) log[#log + 1] = "set " .. tostring(k) rawset(t, k, v) end})
local _ = proxy.a
proxy.b = 1
proxy.b = 2
print(proxy.b, table.concat(log, ", "))
local chain = setmetatable({}, {__index = setmetatable({middle = "m"}, {__index = {deep = "d"}})})
print(chain.middle, chain.deep, chain.none)
local loop = setmetatable({}, {}) getmetatable(loop).__index = loop
print(pcall(function() return loop.x end))
local sloop = setmetatable({}, {}) getmetatable(sloop).__newindex = sloop
print(pcall(function() sloop.x = 1 end))
print(getmetatable("abc").__index == string, ("abc"):upper(), ("%d"):format(5))
local onlyeq = setmetatable({}, {__eq = function() return true end})
print(onlyeq == setmetatable({}, getmetatable(onlyeq)), onlyeq == {}, onlyeq == 1)
print(pcall(function() return setmetatable({}, {__lt = function() return true end}) < {} end))
-- environments
local function envf() return gvalue end
setfenv(envf, {gvalue = "from env"})
print(envf(), gvalue, getfenv(envf).gvalue)
print(getfenv(print) == _G, getfenv(0) == _G, getfenv(1) == _G)
print(pcall(setfenv, print, {}))
local loaded = loadstring("x_global = 5; return x_global")
setfenv(loaded, {})
print(loaded(), x_global)
-- weak tables and finalizers
local weak = setmetatable({}, {__mode = "k"})
local weakv = setmetatable({}, {__mode = "v"})
local strong = {}
do
  weak[{}] = 1
  weak[strong] = 2
  weakv[1] = {}
  weakv[2] = "strings stay"
  weakv[3] = strong
end
collectgarbage()
local c = 0 for _ in pairs(weak) do c = c + 1 end
print("weak", c, weakv[1], weakv[2], weakv[3] == strong)
local fin = {}
for i = 1, 5 do
  local u = newproxy(true)
  getmetatable(u).__gc = function() fin[#fin + 1] = i end
end
collectgarbage() collectgarbage()
table.sort(fin)
print("finalized", table.concat(fin, " "))
local keep = {}
for i = 1, 100000 do
  local t = {i, tostring(i), {i}}
  if i % 10000 == 0 then keep[#keep + 1] = t end
end
print(#keep, keep[5][2], keep[10][3][1])
local s = "" for i = 1, 1000 do s = s .. (i % 10) end
print(#s, s:sub(1, 12))
local fs = {} for i = 1, 10 do fs[i] = function() return i end end
local sum = 0 for i = 1, 10 do sum = sum + fs[i]() end
print(sum)
local function counter() local n = 0 return function() n = n + 1 return n end, function() return n end end
local inc, get = counter()
inc() inc()
print(get(), inc(), get())
print(collectgarbage("step"), type(collectgarbage("count")), collectgarbage("setpause", 200), collectgarbage("setstepmul", 200))
print(loadstring("return ...")(1, 2, 3))
print(load(coroutine.wrap(function() coroutine.yield("return ") coroutine.yield("'pieces'") end))())
print(loadstring("syntax error here"))
print(pcall(load, 5))
local function oldvararg(...) return arg and arg.n end
print(oldvararg(1, 2, 3))
