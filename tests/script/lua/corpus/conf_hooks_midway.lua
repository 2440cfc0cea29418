-- Hooks switched on and off in the middle of nested calls: the frames that were already running
-- report their returns, tail calls and line events from the moment the hook is set, and the
-- count hook keeps working across coroutines and errors.
local events = {}
local function hook(ev, line)
  local info = debug.getinfo(2, "nS")
  events[#events + 1] = ev .. "(" .. tostring(line or info.name or info.what) .. ")"
end
local function level3() debug.sethook(hook, "cr") return "l3" end
local function level2() local r = level3() return r .. "+l2" end
local function level1() local r = level2() return r .. "+l1" end
local r = level1()
debug.sethook()
print(r)
print(table.concat(events, " "))
events = {}
local function lineson() debug.sethook(hook, "l") end
local function body()
  lineson()
  local a = 1
  a = a + 1
  return a
end
body()
debug.sethook()
print(table.concat(events, " "))
-- hook set while a coroutine runs applies to that coroutine only
events = {}
local co = coroutine.create(function()
  debug.sethook(hook, "r")
  coroutine.yield(1)
  return 2
end)
coroutine.resume(co)
local function mainfn() return 3 end
mainfn()
coroutine.resume(co)
print(table.concat(events, " "))
-- a hook that raises an error aborts the running code
local function raising() error("from hook") end
local ok, err = pcall(function()
  debug.sethook(function(ev) debug.sethook() raising() end, "l")
  local x = 1
  return x
end)
debug.sethook()
print(ok, err)
-- the hook function sees the hooked function's locals
events = {}
local function watched(p)
  local q = p * 2
  return q
end
debug.sethook(function(ev, line)
  local info = debug.getinfo(2, "S")
  if info.short_src:find("conf_hooks_midway") then
    local n, v = debug.getlocal(2, 1)
    events[#events + 1] = line .. ":" .. tostring(n) .. "=" .. (type(v) == "table" and "table" or tostring(v))
  end
end, "l")
watched(21)
debug.sethook()
print(table.concat(events, " "))
-- a count hook interrupting a long loop and a tail-call chain
local counted = 0
debug.sethook(function() counted = counted + 1 end, "", 1)
local function tc(n) if n == 0 then return 0 end return tc(n - 1) end
tc(100)
debug.sethook()
print(counted > 300, counted < 2000)
