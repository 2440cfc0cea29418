-- Vector work with the native vec value: the same program as vectors.lua, which gives the same
-- output (whole numbers only). Runs on plaxor-lua alone; its output is checked against what the
-- reference interpreter prints for vectors.lua.
local new, dot, distSquared = vec.new, vec.dot, vec.distSquared

local count = 200
local pos, vel = {}, {}
for i = 1, count do
  pos[i] = new(i * 37 % 1000, i * 91 % 1000)
  vel[i] = new(i % 7 - 3, i % 5 - 2)
end
local center = new(500, 500)
local near, energy = 0, 0
for step = 1, 4000 do
  for i = 1, count do
    local p, v = pos[i] + vel[i], vel[i]
    if p.x < 0 or p.x > 1000 then v = new(-v.x, v.y) end
    if p.y < 0 or p.y > 1000 then v = new(v.x, -v.y) end
    pos[i], vel[i] = p, v
    if distSquared(p, center) < 10000 then near = near + 1 end
    energy = energy + dot(v, v) + dot(p - center, v * 2)
  end
end
local sx, sy = 0, 0
for i = 1, count do sx, sy = sx + pos[i].x, sy + pos[i].y end
print(near, energy, sx, sy)
