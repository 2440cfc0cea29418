-- The table library: sort with and without comparators, insert, remove, concat, maxn, getn.

local function err(f, ...)
  local ok, msg = pcall(f, ...)
  msg = tostring(msg):gsub("^[^:]*:%d+: ", "")
  print(ok, msg)
end

local function dump(t, n)
  local parts = {}
  for i = 1, n or #t do parts[#parts + 1] = tostring(t[i]) end
  return table.concat(parts, " ")
end

-- sort: default order on numbers and strings
local t = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0}
table.sort(t)
print(dump(t))
local words = {"pear", "apple", "fig", "banana", "cherry", "Apple", "date"}
table.sort(words)
print(dump(words))
-- comparators
table.sort(t, function(a, b) return a > b end)
print(dump(t))
table.sort(words, function(a, b) return #a < #b or (#a == #b and a < b) end)
print(dump(words))
-- records sorted by a field, ties broken by a second one
local people = {
  {name = "ann", age = 31}, {name = "bob", age = 25}, {name = "cid", age = 31},
  {name = "dee", age = 19}, {name = "eve", age = 25}, {name = "fay", age = 40},
}
table.sort(people, function(a, b)
  if a.age ~= b.age then return a.age < b.age end
  return a.name < b.name
end)
for _, p in ipairs(people) do io.write(p.name, ":", p.age, " ") end
print()
-- a larger deterministic sequence, sorted by a comparator that only looks at one key
local big = {}
local seed = 12345
for i = 1, 200 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  big[i] = seed % 1000
end
table.sort(big)
local ok = true
for i = 2, #big do if big[i - 1] > big[i] then ok = false end end
print("sorted", ok, big[1], big[100], big[200])
local pairsList = {}
for i = 1, 60 do pairsList[i] = {key = i % 7, id = i} end
table.sort(pairsList, function(a, b) return a.key < b.key end)
local out = {}
for i = 1, #pairsList do out[i] = pairsList[i].key .. "/" .. pairsList[i].id end
print(table.concat(out, ","))
-- edge cases
local empty = {}
table.sort(empty)
print(#empty)
local one = {42}
table.sort(one)
print(one[1])
local two = {2, 1}
table.sort(two)
print(two[1], two[2])
err(table.sort, {3, "a", 1})
err(table.sort, {1, 2, 3}, 5)
err(table.sort, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, function(a, b) return true end)
local mixed = {3, 1, 2}
table.sort(mixed, function(a, b) return tostring(a) > tostring(b) end)
print(dump(mixed))

-- insert and remove
local list = {}
table.insert(list, "a")
table.insert(list, "c")
table.insert(list, 2, "b")
table.insert(list, 1, "z")
print(dump(list), #list)
print(table.remove(list), dump(list))
print(table.remove(list, 1), dump(list))
print(table.remove({}), table.remove({}, 1), select("#", table.remove({})))
table.insert(list, 10, "far")
print(list[10], #list == 2 or #list == 10)
err(table.insert, list, 1, 2, 3)
err(table.insert, nil, 1)
local q = {1, 2, 3}
print(table.remove(q, 5), dump(q))

-- concat
print(table.concat({1, 2, 3}), table.concat({1, 2, 3}, ", "), table.concat({1, 2, 3}, "-", 2))
print(table.concat({1, 2, 3}, "-", 2, 3), "[" .. table.concat({1, 2, 3}, "-", 3, 2) .. "]", table.concat({}, "x"))
print(table.concat({"a", 2.5, "c"}, ""))
err(table.concat, {1, {}, 3})
err(table.concat, {1, 2}, ",", 1, 3)

-- maxn, getn, foreach, foreachi
print(table.maxn({}), table.maxn({1, 2, 3}), table.maxn({[10] = 1, [2.5] = 2, x = 3}), table.maxn({[-1] = 1}))
print(table.getn({1, 2, 3}), table.getn({}))
table.foreachi({"x", "y", "z"}, function(i, v) io.write(i, "=", v, " ") end)
print()
print(table.foreachi({"x", "y", "z"}, function(i, v) if v == "y" then return i end end))
local keys = {}
table.foreach({a = 1, b = 2, c = 3}, function(k, v) keys[#keys + 1] = k .. v end)
table.sort(keys)
print(table.concat(keys, " "))
err(table.setn, {}, 1)
