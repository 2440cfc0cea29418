-- The io library on temporary files: open modes, read formats, lines, seek, default files, errors.

local function clean(msg)
  return (tostring(msg):gsub("^[^:]*:%d+: ", ""))
end

local name = os.tmpname()
print(type(name), io.type(io.stdout), io.type(42), io.type(nil))

-- write, then read back in every format
local f = assert(io.open(name, "w"))
print(io.type(f))
print(f:write("line one\n", "line two\n", 42, " ", 3.5, "\n"))
print(f:write("12.5 -7 0x10 rest\n", "no newline at end"))
print(f:close())
print(io.type(f), tostring(f))
print(pcall(f.write, f, "x"))

f = assert(io.open(name, "r"))
print(f:read())
print(f:read("*l"))
print(f:read("*n", "*n"))
print(f:read("*n", "*n"))
print(f:read("*n"))
print(f:read("*l"))
print(f:read(3), f:read(0))
print(f:read("*a"))
print(f:read("*a"), f:read("*l"), f:read(0), f:read(5))
f:close()

-- seek and sizes
f = assert(io.open(name, "r"))
print(f:seek("end"))
print(f:seek("set", 5), f:read(3))
print(f:seek("cur"), f:seek("cur", -3), f:read("*l"))
print(f:seek("set"))
print(pcall(f.seek, f, "middle"))
f:close()

-- lines
local n = 0
for line in io.lines(name) do
  n = n + 1
  io.write(n, ":", line, "|")
end
print()
f = assert(io.open(name))
for line in f:lines() do io.write("<", #line, ">") end
print()
print(io.type(f))
f:close()

-- append and read again
f = assert(io.open(name, "a"))
f:write("\nappended")
f:close()
f = assert(io.open(name, "rb"))
local all = f:read("*a")
f:close()
print(#all, select(2, all:gsub("\n", "")), all:sub(-8))

-- read and write on one handle, "w+"
f = assert(io.open(name, "w+"))
f:write("abc\ndef\n")
f:seek("set", 0)
print(f:read("*l"), f:read("*l"), f:read("*l"))
f:close()

-- default input and output
local out = os.tmpname()
local old = io.output()
io.output(out)
io.write("to the default output ", 1, "\n")
print(io.output() ~= old)
io.close()
io.output(old)
io.input(out)
print(io.read())
print(io.read())
io.close(io.input())
io.input(io.stdin)
for l in io.lines(out) do print("again:", l) end

-- setvbuf and flush
f = assert(io.open(name, "w"))
print(f:setvbuf("no"), f:setvbuf("full", 1024), f:setvbuf("line"))
print(f:flush(), io.flush())
f:close()

-- errors
local missing = name .. ".missing/x"
local r1, r2, r3 = io.open(missing)
print(r1, r2 == missing .. ": No such file or directory", r3)
local okLines, msgLines = pcall(io.lines, missing)
print(okLines, msgLines == "bad argument #1 to '?' (" .. missing .. ": No such file or directory)")
print(select(2, pcall(io.input, missing)) == "bad argument #1 to '?' (" .. missing .. ": No such file or directory)")
print(pcall(f.read, f))
print(pcall(io.close, f))
print(io.stdout:close())
print(pcall(f.read, 42))
f = assert(io.open(name))
print(pcall(f.read, f, "*x"))
print(pcall(f.read, f, {}))
f:close()
local it = io.lines(name)
while it() do end
print(clean(select(2, pcall(it))))

-- a file closed by the collector when unreachable
do
  local g = io.open(name)
end
collectgarbage()

-- tmpfile
local t = io.tmpfile()
t:write("temporary")
t:seek("set")
print(t:read("*a"))
t:close()

-- pipes
local p = io.popen("echo through a pipe; echo second")
print(io.type(p), p:read("*l"), p:read("*a"))
print(p:close(), io.type(p))
p = io.popen("cat > /dev/null", "w")
print(p:write("discarded"), p:close())

print(os.remove(name), os.remove(out))
local gone, why, code = io.open(name)
print(gone, why == name .. ": No such file or directory", code)
