-- The debug library: traceback, getinfo, locals, upvalues, metatables, environments, hooks.

local function clean(s)
  -- keep line numbers, drop the script's own path so the output does not depend on where it runs
  return (tostring(s):gsub("[%w_%./%-]*lib_debug%.lua", "SCRIPT"))
end

-- traceback
local function level3() return debug.traceback("message here") end
local function level2() return level3() end
local function level1() return level2() end
print(clean(level1()))
print(clean(debug.traceback()))
print(clean(debug.traceback("with level", 2)))
print(clean(debug.traceback(42)), debug.traceback(nil) == nil)
local tbl = {}
print(debug.traceback(tbl) == tbl)
local function deep(n) if n == 0 then return debug.traceback("deep") end return deep(n - 1) end
local long = deep(30)
print(select(2, long:gsub("\n", "\n")), long:find("\n\t...", 1, true) ~= nil)
print(clean((select(2, xpcall(function() error("boom") end, debug.traceback)))))

-- getinfo on functions and levels
local function sample(a, b)
  local x = a + b
  return x
end
local info = debug.getinfo(sample)
print(clean(info.source), clean(info.short_src), info.what, info.linedefined, info.lastlinedefined,
      info.nups, info.func == sample, info.currentline)
info = debug.getinfo(print)
print(info.what, info.source, info.short_src, info.linedefined, info.currentline, info.nups)
local function whoami()
  local i = debug.getinfo(1, "nSl")
  return i.name, i.namewhat, i.currentline, i.what
end
print(whoami())
local obj = {}
function obj.method() return debug.getinfo(1, "n").name end
function obj:m2() return debug.getinfo(1, "n").namewhat end
print(obj.method(), obj:m2())
print(debug.getinfo(100), debug.getinfo(1, "S").what)
local main = debug.getinfo(1, "Sf")
print(main.what, type(main.func))
print(pcall(debug.getinfo, 1, "?"))
print(pcall(debug.getinfo, "x"))
local lines = debug.getinfo(sample, "L").activelines
local keys = {}
for k in pairs(lines) do keys[#keys + 1] = k end
table.sort(keys)
print(table.concat(keys, " "))
local co = coroutine.create(function(x) coroutine.yield(x) end)
coroutine.resume(co, 1)
print(debug.getinfo(co, 1, "l").currentline, clean(debug.traceback(co)))
print(clean(debug.traceback(co, "co msg")))

-- locals
local function locals(p1, p2)
  local l1 = "one"
  local l2 = 2
  local names = {}
  local i = 1
  while true do
    local name, value = debug.getlocal(1, i)
    if not name then break end
    names[#names + 1] = name .. "=" .. (type(value) == "table" and "table" or tostring(value))
    i = i + 1
  end
  return table.concat(names, " ")
end
print(locals("a", "b"))
local function setter()
  local v = 1
  debug.setlocal(1, 1, 99)
  return v
end
print(setter(), debug.setlocal(1, 1000, 0))
print(pcall(debug.getlocal, 50, 1))

-- upvalues
local up1, up2 = 10, "twenty"
local function uses() return up1, up2 end
print(debug.getupvalue(uses, 1), debug.getupvalue(uses, 2), debug.getupvalue(uses, 3))
print(debug.setupvalue(uses, 1, 11), up1, uses())
print(debug.getupvalue(print, 1), debug.getupvalue(string.gmatch("a", "a"), 1))

-- metatables and environments
local t = setmetatable({}, {__index = function() return "dflt" end})
print(t.anything, debug.getmetatable(t) == getmetatable(t), debug.getmetatable(1))
debug.setmetatable(10, {__index = {twice = function(n) return n * 2 end}})
print((5):twice())
debug.setmetatable(10, nil)
print(clean(select(2, pcall(function() return (5):twice() end))))
print(pcall(debug.setmetatable, {}, 5))
local f = function() return x_global end
local env = {x_global = "from env"}
print(debug.setfenv(f, env) == f, f(), debug.getfenv(f) == env)
print(pcall(debug.setfenv, 1, {}))
print(type(debug.getregistry()), debug.getregistry()._LOADED == package.loaded)

-- hooks
local events = {}
debug.sethook(function(ev, line) events[#events + 1] = ev end, "cr")
local function hooked() return 1 end
hooked()
debug.sethook()
local counts = {}
for _, ev in ipairs(events) do counts[ev] = (counts[ev] or 0) + 1 end
print(counts.call ~= nil, counts["return"] ~= nil)
local linesSeen = {}
debug.sethook(function(ev, line) linesSeen[#linesSeen + 1] = line end, "l")
local z = 1
z = z + 1
debug.sethook()
print(#linesSeen >= 2)
local countHits = 0
debug.sethook(function() countHits = countHits + 1 end, "", 10)
for i = 1, 100 do z = z + i end
debug.sethook()
print(countHits > 0)
print(debug.gethook())
local h = function() end
debug.sethook(h, "crl", 5)
local hf, hm, hc = debug.gethook()
debug.sethook()
print(hf == h, hm, hc)
