// What the game keeps for each interpreter it creates for a game script (robot, level generator,
// the global level script): the host that runs it, the game it belongs to, the scripts folder its
// module loaders may read, whether it is dead, and the bound on one call into it.
//
// The record travels with the interpreter as the user value of its allocator (the engine's own
// allocation function, which ignores that value), so it is found from any of the interpreter's
// threads without touching the stack.
//
// The bound: every call into a game interpreter goes through LuaScriptCall (or protectedCall).
// The outermost call of an interpreter starts a fresh budget of instructions and time; the
// engine's count hook takes from it, and so does the engine's step hook with the steps of a long
// library call (the pattern matcher, which the count hook does not see), each step counting as an
// instruction; once either runs out the hook throws a LuaException.
// A host exception passes through every protected call the script itself makes (pcall, xpcall,
// coroutines), so a script cannot catch it; the caller in the game handles it as that script's
// failure. Calls nested in the same interpreter share the outer call's budget. Library calls
// whose work grows with their input (strings built, joined or repeated, table elements moved)
// charge it through the same step hook.
//
// A robot's share of the server's tick: the server runs every robot in its 10 ms tick, so the
// calls into a robot's interpreter during one tick of its game (its tick and its event handlers)
// may together take RobotTickAllowanceUs of the thread's processor time. A call past it is
// stopped as above and marked as an overrun, which the robot counts (Robot.h); a call that ends
// past it (inside a game function, out of the hooks' sight) is marked too. The clock of the
// hooks is the cheap monotonic one, an upper bound of the processor time: the processor's own
// clock (a system call) is read at the ends of a call and once the monotonic one says the
// allowance may be spent, so time the machine gave to others never counts.
//
// Memory: the interpreter's allocator holds it to a budget (64 MiB for a robot, 256 MiB for a
// level generator, the global level script or an editor plug-in). An allocation past it fails as
// the engine's memory error ("not enough memory"); the interpreter is then out of memory for good:
// the next look at the budget stops the running call as above, and every later call fails at
// once, so the host stops the script and closing the interpreter frees what it held. A host
// function that runs out of memory (std::bad_alloc) fails the same way, and protectedCall turns
// any other host exception but LuaException into an error of the call.
#pragma once

#include "net/Types.h"

#include <cstddef>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace Orv {

class Game;
class LuaScriptRunner;

class LuaInterpreterState {
public:
   enum : Wexor::U32 {
      DefaultInstructionLimit = 100000000,  ///< instructions per outermost call
      DefaultTimeLimitMs = 2000,            ///< milliseconds per outermost call
      HookInterval = 1000,                  ///< instructions between two looks at the budget
   };

   /// A robot's processor time per server tick, in microseconds.
   static constexpr Wexor::S64 RobotTickAllowanceUs = 4000;
   static constexpr size_t RobotMemoryBudget = size_t(64) << 20;
   static constexpr size_t LevelGeneratorMemoryBudget = size_t(256) << 20;
   /// Room past the budget for the host's own handling of the failure (messages, unwinding).
   static constexpr size_t FailureReserve = size_t(1) << 20;

   explicit LuaInterpreterState(LuaScriptRunner *runner, size_t memoryBudget = LevelGeneratorMemoryBudget);
   LuaInterpreterState(const LuaInterpreterState &) = delete;
   LuaInterpreterState &operator=(const LuaInterpreterState &) = delete;
   ~LuaInterpreterState();

   /// A new interpreter on the budgeted allocator, carrying this record, with the count hook
   /// installed; null when the engine cannot make one.
   lua_State *createInterpreter();

   size_t getMemoryBudget() const { return mMemoryBudget; }
   /// What the interpreter holds now, and the most it has held, in bytes.
   size_t getMemoryInUse() const { return mMemoryInUse; }
   size_t getMemoryPeak() const { return mMemoryPeak; }
   /// An allocation was refused: the interpreter runs nothing more.
   bool isOutOfMemory() const { return mOutOfMemory; }

   /// The processor time the calls of one game tick may take together (0: no such bound).
   void setTickAllowance(Wexor::S64 microseconds) { mTickAllowanceUs = microseconds; }
   Wexor::S64 getTickAllowance() const { return mTickAllowanceUs; }
   /// The most the calls of one tick have taken, in microseconds.
   Wexor::S64 getTickPeak() const { return mTickPeakUs; }
   /// Whether a call ran past the tick's allowance since the last look; clears the mark.
   bool takeTickOverrun();
   /// Calls made while one lives are outside the tick's allowance (a robot's spawn).
   class TickExemption {
   public:
      explicit TickExemption(LuaInterpreterState *state);
      ~TickExemption();
      TickExemption(const TickExemption &) = delete;
      TickExemption &operator=(const TickExemption &) = delete;

   private:
      LuaInterpreterState *mState;
   };

   /// The record of an interpreter made by createInterpreter, or null for any other interpreter.
   static LuaInterpreterState *get(lua_State *L);

   /// The interpreter's main thread (a script method may run on one of its coroutines).
   lua_State *getMainInterpreter() const { return mMain; }
   /// The main thread of the interpreter of L: itself for an interpreter not made here.
   static lua_State *getMainInterpreter(lua_State *L);

