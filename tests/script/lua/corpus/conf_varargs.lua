-- Varargs, select, unpack and the adjustment of multiple results.
local function count(...) return select('#', ...) end
print(count(), count(nil), count(nil, nil), count(1, nil, 3, nil))
print(select(2, "a", "b", "c"), select(3, "a", "b", "c"), select(4, "a", "b", "c"))
print(select(-1, "a", "b", "c"), select(-3, "a", "b", "c"))
print(pcall(select, -4, "a", "b", "c"))
print(pcall(select, 0, "a"))
print(pcall(select, "x"))
print(pcall(select))
print(select('#'), select('#', select(2, 1, 2, 3)))
print(select("2", "a", "b"))
print(pcall(select, "#x", 1))

local function pack(...) return {n = select('#', ...), ...} end
local p = pack(1, nil, 3, nil, nil)
print(p.n, p[1], p[2], p[3], p[4], p[5])
print(unpack({1, 2, 3}))
print(unpack({1, 2, 3}, 2))
print(unpack({1, 2, 3}, 2, 5))
print(unpack({1, 2, 3}, 3, 1))
print(unpack({1, 2, 3}, -1, 1))
print(unpack({}, 1, 0))
print(select('#', unpack({}, 1, 3)))
print(unpack({n = 5, 1, 2}))
print(pcall(unpack, nil))
print(pcall(unpack, {}, 1, 1e7))
local big = {} for i = 1, 300 do big[i] = i end
print(select('#', unpack(big)), (select(300, unpack(big))))

-- adjustment
local function three() return 1, 2, 3 end
local function none() end
print(three(), three())
print((three()))
print({three(), three()}[4] == nil, #{three(), three()}, #{three(), (three())})
local a, b, c, d = three()
print(a, b, c, d)
a, b, c, d = 0, three()
print(a, b, c, d)
a, b, c, d = three(), 10
print(a, b, c, d)
print(none(), 1, none())
print(select('#', none()), select('#', (none())))
local t = {none(), none()}
print(#t, select('#', unpack(t)))
print(string.format("%s %s", three()))
print(math.max(three()), math.min(three(), 0))

-- varargs in nested functions and as upvalue replacements
local function outer(...)
  local n = select('#', ...)
  local args = {...}
  return function() return n, unpack(args, 1, n) end
end
print(outer(1, nil, 3)())
local function passthru(...) return ... end
print(passthru(1, nil, nil))
print(select('#', passthru(nil, nil, nil)))
local function tailvar(...) return select('#', ...), ... end
print(tailvar(passthru()))
print(tailvar(passthru(1), passthru(2, 3)))

-- arg table of vararg functions is not created in 5.1 when ... is used
local function f(...) return arg end
print(f(1, 2))
local function g(a, ...) local x = {...} return #x, a end
print(g(), g(1), g(1, 2, 3))

-- many values through pcall and coroutines
print(pcall(three))
print(coroutine.wrap(function(...) return select('#', ...), ... end)(1, nil, nil))
print(coroutine.resume(coroutine.create(function(...) coroutine.yield(...) end), "y", nil))
