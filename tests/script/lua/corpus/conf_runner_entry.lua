-- The runner's own entry function can be reached from the main chunk; calling it is an ordinary error.
local entry = debug.getinfo(2, "f")
print(entry ~= nil and type(entry.func))
print(pcall(entry.func))
print(pcall(entry.func, 42))
local _, record = debug.getlocal(2, 1)
print(pcall(entry.func, record))
-- And getinfo with a stack level never takes '>' options.
print(pcall(debug.getinfo, 1, ">S"))
