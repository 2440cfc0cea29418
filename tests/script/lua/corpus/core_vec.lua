-- The native vec value: indexing, swizzles, arithmetic, equality, table keys and text form.
local v = vec.new(3, 4)
print(v.x, v.y, v[1], v[2], v[1.9], v[1.5], v.yx, v.xy, v.yx == vec.new(4, 3), v[""], v.xx, v.xyy, v.yxxy)
for _, k in ipairs({"z", "w", "q", 0, 3, "length", "xyyxy", "xz", 0.5, 2.5, 2.0000001, -1, true}) do
  print(tostring(k), pcall(function() return v[k] end))
end
print(pcall(function() return v[0/0] end))
print(pcall(function() return v[{}] end))
print(pcall(function() return v:length() end))
print(#v, #vec.new(0, 0), type(v), tostring(vec.new(1, 2.5)), tonumber(v), vec.new(0.1, 0))
if vec.new(0, 0) then print("vec(0, 0) is true") end
print(not vec.new(0, 0))
local z = 0
print(vec.new(1, 2) == vec.new(1, 3), vec.new(1, 2) == vec.new(1, 2), vec.new(0, 1) == vec.new(-z, 1))
print(vec.new(1, 2) == 1, vec.new(1, 2) ~= "vec(1, 2)", rawequal(vec.new(5, 6), vec.new(5, 6)))
local t = {}
t[vec.new(1, 2)] = "a"
t[vec.new(1, 3)] = "b"
print(t[vec.new(1, 2)], t[vec.new(1, 3)], t[vec.new(2, 1)])
local n = 0 for k, val in pairs(t) do n = n + 1 end
print(n)
local nanvec = vec.new(0/0, 1)
t[nanvec] = "nan key"
print(t[nanvec] == nil)
print(vec.new(1, 2) * 2, 2 * vec.new(1, 2), vec.new(1, 2) + vec.new(3, 4), vec.new(1, 2) - vec.new(3, 5))
print(vec.new(2, 3) * vec.new(4, 5), -vec.new(1, -2), vec.new(3, 6) / 3, vec.new(1, 1) / 3)
print(vec.new(1, -1) / 0)
local q = vec.new(0, 1) / 0
print(q.x ~= q.x, q.y)
print(pcall(function() return vec.new(1, 2) + 1 end))
print(pcall(function() local a = vec.new(1, 2) return 1 - a end))
print(pcall(function() return vec.new(1, 2) / vec.new(1, 2) end))
print(pcall(function() return 2 / vec.new(1, 2) end))
print(pcall(function() return vec.new(1, 2) % 2 end))
print(pcall(function() return vec.new(1, 2) ^ 2 end))
print(pcall(function() return vec.new(1, 2) * "2" end))
print(pcall(function() return vec.new(1, 2) < vec.new(1, 2) end))
print(pcall(function() return vec.new(1, 2) <= 1 end))
print(pcall(function() return vec.new(1, 2) .. "x" end))
print(pcall(function() local c = vec.new(1, 2) c() end))
print(pcall(function() local w = vec.new(1, 2) w.x = 5 end))
local u = vec.new(5, 6)
print(pcall(function() return u.z end))
print(pcall(function() local a = {pos = vec.new(1, 1)} return a.pos.q end))
-- the shared metatable of vecs: writes, arithmetic fallbacks and tostring; reads never use it
debug.setmetatable(vec.new(0, 0), {
  __newindex = function(a, k, val) print("newindex", a, k, val) end,
  __add = function(a, b) return "fallback add" end,
  __index = function() return "never used" end,
  __len = function() return "never used" end,
  __eq = function() return true end,
  __tostring = function(a) return "V<" .. a.x .. "," .. a.y .. ">" end})
local w = vec.new(1, 1)
w.x = 3
print(w + 1, w.x, #w, w == vec.new(2, 2), pcall(function() return w.q end))
print(tostring(w), w)
debug.setmetatable(vec.new(0, 0), nil)
print(vec.new(7, 8))
local keep = {}
for i = 1, 1000 do keep[i] = vec.new(i, -i) end
collectgarbage()
collectgarbage()
local ok = true
for i = 1, 1000 do if keep[i].x ~= i or keep[i].y ~= -i then ok = false end end
print("vecs survive collection", ok)
local function capture() local cv = vec.new(9, 10) return function() return cv end end
local getter = capture()
collectgarbage()
print(getter())
