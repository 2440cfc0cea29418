-- Upvalues read while open and after closing, shared between closures; calls and tail calls of
-- closures made every way (nested functions, loadstring, dumped and reloaded chunks, coroutines).

-- open upvalues: locals of a running function, read and written by the closures it made
local function counters()
  local n, step = 0, 1
  local function get() return n end
  local function bump() n = n + step; return n end
  local function sub(x) return n - x end -- GETUPVAL then SUB with a constant
  local function pass(x) local y = x; return n, y end
  local r = {}
  for i = 1, 5 do
    r[#r + 1] = bump()
    step = step * 2 -- seen by bump while open
    r[#r + 1] = get()
    r[#r + 1] = sub(1)
  end
  r[#r + 1] = select("#", pass(7))
  return r, get, bump, sub, pass
end
local r, get, bump, sub, pass = counters()
print(table.concat(r, " "))
-- the same closures after the frame returned: closed, still shared
print(get(), bump(), get(), sub(10), pass("x"))
print(bump(), bump(), get())

-- closed in a loop: each round's closure has its own upvalue, two closures of a round share one
local gs, ss = {}, {}
for i = 1, 6 do
  local v = i * 10
  gs[i] = function() return v end
  ss[i] = function(x) v = v + x; return v end
end
for i = 1, 6 do ss[i](i) end
local out = {}
for i = 1, 6 do out[i] = gs[i]() end
print(table.concat(out, " "))

-- an upvalue that is open in one closure and closed in another (same variable, read by both while
-- its frame runs, then after it returns)
local later
local function outer()
  local x = "a"
  local function inner() return x end
  later = inner
  local seen = {inner()}
  x = "b"
  seen[#seen + 1] = inner()
  return table.concat(seen)
end
print(outer(), later())

-- upvalues of nil, booleans, strings, tables, functions
local function kinds()
  local a, b, c, d, e = nil, false, "s", {1, 2}, print
  return function() return a, b, c, d[2], e == print end
end
print(kinds()())

-- composition: calls inside tail calls, several levels, values passed as all results
local function compose(f, g) return function(...) return f(g(...)) end end
local function inc(x) return x + 1 end
local function dbl(x) return x * 2 end
local function two(x) return x, x + 100 end
local function first(a, b) return a end
local function both(a, b) return a, b end
local h = compose(inc, compose(dbl, inc))
local acc = 0
for i = 1, 1000 do acc = acc + h(i) end
print(acc)
print(compose(both, two)(5))
print(compose(first, two)(5))
print(select("#", compose(both, two)(5)), select("#", compose(first, two)(5)))
print(compose(inc, function() end) == nil, pcall(compose(inc, function() end)))
-- a tail call with more arguments than the callee takes, and fewer
local function take2(a, b) return a, b end
local function give3() return take2(1, 2, 3) end
local function give1() return take2(1) end
print(give3()) print(give1()) print(select("#", give3()), select("#", give1()))

-- deep tail calls (no frames pile up), tail calls between closures sharing an upvalue
local count = 0
local ping, pong
function ping(n) count = count + 1; if n == 0 then return "done", count end return pong(n - 1) end
function pong(n) count = count + 1; if n == 0 then return "pong", count end return ping(n - 1) end
print(ping(300000))
count = 0
print(pong(7))
local function loop(n, acc2) if n == 0 then return acc2 end return loop(n - 1, acc2 + n) end
print(loop(100000, 0))
-- a tail call to a C function, to a callable table, and through varargs
local callable = setmetatable({}, {__call = function(self, a, b) return "called", a, b end})
local function tc(...) return callable(...) end
local function tcc(...) return select("#", ...) end
local function tcs(s) return string.rep(s, 3) end
print(tc(1, 2)) print(tcc(nil, nil, nil)) print(tcs("ab"))
local function va(...) local a, b = ...; return a, b, select("#", ...) end
local function tva(...) return va(...) end
print(tva()) print(tva(1)) print(tva(1, nil, 3))

-- closures of loadstring chunks and of dumped functions reloaded: called, tail called, their
-- upvalues
local chunk = loadstring("local a = ... return function(b) return a + b end")
local add10 = chunk(10)
print(add10(5), (function() return add10(1) end)())
local function maker()
  local base = 7
  return function(x) return base * x end
end
local dumped = string.dump(maker)
local remade = loadstring(dumped)
print(remade()(6), (function(...) return remade()(...) end)(3))
local plain = loadstring(string.dump(function(a, b) return a .. b end))
print(plain("x", "y"), (function() return plain(1, 2) end)())

-- coroutines: closures run inside read and write upvalues open in their creator and closed
local function gen(n)
  local i = 0
  return coroutine.wrap(function()
    while i < n do
      i = i + 1
      coroutine.yield(i, n - i)
    end
  end)
end
local g = gen(4)
print(g()) print(g()) print(g()) print(g())
local shared = 0
local co = coroutine.create(function(k)
  for j = 1, k do shared = shared + j; coroutine.yield(shared) end
  return "end", shared
end)
print(coroutine.resume(co, 3)) print(shared)
print(coroutine.resume(co)) print(coroutine.resume(co)) print(coroutine.resume(co))
print(coroutine.resume(co))

-- errors inside tail-called closures name the right functions and values
local function bad(t) return t.x.y end
local function viaTail(t) return bad(t) end
print(pcall(viaTail, {}))
print(pcall(function() local u = nil; return (function() return u + 1 end)() end))

-- under a count hook every instruction is counted, whatever runs them together otherwise
for _, every in ipairs({1, 2, 3, 7}) do
  local hooked = 0
  debug.sethook(function() hooked = hooked + 1 end, "", every)
  local hv = h(3) + compose(first, two)(1) + get() + sub(2)
  for j = 1, 5 do hv = hv + h(j) end
  debug.sethook()
  print(every, hv, hooked)
end
local lines = {}
debug.sethook(function(_, line) lines[#lines + 1] = line end, "l")
local lv = h(1) + h(2)
debug.sethook()
print(lv, #lines, table.concat(lines, " "))
