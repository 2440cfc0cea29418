-- Tail calls: deep tail recursion does not overflow, tail calls of C functions and of callable
-- tables, and what tracebacks show for frames a tail call replaced.
local function loop(n, acc) if n == 0 then return acc end return loop(n - 1, acc + 1) end
print(loop(100000, 0))
local function even(n) if n == 0 then return true end return odd(n - 1) end
function odd(n) if n == 0 then return false end return even(n - 1) end
print(even(50001))
local function tc() return select('#', 1, 2, 3) end
print(tc())
local callable = setmetatable({}, {__call = function(self, a, b) return "called", a, b end})
local function tcall(x) return callable(x, "second") end
print(tcall("first"))
local function notail(n) if n == 0 then return 0 end return (notail(n - 1)) end
print(pcall(notail, 100))
-- a non-tail deep recursion overflows with the standard message
local function deep(n) return 1 + deep(n + 1) end
local ok, msg = pcall(deep, 1)
print(ok, (string.gsub(msg, "^.-:%d+: ", "")))
-- tracebacks keep the tail call marker
local function inner() return debug.traceback("tb", 1) end
local function middle() return inner() end
local tb = middle()
print((tb:gsub("\n[^\n]*%[C%][^\n]*", "")))
local function errinner() error("from inner") end
local function errmid() return errinner() end
print(pcall(errmid))
print(select(2, xpcall(errmid, debug.traceback)))
-- debug.getinfo on a tail-called function
local function who() local info = debug.getinfo(2, "Sl") return info and info.what, info and info.short_src end
local function viaTail() return who() end
print(viaTail())
local function whatAmI() return debug.getinfo(1, "n").name end
local function tailer() return whatAmI() end
print(tailer(), (whatAmI()))
-- tail call through pcall argument adjustment
local function ret(...) return ... end
local function tret(...) return ret(...) end
print(tret(1, nil, 3))
print(select('#', tret(nil, nil)))
-- a method tail call
local obj = {v = 7}
function obj:get() return self.v end
function obj:tget() return self:get() end
print(obj:tget())
-- return f() inside a vararg function with fixed arguments
local function va(a, ...) return select('#', ...) end
local function tva(...) return va(...) end
print(tva(), tva(1), tva(1, 2, 3))
