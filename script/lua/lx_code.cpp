// The code generator.
#include "lx_code.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Lx {

namespace {

// t and f head the lists of jumps taken when the expression is true or false. Two real lists have
// different heads, so equal values mean that both are empty.
bool hasJumps(const ExpDesc* e) { return e->t != e->f; }

// A numeral with pending jumps, such as the 2 in 'x and 2', does not count: the whole expression
// may produce another value.
bool isNumeral(const ExpDesc* e) { return e->k == VKNUM && e->t == LX_NO_JUMP && e->f == LX_NO_JUMP; }

// Pending jumps are chained through their own offsets, where the target is the next jump in the
// list. Offsets count from the following instruction, so a jump at 10 with offset 4 leads to 15.
int getJump(FuncState* fs, int pc) {
  int offset = ins_sbx(fs->code[pc]);
  if (offset == LX_NO_JUMP) return LX_NO_JUMP;  // a jump to itself ends the list
  return pc + 1 + offset;
}

// The reverse of getJump: from 10 to 15 it stores 15 - 11 = 4. A distance that does not fit the
// field is reported as a syntax error.
void fixJump(FuncState* fs, int pc, int dest) {
  Instruction& jmp = fs->code[pc];
  int offset = dest - (pc + 1);
  if (std::abs(offset) > LX_MAXARG_sBx) fs->ls->syntaxError("control structure too long");
  ins_setsbx(jmp, offset);
}

// The instruction that decides a jump: the test before it, or the jump itself.
Instruction* jumpControl(FuncState* fs, int pc) {
  Instruction* pi = &fs->code[pc];
  // condJump emits a test directly before its jump, so the operands that decide the jump are one
  // instruction back.
  if (pc >= 1 && ins_testtmode(ins_op(*(pi - 1)))) return pi - 1;
  return pi;
}

// Whether some jump of the list needs a value produced (is not a TESTSET).
bool needValue(FuncState* fs, int list) {
  for (; list != LX_NO_JUMP; list = getJump(fs, list)) {
    // A TESTSET can copy its operand as it jumps. Comparisons and plain tests leave no value
    // behind, so true or false must be loaded for them.
    if (ins_op(*jumpControl(fs, list)) != OP_TESTSET) return true;
  }
  return false;
}

// Settles a TESTSET whose target register jumpOnCond left open. A false result tells patchListAux
// that this jump brings no value along.
bool patchTestReg(FuncState* fs, int node, int reg) {
  Instruction* i = jumpControl(fs, node);
  if (ins_op(*i) != OP_TESTSET) return false;
  if (reg != LX_NO_REG && reg != ins_b(*i))
    ins_seta(*i, reg);
  else  // no register wanted, or the value is there already: a plain test
    *i = ins_abc(OP_TEST, ins_b(*i), 0, ins_c(*i));
  return true;
}

// After a 'not', a copied operand would be the wrong value, so the TESTSETs of the list become
// plain tests.
void removeValues(FuncState* fs, int list) {
  for (; list != LX_NO_JUMP; list = getJump(fs, list)) patchTestReg(fs, list, LX_NO_REG);
}

// Jumps that carry their value into reg go to vtarget; the others go to dtarget, where a value is
// loaded if one is needed.
void patchListAux(FuncState* fs, int list, int vtarget, int reg, int dtarget) {
  while (list != LX_NO_JUMP) {
    // Read the link first, because fixJump overwrites the offset that holds it.
    int next = getJump(fs, list);
    if (patchTestReg(fs, list, reg))
      fixJump(fs, list, vtarget);
    else
      fixJump(fs, list, dtarget);
    list = next;
  }
}

// jpc lists the jumps waiting for the next instruction. They are resolved when codeRaw is about to
// append it, at which point fs->pc is its position.
void dischargeJpc(FuncState* fs) {
  patchListAux(fs, fs->jpc, fs->pc, LX_NO_REG, fs->pc);
  fs->jpc = LX_NO_JUMP;
}

int condJump(FuncState* fs, OpCode op, int a, int b, int c) {
  codeABC(fs, op, a, b, c);
  return codeJump(fs);
}

// Constants and the registers of active locals are left alone. For temporaries this is a plain
// decrement, so they must be released from the highest register down.
void freeReg(FuncState* fs, int reg) {
  if (!lx_isk(reg) && reg >= fs->nactvar) fs->freereg--;
}

void freeExp(FuncState* fs, ExpDesc* e) {
  if (e->k == VNONRELOC) freeReg(fs, e->info);
}

int addConstant(FuncState* fs, const TValue& v) {
  if (int(fs->k.size()) >= LX_MAXARG_Bx) lx_runerror(fs->L, "%s", "constant table overflow");
  fs->k.push_back(v);
  return int(fs->k.size()) - 1;
}

// The index is cached and negative until first use, so true and false take one constant slot
// apiece.
int boolConstant(FuncState* fs, int b) {
  int& idx = fs->boolK[b ? 1 : 0];
  if (idx < 0) {
    TValue o;
    setbvalue(&o, b);
    idx = addConstant(fs, o);
  }
  return idx;
}

int nilConstant(FuncState* fs) {
  if (fs->nilK < 0) {
    TValue o;
    setnilvalue(&o);
    o.value.gc = nullptr;
    fs->nilK = addConstant(fs, o);
  }
  return fs->nilK;
}

// LOADBOOL skips the next instruction when its last operand is nonzero, which lets two of them
// stand in a row.
int codeLabel(FuncState* fs, int a, int b, int jump) {
  codeGetLabel(fs);  // these may be jump targets
  return codeABC(fs, OP_LOADBOOL, a, b, jump);
}

// Puts the plain value into reg but leaves the jump lists to exp2Reg. A VJMP has no value yet and
// keeps its kind.
void discharge2Reg(FuncState* fs, ExpDesc* e, int reg) {
  codeDischargeVars(fs, e);
  switch (e->k) {
    case VNIL:
      codeNil(fs, reg, 1);
      break;
    case VFALSE:
    case VTRUE:
      codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0);
      break;
    case VK:
      codeABx(fs, OP_LOADK, reg, e->info);
      break;
    case VKNUM:
      codeABx(fs, OP_LOADK, reg, codeNumberK(fs, e->nval));
      break;
    case VRELOCABLE:
      // The instruction was emitted with its target register still open; filling it in saves a
      // move.
      ins_seta(codeAt(fs, e), reg);
      break;
    case VNONRELOC:
      if (reg != e->info) codeABC(fs, OP_MOVE, reg, e->info, 0);
      break;
    default:
      return;  // VVOID or VJMP: nothing to do
  }
  e->info = reg;
  e->k = VNONRELOC;
}

