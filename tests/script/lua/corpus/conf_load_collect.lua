-- Chunks loaded one byte per reader call, with a collection (full, or one step) before every byte
-- and some garbage made in between: what the compiler and the chunk loader are building must
-- survive, and the results must be those of the same chunk loaded in one piece.

local function byteReader(s, how)
  local i = 0
  return function()
    collectgarbage(how)
    local junk = {}
    for k = 1, 8 do junk[k] = {k, tostring(k) .. "-" .. i} end
    i = i + 1
    if i > #s then return nil end
    return s:sub(i, i)
  end
end

local function show(...)
  local out = {}
  for i = 1, select("#", ...) do out[#out + 1] = tostring((select(i, ...))) end
  return table.concat(out, " | ")
end

local function nested()
  local function outer(a)
    local function middle(b)
      return function(c) return a * 100 + b * 10 + c, "inner" end
    end
    return middle
  end
  return outer(1)(2)(3)
end

local function withStrings()
  local t = {"alpha", "beta", "gamma"}
  local s = table.concat(t, "+") .. [[ and a long one]]
  return s, #s, ("ab"):rep(3), string.format("%s=%d", "n", 42)
end

local cases = {
  {"nested functions", [[
local function a(x)
  local function b(y)
    return function(z) return x + y + z, debug.getinfo(1, "S").linedefined end
  end
  return b
end
return a(1)(20)(300)]]},
  {"string constants", [[
local s = 'alpha' .. "beta" .. 'gamma\n\t\065\0end'
return s:gsub("%z", "<0>"), #s, ('x'):rep(3), "a somewhat longer string constant that is not short"]]},
  {"table constructor", [[
local t = {1, 2, 3, x = 'ex', ['y z'] = 'why', {4, 5, {6}}, [10] = 'ten', 7, f = function() return 'eff' end}
return t[1] + t[3], t.x, t['y z'], t[4][3][1], t[10], t[5], t.f(), #t]]},
  {"locals and globals", [[
local a, b = 10, 20
g_one = a + b
local c = g_one * 2
g_two, g_three = 'two', {three = 3}
local function d(...) local e = select('#', ...) return e + c end
return a, b, c, g_one, g_two, g_three.three, d(1, 2, 3)]]},
  {"long strings", "local s = [==[\nfirst line\n]] still inside ]=] too\nlast]==] -- [[ a comment\n"
    .. "--[==[ a long\ncomment ]==] return s, #s, [[\n]], [=[]=]"},
  {"syntax error", "local x = 1\nlocal y = = 2\n"},
  {"dumped nested functions", string.dump(nested)},
  {"dumped strings", string.dump(withStrings)},
  {"named chunk", "local v = ... return debug.getinfo(1, 'S').source, v, pcall(error, 'raised', 1)\n", "=named chunk"},
}

for _, how in ipairs({"collect", "step"}) do
  print("-- " .. how)
  for _, case in ipairs(cases) do
    local name, text, chunkname = case[1], case[2], case[3]
    local f, err = load(byteReader(text, how), chunkname)
    if f then
      local whole = assert(loadstring(text, chunkname or "=(load)"))
      print(name, show(pcall(f, "arg")))
      print(name, "same as loaded whole:", show(pcall(whole, "arg")) == show(pcall(f, "arg")),
            string.dump(f) == string.dump(whole))
    else
      print(name, "error:", err)
    end
  end
end

-- The collector keeps running while a reader makes garbage: memory stays bounded.
local calls = 0
local peak = 0
local source = "local x = 0\n" .. ("x = x + 1\n"):rep(300) .. "return x"
local pos = 0
local f = load(function()
  calls = calls + 1
  local waste = {}
  for k = 1, 200 do waste[k] = {k} end
  waste = nil
  local kb = collectgarbage("count")
  if kb > peak then peak = kb end
  pos = pos + 1
  if pos > #source then return nil end
  return source:sub(pos, pos)
end)
print("garbage-making reader", f(), calls > 3000, peak < 4096)

-- Loads nest: before each byte of its own chunk, a reader loads another chunk byte by byte.
local outerText, outerPos, innerSum = "return 'outer', ...", 0, 0
local g = load(function()
  local h = assert(load(byteReader("local t = {'in', 'ner'} return #table.concat(t)", "step")))
  innerSum = innerSum + h()
  outerPos = outerPos + 1
  if outerPos > #outerText then return nil end
  return outerText:sub(outerPos, outerPos)
end)
print("nested loads", g("arg"), innerSum)
