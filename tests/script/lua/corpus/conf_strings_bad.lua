-- Malformed literals are syntax errors with lua5.1's messages.
local cases = {
  '"\\300"', '"abc', "'abc\n'", '[[abc', '[==[abc]=]', '"\\q"', '"\\xff"', '[=', '[==x',
  '"\\256"', '"\\999"', 'x = 3..4', 'x = 1e', 'x = 0x', 'x = 3x', 'x = .e1', 'x = 1.2.3',
  '--[[ unfinished', 'x = "a" .. [[b', 'x = \'\\', 'x = ~= 1', 'x = !', 'x = @', 'x = $',
}
for _, src in ipairs(cases) do
  local f, err = loadstring(src, "=src")
  print(string.format("%q", src), f and "compiled" or err)
end
-- escapes that are accepted but mean the character itself
local f = loadstring('return "\\q\\w\\%"')
print(f and f() or "rejected")
