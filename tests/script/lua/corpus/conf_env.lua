-- Function environments: setfenv/getfenv with functions and levels, globals resolved through the
-- current environment, closures inheriting it, and the errors for bad arguments.
local G = _G
local env = setmetatable({}, {__index = G})
local function useglobal() return someglobal end
someglobal = "from _G"
print(useglobal())
env.someglobal = "from env"
setfenv(useglobal, env)
print(useglobal(), getfenv(useglobal) == env, getfenv(print) == G)
-- new globals go into the environment
local function setter() newglobal = 1 end
setfenv(setter, env)
setter()
print(rawget(env, "newglobal"), rawget(G, "newglobal"))
-- closures created inside get the creator's environment
local function maker() return function() return someglobal end end
setfenv(maker, env)
print(maker()())
-- level numbers
local function lvl()
  setfenv(1, setmetatable({marker = "level1"}, {__index = G}))
  return marker
end
print(lvl(), marker)
local function callerenv() return getfenv(2) end
local function wrapper() local e = callerenv() return e end
print(wrapper() == G)
local function tailwrapper() return callerenv() end
print(pcall(tailwrapper))
print(getfenv(0) == G, getfenv() == G, getfenv(1) == G)
-- setfenv(0, t) changes the thread's global table
local co = coroutine.create(function()
  local newG = setmetatable({tag = "thread env"}, {__index = G})
  setfenv(0, newG)
  local f = loadstring("return tag")
  return f(), getfenv(0) == newG
end)
print(coroutine.resume(co))
print(tag)
-- errors
print(pcall(setfenv, 1, 2))
print(pcall(setfenv, print, {}))
print(pcall(setfenv, 50, {}))
print(pcall(getfenv, 50))
print(pcall(getfenv, -1))
print(pcall(setfenv, -1, {}))
print(pcall(getfenv, "x"))
print(type(getfenv(print)), getfenv(print) == G)
-- setfenv returns the function; with a C function level it fails
local f = function() return x end
print(setfenv(f, {x = 5}) == f, f())
-- loadstring chunks get the global environment, not the caller's
local function loader() return loadstring("return someglobal")() end
setfenv(loader, env)
print(loader())
-- environment of the main chunk
print(getfenv(1) == _G)
-- a function environment that is not a table for globals access
local ng = function() return undefinedthing end
setfenv(ng, setmetatable({}, {__index = function(_, k) return "dyn " .. k end}))
print(ng())
-- module-style: global functions defined in an environment
local modenv = {}
local chunk = loadstring("function hello() return 'hi' end value = 3")
setfenv(chunk, modenv)
chunk()
print(modenv.hello(), modenv.value, hello)
