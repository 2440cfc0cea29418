-- Closures: upvalues shared between functions, fresh locals per loop iteration, upvalues of
-- upvalues, recursion through local functions, closing upvalues on break and in repeat loops.

local function counter()
  local n = 0
  return function() n = n + 1; return n end, function() return n end
end
local inc, get = counter()
inc(); inc()
print(get(), inc(), get())

local fs = {}
for i = 1, 3 do fs[i] = function() return i end end
print(fs[1](), fs[2](), fs[3]())

local ws = {}
local j = 0
while j < 3 do
  j = j + 1
  local v = j * 10
  ws[j] = function() v = v + 1; return v end
end
print(ws[1](), ws[1](), ws[2](), ws[3]())

local rs = {}
local r = 0
repeat
  r = r + 1
  local captured = r
  rs[r] = function() return captured end
until captured >= 3
print(rs[1](), rs[2](), rs[3]())

local bs = {}
for b = 1, 10 do
  local x = b
  bs[#bs + 1] = function() return x end
  if b == 2 then break end
end
print(#bs, bs[1](), bs[2]())

local function outer()
  local a = 1
  local function middle()
    local b = 2
    local function inner() a = a + 1; b = b + 1; return a + b end
    return inner
  end
  return middle(), function() return a end
end
local inner, geta = outer()
print(inner(), inner(), geta())

local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end
print(fact(10))
local fib
fib = function(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print(fib(20))

-- tail calls do not grow the stack
local function loop(n) if n == 0 then return "done" end return loop(n - 1) end
print(loop(100000))

-- the generic for's declared variables are fresh for each iteration
local gs = {}
for k, v in ipairs({"a", "b"}) do gs[k] = function() return k .. v end end
print(gs[1](), gs[2]())

-- upvalue assignment from a nested block
local shared = "start"
do
  local function set(v) shared = v end
  set("changed")
end
print(shared)

-- many upvalues
local u1, u2, u3, u4, u5, u6, u7, u8, u9, u10 = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
local function sum() return u1 + u2 + u3 + u4 + u5 + u6 + u7 + u8 + u9 + u10 end
u10 = 100
print(sum())

-- self-referencing methods
local Account = {}
Account.__index = Account
function Account.new(balance) return setmetatable({balance = balance}, Account) end
function Account:deposit(v) self.balance = self.balance + v; return self end
print(Account.new(10):deposit(5):deposit(1).balance)
