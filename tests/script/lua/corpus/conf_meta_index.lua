-- __index and __newindex: chains through tables and functions, rawget/rawset bypassing them,
-- the loop limit, and metamethods on strings and other types.
local base = {greet = "hello", n = 1}
local mid = setmetatable({mid = true}, {__index = base})
local top = setmetatable({}, {__index = mid})
print(top.greet, top.mid, top.none, rawget(top, "greet"))
local fnidx = setmetatable({}, {__index = function(t, k) return "computed " .. tostring(k) end})
print(fnidx.a, fnidx[1], fnidx[true], rawget(fnidx, "a"))
-- __index function receives the original table
local seen
local proxy = setmetatable({}, {__index = function(t, k) seen = t return k end})
local child = setmetatable({}, {__index = proxy})
print(child.key, seen == proxy, seen == child)

-- __newindex to a table stores there (and that table's own __newindex is honoured)
local store = {}
local w = setmetatable({}, {__newindex = store})
w.a = 1
print(rawget(w, "a"), store.a)
local log = {}
local deepstore = setmetatable({}, {__newindex = function(t, k, v) log[#log + 1] = k rawset(t, k, v * 2) end})
local w2 = setmetatable({}, {__newindex = deepstore})
w2.b = 5
print(rawget(w2, "b"), deepstore.b, table.concat(log, ","))
-- existing keys bypass __newindex; assigning nil to an existing key too
local cnt = 0
local ro = setmetatable({present = 1}, {__newindex = function() cnt = cnt + 1 end})
ro.present = 2 ro.absent = 3 ro.present = nil ro.present = 4
print(cnt, ro.present, ro.absent)
rawset(ro, "absent", "raw") print(ro.absent, cnt)

-- loops are caught
local loop1 = {}
setmetatable(loop1, {__index = loop1})
print(pcall(function() return loop1.x end))
local la, lb = {}, {}
setmetatable(la, {__index = lb}) setmetatable(lb, {__index = la})
print(pcall(function() return la.x end))
setmetatable(la, {__newindex = lb}) setmetatable(lb, {__newindex = la})
print(pcall(function() la.x = 1 end))
-- a chain of 99 levels still works, 100 fails
local function chain(n)
  local t = {final = "end"}
  for i = 1, n do t = setmetatable({}, {__index = t}) end
  return t
end
print(pcall(function() return chain(98).final end))
print(pcall(function() return chain(99).final end))
print(pcall(function() return chain(100).final end))

-- strings index the string table
print(("abc").len, ("abc"):len(), ("x"):rep(3), #string.format)
local smt = getmetatable("")
print(type(smt), smt.__index == string)
string.custom = function(s) return "custom:" .. s end
print(("q"):custom())
print(pcall(function() return ("abc").nofunc() end))
print(pcall(function() local s = "x" return s.y.z end))
-- indexing numbers, booleans, nil, functions
print(pcall(function() local n = 5 return n.x end))
print(pcall(function() return (true).x end))
print(pcall(function() local f = print return f.x end))
print(pcall(function() local f = print f.x = 1 end))
print(pcall(function() local n = nil n[1] = 1 end))
-- type metatables through debug.setmetatable
debug.setmetatable(0, {__index = function(n, k) return n * 10 + #k end})
print((5).abc, (1.5).x)
debug.setmetatable(0, nil)
print(pcall(function() return (5).abc end))
debug.setmetatable(nil, {__index = function() return "nil indexed" end})
local nothing
print(nothing.anything)
debug.setmetatable(nil, nil)
print(pcall(function() return nothing.anything end))
-- __index on a table with a value that is neither table nor function
local odd = setmetatable({}, {__index = 5})
print(pcall(function() return odd.x end))
local oddw = setmetatable({}, {__newindex = "str"})
print(pcall(function() oddw.x = 1 end))
-- integer-valued keys normalise: 1 and 1.0 are one key, 2^53 stays exact
local kt = {}
kt[1] = "one" kt[1.0] = "onef" kt["1"] = "str"
print(kt[1], kt["1"], #kt)
print(pcall(function() kt[0/0] = 1 end))
print(pcall(function() kt[nil] = 1 end))
print(kt[nil], kt[0/0])
