-- Coroutines under count and line hooks: the hooks of each thread see the same instructions and
-- lines whether the coroutine is resumed by coroutine.resume, by a wrap function called or used as a
-- for iterator; errors and yields under hooks; hooks set, changed and removed between resumes.

local function gen(n)
  for i = 1, n do coroutine.yield(i, i * 2) end
  return "done"
end

-- a count hook on each coroutine (every 1, 3 and 7 instructions), resumed every way
for _, every in ipairs({1, 3, 7}) do
  local counts = {}
  local function hooked(f, ...)
    local co = coroutine.create(f)
    counts[co] = 0
    debug.sethook(co, function() counts[co] = counts[co] + 1 end, "", every)
    return co
  end
  local a = hooked(gen)
  local out = {}
  while true do
    local r = {coroutine.resume(a, 5)}
    out[#out + 1] = table.concat({tostring(r[1]), tostring(r[2]), tostring(r[3])}, ",")
    if coroutine.status(a) == "dead" then break end
  end
  print(every, "resume", counts[a], table.concat(out, " "))

  -- a wrap function called; the same coroutine's hook seen from inside via debug.gethook
  local b = hooked(function(n)
    local h, mask, count = debug.gethook()
    coroutine.yield(type(h), mask, count)
    return gen(n)
  end)
  local w = function(...) return select(2, assert(coroutine.resume(b, ...))) end
  print(every, "gethook", w(4))
  local sum = 0
  for i = 1, 4 do local x, y = w() sum = sum + (x or 0) + (y or 0) end
  print(every, "wrap", counts[b], sum, w())

  -- a wrap generator as a for iterator, its coroutine hooked by thread
  local c = coroutine.create(function() return gen(6) end)
  local cn = 0
  debug.sethook(c, function() cn = cn + 1 end, "", every)
  local it = function() local ok, i, j = coroutine.resume(c) if type(i) == "number" then return i, j end end
  local s = 0
  for i, j in it do s = s + i + j end
  print(every, "for", cn, s)
end

-- coroutine.wrap made inside a hooked coroutine: the new coroutine inherits the hook's mask and
-- count; its counts go to the function its thread has (none here: only the creator's is known)
do
  local outer = coroutine.create(function()
    local inner = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end return 0 end)
    local t = {}
    for i = 1, 4 do t[#t + 1] = inner() end
    return table.concat(t, ",")
  end)
  local n = 0
  debug.sethook(outer, function() n = n + 1 end, "", 2)
  print("inherit", coroutine.resume(outer))
  print("inherit count", n)
end

-- a line hook on a coroutine: the lines it runs, in order, across yields
do
  local lines = {}
  local co = coroutine.create(function(a)
    local x = a
    x = x + coroutine.yield(x)
    x = x * 2
    x = x + coroutine.yield(x)
    return x
  end)
  debug.sethook(co, function(event, line) lines[#lines + 1] = line end, "l")
  print("line", coroutine.resume(co, 1))
  print("line", coroutine.resume(co, 2))
  print("line", coroutine.resume(co, 3))
  local base = lines[1]
  for i = 1, #lines do lines[i] = lines[i] - base end
  print("lines", table.concat(lines, " "))
end

-- line and count hooks together, through a wrap generator in a for loop
do
  local seen, counted = {}, 0
  local co = coroutine.create(function()
    for i = 1, 3 do
      coroutine.yield(i)
    end
  end)
  debug.sethook(co, function(event, line)
    if event == "count" then counted = counted + 1 else seen[#seen + 1] = line end
  end, "l", 2)
  for i in function() local ok, v = coroutine.resume(co) return v end do end
  print("both", #seen, counted)
end

-- an error raised by the hook of a coroutine: the coroutine dies, resume gives false and the message
do
  local co = coroutine.create(function() while true do coroutine.yield() end end)
  local n = 0
  debug.sethook(co, function() n = n + 1 if n == 25 then error("hook stop") end end, "", 1)
  local r, msg
  for i = 1, 100 do
    r, msg = coroutine.resume(co)
    if not r then break end
  end
  print("hook error", r, (string.gsub(msg, "^.-:%d+: ", "")), coroutine.status(co), n)
  -- the same through a wrap function: the error reaches the caller
  local w = coroutine.wrap(function() while true do coroutine.yield() end end)
  local ok, e = pcall(function()
    local count = 0
    debug.sethook(function() count = count + 1 if count == 40 then error("wrapped stop") end end, "", 1)
    for i = 1, 100 do w() end
  end)
  debug.sethook()
  print("wrap hook error", ok, (string.gsub(e, "^.-:%d+: ", "")))
end

-- hooks set and removed on a suspended coroutine between its resumes
do
  local co = coroutine.create(function()
    local s = 0
    for i = 1, 5 do s = s + i coroutine.yield(s) end
    return s
  end)
  local n = 0
  local results = {}
  for step = 1, 6 do
    if step == 2 then debug.sethook(co, function() n = n + 1 end, "", 1) end
    if step == 4 then debug.sethook(co) end
    if step == 5 then debug.sethook(co, function() n = n + 100 end, "", 2) end
    local ok, v = coroutine.resume(co)
    results[#results + 1] = tostring(v) .. ":" .. n
  end
  print("changed", table.concat(results, " "))
end

-- a hook set by the coroutine on itself and on its resumer
do
  local main = coroutine.running() -- nil in the main thread of 5.1
  local counted = 0
  local co = coroutine.wrap(function()
    debug.sethook(function() counted = counted + 1 end, "", 1)
    coroutine.yield(1)
    debug.sethook()
    coroutine.yield(2)
    return 3
  end)
  local r = {co(), co(), co()}
  print("self", table.concat(r, ","), counted > 0, main == nil)
end

-- nested hooked coroutines, each counting its own instructions
do
  local counts = {0, 0, 0}
  local function level(d)
    if d > 3 then return 0 end
    local co = coroutine.create(function()
      local s = 0
      for i = 1, 3 do s = s + level(d + 1) + i coroutine.yield(s) end
      return s
    end)
    debug.sethook(co, function() counts[d] = counts[d] + 1 end, "", 1)
    local total = 0
    while coroutine.status(co) ~= "dead" do
      local ok, v = coroutine.resume(co)
      total = total + (v or 0)
    end
    return total
  end
  print("nested", level(1), counts[1], counts[2], counts[3])
end
