-- Compile errors as scripts see them (loadstring's message), the configured limits, and the line
-- numbers that runtime errors report for code spread over several lines.

local function try(src, name)
  local f, err = loadstring(src, name)
  print(f and "ok" or err)
end

try("x = ")
try("x = = 1", "=named")
try("local t = {1, 2\nx = 1", "@file.lua")
try("for i = 1 do end")
try("if x then\n\n", "=if")
try("return return")
try("x = 'open")
try("x = [[open")
try("f\n(1)")
try("function f() return ... end")
try("break")
try("x, y() = 1")
try("x = 3..4")
try("x = '\\999'")
try("x = ~1")

-- limits: 200 locals, 60 upvalues, registers, syntax levels, assignment targets
local function names(prefix, n, sep)
  local t = {}
  for i = 1, n do t[i] = prefix .. i end
  return table.concat(t, sep)
end
try("local " .. names("a", 200, ", "))
try("local " .. names("a", 201, ", "), "=locals")
try("local x\nfunction f()\n local " .. names("b", 150, ", ") .. "\n local " .. names("c", 51, ", ") .. "\nend", "=inner")
try("local " .. names("u", 60, ", ") .. "\nreturn function() return " .. names("u", 60, " + ") .. " end", "=up60")
try("local " .. names("u", 61, ", ") .. "\nreturn function() return " .. names("u", 61, " + ") .. " end", "=up61")
try("f(" .. names("", 260, ", "):gsub("(%d+)", "%1") .. ")", "=regs")
try("x = " .. ("("):rep(150) .. "1" .. (")"):rep(150), "=deep150")
try("x = " .. ("("):rep(250) .. "1" .. (")"):rep(250), "=deep250")
try(("do "):rep(199) .. ("end "):rep(199), "=blocks199")
try(("do "):rep(300) .. ("end "):rep(300), "=blocks300")
try(names("v", 190, ", ") .. " = 1", "=assign190")
try(names("v", 199, ", ") .. " = 1", "=assign199")
try(names("v", 250, ", ") .. " = 1", "=assign250")

-- line numbers of runtime errors
local function where(src)
  local f = assert(loadstring(src, "=src"))
  local ok, err = pcall(f)
  print(ok, err)
end
where("local t = nil\nlocal x = 1 +\n2 +\nt.field")
where("local a = {}\n\na.b.c = 1")
where("local f\nf(\n1,\n2\n)")
where("local s = 'a' ..\n{}\n.. 'b'")
where("for i = 1, 'x' do end")
where("local x = #nil")
where("error('msg')")
where("error('msg', 0)")
where("local t = setmetatable({}, {__index = function(t, k) error('in index ' .. k, 2) end})\nlocal v = t.key")
where("local up = nil\nlocal function f() return up.x end\nf()")
where("glob.x = 1")
where("local t = {}\nt:nomethod()")
