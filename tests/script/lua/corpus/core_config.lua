-- Where the build configuration differs from a stock interpreter: number-to-integer conversions
-- round to the nearest integer (ties to even) and the host integer type has 32 bits.
print(("abcdef"):sub(2.5), ("abcdef"):sub(3.5), ("abcdef"):sub(1, 2.5), ("abcdef"):sub(1, 2.6))
print(string.rep("x", 2.5), string.rep("x", 3.5), string.rep("x", 2.4), string.rep("x", 2.6))
print(string.char(65.5, 66.5, 67.4), ("xyz"):byte(1.5), ("xyz"):byte(-1.5))
print(select(1.5, "a", "b", "c"))
print(select(-1.5, "a", "b", "c"))
print(unpack({1, 2, 3, 4}, 1.5, 2.5))
local t = {}
table.insert(t, 1) table.insert(t, 2)
table.insert(t, 1.5, "mid")
print(table.concat(t, ","))
print(("abc"):sub(2^31), ("abc"):sub(-2^31), ("abc"):sub(2^40), #("abc"):sub(1, 2^40))
print(math.floor(2.5), math.ceil(2.5), 2.5 % 1)
print(string.format("%d %d %d", 2.5, 3.5, -2.5))
print(tostring(2^31), tostring(-2^31 - 1), 4294967295, 2^53 + 1)
