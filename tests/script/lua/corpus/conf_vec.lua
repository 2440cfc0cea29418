-- The vec value where it meets the rest of the language: libraries that want numbers or strings,
-- loops, concatenation and comparison messages, keys that differ only in the sign of zero, many
-- colliding keys, float narrowing, and vecs travelling through varargs, coroutines and errors.
local function try(f, ...) print(pcall(f, ...)) end
local v = vec.new(3, 4)
try(math.floor, v)
try(string.rep, v, 2)
try(string.format, "%d", v)
try(string.format, "%s", v)
print(tonumber(v), tostring(v), type(v), select('#', v), (select(1, v)))
try(function() for i = v, 10 do end end)
try(function() for i = 1, v do end end)
try(function() return "a" .. v end)
try(function() local w = vec.new(1, 2) return w .. 1 end)
try(function() return v < 1 end)
try(function() return 1 <= v end)
try(function() return v < vec.new(1, 1) end)
try(function() return v() end)
try(function() return v:len() end)
try(function() return #v + v.x + v[2] end)
-- truth and logic
print(vec.zero and "truthy", vec.zero or "never", not vec.zero, vec.new(0, 0) == vec.zero)
-- sign of zero, NaN bits and infinities
local z = 0
local pz, nz = vec.new(0, 1), vec.new(-z, 1)
local keys = {}
keys[pz] = "positive" keys[nz] = "negative"
local n = 0 for _ in pairs(keys) do n = n + 1 end
print(n, keys[vec.new(0, 1)], keys[vec.new(-z, 1)], pz == nz, pz.x == nz.x)
print(-vec.zero, vec.new(1 / 0, -1 / 0), vec.new(1e39, -1e39), vec.new(1e-50, 2^-149))
print(vec.new(0.1, 1 / 3), vec.new(16777217, 0.5), vec.new(1, 0) + vec.new(2^-30, 0))
print(vec.new(3, 0) * (1 / 3), vec.new(1, 2) * 0.1, vec.new(7, 9) / 10)
-- many keys with the same x component (same hash position)
local grid = {}
for i = 1, 200 do grid[vec.new(1, i)] = i end
local found = 0 for i = 1, 200 do if grid[vec.new(1, i)] == i then found = found + 1 end end
local cnt = 0 for k, val in pairs(grid) do if type(k) == "vec" and k.x == 1 then cnt = cnt + 1 end end
print(found, cnt, grid[vec.new(1, 201)], grid[vec.new(2, 1)])
for i = 1, 200, 2 do grid[vec.new(1, i)] = nil end
found = 0 for i = 2, 200, 2 do if grid[vec.new(1, i)] == i then found = found + 1 end end
print(found, rawget(grid, vec.new(1, 1)), next({[vec.one] = true}))
local ctor = {[vec.new(5, 5)] = "ctor", vec.new(6, 6), vec.new(7, 7)}
print(ctor[vec.new(5, 5)], ctor[1], ctor[2], #ctor)
-- vecs through varargs, upvalues, coroutines, pcall results and error values
local function pass(...) return ... end
print(pass(vec.one, nil, vec.zero))
local co = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b + a end)
print(co(vec.new(1, 2)), co(vec.new(10, 20)))
local ok, e = pcall(error, vec.new(8, 9))
print(ok, type(e), e)
ok, e = pcall(error, vec.new(8, 9), 1)
print(ok, e)
local cap = vec.new(2, 3)
local function up() cap = cap * 2 return cap end
up() print(up(), cap)
print(string.format("%s|%s", tostring(vec.new(1, 2)), tostring(vec.new(-0.5, 1e10))))
-- the library with awkward arguments
print(vec.new("0x10", " 2 "), vec.new(nil, 5), vec.new(true, "x"), vec.new(v, 1), vec.new(1, 2, 3))
try(vec.dot, v)
try(vec.length, 5)
try(vec.distanceTo, v, "3")
print(vec.length(vec.new(1, 2)), vec.lengthSquared(vec.new(1, 2)), vec.distanceTo(vec.new(0, 0), vec.new(1, 2)))
print(vec.dot(vec.new(0.1, 0), vec.new(10, 0)), vec.angleTo(vec.new(1, 1), vec.new(0, 0)), vec.cross(vec.new(2, 3), vec.new(4, 5)))
local nn = vec.normalize(vec.new(0, 5))
print(nn, vec.normalize(vec.new(1, 1)), vec.normalize(vec.new(1e-30, 0)))
-- gcvec keys taken to the nearest integer, mixed operands
local g = gcvec.new(3, 4)
for _, k in ipairs({1, 2, 1.5, 2.5, 0.5, 0.4, 2.4, 3.5, -1}) do print(k, pcall(function() return g[k] end)) end
try(function() return g["1"] end)
try(function() return g + vec.new(1, 1) end)
try(function() return vec.new(1, 1) + g end)
try(function() return g * newproxy(false) end)
try(function() return g * vec.new(1, 1) end)
try(function() return g / "2" end)
try(function() return g * "3" end)
try(function() return g / vec.one end)
try(function() g[1] = "5" return g end)
try(function() g[2] = {} end)
try(function() return g == gcvec.new(5, 4), g == g end)
try(function() return -g, g end)
print(gcvec.new(0.1, -0.0), gcvec.normalize(gcvec.new(0, 0)))
