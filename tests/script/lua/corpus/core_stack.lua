-- Limits of the call machinery: Lua call depth, C call depth, and recovery after overflow.
local depth = 0
local function rec() depth = depth + 1; rec() end
print(pcall(rec)) print(depth)
depth = 0
print(pcall(rec)) print(depth)
local function rec2() depth = depth + 1; return 1 + rec2() end
depth = 0
print(pcall(rec2)) print(depth)
local co = coroutine.create(function() depth = 0; rec() end)
print(coroutine.resume(co)) print(depth)
-- tail calls do not grow the stack
local function tail(n) if n == 0 then return "done" end return tail(n - 1) end
print(tail(100000))
-- nested C calls through metamethods and pcall
local mt = {}
mt.__index = function(t, k) return setmetatable({}, mt)[k] end
print(pcall(function() return setmetatable({}, mt).x end))
local n = 0
local function p() n = n + 1; return pcall(p) end
print(p()) print(n)
n = 0
local function q() n = n + 1; local ok, e = pcall(q); if not ok then error(e, 0) end end
print(pcall(q)) print(n)
n = 0
local function viasort() n = n + 1; table.sort({2, 1}, function(a, b) viasort() return a < b end) end
print(pcall(viasort)) print(n)
-- coroutine inside coroutine
local function nest(k) if k == 0 then return "bottom" end
  local c = coroutine.wrap(function() return nest(k - 1) end) return c() end
print(pcall(nest, 50))
print(pcall(nest, 300))
-- varargs and many results
local function count(...) return select("#", ...) end
print(count(unpack({}, 1, 200)))
local big = {} for i = 1, 7000 do big[i] = i end
print(count(unpack(big)))
print(pcall(unpack, big, 1, 1e7))
print(string.rep("x", 3, nil))
