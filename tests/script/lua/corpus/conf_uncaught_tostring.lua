-- An uncaught error value with __tostring is reported through it; the status is 1 and output
-- printed before the error stays.
print("first line")
io.write("partial line without newline")
error(setmetatable({}, {__tostring = function() return "custom error object" end}))
