-- table.insert and table.remove in the middle of tables whose elements sit in the array part, in
-- the hash part or in both; table.sort with comparators that fail, lie or change the table; long
-- concatenations that equal strings made before.
local function dump(t, n)
  local out = {}
  for i = 1, n do out[i] = tostring(t[i]) end
  return table.concat(out, ",")
end

-- the array part only
local a = {}
for i = 1, 10 do a[i] = i end
table.insert(a, 1, "first")
table.insert(a, 5, "fifth")
table.insert(a, #a + 1, "last")
print(#a, dump(a, #a))
print(table.remove(a, 1), table.remove(a, 4), table.remove(a), table.remove(a, #a), #a, dump(a, #a))

-- elements in the hash part (built from the top down, so nothing is in the array part)
local h = {}
for i = 12, 1, -1 do h[i] = i * 10 end
table.insert(h, 3, "x")
print(#h, dump(h, #h))
print(table.remove(h, 2), #h, dump(h, #h))

-- an array part that ends before the elements do
local m = {1, 2, 3, 4}
for i = 5, 9 do m[i] = i end
table.insert(m, 2, "two")
table.insert(m, 9, "nine")
print(#m, dump(m, #m))
print(table.remove(m, 3), table.remove(m, 8), #m, dump(m, #m))

-- positions outside the elements
local e = {1, 2, 3}
table.insert(e, 6, "six")
print(#e, e[4], e[5], e[6])
print(table.remove({}), table.remove({}, 1), table.remove({1, 2}, 5), table.remove({1, 2}, 0))
print(pcall(table.insert, {1}, 1, 2, 3))
print(pcall(table.insert, {1}, "x", 2))

-- collectable values moved while the collector runs
collectgarbage("setpause", 1)
collectgarbage("setstepmul", 10000)
local c = {}
for i = 1, 200 do table.insert(c, 1, {i}) end
for i = 1, 100 do table.remove(c, 50) end
local sum = 0
for i = 1, #c do sum = sum + c[i][1] end
print(#c, sum)
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)

-- sort: comparators that fail, that are inconsistent, and that change the table
local s = {}
for i = 1, 100 do s[i] = (i * 37) % 101 end
table.sort(s, function(x, y) return x > y end)
print(dump(s, 10))
print(pcall(table.sort, {3, 1, 2}, function(x, y) error("no order") end))
print(pcall(table.sort, {3, 1, "2"}))
local bad = {}
for i = 1, 50 do bad[i] = i % 7 end
print(pcall(table.sort, bad, function(x, y) return true end))
local changing = {}
for i = 1, 30 do changing[i] = 31 - i end
local calls = 0
table.sort(changing, function(x, y)
  calls = calls + 1
  if calls == 20 then changing[40] = 1 end
  return x < y
end)
print(dump(changing, 30), changing[40])
local mixed = {5, 3, 8, 1, 9, 2}
table.sort(mixed, function(x, y) return tostring(x) < tostring(y) end)
print(dump(mixed, #mixed))
local withmeta = {}
local mt = {__lt = function(x, y) return x.v < y.v end}
for i = 1, 20 do withmeta[i] = setmetatable({v = (i * 7) % 20}, mt) end
table.sort(withmeta)
local vs = {}
for i = 1, 20 do vs[i] = withmeta[i].v end
print(table.concat(vs, ","))

-- long concatenations that equal strings made before: one string, one table key
local piece = string.rep("abcdefghij", 20)
local long1 = piece .. "|" .. piece
local long2 = string.rep("abcdefghij", 20) .. "|" .. string.rep("abcdefghij", 20)
local keyed = {[long1] = "found"}
print(#long1, long1 == long2, keyed[long2], rawequal(long1, long2))
local acc = ""
for i = 1, 300 do acc = acc .. string.char(65 + i % 26) end
print(#acc, acc:sub(1, 30), acc:sub(-5), acc == string.rep("", 0) .. acc)
print(#table.concat({piece, piece, piece}, "-"), (piece .. 1 .. piece .. 2.5):sub(195, 215))
