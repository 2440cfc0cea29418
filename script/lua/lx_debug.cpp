// Debug interface and runtime error messages.
#include <cstdio>

#include "lx_gc.h"
#include "lx_opcodes.h"

namespace Lx {

// Answers the host's questions about calls and functions and raises runtime errors with positions
// and value names. Positions start from the call records: a saved pc becomes an index into the
// prototype, which then gives lines, local names and the instruction that loaded a register. The
// host entry points use lua_getstack to pick a record, keep its index in the lua_Debug, and pass
// that to lua_getinfo, lua_getlocal or lua_setlocal. Errors go from the specific reporters through
// lx_runerror, which adds source and line, to lx_errormsg, which runs the handler and throws.
static int currentpc(lua_State* L, CallInfo* ci) {
  if (!isLua(ci)) return -1;
  // The running call keeps its live pc in L->savedpc; its record is stale until this copy.
  if (ci == L->ci) ci->savedpc = L->savedpc;
  // savedpc points to the next instruction, hence the minus one: a savedpc of exec + 5 means that
  // instruction 4 is running.
  return int(ci->savedpc - ci_func(ci)->p->exec) - 1;
}

int lx_currentline(lua_State* L, CallInfo* ci) {
  int pc = currentpc(L, ci);
  if (pc < 0) return -1;
  Proto* p = ci_func(ci)->p;
  // 0 means a Lua function without line data, while -1 above means a call that is not Lua.
  return p->lineinfo ? p->lineinfo[pc] : 0;
}

static Proto* getluaproto(CallInfo* ci) { return isLua(ci) ? ci_func(ci)->p : nullptr; }

// Numbers count from 1. A slot without a name at this pc still counts if it lies inside the call's
// part of the stack, which also covers the slots of C functions.
static const char* findlocal(lua_State* L, CallInfo* ci, int n) {
  Proto* fp = getluaproto(ci);
  const char* name;
  if (fp && (name = lx_getlocalname(fp, n, currentpc(L, ci))) != nullptr) return name;
  // A suspended call's slots end where the next call's function sits. With base at slot 10 and
  // limit at 13, n may be 1 to 3.
  StkId limit = (ci == L->ci) ? L->top : (ci + 1)->func;
  if (limit - ci->base >= n && n > 0) return "(*temporary)";
  return nullptr;
}

static void funcinfo(lua_Debug* ar, Closure* cl) {
  if (cl->isC) {
    ar->source = "=[C]";
    ar->linedefined = -1;
    ar->lastlinedefined = -1;
    ar->what = "C";
  } else {
    ar->source = cl->p->source ? getstr(cl->p->source) : "=?";
    ar->linedefined = cl->p->linedefined;
    ar->lastlinedefined = cl->p->lastlinedefined;
    ar->what = (ar->linedefined == 0) ? "main" : "Lua";
  }
  lx_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
}

static void info_tailcall(lua_Debug* ar) {
  ar->name = ar->namewhat = "";
  ar->what = "tail";
  ar->lastlinedefined = ar->linedefined = ar->currentline = -1;
  ar->source = "=(tail call)";
  lx_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
  ar->nups = 0;
}

static void collectvalidlines(lua_State* L, Closure* f) {
  if (f == nullptr || f->isC) {
    setnilvalue(L->top);
  } else {
    Table* t = lx_newtable(L, 0, 0);
    int* lineinfo = f->p->lineinfo;
    // Lines are keys, so the many instructions of one line leave a single entry.
    for (int i = 0; i < f->p->sizelineinfo; i++) setbvalue(lx_setint(L, t, lineinfo[i]), 1);
    sethvalue(L->top, t);
  }
  incr_top(L);
}

// ---- names of values from the code ----
// The last instruction before lastpc that changed register reg (the final RETURN when none did).
static Instruction findsetreg(const Proto* pt, int lastpc, int reg) {
  int last = pt->sizecode - 1;
  // The scan runs in code order without executing anything, so a later write replaces an earlier
  // one.
  for (int pc = 0; pc < lastpc; pc++) {
    Instruction i = pt->code[pc];
    OpCode op = ins_op(i);
    int a = ins_a(i);
    if (ins_testamode(op) && a == reg) last = pc;
    switch (op) {
      case OP_LOADNIL:
        if (a <= reg && reg <= ins_b(i)) last = pc;
        break;
      case OP_TFORLOOP:
        // The iterator's results land from a + 2 upwards, so higher registers count as changed.
        if (reg >= a + 2) last = pc;
        break;
      case OP_CALL:
      case OP_TAILCALL:
        // A call reuses its function's register and everything above it, whatever number of
        // results it leaves.
        if (reg >= a) last = pc;
        break;
      case OP_JMP: {
        int dest = pc + 1 + ins_sbx(i);
        // A jump past lastpc is not followed, since the code it skips contains lastpc. At pc 4
        // with an offset of 3, dest is 8: if lastpc is 10, pc becomes 7 and the loop steps to 8;
        // if lastpc is 6, the scan goes on at 5.
        if (pc < dest && dest <= lastpc) pc += ins_sbx(i); // follow forward jumps
        break;
      }
      case OP_LOADBOOL:
        break;
      case OP_CLOSURE:
        if (ins_bx(i) < pt->sizep) pc += pt->p[ins_bx(i)]->nups; // skip the pseudo-instructions
        break;
      case OP_SETLIST:
        // With C equal to 0 the next word is data for this instruction and must not be decoded as
        // one.
        if (ins_c(i) == 0) pc++;
        break;
      default: break;
    }
  }
  return pt->code[last];
}

static const char* kname(const Proto* p, int c) {
  // The operand is either a register or a constant; only a string constant gives a name.
  if (lx_isk(c) && ttisstring(&p->k[lx_indexk(c)])) return svalue(&p->k[lx_indexk(c)]);
  return "?";
}

static const char* getobjname(lua_State* L, CallInfo* ci, int stackpos, const char** name) {
  if (!isLua(ci)) return nullptr;
  Proto* p = ci_func(ci)->p;
  int pc = currentpc(L, ci);
  *name = lx_getlocalname(p, stackpos + 1, pc);
  // A declared local wins over whatever instruction last filled the register.
  if (*name) return "local";
  Instruction i = findsetreg(p, pc, stackpos);
  switch (ins_op(i)) {
    case OP_GETGLOBAL: {
      int g = ins_bx(i);
      *name = (g < p->sizek && ttisstring(&p->k[g])) ? svalue(&p->k[g]) : "?";
      return "global";
    }
    case OP_MOVE: {
      int a = ins_a(i), b = ins_b(i);
      // The value was copied from a lower register, so that register's name is used. The register
      // number falls at each step, which ends the recursion.
      if (b < a) return getobjname(L, ci, b, name);
      break;
    }
    case OP_GETTABLE: *name = kname(p, ins_c(i)); return "field";
    case OP_GETUPVAL: {
      int u = ins_b(i);
      *name = (p->upvalues && u < p->sizeupvalues) ? getstr(p->upvalues[u]) : "?";
      return "upvalue";
    }
    case OP_SELF: *name = kname(p, ins_c(i)); return "method";
    default: break;
  }
  return nullptr;
}

static const char* getfuncname(lua_State* L, CallInfo* ci, const char** name) {
  // After a tail call the real caller's frame is gone, so the instruction in the frame below would
  // name the wrong function.
  if ((isLua(ci) && ci->tailcalls > 0) || !isLua(ci - 1)) return nullptr;
  ci--;
  // The pc was measured in exec but indexes code, so both arrays must keep the same layout.
  Instruction i = ci_func(ci)->p->code[currentpc(L, ci)];
  OpCode op = ins_op(i);
  if (op == OP_CALL || op == OP_TAILCALL || op == OP_TFORLOOP) return getobjname(L, ci, ins_a(i), name);
  return nullptr;
}

static int auxgetinfo(lua_State* L, const char* what, lua_Debug* ar, Closure* f, CallInfo* ci) {
  int status = 1;
  // No function means a level lost to a tail call; the fixed answers are filled in whatever
  // options were asked.
  if (f == nullptr) {
    info_tailcall(ar);
    return status;
  }
  for (; *what; what++) {
    switch (*what) {
      case 'S': funcinfo(ar, f); break;
      case 'l': ar->currentline = ci ? lx_currentline(L, ci) : -1; break;
      case 'u': ar->nups = f->nupvalues; break;
      case 'n':
        ar->namewhat = ci ? getfuncname(L, ci, &ar->name) : nullptr;
        if (ar->namewhat == nullptr) {
          ar->namewhat = "";
          ar->name = nullptr;
        }
        break;
      case 'L':
      // These two push values on the stack, so lua_getinfo handles them after this loop.
      case 'f': break;
      // An unknown letter makes the result 0, but the letters after it are still processed.
      default: status = 0;
    }
  }
  return status;
}

// ---- errors ----
static bool isinstack(CallInfo* ci, const TValue* o) {
  // The operand may be a constant or an upvalue outside the stack, so it is matched slot by slot
  // before anyone subtracts L->base from it.
  for (StkId p = ci->base; p < ci->top; p++)
    if (o == p) return true;
  return false;
}

void lx_typeerror(lua_State* L, const TValue* o, const char* op) {
  const char* name = nullptr;
  const char* t = lx_typenames[o->tt];
  const char* kind = isinstack(L->ci, o) ? getobjname(L, L->ci, int(o - L->base), &name) : nullptr;
  if (kind) lx_runerror(L, "attempt to %s %s '%s' (a %s value)", op, kind, name, t);
  lx_runerror(L, "attempt to %s a %s value", op, t);
}

void lx_concaterror(lua_State* L, StkId p1, StkId p2) {
  // Strings and numbers can be concatenated, so if the first operand is one of them, the second is
  // to blame.
  if (ttisstring(p1) || ttisnumber(p1)) p1 = p2;
  lx_typeerror(L, p1, "concatenate");
}

void lx_aritherror(lua_State* L, const TValue* p1, const TValue* p2) {
  TValue temp;
  if (lx_tonumber(p1, &temp) == nullptr) p2 = p1; // first operand is wrong
  lx_typeerror(L, p2, "perform arithmetic on");
}

void lx_ordererror(lua_State* L, const TValue* p1, const TValue* p2) {
  const char* t1 = lx_typenames[p1->tt];
  const char* t2 = lx_typenames[p2->tt];
  if (t1[2] == t2[2]) lx_runerror(L, "attempt to compare two %s values", t1);
  lx_runerror(L, "attempt to compare %s with %s", t1, t2);
}

static void addinfo(lua_State* L, const char* msg) {
  CallInfo* ci = L->ci;
  if (isLua(ci)) {
    char buff[LUA_IDSIZE];
    int line = lx_currentline(L, ci);
    TString* src = ci_func(ci)->p->source;
    lx_chunkid(buff, src ? getstr(src) : "=?", LUA_IDSIZE);
    lx_pushfstring(L, "%s:%d: %s", buff, line, msg);
  }
}

void lx_errormsg(lua_State* L) {
  if (L->errfunc != 0) {
    // errfunc is an offset from the stack's start, so it survives reallocation; 0 means no
    // handler.
    StkId errfunc = restorestack(L, L->errfunc);
    if (!ttisfunction(errfunc)) lx_throw(L, LUA_ERRERR);
    // The message moves up before the handler takes its slot: [msg] becomes [handler, msg]. The
    // call leaves one result in their place, which lx_seterrorobj later picks up from the top.
    setobj(L->top, L->top - 1);  // move argument
    setobj(L->top - 1, errfunc); // push function
    incr_top(L);
    lx_call(L, L->top - 2, 1);
  }
  lx_throw(L, LUA_ERRRUN);
}

void lx_runerror(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = lx_pushvfstring(L, fmt, argp);
  va_end(argp);
  if (isLua(L->ci)) {
    addinfo(L, msg);
    // The message with its position replaces the plain one beneath it, so exactly one value is
    // left for lx_errormsg.
    setobj(L->top - 2, L->top - 1);
    L->top--;
  }
  lx_errormsg(L);
}

}  // namespace Lx

