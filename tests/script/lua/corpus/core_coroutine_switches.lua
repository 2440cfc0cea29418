-- Coroutines resumed from Lua code: values both ways, errors through nested coroutines, limits,
-- resumes from inside metamethods, pcall, sort and gsub callbacks, hooks set inside a coroutine.
local function show(...)
  local t = {select("#", ...), ...}
  for i = 2, t[1] + 1 do t[i] = tostring(t[i]) end
  print(table.concat(t, " "))
end

-- results into every kind of receiver, and many values each way
local echo = coroutine.create(function(...)
  local args = {...}
  while true do args = {coroutine.yield(unpack(args))} end
end)
local a, b = coroutine.resume(echo, 1, 2, 3)
print(a, b)
show(coroutine.resume(echo))
show(coroutine.resume(echo, nil, nil))
local t = {coroutine.resume(echo, "x", "y", "z")}
print(#t, t[1], t[4])
local big = {}
for i = 1, 240 do big[i] = i end
local r = {coroutine.resume(echo, unpack(big))}
print(#r, r[2], r[241])
print(select("#", coroutine.resume(echo, unpack(big, 1, 0))))
local w = coroutine.wrap(function(...) local n = select("#", ...) while true do n = select("#", coroutine.yield(n)) end end)
print(w(unpack(big)), w(), w(nil), w(unpack(big, 1, 100)))

-- a tail call of yield, a yield as the last expression of a return
local tc = coroutine.wrap(function(x) while true do x = coroutine.yield(x + 1) end end)
local tail = coroutine.wrap(function(x) return coroutine.yield(x) end)
print(tc(1), tc(10), tail("first"), tail("second"))

-- errors: resume gives false and the message, wrap raises it with its position
local function failing(kind)
  return function()
    coroutine.yield("before")
    if kind == "string" then error("broke") end
    if kind == "table" then error({code = 7}) end
    if kind == "nil" then error() end
    local x = nil
    return x.field
  end
end
for _, kind in ipairs({"string", "table", "nil", "index"}) do
  local co = coroutine.create(failing(kind))
  local ok1, v1 = coroutine.resume(co)
  local ok2, v2 = coroutine.resume(co)
  print(kind, ok1, v1, ok2, type(v2), type(v2) == "table" and v2.code or v2, coroutine.status(co))
  print(coroutine.resume(co))
  local wr = coroutine.wrap(failing(kind))
  print(wr())
  local ok, e = pcall(wr)
  print(ok, type(e) == "table" and e.code or e)
  print(pcall(wr))
end

-- an error in a coroutine that a coroutine resumed, through every pairing of resume and wrap
local function leaf() coroutine.yield(1) error("leaf failed") end
local pairs_of = {
  {"resume in resume", function() local c = coroutine.create(leaf) print(coroutine.resume(c)) print(coroutine.resume(c)) return "outer goes on" end},
  {"wrap in resume", function() local c = coroutine.wrap(leaf) print(c()) print(c()) return "not reached" end},
  {"resume in wrap", function() local c = coroutine.create(leaf) coroutine.resume(c) return select(2, coroutine.resume(c)) end},
  {"wrap in wrap", function() local c = coroutine.wrap(leaf) c() c() return "not reached" end},
}
for _, p in ipairs(pairs_of) do
  print(p[1])
  local co = coroutine.create(p[2])
  print(coroutine.resume(co))
  print(coroutine.status(co))
  print(pcall(coroutine.wrap(p[2])))
end

-- three levels, the innermost failing: each wrap adds its position
local lvl3 = coroutine.wrap(function() error("deep") end)
local lvl2 = coroutine.wrap(function() lvl3() end)
local lvl1 = coroutine.wrap(function() lvl2() end)
print(pcall(lvl1))

-- a wrapped generator failing in the middle of a for loop
local function gen(n)
  return coroutine.wrap(function()
    for i = 1, n do coroutine.yield(i, i * i) end
    error("generator ran out")
  end)
end
local sum = 0
print(pcall(function() for i, sq in gen(5) do sum = sum + sq end end), sum)
for i, sq in gen(3) do if i == 2 then print("break at", i, sq) break end end
local nested = 0
for i in gen(3) do
  for j in coroutine.wrap(function() for k = 1, i do coroutine.yield(k) end end) do nested = nested + j end
  if i == 3 then break end
end
print("nested", nested)

-- status as seen from inside: running for itself, normal for its resumer
local outer
outer = coroutine.create(function()
  local inner = coroutine.create(function()
    print("inner sees outer", coroutine.status(outer), coroutine.status(coroutine.running()))
    print(coroutine.resume(outer))
    coroutine.yield()
  end)
  coroutine.resume(inner)
  print("outer sees inner", coroutine.status(inner))
  local w2 = coroutine.wrap(function() coroutine.resume(outer) return select(2, coroutine.resume(outer)) end)
  print(w2())
end)
print(coroutine.resume(outer))
print(coroutine.status(outer))

-- yields that cannot be made
print(coroutine.resume(coroutine.create(function() return pcall(coroutine.yield, 1) end)))
print(coroutine.resume(coroutine.create(function()
  return tostring(setmetatable({}, {__tostring = function() return coroutine.yield("in tostring") end}))
end)))
print(coroutine.resume(coroutine.create(function()
  local t = {3, 1, 2}
  table.sort(t, function(x, y) coroutine.yield() return x < y end)
end)))
print(pcall(coroutine.yield, "main"))

-- resumes made inside metamethods, pcall, sort comparators and gsub callbacks
local counter = coroutine.wrap(function() local n = 0 while true do n = n + 1 coroutine.yield(n) end end)
local proxy = setmetatable({}, {__index = function(_, k) return k .. counter() end})
print(proxy.a, proxy.b, proxy.c)
print(pcall(function() return counter(), counter() end))
print(pcall(function() local c = coroutine.wrap(function() error("in pcall") end) return c() end))
local keys = {5, 3, 8, 1}
table.sort(keys, function(x, y) counter() return x < y end)
print(table.concat(keys, " "), counter() > 4)
print((string.gsub("abc", "%w", function(ch) return ch .. counter() end)))
local failing_cmp = coroutine.wrap(function() coroutine.yield(true) error("cmp failed") end)
print(pcall(table.sort, {2, 1, 3}, function(x, y) return failing_cmp() end))

-- a chain of coroutines each resuming the next, up to the C stack limit
local function chain(n)
  if n == 0 then return "bottom" end
  local co = coroutine.create(chain)
  local ok, v = coroutine.resume(co, n - 1)
  if not ok then return "failed at " .. n .. ": " .. tostring(v) end
  return v
end
print(chain(50))
print(chain(300))
local function wchain(n)
  if n == 0 then return "bottom" end
  return coroutine.wrap(wchain)(n - 1)
end
print(wchain(50))
local ok, e = pcall(wchain, 300)
print(ok, e:match("[^:]*$"), select(2, e:gsub("switches.lua:%d+:", "")))

-- a hook set inside a coroutine, which then yields and is resumed again
local hooked = coroutine.create(function()
  local count = 0
  debug.sethook(function() count = count + 1 end, "", 1)
  coroutine.yield("hook set")
  for i = 1, 10 do end
  debug.sethook()
  coroutine.yield(count > 0)
  return "done"
end)
print(coroutine.resume(hooked))
print(coroutine.resume(hooked))
print(coroutine.resume(hooked))
print(coroutine.resume(hooked))

-- tracebacks and frames of a coroutine suspended by a resume from Lua
local tb = coroutine.create(function()
  local function deeper() coroutine.yield("down") end
  deeper()
end)
coroutine.resume(tb)
print(debug.traceback(tb))
print(debug.getinfo(tb, 1, "l").currentline, debug.getinfo(tb, 2, "n").name)

-- many suspended and finished coroutines left to the collector
local kept = {}
for i = 1, 200 do
  local co = coroutine.wrap(function(x) local s = string.rep("v", i) coroutine.yield(#s + x) return s end)
  kept[i % 10 + 1] = co
  co(i)
end
collectgarbage()
print(#kept[1](), #kept[10]())
local live = 0
for i = 1, 100 do
  local co = coroutine.create(function() local t = {} for j = 1, 50 do t[j] = {j} coroutine.yield(#t) end end)
  for j = 1, 5 do live = live + select(2, coroutine.resume(co)) end
end
collectgarbage()
print("live", live, collectgarbage("count") > 0)

-- coroutine.status in every state, in every receiver, with odd arguments, and replaced
do
  local status = coroutine.status
  local function all(...) return select("#", ...), ... end
  local fresh = coroutine.create(function() end)
  local failed = coroutine.create(function() error("x") end)
  coroutine.resume(failed)
  local done = coroutine.create(function() return 1 end)
  coroutine.resume(done)
  local seen = {}
  local outer
  outer = coroutine.create(function()
    local inner = coroutine.create(function()
      seen[#seen + 1] = status(outer) .. "/" .. status(coroutine.running())
      coroutine.yield()
    end)
    coroutine.resume(inner)
    seen[#seen + 1] = status(inner)
    coroutine.yield()
  end)
  coroutine.resume(outer)
  print("status", status(fresh), status(failed), status(done), status(outer), table.concat(seen, " "))
  local a, b, c = status(fresh, "extra", 1)
  print("status receivers", a, b, c, all(status(done)))
  local t = {status(fresh), status(done), n = status(outer)}
  print("status table", t[1], t[2], t.n, #t)
  for _, bad in ipairs({1, "co", {}, print, true}) do
    print("status of", type(bad), pcall(status, bad))
  end
  print("status of nothing", pcall(status))
  print("status of nil", pcall(function() return status(nil) end))
  print("status of a number", pcall(function() return coroutine.status(42) end))
  coroutine.status = function(co) return "mine" end
  print("replaced", coroutine.status(fresh), status(fresh))
  coroutine.status = status
  local main = coroutine.running()
  print("main", main == nil or status(main))
end
