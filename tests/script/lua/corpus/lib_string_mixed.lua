-- Many generated patterns and formats, run through find, match, gmatch and gsub, so that every
-- combination of items, classes, captures and repetitions is compared with the reference.

local seed = 20240517
local function rand(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % n + 1
end

local atoms = {"a", "b", ".", "%a", "%d", "%s", "%w", "%p", "%x", "%u", "%l", "[ab]", "[^a]", "[%d.]",
               "[a-c]", "x", "%%", "%.", "%b()", "%f[%w]", "%f[%s]", "(a)", "()", "(%d+)", "%1", "$", "^"}
local suffixes = {"", "", "", "*", "+", "-", "?"}
local subjects = {"", "a", "ab", "aab", "abc abc", "12.5 and 3", "(x(y)z) w", "A1 b2 C3", "  spaced  ",
                  "a.b.c", "%%", "xxaxxbxx", "hello world", "aaa", "1a2b3c", "((()))"}

local function result(...)
  local n = select("#", ...)
  local parts = {}
  for i = 1, n do parts[i] = tostring((select(i, ...))) end
  return n .. ":" .. table.concat(parts, ",")
end

local function clean(msg)
  return (tostring(msg):gsub("^[^:]*:%d+: ", ""))
end

local lines = 0
for i = 1, 400 do
  local parts = {}
  local count = rand(4)
  for j = 1, count do
    local atom = atoms[rand(#atoms)]
    local suffix = ""
    if not atom:find("^%(") and atom ~= "%1" and atom ~= "$" and atom ~= "^" and not atom:find("^%%[bf]") then
      suffix = suffixes[rand(#suffixes)]
    end
    parts[j] = atom .. suffix
  end
  local pattern = table.concat(parts)
  local subject = subjects[rand(#subjects)]
  local init = rand(5) - 2
  local ok1, r1 = pcall(function() return result(string.find(subject, pattern, init)) end)
  local ok2, r2 = pcall(function() return result(string.match(subject, pattern)) end)
  local ok3, r3 = pcall(function() return result(string.gsub(subject, pattern, "<%0>")) end)
  local ok4, r4 = pcall(function()
    local out = {}
    for a, b in string.gmatch(subject, pattern) do
      out[#out + 1] = tostring(a) .. "/" .. tostring(b)
      if #out > 50 then break end
    end
    return table.concat(out, ";")
  end)
  print(string.format("%q %q %d | %s | %s | %s | %s", pattern, subject, init,
                      ok1 and r1 or clean(r1), ok2 and r2 or clean(r2), ok3 and r3 or clean(r3),
                      ok4 and r4 or clean(r4)))
  lines = lines + 1
end
print("patterns", lines)

-- generated formats
local flags = {"", "-", "+", " ", "#", "0", "-0", "+ "}
local widths = {"", "1", "5", "12"}
local precisions = {"", ".0", ".1", ".3", ".10"}
local conversions = {"d", "i", "o", "u", "x", "X", "e", "E", "f", "g", "G", "c", "s", "q"}
local values = {0, 1, -1, 42, -42.75, 3.14159, 1e10, -1e-5, 65, 255, 2^31, 0.5}
local svalues = {"", "abc", "hello world", "a\"b\\c\n", "12"}
for i = 1, 300 do
  local conv = conversions[rand(#conversions)]
  local form = "%" .. flags[rand(#flags)] .. widths[rand(#widths)]
  if conv ~= "c" and conv ~= "q" then form = form .. precisions[rand(#precisions)] end
  if conv == "q" then form = "%" end
  form = form .. conv
  local v
  if conv == "s" or conv == "q" then v = svalues[rand(#svalues)] else v = values[rand(#values)] end
  local ok, out = pcall(string.format, "[" .. form .. "]", v)
  print(form, tostring(v), ok, ok and out or clean(out))
end
