#include "script/LuaInterpreterState.h"

#include "script/LuaException.h"

#include "core/Game.h"
#include "net/platform/Platform.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace Orv {

using namespace Wexor;

namespace {

const U32 StateMagic = 0x53435254;  // tells our records from any other allocator value

U32 gInstructionLimit = LuaInterpreterState::DefaultInstructionLimit;
U32 gTimeLimitMs = LuaInterpreterState::DefaultTimeLimitMs;
size_t gMemoryBudgetOverride = 0;

// Reading this thread's processor clock is a system call of about a microsecond, as long as a
// short script call, and every robot makes one a tick. So a call charges the bound with its
// processor time only when it ran longer than ShortCall; a shorter one is charged its time by the
// monotonic clock, which is never less. A call's start reading is the thread's last one when that
// was taken within ShortCall (robots' tick calls follow each other by a few microseconds): a long
// call is then charged those microseconds of the game's too. Either way a call is never charged
// less than its processor time, and at most ShortCall more.
constexpr std::chrono::microseconds ShortCall(20);

struct ProcessorReading {
   S64 cpuUs = 0;
   S64 whenNs = 0;  ///< monotonic
   bool taken = false;
};
thread_local ProcessorReading gLastProcessorReading;

S64 monotonicNanoseconds()
{
   return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

S64 readProcessorMicroseconds(S64 nowNs)
{
   S64 cpuUs = getThreadCpuMicroseconds();
   gLastProcessorReading = {cpuUs, nowNs, true};
   return cpuUs;
}

// The processor time at the start of a call starting now.
S64 processorMicrosecondsAtStart(S64 nowNs)
{
   const ProcessorReading &last = gLastProcessorReading;
   if(last.taken && nowNs >= last.whenNs &&
      nowNs - last.whenNs <= std::chrono::duration_cast<std::chrono::nanoseconds>(ShortCall).count())
      return last.cpuUs;
   return readProcessorMicroseconds(nowNs);
}

}  // namespace

LuaInterpreterState::LuaInterpreterState(LuaScriptRunner *runner, size_t memoryBudget)
   : mMagic(StateMagic), mMemoryBudget(gMemoryBudgetOverride ? gMemoryBudgetOverride : memoryBudget), mRunner(runner)
{
}

LuaInterpreterState::~LuaInterpreterState()
{
   mMagic = 0;
}

lua_State *LuaInterpreterState::createInterpreter()
{
   lua_State *L = lua_newstate(&LuaInterpreterState::allocate, this);
   if(!L)
      return nullptr;
   mMain = L;
   mBinderRefs.clear();
   mKeptNames.clear();
   mCallBodyRef = 0;
   // Garbage goes before the budget is reached: whole collections from three quarters of it on.
   lua_gc(L, LUA_GCSETLIMIT, int(std::min<size_t>(mMemoryBudget / 4 * 3 / 1024, INT_MAX)));
   lua_sethook(L, &LuaInterpreterState::countHook, LUA_MASKCOUNT, HookInterval);
   lua_setstephook(L, &LuaInterpreterState::stepHook);
   return L;
}

LuaInterpreterState *LuaInterpreterState::get(lua_State *L)
{
   if(!L)
      return nullptr;
   void *ud = nullptr;
   lua_getallocf(L, &ud);
   LuaInterpreterState *state = static_cast<LuaInterpreterState *>(ud);
   return state && state->mMagic == StateMagic ? state : nullptr;
}

void LuaInterpreterState::setBinderRef(int index, int ref)
{
   if(index < 0)
      return;
   if(size_t(index) >= mBinderRefs.size())
      mBinderRefs.resize(size_t(index) + 1, 0);
   mBinderRefs[size_t(index)] = ref;
}

lua_State *LuaInterpreterState::getMainInterpreter(lua_State *L)
{
   LuaInterpreterState *state = get(L);
   return state && state->mMain ? state->mMain : L;
}

// Every block of the interpreter comes from here, so what it holds is known to the byte. Blocks
// only ever shrink or go without a look at the budget.
void *LuaInterpreterState::allocate(void *ud, void *block, size_t oldSize, size_t newSize)
{
   LuaInterpreterState *state = static_cast<LuaInterpreterState *>(ud);
   if(!block)
      oldSize = 0;
   if(newSize == 0) {
      std::free(block);
      state->mMemoryInUse -= oldSize;
      return nullptr;
   }
   if(newSize > oldSize) {
      size_t limit = state->mMemoryBudget + (state->mOutOfMemory ? FailureReserve : 0);
      size_t room = limit - std::min(limit, state->mMemoryInUse);
      if(newSize - oldSize > room) {
         state->mOutOfMemory = true;
         return nullptr;
      }
   }
   void *result = std::realloc(block, newSize);
   if(result) {
      state->mMemoryInUse = state->mMemoryInUse - oldSize + newSize;
      state->mMemoryPeak = std::max(state->mMemoryPeak, state->mMemoryInUse);
   }
   return result;
}

std::string LuaInterpreterState::outOfMemoryMessage() const
{
   return "script stopped: not enough memory (a script may hold " + std::to_string(mMemoryBudget >> 20) + " MiB)";
}

void LuaInterpreterState::setMemoryBudgetOverride(size_t bytes)
{
   gMemoryBudgetOverride = bytes;
}

void LuaInterpreterState::setLimits(U32 instructions, U32 milliseconds)
{
   gInstructionLimit = instructions ? instructions : U32(DefaultInstructionLimit);
   gTimeLimitMs = milliseconds ? milliseconds : U32(DefaultTimeLimitMs);
}

U32 LuaInterpreterState::getInstructionLimit()
{
   return gInstructionLimit;
}

U32 LuaInterpreterState::getTimeLimitMs()
{
   return gTimeLimitMs;
}

void LuaInterpreterState::countHook(lua_State *L, lua_Debug *ar)
{
   (void)ar;
   charge(L, HookInterval);
}

void LuaInterpreterState::stepHook(lua_State *L, int steps)
{
   charge(L, steps);
}

void LuaInterpreterState::charge(lua_State *L, S64 instructions)
{
   LuaInterpreterState *state = get(L);
   if(!state || state->mCallDepth == 0)  // only the game's own set-up runs outside a bounded call
      return;
   if(state->mOutOfMemory)
      throw LuaException(state->outOfMemoryMessage());
   state->mInstructionsLeft -= instructions;
   if(state->mInstructionsLeft <= 0)
      throw LuaException("script stopped: it ran past " + std::to_string(gInstructionLimit) +
                         " instructions in one call");
   if(getRealMilliseconds() - state->mCallStartMs > gTimeLimitMs)
      throw LuaException("script stopped: it ran past " + std::to_string(gTimeLimitMs) + " ms in one call");
   if(state->mTickBounded) {
      S64 elapsedUs = (monotonicNanoseconds() - state->mCallStartNs) / 1000;
      if(state->mTickUsedUs + elapsedUs > state->mTickAllowanceUs &&
         state->mTickUsedUs + getThreadCpuMicroseconds() - state->mCallStartCpuUs > state->mTickAllowanceUs) {
         state->mTickOverrun = true;
         throw LuaException("script stopped: it ran past its " + std::to_string(state->mTickAllowanceUs / 1000) +
                            " ms of a server tick");
      }
   }
}

bool LuaInterpreterState::takeTickOverrun()
{
   bool overrun = mTickOverrun;
   mTickOverrun = false;
   return overrun;
}

LuaInterpreterState::TickExemption::TickExemption(LuaInterpreterState *state) : mState(state)
{
   if(mState)
      mState->mTickExemptions++;
}

LuaInterpreterState::TickExemption::~TickExemption()
{
   if(mState)
      mState->mTickExemptions--;
}

int LuaInterpreterState::protectedCall(lua_State *L, int nargs, int nresults)
{
   LuaInterpreterState *state = get(L);
   std::string failure;
   int status = LUA_ERRRUN;
   if(state && state->mOutOfMemory) {
      lua_pop(L, nargs + 1);
      failure = state->outOfMemoryMessage();
      status = LUA_ERRMEM;
   }
   else {
      int base = lua_gettop(L) - nargs - 1;
      try {
         LuaScriptCall call(L);
         status = lua_pcall(L, nargs, nresults, 0);
      } catch(const LuaException &) {
         throw;
      } catch(const std::exception &e) {
         failure = e.what();
      } catch(...) {
         failure = "unknown error of the game";
      }
      // Out of memory, the call fails with that message, even where the script caught its error.
      if(failure.empty() && state && state->mOutOfMemory) {
         lua_settop(L, base);
         failure = state->outOfMemoryMessage();
         status = LUA_ERRMEM;
      }
   }
   if(failure.empty())
      return status;
   // The message fits: the reserve past the budget is for it.
   lua_pushlstring(L, failure.data(), failure.size());
   return status;
}

namespace {

struct GlobalCall {
   const char *name;
   const LuaInterpreterState::Arguments *arguments;
   int nresults;
};

class NoArguments : public LuaInterpreterState::Arguments {
public:
   int push(lua_State *) const override { return 0; }
};

}  // namespace

void LuaInterpreterState::pushKeptName(lua_State *L, const char *name)
{
   for(const KeptName &kept : mKeptNames)
      if(kept.name == name) {
         lua_rawgeti(L, LUA_REGISTRYINDEX, kept.ref);
         return;
      }
   lua_pushstring(L, name);
   if(mKeptNames.size() < MaxKeptNames) {
      lua_pushvalue(L, -1);
      mKeptNames.push_back({name, luaL_ref(L, LUA_REGISTRYINDEX)});
   }
}

// Runs inside the protected call: [call record] -> the results.
int LuaInterpreterState::callGlobalBody(lua_State *L)
{
   GlobalCall *call = static_cast<GlobalCall *>(lua_touserdata(L, 1));
   lua_settop(L, 0);
   // The name as a string kept by the interpreter: a robot's tick makes no string of it.
   LuaInterpreterState *state = get(L);
   if(state) {
      state->pushKeptName(L, call->name);
      lua_gettable(L, LUA_GLOBALSINDEX);
   }
   else
      lua_getglobal(L, call->name);
   int nargs = call->arguments->push(L);
   lua_call(L, nargs, call->nresults);
   return call->nresults == LUA_MULTRET ? lua_gettop(L) : call->nresults;
}

int LuaInterpreterState::callGlobal(lua_State *L, const char *name, const Arguments &arguments, int nresults)
{
   GlobalCall call{name, &arguments, nresults};
   // The body's function value is made once per interpreter.
   LuaInterpreterState *state = get(L);
   if(state && state->mCallBodyRef)
      lua_rawgeti(L, LUA_REGISTRYINDEX, state->mCallBodyRef);
   else {
      lua_pushcfunction(L, &LuaInterpreterState::callGlobalBody);
      if(state) {
         lua_pushvalue(L, -1);
         state->mCallBodyRef = luaL_ref(L, LUA_REGISTRYINDEX);
      }
   }
   lua_pushlightuserdata(L, &call);
   return protectedCall(L, 1, nresults);
}

int LuaInterpreterState::callGlobal(lua_State *L, const char *name, int nresults)
{
   return callGlobal(L, name, NoArguments(), nresults);
}

LuaScriptCall::LuaScriptCall(lua_State *L) : mState(LuaInterpreterState::get(L))
{
   if(!mState)
      return;
   if(mState->mCallDepth++ != 0)
      return;
   mState->mInstructionsLeft = gInstructionLimit;
   mState->mCallStartMs = getRealMilliseconds();
   mState->mTickBounded = mState->mTickAllowanceUs > 0 && mState->mTickExemptions == 0;
   if(!mState->mTickBounded)
      return;
   U32 tick = mState->mGame ? mState->mGame->getCurrentTime() : 0;
   if(tick != mState->mTickStamp) {
      mState->mTickStamp = tick;
      mState->mTickUsedUs = 0;
   }
   mState->mCallStartNs = monotonicNanoseconds();
   mState->mCallStartCpuUs = processorMicrosecondsAtStart(mState->mCallStartNs);
}

LuaScriptCall::~LuaScriptCall()
{
   if(!mState || --mState->mCallDepth != 0 || !mState->mTickBounded)
      return;
   mState->mTickBounded = false;
   bool wasPast = mState->mTickUsedUs > mState->mTickAllowanceUs;
   S64 nowNs = monotonicNanoseconds();
   S64 elapsedNs = nowNs - mState->mCallStartNs;
   if(elapsedNs >= 0 && elapsedNs <= std::chrono::duration_cast<std::chrono::nanoseconds>(ShortCall).count())
      mState->mTickUsedUs += (elapsedNs + 999) / 1000;
   else
      mState->mTickUsedUs += readProcessorMicroseconds(nowNs) - mState->mCallStartCpuUs;
   mState->mTickPeakUs = std::max(mState->mTickPeakUs, mState->mTickUsedUs);
   // The call that took the tick past its allowance inside a game function, where no hook could
   // stop it, is an overrun all the same.
   if(!wasPast && mState->mTickUsedUs > mState->mTickAllowanceUs)
      mState->mTickOverrun = true;
}

}  // namespace Orv
