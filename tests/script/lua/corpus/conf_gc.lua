-- Collector behaviour that is deterministic: collectgarbage options and result types, __gc of
-- userdata from newproxy run at a full collection and at state close, weak tables losing
-- collected keys and values, and strings/numbers never being removed from weak tables.
print(type(collectgarbage("count")), collectgarbage("count") > 0)
print(collectgarbage("collect"), collectgarbage(), collectgarbage("step"), type(collectgarbage("step", 100)))
print(type(collectgarbage("setpause", 150)), collectgarbage("setpause", 200), collectgarbage("setstepmul", 300), collectgarbage("setstepmul", 200))
print(collectgarbage("stop"), collectgarbage("restart"))
print(pcall(collectgarbage, "nonsense"))
print(pcall(collectgarbage, 1))
print(select('#', collectgarbage("count")))
-- a step larger than the heap finishes a cycle
collectgarbage("collect")
local finished = false
for i = 1, 100 do if collectgarbage("step", 100000) then finished = true break end end
print("cycle finished", finished)
-- newproxy
local p = newproxy(true)
print(type(p), type(getmetatable(p)), getmetatable(newproxy(false)))
local q = newproxy(p)
print(getmetatable(q) == getmetatable(p))
print(pcall(newproxy, {}))
print(pcall(newproxy, newproxy(false)))
print(pcall(newproxy, 1))
-- __gc order: reverse order of marking for finalization, after the collection
local order = {}
do
  for i = 1, 3 do
    local u = newproxy(true)
    getmetatable(u).__gc = function() order[#order + 1] = i end
  end
end
collectgarbage("collect")
print("finalized", table.concat(order, ","))
-- an object resurrected by its finalizer is accessible once
local saved
do
  local u = newproxy(true)
  getmetatable(u).__gc = function(x) saved = x end
end
collectgarbage("collect")
print(type(saved))
saved = nil
collectgarbage("collect")
-- __gc on a table does nothing in 5.1
local tgc = false
setmetatable({}, {__gc = function() tgc = true end})
collectgarbage("collect")
print("table __gc ran", tgc)
-- an error in a finalizer propagates to whoever triggered the collection
do
  local u = newproxy(true)
  getmetatable(u).__gc = function() error("gc failure") end
end
print(pcall(collectgarbage, "collect"))
collectgarbage("collect")
-- weak tables
local weakv = setmetatable({}, {__mode = "v"})
local weakk = setmetatable({}, {__mode = "k"})
local strong = {}
weakv[1] = {} weakv[2] = strong weakv[3] = "string" weakv[4] = 42 weakv[5] = function() end
weakk[{}] = 1 weakk[strong] = 2 weakk["s"] = 3 weakk[1] = 4
collectgarbage("collect")
local nk = 0 for k, v in pairs(weakk) do nk = nk + 1 end
print(weakv[1], weakv[2] == strong, weakv[3], weakv[4], weakv[5], nk, weakk[strong], weakk.s, weakk[1])
local weakkv = setmetatable({}, {__mode = "kv"})
weakkv[strong] = {} weakkv[1] = strong weakkv[2] = {}
collectgarbage("collect")
print(weakkv[strong], weakkv[1] == strong, weakkv[2])
-- a weak-keyed table keeps a value that refers to its own key (no ephemerons in 5.1)
local eph = setmetatable({}, {__mode = "k"})
do local key = {} eph[key] = {ref = key} end
collectgarbage("collect")
local ne = 0 for _ in pairs(eph) do ne = ne + 1 end
print("ephemeron entries kept", ne)
-- finalizers run at close, after the script ends
local last = newproxy(true)
getmetatable(last).__gc = function() io.write("closing finalizer ran\n") end
-- memory returns after dropping a big table
collectgarbage("collect")
local before = collectgarbage("count")
local big = {} for i = 1, 100000 do big[i] = {i} end
local during = collectgarbage("count")
big = nil
collectgarbage("collect")
local after = collectgarbage("count")
print(during > before + 1000, after < during / 2)
print("end of script")
