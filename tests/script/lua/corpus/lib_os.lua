-- The os library: dates and times at fixed instants (UTC and table forms), environment, files.

-- os.time from a table and back through os.date in UTC ("!" formats)
local t0 = 1000000000  -- 2001-09-09 01:46:40 UTC
print(os.date("!%Y-%m-%d %H:%M:%S", t0))
print(os.date("!%A %a %B %b %j %p %y %%", t0))
print(os.date("!%c", t0))
print(os.date("!%x %X", t0))
local conversions = {}
for c in ("aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%EO+"):gmatch(".") do
  conversions[#conversions + 1] = c .. "=" .. os.date("!%" .. c, t0)
end
print(table.concat(conversions, "|"))
local d = os.date("!*t", t0)
print(d.year, d.month, d.day, d.hour, d.min, d.sec, d.wday, d.yday, d.isdst)
print(os.date("!%H:%M", 0), os.date("!%Y", 86400 * 366))
print(os.date("!", t0) == "", os.date("!plain text", t0), os.date("!%", t0))

-- os.time with a table is local time: compare two instants, never print them raw
local a = os.time({year = 2020, month = 1, day = 1, hour = 0})
local b = os.time({year = 2020, month = 1, day = 2, hour = 0})
print(b - a, os.difftime(b, a), os.difftime(a) == a)
local c = os.time({year = 2020, month = 1, day = 1})  -- hour defaults to 12
print(c - a)
local e = os.time({year = 2020, month = 1, day = 31 + 1, hour = 0})  -- normalised to February 1
print(os.date("%m-%d", e))
local back = os.date("*t", a)
print(back.year, back.month, back.day, back.hour, back.min, back.sec)
print(os.time(os.date("*t", a)) == a)
print(type(os.time()), os.time() > 1000000000)
print(pcall(os.time, {year = 2020}))
print(pcall(os.time, {year = 2020, month = 1}))
print(pcall(os.date, "*t", "x"))
local now = os.date("*t")
print(type(now.year), type(now.isdst))

-- commands
print(os.execute("exit 3"), os.execute("true"), os.execute() ~= 0)

-- clock
local c0 = os.clock()
print(type(c0), c0 >= 0)

-- environment
print(os.getenv("PLAXOR_SURELY_UNSET_VARIABLE"), type(os.getenv("PATH")))

-- files by name
local name = os.tmpname()
local f = assert(io.open(name, "w"))
f:write("x")
f:close()
local renamed = name .. ".renamed"
print(os.rename(name, renamed))
local ok, msg, code = os.rename(name, renamed)
print(ok, msg == name .. ": No such file or directory", code)
print(os.remove(renamed))
ok, msg, code = os.remove(renamed)
print(ok, msg == renamed .. ": No such file or directory", code)
print(pcall(os.remove))

-- locale queries
print(os.setlocale(), os.setlocale(nil, "numeric"), os.setlocale("C"))
print(pcall(os.setlocale, nil, "bogus"))
