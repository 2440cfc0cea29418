-- An uncaught error whose value is a table ends the script with status 1; the stand-alone
-- interpreter still closes the state, so finalizers run after the error report.
local u = newproxy(true)
getmetatable(u).__gc = function() print("finalizer ran at close") end
print("before error")
error({code = 1})
