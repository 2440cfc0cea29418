-- Instructions whose operands are constants or registers of any kind: numbers, strings that convert,
-- booleans, nil, minus zero, keys in the array part, in the hash part and absent, metamethods.
local function show(...)
  local t = {...}
  for i = 1, select("#", ...) do t[i] = tostring(t[i]) end
  print(table.concat(t, " "))
end

-- arithmetic: register and constant on either side, strings that convert, metamethods
local x, s = 7, "10"
show(x + 1, 1 + x, x - 2.5, 2.5 - x, x * 3, 3 * x, x / 2, 2 / x, x % 3, 3 % x, x ^ 2, 2 ^ x)
show(s + 1, 1 + s, s * "2", "3" - s, s % 4, -s, s / 0, -s / 0, 0 / 0 ~= 0 / 0)
show(x % -3, -x % 3, x % 0 ~= x % 0, 5.5 % 2, -5.5 % 2, 0 % 5, -0 % 5)
local mt = {}
mt.__add = function(a, b) return "add(" .. tostring(type(a)) .. "," .. tostring(type(b)) .. ")" end
mt.__sub = function(a, b) return "sub" end
mt.__mul = function(a, b) return type(a) == "number" and a or b end
mt.__div = function(a, b) return "div" end
mt.__mod = function(a, b) return "mod" end
mt.__pow = function(a, b) return "pow" end
mt.__unm = function(a) return "unm" end
mt.__lt = function(a, b) return true end
mt.__le = function(a, b) return false end
mt.__eq = function(a, b) return true end
local o = setmetatable({}, mt)
show(o + 1, 1 + o, o + o, o - 2, 2 - o, o * 3, 3 * o, o / 4, 4 / o, o % 5, 5 % o, o ^ 6, 6 ^ o, -o)
for _, v in ipairs({{}, "x", true, function() end}) do
  show(pcall(function() return v + 1 end))
  show(pcall(function() return 1 - v end))
  show(pcall(function() return v * v end))
end

-- comparisons: register against constant of the same and of other types
local n, str, b = 3, "m", true
show(n < 4, 4 < n, n <= 3, 3 <= n, n > 2, 2 > n, n >= 3.5, 3.5 >= n)
show(str < "n", "n" < str, str <= "m", "a" >= str, str == "m", "m" == str, str ~= "m")
show(n == 3, 3 == n, n == "3", "3" == n, b == true, true == b, b == false, b == nil, nil == b)
show(n ~= nil, str ~= nil, n == 3.0, n ~= 3.5, -0 == 0, 0 == -0)
local u = nil
show(u == nil, u ~= nil, u == false, false == u)
for _, pair in ipairs({{1, "1"}, {"a", 1}, {{}, 1}, {1, {}}, {true, false}}) do
  show(pcall(function() return pair[1] < 2 end))
  show(pcall(function() return 2 <= pair[2] end))
  show(pcall(function() return pair[1] < pair[2] end))
end
local p, q = setmetatable({}, mt), setmetatable({}, mt)
show(p < q, p <= q, p == q, p ~= q, p == 1, 1 == p, p ~= "x")

