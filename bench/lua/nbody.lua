-- N-body: a small planetary system integrated with a fixed time step (records with float fields).
local pi = math.pi
local solarMass = 4 * pi * pi
local daysPerYear = 365.24
local function body(x, y, z, vx, vy, vz, mass)
  return {x = x, y = y, z = z, vx = vx * daysPerYear, vy = vy * daysPerYear, vz = vz * daysPerYear,
          mass = mass * solarMass}
end
local bodies = {
  body(0, 0, 0, 0, 0, 0, 1),
  body(4.8, -1.2, -0.1, 0.0017, 0.0077, -0.00007, 0.00095),
  body(8.3, 4.1, -0.4, -0.0028, 0.005, 0.00002, 0.00029),
  body(12.9, -15.1, -0.22, 0.003, 0.0024, -0.00003, 0.000044),
  body(15.4, -25.9, 0.18, 0.0027, 0.0016, -0.00009, 0.000052),
}
local function offsetMomentum(b)
  local px, py, pz = 0, 0, 0
  for i = 1, #b do
    local bi = b[i]
    px = px + bi.vx * bi.mass
    py = py + bi.vy * bi.mass
    pz = pz + bi.vz * bi.mass
  end
  b[1].vx = -px / solarMass
  b[1].vy = -py / solarMass
  b[1].vz = -pz / solarMass
end
local function advance(b, n, dt)
  for i = 1, n do
    local bi = b[i]
    local bix, biy, biz, bimass = bi.x, bi.y, bi.z, bi.mass
    local bivx, bivy, bivz = bi.vx, bi.vy, bi.vz
    for j = i + 1, n do
      local bj = b[j]
      local dx, dy, dz = bix - bj.x, biy - bj.y, biz - bj.z
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * math.sqrt(d2))
      local bm = bj.mass * mag
      bivx = bivx - dx * bm
      bivy = bivy - dy * bm
      bivz = bivz - dz * bm
      bm = bimass * mag
      bj.vx = bj.vx + dx * bm
      bj.vy = bj.vy + dy * bm
      bj.vz = bj.vz + dz * bm
    end
    bi.vx, bi.vy, bi.vz = bivx, bivy, bivz
    bi.x = bix + dt * bivx
    bi.y = biy + dt * bivy
    bi.z = biz + dt * bivz
  end
end
local function energy(b, n)
  local e = 0
  for i = 1, n do
    local bi = b[i]
    e = e + 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
    for j = i + 1, n do
      local bj = b[j]
      local dx, dy, dz = bi.x - bj.x, bi.y - bj.y, bi.z - bj.z
      e = e - bi.mass * bj.mass / math.sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end
offsetMomentum(bodies)
local n = #bodies
print(string.format("%0.9f", energy(bodies, n)))
for i = 1, 200000 do advance(bodies, n, 0.01) end
print(string.format("%0.9f", energy(bodies, n)))
