-- Pattern matching: find, match, gmatch, gsub with captures, anchors, classes and errors.

local function show(...)
  local n = select("#", ...)
  local t = {}
  for i = 1, n do t[i] = tostring((select(i, ...))) end
  print(n, table.concat(t, " | "))
end

local function err(f, ...)
  local ok, msg = pcall(f, ...)
  msg = tostring(msg):gsub("^[^:]*:%d+: ", "")
  print(ok, msg)
end

-- find: plain and patterned, init positions
show(string.find("hello world", "o"))
show(string.find("hello world", "o", 6))
show(string.find("hello world", "o", -3))
show(string.find("hello world", "l+"))
show(string.find("hello world", "xyz"))
show(string.find("a.b.c", ".", 1, true))
show(string.find("a.b.c", "%."))
show(string.find("abc", "", 10))
show(string.find("abc", "", 4))
show(string.find("abc", "", 3))
show(string.find("", ""))
show(string.find("hello", "(l)(l)"))
show(string.find("hello", "()ll()"))
show(string.find("a+b", "+", 1, true))
show(string.find("abc", "b", -100))

-- anchors
show(string.find("hello", "^h"))
show(string.find("hello", "^e"))
show(string.find("hello", "o$"))
show(string.find("hello", "l$"))
show(string.match("a$b", "a$b"))
show(string.match("^a", "^^a"))
show(string.gsub("hello hello", "^hello", "X"))
show(string.match("  trim me  ", "^%s*(.-)%s*$"))

-- classes
local sample = "Ab1 \t_.,;Zz9\n\0x"
for _, c in ipairs({"%a", "%c", "%d", "%l", "%p", "%s", "%u", "%w", "%x", "%z",
                    "%A", "%C", "%D", "%L", "%P", "%S", "%U", "%W", "%X", "%Z", "."}) do
  local n = select(2, string.gsub(sample, c, ""))
  print(c, n)
end
show(string.match("key = value", "(%w+)%s*=%s*(%w+)"))
show(string.match("2024-05-17", "(%d+)-(%d+)-(%d+)"))
show(string.match("[test]", "%[(.*)%]"))
show(string.match("abc123def", "[%a]+"))
show(string.match("abc123def", "[^%a]+"))
show(string.match("a-b-c", "[a-c-]+"))
show(string.match("x]y", "[]]"))
show(string.match("x^y", "[x^]+"))
err(string.match, "hello", "[^]")
show(string.match("0x1F", "0[xX](%x+)"))

-- repetition
show(string.match("aaa", "a-"))
show(string.match("aaab", "a-b"))
show(string.match("aaa", "a*"))
show(string.match("baaa", "a*"))
show(string.match("aaa", "a+"))
show(string.match("bbb", "a?b"))
show(string.match("<<a>><<b>>", "<<(.-)>>"))
show(string.match("<<a>><<b>>", "<<(.*)>>"))

-- balanced and frontier
show(string.match("f(a(b)c)d", "%b()"))
show(string.gsub("THE (quick) fox", "%f[%a]%a+", "W"))
show(string.gsub("hello world from lua", "%f[%w]%w+", function(w) return w:upper() end))
show(string.find("THE (quick) fox", "%f[%l]"))
show(string.match("if x then y end", "%bie"))

-- back references and position captures
show(string.match('say "hi" and \'bye\'', "([\"'])(.-)%1"))
show(string.match("hello", "()(l+)()"))
show(string.find("abcabc", "(abc)%1"))
show(string.match("abc", "((a)(b))"))

-- gmatch
for k, v in string.gmatch("a=1, b=2, c=3", "(%w+)=(%w+)") do print(k, v) end
for w in string.gmatch("one two  three", "%a+") do io.write("[", w, "]") end
print()
for pos in string.gmatch("abc", "()") do io.write(pos, " ") end
print()
local count = 0
for _ in ("xxx"):gmatch("x*") do count = count + 1 end
print("empty matches", count)
for a in string.gfind("1 2 3", "%d") do io.write(a) end
print()

-- gsub with strings, tables and functions
show(string.gsub("hello world", "o", "0"))
show(string.gsub("hello world", "o", "0", 1))
show(string.gsub("hello world", "(o)", "[%1]"))
show(string.gsub("hello world", "%w+", "<%0>"))
show(string.gsub("hello", "", "-"))
show(string.gsub("abc", "%w", "%%"))
show(string.gsub("abc", ".", {a = 1, c = 2.5}))
err(string.gsub, "abc", ".", {b = true})
show(string.gsub("abc", ".", {a = "x", b = false}))
show(string.gsub("$name is $age", "%$(%w+)", {name = "Bob", age = 42}))
show(string.gsub("1 2 3", "%d", function(d) return d * 2 end))
show(string.gsub("1 2 3", "%d", function(d) if d == "2" then return nil end return "n" end))
show(string.gsub("abc", "(a)(b)(c)", function(a, b, c) return c .. b .. a end))
show(string.gsub("hello world", "()o", function(p) return p end))
show(string.gsub("abc", "b", 5))
show(string.gsub("abc", "x*", "-"))
show(string.gsub("a,b,,c", ",", ";", 2))
show(string.gsub("abc", ".", "%1"))

-- methods on strings
local s = "Mixed Case"
print(s:upper(), s:lower(), s:len(), #s, s:rep(2), s:sub(2, 4), s:byte(1), s:find("Case"))
print(("%d items"):format(3), ("x"):rep(3), ("abc"):reverse())

-- errors
err(string.find, "a", "(")
err(string.find, "a", "%")
err(string.find, "a", "[a")
err(string.find, "a", "(()")
err(string.find, "a", "a)")
err(string.find, "a", "%1")
err(string.gsub, "abc", "(b)", "%2")
err(string.gsub, "abc", "b", {b = {}})
err(string.gsub, "abc", "b")
err(string.match, "a", "%f")
err(string.match, "a", "%b")
err(string.rep)
err(string.match, string.rep("a", 40), string.rep("(a)", 33))
err(string.find, "a", "a)x*")
print(pcall(string.match, string.rep("a", 32), string.rep("(a)", 32)))