void discharge2AnyReg(FuncState* fs, ExpDesc* e) {
  if (e->k != VNONRELOC) {
    codeReserveRegs(fs, 1);
    discharge2Reg(fs, e, fs->freereg - 1);
  }
}

// Leaves the value in reg whether control falls through or arrives by a jump from either list.
void exp2Reg(FuncState* fs, ExpDesc* e, int reg) {
  discharge2Reg(fs, e, reg);
  // A comparison's jump is taken when it is true, so it joins the true list.
  if (e->k == VJMP) codeConcat(fs, &e->t, e->info);
  if (hasJumps(e)) {
    int loadFalse = LX_NO_JUMP;
    int loadTrue = LX_NO_JUMP;
    if (needValue(fs, e->t) || needValue(fs, e->f)) {
      // Code that already has its value in reg must jump over both loads. For a VJMP, falling
      // through means false, so it runs into loadFalse, which then skips loadTrue.
      int fj = (e->k == VJMP) ? LX_NO_JUMP : codeJump(fs);
      loadFalse = codeLabel(fs, reg, 0, 1);
      loadTrue = codeLabel(fs, reg, 1, 0);
      codePatchToHere(fs, fj);
    }
    int end = codeGetLabel(fs);
    patchListAux(fs, e->f, end, reg, loadFalse);
    patchListAux(fs, e->t, end, reg, loadTrue);
  }
  e->f = e->t = LX_NO_JUMP;
  e->info = reg;
  e->k = VNONRELOC;
}

// Operand A of a comparison is the outcome on which its jump is taken, so flipping it swaps the
// two paths.
void invertJump(FuncState* fs, ExpDesc* e) {
  Instruction* pc = jumpControl(fs, e->info);
  ins_seta(*pc, !ins_a(*pc));
}

