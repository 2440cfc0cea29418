-- Finalizers that run when the state closes at the end of the script: all of them run, in
-- reverse order of creation, even when one of them raises an error; the exit status stays 0.
for i = 1, 4 do
  local u = newproxy(true)
  getmetatable(u).__gc = function()
    print("finalizer", i)
    if i == 3 then error("finalizer " .. i .. " fails") end
  end
  _G["keep" .. i] = u
end
local co = coroutine.create(function() local u = newproxy(true) getmetatable(u).__gc = function() print("coroutine local finalized") end coroutine.yield() end)
coroutine.resume(co)
print("script ends")