// ---- host interface ----
using namespace Lx;

extern "C" int lua_sethook(lua_State* L, lua_Hook func, int mask, int count) {
  if (func == nullptr || mask == 0) {
    mask = 0;
    func = nullptr;
  }
  L->hook = func;
  L->basehookcount = count;
  L->hookcount = L->basehookcount;
  L->hookmask = lu_byte(mask);
  return 1;
}

extern "C" lua_Hook lua_gethook(lua_State* L) { return L->hook; }
extern "C" int lua_gethookmask(lua_State* L) { return L->hookmask; }
extern "C" int lua_gethookcount(lua_State* L) { return L->basehookcount; }
extern "C" int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
  CallInfo* ci;
  // Each record uses up one level, plus one for each tail call lost in it. With level 1 and a
  // current Lua call holding one lost tail call, level goes to 0 and then -1, which selects the
  // lost call below.
  for (ci = L->ci; level > 0 && ci > L->base_ci; ci--) {
    level--;
    if (isLua(ci)) level -= ci->tailcalls; // skip lost tail calls
  }
  if (level == 0 && ci > L->base_ci) {
    ar->i_ci = int(ci - L->base_ci);
    return 1;
  }
  if (level < 0) { // level of a lost tail call
    // The base record is never reported as a level, so index 0 is free to mean a lost tail call;
    // lua_getinfo then finds no function.
    ar->i_ci = 0;
    return 1;
  }
  return 0;
}