// Emits a jump taken when the truth of e equals cond, and returns its position. The TESTSET gets
// no register yet; patchTestReg decides later whether the value is wanted.
int jumpOnCond(FuncState* fs, ExpDesc* e, int cond) {
  if (e->k == VRELOCABLE) {
    Instruction ie = codeAt(fs, e);
    if (ins_op(ie) == OP_NOT) {
      // pc, code and lineinfo must shrink together, since codeRaw appends to the vectors but
      // returns fs->pc as the index.
      fs->pc--;  // drop the NOT and test its operand the other way
      fs->code.pop_back();
      fs->lineinfo.pop_back();
      return condJump(fs, OP_TEST, ins_b(ie), 0, !cond);
    }
  }
  discharge2AnyReg(fs, e);
  freeExp(fs, e);
  return condJump(fs, OP_TESTSET, LX_NO_REG, e->info, cond);
}

// Lets control continue when e is false, as the left side of 'or' needs: a true value leaves
// through the t list, and pending false jumps land here.
void goIfFalse(FuncState* fs, ExpDesc* e) {
  int pc;
  codeDischargeVars(fs, e);
  switch (e->k) {
    case VNIL:
    case VFALSE:
      pc = LX_NO_JUMP;  // always false: nothing to do
      break;
    case VJMP:
      pc = e->info;
      break;
    default:
      pc = jumpOnCond(fs, e, 1);
      break;
  }
  codeConcat(fs, &e->t, pc);
  codePatchToHere(fs, e->f);
  e->f = LX_NO_JUMP;
}

void codeNot(FuncState* fs, ExpDesc* e) {
  codeDischargeVars(fs, e);
  switch (e->k) {
    case VNIL:
    case VFALSE:
      e->k = VTRUE;
      break;
    case VK:
    case VKNUM:
    case VTRUE:
      e->k = VFALSE;
      break;
    case VJMP:
      invertJump(fs, e);
      break;
    case VRELOCABLE:
    case VNONRELOC:
      discharge2AnyReg(fs, e);
      freeExp(fs, e);
      e->info = codeABC(fs, OP_NOT, 0, e->info, 0);
      e->k = VRELOCABLE;
      break;
    default:
      break;
  }
  // What was true is now false, so the two lists change roles.
  std::swap(e->f, e->t);
  removeValues(fs, e->f);
  removeValues(fs, e->t);
}

bool constFolding(OpCode op, ExpDesc* e1, ExpDesc* e2) {
  if (!isNumeral(e1) || !isNumeral(e2)) return false;
  double v1 = e1->nval, v2 = e2->nval, r;
  switch (op) {
    case OP_ADD: r = v1 + v2; break;
    case OP_SUB: r = v1 - v2; break;
    case OP_MUL: r = v1 * v2; break;
    case OP_DIV:
      if (v2 == 0) return false;  // no division by zero at compile time
      r = v1 / v2;
      break;
    case OP_MOD:
      if (v2 == 0) return false;
      // Floored modulo takes the sign of the divisor: for -7 % 3 the floor is -3, and -7 + 9 = 2.
      r = v1 - std::floor(v1 / v2) * v2;
      break;
    case OP_POW: r = std::pow(v1, v2); break;
    case OP_UNM: r = -v1; break;
    default: return false;  // OP_LEN is never folded
  }
  if (std::isnan(r)) return false;  // never produce NaN constants
  e1->nval = r;
  return true;
}

void codeArith(FuncState* fs, OpCode op, ExpDesc* e1, ExpDesc* e2) {
  if (constFolding(op, e1, e2)) return;
  int o2 = (op != OP_UNM && op != OP_LEN) ? codeExp2RK(fs, e2) : 0;
  int o1 = codeExp2RK(fs, e1);
  // A left operand kept as a numeral may get its register after the right one, so the higher
  // register is freed first. Operands coded as constants are ignored by freeReg.
  if (o1 > o2) {
    freeExp(fs, e1);
    freeExp(fs, e2);
  } else {
    freeExp(fs, e2);
    freeExp(fs, e1);
  }
  e1->info = codeABC(fs, op, 0, o1, o2);
  e1->k = VRELOCABLE;
}

