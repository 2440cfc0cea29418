-- Debug library corners: locals including the loop's hidden variables and temporaries, varargs,
-- hooks for lines, calls, returns and counts, upvalue access by index, and getinfo on tail calls.
local function listlocals(level)
  local out = {}
  local i = 1
  while true do
    local name, value = debug.getlocal(level + 1, i)
    if not name then break end
    out[#out + 1] = name .. "=" .. (type(value) == "table" and "table" or type(value) == "function" and "function" or tostring(value))
    i = i + 1
  end
  return table.concat(out, " ")
end
for i = 1, 2 do
  for k, v in ipairs({"a"}) do
    print(listlocals(1))
  end
end
local function withtemps(a, b, ...)
  local c = a + b
  print(listlocals(1))
  return c
end
withtemps(1, 2, 3, 4)
local function midexpr()
  local x = 10
  return x + (function() print(listlocals(2)) return 1 end)()
end
midexpr()
print(debug.getlocal(1, 0), debug.getlocal(1, 1000))
print(pcall(debug.getlocal, 100, 1))
print(pcall(debug.getlocal, 1, "x"))
local function setl() local v = 1 debug.setlocal(1, 1, 99) return v end
print(setl(), debug.setlocal(1, 1000, 1))
-- hooks
local events = {}
local function hook(ev, line)
  local info = debug.getinfo(2, "nS")
  events[#events + 1] = ev .. ":" .. (line or (info.name or info.what))
end
local function callee(x) return x * 2 end
local function caller()
  local r = callee(1)
  r = r + callee(2)
  return r
end
debug.sethook(hook, "cr")
caller()
debug.sethook()
print(table.concat(events, " "))
events = {}
debug.sethook(hook, "l")
caller()
debug.sethook()
print(table.concat(events, " "))
local count = 0
debug.sethook(function() count = count + 1 end, "", 100)
for i = 1, 10000 do end
debug.sethook()
print(count > 50, count < 1000)
print(debug.gethook())
local hf = function() end
debug.sethook(hf, "crl", 5)
local h, m, c = debug.gethook()
debug.sethook()
print(h == hf, m, c)
-- tail calls through a return hook
events = {}
local function tailee() return 1 end
local function tailer() return tailee() end
debug.sethook(function(ev) events[#events + 1] = ev end, "cr")
tailer()
debug.sethook()
print(table.concat(events, " "))
-- hook inside a coroutine is per thread
local co = coroutine.create(function() local x = 1 x = x + 1 return x end)
local colines = {}
debug.sethook(co, function(ev, line) colines[#colines + 1] = line end, "l")
print(coroutine.resume(co))
print(#colines > 0, debug.gethook(co) ~= nil, debug.gethook() == nil)
-- upvalues
local u1, u2 = "first", "second"
local function ups() return u1, u2 end
print(debug.getupvalue(ups, 1), debug.getupvalue(ups, 2), debug.getupvalue(ups, 3))
print(debug.setupvalue(ups, 2, "changed"), u2, debug.setupvalue(ups, 5, 1))
print(debug.getupvalue(print, 1), debug.getupvalue(string.gmatch("a", "a"), 1))
-- getinfo fields
local function many(a, b, c) local d = 1 return function() return a, b, c, d end end
local inf = debug.getinfo(many(1, 2, 3), "u")
print(inf.nups)
local function lines() return debug.getinfo(1, "l").currentline, debug.getinfo(2, "l").currentline end
print(lines())
print(debug.getinfo(1, "n").name, debug.getinfo(1, "S").short_src, debug.getinfo(1, "S").linedefined)
local function named() return debug.getinfo(1, "n") end
local nt = named()
print(nt.name, nt.namewhat)
local holder = {fn = named}
nt = holder.fn() print(nt.name, nt.namewhat)
nt = holder:fn() print(nt.name, nt.namewhat)
glob_named = named
nt = glob_named() print(nt.name, nt.namewhat)
nt = (named)() print(nt.name, nt.namewhat)
print(pcall(debug.getinfo, {}, "n"))
print(debug.getinfo(2) == nil, debug.getinfo(0, "n").name)
