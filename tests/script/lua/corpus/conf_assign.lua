-- Multiple assignment: all expressions are evaluated before any assignment; the order in which
-- 5.1 performs the stores (right to left) shows through __newindex and repeated targets.
local log = {}
local function tracer(name)
  return setmetatable({}, {__newindex = function(t, k, v) log[#log + 1] = name .. "." .. tostring(k) .. "=" .. tostring(v) rawset(t, k, v) end,
                           __index = function(t, k) log[#log + 1] = "get " .. name .. "." .. tostring(k) return 0 end})
end
local A, B = tracer("A"), tracer("B")
A.x, B.y, A.z = 1, 2, 3
print(table.concat(log, " ")) log = {}
A.p, B.q = B.r, A.s
print(table.concat(log, " ")) log = {}
A.m, A.n = 1
print(table.concat(log, " ")) log = {}

local a, b, c = 1, 2, 3
a, b, c = c, a, b
print(a, b, c)
local t = {1, 2, 3}
local i = 1
i, t[i] = i + 1, 20
print(i, t[1], t[2])
i = 1
t[i], i = 30, i + 1
print(i, t[1], t[2])
local x, x = 1, 2
print(x)
local y = 1
y, y = 5, 6
print(y)
g1, g1 = "first", "second"
print(g1)
local u = {}
u.k, u.k = "a", "b"
print(u.k)

-- evaluation order of call arguments and table constructors
local order = {}
local function v(n) order[#order + 1] = n return n end
local r = {v(1), v(2), k = v(3), v(4), [v(5)] = v(6)}
print(table.concat(order, " "), r[1], r[2], r[3], r.k, r[5])
order = {}
print(v("a") .. v("b") .. v("c"), table.concat(order, " "))
order = {}
local s = v(1) + v(2) * v(3) print(s, table.concat(order, " "))

-- swapping through table fields and nested targets
local m = {a = {b = {}}}
m.a.b.c, m.a.d = "deep", "shallow"
print(m.a.b.c, m.a.d)
local w = {1, 2}
w[1], w[2] = w[2], w[1]
print(w[1], w[2])

-- locals are visible only after their declaration statement
local z = 10
do local z = z + 1 print(z) end
print(z)
local function rec(n) if n == 0 then return "done" end return rec(n - 1) end
print(rec(3))
local notyet = function() return type(notyet) end
print(notyet())

-- closures sharing an upvalue, and upvalues surviving their scope
local function counter()
  local n = 0
  return function() n = n + 1 return n end, function() return n end
end
local inc, get = counter()
inc() inc()
print(get())
local fns = {}
for idx = 1, 3 do
  local shared = idx * 100
  fns[idx] = {function() shared = shared + 1 return shared end, function() return shared end}
end
fns[1][1]() fns[1][1]() fns[3][1]()
print(fns[1][2](), fns[2][2](), fns[3][2]())
local outerv = 1
local function lvl1() return function() return function() outerv = outerv + 1 return outerv end end end
print(lvl1()()(), lvl1()()(), outerv)
-- a closure made in a loop body that breaks keeps its variable
local keep
for q = 1, 10 do local cap = q * 2 keep = function() return cap end if q == 4 then break end end
print(keep())
