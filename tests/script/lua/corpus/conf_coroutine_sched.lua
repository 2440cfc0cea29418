-- A round-robin scheduler of coroutines that yield from nested calls, resume each other, fail,
-- and pass values both ways; the trace of what ran is printed.
local trace = {}
local function log(...) trace[#trace + 1] = table.concat({...}, ":") end
local function deepyield(n, tag) if n == 0 then return coroutine.yield(tag) end return deepyield(n - 1, tag) .. "<" .. n end
local tasks = {}
local function spawn(name, f) tasks[#tasks + 1] = {name = name, co = coroutine.create(f)} end
spawn("a", function() for i = 1, 3 do local got = deepyield(i, "a" .. i) log("a got", got) end return "a done" end)
spawn("b", function() local x = coroutine.yield("b1") log("b got", x) error({reason = "b fails"}) end)
spawn("c", function()
  local inner = coroutine.wrap(function() for i = 1, 2 do coroutine.yield("inner" .. i) end return "inner end" end)
  for i = 1, 3 do local v = inner() log("c inner", v) coroutine.yield("c" .. i) end
  return pcall(inner)
end)
spawn("d", function()
  local mine = coroutine.running()
  local other = coroutine.create(function() log("status of d from other", coroutine.status(mine)) return "other ok" end)
  log("d resumes other", select(2, coroutine.resume(other)))
  local ok, e = pcall(function() local v = coroutine.yield("d yields inside pcall") error("after " .. tostring(v)) end)
  log("d pcall", tostring(ok), tostring(e))
  return "d done"
end)
local round = 0
while #tasks > 0 do
  round = round + 1
  for i = #tasks, 1, -1 do
    local t = tasks[i]
    local ok, v = coroutine.resume(t.co, "r" .. round)
    if type(v) == "table" then v = "table:" .. tostring(v.reason) end
    log(round, t.name, tostring(ok), tostring(v), coroutine.status(t.co))
    if coroutine.status(t.co) == "dead" then table.remove(tasks, i) end
  end
end
print(table.concat(trace, "\n"))
-- a generator of permutations through recursive yields
local function permgen(a, n)
  n = n or #a
  if n <= 1 then coroutine.yield(a) else
    for i = 1, n do a[n], a[i] = a[i], a[n] permgen(a, n - 1) a[n], a[i] = a[i], a[n] end
  end
end
local out = {}
for p in coroutine.wrap(function() permgen({1, 2, 3}) end) do out[#out + 1] = table.concat(p) end
print(table.concat(out, " "))
-- resuming a coroutine that is suspended inside a deep chain of Lua calls with many locals
local heavy = coroutine.wrap(function(...)
  local a, b, c, d, e = ...
  local function level(n, acc) local x1, x2, x3 = n, n * 2, n * 3 if n == 0 then acc = acc + coroutine.yield(acc) return acc end return level(n - 1, acc + x1 + x2 + x3) + 0 end
  return level(50, a + b + c + d + e)
end)
local first = heavy(1, 2, 3, 4, 5)
print(first, heavy(1000))
