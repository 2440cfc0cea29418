-- Table traversal order, deletions during traversal, string ordering and special number keys.
local seed = 12345
local function rnd(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n end
for round = 1, 20 do
  local t = {}
  for i = 1, 50 + rnd(200) do
    local r = rnd(6)
    local k
    if r == 0 then k = rnd(100) elseif r == 1 then k = "k" .. rnd(300) elseif r == 2 then k = rnd(1000) / 4
    elseif r == 3 then k = -rnd(50) elseif r == 4 then k = (rnd(2) == 0) else k = string.rep("x", rnd(40)) end
    if rnd(5) == 0 then t[k] = nil else t[k] = i end
  end
  local out = {}
  for k, v in pairs(t) do out[#out + 1] = tostring(k) .. "=" .. v end
  print(#t, table.concat(out, " "))
  -- deletion while traversing
  for k in pairs(t) do if type(k) == "number" then t[k] = nil end end
  local n = 0 for k in pairs(t) do n = n + 1 end
  print(n, next(t) ~= nil)
end
local s1, s2 = "a\0b", "a\0c"
print(s1 < s2, s2 < s1, "a" < "a\0", "" < "\0", "Z" < "a", "abc" < "abd", "ab" < "abc")
local t = {} t[0] = "zero" print(t[-0], t[0.0])
local big = {} for i = 1, 300 do big[i * 3] = i end for i = 1, 300, 2 do big[i * 3] = nil end
local c = 0 for k, v in pairs(big) do c = c + k end print(c, #big >= 0)
