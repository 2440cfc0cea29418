-- Returns of no value and of one value into every kind of receiver, from functions whose locals are
-- captured by closures and from functions without; generic for loops over C iterators, Lua
-- iterators, callable tables and coroutine.yield itself; coroutines resumed and wrapped with
-- arguments, results and errors.
local function none() end
local function one() return 1 end
local function two() return 1, 2 end
local function show(...) print(select("#", ...), ...) end

show(none())
show(one())
show((two()))
local a, b, c = none()
print(a, b, c)
a, b, c = one()
print(a, b, c)
local t = {none(), one(), two()}
print(#t, t[1], t[2], t[3], t[4])
print(none(), one(), (none()))
print(pcall(none), pcall(one))
print(select("#", none(), none()), select("#", one(), one()))

-- captured locals must survive the return that closes them
local function counter(start)
  local n = start
  local function inc() n = n + 1 return n end
  return inc
end
local function capturesNothing(x) local y = x * 2 return y end
local function makeAndReturnNone(list)
  local v = #list
  list[#list + 1] = function() return v end
end
local f1, f2 = counter(10), counter(100)
print(f1(), f1(), f2(), f1(), capturesNothing(21))
local fs = {}
for i = 1, 3 do makeAndReturnNone(fs) end
print(fs[1](), fs[2](), fs[3]())
local function loopClosures()
  local out = {}
  for i = 1, 3 do
    local j = i * 10
    out[i] = function() return i, j end
  end
  return out
end
local cl = loopClosures()
print(cl[1](), cl[2](), cl[3]())
local function tail(n) if n == 0 then return "done" end return tail(n - 1) end
local function tailNone(n) if n == 0 then return end return tailNone(n - 1) end
print(tail(50), tailNone(50), select("#", tailNone(3)))

-- generic for: C iterators, Lua iterators, callable tables
local keys = {}
for k, v in pairs({x = 1, y = 2, 10, 20}) do keys[#keys + 1] = tostring(k) .. "=" .. tostring(v) end
table.sort(keys)
print(table.concat(keys, " "))
local sum = 0
for i, v in ipairs({5, 6, 7, nil, 9}) do sum = sum + i * v end
print(sum)
local function upto(n)
  return function(_, i) if i < n then return i + 1 end end, nil, 0
end
for i in upto(3) do io.write(i, " ") end
print()
local callable = setmetatable({}, {__call = function(self, _, i) i = i + 1 if i <= 3 then return i, i * i end end})
for i, sq in callable, nil, 0 do io.write(i, ":", sq, " ") end
print()
print(pcall(function() for k in next, {}, "nokey" do end end))
print(pcall(function() for k in 42 do end end))
local changed = {1, 2, 3}
for k, v in pairs(changed) do changed[k] = v * 10 end
print(changed[1], changed[2], changed[3])

-- coroutine.yield as the iterator itself, and yields inside loops over C iterators
local co = coroutine.create(function() for v in coroutine.yield do end end)
print(coroutine.resume(co))
local gen = coroutine.wrap(function()
  for k, v in ipairs({"a", "b", "c"}) do coroutine.yield(k, v) end
  for k in pairs({only = true}) do coroutine.yield(k) end
  return "end"
end)
print(gen())
print(gen())
print(gen())
print(gen())
print(gen())
print(pcall(gen))

-- resume and wrap: arguments, results, errors, statuses
local echo = coroutine.create(function(...)
  local args = {...}
  while true do args = {coroutine.yield(#args, unpack(args))} end
end)
print(coroutine.resume(echo))
print(coroutine.resume(echo, 1, nil, 3))
print(coroutine.resume(echo, "x"))
print(coroutine.status(echo))
local failing = coroutine.create(function(x) coroutine.yield(x) error("stop " .. x) end)
print(coroutine.resume(failing, "now"))
print(coroutine.resume(failing))
print(coroutine.resume(failing))
print(coroutine.status(failing))
local tablerr = coroutine.wrap(function() error({code = 7}) end)
local ok, e = pcall(tablerr)
print(ok, type(e), e.code)
local wrapped = coroutine.wrap(function() error("plain") end)
print(pcall(wrapped))
local selfresume
selfresume = coroutine.create(function() return coroutine.resume(selfresume) end)
print(coroutine.resume(selfresume))
local outer = coroutine.create(function()
  local inner = coroutine.create(function() return coroutine.status(outer) end)
  return coroutine.resume(inner)
end)
print(coroutine.resume(outer))
print(pcall(coroutine.resume, 1), pcall(coroutine.status, nil))
print(select("#", coroutine.resume(coroutine.create(function() end))))
print(coroutine.running())
