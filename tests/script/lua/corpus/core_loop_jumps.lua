-- Loops and jumps that go straight on to the instruction they lead to (a for loop's body, a while
-- loop's test, the code after an if), with unusual operands at that instruction; and the frames
-- whose return leaves the interpreter (metamethods, sort comparators, gsub callbacks, coroutines)
-- left by tail calls, errors and yields, nested and repeated.

local function show(...)
  local t = {}
  for i = 1, select("#", ...) do t[i] = tostring((select(i, ...))) end
  print(table.concat(t, " "))
end

local function try(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return "ok" end
  return (string.gsub(tostring(e), "^[^:]*:%d+: ", ""))
end

-- for loops whose body begins with each kind of instruction, fed unusual values
local mt = {__index = function(t, k) return "idx" .. tostring(k) end, __len = function() return 3 end,
  __lt = function(a, b) return rawlen and false or true end, __eq = function() return true end,
  __add = function() return 100 end, __sub = function() return 200 end, __mod = function() return 7 end,
  __mul = function() return 5 end}
local function bodies(t, s, g)
  local out = {}
  for i = 1, 3 do out[#out + 1] = t[i] end                    -- a table read by a register
  for i = 1, 3 do out[#out + 1] = t.name end                  -- by a string constant
  for i = 1, 3 do out[#out + 1] = t[2] end                    -- by a whole number
  for i = 1, 2 do out[#out + 1] = #s end                      -- a length
  for i = 1, 2 do local x = g; out[#out + 1] = tostring(x) end -- a move
  for i = 1, 2 do out[#out + 1] = i + s end                   -- arithmetic
  for i = 1, 2 do out[#out + 1] = s - i end
  for i = 1, 2 do out[#out + 1] = s % 4 end
  for i = 1, 2 do out[#out + 1] = 3 * s end
  for i = 1, 2 do out[#out + 1] = tostring(i == s) end
  for i = 1, 2 do out[#out + 1] = (i < 2) and "lt" or "ge" end
  for i = 1, 2 do local a, b = s, t; out[#out + 1] = tostring(a) .. type(b) end
  for i = 1, 2 do out[#out + 1] = string.len("abc") end        -- a global's field
  for i = 3, 1, -1 do out[#out + 1] = i end                   -- counting down
  for i = 1, 0 do out[#out + 1] = "never" end
  for i = 1.5, 3 do out[#out + 1] = i end
  return table.concat(out, ",")
end
show(bodies({"a", "b", "c", name = "n"}, "12", true))
show(bodies(setmetatable({}, mt), "7", nil))
show(try(bodies, nil, "1", 1), try(bodies, {}, {}, 1), try(bodies, {1, 2, 3}, "x", 1))
show(try(bodies, {1, 2, 3, name = 1}, setmetatable({}, mt), 1))

-- while and repeat loops whose test meets strings, metamethods and mixed types
local function whiles(a, b)
  local n, out = 0, {}
  while n < 3 do n = n + 1; out[#out + 1] = n end
  local i, j = a, b
  while i < j do out[#out + 1] = i; i = i .. "z" end
  local k = 0
  repeat k = k + 1 until k == 3 or k > 10
  out[#out + 1] = k
  local x = 10
  while x ~= 0 do x = x - 5 end
  out[#out + 1] = x
  while true do
    if k >= 5 then break end
    k = k + 1
  end
  out[#out + 1] = k
  return table.concat(out, " ")
end
show(whiles("a", "azz"), whiles("b", "a"))
show(try(whiles, 1, "2"), try(whiles, {}, {}))
local L = setmetatable({}, {__lt = function(a, b) return false end})
show(whiles(L, L))

-- jumps to code that errors: the message names the variable and the line stays right
local function badloop(t)
  local acc = 0
  for i = 1, 2 do acc = acc + t[i].v end
  return acc
end
show(try(badloop, {{v = 1}, {}}), try(badloop, {{v = 1}}), try(badloop, {{v = 1}, {v = "2"}}))
local function badwhile(t)
  local i = 1
  while t[i] < 3 do i = i + 1 end
  return i
end
show(try(badwhile, {1, 2, 3}), try(badwhile, {1, 2}), try(badwhile, {1, "x"}))

-- count hooks of every interval and line hooks over such loops see every instruction
local function work()
  local t, s = {}, 0
  for i = 1, 12 do t[i] = i * 2 end
  for i = 1, 12 do s = s + t[i] end
  local k = 0
  while k < 7 do k = k + 1; s = s - k end
  repeat s = s + 1 until s % 5 == 0
  return s
end
for _, every in ipairs({1, 2, 3, 4, 7, 13}) do
  local n = 0
  debug.sethook(function() n = n + 1 end, "", every)
  local r = work()
  debug.sethook()
  show("count", every, n, r)
end
do
  local lines = {}
  debug.sethook(function(e, line) lines[#lines + 1] = line end, "l")
  work()
  debug.sethook()
  local first = lines[1]
  local rel = {}
  for i = 1, #lines do rel[i] = lines[i] - first end
  show("lines", #lines, table.concat(rel, " ", 1, 40))
end

-- frames whose return leaves the interpreter: metamethods that tail-call, that error after deep
-- calls, re-entered many times; the calls around them go on as before
local function id(x) return x end
local function deepid(n, x) if n == 0 then return x end return deepid(n - 1, x) end
local T = setmetatable({}, {
  __index = function(t, k) return id(k .. "!") end,        -- a tail call from the entered frame
  __newindex = function(t, k, v) rawset(t, k, deepid(20, v)) end,
  __call = function(self, a, b) return deepid(5, a + b) end,
  __concat = function(a, b) return "cat" end,
})
local acc = {}
for i = 1, 5 do
  acc[#acc + 1] = T["k" .. i]
  T[i] = i * 10
  acc[#acc + 1] = T(i, 1)
  acc[#acc + 1] = T .. "x"
end
show(table.concat(acc, " "), rawget(T, 3))
local E = setmetatable({}, {__index = function(t, k)
  if k == "bad" then return deepid(10, nil).field end
  return deepid(3, k)
end})
for i = 1, 3 do show(try(function() return E.bad end), E.good, E[i]) end
local sorted = {5, 3, 8, 1, 9, 2}
table.sort(sorted, function(a, b) return deepid(2, a) < deepid(2, b) end)
show(table.concat(sorted, " "), (string.gsub("a1b2", "%d", function(d) return deepid(4, d * 2) end)))
show(try(table.sort, {3, 2, 1}, function(a, b) error("cmp") end), select(2, pcall(string.gsub, "ab", ".", function() error({}) end)) ~= nil)

-- coroutines whose function tail-calls, yields from deep frames, and ends by an error or a return
local function gen(n)
  for i = 1, n do coroutine.yield(deepid(i, i)) end
  return deepid(3, "done")
end
local function tailstart(n) return gen(n) end
for _, maker in ipairs({function(n) return coroutine.wrap(function() return tailstart(n) end) end,
                        function(n) return coroutine.wrap(tailstart) end}) do
  local f = maker(4)
  local got = {}
  for i = 1, 5 do got[#got + 1] = tostring(f(4)) end
  show(table.concat(got, " "), try(f))
end
local co = coroutine.create(function(a)
  local b = coroutine.yield(a + 1)
  local ok, e = pcall(function() return deepid(5, nil) + b end)
  coroutine.yield(ok, (string.gsub(e, "^[^:]*:%d+: ", "")))
  return deepid(8, "end")
end)
show(coroutine.resume(co, 1))
show(coroutine.resume(co, 2))
show(coroutine.resume(co))
show(coroutine.resume(co))
show(coroutine.status(co))
-- a metamethod resumes a coroutine that calls a metamethod that resumes another
local inner = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(T["in" .. i]) end end)
local M = setmetatable({}, {__index = function(t, k) return inner() end})
local outer = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(M[i]) end return "outer done" end)
show(outer(), outer(), outer(), outer())
