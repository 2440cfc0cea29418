-- Behaviour where release 5.1.4 had published bugs that this engine has fixed (as the
-- reference interpreter here has): boolean expressions with constants, negated constants,
-- recursive coroutines, __newindex chains that rehash, unpack's index overflow, debug.getfenv
-- without an argument, and closing the standard files.
print(((1 or false) and true) or false)
print(((nil and false) or true) and false)
local x, y = 1, nil
print((x or false) and true or false, (y and true) or false, not (x and nil))
print(pcall(loadstring("return -nil")))
print(pcall(loadstring("return -true")))
print(pcall(loadstring("return -false")))
print(pcall(loadstring("return -(nil)")))
print(pcall(loadstring("local a = -'2' return a")))
print(pcall(loadstring("return - - 2, -(-2), - -'3'")))
-- recursive coroutines stop with an error instead of exhausting the C stack
local rec
rec = function(self) coroutine.wrap(self)(self) end
local ok, err = pcall(rec, rec)
print(ok, #err, (err:gsub("^.*: ", "")))
-- __newindex of a table that is itself the table being filled
local grandparent = {}
local seen = 0
grandparent.__newindex = function(s, k, v) seen = seen + 1 end
local parent = {}
parent.__newindex = parent
setmetatable(parent, grandparent)
local child = setmetatable({}, parent)
child.foo = 10
print(seen, rawget(child, "foo"), rawget(parent, "foo"))
local grow = setmetatable({}, {__newindex = function(t, k, v) for i = 1, 100 do rawset(t, "k" .. i, i) end rawset(t, k, v) end})
grow.first = 1
print(grow.first, grow.k100)
-- unpack with extreme bounds
print(pcall(unpack, {}, 2^31 - 1, 2^31 - 1))
print(pcall(unpack, {}, 1, 0))
print(pcall(unpack, {}, 2^31 - 1, 2^31 - 2))
-- debug.getfenv needs an argument
print(pcall(debug.getfenv))
-- the standard files cannot be closed
print(io.stdout:close())
print(pcall(io.close))
print(io.stderr:close())
io.write("stdout still works\n")
-- string.format with huge widths and precisions is refused, not overflowed
print(pcall(string.format, "%99.99f", 1))
print(pcall(string.format, "%100d", 1))
print(#string.format("%99.99f", 1e300))
-- tostring of a table with a __tostring returning a non-string goes through unchanged in 5.1
print(pcall(tostring, setmetatable({}, {__tostring = function() return 42 end})))
-- error in __gc during a collection step is reported by the step that ran it
do local u = newproxy(true) getmetatable(u).__gc = function() error("gc err") end end
print(pcall(collectgarbage))