// The result is a jump, not a value; exp2Reg turns it into true or false if one is needed.
// Inequality stays OP_EQ with cond 0.
void codeComp(FuncState* fs, OpCode op, int cond, ExpDesc* e1, ExpDesc* e2) {
  int o1 = codeExp2RK(fs, e1);
  int o2 = codeExp2RK(fs, e2);
  freeExp(fs, e2);
  freeExp(fs, e1);
  if (cond == 0 && op != OP_EQ) {  // a > b becomes b < a, a >= b becomes b <= a
    std::swap(o1, o2);
    cond = 1;
  }
  e1->info = condJump(fs, op, cond, o1, o2);
  e1->k = VJMP;
}

}  // namespace

// ---- instructions ----

int codeRaw(FuncState* fs, Instruction i, int line) {
  dischargeJpc(fs);  // pending jumps land on this instruction
  if (fs->pc >= INT_MAX - 1) lx_runerror(fs->L, "%s", "code size overflow");
  fs->code.push_back(i);
  fs->lineinfo.push_back(line);
  return fs->pc++;
}

int codeABC(FuncState* fs, OpCode o, int a, int b, int c) { return codeRaw(fs, ins_abc(o, a, b, c), fs->ls->lastline); }

int codeABx(FuncState* fs, OpCode o, int a, int bx) { return codeRaw(fs, ins_abx(o, a, bx), fs->ls->lastline); }

void codeFixLine(FuncState* fs, int line) { fs->lineinfo[fs->pc - 1] = line; }

void codeNil(FuncState* fs, int from, int n) {
  // Merging needs control to come from the previous instruction; a jump landing here would miss
  // the earlier LOADNIL.
  if (fs->pc > fs->lasttarget) {  // no jump lands here
    if (fs->pc == 0) {            // function start: registers above the parameters are nil
      if (from >= fs->nactvar) return;
    } else {
      Instruction& previous = fs->code[fs->pc - 1];
      if (ins_op(previous) == OP_LOADNIL) {
        int pfrom = ins_a(previous);
        int pto = ins_b(previous);
        if (pfrom <= from && from <= pto + 1) {  // extend the previous LOADNIL
          // With registers 2 to 3 already cleared, a request for two from 4 extends the range to
          // 5. A range already covered changes nothing.
          if (from + n - 1 > pto) ins_setb(previous, from + n - 1);
          return;
        }
      }
    }
  }
  codeABC(fs, OP_LOADNIL, from, from + n - 1, 0);
}

// The count is stored plus one, so LUA_MULTRET, which is -1, becomes 0.
void codeReturn(FuncState* fs, int first, int nret) { codeABC(fs, OP_RETURN, first, nret + 1, 0); }

int codeJump(FuncState* fs) {
  int jpc = fs->jpc;  // jumps to here now jump along with this one
  // Cleared first so that codeRaw does not aim the waiting jumps at this one. Joined to its list
  // instead, they go straight to the final target.
  fs->jpc = LX_NO_JUMP;
  int j = codeAsBx(fs, OP_JMP, 0, LX_NO_JUMP);
  codeConcat(fs, &j, jpc);
  return j;
}

// Marks this position as a jump target, which stops codeNil from merging across it.
int codeGetLabel(FuncState* fs) {
  fs->lasttarget = fs->pc;
  return fs->pc;
}

// A target at the current position is deferred through jpc; an earlier one is known and patched at
// once, dropping the values that tests would copy.
void codePatchList(FuncState* fs, int list, int target) {
  if (target == fs->pc)
    codePatchToHere(fs, list);
  else
    patchListAux(fs, list, target, LX_NO_REG, target);
}

void codePatchToHere(FuncState* fs, int list) {
  codeGetLabel(fs);
  codeConcat(fs, &fs->jpc, list);
}

void codeConcat(FuncState* fs, int* l1, int l2) {
  if (l2 == LX_NO_JUMP) return;
  if (*l1 == LX_NO_JUMP) {
    *l1 = l2;
    return;
  }
  // Walk to the last jump, whose offset still marks the end of the list, and aim it at the head of
  // l2.
  int list = *l1;
  int next;
  while ((next = getJump(fs, list)) != LX_NO_JUMP) list = next;
  fixJump(fs, list, l2);
}

