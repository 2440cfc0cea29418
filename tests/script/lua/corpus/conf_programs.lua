-- Small complete programs whose printed results exercise many features at once: classes with
-- inheritance, a JSON-like serializer with sorted keys, n-queens, a sieve, floating-point series,
-- a mandelbrot in text, memoization, string buffers, a priority queue and a tokenizer.
-- classes
local Animal = {} Animal.__index = Animal
function Animal.new(name, sound) return setmetatable({name = name, sound = sound}, Animal) end
function Animal:speak() return self.name .. " says " .. self.sound end
local Dog = setmetatable({}, {__index = Animal}) Dog.__index = Dog
function Dog.new(name) local d = Animal.new(name, "woof") return setmetatable(d, Dog) end
function Dog:fetch() return self.name .. " fetches" end
local d = Dog.new("Rex")
print(d:speak(), d:fetch(), getmetatable(d) == Dog, rawget(Dog, "speak"))
-- serializer
local function ser(v, indent)
  indent = indent or ""
  local t = type(v)
  if t == "table" then
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local out = {}
    for _, k in ipairs(keys) do out[#out + 1] = indent .. "  " .. string.format("[%q]", tostring(k)) .. " = " .. ser(v[k], indent .. "  ") end
    return "{\n" .. table.concat(out, ",\n") .. "\n" .. indent .. "}"
  elseif t == "string" then return string.format("%q", v)
  else return tostring(v) end
end
print(ser({a = 1, b = {c = "x\ny", d = {1, 2, 3}}, [10] = true, e = 1.5e300, f = -0.1}))
-- n-queens
local function queens(n)
  local count, cols, d1, d2 = 0, {}, {}, {}
  local function place(r)
    if r > n then count = count + 1 return end
    for c = 1, n do
      if not cols[c] and not d1[r + c] and not d2[r - c + n] then
        cols[c], d1[r + c], d2[r - c + n] = true, true, true
        place(r + 1)
        cols[c], d1[r + c], d2[r - c + n] = nil, nil, nil
      end
    end
  end
  place(1)
  return count
end
print(queens(4), queens(6), queens(8))
-- sieve
local function sieve(n)
  local is = {} for i = 2, n do is[i] = true end
  for i = 2, math.floor(math.sqrt(n)) do if is[i] then for j = i * i, n, i do is[j] = false end end end
  local c, last = 0, 0 for i = 2, n do if is[i] then c = c + 1 last = i end end
  return c, last
end
print(sieve(10000))
-- floating-point series
local pi, sign = 0, 1
for k = 0, 100000 do pi = pi + sign / (2 * k + 1) sign = -sign end
print(4 * pi, string.format("%.10f", 4 * pi))
local e, fact = 1, 1
for k = 1, 20 do fact = fact * k e = e + 1 / fact end
print(e, e == math.exp(1), math.abs(e - math.exp(1)) < 1e-15)
local h = 0 for k = 1, 1000 do h = h + 1 / k end print(h)
local x = 1 for k = 1, 50 do x = (x + 2 / x) / 2 end print(x, x * x)
print(math.sin(1e10), math.cos(1e-10), math.exp(-745), math.exp(709), 10 ^ 308 * 10, (-1) ^ 0.5 ~= (-1) ^ 0.5)
-- mandelbrot
for y = -1, 1, 0.25 do
  local line = {}
  for xx = -2, 0.5, 0.1 do
    local zr, zi, i = 0, 0, 0
    while i < 50 and zr * zr + zi * zi < 4 do zr, zi = zr * zr - zi * zi + xx, 2 * zr * zi + y i = i + 1 end
    line[#line + 1] = i == 50 and "#" or (i > 5 and "+" or ".")
  end
  print(table.concat(line))
end
-- memoization with a weak table
local memo = setmetatable({}, {__mode = "k"})
local function fib(n) if n < 2 then return n end local m = memo[n] if m then return m end m = fib(n - 1) + fib(n - 2) memo[n] = m return m end
print(fib(80), fib(90), fib(78) + fib(79) == fib(80))
-- string buffer (Tower of Hanoi)
local moves = {}
local function hanoi(n, a, b, c) if n == 0 then return end hanoi(n - 1, a, c, b) moves[#moves + 1] = a .. c hanoi(n - 1, b, a, c) end
hanoi(10, "A", "B", "C")
print(#moves, moves[1], moves[512], moves[1023], table.concat(moves, "", 1, 8))
-- priority queue
local heap = {}
local function push(v) heap[#heap + 1] = v local i = #heap while i > 1 and heap[math.floor(i / 2)] > heap[i] do local p = math.floor(i / 2) heap[p], heap[i] = heap[i], heap[p] i = p end end
local function pop()
  local top = heap[1] heap[1] = heap[#heap] heap[#heap] = nil
  local i = 1
  while true do
    local l, r, m = 2 * i, 2 * i + 1, i
    if heap[l] and heap[l] < heap[m] then m = l end
    if heap[r] and heap[r] < heap[m] then m = r end
    if m == i then break end
    heap[i], heap[m] = heap[m], heap[i] i = m
  end
  return top
end
for i = 1, 100 do push((i * 37) % 101) end
local popped = {} for i = 1, 10 do popped[i] = pop() end print(table.concat(popped, " "), #heap)
-- tokenizer
local src = 'local x = 10 + foo(bar, "str\\"ing", 3.5e-2) -- comment\nif x >= 2 then return end'
local toks = {}
local pos = 1
while pos <= #src do
  local s, e = src:find("^%s+", pos)
  if s then pos = e + 1
  else
    local tok
    for _, pat in ipairs({"^%-%-[^\n]*", "^%a[%w_]*", "^%d+%.?%d*[eE]?[-+]?%d*", '^"[^"\\]*\\?.[^"]*"', "^[>=<~]=", "^."}) do
      s, e = src:find(pat, pos)
      if s then tok = src:sub(s, e) break end
    end
    toks[#toks + 1] = tok
    pos = e + 1
  end
end
print(#toks, table.concat(toks, "|"))
-- string manipulation mix
local text = "The quick brown fox jumps over the lazy dog"
local freq = {}
for ch in text:lower():gmatch("%a") do freq[ch] = (freq[ch] or 0) + 1 end
local letters = {} for ch, n in pairs(freq) do letters[#letters + 1] = ch .. n end
table.sort(letters)
print(table.concat(letters, " "))
print((text:gsub("(%w+)", function(w) return w:sub(1, 1):upper() .. w:sub(2):lower() end)))
print(text:reverse():upper(), select(2, text:gsub("o", "o")), text:find("fox", 1, true))