extern "C" const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n) {
  CallInfo* ci = L->base_ci + ar->i_ci;
  const char* name = findlocal(L, ci, n);
  if (name) {
    setobj(L->top, ci->base + (n - 1));
    incr_top(L);
  }
  return name;
}

extern "C" const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n) {
  CallInfo* ci = L->base_ci + ar->i_ci;
  const char* name = findlocal(L, ci, n);
  // The new value is popped even when no such local exists; after the pop L->top still points at
  // it.
  L->top--;
  if (name) setobj(ci->base + (n - 1), L->top);
  return name;
}

extern "C" int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
  Closure* f = nullptr;
  CallInfo* ci = nullptr;
  if (*what == '>') {
    StkId func = L->top - 1;
    if (L->top <= L->base || !ttisfunction(func)) return 0;  // no function on the top: refused
    what++;
    f = clvalue(func);
    L->top--;
  } else if (ar->i_ci != 0) {
    ci = L->base_ci + ar->i_ci;
    f = clvalue(ci->func);
  }
  int status = auxgetinfo(L, what, ar, f, ci);
  // The function is pushed before the line table, whatever the order of the letters in what.
  if (strchr(what, 'f')) {
    if (f == nullptr) setnilvalue(L->top);
    else setclvalue(L->top, f);
    incr_top(L);
  }
  if (strchr(what, 'L')) collectvalidlines(L, f);
  return status;
}
