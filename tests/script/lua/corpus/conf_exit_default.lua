-- os.exit with no argument succeeds; os.exit(true) is not a number in 5.1.
print(pcall(os.exit, true))
print(pcall(os.exit, "x"))
print("exiting")
os.exit()
