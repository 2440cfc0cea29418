-- This engine is built without dynamic libraries: package.loadlib answers as such a build does,
-- with nil, the fixed message and "absent" (a build with dlopen says "open" when a library file
-- cannot be opened), for a missing file and for an existing one alike.
print(package.loadlib("x", "y"))
print(package.loadlib("/nonexistent/plaxor/libx.so", "luaopen_x"))
print(package.loadlib("libm.so.6", "*"))
print(select('#', package.loadlib("x", "y")))
