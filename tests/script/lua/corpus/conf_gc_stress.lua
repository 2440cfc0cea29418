-- The incremental collector under an aggressive pause and step multiplier while the program
-- keeps building and changing tables, closures, upvalues, strings, coroutines and weak tables;
-- every structure is checked afterwards, so a missed write barrier shows as a wrong value.
collectgarbage("setpause", 100)
collectgarbage("setstepmul", 1000)
local function checksum(t, depth)
  depth = depth or 0
  local s = 0
  for k, v in pairs(t) do
    if type(v) == "number" then s = s + v
    elseif type(v) == "string" then s = s + #v
    elseif type(v) == "table" and depth < 3 then s = s + checksum(v, depth + 1) end
  end
  return s
end
-- old tables receiving new objects (back barrier)
local old = {}
for i = 1, 200 do old[i] = {} end
collectgarbage("collect")
for round = 1, 50 do
  for i = 1, 200 do
    old[i][round] = {value = round * i, text = ("s"):rep(round % 7)}
  end
  local junk = {} for j = 1, 100 do junk[j] = {j} end
end
local total = 0
for i = 1, 200 do for round = 1, 50 do total = total + old[i][round].value + #old[i][round].text end end
print("old tables", total)
-- closures holding upvalues that change after the closure is old (upvalue barrier)
local makers = {}
for i = 1, 100 do
  local state = {}
  makers[i] = {set = function(v) state = v end, get = function() return state end}
end
collectgarbage("collect")
for round = 1, 20 do
  for i = 1, 100 do makers[i].set({round = round, i = i, s = tostring(round * i)}) end
  local junk = {} for j = 1, 500 do junk[j] = tostring(j) .. "x" end
end
local ok = true
for i = 1, 100 do local st = makers[i].get() if st.round ~= 20 or st.i ~= i or st.s ~= tostring(20 * i) then ok = false end end
print("upvalues", ok)
-- metatables set on old tables, and __index tables replaced
local objs = {}
for i = 1, 100 do objs[i] = {} end
collectgarbage("collect")
for i = 1, 100 do setmetatable(objs[i], {__index = {id = i, name = "obj" .. i}}) end
for j = 1, 2000 do local _ = {j, tostring(j)} end
ok = true
for i = 1, 100 do if objs[i].id ~= i or objs[i].name ~= "obj" .. i then ok = false end end
print("metatables", ok)
-- coroutines suspended while the collector runs, resumed with new values
local cos = {}
for i = 1, 50 do
  cos[i] = coroutine.create(function(seed)
    local acc = {}
    for step = 1, 10 do
      local v = coroutine.yield(#acc)
      acc[#acc + 1] = {v = v, s = string.rep("c", step)}
    end
    local sum = 0 for _, e in ipairs(acc) do sum = sum + e.v + #e.s end
    return sum + seed
  end)
  coroutine.resume(cos[i], i)
end
for step = 1, 10 do
  for i = 1, 50 do coroutine.resume(cos[i], {step * i} and step * i) end
  local junk = {} for j = 1, 300 do junk[j] = {tostring(j)} end
end
local cosum = 0
for i = 1, 50 do
  local st = coroutine.status(cos[i])
  if st ~= "dead" then cosum = -1e9 end
end
print("coroutines dead", cosum)
local results = 0
for i = 1, 50 do
  local co = coroutine.create(function(seed) local t = {} for k = 1, 100 do t[k] = k .. seed end coroutine.yield(#t) return t[100] end)
  local _, n = coroutine.resume(co, i)
  collectgarbage("step", 10)
  local _, last = coroutine.resume(co)
  if n == 100 and last == "100" .. i then results = results + 1 end
end
print("coroutine values", results)
-- weak caches refilled during collection
local cache = setmetatable({}, {__mode = "v"})
local keep = {}
for i = 1, 2000 do
  local obj = {i}
  cache[i] = obj
  if i % 10 == 0 then keep[#keep + 1] = obj end
end
collectgarbage("collect")
local alive = 0 for k, v in pairs(cache) do alive = alive + 1 if v[1] ~= k then alive = -1e9 end end
print("weak cache", alive, #keep)
local wk = setmetatable({}, {__mode = "k"})
for i = 1, 500 do local key = {} wk[key] = i if i % 5 == 0 then keep[#keep + 1] = key end end
collectgarbage("collect")
local nwk = 0 for k, v in pairs(wk) do nwk = nwk + 1 end
print("weak keys", nwk)
-- strings built and interned again after collection
local parts = {}
for i = 1, 1000 do parts[i] = "str" .. i end
collectgarbage("collect")
local same = 0
for i = 1, 1000 do if parts[i] == "str" .. i then same = same + 1 end end
print("strings", same)
-- table rehash during collection (array to hash and back)
local rh = {}
for i = 1, 5000 do rh[i] = {i} end
for i = 1, 5000, 2 do rh[i] = nil end
for i = 1, 5000, 2 do rh[i + 10000] = {i} end
collectgarbage("collect")
local rs = 0 for k, v in pairs(rh) do rs = rs + v[1] end
print("rehash", rs)
-- a long chain of objects
local head = nil
for i = 1, 10000 do head = {next = head, v = i} end
collectgarbage("collect")
local len, sum = 0, 0
while head do len = len + 1 sum = sum + head.v head = head.next end
print("chain", len, sum)
-- varargs and stack growth while collecting
local function grow(n, ...) if n == 0 then return select('#', ...) end return grow(n - 1, {n}, ...) end
print("stack", grow(150))
print("checksum", checksum(old[1]), checksum(old[200]))
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)
print("done")
