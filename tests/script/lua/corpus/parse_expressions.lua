-- Expressions: precedence, associativity, constant folding, logical values, comparisons, concatenation.

print(1 + 2 * 3, (1 + 2) * 3, 2 ^ 3 ^ 2, (2 ^ 3) ^ 2, -2 ^ 2, 2 ^ -1)
print(7 % 3, -7 % 3, 7 % -3, -7 % -3, 5.5 % 2, 7 / 2, 1 / 0, -1 / 0)
print(10 - 2 - 3, 100 / 10 / 2, 2 * 3 % 4, 1 .. 2 .. 3, "a" .. "b" .. "c" .. 1.5)
print(0 / 0 ~= 0 / 0, -0 == 0, 1 / -0 < 0, 2 ^ 53, 2 ^ 63, -2 ^ 63)
print(not nil, not false, not 0, not "", not not nil, not (1 == 2))
print(1 and 2, nil and 1, false and nil, 1 or 2, nil or false, false or nil, nil or "x")
print(1 and nil or 3, false or 2 and 3, (nil or false) and 1, 1 and (2 or 3))
print(((1 or false) and true) or false, ((nil and true) or false) and true)
local x, y, z = 3, nil, false
print(x and y, x or y, y or z, z or y, x and x or y, y and x or z)
print(x == 3, x ~= 3, x < 4, x <= 3, x > 3, x >= 4, 4 > x, 2 < x)
print("a" < "b", "abc" < "abd", "" < "a", "Z" < "a", "10" < "9", "a\0b" < "a\0c")
print(x == "3", "3" + 1, "0x10" + 0, "1e2" * 1, 10 .. "", -"2", - -x)
print(#"hello", #"", #{1, 2, 3}, #{n = 1}, -#"ab")
local t = {}
t[1.0] = "one"; t[2] = "two"; t["3"] = "three"
print(t[1], t[2.0], t[3], t["3"], t[1.5])
print(2^31, 2^31 + 0.5, 1e15, 1e16, 0.1, 1/3, -1e-7, 123456789012345)
print(1e308 * 10, -1e308 * 10, 5e-324, 2^-1074)
print(0x7fffffff, 0xffffffff, 0x100000000, 0XA, 0xa + 0Xb)
print(3 == 3.0, "3" == 3, {} == {}, nil == false)
local a = {b = {c = {d = 42}}}
print(a.b.c.d, a["b"]["c"]["d"], (a).b.c.d)
local function id(...) return ... end
print(id(1, 2, 3), (id(1, 2, 3)), ({id(1, 2)})[2], #{id(1, 2, 3)}, #{id(1, 2, 3), id(4)})
print(select("#", id()), select("#", id(nil, nil)), select("#", (id())))
local s = 0
for i = 1, 10 do s = s + (i % 2 == 0 and i or -i) end
print(s)
local big = 1
for i = 1, 20 do big = big * i end
print(big, big / 3, math.floor(big / 7))
print(8 % 3.5, 2^0.5, 10 - -1)
