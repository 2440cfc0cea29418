-- Closures: creation, upvalue access and update, higher-order calls.
local function make(n)
  local count = n
  return function(d) count = count + d; return count end
end
local total = 0
for i = 1, 200000 do
  local f = make(i)
  total = total + f(1) + f(2)
end
local function compose(f, g) return function(x) return f(g(x)) end end
local inc = function(x) return x + 1 end
local dbl = function(x) return x * 2 end
local h = compose(inc, compose(dbl, inc))
local acc = 0
for i = 1, 2000000 do acc = acc + h(i) end
local function map(t, f) local r = {} for i = 1, #t do r[i] = f(t[i]) end return r end
local t = {}
for i = 1, 1000 do t[i] = i end
for round = 1, 400 do t = map(t, function(v) return (v * 3 + round) % 1000 end) end
print(total, acc, t[1], t[1000])
