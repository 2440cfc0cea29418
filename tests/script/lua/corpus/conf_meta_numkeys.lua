-- Number keys outside the array part (zero, negative, past the array's end, beyond the integer
-- range, fractions) read and written with and without __index / __newindex: an existing key is
-- written in place and bypasses __newindex, an absent or nil one reaches it.
local keys = {0, -0, -1, -2147483648, 2147483647, 2147483648, -2147483649, 1e300, 0.5, -7.25, 3, 100}
local calls = {}
local mt = {
  __index = function(t, k) return "idx:" .. tostring(k) end,
  __newindex = function(t, k, v) calls[#calls + 1] = tostring(k) .. "=" .. tostring(v) rawset(t, k, v) end,
}
local t = setmetatable({1, 2, 3, 4}, mt)
for _, k in ipairs(keys) do print(k, t[k]) end
for _, k in ipairs(keys) do t[k] = "first" end
print(table.concat(calls, " "))
calls = {}
for _, k in ipairs(keys) do t[k] = "second" end
print(#calls, t[0], t[-1], t[2147483648], t[0.5], t[1e300])
t[0] = nil t[-1] = nil
t[0] = "again" t[-1] = "again"
print(table.concat(calls, " "), t[-0], t[-1])
-- array slots that are nil inside the array part reach __newindex too
local a = setmetatable({1, 2, 3, 4, 5, 6, 7, 8}, mt)
calls = {}
a[3] = nil a[3] = "three" a[4] = "four"
print(table.concat(calls, " "), a[3], a[4], a[9])
-- without a metatable: keys outside the array part, zero and minus zero as one key
local plain = {}
for i = -5, 5 do plain[i] = i * 10 end
for i = -5, 5 do plain[i] = plain[i] + 1 end
plain[-0] = "minus zero"
print(plain[0], plain[-5], plain[5], plain[6], #plain)
print(pcall(function() plain[0 / 0] = 1 end))
print(plain[0 / 0], rawget(plain, 0 / 0))
-- a fresh table written into an existing hash slot survives the collector
local keep = {}
for i = -200, -1 do keep[i] = false end
for i = -200, -1 do
  keep[i] = {i}
  if i % 50 == 0 then collectgarbage("step") end
end
collectgarbage()
local sum = 0
for i = -200, -1 do sum = sum + keep[i][1] end
print(sum)
-- an __index table reached from number keys
local base = {[0] = "base zero", [-3] = "base minus three"}
local child = setmetatable({[-3] = "own"}, {__index = base})
print(child[0], child[-3], child[-4], child[0.25])
-- a new key is kept as written: minus zero stays minus zero for pairs
local mz = -tonumber("0") -- (worked out at run time: a constant -0 would share the constant 0)
local z = {}
z[mz] = "m"
for k, v in pairs(z) do print(k, 1 / k, v) end
z[0] = "p"
for k, v in pairs(z) do print(k, 1 / k, v) end
-- new keys in a table that is its own metatable: __newindex written as a plain key first
local self = {}
setmetatable(self, self)
self.__newindex = function(t, k, v) rawset(t, k, "via " .. tostring(v)) end
self.x = 1
self[-2] = 2
self.__newindex = nil
self.y = 3
print(self.x, self[-2], self.y)
-- __index added to a metatable after a miss was cached
local meta = {}
local obj = setmetatable({}, meta)
print(obj.missing)
meta.__index = function(t, k) return "late " .. k end
print(obj.missing)
