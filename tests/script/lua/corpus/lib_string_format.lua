-- string.format with every conversion, and the simple string functions.

local function err(f, ...)
  local ok, msg = pcall(f, ...)
  msg = tostring(msg):gsub("^[^:]*:%d+: ", "")
  print(ok, msg)
end

local f = string.format
-- integers
print(f("%d %i %5d %-5d| %05d %+d % d", 42, -7, 42, 42, 42, 42, 42))
print(f("%d %d %d", 3.7, -3.7, 0.5))
print(f("%d", 2^31), f("%d", -2^31), f("%d", 2^40), f("%d", 1e15))
print(f("%o %x %X %#x %#o %u", 8, 255, 255, 255, 8, 3000000000))
print(f("%x", -1), f("%u", -1))
print(f("%.3d|%8.3d|%-8.3x|", 7, 7, 255))
-- characters
print(f("%c%c%c", 76, 117, 97), f("[%5c]", 65), f("[%-3c]", 66))
-- floating point
print(f("%f %.2f %10.3f %-10.1f| %+.1f", math.pi, math.pi, math.pi, math.pi, math.pi))
print(f("%e %.3E %g %G %.3g", 12345.678, 12345.678, 0.0001, 1e-10, 123456))
print(f("%g %g %g %g", 1e20, 1/3, 100, 2^53))
print(f("%5.1f|%-8.2e|%08.3f", -2.25, 1234.5, -3.14159))
print(f("%.0f %.0f %.0f", 0.5, 1.5, 2.5))
print(f("%#g %#.0f", 1.0, 3))
print(f("%99.99f", 1):len())
print(f("%.14g", 0.1), f("%.17g", 0.1))
-- strings
print(f("[%s] [%10s] [%-10s] [%.2s] [%5.1s]", "abc", "abc", "abc", "abc", "abc"))
print(f("%s %s", 1, 2.5), f("%s", 10 / 2))
local long = string.rep("x", 120)
print(f("%s", long) == long, #f("%.5s", long), #f("%s!", long))
-- quoting
print(f("%q", 'he said "hi"\n\\ back\r\0end'))
print(f("%q", "plain"), f("%q", 7))
-- percent and mixed
print(f("100%% sure %s", "yes"), f("%%d"), f(""))
print(f("%s=%d;", "a", 1) .. f("%s=%d;", "b", 2))
print(f("%5s|%-5s|%5d|%-5d|", "ab", "ab", 12, 12))
-- errors
err(f, "%d", "x")
err(f, "%d")
err(f, "%y", 1)
err(f, "abc%", 1)
err(f, "%10.123f", 1)
err(f, "%123d", 1)
err(f, "%------d", 1)
err(f, "%s", {})
err(f, "%s")
print(pcall(f, "%-----d", 1))

-- simple functions
print(string.len(""), string.len("abc"), string.len("a\0b"))
print(string.sub("hello", 2), string.sub("hello", 2, 3), string.sub("hello", -3), string.sub("hello", -3, -2))
print(string.sub("hello", 0), string.sub("hello", 10), string.sub("hello", 3, 2), string.sub("hello", -100, 2))
print("[" .. string.sub("hello", 2, 1) .. "]", string.sub("hello", 1, 3))
print(string.upper("abc XYZ 123"), string.lower("ABC xyz 123"))
print(string.rep("ab", 3), "[" .. string.rep("ab", 0) .. "]", "[" .. string.rep("ab", -1) .. "]", string.rep("", 5))
print(string.reverse("abc"), string.reverse(""))
print(string.byte("ABC"), string.byte("ABC", 2), string.byte("ABC", -1), string.byte("ABC", 1, 3))
print(string.byte("ABC", 10), string.byte(""), string.byte("ABC", 0, 2))
print(select("#", string.byte("ABC", 3, 1)))
print(string.char(), string.char(72, 105), #string.char(0, 1, 255))
err(string.char, 256)
err(string.char, -1)
err(string.char, "x")
print(string.len(string.rep("abc", 1000)))
print(tostring(12), tostring(1e100), 2^63, 1/0, -1/0)
print(("x"):rep(3, nil), ("%s-%s"):format("a", "b"))
local mt = getmetatable("")
print(type(mt), mt.__index == string, rawequal(getmetatable("a"), getmetatable("b")))
print(#string.format("%s", string.rep("y", 600)))
