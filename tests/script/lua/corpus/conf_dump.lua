-- Functions dumped and loaded back keep their behaviour and their debug information: error
-- positions, local and upvalue names, nested functions, varargs, and big constant tables.
local function thrower(x)
  local localname = x
  if x > 1 then
    return localname.field
  end
  return function(...) return select('#', ...), x end
end
local re = loadstring(string.dump(thrower))
print(pcall(re, 5))
print(type(select(2, pcall(re, 1))))
local inner = re(1)
print(pcall(inner, 1, 2, 3))
print(debug.getinfo(re, "S").source, debug.getinfo(re, "S").linedefined, debug.getinfo(re, "S").lastlinedefined)
print(pcall(debug.getlocal, re, 1))
print(debug.getupvalue(inner, 1))
local function traced() error("traced error") end
local tr = loadstring(string.dump(traced))
print(select(2, xpcall(tr, debug.traceback)))
-- upvalues become nil after loading; the function is still callable
local up = 10
local function useup() return up end
local reup = loadstring(string.dump(useup))
print(pcall(reup), debug.getupvalue(reup, 1))
-- big and varied constants
local src = {"return function() local t = {"}
for i = 1, 300 do src[#src + 1] = string.format("%q, %s, ", "s" .. i, i + 0.25) end
src[#src + 1] = "true, false, nil} return t end"
local maker = loadstring(table.concat(src))()
local back = loadstring(string.dump(maker))
local t = back()
print(#t, t[1], t[2], t[599], t[600], t[601], t[602])
-- dumping a loaded chunk's main function, and the dump of a dump
local chunk = loadstring("local a, b = ... return (a or 0) * 2, b", "=named chunk")
local twice = loadstring(string.dump(loadstring(string.dump(chunk))))
print(twice(21, "x"))
print(pcall(loadstring(string.dump(loadstring("error('in chunk')", "=named chunk")))))
print(string.dump(chunk) == string.dump(chunk), #string.dump(chunk) == #string.dump(twice))
print(pcall(string.dump))
print(pcall(string.dump, 1))
print(pcall(string.dump, coroutine.wrap(function() end)))
-- a truncated or corrupted dump is refused with a message, never run
local bin = string.dump(thrower)
for _, cut in ipairs({1, 5, 12, 13, 20, -2}) do
  local f, err = loadstring(bin:sub(1, cut), "=cut")
  print(cut < 0 and "all but the last byte" or cut, type(f), err)
end
