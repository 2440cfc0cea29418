-- Instructions that often follow each other (moves before calls, products summed, fields read in
-- a row, a global's field, array stores in numeric loops): the results, the errors and their
-- messages when either half meets an unusual operand, jumps into the second half, and count and
-- line hooks, which see every instruction of a pair.

local function show(...)
  local t = {}
  for i = 1, select("#", ...) do t[i] = tostring((select(i, ...))) end
  print(table.concat(t, " "))
end

local function try(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return "ok" end
  return (string.gsub(tostring(e), "^[^:]*:%d+: ", ""))
end

-- products summed, differences multiplied, with every operand kind
local function dot(ax, ay, bx, by) return ax * bx + ay * by end
local function cross(ax, ay, bx, by) local s = ax * by - ay * bx return s end
local function poly(x) local a = x * x local b = a * x - x * 2 return (x - 1) * b + a * a end
show(dot(1, 2, 3, 4), cross(1, 2, 3, 4), poly(3), poly(-0.5), dot("2", 3, 4, "5"))
local V = setmetatable({}, {
  __mul = function(a, b) return "mul" end,
  __add = function(a, b) return "add(" .. tostring(a) .. "," .. tostring(b) .. ")" end,
  __sub = function(a, b) return "sub" end,
})
show(try(dot, V, 1, 2, 3), try(dot, 1, V, 2, 3), try(dot, 1, 2, V, 3))
show(try(dot, {}, 1, 2, 3), try(dot, 1, 2, 3, nil), try(cross, 1, "x", 2, 3))
show(dot(1 / 0, 1, 0, 1), dot(0 / 0, 1, 1, 1) ~= dot(0 / 0, 1, 1, 1), -0 * 1 + -0 * 1)

-- fields read one after another, chains of fields, a global's field
local p = {x = 1, y = 2, z = 3, inner = {v = {w = "deep"}}}
local function sum3(q) return q.x * q.y + q.z * q.x - q.y end
local function deep(q) return q.inner.v.w end
show(sum3(p), deep(p), math.floor(3.7), string.rep("ab", 3), table.concat({1, 2}, "-"))
show(try(deep, {inner = {}}), try(deep, {}), try(deep, nil), try(sum3, {x = 1, y = 2}))
local withIndex = setmetatable({}, {__index = function(t, k) return k .. "!" end})
local chained = setmetatable({}, {__index = setmetatable({x = 10}, {__index = {y = 20, z = 30}})})
show(sum3(chained), try(sum3, withIndex), deep({inner = setmetatable({}, {__index = {v = {w = "via index"}}})}))
do -- a global table replaced, removed and given a metatable between calls
  local function g() return math.floor(2.5) + math.abs(-1) end
  show(g())
  local saved = math
  math = {floor = function() return 100 end, abs = function() return 1 end}
  show(g())
  math = nil
  show(try(g))
  math = setmetatable({}, {__index = saved})
  show(g())
  math = saved
  local env = setmetatable({}, {__index = function(t, k) return {floor = function() return #k end, abs = function() return 0.5 end} end})
  setfenv(g, env)
  show(g())
end

-- moves before calls, and moves in a row
local function pass(...) return select("#", ...), ... end
local function callWithMoves(a, b, c) local f = pass local x, y = b, a return f(x, y, c) end
show(callWithMoves(1, 2, 3), callWithMoves(nil, nil, nil))
show(try(function() local f = 42 return f(1) end), try(function() local t = {} local g = t.missing return g() end))
local calls = setmetatable({}, {__call = function(self, a) return "called with " .. tostring(a) end})
show((function() local f, a = calls, 5 return f(a) end)())

-- array stores in numeric loops: into the array part, past it, into a table with __newindex,
-- into a nil slot of a table whose metatable has one
local function fill(t, n, v) for i = 1, n do t[i] = v end return t end
local a = fill({}, 10, "a")
show(#a, a[1], a[10])
local b = fill({1, 2, 3, nil, 5}, 5, "b")
show(b[4], b[5])
local log = {}
local proxy = setmetatable({}, {__newindex = function(t, k, v) log[#log + 1] = k .. "=" .. tostring(v) rawset(t, k, v) end})
fill(proxy, 3, "p")
show(table.concat(log, ","), proxy[2])
local holes = setmetatable({1, nil, 3}, {__newindex = function(t, k, v) log[#log + 1] = "hole" .. k end})
fill(holes, 3, "h")
show(table.concat(log, ","), holes[1], holes[2], holes[3])
show(try(fill, nil, 3, 1), try(function() local t = {} for i = 1, 2 do t[i * 0.5] = i end return t[0.5], t[1] end))
local frac = {}
for i = 0.5, 3, 0.5 do frac[i] = i end
show(frac[0.5], frac[1], frac[3], #frac)
local s = 0
for i = 1, 100 do s = s + i end
show(s)

-- a jump into the second half of a pair: a loop whose body starts there
do
  local t, i, acc = {x = 2}, 0, 0
  while i < 5 do
    local v = t.x
    acc = acc + v * i
    i = i + 1
  end
  show(acc)
  local r = {}
  for k = 1, 3 do
    local m = k * k
    if k == 2 then m = -m end
    r[k] = m + k
  end
  show(r[1], r[2], r[3])
end

-- count hooks with every count, and line hooks, over code made of such pairs
local function work()
  local q = {x = 1.5, y = 2.5, z = 3.5}
  local acc = 0
  for i = 1, 20 do
    acc = acc + q.x * q.y + q.z * i
    local f = math.floor
    acc = f(acc) - i * 2
    q.x = q.x + 1
  end
  local arr = {}
  for i = 1, 20 do arr[i] = i * i + 1 end
  return acc, #arr
end
for _, every in ipairs({1, 2, 3, 5, 7, 11}) do
  local n = 0
  debug.sethook(function() n = n + 1 end, "", every)
  local r1, r2 = work()
  debug.sethook()
  show("count", every, n, r1, r2)
end
do
  local lines = {}
  debug.sethook(function(e, line) lines[#lines + 1] = line end, "l")
  work()
  debug.sethook()
  local first = lines[1]
  local rel = {}
  for i = 1, #lines do rel[i] = lines[i] - first end
  show("lines", #lines, table.concat(rel, " ", 1, 30))
end
do -- a hook set in the middle of a pair's first half (by the __mul metamethod) sees the second
  local events = 0
  local H = setmetatable({}, {__mul = function(a, b)
    debug.sethook(function() events = events + 1 end, "", 1)
    return 10
  end})
  local function f(h, c, d) return h * 2 + c * d end
  local r = f(H, 3, 4)
  debug.sethook()
  show("hook from metamethod", r, events > 0)
end
