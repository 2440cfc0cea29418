// The code generator: expression descriptors, the state of a function being compiled, and the
// operations the parser uses to emit instructions.
#ifndef LX_CODE_H
#define LX_CODE_H

#include <map>
#include <unordered_map>
#include <vector>

#include "lx_lex.h"
#include "lx_opcodes.h"

namespace Lx {

constexpr int LX_NO_JUMP = -1;  // end of a jump list

enum BinOpr {
  OPR_ADD, OPR_SUB, OPR_MUL, OPR_DIV, OPR_MOD, OPR_POW,
  OPR_CONCAT,
  OPR_NE, OPR_EQ,
  OPR_LT, OPR_LE, OPR_GT, OPR_GE,
  OPR_AND, OPR_OR,
  OPR_NOBINOPR
};

enum UnOpr { OPR_MINUS, OPR_NOT, OPR_LEN, OPR_NOUNOPR };

enum ExpKind {
  VVOID,      // no value (empty expression list)
  VNIL,
  VTRUE,
  VFALSE,
  VK,         // info = constant index
  VKNUM,      // nval = numerical value
  VLOCAL,     // info = local register
  VUPVAL,     // info = upvalue index
  VGLOBAL,    // info = constant index of the name
  VINDEXED,   // info = table register, aux = key RK
  VJMP,       // info = the jump instruction
  VRELOCABLE, // info = instruction whose A can be set to any register
  VNONRELOC,  // info = register holding the value
  VCALL,      // info = the call instruction
  VVARARG     // info = the vararg instruction
};

struct ExpDesc {
  ExpKind k = VVOID;
  int info = 0;
  int aux = 0;
  double nval = 0;
  int t = LX_NO_JUMP;  // patch list of "exit when true"
  int f = LX_NO_JUMP;  // patch list of "exit when false"
};

inline void initExp(ExpDesc* e, ExpKind k, int info) {
  e->f = e->t = LX_NO_JUMP;
  e->k = k;
  e->info = info;
}
inline bool hasMultRet(ExpKind k) { return k == VCALL || k == VVARARG; }

struct UpvalDesc {
  lu_byte k;     // VLOCAL or VUPVAL in the enclosing function
  lu_byte info;  // its register or upvalue index
};

// One nested block of statements.
struct BlockScope {
  BlockScope* previous = nullptr;
  int breaklist = LX_NO_JUMP;  // jumps out of the loop
  lu_byte nactvar = 0;         // active locals outside the block
  bool upval = false;          // some local of the block is an upvalue
  bool isbreakable = false;    // the block is a loop
};

// A function being compiled. The arrays grow here and move into the prototype when it is closed.
struct FuncState {
  Proto* f = nullptr;
  FuncState* prev = nullptr;
  Lexer* ls = nullptr;
  lua_State* L = nullptr;
  BlockScope* bl = nullptr;
  int pc = 0;            // next instruction
  int lasttarget = -1;   // last jump target
  int jpc = LX_NO_JUMP;  // jumps waiting for the next instruction
  int freereg = 0;       // first free register
  int nactvar = 0;       // active locals
  std::vector<Instruction> code;
  std::vector<int> lineinfo;
  std::vector<TValue> k;
  std::vector<Proto*> p;
  std::vector<LocVar> locvars;
  std::vector<TString*> upvalnames;
  // constant lookup
  std::map<double, int> numK;
  std::unordered_map<TString*, int> strK;
  int boolK[2] = {-1, -1};
  int nilK = -1;
  UpvalDesc upvalues[LUAI_MAXUPVALUES];
  unsigned short actvar[LUAI_MAXVARS];  // locvars index of each active local
};

// Instructions and jumps.
int codeABC(FuncState* fs, OpCode o, int a, int b, int c);
int codeABx(FuncState* fs, OpCode o, int a, int bx);
inline int codeAsBx(FuncState* fs, OpCode o, int a, int sbx) { return codeABx(fs, o, a, sbx + LX_MAXARG_sBx); }
int codeRaw(FuncState* fs, Instruction i, int line);
void codeFixLine(FuncState* fs, int line);
void codeNil(FuncState* fs, int from, int n);
void codeReturn(FuncState* fs, int first, int nret);
int codeJump(FuncState* fs);
void codePatchList(FuncState* fs, int list, int target);
void codePatchToHere(FuncState* fs, int list);
void codeConcat(FuncState* fs, int* l1, int l2);
int codeGetLabel(FuncState* fs);
void codeSetList(FuncState* fs, int base, int nelems, int tostore);
inline Instruction& codeAt(FuncState* fs, const ExpDesc* e) { return fs->code[e->info]; }

// Registers and constants.
void codeCheckStack(FuncState* fs, int n);
void codeReserveRegs(FuncState* fs, int n);
int codeStringK(FuncState* fs, TString* s);
int codeNumberK(FuncState* fs, double r);

// Expressions.
void codeDischargeVars(FuncState* fs, ExpDesc* e);
int codeExp2AnyReg(FuncState* fs, ExpDesc* e);
void codeExp2NextReg(FuncState* fs, ExpDesc* e);
void codeExp2Val(FuncState* fs, ExpDesc* e);
int codeExp2RK(FuncState* fs, ExpDesc* e);
void codeSelf(FuncState* fs, ExpDesc* e, ExpDesc* key);
void codeIndexed(FuncState* fs, ExpDesc* t, ExpDesc* k);
void codeGoIfTrue(FuncState* fs, ExpDesc* e);
void codeStoreVar(FuncState* fs, ExpDesc* var, ExpDesc* ex);
void codeSetReturns(FuncState* fs, ExpDesc* e, int nresults);
inline void codeSetMultRet(FuncState* fs, ExpDesc* e) { codeSetReturns(fs, e, LUA_MULTRET); }
void codeSetOneRet(FuncState* fs, ExpDesc* e);
void codePrefix(FuncState* fs, UnOpr op, ExpDesc* e);
void codeInfix(FuncState* fs, BinOpr op, ExpDesc* v);
void codePosfix(FuncState* fs, BinOpr op, ExpDesc* e1, ExpDesc* e2);

}  // namespace Lx

#endif
