-- A count hook sees the script's instructions only: a long pattern match inside one library call
-- adds no count events, whichever function drives the matcher.
local s = ('a'):rep(150)
local function events(f)
  local n = 0
  debug.sethook(function() n = n + 1 end, "", 1)
  local a, b = f()
  debug.sethook()
  return n, a, b
end
print(events(function() return s:find('.-.-.-b') end))
print(events(function() return s:find('b') end))
print(events(function() return s:match('(.-)(.-)a$') end))
print(events(function() return (s .. 'b'):gsub('a-a-a-b', 'x') end))
print(events(function() for m in s:gmatch('.-.-.-b') do end return 1 end))
print(events(function() return s:find('(a*)(a*)(a*)%1%2%3b') end))
