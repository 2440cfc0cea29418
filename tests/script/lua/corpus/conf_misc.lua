-- Assorted corners: print using the global tostring, number literals, NaN and infinity text,
-- string keys versus number keys, long similar strings as keys, pairs order of string and
-- number keys, big constructors, many constants, long concatenations, and C stack overflow.
local realtostring = tostring
tostring = function(v) return "<" .. realtostring(v) .. ">" end
print(1, "a", nil)
tostring = realtostring
local okp, msgp = pcall(function() tostring = nil print(1) end)
tostring = realtostring
print(okp, msgp)
print(0xff, 0XA, 0x7fffffff, 0xffffffff, 0x100000000, 1e309, -1e309, .5, 3., 1E2, 0x10 + 0)
print(0/0 ~= 0/0, tostring(1/0), tostring(-1/0), math.huge == 1/0)
local nan = 0/0
local t = {}
print(pcall(function() t[nan] = 1 end), t[nan], rawget(t, nan))
t[1] = "num" t["1"] = "str" t[1.0] = "float" t[-0] = "negzero" t[0] = "zero"
print(t[1], t["1"], t[0], t[-0])
t[2^53] = "big" print(t[2^53], t[2^53 + 1], t[2^53 - 1])
-- long strings that differ in only one byte are different keys
local a = string.rep("x", 100) .. "a" .. string.rep("y", 100)
local b = string.rep("x", 100) .. "b" .. string.rep("y", 100)
local keys = {[a] = 1, [b] = 2}
print(keys[a], keys[b], a == b, #a, keys[string.rep("x", 100) .. "a" .. string.rep("y", 100)])
local many = {}
for i = 1, 64 do many[string.rep("k", 40) .. string.char(32 + i) .. string.rep("k", 40)] = i end
local sum = 0 for k, v in pairs(many) do sum = sum + v end print(sum)
-- pairs order for keys whose hash is deterministic
local ord = {alpha = 1, beta = 2, gamma = 3, delta = 4, epsilon = 5, [1] = 1, [2] = 2, [10] = 10, [2.5] = 1, [true] = 1, [false] = 0}
local o = {} for k in pairs(ord) do o[#o + 1] = tostring(k) end print(table.concat(o, " "))
local u = {} for i = 1, 40 do u["key" .. i] = i end
o = {} for k in pairs(u) do o[#o + 1] = k end print(table.concat(o, " "))
for i = 1, 40, 3 do u["key" .. i] = nil end
for i = 41, 45 do u["key" .. i] = i end
o = {} for k in pairs(u) do o[#o + 1] = k end print(table.concat(o, " "))
local w = {} for i = 1, 30 do w[i * 3.5] = i w[-i] = i end
o = {} for k in pairs(w) do o[#o + 1] = k end print(table.concat(o, " "))
local mixed = {1, 2, 3, nil, 5, [7] = 7, [100] = 1, x = 1}
o = {} for k in pairs(mixed) do o[#o + 1] = tostring(k) end print(table.concat(o, " "))
local grown = {} for i = 1, 10 do grown[i] = i end grown.x = 1 grown[20] = 1 for i = 11, 17 do grown[i] = i end
o = {} for k in pairs(grown) do o[#o + 1] = tostring(k) end print(table.concat(o, " "), #grown)
-- a constructor with more than one flush of items and a trailing call
function three() return "x", "y", "z" end
local src = {"return {"}
for i = 1, 600 do src[#src + 1] = i .. "," end
src[#src + 1] = "three()}"
local big = loadstring(table.concat(src))()
print(#big, big[1], big[50], big[51], big[600], big[601], big[603])
-- more than 256 constants in a function
src = {"local t = {} "}
for i = 1, 300 do src[#src + 1] = "t[" .. i .. "] = 'c" .. i .. "' " end
src[#src + 1] = "return t"
local ct = loadstring(table.concat(src))()
print(#ct, ct[1], ct[256], ct[257], ct[300])
src = {"local x = 0 "}
for i = 1, 300 do src[#src + 1] = "x = x + " .. (i + 0.5) .. " " end
src[#src + 1] = "return x"
print(loadstring(table.concat(src))())
-- a long concatenation chain
src = {"return ''"}
for i = 1, 150 do src[#src + 1] = " .. " .. i end
print(#loadstring(table.concat(src))())
local function localsConcat(n)
  local parts = {} for i = 1, n do parts[i] = "v" .. i end
  return "local " .. table.concat(parts, ", ") .. " = " .. table.concat(parts, ", "):gsub("v", "") .. " return " .. table.concat(parts, " .. ")
end
print(#loadstring(localsConcat(100))())
print(select(2, loadstring(localsConcat(150))))
print(select(2, loadstring(localsConcat(125))), select(2, loadstring(localsConcat(124))))
-- C stack overflow through metamethods and through pcall recursion
local rec = setmetatable({}, {})
getmetatable(rec).__index = function(t, k) return t[k] end
local ok, msg = pcall(function() return rec.x end)
print(ok, msg)
local function pr() return pcall(pr) end
print(pr())
local deepstr = setmetatable({}, {__tostring = function(s) return tostring(s) end})
ok, msg = pcall(tostring, deepstr)
print(ok, msg)
-- deep nesting in the parser
print(loadstring("return " .. string.rep("(", 198) .. "1" .. string.rep(")", 198)))
print(loadstring("return " .. string.rep("(", 300) .. "1" .. string.rep(")", 300)))
print(loadstring(string.rep("do ", 199) .. string.rep("end ", 199)) ~= nil)
print(loadstring(string.rep("do ", 250) .. string.rep("end ", 250)))
print(loadstring("x = " .. string.rep("{", 300) .. string.rep("}", 300)))
-- 200 locals and 60 upvalues
local lsrc = {} for i = 1, 200 do lsrc[i] = "local l" .. i .. " = " .. i end
print(loadstring(table.concat(lsrc, "\n")) ~= nil)
lsrc[201] = "local l201 = 1"
print(loadstring(table.concat(lsrc, "\n")))
local usrc = {} for i = 1, 61 do usrc[i] = "local u" .. i .. " = " .. i end
local body = {} for i = 1, 61 do body[i] = "u" .. i end
print(loadstring(table.concat(usrc, "\n") .. "\nreturn function() return " .. table.concat(body, " + ") .. " end"))
print(loadstring(table.concat(usrc, "\n", 1, 60) .. "\nreturn function() return " .. table.concat(body, " + ", 1, 60) .. " end")()())
-- line endings: CR, CRLF and LFCR count one line each
local crlf = loadstring("local x = 1\r\nlocal y = nil\r\nreturn y.z")
print(pcall(crlf))
local cr = loadstring("local x = 1\rlocal y = nil\rreturn y.z")
print(pcall(cr))
local lfcr = loadstring("local x = 1\n\rlocal y = nil\n\rreturn y.z")
print(pcall(lfcr))
print(#loadstring("return [[a\r\nb]]")(), #loadstring("return [[a\n\rb]]")(), #loadstring("return [[a\n\nb]]")(), #loadstring("return 'a\\\r\nb'")())
-- modulo with infinities
print(5 % math.huge, -5 % math.huge, math.huge % 5, 5 % -math.huge)
print(2^53 == 2^53 + 1, 2^53 + 2, -2^63 == -2^63 - 1024)
-- os.exit is the last word
io.write("before exit\n")
os.exit(3)
print("never printed")
