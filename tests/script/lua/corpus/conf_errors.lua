-- Error values of every type, error levels, error positions in nested calls, tracebacks through
-- xpcall, and errors raised inside error handlers.
print(type(select(2, pcall(error, {code = 1}))))
local ok, e = pcall(error, {code = 42})
print(ok, type(e), e.code)
ok, e = pcall(error, setmetatable({}, {__tostring = function() return "tostring'd" end}))
print(ok, tostring(e))
print(pcall(error, 12))
print(pcall(error, true))
print(pcall(error, nil))
print(pcall(error))
print(select(2, pcall(error, print)) == print)
print(select('#', pcall(error)))
-- levels
local function lvl0() error("msg0", 0) end
local function lvl1() error("msg1", 1) end
local function lvl2() error("msg2", 2) end
local function lvl3() error("msg3", 3) end
local function call(f) f() end
print(pcall(lvl0)) print(pcall(lvl1)) print(pcall(call, lvl2)) print(pcall(call, lvl3))
print(pcall(call, function() lvl3() end))
local function big() error("far", 50) end
print(pcall(big))
print(pcall(error, "level with number message", 1))
print(pcall(error, 42, 1))
print(pcall(function() error(42, 2) end))
-- string with position already
print(pcall(function() error("x:1: preset") end))
-- runtime errors in nested functions name the right line
local function a() local t = nil return t[1] end
local function b() return (a()) end
print(pcall(b))
-- assert
print(pcall(assert, false, "assert msg"))
print(pcall(assert, nil, {1}))
print(select('#', assert(1, 2, 3)))
print(pcall(assert, false, 42))
print(pcall(assert))
-- xpcall handler receives the error value and its results count
print(xpcall(function() error({1, 2}) end, function(e) return type(e), #e end))
print(xpcall(function() return "no error", 2 end, print))
print(xpcall(function() error("x") end, function(e) return end))
print(pcall(xpcall, function() end))
print(pcall(xpcall))
print(xpcall(error, function(e) return "h:" .. tostring(e) end))
-- error in the handler
print(xpcall(function() error("first") end, function(e) error("second") end))
print(xpcall(function() error("first") end, function(e) local x = nil return x.y end))
-- traceback of a runtime error through several functions
local function l3() local z = {} return z.a.b end
local function l2() local r = l3() return r end
local function l1() local r = l2() return r end
print(xpcall(l1, debug.traceback))
print(debug.traceback("message", 1))
print(debug.traceback())
print(debug.traceback(12))
print(debug.traceback({}) ~= nil, type(debug.traceback({})))
print(debug.traceback("lvl2", 2))
print((debug.traceback("co", 1)))
local co = coroutine.create(function() local x = nil; coroutine.yield(); x() end)
coroutine.resume(co)
print(debug.traceback(co))
print(debug.traceback(co, "with msg"))
print(coroutine.resume(co))
print(debug.traceback(co))
-- errors with non-string values in tostring and concatenation contexts
print(pcall(function() error(setmetatable({}, {__tostring = function() return "obj" end})) end))
-- error objects pass through nested pcalls unchanged
local errobj = {}
local ok2, got = pcall(function() local ok3, inner = pcall(error, errobj) error(inner) end)
print(ok2, got == errobj)
-- runtime error messages for calls
print(pcall(function() local t = {} t.x.y() end))
print(pcall(function() local t = {} t.x() end))
print(pcall(function() local t = {} t:x() end))
print(pcall(function() return nope() end))
print(pcall(function() local up = 1 return (function() return up() end)() end))
print(pcall(function() return ({})[1]() end))
print(pcall(function() return ("s")() end))
print(pcall(function() local a = {} a.b.c = 1 end))
print(pcall(function() x.y.z = 1 end))