   LuaScriptRunner *getRunner() const { return mRunner; }
   void setRunner(LuaScriptRunner *runner) { mRunner = runner; }

   /// The game whose objects the script sees (the robot's or the generator's game), or null.
   Game *getGame() const { return mGame; }
   void setGame(Game *game) { mGame = game; }

   /// The only folder from which require, loadfile and dofile read.
   const std::string &getScriptsFolder() const { return mScriptsFolder; }
   void setScriptsFolder(const std::string &folder) { mScriptsFolder = folder; }

   /// The integer registry key under which the binder keeps one of its tables in this
   /// interpreter (a class's metatable or its cache of values), 0 while it keeps none there.
   int getBinderRef(int index) const
   {
      return size_t(index) < mBinderRefs.size() ? mBinderRefs[size_t(index)] : 0;
   }
   void setBinderRef(int index, int ref);

   /// A dead interpreter gets no more events (its robot waits on the delete list).
   bool isDead() const { return mDead; }
   void markDead() { mDead = true; }

   /// A protected call of the function below the arguments on the stack, inside the bound. A
   /// LuaException passes through to the caller; any other host exception becomes the call's error
   /// (the message on the stack), and so does a call into an interpreter out of memory.
   static int protectedCall(lua_State *L, int nargs, int nresults);
   /// Pushes the arguments of a call into an interpreter; returns how many it pushed.
   class Arguments {
   public:
      virtual ~Arguments() = default;
      virtual int push(lua_State *L) const = 0;
   };
   /// Calls the global function of the name with the arguments, like protectedCall. The global
   /// is fetched and the arguments are pushed inside the protected, bounded call (a script's
   /// metatable on its globals runs under the bound too, and an error while pushing is the call's
   /// error). A global that is not a function fails as calling it does. The results (nresults,
   /// or on failure the message) are left on the stack.
   static int callGlobal(lua_State *L, const char *name, const Arguments &arguments, int nresults);
   static int callGlobal(lua_State *L, const char *name, int nresults);

   /// The memory budget of every interpreter made from now on (tests shorten it); 0 restores the
   /// budgets of the kinds.
   static void setMemoryBudgetOverride(size_t bytes);

   /// The bound for every game interpreter (tests shorten it); 0 restores the default.
   static void setLimits(Wexor::U32 instructions, Wexor::U32 milliseconds);
   static Wexor::U32 getInstructionLimit();
   static Wexor::U32 getTimeLimitMs();

private:
   friend class LuaScriptCall;
   static void countHook(lua_State *L, lua_Debug *ar);
   static void stepHook(lua_State *L, int steps);
   /// Takes the instructions from the budget of the running call; throws once it is spent.
   static void charge(lua_State *L, Wexor::S64 instructions);

   static int callGlobalBody(lua_State *L);
   /// Pushes the name as a string the interpreter keeps (the first MaxKeptNames names).
   void pushKeptName(lua_State *L, const char *name);
   static void *allocate(void *ud, void *block, size_t oldSize, size_t newSize);
   /// The message of the memory stop.
   std::string outOfMemoryMessage() const;

   Wexor::U32 mMagic;
   size_t mMemoryBudget;
   size_t mMemoryInUse = 0;
   size_t mMemoryPeak = 0;
   bool mOutOfMemory = false;
   lua_State *mMain = nullptr;
   LuaScriptRunner *mRunner;
   Game *mGame = nullptr;
   std::string mScriptsFolder;
   bool mDead = false;
   std::vector<int> mBinderRefs;
   struct KeptName {
      std::string name;
      int ref;
   };
   static constexpr size_t MaxKeptNames = 16;
   std::vector<KeptName> mKeptNames;  ///< the global functions the game calls, by name
   int mCallBodyRef = 0;              ///< callGlobal's body as a function value

   Wexor::S32 mCallDepth = 0;
   Wexor::S64 mInstructionsLeft = 0;
   Wexor::U32 mCallStartMs = 0;

   Wexor::S64 mTickAllowanceUs = 0;
   Wexor::S32 mTickExemptions = 0;
   bool mTickBounded = false;      ///< the running outermost call counts against the tick
   Wexor::U32 mTickStamp = 0;      ///< the game time of the tick the usage belongs to
   Wexor::S64 mTickUsedUs = 0;     ///< by the calls of that tick that ended
   Wexor::S64 mTickPeakUs = 0;
   bool mTickOverrun = false;
   Wexor::S64 mCallStartCpuUs = 0;
   Wexor::S64 mCallStartNs = 0;  ///< the monotonic clock at the call's start
};

/// One call into a game interpreter: the outermost one of an interpreter starts a fresh budget.
/// Does nothing for an interpreter that was not made by LuaInterpreterState.
class LuaScriptCall {
public:
   explicit LuaScriptCall(lua_State *L);
   ~LuaScriptCall();
   LuaScriptCall(const LuaScriptCall &) = delete;
   LuaScriptCall &operator=(const LuaScriptCall &) = delete;

private:
   LuaInterpreterState *mState;
};

}  // namespace Orv
