-- Library-heavy table work: sort with comparators, concat, insert and remove in the middle.
local seed = 42
local function rand(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return math.floor(seed / 65536) % n + 1
end
local records = {}
for i = 1, 60000 do records[i] = {key = rand(1000), id = i, name = "n" .. rand(100000)} end
table.sort(records, function(a, b)
  if a.key ~= b.key then return a.key < b.key end
  return a.id < b.id
end)
local names = {}
for i = 1, #records do names[i] = records[i].name end
table.sort(names, function(a, b) return a > b end)
local numbers = {}
for i = 1, 100000 do numbers[i] = rand(1000000) end
table.sort(numbers)
local joined = 0
for i = 1, 200 do joined = joined + #table.concat(numbers, ",", i * 10, i * 10 + 500) end
local list = {}
for i = 1, 3000 do table.insert(list, math.min(#list + 1, (i % 7) + 1), i) end
local removed = 0
while #list > 0 do removed = removed + table.remove(list, math.min(#list, (#list % 5) + 1)) end
print(records[1].key, records[#records].key, names[1], numbers[1], numbers[#numbers], joined, removed)
