-- The % operator over whole numbers, fractions, signed zeros, the int limits and past them,
-- huge and tiny values, infinities and not-a-number, through every form of the operation: both
-- operands in registers, either one a constant, both constants (folded when compiled), strings
-- converted to numbers, and a value that is not a number.
local inf, nan = 1 / 0, 0 / 0
local values = {
  0, -0, 1, -1, 2, -2, 3, -3, 7, -7, 1000, -1000, 5.5, -5.5, 0.1, -0.1, 0.75, -2.5,
  2 ^ 30 + 3, -(2 ^ 30 + 3), 2 ^ 31 - 1, -(2 ^ 31 - 1), 2 ^ 31, -2 ^ 31, -2 ^ 31 - 1, 2 ^ 32,
  2 ^ 32 + 1, 2 ^ 53, -2 ^ 53, 2 ^ 53 + 2, 2 ^ 63, 1e300, -1e300, 1e-300, -1e-300, 4.9e-324,
  inf, -inf, nan,
}

local function show(r)
  -- a zero's sign shows in its reciprocal
  if r == 0 then return (1 / r > 0) and "+0" or "-0" end
  if r ~= r then return "nan" end
  return string.format("%.17g", r)
end

local function literal(v)
  if v ~= v then return nil end
  if v == inf then return "1e999" end
  if v == -inf then return "(-1e999)" end
  if v == 0 then return (1 / v > 0) and "0" or "(-0)" end
  return "(" .. string.format("%.17g", v) .. ")"
end

local lines = {}
local function out(s) lines[#lines + 1] = s end

-- both in registers, and one side converted from a string
local rr = function(a, b) return a % b end
for _, a in ipairs(values) do
  local row = {}
  for _, b in ipairs(values) do row[#row + 1] = show(rr(a, b)) end
  out(show(a) .. ": " .. table.concat(row, " "))
end
for _, a in ipairs({ 7, -7, 2 ^ 31, 5.5 }) do
  out("str " .. show(rr(string.format("%.17g", a), 3)) .. " " .. show(rr(a, "-3")) .. " "
      .. show(rr(" 10 ", string.format("%.17g", a))))
end

-- constants on either side and on both sides, in code made for each value
for _, k in ipairs(values) do
  local lk = literal(k)
  if lk then
    local right = assert(loadstring("return function(a) return a % " .. lk .. " end"))()
    local left = assert(loadstring("return function(b) return " .. lk .. " % b end"))()
    local r1, r2 = {}, {}
    for _, v in ipairs(values) do
      r1[#r1 + 1] = show(right(v))
      r2[#r2 + 1] = show(left(v))
      local lv = literal(v)
      if lv then
        local both = assert(loadstring("return " .. lv .. " % " .. lk))()
        if show(both) ~= show(rr(v, k)) then out("folded " .. lv .. " % " .. lk .. " = " .. show(both)) end
      end
    end
    out("% " .. lk .. ": " .. table.concat(r1, " "))
    out(lk .. " %: " .. table.concat(r2, " "))
  end
end

-- a loop over a run of whole numbers, as a map over an array does
local sum, negs = 0, 0
for i = -3000, 3000 do
  local r = (i * 3 + 17) % 1000
  local s = i % -7
  sum = sum + r + s
  if s < 0 then negs = negs + 1 end
end
out("loop " .. sum .. " " .. negs)

-- the operand that is not a number, and a metamethod
out(tostring(select(2, pcall(rr, {}, 2))):gsub("^.-:%d+: ", ""))
local mt = { __mod = function(x, y) return "mod" end }
out(rr(setmetatable({}, mt), 3) .. " " .. rr(3, setmetatable({}, mt)))

for _, l in ipairs(lines) do print(l) end
