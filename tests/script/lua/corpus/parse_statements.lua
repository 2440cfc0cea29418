-- Statements: assignment order and conflicts, blocks, loops and break, numeric and generic for,
-- if chains, returns, varargs, table constructors, method definitions.

local a, b, c = 1, 2
print(a, b, c)
a, b = b, a
print(a, b)
local t = {}
local i = 1
i, t[i] = i + 1, 20
print(i, t[1], t[2])
t[i], i = 30, 5
print(i, t[2], t[5])
local u = {1, 2, 3}
local k = 1
k, u[k], u[k + 1] = k + 1, "x", "y"
print(k, u[1], u[2], u[3])
local function three() return 1, 2, 3 end
local p, q, r, s = three()
print(p, q, r, s)
p, q, r, s = 0, three()
print(p, q, r, s)
p, q = three(), 10
print(p, q)
p, q, r = (three())
print(p, q, r)

-- numeric for: bounds evaluated once, float steps, negative steps, empty ranges
local n = 3
for j = 1, n do n = n + 1; io.write(j, " ") end
print(n)
for j = 1, 2, 0.5 do io.write(j, " ") end print()
for j = 10, 1, -3 do io.write(j, " ") end print()
for j = 1, 0 do print("never") end
for j = 1.5, 1.4 do print("never") end
local count = 0
for j = 1, 1e3 do count = count + 1 end
print(count)

-- generic for with every kind of iterator
local keys = {}
for key in pairs({x = 1, y = 2, z = 3}) do keys[#keys + 1] = key end
table.sort(keys)
print(table.concat(keys, ","))
for idx, v in ipairs({"a", "b", "c", nil, "e"}) do io.write(idx, "=", v, " ") end print()
local function range(m)
  return function(_, last) if last < m then return last + 1 end end, nil, 0
end
for v in range(4) do io.write(v, " ") end print()
for x1, x2, x3 in function(s, c) if c < 3 then return c + 1, c * 2, s end end, "st", 0 do
  io.write(x1, x2, x3, " ")
end
print()

-- while, repeat (the condition sees the body's locals), break out of nested loops
local w = 0
while true do w = w + 1; if w > 5 then break end end
print(w)
local rp = 0
repeat local done = rp >= 3; rp = rp + 1 until done
print(rp)
for o = 1, 3 do
  for inner = 1, 3 do
    if inner == 2 then break end
    io.write(o, inner, " ")
  end
end
print()

-- if chains
local function classify(v)
  if v < 0 then return "negative" elseif v == 0 then return "zero" elseif v < 10 then return "small" else return "big" end
end
print(classify(-1), classify(0), classify(5), classify(50))
local function none() if false then return 1 end end
print(none(), select("#", none()))

-- do blocks and shadowing
local sh = 1
do local sh = 2; print(sh) end
print(sh)
local sh = sh + 10
print(sh)

-- varargs
local function va(...)
  local x, y = ...
  return select("#", ...), x, y, ...
end
print(va())
print(va(nil, nil))
print(va(1, 2, 3))
local function packed(...) return {...}, select("#", ...) end
local pk, pn = packed(1, nil, 3)
print(pn, pk[1], pk[2], pk[3])
local function oldarg(...) return arg and arg.n end
print(oldarg(1, 2, 3))

-- constructors
local ct = {1, 2, 3; n = 3, [10] = "ten", "four", three()}
print(#ct, ct.n, ct[10], ct[4], ct[5], ct[6], ct[7])
local nested = {{1, 2}, {3, {4, 5}}, x = {y = {z = "deep"}}}
print(nested[2][2][1], nested.x.y.z)
local many = {}
for m = 1, 120 do many[m] = m end
local lit = {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,
  31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60, three()}
print(#lit, lit[50], lit[51], lit[63])

-- methods and function names
local obj = {name = "obj", inner = {}}
function obj:get() return self.name end
function obj.inner.f(v) return v * 2 end
function obj.inner:g(v) return self == obj.inner, v end
print(obj:get(), obj.inner.f(21), obj.inner:g(1))
local str = "hello"
print(str:upper(), ("x"):rep(3), #str:sub(2))

-- semicolons and empty statements
local e1 = 1; local e2 = 2;
print(e1 + e2);
