-- The package library: require through preload and package.path, package.loaded, module, seeall.

local function clean(msg)
  return (tostring(msg):gsub("^[^:]*:%d+: ", ""))
end

print(type(package.loaded), package.loaded.string == string, package.loaded._G == _G)
print(type(package.preload), type(package.loaders), #package.loaders, type(package.path), type(package.cpath))
print(package.config == "/\n;\n?\n!\n-")
print(require("string") == string, require("math") == math)

-- preload
package.preload["pre.mod"] = function(name)
  print("loading", name)
  return {name = name}
end
local m = require("pre.mod")
print(m.name, require("pre.mod") == m, package.loaded["pre.mod"] == m)
package.preload.noresult = function() end
print(require("noresult"), package.loaded.noresult)
package.preload.setsloaded = function(name) package.loaded[name] = "custom" end
print(require("setsloaded"))

-- a module file found through package.path
local dir = os.tmpname()
os.remove(dir)
local base = dir .. "_mod"
local f = assert(io.open(base .. ".lua", "w"))
f:write("local name = ...\nreturn { loadedAs = name, answer = 42 }\n")
f:close()
local oldPath = package.path
local oldCpath = package.cpath
package.path = dir .. "_?.lua"
package.cpath = dir .. "_c_?.so"
local fm = require("mod")
print(fm.loadedAs, fm.answer, require("mod") == fm)

-- missing modules list what was tried
local ok, msg = pcall(require, "surely.missing")
msg = clean(msg):gsub(dir, "DIR")
print(ok)
print(msg)

-- a module that fails to compile
f = assert(io.open(base .. "bad.lua", "w"))
f:write("this is not lua")
f:close()
package.path = dir .. "_?.lua"
ok, msg = pcall(require, "modbad")
print(ok, (clean(msg):gsub(dir, "DIR"):match("^error loading module 'modbad' from file 'DIR_modbad.lua':")) ~= nil)
os.remove(base .. "bad.lua")
os.remove(base .. ".lua")
package.path = oldPath
package.cpath = oldCpath

-- a module raising an error is not cached, and a loop is detected
package.preload.raises = function() error("inner failure") end
print(clean(select(2, pcall(require, "raises"))), type(package.loaded.raises))
print(clean(select(2, pcall(require, "raises"))))
package.preload.loops = function() return require("loops") end
print(clean(select(2, pcall(require, "loops"))))

-- module() and seeall
package.preload["my.lib"] = function()
  module("my.lib", package.seeall)
  function hello() return "hello from " .. _NAME end
  value = 7
end
require("my.lib")
print(my.lib.hello(), my.lib.value, my.lib._NAME, my.lib._PACKAGE, my.lib._M == my.lib)
print(package.loaded["my.lib"] == my.lib, hello, value)
local plain = {}
package.seeall(plain)
print(getmetatable(plain).__index == _G)
print(pcall(module, "bad name"))
x_conflict = 5
print(clean(select(2, pcall(function() module("x_conflict.sub") end))))
print(pcall(require))

-- loaders can be replaced
table.insert(package.loaders, 2, function(name)
  if name == "virtual" then return function() return "virtual module" end end
  return "\n\tno virtual '" .. name .. "'"
end)
print(require("virtual"))
print(select(2, pcall(require, "nope")):match("no virtual 'nope'") ~= nil)
table.remove(package.loaders, 2)
