-- Small tables: a hash part of one node (or none) looked up by whole numbers, and short arrays
-- that grow and shrink through many sizes with their values kept.

local function show(t, keys)
  local out = {}
  for _, k in ipairs(keys) do out[#out + 1] = tostring(t[k]) end
  return table.concat(out, " ")
end
local probes = {0, 1, 2, 3, -1, 5, 6, 7, 1.5, 2 ^ 31, -2 ^ 31, 1e300}

-- one key in the hash part, of every kind, looked up by numbers (and by itself)
local singles = {{0, "zero"}, {5, "five"}, {-1, "minus one"}, {1.5, "half"}, {"x", "string"},
                 {true, "boolean"}, {2 ^ 31, "big"}}
for _, kv in ipairs(singles) do
  local t = {}
  t[kv[1]] = kv[2]
  print(tostring(kv[1]), show(t, probes), t[kv[1]])
  t[kv[1]] = nil -- the node stays, its value gone
  print(tostring(kv[1]), "removed", show(t, probes), t[kv[1]], next(t))
  t[7] = "seven" -- (the dead node's place is reused or the part grows)
  print(tostring(kv[1]), "then 7", show(t, probes))
end

-- a hash part of two, four and eight nodes filled one number key at a time
local h = {}
for _, k in ipairs({0, 5, -1, 7, 100, 1.5, 6, -3, 2 ^ 31}) do
  h[k] = "v" .. tostring(k)
  print("added", tostring(k), show(h, probes), h[100], h[-3])
end

-- an array with nothing in its hash part, read past both ends
local a = {10, 20, 30}
print(show(a, probes))
a[4] = 40
a[0] = 0
print(show(a, probes), #a)

-- a table of leaves: empty tables asked for their first element
local leaves = {}
for i = 1, 50 do leaves[i] = {} end
local found = 0
for _, leaf in ipairs(leaves) do
  if leaf[1] then found = found + 1 end
  if leaf[0] or leaf[-1] or leaf[2] then found = found + 100 end
end
print("leaves", found)

-- arrays grown by multiple results, by appending and by constructors, through every size up to
-- a few hundred values, then emptied from the end: every value kept
local function values(n)
  local t = {}
  for i = 1, n do t[i] = i * 3 end
  return unpack(t)
end
local function pack(...) return {...} end
local bad = 0
for n = 0, 300, 7 do
  local p = pack(values(n))
  local q = {n, values(n)}
  local r = {}
  for i = 1, n do r[#r + 1] = i * 3 end
  for i = 1, n do
    if p[i] ~= i * 3 or q[i + 1] ~= i * 3 or r[i] ~= i * 3 then bad = bad + 1 end
  end
  if #p ~= n or #q ~= n + 1 or #r ~= n then bad = bad + 1000 end
  for i = n, 1, -1 do
    r[i] = nil
    if #r ~= i - 1 then bad = bad + 1 end
  end
  r.k = "hash" -- an array of nils beside a hash key, then filled again
  for i = 1, n do r[i] = -i end
  local sum = 0
  for _, v in ipairs(r) do sum = sum + v end
  if sum ~= -n * (n + 1) / 2 then bad = bad + 1 end
end
print("arrays", bad)

-- tables made and dropped while the collector runs, their arrays growing one value at a time
collectgarbage()
local keep = {}
for round = 1, 200 do
  local t = {}
  for i = 1, round % 40 do t[i] = {i} end
  keep[round % 10 + 1] = t
  if round % 50 == 0 then collectgarbage("step", 10) end
end
local total = 0
for _, t in ipairs(keep) do
  for i, v in ipairs(t) do total = total + v[1] * i end
end
print("kept", total)
