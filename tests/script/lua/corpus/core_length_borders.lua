-- The length of tables with holes: which border # finds in the array part depends on how it
-- searches, so it must be the same for arrays of every size and every pattern of holes (arrays
-- built by constructors of exact sizes, by multiple results, by filling in order, grown and
-- shrunk as stacks, with a hash part beside them).

-- a repeatable sequence of numbers (no dependence on math.random's generator)
local seed = 12345
local function rnd(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % n
end

local function filled(n)
  local t = {}
  for i = 1, n do t[i] = i end
  return t
end

local function constructor(n)
  if n == 0 then return {} end
  return assert(loadstring("return {" .. string.rep("true,", n) .. "}"))()
end

local function spread(...) return {...} end
local function multiple(n)
  if n > 5000 then return filled(n) end -- (more values than a call may take)
  return spread(unpack(filled(n)))
end

local builders = {filled = filled, constructor = constructor, multiple = multiple}
local sizes = {}
for n = 0, 70 do sizes[#sizes + 1] = n end
for _, n in ipairs({100, 127, 128, 129, 255, 256, 257, 1000, 1023, 1024, 1025, 4096, 5000, 65537}) do
  sizes[#sizes + 1] = n
end

for _, how in ipairs({"filled", "constructor", "multiple"}) do
  for _, n in ipairs(sizes) do
    local out = {}
    -- holes at random, at densities from sparse to nearly empty
    for _, density in ipairs({2, 5, 50, 95}) do
      for round = 1, 3 do
        local t = builders[how](n)
        for i = 1, n do
          if rnd(100) < density then t[i] = nil end
        end
        out[#out + 1] = #t
      end
    end
    -- a single hole at each of a few places, and the end cut off at each of a few places
    for _, at in ipairs({1, 2, math.floor(n / 2), n - 1, n}) do
      if at >= 1 and at <= n then
        local t = builders[how](n)
        t[at] = nil
        out[#out + 1] = #t
        local u = builders[how](n)
        for i = at, n do u[i] = nil end
        out[#out + 1] = #u
      end
    end
    print(how, n, table.concat(out, " "))
  end
end

-- a stack grown and shrunk at its end, with holes left in it on the way
local stack = {}
local lengths = {}
for step = 1, 3000 do
  local r = rnd(10)
  if r < 6 then
    stack[#stack + 1] = step
  elseif r < 9 then
    stack[#stack] = nil
  else
    stack[rnd(#stack + 1) + 1] = nil
  end
  if step % 7 == 0 then lengths[#lengths + 1] = #stack end
end
print("stack", table.concat(lengths, " "))

-- table.insert and table.remove find the end the same way
local q = filled(300)
for i = 1, 300, 17 do q[i] = nil end
local seen = {}
for round = 1, 40 do
  table.insert(q, round)
  seen[#seen + 1] = #q
  table.remove(q)
  table.remove(q)
  seen[#seen + 1] = #q
end
print("insert/remove", table.concat(seen, " "))

-- an array part with a hash part beside it (keys past the array's end go on being looked for)
for _, n in ipairs({4, 16, 33, 300}) do
  local out = {}
  for round = 1, 6 do
    local t = filled(n)
    t.name = "x"
    for i = n + 1, n + 1 + rnd(40) do t[i] = i end
    for i = 1, n do
      if rnd(100) < 30 then t[i] = nil end
    end
    out[#out + 1] = #t
  end
  print("with hash", n, table.concat(out, " "))
end
