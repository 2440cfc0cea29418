-- Integer arguments at the very ends of the 32-bit range where a library loop or an offset would
-- step past them (run it under the sanitizer build to see signed overflow): unpack's last index,
-- os.time fields, traceback levels, and their neighbours.
local M, m = 2^31 - 1, -2^31
print(pcall(unpack, {}, M, M))
print(pcall(unpack, {[M] = "last"}, M - 1, M))
print(pcall(unpack, {}, m, m))
print(pcall(unpack, {[m] = "first", [m + 1] = "second"}, m, m + 1))
print(pcall(os.time, {year = 2000, month = m, day = 1}))
print(pcall(os.time, {year = m, month = 1, day = 1}))
print(pcall(os.time, {year = 2000, month = 1, day = m, hour = m, min = m, sec = m}))
print(pcall(debug.traceback, "x", M))
print(pcall(debug.traceback, "x", M - 1))
print(pcall(table.concat, {[M] = "a"}, ",", M, M))
print(pcall(table.concat, {[M - 1] = "a", [M] = "b"}, ",", M - 1, M))
print(pcall(string.byte, "abc", M, M))
print(pcall(string.sub, "abc", M, M))
print(pcall(select, M, 1))
print(pcall(string.find, "abc", "", M))
print(pcall(table.remove, {[M] = 1}, M))
