-- unpack over the whole 32-bit index range: the element count does not fit an int, and the
-- call must fail with "too many results to unpack" (the reference interpreter here crashes on
-- it, so this case has its own expectation).
print(pcall(unpack, {}, -2^31, 2^31 - 1))
print(pcall(unpack, {}, 0, 2^31 - 1))
print(pcall(unpack, {}, -2^31, 0))
print(pcall(unpack, {}, 2^31 - 1, 2^31 - 1))
print(pcall(unpack, {}, -2^31, -2^31))
print("still running")
