-- debug.getinfo with a stack level and an option string starting with '>' (which means "the
-- function is on the stack top" and only makes sense with a function argument). The reference
-- interpreter here takes whatever value lies on its stack top for a function: it crashes for
-- "S" and "L", and for "f" hands the script a fake function. A script must not be able to
-- corrupt or crash the engine, so such an option string is refused like any invalid option.
print(pcall(debug.getinfo, 1, ">S"))
print(pcall(debug.getinfo, 1, ">L"))
print(pcall(debug.getinfo, 1, ">fu"))
print(pcall(debug.getinfo, 0, ">"))
local co = coroutine.create(function() coroutine.yield() end)
coroutine.resume(co)
print(pcall(debug.getinfo, co, 0, ">Sl"))
-- the forms that were already refused, and normal use afterwards
print(pcall(debug.getinfo, print, ">S"))
print(pcall(debug.getinfo, 1, "S>"))
print(debug.getinfo(print, "S").what, debug.getinfo(1, "l").currentline, debug.getinfo(co, 1, "S").what)
print("still running")
