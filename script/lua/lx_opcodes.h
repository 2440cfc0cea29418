// The instruction set: 38 opcodes, formats iABC / iABx / iAsBx.
// Layout of a 32-bit instruction: op bits 0-5, A bits 6-13, C bits 14-22, B bits 23-31;
// Bx takes the 18 bits of B and C; sBx is Bx minus LX_MAXARG_sBx.
#ifndef LX_OPCODES_H
#define LX_OPCODES_H

#include "lx_object.h"

namespace Lx {

enum OpMode { iABC, iABx, iAsBx };

constexpr int LX_SIZE_C = 9;
constexpr int LX_SIZE_B = 9;
constexpr int LX_SIZE_Bx = LX_SIZE_C + LX_SIZE_B;
constexpr int LX_SIZE_A = 8;
constexpr int LX_SIZE_OP = 6;
constexpr int LX_POS_OP = 0;
constexpr int LX_POS_A = LX_POS_OP + LX_SIZE_OP;
constexpr int LX_POS_C = LX_POS_A + LX_SIZE_A;
constexpr int LX_POS_B = LX_POS_C + LX_SIZE_C;
constexpr int LX_POS_Bx = LX_POS_C;

constexpr int LX_MAXARG_Bx = (1 << LX_SIZE_Bx) - 1;   // 262143
constexpr int LX_MAXARG_sBx = LX_MAXARG_Bx >> 1;      // 131071
constexpr int LX_MAXARG_A = (1 << LX_SIZE_A) - 1;     // 255
constexpr int LX_MAXARG_B = (1 << LX_SIZE_B) - 1;     // 511
constexpr int LX_MAXARG_C = (1 << LX_SIZE_C) - 1;     // 511

// RK(x): bit 8 set means constant index x & ~256.
constexpr int LX_BITRK = 1 << (LX_SIZE_B - 1);        // 256
constexpr int LX_MAXINDEXRK = LX_BITRK - 1;           // 255
inline bool lx_isk(int x) { return (x & LX_BITRK) != 0; }
inline int lx_indexk(int r) { return r & ~LX_BITRK; }
inline int lx_rkask(int x) { return x | LX_BITRK; }

// "no register" marker
constexpr int LX_NO_REG = LX_MAXARG_A;

// Registers per function ("function or expression too complex")
constexpr int LX_MAXSTACK = 250;
// Items flushed by one SETLIST
constexpr int LX_FIELDS_PER_FLUSH = 50;

enum OpCode {
  OP_MOVE,      // A B      R(A) := R(B)
  OP_LOADK,     // A Bx     R(A) := Kst(Bx)
  OP_LOADBOOL,  // A B C    R(A) := (Bool)B; if (C) pc++
  OP_LOADNIL,   // A B      R(A) := ... := R(B) := nil
  OP_GETUPVAL,  // A B      R(A) := UpValue[B]
  OP_GETGLOBAL, // A Bx     R(A) := Gbl[Kst(Bx)]
  OP_GETTABLE,  // A B C    R(A) := R(B)[RK(C)]
  OP_SETGLOBAL, // A Bx     Gbl[Kst(Bx)] := R(A)
  OP_SETUPVAL,  // A B      UpValue[B] := R(A)
  OP_SETTABLE,  // A B C    R(A)[RK(B)] := RK(C)
  OP_NEWTABLE,  // A B C    R(A) := {} (size = B,C)
  OP_SELF,      // A B C    R(A+1) := R(B); R(A) := R(B)[RK(C)]
  OP_ADD,       // A B C    R(A) := RK(B) + RK(C)
  OP_SUB,
  OP_MUL,
  OP_DIV,
  OP_MOD,
  OP_POW,
  OP_UNM,       // A B      R(A) := -R(B)
  OP_NOT,       // A B      R(A) := not R(B)
  OP_LEN,       // A B      R(A) := length of R(B)
  OP_CONCAT,    // A B C    R(A) := R(B).. ... ..R(C)
  OP_JMP,       // sBx      pc+=sBx
  OP_EQ,        // A B C    if ((RK(B) == RK(C)) ~= A) then pc++
  OP_LT,
  OP_LE,
  OP_TEST,      // A C      if not (R(A) <=> C) then pc++
  OP_TESTSET,   // A B C    if (R(B) <=> C) then R(A) := R(B) else pc++
  OP_CALL,      // A B C    R(A), ... ,R(A+C-2) := R(A)(R(A+1), ... ,R(A+B-1))
  OP_TAILCALL,  // A B C    return R(A)(R(A+1), ... ,R(A+B-1))
  OP_RETURN,    // A B      return R(A), ... ,R(A+B-2)
  OP_FORLOOP,   // A sBx
  OP_FORPREP,   // A sBx
  OP_TFORLOOP,  // A C
  OP_SETLIST,   // A B C    R(A)[(C-1)*FPF+i] := R(A+i), 1 <= i <= B
  OP_CLOSE,     // A        close all variables in the stack up to (>=) R(A)
  OP_CLOSURE,   // A Bx     R(A) := closure(KPROTO[Bx], R(A), ... ,R(A+n))
  OP_VARARG     // A B      R(A), R(A+1), ..., R(A+B-1) = vararg
};
constexpr int LX_NUM_OPCODES = int(OP_VARARG) + 1;

// The pairs fused at load (first, second), and the fused operation's name. A second that is a fused
// pair itself makes a chain of three (an upvalue and an argument, then the call).
#define LX_FUSED_PAIRS(_)                                                                        \
  _(OP_MOVE, OP_CALL) _(OP_MOVE, OP_MOVE) _(OP_GETUPVAL, OP_MOVE) _(OP_GETUPVAL, VOP_SUB_RN)     \
  _(OP_LOADK, OP_MOVE) _(VOP_GETTABLE_S, VOP_GETTABLE_S) _(VOP_GETTABLE_S, VOP_MUL_RR)           \
  _(VOP_GETTABLE_S, VOP_SUB_RR) _(VOP_GETTABLE_S, OP_MOVE) _(VOP_GETGLOBAL_S, VOP_GETTABLE_S)   \
  _(VOP_MUL_RR, VOP_ADD_RR) _(VOP_MUL_RR, VOP_MUL_RR) _(VOP_MUL_RR, VOP_SUB_RR)                 \
  _(VOP_SUB_RR, VOP_MUL_RR) _(VOP_ADD_RR, OP_FORLOOP) _(VOP_ADD_RR, VOP_RETURN1)                \
  _(VOP_ADD_RR, VOP_SETTABLE_SR) _(VOP_SUB_RN, OP_CALL) _(VOP_SETTABLE_R, OP_FORLOOP)           \
  _(OP_GETUPVAL, VOPF_OP_MOVE_OP_CALL)
#define LX_FUSED(X, Y) VOPF_##X##_##Y

// Operations that jumps often lead to (the first of a for loop's body, a while loop's test, the
// code after an if): a FORLOOP that goes round again, and a JMP, go straight on to the handler of
// the one they lead to when it is in this list (fused pairs by their fused name).
#define LX_JUMP_TARGETS(_)                                                                         \
  _(OP_MOVE) _(OP_LOADK) _(OP_LOADBOOL) _(OP_GETUPVAL) _(OP_LEN) _(OP_NEWTABLE) _(OP_FORLOOP)      \
  _(VOP_GETGLOBAL_S) _(VOP_GETTABLE_S) _(VOP_GETTABLE_R) _(VOP_GETTABLE_I) _(VOP_SELF_S)           \
  _(VOP_ADD_RR) _(VOP_ADD_RN) _(VOP_SUB_RR) _(VOP_SUB_RN) _(VOP_MUL_NR) _(VOP_MOD_RN)              \
  _(VOP_EQ_RR) _(VOP_EQ_RK) _(VOP_LT_RR) _(VOP_LT_RN) _(VOP_LT_NR)                                 \
  _(VOPF_OP_MOVE_OP_MOVE) _(VOPF_OP_MOVE_OP_CALL) _(VOPF_OP_LOADK_OP_MOVE)                         \
  _(VOPF_OP_GETUPVAL_OP_MOVE) _(VOPF_OP_GETUPVAL_VOP_SUB_RN) _(VOPF_VOP_GETGLOBAL_S_VOP_GETTABLE_S) \
  _(VOPF_VOP_GETTABLE_S_VOP_GETTABLE_S) _(VOPF_VOP_MUL_RR_VOP_MUL_RR) _(VOPF_VOP_SETTABLE_R_OP_FORLOOP) \
  _(VOPF_VOP_ADD_RR_OP_FORLOOP)

// The interpreter's operations (VmInstr::op): every opcode above in its general form, then forms
// chosen at load for the kind of their operands (R: a register, N: a number constant, K: any
// constant, S: a string constant, whose hash the instruction carries).
enum VmOp {
  VOP_GETGLOBAL_S = LX_NUM_OPCODES,
  VOP_GETTABLE_S,   // R(A) := R(B)[K(C)]
  VOP_GETTABLE_R,   // R(A) := R(B)[R(C)]
  VOP_SETTABLE_SR,  // R(A)[K(B)] := R(C)
  VOP_SETTABLE_SK,  // R(A)[K(B)] := K(C)
  VOP_SETTABLE_R,   // R(A)[R(B)] := RK(C)
  VOP_SELF_S,       // R(A+1) := R(B); R(A) := R(B)[K(C)]
  VOP_GETTABLE_I,   // R(A) := R(B)[K(C)], a whole number (in d)
  VOP_SETTABLE_I,   // R(A)[K(B)] := RK(C), a whole number (in d)
  VOP_ADD_RR, VOP_ADD_RN, VOP_ADD_NR,
  VOP_SUB_RR, VOP_SUB_RN, VOP_SUB_NR,
  VOP_MUL_RR, VOP_MUL_RN, VOP_MUL_NR,
  VOP_DIV_RR, VOP_DIV_RN, VOP_DIV_NR,
  VOP_MOD_RR, VOP_MOD_RN, VOP_MOD_NR,
  VOP_POW_RR, VOP_POW_RN, VOP_POW_NR,
  VOP_EQ_RR,        // the registers in b and c
  VOP_EQ_RK,        // the register in b, the constant in c (either operand of the source)
  VOP_LT_RR, VOP_LT_RN, VOP_LT_NR,
  VOP_LE_RR, VOP_LE_RN, VOP_LE_NR,
  VOP_RETURN1,      // return R(A) (B == 2), from a function whose frame holds no open upvalues
  VOP_RETURN0,      // return (B == 1), the same
  // pairs of operations that often follow each other: the first one's common case, then straight on
  // to the second one's handler (no dispatch between them); the fields are the first one's
#define LX_FUSED_ENUM(X, Y) LX_FUSED(X, Y),
  LX_FUSED_PAIRS(LX_FUSED_ENUM)
#undef LX_FUSED_ENUM
  // a FORLOOP and a JMP that lead to one of the jump targets above (the fields are the FORLOOP's
  // or the JMP's)
#define LX_JUMP_ENUM(Y) VOPJ_FORLOOP_##Y, VOPJ_JMP_##Y,
  LX_JUMP_TARGETS(LX_JUMP_ENUM)
#undef LX_JUMP_ENUM
  VOP_N
};
static_assert(VOP_N <= 256, "an operation fits in a byte");
// The fields of a form: a is A's byte offset everywhere, x is A. A register or constant operand
// (the R, N, K and S forms' operands, MOVE's, LOADNIL's, UNM's, NOT's, LEN's, TESTSET's B, the
// table of GETTABLE's and SELF's general forms) is its byte offset from the base or from the
// constants (LOADK's, GETGLOBAL's and SETGLOBAL's Bx too), jumps (JMP, FORLOOP, FORPREP) are in
// bytes; every other field holds B, C, Bx as written (RK operands with their constant bit). The S
// forms carry their key's hash in d, the whole-number forms their key.
inline int vm_sbx(const VmInstr* i) { return int32_t(i->c); }

// ---- decoding ----
inline OpCode ins_op(Instruction i) { return OpCode((i >> LX_POS_OP) & 0x3F); }
inline int ins_a(Instruction i) { return int((i >> LX_POS_A) & 0xFF); }
inline int ins_b(Instruction i) { return int((i >> LX_POS_B) & 0x1FF); }
inline int ins_c(Instruction i) { return int((i >> LX_POS_C) & 0x1FF); }
inline int ins_bx(Instruction i) { return int((i >> LX_POS_Bx) & 0x3FFFF); }
inline int ins_sbx(Instruction i) { return ins_bx(i) - LX_MAXARG_sBx; }

// ---- encoding ----
inline void ins_setop(Instruction& i, OpCode o) { i = (i & ~Instruction(0x3F)) | Instruction(o); }
inline void ins_seta(Instruction& i, int v) { i = (i & ~(Instruction(0xFF) << LX_POS_A)) | (Instruction(v) << LX_POS_A); }
inline void ins_setb(Instruction& i, int v) { i = (i & ~(Instruction(0x1FF) << LX_POS_B)) | (Instruction(v) << LX_POS_B); }
inline void ins_setc(Instruction& i, int v) { i = (i & ~(Instruction(0x1FF) << LX_POS_C)) | (Instruction(v) << LX_POS_C); }
inline void ins_setbx(Instruction& i, int v) { i = (i & ~(Instruction(0x3FFFF) << LX_POS_Bx)) | (Instruction(v) << LX_POS_Bx); }
inline void ins_setsbx(Instruction& i, int v) { ins_setbx(i, v + LX_MAXARG_sBx); }
inline Instruction ins_abc(OpCode o, int a, int b, int c) {
  return Instruction(o) | (Instruction(a) << LX_POS_A) | (Instruction(b) << LX_POS_B) | (Instruction(c) << LX_POS_C);
}
inline Instruction ins_abx(OpCode o, int a, int bx) {
  return Instruction(o) | (Instruction(a) << LX_POS_A) | (Instruction(bx) << LX_POS_Bx);
}
inline Instruction ins_asbx(OpCode o, int a, int sbx) { return ins_abx(o, a, sbx + LX_MAXARG_sBx); }

// ---- opcode properties (as luac lists them) ----
enum OpArgMask {
  OpArgN, // argument is not used
  OpArgU, // argument is used
  OpArgR, // argument is a register or a jump offset
  OpArgK  // argument is a constant or register/constant
};
// bits 0-1: op mode, bits 2-3: C arg mode, bits 4-5: B arg mode, bit 6: instruction sets register A,
// bit 7: operator is a test (next instruction is a jump)
extern const lu_byte lx_opmodes[LX_NUM_OPCODES];
extern const char* const lx_opnames[LX_NUM_OPCODES + 1]; // "MOVE", ... , then NULL

inline OpMode ins_opmode(OpCode m) { return OpMode(lx_opmodes[m] & 3); }
inline OpArgMask ins_bmode(OpCode m) { return OpArgMask((lx_opmodes[m] >> 4) & 3); }
inline OpArgMask ins_cmode(OpCode m) { return OpArgMask((lx_opmodes[m] >> 2) & 3); }
inline bool ins_testamode(OpCode m) { return (lx_opmodes[m] & (1 << 6)) != 0; }
inline bool ins_testtmode(OpCode m) { return (lx_opmodes[m] & (1 << 7)) != 0; }

}  // namespace Lx

#endif
