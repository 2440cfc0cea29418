-- require with modules on disk: search order and messages, the value stored in package.loaded,
-- modules that return nothing, fail, or require themselves, and module() with nested names.
local base = os.tmpname()
os.remove(base)
local dir = base:match("^(.*)/") or "."
local stem = base:match("([^/]+)$"):gsub("[^%w]", "_")
local function write(name, text) local f = assert(io.open(dir .. "/" .. name .. ".lua", "w")) f:write(text) f:close() end
local created = {}
local function mod(suffix, text) local name = stem .. suffix write(name, text) created[#created + 1] = dir .. "/" .. name .. ".lua" return name end
local function clean(s) return (tostring(s):gsub(dir, "DIR"):gsub(stem, "STEM")) end
package.path = dir .. "/?.lua"
package.cpath = ""
local m1 = mod("_ret", "local name = ... return {name = name, count = 1}")
local v = require(m1)
print(clean(v.name), v.count, require(m1) == v, package.loaded[m1] == v)
local m2 = mod("_none", "modulevalue_seen = (modulevalue_seen or 0) + 1")
print(require(m2), package.loaded[m2], require(m2), modulevalue_seen)
local m3 = mod("_fail", "error('module body fails')")
local ok, err = pcall(require, m3)
print(ok, clean(err))
print(type(package.loaded[m3]))
ok, err = pcall(require, m3)
print(ok, clean(err))
local m4 = mod("_loop", "return require(...)")
ok, err = pcall(require, m4)
print(ok, clean(err))
local m5 = mod("_syntax", "return = 1")
ok, err = pcall(require, m5)
print(ok, clean(err))
ok, err = pcall(require, stem .. "_missing")
print(ok, clean(err))
local m6 = mod("_false", "return false")
print(require(m6), package.loaded[m6])
local m7 = mod("_mod", "module(..., package.seeall) value = 42 function get() return value end")
local mm = require(m7)
print(mm.value, mm.get(), clean(mm._NAME), clean(mm._PACKAGE), mm._M == mm, _G[m7] == mm, type(mm.print))
package.preload[stem .. ".pre"] = function(name) return {from = "preload " .. clean(name)} end
print(require(stem .. ".pre").from)
print(pcall(require))
print(pcall(require, {}))
package.path = 5
ok, err = pcall(require, stem .. "_other") print(ok, clean(err))
package.path = dir .. "/?.lua"
package.loaders = nil
print(pcall(require, stem .. "_other2"))
for _, path in ipairs(created) do os.remove(path) end
print("done")
