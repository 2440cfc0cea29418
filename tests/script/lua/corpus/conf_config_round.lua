-- Library arguments read as integers round to the nearest integer (ties to even) in this engine;
-- a stock interpreter truncates. Arguments read as plain numbers and cast inside the library
-- (string.format's %d and %c, os.date's time) truncate in both.
local now = os.time({year = 2024, month = 6, day = 15, hour = 10, min = 30, sec = 5})
print(os.time({year = 2024, month = 6, day = 15, hour = 10, min = 30, sec = 5.9}) - now)
print(os.time({year = 2024, month = 6, day = 15, hour = 10, min = 30, sec = 5.5}) - now)
print(os.time({year = 2024, month = 6, day = 15, hour = 10, min = 30, sec = 6.5}) - now)
print(os.time({year = 2024, month = 6, day = 15.7, hour = 10, min = 30, sec = 5}) - now)
print(string.format("%d %d %d %d", 3.7, -3.7, 0.5, 1.5), string.format("%c%c", 65.9, 66.2))
print(os.date("!%H:%M:%S", 3599.9))
print(math.ldexp(1, 2.5), math.ldexp(1, 3.5), math.ldexp(1, 2.6))
print(table.concat({"a", "b", "c", "d"}, "", 1, 2.5), table.concat({"a", "b", "c", "d"}, "", 1.5, 3.5))
print(("abcdef"):sub(-2.5), ("abcdef"):byte(2.5, 3.5))
print(string.rep("ab", 1.5), string.rep("ab", 0.5), string.rep("ab", 0.6))
print(select("#", unpack({1, 2, 3, 4}, 1, 3.5)), select(2.5, "a", "b", "c", "d"))
local t = {"x", "y", "z"}
print(table.remove(t, 1.5), table.concat(t, ","))
print(("hello"):find("l", 3.5), ("hello"):find("l", 2.5))
math.randomseed(1)
local ok = true
for i = 1, 200 do local r = math.random(1.5) if r < 1 or r > 2 then ok = false end end
print(ok)
print(string.format("%5.1f", 2.25), tostring(0.5 + 0.5))
