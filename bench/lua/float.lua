-- Float arithmetic: Mandelbrot set and an n-body style integration.
local inside = 0
local size = 400
for y = 0, size - 1 do
  local ci = 2 * y / size - 1
  for x = 0, size - 1 do
    local cr = 2.5 * x / size - 2
    local zr, zi = 0, 0
    local n = 0
    while n < 50 and zr * zr + zi * zi < 4 do
      zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
      n = n + 1
    end
    if n == 50 then inside = inside + 1 end
  end
end
local px, py, vx, vy = 1.0, 0.0, 0.0, 1.0
local dt = 0.0001
for i = 1, 500000 do
  local r2 = px * px + py * py
  local r3 = r2 * math.sqrt(r2)
  vx = vx - px / r3 * dt
  vy = vy - py / r3 * dt
  px = px + vx * dt
  py = py + vy * dt
end
print(inside, string.format("%.6f %.6f", px, py))
