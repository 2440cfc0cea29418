-- Arithmetic, concatenation, comparison, call, length and tostring metamethods, and how 5.1
-- picks the handler (first operand, then second; __eq only for two tables or two userdata with
-- the same handler; __le falls back to not __lt with swapped operands; no __len for tables).
local function named(name)
  local mt = {}
  for _, ev in ipairs({"add", "sub", "mul", "div", "mod", "pow", "unm", "concat"}) do
    mt["__" .. ev] = function(a, b)
      local function d(x) return type(x) == "table" and (rawget(x, "name") or "?") or tostring(x) end
      return ev .. "(" .. d(a) .. "," .. d(b) .. ")"
    end
  end
  return setmetatable({name = name}, mt)
end
local A, B = named("A"), named("B")
print(A + B, B + A, A + 1, 1 + A, "s" + A, A - 2, A * A, A / 0, A % 3, 2 ^ A)
print(-A, A .. "x", "x" .. A, 1 .. A, A .. B, A .. 2)
print("a" .. "b" .. A .. "c" .. "d")
print(A .. "b" .. "c")
-- only one operand has a handler
local plain = {}
print(pcall(function() return plain + plain end))
print(pcall(function() return plain + A end))
-- handler from second operand when the first is a number string
print("10" + A)
-- unm receives the operand twice
local umt = setmetatable({}, {__unm = function(a, b) return rawequal(a, b) end})
print(-umt)

-- __eq
local eqlog = {}
local eqmt = {__eq = function(a, b) eqlog[#eqlog + 1] = "eq" return true end}
local e1, e2 = setmetatable({}, eqmt), setmetatable({}, eqmt)
print(e1 == e2, e1 ~= e2, e1 == e1, e1 == 1, e1 == "x", #eqlog)
local other = setmetatable({}, {__eq = function() return true end})
print(e1 == other, other == e1)
local samefn = function() return true end
local s1, s2 = setmetatable({}, {__eq = samefn}), setmetatable({}, {__eq = samefn})
print(s1 == s2)
local falsy = setmetatable({}, {__eq = function() return nil end})
local falsy2 = setmetatable({}, getmetatable(falsy))
print(falsy == falsy2, falsy ~= falsy2)
local ret2 = setmetatable({}, {__eq = function() return 0 end})
print(ret2 == setmetatable({}, getmetatable(ret2)))

-- __lt and __le
local ltlog = {}
local ordmt = {}
ordmt.__lt = function(a, b) ltlog[#ltlog + 1] = "lt" .. a.v .. b.v return a.v < b.v end
local function O(v) return setmetatable({v = v}, ordmt) end
print(O(1) < O(2), O(2) < O(1), O(1) > O(2), table.concat(ltlog, " "))
ltlog = {}
print(O(1) <= O(2), O(2) <= O(1), O(2) >= O(2), table.concat(ltlog, " "))
ordmt.__le = function(a, b) ltlog[#ltlog + 1] = "le" .. a.v .. b.v return "yes" end
ltlog = {}
print(O(1) <= O(2), O(3) >= O(1), table.concat(ltlog, " "))
print(pcall(function() return O(1) < 1 end))
print(pcall(function() return 1 < O(1) end))
local other_lt = setmetatable({v = 9}, {__lt = ordmt.__lt})
print(pcall(function() return O(1) < other_lt end))
local diff = setmetatable({v = 9}, {__lt = function() return true end})
print(pcall(function() return O(1) < diff end))
-- comparing strings and numbers never uses metamethods
print(pcall(function() return "1" < 2 end))

-- __len is not consulted for tables in 5.1; it is for userdata
local lt = setmetatable({1, 2, 3}, {__len = function() return 99 end})
print(#lt)
local ud = newproxy(true)
getmetatable(ud).__len = function(u, x) return 42, "extra" end
print(#ud, select('#', #ud))
print(pcall(function() return #newproxy(false) end))
print(pcall(function() return #newproxy(true) end))

-- __call
local callmt = {__call = function(self, ...) return select('#', ...), ... end}
local c = setmetatable({}, callmt)
print(c(), c(1, nil), c(nil))
print(pcall(function() local n = setmetatable({}, {}) n() end))
local chainc = setmetatable({}, {__call = c})
print(pcall(chainc, "x"))
print(pcall(function() return setmetatable({}, {__call = 5})() end))

-- __tostring and __metatable
local ts = setmetatable({}, {__tostring = function() return "custom text" end})
print(tostring(ts), ts)
local bad = setmetatable({}, {__tostring = function() return 5 end})
print(pcall(tostring, bad))
local badnil = setmetatable({}, {__tostring = function() end})
print(pcall(tostring, badnil))
local prot = setmetatable({}, {__metatable = false})
print(getmetatable(prot), pcall(setmetatable, prot, {}))
print(getmetatable("").__metatable, getmetatable("abc") == getmetatable(""))
-- __concat with numbers and a chain of concatenations
local cc = setmetatable({}, {__concat = function(a, b)
  local function d(x) return type(x) == "table" and "T" or tostring(x) end
  return d(a) .. "+" .. d(b)
end})
print(1 .. 2 .. cc .. 3 .. 4)
print(cc .. cc)
-- metamethods are looked up raw in the metatable
local indirect = setmetatable({}, {__index = {__add = function() return "inherited" end}})
print(pcall(function() return setmetatable({}, indirect) + 1 end))
-- __mode and __gc keys on tables are inert for indexing
print(pcall(function() return setmetatable({}, {__gc = true}).x end))
