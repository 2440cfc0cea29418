-- Coroutines: status in every state, wrap and its error propagation, values through resume and
-- yield, yielding across pcall and metamethods (refused in 5.1), and resuming dead or running ones.
local co
co = coroutine.create(function(a, b)
  print("start", a, b, coroutine.status(co), coroutine.running() == co)
  local c, d = coroutine.yield(a + b)
  print("resumed with", c, d)
  local e = coroutine.yield()
  print("again", e)
  return "ret1", "ret2"
end)
print(coroutine.status(co))
print(coroutine.resume(co, 1, 2))
print(coroutine.status(co))
print(coroutine.resume(co, "x", "y"))
print(coroutine.resume(co))
print(coroutine.status(co))
print(coroutine.resume(co))
print(coroutine.resume(co, 1))
print(coroutine.running())
-- status normal: a coroutine that resumed another
local outer
outer = coroutine.create(function()
  local inner = coroutine.create(function() return coroutine.status(outer) end)
  return coroutine.resume(inner)
end)
print(coroutine.resume(outer))
-- resuming a running coroutine
local selfco
selfco = coroutine.create(function() return coroutine.resume(selfco) end)
print(coroutine.resume(selfco))
-- errors inside a coroutine leave it dead
local bad = coroutine.create(function() local x = nil return x.y end)
print(coroutine.resume(bad))
print(coroutine.status(bad), coroutine.resume(bad))
local errtab = coroutine.create(function() error({code = 7}) end)
local ok, e = coroutine.resume(errtab) print(ok, type(e), e.code)
-- wrap
local gen = coroutine.wrap(function(n) for i = 1, n do coroutine.yield(i) end return "done" end)
print(gen(3), gen(), gen(), gen())
print(pcall(gen))
local werr = coroutine.wrap(function() error("wrapped error") end)
print(pcall(werr))
local werr2 = coroutine.wrap(function() error({}) end)
print(type(select(2, pcall(werr2))))
local werr3 = coroutine.wrap(function() error("lvl0", 0) end)
print(pcall(werr3))
local werr4 = coroutine.wrap(function() local t = nil return t.x end)
print(pcall(werr4))
-- yield from the main thread
print(pcall(coroutine.yield, 1))
-- yield across pcall
local across = coroutine.create(function()
  local ok2, msg = pcall(function() coroutine.yield("inside pcall") end)
  return "after", ok2, msg
end)
print(coroutine.resume(across))
print(coroutine.status(across))
-- yield inside a metamethod
local mm = setmetatable({}, {__index = function() coroutine.yield("from index") return 1 end,
                             __add = function() coroutine.yield("from add") return 2 end,
                             __lt = function() coroutine.yield("from lt") return true end,
                             __concat = function() coroutine.yield("from concat") return "c" end,
                             __call = function() coroutine.yield("from call") return "called" end})
for _, f in ipairs({function() return mm.x end, function() return mm + 1 end,
                    function() return mm < mm end, function() return mm .. "s" end,
                    function() return mm() end}) do
  local c2 = coroutine.create(f)
  print(coroutine.resume(c2))
  print(coroutine.resume(c2))
end
-- yield inside table.sort's comparator and string.gsub's function
local sorter = coroutine.create(function() table.sort({3, 2, 1}, function(a, b) coroutine.yield() return a < b end) end)
print(coroutine.resume(sorter))
local gsubber = coroutine.create(function() return (string.gsub("ab", ".", function(c) coroutine.yield(c) end)) end)
print(coroutine.resume(gsubber))
-- yield through an iterator of a generic for: 5.1 calls the iterator from the VM as a C-call
-- boundary, so this is refused too
local iterco = coroutine.wrap(function()
  for v in function(_, last) last = (last or 0) + 1 if last <= 2 then coroutine.yield("iter" .. last) return last end end do end
  return "iterdone"
end)
print(pcall(iterco))
print(pcall(iterco))
-- many values
local many = coroutine.create(function(...) local n = select('#', ...) local r = {coroutine.yield(n, ...)} return #r end)
print(coroutine.resume(many, 1, 2, 3, nil))
print(coroutine.resume(many, "a", "b"))
-- wrong arguments
print(pcall(coroutine.resume, 1))
print(pcall(coroutine.create, 1))
print(pcall(coroutine.wrap, nil))
print(pcall(coroutine.status, {}))
print(type(coroutine.running()), coroutine.running() == nil)
-- a coroutine as a producer/consumer pipeline
local function producer() return coroutine.wrap(function() for _, w in ipairs({"a", "b", "c"}) do coroutine.yield(w) end end) end
local function filter(src) return coroutine.wrap(function() for w in src do coroutine.yield(w:upper()) end end) end
local acc = {} for w in filter(producer()) do acc[#acc + 1] = w end print(table.concat(acc))
-- deep recursion inside a coroutine
local deep = coroutine.create(function() local function r(n) if n == 0 then return 0 end return 1 + r(n - 1) end return r(5000) end)
print(coroutine.resume(deep))
-- resume from inside a wrapped generator passing through pcall in the resumer
local inner = coroutine.create(function() coroutine.yield(1) error("inner failed") end)
print(pcall(function() print(coroutine.resume(inner)) print(coroutine.resume(inner)) return "ok" end))
-- coroutine.status of the main thread seen from inside is impossible to get; running gives nil in main
print(coroutine.isyieldable, coroutine.running())
