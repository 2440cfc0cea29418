-- Method calls with a colon on full userdata (how scripts call the host's objects), one case per
-- line of the table below: the receiver in every kind of register and the result written over it,
-- metatables and methods tables changed between two runs of one call and by the called method,
-- __index functions and chains met on the way, missing methods and their messages; then the
-- same calls while a count hook changes the metatable at every step and while finalizers swap the
-- methods table at collections the script does not choose.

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

-- a class: objects are userdata sharing one metatable whose other fields hold tables that answer
-- the same names (only __index may answer)
local decoy = {name = function() return "wrong" end, add = function() return "wrong" end}
local function class(methods, fields)
  local proto = newproxy(true)
  local mt = getmetatable(proto)
  for i = 1, fields do mt["f" .. i] = decoy end
  mt.__index = methods
  return mt, function() return newproxy(proto) end
end
local methods = {}
function methods.name(self) return "obj" end
function methods.add(self, a, b) return (a or 0) + (b or 0) end
function methods.self(self) return self end
function methods.many(self, ...) return select("#", ...), ... end
methods.flag = false
local mt, new = class(methods, 11)
local u = new()
upv = nil
local holder = {u = u}
gu = u

local cases = {
  {"local receiver", function() return u:name() end},
  {"result over the receiver", function() local x = u x = x:self() return x == u, x:name() end},
  {"receiver from a field", function() return holder.u:name(), holder.u:add(1, 2) end},
  {"receiver from a global", function() return gu:name() end},
  {"receiver from an upvalue in a closure", function() local f = function() return u:add(4, 5) end return f() end},
  {"nested calls", function() return u:add(u:add(1, 2), u:add(u:add(3), 4)) end},
  {"chained on results", function() return u:self():self():name() end},
  {"as a tail call", function() local function f() return u:many(1, nil, 3) end return f() end},
  {"with varargs", function(...) return u:many(...) end, "a", nil, "c"},
  {"with a call's results", function() return u:add(select(2, 1, 10, 20)) end},
  {"false as the method", function() return pcall(function() return u:flag() end) end},
  {"a method that is missing", function() return u:none() end},
  {"a method that is a table", function() methods.tab = {} local ok, e = pcall(function() return u:tab() end) methods.tab = nil return ok, e end},
  {"one call, the metatable's __index replaced between runs", function()
    local out = {}
    local other = {name = function() return "other" end}
    for i = 1, 6 do
      if i == 3 then mt.__index = other elseif i == 5 then mt.__index = methods end
      out[#out + 1] = u:name()
    end
    return table.concat(out, ",")
  end},
  {"one call, the method replaced between runs", function()
    local out = {}
    local saved = methods.name
    for i = 1, 4 do
      if i == 2 then methods.name = function() return "renamed" end end
      if i == 3 then methods.name = nil end
      if i == 4 then methods.name = saved end
      out[#out + 1] = try(function() return u:name() end)
    end
    return table.concat(out, ",")
  end},
  {"the called method changes __index for the next call", function()
    local alt = {}
    function alt.name() mt.__index = methods return "alt" end
    function methods.switch() mt.__index = alt return "switched" end
    local out = {}
    for i = 1, 5 do out[#out + 1] = u:switch() .. "/" .. u:name() end
    methods.switch = nil
    mt.__index = methods
    return table.concat(out, ",")
  end},
  {"the metatable grown and emptied between runs", function()
    local out = {}
    for i = 1, 5 do
      for j = 1, 10 * i do mt["g" .. j] = decoy end
      out[#out + 1] = u:name()
      for j = 1, 10 * i do mt["g" .. j] = nil end
      out[#out + 1] = u:add(i, i)
    end
    return table.concat(out, ",")
  end},
  {"__index removed, then raw set again", function()
    mt.__index = nil
    local e1 = try(function() return u:name() end)
    rawset(mt, "__index", methods)
    return e1, u:name()
  end},
  {"__index a function", function()
    mt.__index = function(self, k) return function(s, x) return "fn " .. k .. " " .. tostring(x) end end
    local r = u:whatever(7)
    mt.__index = methods
    return r
  end},
  {"__index a function that raises", function()
    mt.__index = function(self, k) error("no method " .. k) end
    local r = try(function() return u:name() end)
    mt.__index = methods
    return r
  end},
  {"methods table with a chain", function()
    local top = {lineage = function() return "top" end}
    local mid = setmetatable({}, {__index = top})
    setmetatable(methods, {__index = mid})
    local r = {u:lineage(), try(function() return u:nowhere() end)}
    getmetatable(mid).__index = function(t, k) return function() return "fn:" .. k end end
    r[3] = u:lineage()
    setmetatable(methods, nil)
    return unpack(r)
  end},
  {"__index a userdata with a methods table", function()
    local inner = newproxy(true)
    getmetatable(inner).__index = {name = function() return "inner" end}
    mt.__index = inner
    local r = u:name()
    mt.__index = methods
    return r
  end},
  {"__index the metatable itself", function()
    local p = newproxy(true)
    local m = getmetatable(p)
    m.__index = m
    m.name = function() return "self-indexed" end
    return p:name(), try(function() return p:other() end)
  end},
  {"__index rawget and rawset in the methods table", function()
    rawset(methods, "raw", function() return "raw" end)
    local r = {u:raw(), rawget(methods, "raw") ~= nil}
    rawset(methods, "raw", nil)
    r[3] = try(function() return u:raw() end)
    return unpack(r)
  end},
  {"no metatable", function() local p = newproxy(false) return p:name() end},
  {"a metatable without __index", function() local p = newproxy(true) return p:name() end},
  {"a metatable whose __index is false", function() local p = newproxy(true) getmetatable(p).__index = false return p:name() end},
  {"a metatable whose __index is a number", function() local p = newproxy(true) getmetatable(p).__index = 3 return p:name() end},
  {"a field of the receiver", function() return u.flag, u.name == methods.name, u.none end},
  {"inside a coroutine", function()
    local co = coroutine.wrap(function() local a = u:add(1, 1) coroutine.yield(a) return u:name() end)
    return co(), co()
  end},
  {"a method that yields", function()
    methods.pause = function(self, x) return coroutine.yield(x) end
    local co = coroutine.wrap(function() return "back " .. tostring(u:pause(5)) end)
    local r = {co(), co("in")}
    methods.pause = nil
    return unpack(r)
  end},
}
for n, case in ipairs(cases) do print(n, case[1], try(case[2], unpack(case, 3, 5))) end

-- every size of metatable: each call made twice from one instruction, the metatable rebuilt
-- between them (__index moves to another node; its old node may hold a decoy)
local sizes = {}
for size = 1, 24 do
  local m, make = class(methods, size)
  local p = make()
  local r = {}
  for round = 1, 2 do
    r[#r + 1] = p:name()
    for i = 1, size do m["f" .. i] = nil end
    m.__index = nil
    for i = 1, size + round do m["h" .. i] = decoy end
    m.__index = methods
  end
  sizes[#sizes + 1] = size .. "=" .. table.concat(r, "/")
end
print(table.concat(sizes, " "))

-- a count hook that changes the metatable at every step: each call sees what was set last
local flip = {name = function() return "flip" end, add = function(s, a, b) return a * b end}
local states = {methods, flip, methods, false, flip}
local n = 1
debug.sethook(function()
  n = (n * 7 + 3) % 31
  local s = states[n % #states + 1]
  if s then mt.__index = s else mt.__index = nil end
end, "", 1)
local seen = {}
for i = 1, 16 do seen[#seen + 1] = try(function() return u:name() .. u:add(2, 3) end) end
debug.sethook()
mt.__index = methods
print(table.concat(seen, ","))

-- finalizers swap the methods table at collections the script does not choose (two tables with
-- the same methods: the answers do not depend on when they run), the old one left to the collector
local function fresh() return {name = function() return "same" end, add = methods.add} end
local cmt, make = class(fresh(), 9)
local gcproto = newproxy(true)
getmetatable(gcproto).__gc = function() cmt.__index = fresh() end
local total, names = 0, {}
for i = 1, 300 do
  local q = make()
  local dropped = newproxy(gcproto)
  local garbage = {i, tostring(i)}
  names[q:name()] = true
  total = total + q:add(i, 1)
end
collectgarbage()
local list = {}
for k in pairs(names) do list[#list + 1] = k end
print(total, table.concat(list, ","), type(cmt.__index))
