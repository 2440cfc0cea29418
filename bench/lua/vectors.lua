-- Vector work with tables of {x, y}: particles moving and bouncing in a box, dot products and
-- distances (whole numbers only, so that vec.lua computes exactly the same with 32-bit floats).
local function new(x, y) return {x = x, y = y} end
local function add(a, b) return {x = a.x + b.x, y = a.y + b.y} end
local function sub(a, b) return {x = a.x - b.x, y = a.y - b.y} end
local function scale(a, s) return {x = a.x * s, y = a.y * s} end
local function dot(a, b) return a.x * b.x + a.y * b.y end
local function distSquared(a, b)
  local dx, dy = b.x - a.x, b.y - a.y
  return dx * dx + dy * dy
end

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
    local p, v = add(pos[i], vel[i]), vel[i]
    if p.x < 0 or p.x > 1000 then v = new(-v.x, v.y) end
    if p.y < 0 or p.y > 1000 then v = new(v.x, -v.y) end
    pos[i], vel[i] = p, v
    if distSquared(p, center) < 10000 then near = near + 1 end
    energy = energy + dot(v, v) + dot(sub(p, center), scale(v, 2))
  end
end
local sx, sy = 0, 0
for i = 1, count do sx, sy = sx + pos[i].x, sy + pos[i].y end
print(near, energy, sx, sy)
