-- A count hook (as the game's interpreters always have one) over Lua calls, C calls, tail calls and
-- returns: it fires after the same instructions as in the reference, and a call or return hook set
-- or cleared from inside a C function, with the count hook on, reports the same events.
local fired = {}
local function where()
  local info = debug.getinfo(3, "Sl")
  return (info.short_src or "?") .. ":" .. tostring(info.currentline)
end
local function add(a, b) return a + b end
local function tail(n) if n == 0 then return "done" end return tail(n - 1) end
local function work()
  local s = 0
  for i = 1, 30 do
    s = add(s, i)
    s = s + math.floor(i / 3)
    if i % 10 == 0 then s = s + #tostring(s) end
  end
  return s, tail(12), select("#", string.byte("abc", 1, 3))
end
debug.sethook(function(ev) fired[#fired + 1] = ev .. "@" .. where() end, "", 7)
local a, b, c = work()
debug.sethook()
print(a, b, c, #fired)
print(table.concat(fired, " "))
fired = {}
local function calls(ev) fired[#fired + 1] = ev .. ":" .. tostring(debug.getinfo(2, "n").name) end
local function inner() debug.sethook(calls, "cr", 5) return add(1, 2) end
local function outer() local x = inner() return x + add(3, 4) end
print(outer())
debug.sethook()
print(table.concat(fired, " "))