void codeSetList(FuncState* fs, int base, int nelems, int tostore) {
  // Batches are numbered from 1: LX_FIELDS_PER_FLUSH elements still give 1, and one more gives 2.
  int c = (nelems - 1) / LX_FIELDS_PER_FLUSH + 1;
  int b = (tostore == LUA_MULTRET) ? 0 : tostore;
  if (c <= LX_MAXARG_C) {
    codeABC(fs, OP_SETLIST, base, b, c);
  } else {
    // A C operand of 0 says that the batch number follows in the next word, which is raw data and
    // not an instruction.
    codeABC(fs, OP_SETLIST, base, b, 0);
    codeRaw(fs, Instruction(c), fs->ls->lastline);
  }
  // The stored items are used up; just the table in base stays reserved.
  fs->freereg = base + 1;
}

// ---- registers and constants ----

void codeCheckStack(FuncState* fs, int n) {
  int newstack = fs->freereg + n;
  // maxstacksize records the highest need seen so far. It is held in a byte, so the limit is
  // tested before the cast.
  if (newstack > fs->f->maxstacksize) {
    if (newstack >= LX_MAXSTACK) fs->ls->syntaxError("function or expression too complex");
    fs->f->maxstacksize = static_cast<lu_byte>(newstack);
  }
}

// The check comes first, so that freereg does not move past a size the function has claimed.
void codeReserveRegs(FuncState* fs, int n) {
  codeCheckStack(fs, n);
  fs->freereg += n;
}

int codeStringK(FuncState* fs, TString* s) {
  auto it = fs->strK.find(s);
  if (it != fs->strK.end()) return it->second;
  TValue o;
  setsvalue(&o, s);
  int idx = addConstant(fs, o);
  fs->strK.emplace(s, idx);
  return idx;
}

int codeNumberK(FuncState* fs, double r) {
  auto it = fs->numK.find(r);  // 0 and -0 are one constant
  if (it != fs->numK.end()) return it->second;
  TValue o;
  setnvalue(&o, r);
  int idx = addConstant(fs, o);
  fs->numK.emplace(r, idx);
  return idx;
}

// ---- expressions ----

void codeSetReturns(FuncState* fs, ExpDesc* e, int nresults) {
  if (e->k == VCALL) {
    // Counts are stored plus one here too: one result gives 2, and LUA_MULTRET gives 0.
    ins_setc(codeAt(fs, e), nresults + 1);
  } else if (e->k == VVARARG) {
    ins_setb(codeAt(fs, e), nresults + 1);
    ins_seta(codeAt(fs, e), fs->freereg);
    codeReserveRegs(fs, 1);
  }
}

// A call delivers its result in the register that held the function, so its place is fixed. A
// vararg can still be given a target, hence VRELOCABLE; its operand 2 means one value.
void codeSetOneRet(FuncState* fs, ExpDesc* e) {
  if (e->k == VCALL) {
    e->k = VNONRELOC;
    e->info = ins_a(codeAt(fs, e));
  } else if (e->k == VVARARG) {
    ins_setb(codeAt(fs, e), 2);
    e->k = VRELOCABLE;
  }
}

void codeDischargeVars(FuncState* fs, ExpDesc* e) {
  switch (e->k) {
    case VLOCAL:
      // info already holds the local's register, so no code is needed.
      e->k = VNONRELOC;
      break;
    case VUPVAL:
      e->info = codeABC(fs, OP_GETUPVAL, 0, e->info, 0);
      e->k = VRELOCABLE;
      break;
    case VGLOBAL:
      e->info = codeABx(fs, OP_GETGLOBAL, 0, e->info);
      e->k = VRELOCABLE;
      break;
    case VINDEXED:
      // The key's register is released before the table's, since temporaries are freed from the
      // top down.
      freeReg(fs, e->aux);
      freeReg(fs, e->info);
      e->info = codeABC(fs, OP_GETTABLE, 0, e->info, e->aux);
      e->k = VRELOCABLE;
      break;
    case VVARARG:
    case VCALL:
      codeSetOneRet(fs, e);
      break;
    default:
      break;
  }
}

