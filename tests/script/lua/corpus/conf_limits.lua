-- The limits of the configuration as a script meets them: Lua call depth, C call depth through
-- metamethods and pcall, stack space for unpack/string.byte results, hexadecimal numerals
-- beyond 32 bits, and very long strings through the library.
local depth = 0
local function dive() depth = depth + 1 dive() end
local ok, msg = pcall(dive)
print(ok, msg, depth)
depth = 0
local function dive2(a, b, c) depth = depth + 1 local x, y, z = a, b, c dive2(x, y, z) end
ok, msg = pcall(dive2, 1, 2, 3)
print(ok, msg, depth)
-- C depth: each __index call goes through the C boundary
local cdepth = 0
local rec = setmetatable({}, {__index = function(t, k) cdepth = cdepth + 1 return t[k] end})
ok, msg = pcall(function() return rec.x end)
print(ok, msg, cdepth)
cdepth = 0
local function viapcall() cdepth = cdepth + 1 local r, e = pcall(viapcall) if not r then error(e, 0) end end
print(pcall(viapcall))
print(cdepth)
cdepth = 0
local function viatostring() cdepth = cdepth + 1 return tostring(setmetatable({}, {__tostring = viatostring})) end
print(pcall(viatostring))
print(cdepth)
-- stack space for results
local big = {} for i = 1, 9000 do big[i] = i end
for _, n in ipairs({7990, 7996, 7997, 7998, 7999, 8000, 8001}) do
  print(n, pcall(function() return select('#', unpack(big, 1, n)) end))
end
local s = string.rep("x", 9000)
for _, n in ipairs({7990, 7997, 7998, 7999, 8000}) do
  print(n, pcall(function() return select('#', s:byte(1, n)) end))
end
print(pcall(string.char, unpack(big, 1, 300)))
-- hexadecimal numerals
print(0x7fffffff, 0x80000000, 0xffffffff, 0x100000000, 0xffffffffffff, 0x7fffffffffffffff, 0xffffffffffffffff)
print(tonumber("0x1ffffffffffffffff"), tonumber("0xFFFFFFFFFFFFFFFFFF"), "0x100000000" + 0, tonumber("0x"), tonumber("0x-1"))
print(tonumber("-0x10"), tonumber(" 0x10 "), tonumber("0x10 x"), tonumber("0x1.8"), tonumber("0x1e"))
-- long strings through the library
local long = string.rep("ab", 50000)
print(#long, #long:upper(), long:find("ba", 99990), #long:gsub("a", ""), #string.format("%s%s", long, long))
print(#table.concat({long, long, long}, ","), #long:rep(3), long:sub(-3), #long:reverse())
print(#string.format("%q", long), select(2, long:gsub("ab", "%0")))
local parts = {} for i = 1, 10000 do parts[i] = tostring(i) end
local joined = table.concat(parts)
print(#joined, joined:sub(1, 20), joined:sub(-10))
