-- Numeric and generic for loops: float steps, negative steps, empty ranges, huge bounds, the
-- loop variable being a fresh local, and the errors for bad loop values.
local function collect(a, b, c)
  local out = {}
  if c == nil then
    for i = a, b do out[#out + 1] = tostring(i) if #out > 20 then break end end
  else
    for i = a, b, c do out[#out + 1] = tostring(i) if #out > 20 then break end end
  end
  print(a, b, c, "->", #out, table.concat(out, ","))
end
collect(1, 3)
collect(3, 1)
collect(3, 1, -1)
collect(1, 1)
collect(1, 0)
collect(1, 2, 0.5)
collect(0, 1, 0.1)
collect(1, 0, 0.25)
collect(0.1, 0.35, 0.05)
collect(-1, -3, -0.5)
collect(1, 1/0, 2^30)
collect(1, -1/0)
collect(1, 3, 1/0)
collect(2^53 - 2, 2^53 + 2)
collect(-0.0, 0)
collect("1", "3")
collect("0x10", 18, "1")
collect(1, 2, -0.0)
local ok, msg = pcall(collect, "a", 2) print(ok, msg)
ok, msg = pcall(function() for i = 1, "x" do end end) print(ok, msg)
ok, msg = pcall(function() for i = 1, 2, {} do end end) print(ok, msg)
ok, msg = pcall(function() for i = nil, 2 do end end) print(ok, msg)
ok, msg = pcall(function() local t = {} for i = t.start, 2 do end end) print(ok, msg)

-- a zero step counts as a non-positive one: it never runs when start < limit and runs forever
-- when start >= limit
local count = 0
for i = 1, 2, 0 do count = count + 1 if count == 5 then break end end
print("zero step iterations", count)
count = 0
for i = 2, 1, 0 do count = count + 1 if count == 5 then break end end
print("zero step iterations", count)

-- changing the loop variable does not change the iteration
local seen = {}
for i = 1, 5 do seen[#seen + 1] = i i = i * 10 seen[#seen + 1] = i end
print(table.concat(seen, " "))

-- bounds are evaluated once
local calls = 0
local function limit() calls = calls + 1 return 3 end
for i = 1, limit() do end
print("limit calls", calls)

-- closures capture a fresh variable each iteration (numeric and generic)
local fs = {}
for i = 1, 3 do fs[i] = function() return i end end
print(fs[1](), fs[2](), fs[3]())
fs = {}
for k, v in ipairs({"a", "b", "c"}) do fs[k] = function() return k .. v end end
print(fs[1](), fs[2](), fs[3]())
fs = {}
local j = 0
while j < 3 do j = j + 1 local c = j fs[j] = function() c = c + 10 return c end end
print(fs[1](), fs[1](), fs[2](), fs[3]())
fs = {}
local k = 0
repeat local c = k fs[#fs + 1] = function() return c end k = k + 1 until c >= 2
print(#fs, fs[1](), fs[2](), fs[3]())

-- generic for with a custom iterator, state and control values
local function range(n)
  return function(state, ctl)
    if ctl < state then return ctl + 1, ctl * ctl end
  end, n, 0
end
for i, sq in range(4) do io.write(i, ":", sq, " ") end print()
for a, b, c, d in function(_, x) if not x then return 1, 2, 3, 4 end end do print(a, b, c, d) end
ok, msg = pcall(function() for x in 5 do end end) print(ok, msg)
ok, msg = pcall(function() for x in nil do end end) print(ok, msg)
local mt = {__call = function(self, s, c) c = c + 1 if c <= 3 then return c end end}
for v in setmetatable({}, mt), nil, 0 do io.write(v, " ") end print()

-- ipairs stops at the first nil; pairs over an array part in order
local t = {1, 2, nil, 4}
local n = 0 for _ in ipairs(t) do n = n + 1 end print("ipairs", n)
local arr = {} for i = 1, 10 do arr[i] = i * i end
local keys = {} for key, v in pairs(arr) do keys[#keys + 1] = key .. "=" .. v end print(table.concat(keys, " "))
