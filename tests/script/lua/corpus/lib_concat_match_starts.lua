-- table.concat of strings in the array part (written in one piece) beside the cases the buffer
-- takes (numbers, elements in the hash part, bad values, ranges); results that equal strings made
-- before, die and are made again; the matcher's repetitions followed by a literal byte, with and
-- without captures around it, and patterns that begin with a class (%d, %a, %S, ...) in find,
-- match, gmatch and gsub; string.format's %s of strings with zero bytes, short and long.

-- concatenations: pieces of several lengths, separators, ranges
local pieces = {}
for i = 1, 300 do pieces[i] = ("p"):rep(i % 7) .. i end
local function sum(s)
  local h = 0
  for i = 1, #s, 7 do h = (h * 31 + s:byte(i)) % 1000003 end
  return #s .. ":" .. h
end
for _, sep in ipairs({"", ",", "<->", ("s"):rep(40)}) do
  print(sum(table.concat(pieces, sep)), sum(table.concat(pieces, sep, 5)), sum(table.concat(pieces, sep, 7, 9)),
    table.concat(pieces, sep, 3, 3), "[" .. table.concat(pieces, sep, 9, 8) .. "]", "[" .. table.concat({}, sep) .. "]")
end
print(table.concat({"", "", ""}), #table.concat({"", "", ""}, "-"), table.concat({"a"}, ("x"):rep(1000)))
print(table.concat({"ab", "\0", "cd"}, "\0") == "ab\0\0\0cd", #table.concat({("\0"):rep(300), "z"}, "\0"))

-- numbers among the strings, elements beyond the array part, holes and bad values
local mixed = {"a", 1, "b", 2.5, "c", -0.0, 1e100}
print(table.concat(mixed, " "), table.concat(mixed, "", 2, 4))
local sparse = {}
for i = 10, 1, -1 do sparse[i] = "s" .. i end -- built from the top: in the hash part
print(table.concat(sparse, ","), table.concat(sparse, ",", 4, 6))
local grown = {"x", "y"}
grown[3], grown[4], grown[5] = "z", "w", "v"
print(table.concat(grown, "+"), table.concat(grown, "+", 1, 4))
print(pcall(table.concat, {"a", nil, "c"}, ",", 1, 3))
print(pcall(table.concat, {"a", {}, "c"}))
print(pcall(table.concat, {"a", "b"}, ",", 0, 2))
print(pcall(table.concat, {"a", "b"}, ",", 1, 3))
print(pcall(table.concat, {"a", true}))
print(table.concat({"a", "b", "c"}, 7), table.concat({"a", "b"}, 0.5))

-- results are the interned strings: equal to literals and made strings, usable as keys
local keys = {abc = 1, [("q"):rep(200)] = 2, ["1,2,3"] = 3}
print(keys[table.concat({"a", "bc"})], keys[table.concat({("q"):rep(100), ("q"):rep(100)})], keys[table.concat({"1", "2", "3"}, ",")])
print(table.concat({"ab", "c"}) == "abc", table.concat({"a", "b", "c"}, "") == "a" .. "b" .. "c")
local long = ("abcdefgh"):rep(2000)
local parts = {}
for i = 1, 2000 do parts[i] = "abcdefgh" end
print(table.concat(parts) == long, rawequal(table.concat(parts), long), #table.concat(parts, "|"))

-- results that die and are made again with the same contents, while the collector runs
local seen = {}
for round = 1, 30 do
  local t = {}
  for i = 1, 50 + round do t[i] = tostring(i * round % 17) end
  local s = table.concat(t, round % 2 == 0 and "," or "")
  seen[#s] = (seen[#s] or 0) + 1
  if round % 5 == 0 then collectgarbage() else collectgarbage("step") end
  local again = table.concat(t, round % 2 == 0 and "," or "")
  assert(again == s and #again == #s)
end
local lens = {}
for k, v in pairs(seen) do lens[#lens + 1] = k .. "x" .. v end
table.sort(lens)
print(table.concat(lens, " "))
do
  local big = {}
  for i = 1, 20000 do big[i] = ("%05d"):format(i) end
  local a = table.concat(big, ";")
  big = nil
  collectgarbage()
  local again = {}
  for i = 1, 20000 do again[i] = ("%05d"):format(i) end
  print(#a, table.concat(again, ";") == a, a:sub(1, 17), a:sub(-11))
end

-- repetitions followed by a literal byte, captures around them
local subject = "12:24,3:6,,45:9x,777:,:8,0:0"
local found = {}
for n, m in subject:gmatch("(%d+):(%d*)") do found[#found + 1] = n .. "=" .. m end
print(table.concat(found, " "))
found = {}
for w in subject:gmatch("%d+,") do found[#found + 1] = w end
print(table.concat(found, " "))
print(subject:find("%d*x"), subject:find("(%d-)x"), subject:find("((%d+)):"), subject:find("%d+(,)"))
print(subject:match("^(%d+):"), subject:match("(%d+)%)"), subject:match("[%d:]+,,"), subject:match("(%d?)x"))
print(("aaab"):find("a-b"), ("aaab"):find("(a-)b"), ("aaab"):find("a*b"), ("aaab"):find("(a*(a))b"))
print(("xxyy"):match("x+()y"), ("xxyy"):match("(x+)()y"), ("ab)"):find("b)", 1, true), pcall(string.find, "aaa", "a*)"))
print(pcall(string.find, "aab", "a-)b"), pcall(string.find, "aaa", "a*)b"), pcall(string.match, "aaa", "(a-))c"), pcall(string.gsub, "aab", "(a*))b", "x"))
print(("a.b.c"):gsub("%w+%.", "<%0>"), ("a..b"):gsub(".-%.", "#"), ("k=v;k2=v2;"):gsub("(%w+)=(%w+);", "%2=%1,"))
print(("one two  three"):gsub("%a+ ", string.upper), ("x1y22z333"):gsub("%d+z", "Z"))

-- patterns that begin with a class
local text = "alpha 12 beta, 345gamma;  6 delta7\0eps 8"
for _, p in ipairs({"%d", "%d+", "(%d+)", "()%d", "%a+", "(%a+)%s", "%S+", "%s+", "%p", "%w+%d", "%D+", "%l%l", "%u",
                    "%x+", "%z", "%A", "(%d)(%d)", "%d%d%d", "((%d))", "%ag", "%d?", "%a*7", "%s-d"}) do
  local all = {}
  for a, b in text:gmatch(p) do all[#all + 1] = tostring(a) .. (b and "/" .. tostring(b) or "") end
  local g, n = text:gsub(p, "<%0>")
  print(p, #all, table.concat(all, "|"), n, g == text, (g:gsub("%z", "0")), text:find(p), text:find(p, 20), text:match(p, -5))
end
print(("12"):gsub("%d", "x", 0), ("12"):gsub("%d", "x", 1), (""):gsub("%d", "x"), (""):find("%d"), ("abc"):find("%d"))
print(("ab12"):gsub("^%d", "x"), ("12ab"):gsub("^%d", "x"), ("ab12"):find("^%d"), ("ab12"):match("^(%a+)"))
print(pcall(string.gsub, "abc", "%d[", "x"), pcall(string.find, "abc", "%a%"), pcall(string.find, "1", "%d%1"))
print(pcall(string.gmatch("x9", "%d(")), pcall(string.find, "12", "(%d)%2"), ("9 8"):gsub("(%d)", "%1%1"))
local deep = ("("):rep(32) .. "%d" .. (")"):rep(32)
print(pcall(string.find, "ab5", deep))
print(pcall(string.find, "ab5", ("("):rep(33) .. "%d" .. (")"):rep(33)))

-- %s of strings with zero bytes (a short one ends at its first zero, a long one is kept whole),
-- of numbers, and with flags, widths and precisions
for _, n in ipairs({0, 1, 5, 98, 99, 100, 101, 300}) do
  local z = ("z"):rep(n) .. "\0tail"
  local out = string.format("<%s|%s>", z, "a\0b")
  print(n, #out, out:sub(-12):gsub("%z", "0"), #string.format("%s", ("y"):rep(n)), #string.format("%5s", z))
end
print(string.format("%s %s %s|%s", 12, -0.5, 1e300, ""), string.format("[%-6s][%6s][%.1s]", "ab", "cd", "ef"))
