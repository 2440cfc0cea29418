-- String literals: escapes, decimal escapes, long strings with levels and leading newlines, and
-- the byte-exact contents they produce.
local function bytes(s) local t = {} for i = 1, #s do t[i] = s:byte(i) end return #s .. ":" .. table.concat(t, ",") end
print(bytes("\a\b\f\n\r\t\v\\\"\'"))
print(bytes("\0\1\12\123\255\0001"))
print(bytes("\9\09\009\0099"))
print(bytes("a\
b"))
print(bytes('\65\066\0677'))
print(bytes("tab\tnul\0end"))
print(bytes([[]]), bytes([[
]]), bytes([[

]]))
print(bytes([==[
first]==]), bytes([==[a]]b]=]c]==]))
print([[line1
line2]])
print([=[with [[nested]] brackets]=])
print(bytes("\r\n"), bytes([[a
b]]))
print(#[[\n\t]], [[\n\t]])
print("\"quoted\"", '\'single\'', "mixed 'q'", 'mixed "q"')
print(("x"):rep(3, nil))