void codeExp2NextReg(FuncState* fs, ExpDesc* e) {
  codeDischargeVars(fs, e);
  // Freeing first lets a temporary at the top be reserved again as the target, so no move is
  // needed.
  freeExp(fs, e);
  codeReserveRegs(fs, 1);
  exp2Reg(fs, e, fs->freereg - 1);
}

int codeExp2AnyReg(FuncState* fs, ExpDesc* e) {
  codeDischargeVars(fs, e);
  if (e->k == VNONRELOC) {
    if (!hasJumps(e)) return e->info;
    // A local's own register must not receive the outcome of the jumps, as that would overwrite
    // the variable; such a value goes to a new register below.
    if (e->info >= fs->nactvar) {  // a temporary: put the value there
      exp2Reg(fs, e, e->info);
      return e->info;
    }
  }
  codeExp2NextReg(fs, e);
  return e->info;
}

// Without jumps a constant or open instruction stays as it is, so callers can still choose where
// it goes.
void codeExp2Val(FuncState* fs, ExpDesc* e) {
  if (hasJumps(e))
    codeExp2AnyReg(fs, e);
  else
    codeDischargeVars(fs, e);
}

// Returns an operand that names either a register or, marked by lx_rkask, a constant. A constant
// whose index would not fit the operand is loaded into a register instead.
int codeExp2RK(FuncState* fs, ExpDesc* e) {
  codeExp2Val(fs, e);
  switch (e->k) {
    case VKNUM:
    case VTRUE:
    case VFALSE:
    case VNIL:
      if (int(fs->k.size()) <= LX_MAXINDEXRK) {
        e->info = (e->k == VNIL) ? nilConstant(fs)
                : (e->k == VKNUM) ? codeNumberK(fs, e->nval)
                                  : boolConstant(fs, e->k == VTRUE);
        e->k = VK;
        return lx_rkask(e->info);
      }
      break;
    case VK:
      if (e->info <= LX_MAXINDEXRK) return lx_rkask(e->info);
      break;
    default:
      break;
  }
  return codeExp2AnyReg(fs, e);
}

// A local is computed straight into its own register, so ex is released first and nothing remains
// to free. The other kinds need the value in a register or constant first and free it at the end.
void codeStoreVar(FuncState* fs, ExpDesc* var, ExpDesc* ex) {
  switch (var->k) {
    case VLOCAL:
      freeExp(fs, ex);
      exp2Reg(fs, ex, var->info);
      return;
    case VUPVAL: {
      int e = codeExp2AnyReg(fs, ex);
      codeABC(fs, OP_SETUPVAL, e, var->info, 0);
      break;
    }
    case VGLOBAL: {
      int e = codeExp2AnyReg(fs, ex);
      codeABx(fs, OP_SETGLOBAL, e, var->info);
      break;
    }
    case VINDEXED: {
      int e = codeExp2RK(fs, ex);
      codeABC(fs, OP_SETTABLE, var->info, var->aux, e);
      break;
    }
    default:
      break;
  }
  freeExp(fs, ex);
}

void codeSelf(FuncState* fs, ExpDesc* e, ExpDesc* key) {
  codeExp2AnyReg(fs, e);
  freeExp(fs, e);
  int func = fs->freereg;
  // OP_SELF writes the method to func and the object to func + 1, where the call expects its first
  // argument, so two consecutive registers are taken.
  codeReserveRegs(fs, 2);
  int rk = codeExp2RK(fs, key);
  codeABC(fs, OP_SELF, func, e->info, rk);
  freeExp(fs, key);
  e->info = func;
  e->k = VNONRELOC;
}

// Emits no access yet: t->info keeps the table's register, and codeDischargeVars or codeStoreVar
// later chooses between a read and a write.
void codeIndexed(FuncState* fs, ExpDesc* t, ExpDesc* k) {
  t->aux = codeExp2RK(fs, k);
  t->k = VINDEXED;
}

void codeGoIfTrue(FuncState* fs, ExpDesc* e) {
  int pc;
  codeDischargeVars(fs, e);
  switch (e->k) {
    case VK:
    case VKNUM:
    case VTRUE:
      pc = LX_NO_JUMP;  // always true: nothing to do
      break;
    case VJMP:
      // The jump was taken on true; inverted, it leaves on false and lets a true comparison fall
      // through.
      invertJump(fs, e);
      pc = e->info;
      break;
    default:
      pc = jumpOnCond(fs, e, 0);
      break;
  }
  codeConcat(fs, &e->f, pc);
  codePatchToHere(fs, e->t);
  e->t = LX_NO_JUMP;
}

