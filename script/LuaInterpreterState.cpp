#include "script/LuaInterpreterState.h"

#include "script/LuaException.h"

#include "net/platform/Platform.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

#include <string>

namespace Orv {

using namespace Wexor;

namespace {

const U32 StateMagic = 0x53435254;  // tells our records from any other allocator value

U32 gInstructionLimit = LuaInterpreterState::DefaultInstructionLimit;
U32 gTimeLimitMs = LuaInterpreterState::DefaultTimeLimitMs;

}  // namespace

LuaInterpreterState::LuaInterpreterState(LuaScriptRunner *runner) : mMagic(StateMagic), mRunner(runner) {}

LuaInterpreterState::~LuaInterpreterState()
{
   mMagic = 0;
}

lua_State *LuaInterpreterState::createInterpreter()
{
   lua_State *L = luaL_newstate();
   if(!L)
      return nullptr;
   // Keep the engine's allocation function; only its user value becomes this record.
   lua_Alloc alloc = lua_getallocf(L, nullptr);
   lua_setallocf(L, alloc, this);
   mMain = L;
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

lua_State *LuaInterpreterState::getMainInterpreter(lua_State *L)
{
   LuaInterpreterState *state = get(L);
   return state && state->mMain ? state->mMain : L;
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
   state->mInstructionsLeft -= instructions;
   if(state->mInstructionsLeft <= 0)
      throw LuaException("script stopped: it ran past " + std::to_string(gInstructionLimit) +
                         " instructions in one call");
   if(getRealMilliseconds() - state->mCallStartMs > gTimeLimitMs)
      throw LuaException("script stopped: it ran past " + std::to_string(gTimeLimitMs) + " ms in one call");
}

int LuaInterpreterState::protectedCall(lua_State *L, int nargs, int nresults)
{
   LuaScriptCall call(L);
   return lua_pcall(L, nargs, nresults, 0);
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

// Runs inside the protected call: [call record] -> the results.
int LuaInterpreterState::callGlobalBody(lua_State *L)
{
   GlobalCall *call = static_cast<GlobalCall *>(lua_touserdata(L, 1));
   lua_settop(L, 0);
   lua_getglobal(L, call->name);
   int nargs = call->arguments->push(L);
   lua_call(L, nargs, call->nresults);
   return call->nresults == LUA_MULTRET ? lua_gettop(L) : call->nresults;
}

int LuaInterpreterState::callGlobal(lua_State *L, const char *name, const Arguments &arguments, int nresults)
{
   GlobalCall call{name, &arguments, nresults};
   lua_pushcfunction(L, &LuaInterpreterState::callGlobalBody);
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
   if(mState->mCallDepth++ == 0) {
      mState->mInstructionsLeft = gInstructionLimit;
      mState->mCallStartMs = getRealMilliseconds();
   }
}

LuaScriptCall::~LuaScriptCall()
{
   if(mState)
      mState->mCallDepth--;
}

}  // namespace Orv
