-- Coroutine switching: generators, a producer/filter/consumer pipeline and a round-robin scheduler.
local function range(n)
  return coroutine.wrap(function() for i = 1, n do coroutine.yield(i) end end)
end
local sum = 0
for i in range(2000000) do sum = sum + i end

local function producer(n)
  return coroutine.create(function() for i = 1, n do coroutine.yield(i * 3) end end)
end
local function filter(src)
  return coroutine.create(function()
    while true do
      local ok, v = coroutine.resume(src)
      if not v then return end
      if v % 2 == 0 then coroutine.yield(v) end
    end
  end)
end
local f = filter(producer(1000000))
local kept, total = 0, 0
while true do
  local ok, v = coroutine.resume(f)
  if not v then break end
  kept = kept + 1
  total = total + v
end

local tasks = {}
local ticks = 0
for t = 1, 50 do
  tasks[t] = coroutine.create(function(steps)
    for s = 1, steps do ticks = ticks + 1 coroutine.yield() end
  end)
end
local alive = #tasks
local first = true
while alive > 0 do
  alive = 0
  for t = 1, #tasks do
    local co = tasks[t]
    if coroutine.status(co) ~= "dead" then
      coroutine.resume(co, 20000 + t)
      alive = alive + 1
    end
  end
end
print(sum, kept, total, ticks)
