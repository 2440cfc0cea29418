-- Userdata whose metatable's __index is a table (the way the host shows its objects: a class's
-- methods table), read with a colon and a dot; globals written; ipairs in generic fors; all of it
-- also under a count hook alone and with hooks that change the hook while they run.

local function show(...)
  local out = {}
  for i = 1, select("#", ...) do out[i] = tostring((select(i, ...))) end
  return table.concat(out, " ")
end
local function try(f, ...)
  local r = {pcall(f, ...)}
  if r[1] then return show(unpack(r, 2, table.maxn(r))) end
  return "error: " .. tostring(r[2])
end

-- a class: methods in a table, objects are userdata sharing one metatable with many fields (so
-- that __index sits off its main position in some of them)
local methods = {}
function methods.get(self) return "get", type(self) end
function methods.add(self, a, b) return a + b end
methods.count = 0
local mt = getmetatable(newproxy(true))
local base = newproxy(true)
mt = getmetatable(base)
for i = 1, 20 do mt["field" .. i] = {get = function() return "field" .. i end} end
mt.__index = methods
mt.__tostring = function() return "object" end
local a, b = newproxy(base), newproxy(base)
print(a:get())
print(b:add(2, 3), a.count, a.missing, tostring(a))
print(try(function() return a:missing() end))
-- a field that holds false or a table
methods.off = false
methods.inner = {x = 7}
print(a.off, a.inner.x, b.off == false)

-- a chain of class tables behind the methods table
local grand = {lineage = function() return "grand" end, level = "grand"}
local parent = setmetatable({level = "parent"}, {__index = grand})
setmetatable(methods, {__index = parent})
print(a:lineage(), a.level, a.nothing)
methods.level = "own"
print(a.level)
-- a function __index along the chain: the general read calls it
getmetatable(parent).__index = function(t, k) return "fn:" .. tostring(k) end
print(a.lineage, a:get(), a.whatever)
setmetatable(methods, nil)

-- __index gone, then back; a miss is remembered by the metatable until it changes
mt.__index = nil
print(try(function() return a:get() end))
print(try(function() return a.get end))
mt.__index = methods
print(a:get())
rawset(mt, "__index", nil)
print(try(function() return a.count end))
rawset(mt, "__index", {count = "raw"})
print(a.count, b.count)
-- __index as a function, as a userdata, as a string (the general read in each)
mt.__index = function(u, k) return "called " .. k end
print(a.get2 == nil, a.some, try(function() return a:some() end))
local inner = newproxy(true)
getmetatable(inner).__index = {deep = "through a userdata"}
mt.__index = inner
print(a.deep, a.deep2 == nil)
mt.__index = "text"
print(try(function() return type(a.len) end), try(function() return a:len() end))
mt.__index = methods
-- a userdata without a metatable, and one whose metatable has no __index
print(try(function() return newproxy(false):get() end))
print(try(function() local u = newproxy(true) return u.get end))
-- the same operations on other types
print(try(function() local n = 5 return n:get() end), try(function() return ("s"):len() end))

-- chains at the limit: a userdata, then n tables, the key in the last one (the general read
-- stops after 100 steps)
local function chain(n)
  local last = {key = "found " .. n}
  local t = last
  for i = 2, n do t = setmetatable({}, {__index = t}) end
  local u = newproxy(true)
  getmetatable(u).__index = t
  return u
end
for _, n in ipairs({1, 2, 97, 98, 99, 100, 101}) do
  local u = chain(n)
  print(n, try(function() return u.key end), try(function() return u:key() end))
end
-- and a table's own chain at the limit, for comparison
local function tchain(n)
  local t = {key = "t" .. n}
  for i = 2, n do t = setmetatable({}, {__index = t}) end
  return t
end
for _, n in ipairs({99, 100, 101}) do
  local t = tchain(n)
  print(n, try(function() return t.key end))
end

