-- Library-heavy string work: pattern matching with captures, gsub with tables and functions,
-- format with several conversions, byte/char and rep.
local words = {}
for i = 1, 5000 do words[i] = string.format("item%04d=%x;%5.2f", i, i * 37, i / 7) end
local text = table.concat(words, " ")
local keys, total = 0, 0
for name, hex, num in text:gmatch("(%a+%d+)=(%x+);%s*([%d%.]+)") do
  keys = keys + 1
  total = total + tonumber(hex, 16) + tonumber(num)
end
local map = {item0001 = "first", item0500 = "middle", item5000 = "last"}
local replaced, n1 = text:gsub("%a+%d+", map)
local upper, n2 = text:gsub("(%a)(%a+)", function(a, b) return a:upper() .. b end)
local found = 0
for i = 1, 20000 do
  local s, e = text:find("item%d%d" .. (i % 10) .. "%d", (i * 13) % #text + 1)
  if s then found = found + (e - s) end
end
local trimmed = 0
for i = 1, 30000 do
  local s = string.rep(" ", i % 5) .. "word" .. i .. string.rep(" ", i % 3)
  trimmed = trimmed + #s:match("^%s*(.-)%s*$")
end
local bytes = 0
for i = 1, 20000 do
  local s = string.char(65 + i % 26, 97 + i % 26, 48 + i % 10)
  local a, b, c = s:byte(1, 3)
  bytes = bytes + a + b + c + #string.format("%q|%g|%d", s, i / 3, i)
end
print(keys, string.format("%.3f", total), #replaced, n1, #upper, n2, found, trimmed, bytes)
