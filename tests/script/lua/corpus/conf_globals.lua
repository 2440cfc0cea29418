-- Every name the standard environment defines, with its type, library by library (the vec and
-- gcvec libraries are this engine's own and are left out here).
local function names(t, skip)
  local out = {}
  for k, v in pairs(t) do
    if type(k) == "string" and not (skip and skip[k]) then out[#out + 1] = k .. ":" .. type(v) end
  end
  table.sort(out)
  return table.concat(out, " ")
end
print(names(_G, {vec = true, gcvec = true, arg = true}))
for _, lib in ipairs({"coroutine", "debug", "io", "math", "os", "package", "string", "table"}) do
  print(lib, names(_G[lib]))
end
print("package.loaded", names(package.loaded, {vec = true, gcvec = true}))
print("preload", names(package.preload), #package.loaders)
print("string metatable", names(getmetatable("")))
print("file methods", names(getmetatable(io.stdout).__index))
print("file metatable", names(getmetatable(io.stdout), {__index = true}))
print(_VERSION, gcinfo() > 0, type(gcinfo()), math.mod(7, 3), math.mod(-7, 3))
local found = {} for w in string.gfind("a b c", "%a") do found[#found + 1] = w end print(table.concat(found))
print(package.config == nil and "no config" or (package.config:gsub("\n", "|")))
print(rawequal(string, package.loaded.string), rawequal(_G, package.loaded._G), package.loaded._G == _G)
print(type(package.loaders[1]), #package.loaders)
print(require("string") == string, pcall(require, "no_such_module_plaxor_test") == false)
local reg = debug.getregistry()
print(type(reg), type(reg._LOADED), reg._LOADED == package.loaded, type(reg.FILE), type(reg._LOADLIB))