void codePrefix(FuncState* fs, UnOpr op, ExpDesc* e) {
  ExpDesc e2;
  e2.t = e2.f = LX_NO_JUMP;
  // A dummy second operand: constFolding wants two numerals, so this zero lets -5 become a
  // constant.
  e2.k = VKNUM;
  e2.nval = 0;
  switch (op) {
    case OPR_MINUS:
      if (!isNumeral(e)) codeExp2AnyReg(fs, e);  // only numbers fold
      codeArith(fs, OP_UNM, e, &e2);
      break;
    case OPR_NOT:
      codeNot(fs, e);
      break;
    case OPR_LEN:
      codeExp2AnyReg(fs, e);
      codeArith(fs, OP_LEN, e, &e2);
      break;
    default:
      break;
  }
}

// Runs after the left operand is parsed and before the right one, so code that must execute first
// is emitted here.
void codeInfix(FuncState* fs, BinOpr op, ExpDesc* v) {
  switch (op) {
    case OPR_AND:
      codeGoIfTrue(fs, v);
      break;
    case OPR_OR:
      goIfFalse(fs, v);
      break;
    case OPR_CONCAT:
      codeExp2NextReg(fs, v);  // operands of a concatenation sit in consecutive registers
      break;
    case OPR_ADD:
    case OPR_SUB:
    case OPR_MUL:
    case OPR_DIV:
    case OPR_MOD:
    case OPR_POW:
      // A numeral is left unplaced so that codeArith can still fold it with the right operand.
      if (!isNumeral(v)) codeExp2RK(fs, v);
      break;
    default:
      codeExp2RK(fs, v);
      break;
  }
}

void codePosfix(FuncState* fs, BinOpr op, ExpDesc* e1, ExpDesc* e2) {
  switch (op) {
    case OPR_AND:
      codeDischargeVars(fs, e2);
      // False exits of both sides form one list. The left side's true list was already emptied by
      // codeGoIfTrue, so the rest of e2 can replace e1.
      codeConcat(fs, &e2->f, e1->f);
      *e1 = *e2;
      break;
    case OPR_OR:
      codeDischargeVars(fs, e2);
      codeConcat(fs, &e2->t, e1->t);
      *e1 = *e2;
      break;
    case OPR_CONCAT:
      codeExp2Val(fs, e2);
      // For a .. b .. c the CONCAT of b and c already exists when a is joined. Moving its first
      // register down to a's gives one instruction over three operands.
      if (e2->k == VRELOCABLE && ins_op(codeAt(fs, e2)) == OP_CONCAT) {
        freeExp(fs, e1);
        ins_setb(codeAt(fs, e2), e1->info);
        e1->k = VRELOCABLE;
        e1->info = e2->info;
      } else {
        codeExp2NextReg(fs, e2);
        codeArith(fs, OP_CONCAT, e1, e2);
      }
      break;
    case OPR_ADD: codeArith(fs, OP_ADD, e1, e2); break;
    case OPR_SUB: codeArith(fs, OP_SUB, e1, e2); break;
    case OPR_MUL: codeArith(fs, OP_MUL, e1, e2); break;
    case OPR_DIV: codeArith(fs, OP_DIV, e1, e2); break;
    case OPR_MOD: codeArith(fs, OP_MOD, e1, e2); break;
    case OPR_POW: codeArith(fs, OP_POW, e1, e2); break;
    case OPR_EQ: codeComp(fs, OP_EQ, 1, e1, e2); break;
    case OPR_NE: codeComp(fs, OP_EQ, 0, e1, e2); break;
    case OPR_LT: codeComp(fs, OP_LT, 1, e1, e2); break;
    case OPR_LE: codeComp(fs, OP_LE, 1, e1, e2); break;
    // With cond 0 codeComp swaps the operands, so a > b is coded as b < a.
    case OPR_GT: codeComp(fs, OP_LT, 0, e1, e2); break;
    case OPR_GE: codeComp(fs, OP_LE, 0, e1, e2); break;
    default: break;
  }
}

}  // namespace Lx