-- the metatable changing under calls: grown (its nodes move), __index taken away and collected
-- (its node's key dies), other fields filling the nodes, __index set again
print(a:get())
-- (fields that hold tables with a get of their own: only the node of __index may answer)
local decoy = {get = function() return "wrong node" end, count = "wrong node"}
for i = 21, 80 do mt["field" .. i] = decoy end
print(a:get(), a.count)
mt.__index = nil
collectgarbage()
print(try(function() return a:get() end))
for i = 81, 90 do mt["field" .. i] = decoy end
mt.__index = {get = function() return "after" end}
print(a:get(), b:get())
for i = 1, 90 do mt["field" .. i] = nil end
collectgarbage()
mt.__index = methods
for i = 1, 3 do mt["more" .. i] = decoy end
print(a:get(), a.count)

-- metatables of every size from 1 to 40 fields built again under calls (__index moves between
-- nodes; the others hold tables with a get of their own)
local wrong = {}
for size = 1, 40 do
  local u = newproxy(true)
  local m = getmetatable(u)
  for i = 1, size do m["k" .. i] = decoy end
  m.__index = methods
  local r1 = u:get()
  for i = 1, size do m["k" .. i] = nil end
  for i = 1, 2 * size + 3 do m["n" .. i] = decoy end
  local r2 = u.get(u)
  for i = 1, 2 * size + 3 do m["n" .. i] = nil end
  for i = 1, size do m["z" .. i] = decoy end
  local r3 = u:get()
  wrong[#wrong + 1] = show(size, r1, r2, r3)
end
print(table.concat(wrong, ", "))

-- method calls in a loop, with the metatable swapped midway
local other = {get = function() return "other" end}
local seen = {}
for i = 1, 6 do
  if i == 4 then mt.__index = other end
  seen[#seen + 1] = (a:get())
end
print(table.concat(seen, " "))
mt.__index = methods

-- globals: new, existing, set to nil and again, many new ones (the table grows)
g1 = 1
g1 = g1 + 1
g2 = "x"
g2 = nil
g2 = "y"
print(g1, g2, rawget(_G, "g2"))
for i = 1, 200 do _G["pre" .. i] = i end
local function many()
  gA = 1 gB = 2 gC = 3 gD = 4 gE = 5 gF = 6 gG = 7 gH = 8 gI = 9 gJ = 10
  gK = 11 gL = 12 gM = 13 gN = 14 gO = 15 gP = 16 gQ = 17 gR = 18 gS = 19 gT = 20
  return gA + gT, pre200
end
print(many())
local order = {}
for k in pairs(_G) do if type(k) == "string" and #k == 2 and k:sub(1, 1) == "g" then order[#order + 1] = k end end
table.sort(order)
print(table.concat(order, ","))
-- an environment with __newindex: new names go through it, present ones do not (a name that is
-- present with a nil value goes through it too)
local log = {}
local env = setmetatable({present = 1, print = print}, {__newindex = function(t, k, v) log[#log + 1] = k .. "=" .. tostring(v) rawset(t, k, v) end, __index = _G})
local f = setfenv(function()
  present = 2
  fresh = 3
  fresh = 4
  present = nil
  present = 5
  return present, fresh
end, env)
print(f())
print(table.concat(log, " "))
-- an environment whose __newindex is a table
local sink = {}
local g = setfenv(function() x1 = "a" x2 = "b" return x1 end, setmetatable({}, {__newindex = sink, __index = sink}))
print(g(), sink.x1, sink.x2)
-- a global written from a coroutine with its own environment
local co = coroutine.wrap(setfenv(function() cg = "co" coroutine.yield(cg) cg = cg .. "!" return cg end, {coroutine = coroutine}))
print(co(), co(), rawget(_G, "cg"))
-- errors while writing a global (a read-only environment)
local ro = setfenv(function() blocked = 1 end, setmetatable({}, {__newindex = function(t, k) error("read only: " .. k, 2) end}))
print(try(ro))

-- present globals written again and again: new tables into old ones under collections (the
-- collector's barrier), a name set to nil and written again (its environment's __newindex sees it),
-- an environment that is its own metatable with its metamethods written as globals
keepg = {}
local sumg = 0
for i = 1, 300 do
  keepg = {i, tostring(i), {i}}
  if i % 50 == 0 then collectgarbage() end
  sumg = sumg + keepg[1] + #keepg[2] + keepg[3][1]
end
print(sumg, keepg[2])
local seen2 = {}
local env2 = setmetatable({name = 1, print = print}, {__newindex = function(t, k, v) seen2[#seen2 + 1] = k rawset(t, k, v) end})
setfenv(function() name = 2 name = nil name = 3 name = 4 later = 5 later = 6 end, env2)()
print(env2.name, env2.later, table.concat(seen2, " "))
local own = {value = 1}
own.__index = {fallback = "from __index"}
own.__newindex = function(t, k, v) rawset(t, k, "via " .. tostring(v)) end
setmetatable(own, own)
local rawread = rawget
local ownf = setfenv(function()
  value = 2
  local before = fallback
  __index = {fallback = "replaced"}
  fresh = 3
  __newindex = nil
  fresh2 = 4
  return value, before, fallback, rawread(own, "fresh"), rawread(own, "fresh2")
end, own)
print(ownf())

-- ipairs: holes, false, elements in the hash part, one to four loop variables
local function walk(t)
  local out = {}
  for i, v in ipairs(t) do out[#out + 1] = i .. "=" .. tostring(v) end
  return table.concat(out, " ")
end
print(walk({}), "|", walk({1, 2, nil, 4}), "|", walk({false, false, 3}))
local h = {}
h[3] = "c" h[1] = "a" h[2] = "b" h[5] = "e"
print(walk(h))
local grown = {1, 2, 3}
grown[4] = 4 grown[5] = 5
print(walk(grown))
for i in ipairs({"x", "y"}) do io.write(i, " ") end
for i, v, w, z in ipairs({"x", "y"}) do io.write(i, v, tostring(w), tostring(z), " ") end
print()
-- ipairs reads raw: no __index
local meta = setmetatable({10, 20}, {__index = function(t, k) return k * 100 end})
print(walk(meta), meta[3])
-- the table changing while walked: a removed next element ends the loop, an appended one is seen
local ch = {1, 2, 3, 4, 5}
local out = {}
for i, v in ipairs(ch) do
  out[#out + 1] = v
  if i == 2 then ch[4] = nil end
  if i == 3 then ch[4] = "new" end
end
print(table.concat(out, " "))
local app = {1}
local steps = 0
for i, v in ipairs(app) do
  steps = steps + 1
  if i < 50 then app[i + 1] = v * 2 end
end
print(steps, app[50])
-- the loop variables are fresh copies: assigning to them does not change the walk
local cp = {"a", "b", "c"}
out = {}
for i, v in ipairs(cp) do
  out[#out + 1] = i .. v
  i = i + 10
  v = "changed"
end
print(table.concat(out, " "))
-- the iterator itself, called with other control values and other states
local iter, state, first = ipairs({"p", "q"})
print(type(iter), first, iter(state, 0), iter(state, 1), iter(state, 2), iter(state, -0))
print(iter(state, -1), iter({[-1] = "m", [0] = "z"}, -2), iter(state, "1"))
print(try(iter, "text", 0), try(iter, state, nil), try(iter, state, {}))
out = {}
for i, v in iter, {[0] = "zero", "one", "two"}, -1 do out[#out + 1] = i .. v end
print(table.concat(out, " "))
out = {}
for i, v in iter, {"one", "two", "three"}, "1" do out[#out + 1] = i .. v end
print(table.concat(out, " "))
print(try(function() for i, v in iter, "nope", 0 do end end))
-- ipairs of a userdata, of a number
print(try(ipairs, newproxy()), try(ipairs, 5))
-- a replaced ipairs is the script's own
local saved = ipairs
ipairs = function(t) return function(s, i) if i < 2 then return i + 1, "mine" end end, t, 0 end
print(walk({"a", "b", "c"}))
ipairs = saved
print(walk({"a", "b", "c"}))
-- nested loops over one table, and a loop whose body collects garbage
local nest = {}
local sq = {1, 2, 3}
for _, x in ipairs(sq) do for _, y in ipairs(sq) do nest[#nest + 1] = x * y end end
print(table.concat(nest, " "))
local weak = setmetatable({}, {__mode = "v"})
local objs = {}
for i = 1, 5 do objs[i] = {i} weak[i] = objs[i] end
local total = 0
for i, o in ipairs(objs) do
  total = total + o[1]
  collectgarbage()
end
objs = nil
collectgarbage()
print(total, next(weak) == nil)

-- under a count hook alone: every instruction counted (method calls, globals and ipairs inside)
local function workload()
  local s = 0
  for i, v in ipairs({3, 4, 5}) do
    s = s + a:add(i, v)
    gw = s
  end
  local d = a.count
  return s, gw, d
end
for _, n in ipairs({1, 2, 3, 7, 100}) do
  local count = 0
  debug.sethook(function() count = count + 1 end, "", n)
  local r1, r2, r3 = workload()
  debug.sethook()
  print("count", n, count, r1, r2, r3)
end
-- a count hook that adds a line hook while it runs, then takes it away again
local events = {}
local function step(ev, line)
  events[#events + 1] = ev .. (line and (":" .. line) or "")
  if #events == 3 then debug.sethook(step, "l", 4) end
  if #events == 9 then debug.sethook(step, "", 2) end
  if #events == 14 then debug.sethook() end
end
debug.sethook(step, "", 4)
workload()
workload()
debug.sethook()
print(#events, table.concat(events, " "))
-- a count hook that sets a call hook, then a count of one
events = {}
local function switch(ev)
  events[#events + 1] = ev
  if #events == 2 then debug.sethook(switch, "c", 3) end
  if #events == 6 then debug.sethook(switch, "", 1) end
  if #events == 20 then debug.sethook() end
end
debug.sethook(switch, "", 5)
workload()
debug.sethook()
print(#events, table.concat(events, " "))
-- the count hook's interval set again from inside (the count starts over)
local fired = {}
local k = 0
debug.sethook(function()
  k = k + 1
  fired[#fired + 1] = k
  if k == 2 then debug.sethook(debug.gethook(), "", 1) end
  if k == 8 then debug.sethook() end
end, "", 6)
workload()
debug.sethook()
print(table.concat(fired, " "), debug.gethook())
