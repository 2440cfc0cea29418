-- String-heavy work: concatenation, buffers, formatting, patterns.
local parts = {}
for i = 1, 60000 do parts[#parts + 1] = string.format("%d:%s", i, tostring(i * 2)) end
local s = table.concat(parts, ",")
local count = 0
for num in s:gmatch("(%d+):") do count = count + 1 end
local replaced = s:gsub("%d%d%d", "x")
local acc = ""
for i = 1, 20000 do acc = acc .. "ab" end
local up = 0
for i = 1, 50000 do
  local w = ("word" .. i):upper():sub(2, 4)
  up = up + #w + (w:find("OR", 1, true) or 0)
end
print(#s, count, #replaced, #acc, up)
