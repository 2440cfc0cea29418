-- string.dump and loading precompiled chunks back with loadstring.

local function roundTrip(f)
  local chunk = string.dump(f)
  local g = assert(loadstring(chunk))
  return g, chunk
end

local function strings()
  local greeting = "hello"
  local t = {name = "dumped", ["key with spaces"] = "v", [1] = "first"}
  return greeting .. ", " .. t.name .. " " .. t["key with spaces"] .. " " .. t[1]
end
local g, chunk = roundTrip(strings)
print(g(), chunk:sub(1, 4) == "\27Lua", chunk:byte(5), type(chunk))

local function numbers(a, b)
  local c = a * 2.5 + b - 1e10 / 3
  if c > 0 then return true, nil, c, -0.125, 2^40 end
  return false
end
g = roundTrip(numbers)
print(g(1e10, 7))
print(g(-1e10, 0))

local function loops(n)
  local acc = {}
  for i = 1, n do
    acc[#acc + 1] = string.format("%d:%s", i, i % 2 == 0 and "even" or "odd")
  end
  for k, v in ipairs({"x", "y"}) do acc[#acc + 1] = k .. v end
  return table.concat(acc, ",")
end
print(roundTrip(loops)(5))

local function nested()
  local function inner(x) return "inner " .. x end
  local count = 0
  local function counter() count = count + 1; return count end
  counter()
  return inner("call"), counter(), (function(...) return select("#", ...) end)(1, 2, 3)
end
print(roundTrip(nested)())

-- upvalues of a dumped function start out as nil
local captured = "outer"
local function usesUpvalue() return captured end
g = roundTrip(usesUpvalue)
print(usesUpvalue(), g())

-- varargs, the main chunk, and dumping twice
local function varargs(...) return select("#", ...), ... end
print(roundTrip(varargs)("a", nil, "c"))
local main = assert(loadstring("local a, b = ... return 'main chunk', a, b"))
print(roundTrip(main)(1, 2))
local twice = roundTrip(roundTrip(strings))
print(twice())
print(string.dump(strings) == string.dump(strings))

-- precompiled files load through loadfile and dofile
local file = os.tmpname()
local out = assert(io.open(file, "wb"))
out:write(string.dump(function(...) return "from a precompiled file", select("#", ...) end))
out:close()
print(assert(loadfile(file))(1, 2))
print(dofile(file))
os.remove(file)

-- errors and line information survive the round trip
local function fails() local x = nil; return x.field end
local ok, msg = pcall(roundTrip(fails))
print(ok, (msg:gsub("^.-:(%d+):", "LINE %1:")))
print(pcall(string.dump, print))
print(pcall(string.dump))
print(loadstring("\27Lua garbage"))
print(loadstring(string.dump(strings):sub(1, 20)))
