-- The C-call limit: the 200th nested C call raises "C stack overflow"; calls that go on deeper
-- inside the error handler are not refused until the hard limit, which ends the protected call
-- with "error in error handling".
local depth = 0
local mt = {}
mt.__index = function(t, k) depth = depth + 1 return t[k] end
local obj = setmetatable({}, mt)
print(pcall(function() return obj.x end), depth)
depth = 0
local handlerdepth, maxseen = 0, 0
local function handler(m)
  handlerdepth = handlerdepth + 1
  if handlerdepth > maxseen then maxseen = handlerdepth end
  if handlerdepth < 40 then return tostring(setmetatable({}, {__tostring = function() return handler(m) end})) end
  return "handled: " .. tostring(m)
end
print(xpcall(function() return obj.x end, handler))
print(depth, maxseen)
-- a handler that stays shallow just reports the overflow
depth = 0
print(xpcall(function() return obj.x end, function(m) return "shallow: " .. m end))
-- after all that the state is usable again at normal depth
depth = 0
local t = setmetatable({}, {__index = function(_, k) depth = depth + 1 if depth < 150 then return obj2[k] end return "bottom" end})
obj2 = t
print(t.key, depth)
