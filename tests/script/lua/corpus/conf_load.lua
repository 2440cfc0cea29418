-- load, loadstring, dofile and loadfile: chunk names in syntax and runtime messages (with "=",
-- "@" and long-text names), reader functions returning pieces, and bad readers.
local function show(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end print(table.concat(t, " | ")) end
show(loadstring("x = "))
show(loadstring("x = ", "=custom"))
show(loadstring("x = ", "@file.lua"))
show(loadstring("x = ", "plain name"))
show(loadstring("x = \n\n y y", "multi\nline\nname"))
show(loadstring("x = ", string.rep("n", 100)))
show(loadstring("x = ", "=" .. string.rep("n", 100)))
show(loadstring("x = ", "@" .. string.rep("n", 100)))
show(loadstring("error('rt')", "=rtname") and pcall(loadstring("error('rt')", "=rtname")))
show(pcall(loadstring("local t = nil; return t.x", "@some/path.lua")))
show(pcall(loadstring("local t = nil\n\nreturn t.x", "the source text")))
show(pcall(loadstring("return 1 + {}")))
show(pcall(loadstring(string.rep("-- long\n", 3) .. "error('here')")))
show(pcall(loadstring("error('here')\n" .. string.rep("x", 80))))
-- a chunk name made of a long first line
show(pcall(loadstring(string.rep("a", 70) .. " = nil; error('long')")))
-- load with a reader
local pieces = {"return ", "1 ", "+ ", "41"}
local i = 0
local f = load(function() i = i + 1 return pieces[i] end, "=pieces")
show(f and f())
i = 0
pieces = {"local a = ", "", "5 return a"}
show(type(load(function() i = i + 1 return pieces[i] end)))
show(type(load(function() return nil end)))
local fives = 0
show(pcall(load, function() fives = fives + 1 if fives <= 3 then return 5 end end))
show(pcall(load, function() return {} end))
show(load(function() error("reader failed") end))
show(pcall(load))
show(pcall(load, "return 1"))
local once = false
show(load(function() if once then return nil end once = true return "syntax error here" end, "=reader"))
-- loadstring returns functions that accept varargs
local va = loadstring("return select('#', ...), ...")
show(va(1, nil, 3))
-- main chunk is a vararg function: arg is not defined
show(type(loadstring("return arg")()))
-- syntax error positions at end of input
show(loadstring("if x then"))
show(loadstring("f("))
show(loadstring("return return"))
show(loadstring("local 1 = 2"))
show(loadstring("x = }"))
show(loadstring("for i = 1 do end"))
show(loadstring("x = 'abc"))
show(loadstring("break"))
show(loadstring("function f() return 1 print(2) end"))
show(loadstring("local function end"))
show(loadstring("a.b:c = 1"))
show(loadstring("a, b() = 1, 2"))
show(loadstring("(a) = 1"))
show(type(loadstring("x = ...")))
show(loadstring("function f() x = ... end"))
show(loadstring("goto label"))
show(loadstring("a = 1 = 2"))
show(loadstring("\27Lua garbage"))
show(type(loadstring("")))
show(loadstring("#!shebang\nreturn 1"))
-- dofile / loadfile on missing files
show(loadfile("/nonexistent/plaxor/file.lua"))
show(pcall(dofile, "/nonexistent/plaxor/file.lua"))
local tmp = os.tmpname()
local fh = io.open(tmp, "w") fh:write("#!/usr/bin/env lua\nreturn ...,  'from file'\n") fh:close()
show(loadfile(tmp) ~= nil, select(2, loadfile(tmp)("arg1")))
show(dofile(tmp))
fh = io.open(tmp, "w") fh:write("local x = \n") fh:close()
local lf, lerr = loadfile(tmp)
show(lf, (lerr:gsub("^.-:(%d+):", "TMP:%1:")))
fh = io.open(tmp, "w") fh:write("error('in file')") fh:close()
local ok, err = pcall(dofile, tmp)
show(ok, (err:gsub("^.-:(%d+):", "TMP:%1:")))
os.remove(tmp)
-- string.dump round trip and loading it back with a chunk name
local function adder(a, b) return a + b, "const" end
local bin = string.dump(adder)
show(type(bin), bin:sub(1, 4) == "\27Lua", loadstring(bin)(2, 3))
show(pcall(string.dump, print))
