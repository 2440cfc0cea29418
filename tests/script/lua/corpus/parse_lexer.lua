-- Scanning: string escapes, long strings and comments, numbers in every form, line ends.

print("tab\tnew\\nquote\"apos\'", 'single "double"', "\65\066\0673", "a\
b")
print(#"\0\00\000", ("\0x"):byte(1, 2), "\a\b\f\v\r" == string.char(7, 8, 12, 11, 13))
print("\255" == string.char(255), "\2345" == string.char(234) .. "5", "\z" == "z")
print([[one]], [[
skipped first newline]], [==[with ]] inside]==], [=[
]=] == "")
print([[a
b]] == "a\nb", #[[

]])
--[[ a long
comment ]] print("after long comment")
--[==[ another ]] still comment
]==] print("after level-2 comment")
-- a short comment with [[ brackets
print(1 --[[ inline ]] + --[=[ again ]=] 2)
print(0x10, 0xFF, 0Xa, 1e2, 1E-2, 2.5e+1, .5, 5., 3.14159, 007, 1e0)
print(1e400, -1e400, 0x7FFFFFFF + 1, 12345678901234567890)
print(0.1 + 0.2 == 0.3, 0.1 + 0.2, 100000000000000, 1e14, 1e100)
local s = "x" local t = 'y' local u = [[z]]
print(s .. t .. u)
local kw = {["and"] = 1, ["end"] = 2, ["nil"] = 3}
print(kw["and"], kw["end"], kw["nil"], kw.And)
local _under_score, CamelCase, x1y2 = 1, 2, 3
print(_under_score + CamelCase + x1y2)
print(#"\
", "a".."b", 1 .."", 1.5 .. 2)
print(loadstring("return 1\r\n+\r\n2")(), loadstring("return 'a\\\r\nb'")() == "a\nb")
print(loadstring("\n\r\n\r\r\nreturn debug.getinfo(1, 'l').currentline")())
print(loadstring("return [[\r\nx]]")() == "x", loadstring("return [[\n\rx]]")() == "x")
