-- table.insert/remove/concat/sort/maxn/getn, # on arrays and on tables whose borders are
-- deterministic, and the library's argument errors.
local function show(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end print(select('#', ...), table.concat(t, "|")) end
local function dump(t, n) local o = {} for i = 1, n or #t do o[i] = tostring(t[i]) end return "{" .. table.concat(o, ",") .. "}" end
local t = {}
table.insert(t, "a") table.insert(t, "b") table.insert(t, 1, "c") table.insert(t, 2, "d") table.insert(t, #t + 1, "e")
print(dump(t))
show(pcall(table.insert, t, 0, "x"))
print(dump(t, 7))
show(pcall(table.insert, t, 10, "far"))
print(t[10], #t)
t[10] = nil
show(pcall(table.insert, t))
show(pcall(table.insert, t, 1, 2, 3))
show(pcall(table.insert, nil, 1))
show(pcall(table.insert, t, "x", 1))
-- remove
t = {1, 2, 3, 4, 5}
show(table.remove(t), dump(t))
show(table.remove(t, 1), dump(t))
show(table.remove(t, 2), dump(t))
show(table.remove(t, 10), dump(t))
show(table.remove({}), table.remove({}, 1))
show(select('#', table.remove({})))
local holes = {1, 2, 3}
show(table.remove(holes, 0), dump(holes))
show(pcall(table.remove, nil))
show(pcall(table.remove, {}, "x"))
-- concat
show(table.concat({1, 2, 3}), table.concat({1, 2, 3}, ", "), table.concat({1, 2, 3}, "-", 2), table.concat({1, 2, 3}, "-", 2, 3))
show(table.concat({}), table.concat({1, 2}, "x", 3), table.concat({1, 2}, "x", 2, 1), table.concat({"a"}, nil))
show(table.concat({1.5, "s", 2^53}, " "))
show(pcall(table.concat, {1, {}, 3}))
show(pcall(table.concat, {1, nil, 3}, ",", 1, 3))
show(pcall(table.concat, {true}))
show(pcall(table.concat, {1}, {}))
show(pcall(table.concat, {1, 2}, ",", 1, 5))
show(pcall(table.concat))
-- sort
local nums = {5, 2, 8, 1, 9, 3, 7, 4, 6, 0}
table.sort(nums) print(dump(nums))
table.sort(nums, function(a, b) return a > b end) print(dump(nums))
local strs = {"banana", "Apple", "cherry", "apple", "Banana", ""}
table.sort(strs) print(dump(strs))
local recs = {{n = 3, s = "c"}, {n = 1, s = "a"}, {n = 2, s = "b"}}
table.sort(recs, function(a, b) return a.n < b.n end)
print(recs[1].s, recs[2].s, recs[3].s)
show(pcall(table.sort, {3, "a", 1}))
show(pcall(table.sort, {1, 2, {}}))
show(pcall(table.sort, {1, 2, 3}, 5))
show(pcall(table.sort, nil))
local one = {1} table.sort(one, function() error("never called") end) print(dump(one))
local empty = {} table.sort(empty) print(#empty)
show(pcall(table.sort, {3, 1, 2}, function(a, b) error("cmp failed") end))
-- an order function that always says true: invalid order detected for this input
show(pcall(table.sort, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, function(a, b) return true end))
local big = {} for i = 1, 200 do big[i] = (i * 7919) % 1000 end table.sort(big)
local sorted = true for i = 2, #big do if big[i - 1] > big[i] then sorted = false end end print("sorted", sorted, big[1], big[200])
local ltmt = {__lt = function(a, b) return a.v < b.v end}
local meta = {} for i = 1, 5 do meta[i] = setmetatable({v = 6 - i}, ltmt) end
table.sort(meta) print(meta[1].v, meta[5].v)
-- maxn / getn / setn
show(table.maxn({}), table.maxn({1, 2, 3}), table.maxn({[1.5] = 1, [10] = 2, x = 3}), table.maxn({[-1] = 1}))
show(table.getn({1, 2, 3}), pcall(table.setn, {}, 1))
show(pcall(table.getn, 1))
-- # on arrays, constructors and deterministic borders
show(#{}, #{1, 2, 3}, #{nil}, #{1, nil}, #{n = 1}, #{1, 2, 3, nil}, #"abc")
local grow = {} for i = 1, 100 do grow[i] = i end show(#grow)
for i = 100, 51, -1 do grow[i] = nil end show(#grow)
local tail = {1, 2, 3} tail[#tail] = nil show(#tail)
local sparse = {} sparse[1] = 1 sparse[2] = 2 sparse[4] = 4 show(#sparse == 2 or #sparse == 4)
-- foreach / foreachi (deprecated but present in 5.1)
local acc = {} table.foreachi({"x", "y"}, function(i, v) acc[#acc + 1] = i .. v end) print(table.concat(acc, ","))
show(table.foreachi({1, 2, 3}, function(i, v) if v == 2 then return "stop" .. i end end))
local cnt = 0 table.foreach({a = 1, b = 2}, function() cnt = cnt + 1 end) print(cnt)
-- next and modification during traversal
local tr = {a = 1, b = 2, c = 3}
local visited = 0 for k in pairs(tr) do tr[k] = nil visited = visited + 1 end print(visited, next(tr))
show(pcall(next, {}, "missing"))
show(pcall(next, {a = 1}, 1))
show(next({}), next({10}), type(next))
show(pcall(next))
show(rawlen, rawequal({}, {}), rawequal("a", "a"), rawget({5}, 1), rawset({}, 1, 2)[1])
show(pcall(rawget, 1, 1), pcall(rawset, {}, 0/0, 1))
