-- Numbers, conversions, table keys and the basic library's view of values.
print(_VERSION)
print(10^15, 0.1, 2^53, 1e100, -0.5, 123456789012345, 1/3, 100, 1e-5, 2^63)
print(1/0, -1/0, 0.1 + 0.2, 7 % 3, -7 % 3, 7 % -3, 5.5 % 2, 2^0.5, 10 / 4)
print(tonumber("0x10"), tonumber(" 5 "), tonumber("5x"), tonumber(""), tonumber("  "), tonumber("1e2"))
print(tonumber("0X1F"), tonumber(" 0x10 "), tonumber("10", 2), tonumber("ff", 16), tonumber("zz", 36), tonumber("8", 8))
print("10" + 5, "3" * "4", 10 .. 20, "0x10" + 0, " 2 " * 3)
print(pcall(function() return "abc" + 1 end))
local t = {}
t[2.5] = "two and a half"; t[2] = "two"; t[3] = "three"
t[2.0] = "two again"
print(t[2.5], t[2], t[3], t[2.0], #t)
t = {}
t[1] = 1; t[1.0] = "one"; t["1"] = "string one"
print(t[1], t["1"], #t)
print(pcall(function() local u = {} u[nil] = 1 end))
print(pcall(function() local u = {} u[0/0] = 1 end))
print(({})[nil], rawget({}, 0/0))
local border = {1, 2, 3, nil, 5}
print(#"", #"abc", #{}, #{1, 2, 3}, #{n = 1})
print(type(nil), type(true), type(1), type("s"), type({}), type(print), type(coroutine.create(function() end)))
print(tostring(nil), tostring(false), tostring(12.5), tostring("x"))
print(rawequal(1, 1.0), rawequal("a", "a"), rawequal({}, {}), 1 == 1.0, "1" == 1)
print(select("#"), select("#", nil, nil), select(2, "a", "b", "c"), select(-1, "a", "b", "c"))
print(pcall(select, 0, "a"))
print(unpack({1, 2, 3}), unpack({1, 2, 3}, 2), unpack({1, 2, 3}, 2, 3), unpack({}, 1, 0))
print(next({}), next({10}))
local keys = {}
for k in pairs({alpha = 1, beta = 2, gamma = 3, delta = 4, [1] = "a", [2] = "b", [10] = "c"}) do keys[#keys + 1] = tostring(k) end
print(table.concat(keys, " "))
for i, v in ipairs({"a", "b", nil, "d"}) do io.write(i, v, " ") end
print()
local s = 0
for i = 10, 1, -2 do s = s + i end
print(s)
for i = 1, 3 do local x = i * 2 io.write(x, " ") end print()
for i = 1.0, 2.0, 0.5 do io.write(i, " ") end print()
print(pcall(function() for i = "a", 2 do end end))
print(pcall(function() for i = 1, {} do end end))
print(pcall(function() for i = 1, 2, nil do end end))
print(math.max(3, 7, 1), math.min(3, 7, 1), math.floor(-3.5), math.ceil(-3.5))
print(string.format("%d %5.1f %s %q", 7, 2.25, "x", "a\nb"))
print(2^31, 2^31 + 0.5, -2^31, 4294967296)
