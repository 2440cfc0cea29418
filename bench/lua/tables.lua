-- Table-heavy work: array fill and sieve, hash inserts and lookups, removal, sorting.
local N = 1000000
local sieve = {}
for i = 2, N do sieve[i] = true end
for i = 2, math.floor(math.sqrt(N)) do
  if sieve[i] then
    for j = i * i, N, i do sieve[j] = false end
  end
end
local primes = 0
for i = 2, N do if sieve[i] then primes = primes + 1 end end

local h = {}
for i = 1, 200000 do h["k" .. (i % 50000)] = i end
local sum = 0
for k, v in pairs(h) do sum = sum + v end

local arr = {}
for i = 1, 200000 do arr[#arr + 1] = (i * 7919) % 100003 end
table.sort(arr)
local q = {}
for i = 1, 100000 do table.insert(q, i) end
while #q > 0 do table.remove(q) end
print(primes, sum, arr[1], arr[#arr])
