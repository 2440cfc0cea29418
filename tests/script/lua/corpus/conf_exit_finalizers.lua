-- os.exit ends the process at once: the state is not closed, so pending finalizers never run,
-- while buffered output written with print and io.write still comes out in order.
local u = newproxy(true)
getmetatable(u).__gc = function() print("finalizer must not run") end
io.write("written ") print("printed")
io.stdout:write("through stdout ", 1, "\n")
os.exit(5)