-- table reads and writes with constant keys: strings, whole numbers, minus zero, fractions
local t = {10, 20, 30, [0] = "zero", [-1] = "minus one", [1.5] = "one and a half", name = "t"}
show(t[1], t[3], t[4], t[0], t[-0], t[-1], t[1.5], t[2^31], t[-2^31], t[2^53], t.name, t.missing)
t[4] = 40
t[100] = "far"
t[-0] = "minus zero"
t[2^31] = "big"
t[0.5] = "half"
t.name = nil
t.added = "new"
show(t[4], t[100], t[0], t[-0], t[2^31], t[0.5], t.name, t.added, #t)
local keys = {}
for k in pairs(t) do keys[#keys + 1] = tostring(k) end
table.sort(keys)
show(table.concat(keys, ","))
local z = {}
z[-0] = 1
for k, v in pairs(z) do show("key", k, 1 / k, v) end
z[0] = 2
for k, v in pairs(z) do show("key", k, 1 / k, v) end

-- constant keys through __index and __newindex, both functions and tables
local log = {}
local base = {inherited = "from base", [7] = "seven from base"}
local proxy = setmetatable({}, {
  __index = function(_, k) log[#log + 1] = "get " .. tostring(k) return base[k] end,
  __newindex = function(_, k, v) log[#log + 1] = "set " .. tostring(k) .. "=" .. tostring(v) rawset(base, k, v) end,
})
show(proxy.inherited, proxy[7], proxy.none, proxy[8])
proxy.fresh = 1
proxy[9] = 2
proxy[1.25] = 3
show(proxy.fresh, proxy[9], proxy[1.25], rawget(proxy, "fresh"), table.concat(log, "; "))
local chain = setmetatable({}, {__index = setmetatable({}, {__index = {deep = "deep", [3] = "three"}})})
show(chain.deep, chain[3], chain.none)
local ro = setmetatable({}, {__newindex = function(t, k, v) rawset(t, k, v * 2) end})
ro.a = 1
ro[2] = 2
ro.a = 5 -- an existing key: no metamethod
show(ro.a, ro[2])

-- indexing values that are not tables
for _, v in ipairs({1, true, function() end}) do
  show(pcall(function() return v.field end))
  show(pcall(function() return v[1] end))
  show(pcall(function() v.field = 1 end))
  show(pcall(function() v[1] = 1 end))
end
show(type(("abc").len), ("abc"):upper(), pcall(function() local q = nil; return q.x end))
local strmt = getmetatable("")
strmt.__index.twice = function(self) return self .. self end
show(("ab"):twice(), s:twice())
strmt.__index.twice = nil

-- method calls: own functions, class tables, __index functions, missing methods
local Class = {}
Class.__index = Class
function Class.get(self) return self.v end
local obj = setmetatable({v = 42}, Class)
obj.own = function(self) return "own " .. self.v end
local dyn = setmetatable({v = 1}, {__index = function(_, k) return function(self) return k .. self.v end end})
show(obj:get(), obj:own(), dyn:anything(), pcall(function() return obj:missing() end))

-- globals read through a metatable of the environment and after setfenv
local env = setmetatable({}, {__index = function(_, k) return "global " .. k end})
local function readglobal() return someglobal, print ~= nil end
show(readglobal())
setfenv(readglobal, env)
show(readglobal())
setmetatable(_G, {__index = function(_, k) return "late " .. k end})
show(undefinedname)
setmetatable(_G, nil)
show(undefinedname)

-- method calls and fields along chains of class tables: the limit of the chain, a function at its
-- end, classes changed between calls
local function classchain(n)
  local base = {final = "end"}
  function base.m(self) return "m of " .. self.tag end
  local t = base
  for i = 1, n do t = setmetatable({}, {__index = t}) end
  return setmetatable({tag = n}, {__index = t}), base
end
for _, n in ipairs({1, 97, 98, 99}) do
  local o = classchain(n)
  show(n, pcall(function() return o:m() end))
  show(n, pcall(function() return o.final, o.nothing end))
end
local Base = {}
local Mid = setmetatable({}, {__index = Base})
local Leaf = setmetatable({}, {__index = Mid})
local inst = setmetatable({tag = "i"}, {__index = Leaf})
show(pcall(function() return inst:late() end), inst.late)
function Base.late(self) return "late on base " .. self.tag end
show(inst:late(), inst.late ~= nil)
function Mid.late(self) return "late on mid " .. self.tag end
show(inst:late())
getmetatable(Mid).__index = function(_, k) return function(self) return "function index " .. k end end
Mid.late = nil
show(inst:late(), inst:other(), inst.x ~= nil)
getmetatable(Mid).__index = nil
show(pcall(function() return inst:late() end), inst.late)
getmetatable(Leaf).__index = {late = function(self) return "replaced " .. self.tag end}
show(inst:late(), getmetatable(inst).__index == Leaf)
local strmeth = ("abc"):upper() .. ("x"):rep(2)
show(strmeth, pcall(function() local n = 5 return n:foo() end))

-- sqrt, floor and abs called with numbers, other values and any number of results
local sqrt, floor, abs = math.sqrt, math.floor, math.abs
show(sqrt(16), floor(-3.5), abs(-2), floor(-0.0), abs(-0.0), sqrt(-1) ~= sqrt(-1), floor(1e300), abs(-1/0))
show(sqrt("16"), floor("2.5"), abs(" -3 "), pcall(sqrt), pcall(floor, "x"), pcall(abs, {}))
local r1, r2, r3 = sqrt(9), floor(2.5, "extra"), abs(-4, 5, 6)
show(r1, r2, r3)
local m1, m2 = floor(7.9)
show(m1, m2, select("#", abs(-1)), ({sqrt(4)})[1], #{floor(1), floor(2)})
local function tailfloor(x) return floor(x) end
show(tailfloor(8.8), (abs(-5)), math.sqrt(2) == 2 ^ 0.5, math.floor(math.abs(-7.5)))
local keep = math.floor
math.floor = function(x) return "replaced " .. x end
show(math.floor(1.5), keep(1.5))
math.floor = keep

-- the key 0 and other whole keys outside the array part
local z = {}
z[0] = "zero"
show(z[0], z[-0], z[1], #z)
local collide = {[0] = "a", [1] = "b", [-1] = "c", [2^40] = "d", [0.5] = "e"}
for _, k in ipairs({0, 1, -1, 2^40, 0.5, 3}) do io.write(tostring(collide[k]), " ") end
print()
local grow = {}
for i = 10, 0, -1 do grow[i] = i * 2 end
show(grow[0], grow[5], grow[10], #grow)
grow[0] = nil
show(grow[0], next({[0] = 1}))

-- the same forms under count, line and call hooks: every instruction, line, call and return is seen
local function hookedwork(n)
  local acc = 0
  for i = 1, n do acc = acc + floor(i / 2) + abs(-i) + (i % 3 == 0 and tailfloor(i) or 0) end
  local o = classchain(3)
  local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
  return acc, o:m(), o.final, co(1), co(5)
end
local counted = 0
debug.sethook(function() counted = counted + 1 end, "", 7)
local h1, h2, h3, h4, h5 = hookedwork(500)
debug.sethook()
show(h1, h2, h3, h4, h5, counted)
local lines = {}
debug.sethook(function(_, line) lines[#lines + 1] = line end, "l")
hookedwork(3)
debug.sethook()
show(#lines, table.concat(lines, ","))
local events = {}
debug.sethook(function(e) events[e] = (events[e] or 0) + 1 end, "cr")
hookedwork(20)
debug.sethook()
show(events.call, events["return"], events["tail return"])
