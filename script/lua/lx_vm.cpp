// The virtual machine: instruction dispatch, arithmetic, comparison, indexing and concatenation.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lauxlib.h"
#include "lx_gc.h"
#include "lx_opcodes.h"

namespace Lx {

constexpr int MAXTAGLOOP = 100;

const TValue* lx_tonumber(const TValue* obj, TValue* n) {
  double num;
  if (ttisnumber(obj)) return obj;
  if (ttisstring(obj) && lx_str2d(svalue(obj), &num)) {
    setnvalue(n, num);
    return n;
  }
  return nullptr;
}

int lx_tostring(lua_State* L, StkId obj) {
  if (!ttisnumber(obj)) return 0;
  char s[LUAI_MAXNUMBER2STR];
  int l = lx_num2str(s, nvalue(obj));
  setsvalue(obj, lx_newlstr(L, s, size_t(l)));
  return 1;
}

static inline bool tostr(lua_State* L, StkId o) { return ttisstring(o) || lx_tostring(L, o); }

static void traceexec(lua_State* L, const VmInstr* pc) {
  lu_byte mask = L->hookmask;
  const VmInstr* oldpc = L->savedpc;
  L->savedpc = pc;
  if ((mask & LUA_MASKCOUNT) && L->hookcount == 0) {
    L->hookcount = L->basehookcount;
    lx_callhook(L, LUA_HOOKCOUNT, -1);
  }
  if (mask & LUA_MASKLINE) {
    Proto* p = ci_func(L->ci)->p;
    int npc = int(pc - p->exec) - 1;
    int newline = p->lineinfo ? p->lineinfo[npc] : 0;
    int oldnpc = int(oldpc - p->exec) - 1;
    int oldline = (p->lineinfo && oldnpc >= 0 && oldnpc < p->sizelineinfo) ? p->lineinfo[oldnpc] : 0;
    // a new function, a jump back (loop) or a new line
    if (npc == 0 || pc <= oldpc || newline != oldline) lx_callhook(L, LUA_HOOKLINE, newline);
  }
}

static void callTMres(lua_State* L, StkId res, const TValue* f, const TValue* p1, const TValue* p2) {
  ptrdiff_t result = savestack(L, res);
  TValue tf = *f, t1 = *p1, t2 = *p2;
  lx_checkstack(L, 3);
  setobj(L->top, &tf);
  setobj(L->top + 1, &t1);
  setobj(L->top + 2, &t2);
  L->top += 3;
  lx_call(L, L->top - 3, 1);
  res = restorestack(L, result);
  L->top--;
  setobj(res, L->top);
}

static void callTM(lua_State* L, const TValue* f, const TValue* p1, const TValue* p2, const TValue* p3) {
  TValue tf = *f, t1 = *p1, t2 = *p2, t3 = *p3;
  lx_checkstack(L, 4);
  setobj(L->top, &tf);
  setobj(L->top + 1, &t1);
  setobj(L->top + 2, &t2);
  setobj(L->top + 3, &t3);
  L->top += 4;
  lx_call(L, L->top - 4, 0);
}

// Reading an element of a vec: components by number or letter, swizzles by 0 to 4 letters.
static bool vecindex(const TValue* v, const TValue* key, TValue* out) {
  if (ttisnumber(key)) {
    double n = nvalue(key);
    if (n >= 1 && n <= 2) {
      int k = int(n);
      setnvalue(out, double(v->value.v[k - 1]));
      return true;
    }
    return false;
  }
  if (!ttisstring(key)) return false;
  TString* s = rawtsvalue(key);
  const char* c = getstr(s);
  size_t len = s->len;
  if (len == 1) {
    if (c[0] == 'x' || c[0] == 'y') {
      setnvalue(out, double(v->value.v[c[0] - 'x']));
      return true;
    }
    return false;
  }
  if (len > 4) return false;
  for (size_t i = 0; i < len; i++)
    if (c[i] != 'x' && c[i] != 'y') return false;
  if (len == 0) {
    setvecvalue(out, 0.0f, 0.0f);
    return true;
  }
  float x = v->value.v[c[0] - 'x'];
  float y = v->value.v[c[1] - 'x'];
  setvecvalue(out, x, y);
  return true;
}

static const TValue* findudatastr(lua_State* L, const Udata* u, const TValue* key, unsigned hash);

void lx_gettable(lua_State* L, const TValue* t, TValue* key, StkId val) {
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TValue* tm;
    if (ttistable(t)) {
      Table* h = hvalue(t);
      const TValue* res = lx_get(h, key);
      if (!ttisnil(res) || (tm = fasttm(L, h->metatable, TM_INDEX)) == nullptr) {
        setobj(val, res);
        return;
      }
    } else if (ttisvec(t)) {
      TValue r;
      if (!vecindex(t, key, &r)) lx_typeerror(L, t, "index");
      setobj(val, &r);
      return;
    } else if (const TValue* res; loop == 0 && ttisuserdata(t) && ttisstring(key) &&
                                  (res = findudatastr(L, uvalue(t), key, rawtsvalue(key)->hash)) != nullptr) {
      // a host object's method or field (a string key in its class's methods table): what the
      // steps below find, in fewer
      setobj(val, res);
      return;
    } else if (ttisnil(tm = lx_gettmbyobj(L, t, TM_INDEX))) {
      lx_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTMres(L, val, tm, t, key);
      return;
    }
    t = tm;
  }
  lx_runerror(L, "loop in gettable");
}

void lx_settable(lua_State* L, const TValue* t, TValue* key, StkId val) {
  TValue temp;
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TValue* tm;
    if (ttistable(t)) {
      Table* h = hvalue(t);
      TValue* oldval = lx_set(L, h, key);
      if (!ttisnil(oldval) || (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == nullptr) {
        setobj(oldval, val);
        h->flags = 0;
        lx_barriert(L, h, val);
        return;
      }
    } else if (ttisnil(tm = lx_gettmbyobj(L, t, TM_NEWINDEX))) {
      lx_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTM(L, tm, t, key, val);
      return;
    }
    temp = *tm; // the metamethod may point inside a table that a later step rehashes
    t = &temp;
  }
  lx_runerror(L, "loop in settable");
}

static int call_binTM(lua_State* L, const TValue* p1, const TValue* p2, StkId res, TMS event) {
  const TValue* tm = lx_gettmbyobj(L, p1, event);
  if (ttisnil(tm)) tm = lx_gettmbyobj(L, p2, event);
  if (ttisnil(tm)) return 0;
  callTMres(L, res, tm, p1, p2);
  return 1;
}

static const TValue* get_compTM(lua_State* L, Table* mt1, Table* mt2, TMS event) {
  const TValue* tm1 = fasttm(L, mt1, event);
  if (tm1 == nullptr) return nullptr;
  if (mt1 == mt2) return tm1;
  const TValue* tm2 = fasttm(L, mt2, event);
  if (tm2 == nullptr) return nullptr;
  if (lx_rawequalobj(tm1, tm2)) return tm1;
  return nullptr;
}

static int call_orderTM(lua_State* L, const TValue* p1, const TValue* p2, TMS event) {
  const TValue* tm1 = lx_gettmbyobj(L, p1, event);
  if (ttisnil(tm1)) return -1;
  const TValue* tm2 = lx_gettmbyobj(L, p2, event);
  if (!lx_rawequalobj(tm1, tm2)) return -1;
  callTMres(L, L->top, tm1, p1, p2);
  return !l_isfalse(L->top);
}

static int l_strcmp(const TString* ls, const TString* rs) {
  const char* l = getstr(ls);
  size_t ll = ls->len;
  const char* r = getstr(rs);
  size_t lr = rs->len;
  for (;;) {
    int temp = strcoll(l, r);
    if (temp != 0) return temp;
    size_t len = strlen(l); // both strings are equal up to a '\0'
    if (len == lr) return (len == ll) ? 0 : 1;
    if (len == ll) return -1;
    len++;
    l += len;
    ll -= len;
    r += len;
    lr -= len;
  }
}

int lx_lessthan(lua_State* L, const TValue* l, const TValue* r) {
  int res;
  if (l->tt != r->tt) lx_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) < nvalue(r);
  if (ttisstring(l)) return l_strcmp(rawtsvalue(l), rawtsvalue(r)) < 0;
  if ((res = call_orderTM(L, l, r, TM_LT)) != -1) return res;
  lx_ordererror(L, l, r);
}

static int lessequal(lua_State* L, const TValue* l, const TValue* r) {
  int res;
  if (l->tt != r->tt) lx_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
  if (ttisstring(l)) return l_strcmp(rawtsvalue(l), rawtsvalue(r)) <= 0;
  if ((res = call_orderTM(L, l, r, TM_LE)) != -1) return res;
  if ((res = call_orderTM(L, r, l, TM_LT)) != -1) return !res;
  lx_ordererror(L, l, r);
}

int lx_equalval(lua_State* L, const TValue* t1, const TValue* t2) {
  const TValue* tm;
  switch (t1->tt) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    case LUA_TVEC: return memcmp(t1->value.v, t2->value.v, sizeof(float) * 2) == 0;
    case LUA_TUSERDATA:
      if (uvalue(t1) == uvalue(t2)) return 1;
      tm = get_compTM(L, uvalue(t1)->metatable, uvalue(t2)->metatable, TM_EQ);
      break;
    case LUA_TTABLE:
      if (hvalue(t1) == hvalue(t2)) return 1;
      tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
      break;
    default: return gcvalue(t1) == gcvalue(t2);
  }
  if (tm == nullptr) return 0;
  callTMres(L, L->top, tm, t1, t2);
  return !l_isfalse(L->top);
}

static inline bool isstrnum(const TValue* o) { return ttisstring(o) || ttisnumber(o); }

// Numbers among the operands of one concatenation are written straight into the result (the
// first kConcatNumbers of them; any further ones become strings in their registers first).
constexpr int kConcatNumbers = 8;
// Results of at least this many bytes are made in place (one copy of the operands instead of two).
constexpr size_t kConcatInPlace = 128;

void lx_concat(lua_State* L, int total, int last) {
  do {
    StkId top = L->base + last + 1;
    int n = 2;
    if (!isstrnum(top - 2) || !isstrnum(top - 1)) {
      if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) lx_concaterror(L, top - 2, top - 1);
    } else if (ttisstring(top - 1) && rawtsvalue(top - 1)->len == 0) {
      (void)tostr(L, top - 2); // result is the first operand as a string
    } else {
      char numtext[kConcatNumbers][LUAI_MAXNUMBER2STR];
      int numlen[kConcatNumbers];
      int numbers = 0;
      size_t tl = 0;
      for (n = 0; n < total; n++) {
        StkId o = top - n - 1;
        size_t l;
        if (ttisstring(o)) {
          l = rawtsvalue(o)->len;
        } else if (ttisnumber(o) && numbers < kConcatNumbers) {
          numlen[numbers] = lx_num2str(numtext[numbers], nvalue(o));
          l = size_t(numlen[numbers++]);
        } else if (ttisnumber(o)) {
          (void)lx_tostring(L, o);
          l = rawtsvalue(o)->len;
        } else {
          break;
        }
        if (l >= size_t(-1) / 2 - tl) lx_runerror(L, "string length overflow");
        tl += l;
      }
      // A long result is work the count hook does not see (a loop doubling a string).
      if (tl >= 16 * LUA_BYTESPERSTEP) {
        size_t steps = tl / LUA_BYTESPERSTEP;
        lua_chargesteps(L, steps < size_t(INT_MAX) ? int(steps) : INT_MAX);
      }
      // a long result is written straight into its string record, a short one into the buffer
      TString* block = tl >= kConcatInPlace ? lx_newstrblock(L, tl) : nullptr;
      char* buffer = block ? getstrw(block) : lx_openspace(L, tl);
      size_t at = tl;
      numbers = 0;
      for (int i = 1; i <= n; i++) { // from the last operand back to the first
        StkId o = top - i;
        if (ttisstring(o)) {
          size_t l = rawtsvalue(o)->len;
          at -= l;
          memcpy(buffer + at, svalue(o), l);
        } else {
          size_t l = size_t(numlen[numbers]);
          at -= l;
          memcpy(buffer + at, numtext[numbers++], l);
        }
      }
      setsvalue(top - n, block ? lx_internblock(L, block) : lx_newlstr(L, buffer, tl));
    }
    total -= n - 1;
    last -= n - 1;
  } while (total > 1);
}

// n truncated to an int (INT_MIN when out of range or not a number): a whole number n is the key
// truncint(n) when double(truncint(n)) == n.
static inline int truncint(double n) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(n));
#else
  return (n >= double(INT32_MIN) && n <= double(INT32_MAX)) ? int(n) : INT32_MIN;
#endif
}

// a - floor(a/b)*b. Whole numbers that fit an int (b neither 0 nor -1) take the remainder of the
// integer division instead, which is shorter: for them the formula is exact (a/b never rounds
// across a whole number, the product and the difference are whole numbers below 2^33), so both
// give the same number, and a zero result is +0 either way.
static inline double nummod(double a, double b) {
  int ia = truncint(a), ib = truncint(b);
  if (double(ia) == a && double(ib) == b && unsigned(ib) + 1u > 1u) {
    int r = ia % ib;
    if (r != 0 && (r ^ ib) < 0) r += ib;
    return double(r);
  }
  return a - std::floor(a / b) * b;
}

// Vec arithmetic: true when the operation is one of the vec rules (result stored in ra).
static bool vecarith(StkId ra, const TValue* rb, const TValue* rc, TMS op) {
  bool vb = ttisvec(rb), vc = ttisvec(rc);
  if (!vb && !vc) return false;
  switch (op) {
    case TM_ADD:
    case TM_SUB:
      if (vb && vc) {
        double s = op == TM_ADD ? 1.0 : -1.0;
        float x = float(double(rb->value.v[0]) + s * double(rc->value.v[0]));
        float y = float(double(rb->value.v[1]) + s * double(rc->value.v[1]));
        setvecvalue(ra, x, y);
        return true;
      }
      return false;
    case TM_MUL:
      if (vb && vc) {
        setvecvalue(ra, float(double(rb->value.v[0]) * double(rc->value.v[0])),
                    float(double(rb->value.v[1]) * double(rc->value.v[1])));
        return true;
      }
      if (vb && ttisnumber(rc)) {
        double n = nvalue(rc);
        setvecvalue(ra, float(double(rb->value.v[0]) * n), float(double(rb->value.v[1]) * n));
        return true;
      }
      if (vc && ttisnumber(rb)) {
        double n = nvalue(rb);
        setvecvalue(ra, float(n * double(rc->value.v[0])), float(n * double(rc->value.v[1])));
        return true;
      }
      return false;
    case TM_DIV:
      if (vb && ttisnumber(rc)) {
        double n = nvalue(rc);
        setvecvalue(ra, float(double(rb->value.v[0]) / n), float(double(rb->value.v[1]) / n));
        return true;
      }
      return false;
    case TM_UNM:
      if (vb) {
        setvecvalue(ra, -rb->value.v[0], -rb->value.v[1]);
        return true;
      }
      return false;
    default: return false;
  }
}

void lx_arith(lua_State* L, StkId ra, const TValue* rb, const TValue* rc, TMS op) {
  if (vecarith(ra, rb, rc, op)) return;
  TValue tempb, tempc;
  const TValue *b, *c;
  if ((b = lx_tonumber(rb, &tempb)) != nullptr && (c = lx_tonumber(rc, &tempc)) != nullptr) {
    double nb = nvalue(b), nc = nvalue(c);
    switch (op) {
      case TM_ADD: setnvalue(ra, nb + nc); break;
      case TM_SUB: setnvalue(ra, nb - nc); break;
      case TM_MUL: setnvalue(ra, nb * nc); break;
      case TM_DIV: setnvalue(ra, nb / nc); break;
      case TM_MOD: setnvalue(ra, nummod(nb, nc)); break;
      case TM_POW: setnvalue(ra, std::pow(nb, nc)); break;
      case TM_UNM: setnvalue(ra, -nb); break;
      default: break;
    }
  } else if (!call_binTM(L, rb, rc, ra, op)) {
    lx_aritherror(L, rb, rc);
  }
}

void lx_objlen(lua_State* L, StkId ra, const TValue* rb) {
  switch (rb->tt) {
    case LUA_TTABLE: setnvalue(ra, double(lx_getn(hvalue(rb)))); break;
    case LUA_TSTRING: setnvalue(ra, double(rawtsvalue(rb)->len)); break;
    case LUA_TVEC: setnvalue(ra, 4.0); break;
    default:
      if (!call_binTM(L, rb, &lx_nilobject, ra, TM_LEN)) lx_typeerror(L, rb, "get length of");
      break;
  }
}

// ---- the code as the interpreter runs it ----

static inline bool isnumk(const Proto* f, int rk) { return lx_isk(rk) && ttisnumber(&f->k[lx_indexk(rk)]); }
static inline bool isstrk(const Proto* f, int rk) { return lx_isk(rk) && ttisstring(&f->k[lx_indexk(rk)]); }
static inline unsigned strkhash(const Proto* f, int rk) { return rawtsvalue(&f->k[lx_indexk(rk)])->hash; }
// A constant that is a whole number in the range of int (not minus zero, which a new key keeps).
static inline bool isintk(const Proto* f, int rk, int* n) {
  if (!isnumk(f, rk)) return false;
  double d = nvalue(&f->k[lx_indexk(rk)]);
  if (!(d >= double(INT32_MIN) && d <= double(INT32_MAX)) || double(int(d)) != d || (d == 0 && std::signbit(d)))
    return false;
  *n = int(d);
  return true;
}

// The arithmetic and comparison forms by operand kinds: registers, a number constant on the right,
// a number constant on the left (the general form for anything else).
static int kindform(const Proto* f, int b, int c, int rr) {
  if (!lx_isk(b) && !lx_isk(c)) return rr;
  if (!lx_isk(b) && isnumk(f, c)) return rr + 1;
  if (isnumk(f, b) && !lx_isk(c)) return rr + 2;
  return -1;
}

// captures: a closure made in the function takes one of its registers as an upvalue (only then may
// its frame hold open upvalues when it returns).
static VmInstr translate(const Proto* f, Instruction ins, bool captures) {
  constexpr uint32_t kSlot = sizeof(TValue);
  OpCode op = ins_op(ins);
  VmInstr x;
  x.op = lu_byte(op);
  x.x = lu_byte(ins_a(ins));
  x.a = uint16_t(ins_a(ins) * kSlot);
  x.b = 0;
  x.c = 0;
  x.d = 0;
  // (a word that is no instruction, as a SETLIST's block number past 511, may hold any operation
  // number: it is never run, and its fields are taken as the ABC form)
  switch (op < LX_NUM_OPCODES ? ins_opmode(op) : iABC) {
    case iABC:
      x.b = uint32_t(ins_b(ins));
      x.c = uint32_t(ins_c(ins));
      break;
    case iABx: x.c = uint32_t(ins_bx(ins)); break;
    case iAsBx: x.c = uint32_t(int32_t(ins_sbx(ins) * int(sizeof(VmInstr)))); break;
  }
  int b = ins_b(ins), c = ins_c(ins);
  // an operand's byte offset: of its register, or of its constant
  auto off = [&](int rk) { return uint32_t((lx_isk(rk) ? lx_indexk(rk) : rk) * kSlot); };
  switch (op) {
    case OP_MOVE:
    case OP_LOADNIL:
    case OP_UNM:
    case OP_NOT:
    case OP_LEN:
    case OP_TESTSET: x.b = off(b); break;
    case OP_LOADK:
    case OP_SETGLOBAL: x.c *= kSlot; break;
    case OP_CALL:
    case OP_TAILCALL: x.b = uint32_t(b) * kSlot; break; // the arguments' size
    case OP_GETGLOBAL: {
      int bx = ins_bx(ins);
      x.c = uint32_t(bx) * kSlot;
      if (bx < f->sizek && ttisstring(&f->k[bx])) {
        x.op = VOP_GETGLOBAL_S;
        x.d = rawtsvalue(&f->k[bx])->hash;
      }
      break;
    }
    case OP_GETTABLE: {
      int n;
      x.b = off(b);
      if (isstrk(f, c)) {
        x.op = VOP_GETTABLE_S;
        x.c = off(c);
        x.d = strkhash(f, c);
      } else if (isintk(f, c, &n)) {
        x.op = VOP_GETTABLE_I;
        x.c = off(c);
        x.d = uint32_t(n);
      } else if (!lx_isk(c)) {
        x.op = VOP_GETTABLE_R;
        x.c = off(c);
      }
      break;
    }
    case OP_SETTABLE: {
      int n;
      if (isstrk(f, b)) {
        x.op = lx_isk(c) ? VOP_SETTABLE_SK : VOP_SETTABLE_SR;
        x.b = off(b);
        x.c = off(c);
        x.d = strkhash(f, b);
      } else if (isintk(f, b, &n)) {
        x.op = VOP_SETTABLE_I;
        x.d = uint32_t(n);
      } else if (!lx_isk(b)) {
        x.op = VOP_SETTABLE_R;
        x.b = off(b);
      }
      break;
    }
    case OP_SELF:
      x.b = off(b);
      if (isstrk(f, c)) {
        x.op = VOP_SELF_S;
        x.c = off(c);
        x.d = strkhash(f, c);
      }
      break;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_POW: {
      int form = kindform(f, b, c, VOP_ADD_RR + 3 * (op - OP_ADD));
      if (form >= 0) {
        x.op = lu_byte(form);
        x.b = off(b);
        x.c = off(c);
      }
      break;
    }
    case OP_LT:
    case OP_LE: {
      int form = kindform(f, b, c, op == OP_LT ? VOP_LT_RR : VOP_LE_RR);
      if (form >= 0) {
        x.op = lu_byte(form);
        x.b = off(b);
        x.c = off(c);
      }
      break;
    }
    case OP_EQ:
      // equality is the same either way round; a constant is never a table or a userdata, so no
      // metamethod takes part when one operand is a constant
      if (!lx_isk(b) && !lx_isk(c)) {
        x.op = VOP_EQ_RR;
        x.b = off(b);
        x.c = off(c);
      } else if (!lx_isk(b) || !lx_isk(c)) {
        x.op = VOP_EQ_RK;
        x.b = off(lx_isk(b) ? c : b);
        x.c = off(lx_isk(b) ? b : c);
      }
      break;
    case OP_RETURN:
      if (!captures && b == 2) x.op = VOP_RETURN1;
      else if (!captures && b == 1) x.op = VOP_RETURN0;
      break;
    default: break;
  }
  return x;
}

// Marks the first of two instructions that often follow each other with the pair's fused operation
// (the second one stays as it is: a jump to it runs it alone), then the first of an instruction
// and a fused pair with the chain's operation. Words that are not run as instructions (a
// closure's upvalue list, a SETLIST's block number) take part in no pair.
static void fusepairs(const Proto* f, VmInstr* x) {
  struct Pair {
    int first, second, fused;
  };
#define LX_PAIR(X, Y) {X, Y, LX_FUSED(X, Y)},
  static constexpr Pair kPairs[] = {LX_FUSED_PAIRS(LX_PAIR)};
#undef LX_PAIR
  constexpr int kFirstFused = VOP_RETURN0 + 1; // (the fused pairs follow the forms in VmOp)
  // then a pair whose second is a fused pair itself (the first goes on into that pair's
  // operation): the first pass leaves the second's operation as decoded
  for (int pass = 0; pass < 2; pass++) {
    for (int pc = 0; pc + 1 < f->sizecode; pc++) {
      Instruction ins = f->code[pc];
      OpCode op = ins_op(ins);
      if (op == OP_CLOSURE && ins_bx(ins) < f->sizep) {
        pc += f->p[ins_bx(ins)]->nups; // (the loop steps over the closure itself)
        continue;
      }
      if (op == OP_SETLIST && ins_c(ins) == 0) {
        pc++;
        continue;
      }
      for (const Pair& p : kPairs) {
        if (pass == 0 ? (p.second < kFirstFused && x[pc].op == p.first)
                      : (p.second >= kFirstFused && int(op) == p.first)) {
          if (x[pc + 1].op == p.second) {
            x[pc].op = lu_byte(p.fused);
            break;
          }
        }
      }
    }
  }
}

// Marks a FORLOOP or a JMP whose target (after the pairs are fused) is one of the jump targets with
// the operation that goes straight on to it. As with the pairs, the target stays as it is, and
// words that are not instructions are left alone.
static void fusejumps(const Proto* f, VmInstr* x) {
  struct Target {
    int op, forloop, jmp;
  };
#define LX_TARGET(Y) {Y, VOPJ_FORLOOP_##Y, VOPJ_JMP_##Y},
  static constexpr Target kTargets[] = {LX_JUMP_TARGETS(LX_TARGET)};
#undef LX_TARGET
  for (int pc = 0; pc < f->sizecode; pc++) {
    Instruction ins = f->code[pc];
    OpCode op = ins_op(ins);
    if (op == OP_CLOSURE && ins_bx(ins) < f->sizep) {
      pc += f->p[ins_bx(ins)]->nups;
      continue;
    }
    if (op == OP_SETLIST && ins_c(ins) == 0) {
      pc++;
      continue;
    }
    if (x[pc].op != OP_FORLOOP && x[pc].op != OP_JMP) continue;
    int target = pc + 1 + ins_sbx(ins);
    if (target < 0 || target >= f->sizecode) continue;
    for (const Target& t : kTargets) {
      if (x[target].op == t.op) {
        x[pc].op = lu_byte(op == OP_FORLOOP ? t.forloop : t.jmp);
        break;
      }
    }
  }
}

void lx_prepareproto(lua_State* L, Proto* f) {
  if (f->exec == nullptr) {
    bool captures = false;
    for (int pc = 0; pc < f->sizecode; pc++) {
      Instruction ins = f->code[pc];
      if (ins_op(ins) != OP_CLOSURE || ins_bx(ins) >= f->sizep) continue;
      int nup = f->p[ins_bx(ins)]->nups;
      for (int j = 1; j <= nup && pc + j < f->sizecode; j++)
        if (ins_op(f->code[pc + j]) == OP_MOVE) captures = true;
    }
    f->framebytes = uint16_t(f->maxstacksize * sizeof(TValue));
    f->parambytes = uint16_t(f->numparams * sizeof(TValue));
    f->callroom = f->is_vararg ? INT32_MAX : f->framebytes;
    VmInstr* x = lx_newvector<VmInstr>(L, f->sizecode);
    for (int pc = 0; pc < f->sizecode; pc++) x[pc] = translate(f, f->code[pc], captures);
    fusepairs(f, x);
    fusejumps(f, x);
    f->exec = x;
  }
  for (int j = 0; j < f->sizep; j++) lx_prepareproto(L, f->p[j]);
}

// ---- the interpreter loop ----
#if defined(__GNUC__)
#define lx_likely(x) __builtin_expect(!!(x), 1)
#define lx_unlikely(x) __builtin_expect(!!(x), 0)
#else
#define lx_likely(x) (x)
#define lx_unlikely(x) (x)
#endif

// A string key whose hash is known: its value slot in t, or &lx_nilobject.
// (The key is most often in its main position: that probe comes first, the chain after it.)
static inline const TValue* getstrh(const Table* t, const TValue* key, unsigned hash) {
  const Node* n = &t->node[hash & t->hmask];
  if (lx_likely(n->key.tt == LUA_TSTRING && n->key.value.gc == key->value.gc)) return &n->val;
  while ((n = n->key.nextkey) != nullptr)
    if (n->key.tt == LUA_TSTRING && n->key.value.gc == key->value.gc) return &n->val;
  return &lx_nilobject;
}

// What reading the string key (hash known) from t gives when t has no such key: nil without
// __index, the value found along a chain of __index tables, or null when a function's __index is
// met first (lx_gettable does that read). first: the step of lx_gettable's loop that the next
// table is read at (t itself was read at the one before; the same limit of steps holds).
static inline const TValue* findstrchain(lua_State* L, Table* t, const TValue* key, unsigned hash, int first = 1) {
  for (int loop = first; loop < MAXTAGLOOP; loop++) {
    const TValue* tm = fasttm(L, t->metatable, TM_INDEX);
    if (tm == nullptr) return &lx_nilobject;
    if (!ttistable(tm)) return nullptr;
    t = hvalue(tm);
    const TValue* res = getstrh(t, key, hash);
    if (!ttisnil(res)) return res;
  }
  return nullptr; // (lx_gettable raises the error)
}
// (the same, out of line where it is rare)
[[gnu::noinline]] static const TValue* findstrchaincold(lua_State* L, Table* t, const TValue* key, unsigned hash) {
  return findstrchain(L, t, key, hash);
}

// What reading the string key (hash known) from the full userdata u gives when its metatable's
// __index is a table (the host's objects: a class's methods table, perhaps with a chain of its
// own): the value found there or along that table's chain; null when there is no such __index
// or a function's __index is met (lx_gettable does that read). lx_gettable reads u at its first
// step and the __index table at its second.
// (A class metatable holds several fields, so __index is often down a chain: the metatable keeps
// the node where it last found it, which holds while that node's key is "__index"; an absent
// __index is noted by lx_gettm as fasttm does.)
static const TValue* findudatastr(lua_State* L, const Udata* u, const TValue* key, unsigned hash) {
  Table* mt = u->metatable;
  if (mt == nullptr || (mt->flags & (1u << TM_INDEX))) return nullptr;
  TString* name = G(L)->tmname[TM_INDEX];
  unsigned known = unsigned(mt->indexnode) - 1u;
  const Node* n = &mt->node[known <= mt->hmask ? known : 0];
  if (lx_unlikely(known > mt->hmask || n->key.tt != LUA_TSTRING || n->key.value.gc != name)) {
    n = &mt->node[name->hash & mt->hmask];
    while (n->key.tt != LUA_TSTRING || n->key.value.gc != name) {
      if ((n = n->key.nextkey) == nullptr) {
        lx_gettm(mt, TM_INDEX, name);
        return nullptr;
      }
    }
    ptrdiff_t at = n - mt->node;
    mt->indexnode = at < 0xffff ? uint16_t(at + 1) : 0;
  }
  const TValue* tm = &n->val;
  if (lx_unlikely(ttisnil(tm))) {
    lx_gettm(mt, TM_INDEX, name);
    return nullptr;
  }
  if (lx_unlikely(!ttistable(tm))) return nullptr;
  Table* h = hvalue(tm);
  const TValue* res = getstrh(h, key, hash);
  if (ttisnil(res)) res = findstrchain(L, h, key, hash, 2);
  return res;
}


// The raw lookup of any key, whole numbers and strings first.
static inline const TValue* anykey(Table* h, const TValue* key) {
  if (ttisnumber(key)) {
    double n = nvalue(key);
    int ki = truncint(n);
    if (double(ki) == n) return lx_getint(h, ki);
  } else if (ttisstring(key)) {
    return lx_getstr(h, rawtsvalue(key));
  }
  return lx_get(h, key);
}

// The end of a C function's call from the loop, its n results on top of L.
static inline void endccall(lua_State* L, int n) {
  if (L->hookmask & LUA_MASKRET) lx_poscall(L, L->top - n); // the function set a return hook
  else lx_poscallplain(L, L->top - n);
}

// A generic for's call of ipairs' iterator (at cb, with its state and control after it) for
// wanted values, when the state is a table and the control a whole number below the largest int:
// what ipairsaux and the call make of it, without the call (its two values pushed above its
// arguments, nothing when the element is nil, then moved down to cb and padded, as lx_poscall
// does), and true; false for anything else (the call goes on as usual).
[[gnu::noinline]] static bool ipairsstep(lua_State* L, StkId cb, int wanted) {
  if (!ttistable(cb + 1) || !ttisnumber(cb + 2)) return false;
  double n = nvalue(cb + 2);
  int key = truncint(n);
  if (double(key) != n || key == INT32_MAX) return false;
  key++;
  StkId pushed = cb + 3;
  const TValue* v = lx_getint(hvalue(cb + 1), key);
  setnvalue(pushed, double(key));
  setobj(pushed + 1, v);
  int nret = ttisnil(v) ? 0 : 2;
  for (int j = 0; j < wanted; j++) {
    if (j < nret) setobj(cb + j, pushed + j);
    else setnilvalue(cb + j);
  }
  L->top = cb + wanted;
  return true;
}

// ---- coroutines run in the loop of the thread that resumes them ----
// A coroutine resumed by coroutine.resume or by a function of coroutine.wrap, called from the loop,
// runs in that same loop (no call of lua_resume, no loop of its own) when nothing of what
// lua_resume would do differently applies: it is suspended at a call of a C function (a yield) or
// not yet started with a Lua function, it has no call or return hook (its count and line hooks run
// in this loop as they would in its own), and the values fit. Its yield, its return and
// its error come back to the resumer as the resuming function's results or error. The resumer
// names the coroutine in switchedto, the coroutine its resumer in resumer.

// The coroutine that the C function cl (called with its arguments from base to top) would resume in
// the loop, or null: the function then runs as any other.
static inline __attribute__((always_inline)) lua_State* switchable(lua_State* L, Closure* cl, int* narg) {
  lua_State* co;
  if (cl->fastfn == FastFn::resume) {
    if (L->top == L->base || !ttisthread(L->base)) return nullptr;
    co = thvalue(L->base);
    *narg = int(L->top - L->base) - 1;
  } else {
    co = thvalue(&cupvals(cl)[0]);
    *narg = int(L->top - L->base);
  }
  if (co == L || (co->hookmask & (LUA_MASKCALL | LUA_MASKRET)) || L->nCcalls >= LUAI_MAXCCALLS) return nullptr;
  if (*narg > LUAI_MAXCSTACK || (co->top - co->base + *narg) > LUAI_MAXCSTACK) return nullptr;
  if (co->status == LUA_YIELD) return isLua(co->ci) ? nullptr : co; // (a hook's yield: lua_resume)
  if (co->status != 0 || co->ci != co->base_ci || co->top == co->base) return nullptr;
  const TValue* f = co->top - 1; // not started: its function is on top
  return (ttisfunction(f) && !clvalue(f)->isC) ? co : nullptr;
}

// Back from the coroutine co to its resumer (the thread the loop goes on with).
static inline lua_State* switchback(lua_State* co) {
  lua_State* L = co->resumer;
  co->resumer = nullptr;
  L->switchedto = nullptr;
  return L;
}

// The C function called in the frame on top of L resumes co in the loop (see switchable): what
// lua_resume and resume do up to running co's code. The loop goes on with co, up to the return of
// its lowest Lua frame.
[[gnu::noinline]] static lua_State* switchto(lua_State* L, lua_State* co, int narg, ResumeKind kind) {
  lx_checkstack(co, narg); // (lua_checkstack)
  if (co->ci->top < co->top + narg) co->ci->top = co->top + narg;
  co->nCcalls = L->nCcalls;
  co->baseCcalls = ++co->nCcalls;
  co->nprotected++;
  lx_movevalues(L, co, narg);
  co->resumer = L;
  co->resumekind = kind;
  L->switchedto = co;
  if (co->status == 0) { // the start of its function
    (void)lx_precall(co, co->top - narg - 1, LUA_MULTRET);
    co->ci->loopexit = true;
    return co;
  }
  co->status = 0; // its yield returns
  if (lx_poscallplain(co, co->top - narg)) co->top = co->ci->top; // (no return hook: see switchable)
  (co->base_ci + 1)->loopexit = true;
  return co;
}

// switchto for a coroutine suspended in a yield, with a few values: they go straight to where the
// yield's results belong (what the moves to co and lx_poscall do). It and switchedout are the
// whole of most switches: both are in line in the loop.
static inline __attribute__((always_inline)) lua_State* switchtoyield(lua_State* L, lua_State* co, int narg,
                                                                    ResumeKind kind) {
  if (co->status != LUA_YIELD || narg > LUA_MINSTACK) return switchto(L, co, narg, kind);
  co->nCcalls = L->nCcalls;
  co->baseCcalls = ++co->nCcalls;
  co->nprotected++;
  co->resumer = L;
  co->resumekind = kind;
  L->switchedto = co;
  co->status = 0;
  CallInfo* ci = co->ci; // the frame of the C function that yielded: it has room for narg values
  StkId res = ci->func;
  int wanted = ci->nresults;
  StkId from = L->top - narg;
  int j = 0;
  for (; j < narg && j != wanted; j++) setobj(res + j, from + j);
  for (; j < wanted; j++) setnilvalue(res + j);
  L->top = from;
  co->ci = --ci;
  co->base = ci->base;
  co->savedpc = ci->savedpc;
  co->top = wanted == LUA_MULTRET ? res + j : ci->top;
  (co->base_ci + 1)->loopexit = true; // (the frame its first resume ran it in)
  return co;
}

// What the resuming function L does with the nres results of co.
[[gnu::noinline]] static void moveresults(lua_State* co, lua_State* L, int nres, ResumeKind kind) {
  if (!lx_roomfor(L, nres + 1)) luaL_error(L, "too many results to resume");
  if (kind == ResumeKind::resume) setbvalue(L->top++, 1);
  lx_movevalues(co, L, nres);
  endccall(L, nres + (kind == ResumeKind::resume));
}

// co, run in the loop, yielded or returned from its function: what lua_resume does at the end, then
// what the resuming function does with the results; the resumer goes on after its call.
static inline __attribute__((always_inline)) lua_State* switchedout(lua_State* co) {
  co->nprotected--;
  --co->nCcalls;
  int nres = int(co->top - co->base);
  ResumeKind kind = co->resumekind;
  lua_State* L = switchback(co);
  int count = nres + (kind == ResumeKind::resume);
  if (count <= LUA_MINSTACK && !(L->hookmask & LUA_MASKRET)) {
    // the results straight to where they belong (what the moves to L and lx_poscall do): the C
    // function's frame has room for them
    CallInfo* ci = L->ci;
    StkId res = ci->func;
    int wanted = ci->nresults;
    StkId from = co->base - (kind == ResumeKind::resume);
    int j = 0;
    if (kind == ResumeKind::resume && wanted != 0) setbvalue(res + j++, 1);
    for (; j < count && j != wanted; j++) setobj(res + j, from + j);
    for (; j < wanted; j++) setnilvalue(res + j);
    co->top = co->base;
    L->ci = --ci;
    L->base = ci->base;
    L->savedpc = ci->savedpc;
    L->top = res + j;
  } else {
    moveresults(co, L, nres, kind);
  }
  const VmInstr* pc = L->savedpc; // after the call
  if (kind == ResumeKind::wrapiterator) { // the rest of the generic for's step
    L->nCcalls--;
    lx_checkgc(L);
    L->top = L->ci->top;
    StkId cb = reinterpret_cast<StkId>(reinterpret_cast<char*>(L->base) + pc[-1].a) + 3;
    if (!ttisnil(cb)) {
      setobj(cb - 1, cb);
      pc = reinterpret_cast<const VmInstr*>(reinterpret_cast<const char*>(pc) + vm_sbx(pc));
    }
    L->savedpc = pc + 1;
  } else if (int(pc[-1].c) - 1 >= 0) { // a call that wants a fixed number of results
    L->top = L->ci->top;
  }
  return L;
}

// The end of the coroutine co's run in the loop by an error (status, its message on top of co):
// what lua_resume does, then for coroutine.resume what it does (false and the message; the resumer
// goes on after its call). For a function of coroutine.wrap the message is left on top of the
// resumer, to be raised there.
static lua_State* switchederror(lua_State* co, int status) {
  co->nprotected--;
  co->status = lu_byte(status); // dead
  lx_seterrorobj(co, status, co->top);
  co->ci->top = co->top;
  --co->nCcalls;
  ResumeKind kind = co->resumekind;
  lua_State* L = switchback(co);
  if (kind != ResumeKind::resume) {
    lx_movevalues(co, L, 1);
    return L;
  }
  setbvalue(L->top, 0);
  L->top++;
  lx_movevalues(co, L, 1); // false and the message
  endccall(L, 2);
  if (int(L->savedpc[-1].c) - 1 >= 0) L->top = L->ci->top; // the call wanted a fixed number
  return L;
}

// a slot some bytes above another; the bytes between two slots
#define REGAT(p, bytes) reinterpret_cast<StkId>(reinterpret_cast<char*>(p) + (bytes))
#define BYTES(from, to) (reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from))
// operands given by byte offsets
#define REG(off) reinterpret_cast<StkId>(reinterpret_cast<char*>(base) + (off))
#define KST(off) reinterpret_cast<TValue*>(reinterpret_cast<char*>(k) + (off))
#define RA(i) REG((i)->a)
#define RB(i) REG((i)->b)
#define RC(i) REG((i)->c)
#define KB(i) KST((i)->b)
#define KC(i) KST((i)->c)
// operands as written
#define RKB(i) (((i)->b & LX_BITRK) ? k + ((i)->b & ~LX_BITRK) : base + (i)->b)
#define RKC(i) (((i)->c & LX_BITRK) ? k + ((i)->c & ~LX_BITRK) : base + (i)->c)
#define dojump(bytes) (pc = reinterpret_cast<const VmInstr*>(reinterpret_cast<const char*>(pc) + (bytes)))
// Whatever may run other code (metamethods, hooks, the collector's finalizers) or move the stack
// leaves the position for error messages and picks up the base and the hooks again.
#define Protect(x)   \
  {                  \
    L->savedpc = pc; \
    {x;}             \
    base = L->base;  \
    disp = vmdisp(L); \
  }

// A table read: when t is a table and the raw lookup (an expression of h) finds a value, or no
// __index can apply, the result is stored and the instruction ends; otherwise what follows the
// macro does the general read.
#define gettable_fast(dst, t, lookup)                                                   \
  if (lx_likely(ttistable(t))) {                                                        \
    Table* h = hvalue(t);                                                               \
    const TValue* res = (lookup);                                                       \
    if (lx_likely(!ttisnil(res)) || fasttm(L, h->metatable, TM_INDEX) == nullptr) {     \
      setobj(dst, res);                                                                 \
      vmbreak;                                                                          \
    }                                                                                   \
  }
// A table write of v: an existing key involves no metamethod; a new key in a table without
// __newindex gets its slot from newslot (what lx_settable does); otherwise what follows the macro
// does the general write.
#define settable_fast(t, v, lookup, newslot)                                            \
  if (lx_likely(ttistable(t))) {                                                        \
    Table* h = hvalue(t);                                                               \
    TValue* slot = const_cast<TValue*>(lookup);                                         \
    if (lx_likely(!ttisnil(slot))) {                                                    \
      setobj(slot, v);                                                                  \
      lx_barriert(L, h, v);                                                             \
      vmbreak;                                                                          \
    }                                                                                   \
    if (fasttm(L, h->metatable, TM_NEWINDEX) == nullptr) {                              \
      if (slot == &lx_nilobject) Protect(slot = (newslot));                             \
      h->flags = 0;                                                                     \
      setobj(slot, v);                                                                  \
      lx_barriert(L, h, v);                                                             \
      vmbreak;                                                                          \
    }                                                                                   \
  }

// An upvalue's value to dst. A closed one is read from its record without waiting for the pointer
// to it (the test of the pointer is a branch: a conditional move would wait). The open case stays
// in line (a local of a function still running, as the main chunk's, read by its closures: the
// jump away and back cost fib 4%). The switching loop reads through the pointer: the coroutines
// it runs mostly read upvalues still open (their creator's locals), where the test only costs.
template <bool kSwitching>
static inline void getupval(TValue* dst, const UpVal* uv) {
  if (kSwitching) setobj(dst, uv->v);
  else if (lx_unlikely(uv->v == &uv->value)) setobj(dst, &uv->value);
  else setobj(dst, uv->v);
}

// The end of a return whose results are in place up to res: on in the caller's frame, or out of the
// loop when the frame was the one it was entered for.
#define return_tail(res)                                         \
  {                                                              \
    base = L->base = caller->base;                               \
    pc = L->savedpc = caller->savedpc;                           \
    if (ci->loopexit) {                                          \
      L->top = res;                                              \
      if (kSwitching && L != entry) goto coreturned;             \
      return;                                                    \
    }                                                            \
    L->top = (wanted != LUA_MULTRET) ? caller->top : res;        \
    cl = clvalue(caller->func);                                  \
    k = cl->p->k;                                                \
    vmbreak;                                                     \
  }

// A numeric for loop's step: when the loop goes round again, the jump back, then next.
#define forloop_body(next)                           \
  {                                                  \
    StkId ra = RA(i);                                \
    double step = nvalue(ra + 2);                    \
    double idx = nvalue(ra) + step;                  \
    double limit = nvalue(ra + 1);                   \
    if (0 < step ? idx <= limit : limit <= idx) {    \
      dojump(vm_sbx(i));                             \
      setnvalue(ra, idx);                            \
      setnvalue(ra + 3, idx);                        \
      next;                                          \
    }                                                \
  }

#define arith_body(op, tm, rb, rc, numcheck)           \
  {                                                    \
    StkId ra = RA(i);                                  \
    const TValue* rb_ = (rb);                          \
    const TValue* rc_ = (rc);                          \
    if (lx_likely(numcheck)) {                         \
      double nb = nvalue(rb_), nc = nvalue(rc_);       \
      setnvalue(ra, op);                               \
    } else {                                           \
      Protect(lx_arith(L, ra, rb_, rc_, tm));          \
    }                                                  \
  }
#define arith_ops(OP, op, tm)                                                                     \
  vmcase(OP_##OP) arith_body(op, tm, RKB(i), RKC(i), ttisnumber(rb_) && ttisnumber(rc_)) vmbreak; \
  vmcase(VOP_##OP##_RR) arith_body(op, tm, RB(i), RC(i), ttisnumber(rb_) && ttisnumber(rc_)) vmbreak; \
  vmcase(VOP_##OP##_RN) arith_body(op, tm, RB(i), KC(i), ttisnumber(rb_)) vmbreak;            \
  vmcase(VOP_##OP##_NR) arith_body(op, tm, KB(i), RC(i), ttisnumber(rc_)) vmbreak;

// A comparison and the jump that follows it: the jump is taken when the result equals A.
#define compare_body(rb, rc, numcheck, numcmp, slowcmp) \
  {                                                     \
    const TValue* rb_ = (rb);                           \
    const TValue* rc_ = (rc);                           \
    int res;                                            \
    if (lx_likely(numcheck)) res = nvalue(rb_) numcmp nvalue(rc_); \
    else Protect(res = slowcmp(L, rb_, rc_));           \
    if (res == int(i->x)) dojump(vm_sbx(pc));           \
    pc++;                                               \
  }
#define order_ops(OP, numcmp, slowcmp)                                                             \
  vmcase(OP_##OP) compare_body(RKB(i), RKC(i), ttisnumber(rb_) && ttisnumber(rc_), numcmp, slowcmp) vmbreak; \
  vmcase(VOP_##OP##_RR) compare_body(RB(i), RC(i), ttisnumber(rb_) && ttisnumber(rc_), numcmp, slowcmp) vmbreak; \
  vmcase(VOP_##OP##_RN) compare_body(RB(i), KC(i), ttisnumber(rb_), numcmp, slowcmp) vmbreak;            \
  vmcase(VOP_##OP##_NR) compare_body(KB(i), RC(i), ttisnumber(rc_), numcmp, slowcmp) vmbreak;

// Dispatch: a table of label addresses (GNU C), each handler jumping straight to the next one. While
// a line, call or return hook is set, every instruction passes through the hook path first (the
// loop's table is swapped), so that the handlers themselves never look at the hooks. The count is
// taken at every dispatch whatever is set (the game runs every script with a count hook alone, so
// that is the common path, fused pairs and jumps included); when it runs out, countout takes the
// hook path if any hook is set, and otherwise lets the count, which nothing reads then, wrap round
// (unsigned, so that it never overflows).
#if !defined(__GNUC__)
#error "the interpreter loop needs labels as values (GNU C)"
#endif
#define vmdisp(L) (((L)->hookmask & ~LUA_MASKCOUNT) == 0 ? disptab : hooktab)
#define vmcase(l) L_##l:
#define vmcount(L) (reinterpret_cast<unsigned&>((L)->hookcount))
#define vmbreak                                        \
  {                                                    \
    pc++;                                              \
    if (lx_unlikely(--vmcount(L) == 0)) goto countout; \
    goto* disp[pc[-1].op];                             \
  }
// the next instruction's handler, straight (a fused pair's second one, a jump's target): counted
#define vmgoto(label)                                  \
  {                                                    \
    pc++;                                              \
    if (lx_unlikely(--vmcount(L) == 0)) goto countout; \
    goto label;                                        \
  }


static void execswitched(lua_State* L, lua_State* co, int narg, ResumeKind kind);

// The loop, entered for the thread entry (the thread the loop was called for: L, at the start). The
// switching form runs coroutines in the loop (any other thread in L was switched to in it); the
// plain form, at its first switch, goes on in a switching loop of its own, up to the end.
template <bool kSwitching>
static void execloop(lua_State* L, lua_State* const entry) {
  Closure* cl;
  StkId base;
  TValue* k;
  const VmInstr* pc;
  // the instruction being run is the one before pc (no register of its own: the loop's other
  // locals keep theirs)
#define i (pc - 1)
  // shared by the handlers with more than one entry
  StkId ra;
  TValue *key, *rc;
  int b, nresults;
  // the table by operation, with the handlers of calls and returns given
#define VM_TABLE(CALL, TAILCALL, RETURN, RETURN1, RETURN0, FUSED, JUMPS)                                                   \
  {                                                                                                                \
    &&L_OP_MOVE, &&L_OP_LOADK, &&L_OP_LOADBOOL, &&L_OP_LOADNIL, &&L_OP_GETUPVAL, &&L_OP_GETGLOBAL, &&L_OP_GETTABLE,  \
        &&L_OP_SETGLOBAL, &&L_OP_SETUPVAL, &&L_OP_SETTABLE, &&L_OP_NEWTABLE, &&L_OP_SELF, &&L_OP_ADD, &&L_OP_SUB,  \
        &&L_OP_MUL, &&L_OP_DIV, &&L_OP_MOD, &&L_OP_POW, &&L_OP_UNM, &&L_OP_NOT, &&L_OP_LEN, &&L_OP_CONCAT,         \
        &&L_OP_JMP, &&L_OP_EQ, &&L_OP_LT, &&L_OP_LE, &&L_OP_TEST, &&L_OP_TESTSET, &&CALL, &&TAILCALL, &&RETURN,   \
        &&L_OP_FORLOOP, &&L_OP_FORPREP, &&L_OP_TFORLOOP, &&L_OP_SETLIST, &&L_OP_CLOSE, &&L_OP_CLOSURE,             \
        &&L_OP_VARARG, &&L_VOP_GETGLOBAL_S, &&L_VOP_GETTABLE_S, &&L_VOP_GETTABLE_R, &&L_VOP_SETTABLE_SR,           \
        &&L_VOP_SETTABLE_SK, &&L_VOP_SETTABLE_R, &&L_VOP_SELF_S, &&L_VOP_GETTABLE_I, &&L_VOP_SETTABLE_I,           \
        &&L_VOP_ADD_RR, &&L_VOP_ADD_RN, &&L_VOP_ADD_NR, &&L_VOP_SUB_RR, &&L_VOP_SUB_RN, &&L_VOP_SUB_NR,             \
        &&L_VOP_MUL_RR, &&L_VOP_MUL_RN, &&L_VOP_MUL_NR, &&L_VOP_DIV_RR, &&L_VOP_DIV_RN, &&L_VOP_DIV_NR,             \
        &&L_VOP_MOD_RR, &&L_VOP_MOD_RN, &&L_VOP_MOD_NR, &&L_VOP_POW_RR, &&L_VOP_POW_RN, &&L_VOP_POW_NR,             \
        &&L_VOP_EQ_RR, &&L_VOP_EQ_RK, &&L_VOP_LT_RR, &&L_VOP_LT_RN, &&L_VOP_LT_NR, &&L_VOP_LE_RR, &&L_VOP_LE_RN,    \
        &&L_VOP_LE_NR, &&RETURN1, &&RETURN0, LX_FUSED_PAIRS(FUSED) LX_JUMP_TARGETS(JUMPS)                          \
  }
  // a fused pair runs as one, or (on the hook path, which must see every instruction) as its first
  // instruction alone
#define VM_FUSED_ON(X, Y) &&L_VOPF_##X##_##Y,
#define VM_FUSED_OFF(X, Y) &&L_##X,
#define VM_FUSED_HOOK(X, Y) &&hookedcounted,
#define VM_JUMPS_ON(Y) &&L_VOPJ_FORLOOP_##Y, &&L_VOPJ_JMP_##Y,
#define VM_JUMPS_OFF(Y) &&L_OP_FORLOOP, &&L_OP_JMP,
#define VM_JUMPS_HOOK(Y) &&hookedcounted, &&hookedcounted,
#define H5 &&hookedcounted, &&hookedcounted, &&hookedcounted, &&hookedcounted, &&hookedcounted
  static const void* const disptab[] =
      VM_TABLE(L_OP_CALL, L_OP_TAILCALL, L_OP_RETURN, L_VOP_RETURN1, L_VOP_RETURN0, VM_FUSED_ON, VM_JUMPS_ON);
  // after the hook path: every instruction alone; calls and returns as above, or the ones that mind
  // the call and return hooks
  static const void* const counttab[] =
      VM_TABLE(L_OP_CALL, L_OP_TAILCALL, L_OP_RETURN, L_VOP_RETURN1, L_VOP_RETURN0, VM_FUSED_OFF, VM_JUMPS_OFF);
  static const void* const hookedtab[] =
      VM_TABLE(L_slowcall, L_slowtailcall, L_slowreturn, L_slowreturn, L_slowreturn, VM_FUSED_OFF, VM_JUMPS_OFF);
  static const void* const hooktab[] = {H5, H5, H5, H5, H5, H5, H5, H5, H5, H5, H5, H5, H5, H5, H5,
                                        LX_FUSED_PAIRS(VM_FUSED_HOOK) LX_JUMP_TARGETS(VM_JUMPS_HOOK)};
  static_assert(sizeof(disptab) / sizeof(disptab[0]) == VOP_N && sizeof(hookedtab) == sizeof(disptab) &&
                sizeof(counttab) == sizeof(disptab) && sizeof(hooktab) == sizeof(disptab),
                "one handler for every operation");
#undef VM_FUSED_ON
#undef VM_FUSED_OFF
#undef VM_FUSED_HOOK
#undef VM_JUMPS_ON
#undef VM_JUMPS_OFF
#undef VM_JUMPS_HOOK
#undef H5
#undef VM_TABLE
  const void* const* disp;
reentry:
  pc = L->savedpc;
  cl = clvalue(L->ci->func);
  base = L->base;
  k = cl->p->k;
  disp = vmdisp(L);
  vmbreak;
      vmcase(OP_MOVE) setobj(RA(i), RB(i)); vmbreak;
      vmcase(OP_LOADK) setobj(RA(i), KC(i)); vmbreak;
      vmcase(OP_LOADBOOL)
        setbvalue(RA(i), i->b);
        if (i->c) pc++;
        vmbreak;
      vmcase(OP_LOADNIL) {
        StkId ra = RA(i);
        TValue* rb = RB(i);
        do {
          setnilvalue(rb--);
        } while (rb >= ra);
        vmbreak;
      }
      vmcase(OP_GETUPVAL) getupval<kSwitching>(RA(i), lupvals(cl)[i->b]); vmbreak;
      vmcase(OP_GETGLOBAL) {
        TValue g;
        sethvalue(&g, cl->env);
        Protect(lx_gettable(L, &g, KC(i), RA(i)));
        vmbreak;
      }
      vmcase(VOP_GETGLOBAL_S) {
        Table* h = cl->env;
        TValue* key = KC(i);
        const TValue* res = getstrh(h, key, i->d);
        if (lx_likely(!ttisnil(res)) || fasttm(L, h->metatable, TM_INDEX) == nullptr) {
          setobj(RA(i), res);
        } else {
          TValue g;
          sethvalue(&g, h);
          Protect(lx_gettable(L, &g, key, RA(i)));
        }
        vmbreak;
      }
      vmcase(OP_GETTABLE) {
        TValue* rb = RB(i);
        TValue* rc = RKC(i);
        gettable_fast(RA(i), rb, lx_get(h, rc));
        Protect(lx_gettable(L, rb, rc, RA(i)));
        vmbreak;
      }
      vmcase(VOP_GETTABLE_S) {
        TValue* rb = RB(i);
        TValue* key = KC(i);
        if (lx_likely(ttistable(rb))) {
          Table* h = hvalue(rb);
          const TValue* res = getstrh(h, key, i->d);
          if (lx_unlikely(ttisnil(res))) res = findstrchaincold(L, h, key, i->d);
          if (lx_likely(res != nullptr)) {
            setobj(RA(i), res);
            vmbreak;
          }
        }
        Protect(lx_gettable(L, rb, key, RA(i)));
        vmbreak;
      }
      vmcase(VOP_GETTABLE_R) {
        TValue* rb = RB(i);
        TValue* rc = RC(i);
        gettable_fast(RA(i), rb, anykey(h, rc));
        Protect(lx_gettable(L, rb, rc, RA(i)));
        vmbreak;
      }
      vmcase(VOP_GETTABLE_I) {
        TValue* rb = RB(i);
        gettable_fast(RA(i), rb, lx_getint(h, int32_t(i->d)));
        Protect(lx_gettable(L, rb, KC(i), RA(i)));
        vmbreak;
      }
      vmcase(VOP_SETTABLE_I) {
        StkId ra = RA(i);
        TValue* rc = RKC(i);
        int n = int32_t(i->d);
        settable_fast(ra, rc, lx_getint(h, n), lx_setint(L, h, n));
        TValue kv;
        setnvalue(&kv, double(n));
        Protect(lx_settable(L, ra, &kv, rc));
        vmbreak;
      }
      vmcase(OP_SETGLOBAL) {
        TValue g;
        sethvalue(&g, cl->env);
        Protect(lx_setglobal(L, &g, KC(i), RA(i)));
        vmbreak;
      }
      vmcase(OP_SETUPVAL) {
        UpVal* uv = lupvals(cl)[i->b];
        StkId ra = RA(i);
        setobj(uv->v, ra);
        lx_barrier(L, uv, ra);
        vmbreak;
      }
      vmcase(OP_SETTABLE) {
        StkId ra = RA(i);
        Protect(lx_settable(L, ra, RKB(i), RKC(i)));
        vmbreak;
      }
      vmcase(VOP_SETTABLE_SR) {
        ra = RA(i);
        key = KB(i);
        rc = RC(i);
        goto settable_s;
      vmcase(VOP_SETTABLE_SK)
        ra = RA(i);
        key = KB(i);
        rc = KC(i);
      settable_s:
        settable_fast(ra, rc, getstrh(h, key, i->d), lx_setstr(L, h, rawtsvalue(key)));
        Protect(lx_settable(L, ra, key, rc));
        vmbreak;
      }
      vmcase(VOP_SETTABLE_R) {
        StkId ra = RA(i);
        TValue* rb = RB(i);
        TValue* rc = RKC(i);
        if (ttisnumber(rb)) {
          double n = nvalue(rb);
          int ki = truncint(n);
          // (lx_set keeps a new key as written: a minus zero stays one)
          if (double(ki) == n) settable_fast(ra, rc, lx_getint(h, ki), lx_set(L, h, rb));
        } else if (ttisstring(rb)) {
          settable_fast(ra, rc, lx_getstr(h, rawtsvalue(rb)), lx_setstr(L, h, rawtsvalue(rb)));
        }
        Protect(lx_settable(L, ra, rb, rc));
        vmbreak;
      }
      vmcase(OP_NEWTABLE) {
        int b = i->b, c = int(i->c);
        L->savedpc = pc; // a size past the limits raises an error here
        sethvalue(RA(i), lx_newtable(L, lx_fb2int(b), lx_fb2int(c)));
        Protect(lx_checkgc(L));
        vmbreak;
      }
      vmcase(OP_SELF) {
        StkId rb = RB(i);
        TValue* rc = RKC(i);
        StkId ra = RA(i);
        setobj(ra + 1, rb);
        Protect(lx_gettable(L, rb, rc, ra));
        vmbreak;
      }
      vmcase(VOP_SELF_S) {
        StkId rb = RB(i);
        TValue* rc = KC(i);
        StkId ra = RA(i);
        if (lx_likely(ttistable(rb))) {
          // the method in the object, or along its chain of class tables (__index tables)
          Table* h = hvalue(rb);
          const TValue* res = getstrh(h, rc, i->d);
          if (ttisnil(res)) res = findstrchain(L, h, rc, i->d);
          if (lx_likely(res != nullptr)) {
            setobj(ra + 1, rb);
            setobj(ra, res);
            vmbreak;
          }
        }
        setobj(ra + 1, rb);
        Protect(lx_getmethod(L, rb, rc, ra));
        vmbreak;
      }
      arith_ops(ADD, nb + nc, TM_ADD)
      arith_ops(SUB, nb - nc, TM_SUB)
      arith_ops(MUL, nb * nc, TM_MUL)
      arith_ops(DIV, nb / nc, TM_DIV)
      arith_ops(MOD, nummod(nb, nc), TM_MOD)
      arith_ops(POW, std::pow(nb, nc), TM_POW)
      vmcase(OP_UNM) {
        TValue* rb = RB(i);
        StkId ra = RA(i);
        if (ttisnumber(rb)) {
          setnvalue(ra, -nvalue(rb));
        } else {
          Protect(lx_arith(L, ra, rb, rb, TM_UNM));
        }
        vmbreak;
      }
      vmcase(OP_NOT) {
        int res = l_isfalse(RB(i));
        setbvalue(RA(i), res);
        vmbreak;
      }
      vmcase(OP_LEN) {
        const TValue* rb = RB(i);
        StkId ra = RA(i);
        if (ttistable(rb)) setnvalue(ra, double(lx_getn(hvalue(rb))));
        else if (ttisstring(rb)) setnvalue(ra, double(rawtsvalue(rb)->len));
        else Protect(lx_objlen(L, ra, rb));
        vmbreak;
      }
      vmcase(OP_CONCAT) {
        int b = i->b, c = int(i->c);
        Protect(lx_concat(L, c - b + 1, c); lx_checkgc(L));
        setobj(RA(i), base + b);
        vmbreak;
      }
      vmcase(OP_JMP) dojump(vm_sbx(i)); vmbreak;
      // a JMP, and a FORLOOP that goes round again, straight on to the handler of their target
#define VM_JUMP_HANDLERS(Y)                     \
  vmcase(VOPJ_JMP_##Y) {                        \
    dojump(vm_sbx(i));                          \
    vmgoto(L_##Y)                               \
  }                                             \
  vmcase(VOPJ_FORLOOP_##Y) forloop_body(vmgoto(L_##Y)) vmbreak;
      LX_JUMP_TARGETS(VM_JUMP_HANDLERS)
#undef VM_JUMP_HANDLERS
      vmcase(OP_EQ) compare_body(RKB(i), RKC(i), rb_->tt == rc_->tt && ttisnumber(rb_), ==, lx_equalobj) vmbreak;
      vmcase(VOP_EQ_RR) compare_body(RB(i), RC(i), rb_->tt == rc_->tt && ttisnumber(rb_), ==, lx_equalobj) vmbreak;
      vmcase(VOP_EQ_RK) {
        const TValue* rb = RB(i);
        const TValue* kc = KC(i);
        int res;
        if (ttisnumber(kc)) res = ttisnumber(rb) && nvalue(rb) == nvalue(kc);
        else if (ttisstring(kc)) res = ttisstring(rb) && rawtsvalue(rb) == rawtsvalue(kc);
        else res = lx_rawequalobj(rb, kc);
        if (res == int(i->x)) dojump(vm_sbx(pc));
        pc++;
        vmbreak;
      }
      order_ops(LT, <, lx_lessthan)
      order_ops(LE, <=, lessequal)
      vmcase(OP_TEST)
        if (l_isfalse(RA(i)) != int(i->c)) dojump(vm_sbx(pc));
        pc++;
        vmbreak;
      vmcase(OP_TESTSET) {
        TValue* rb = RB(i);
        if (l_isfalse(rb) != int(i->c)) {
          setobj(RA(i), rb);
          dojump(vm_sbx(pc));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_CALL) {
        ra = RA(i);
        b = i->b;
        nresults = int(i->c) - 1;
        {
        StkId top = (b != 0) ? REGAT(ra, b) : L->top; // (b == 0: the previous instruction set top)
        if (lx_likely(ttisfunction(ra))) {
          Closure* ncl = clvalue(ra);
          if (!ncl->isC) {
            // a Lua function with fixed parameters: enter it here (what lx_precall does), with the
            // new frame's closure, base, constants and code kept in the loop's locals
            Proto* p = ncl->p;
            CallInfo* ci = L->ci;
            if (lx_likely(BYTES(top, L->stack_last) > p->callroom && ci != L->end_ci)) {
              ci->savedpc = pc;
              ci++;
              L->ci = ci;
              StkId nbase = ra + 1;
              StkId last = REGAT(nbase, p->parambytes);
              if (top > last) top = last;
              StkId ftop = REGAT(nbase, p->framebytes);
              ci->func = ra;
              L->base = ci->base = nbase;
              ci->top = ftop;
              ci->tailcalls = 0;
              ci->nresults = nresults;
              // nil the frame above the arguments, four slots at once (the ones past the frame's
              // top are free: the stack has room for them, see above)
              setnilvalue(top);
              setnilvalue(top + 1);
              setnilvalue(top + 2);
              setnilvalue(top + 3);
              for (top += 4; top < ftop; top++) setnilvalue(top);
              ci->loopexit = false;
              L->top = ftop;
              cl = ncl;
              base = nbase;
              k = p->k;
              pc = ncl->exec;
              L->savedpc = pc;
              vmbreak;
            }
          } else if (L->ci != L->end_ci && L->stack_last - top > LUA_MINSTACK) {
            if (lx_unlikely(ncl->fastfn >= FastFn::sqrt) && top > ra + 1 && ttisnumber(ra + 1)) {
              // math.sqrt, math.floor or math.abs of a number: what the function returns, in place
              double x = nvalue(ra + 1);
              FastFn fn = ncl->fastfn;
              setnvalue(ra, fn == FastFn::sqrt ? std::sqrt(x) : fn == FastFn::floor ? std::floor(x) : std::fabs(x));
              if (nresults < 0) {
                L->top = ra + 1;
              } else {
                for (int j = 1; j < nresults; j++) setnilvalue(ra + j);
                L->top = L->ci->top;
              }
              vmbreak;
            }
            // a C function: call it here (what lx_precall and lx_poscall do)
            L->top = top;
            L->savedpc = L->ci->savedpc = pc;
            CallInfo* ci = ++L->ci;
            ci->func = ra;
            L->base = ci->base = ra + 1;
            ci->top = top + LUA_MINSTACK;
            ci->nresults = nresults;
            ci->tailcalls = 0;
            if (lx_unlikely(ncl->fastfn != FastFn::none)) {
              if (ncl->fastfn == FastFn::yield) {
                if (L->nCcalls <= L->baseCcalls) { // what coroutine.yield does (its values stay in place)
                  L->status = LUA_YIELD;
                  goto yielded;
                }
              } else if (ncl->fastfn == FastFn::status) {
                if (top > ra + 1 && ttisthread(ra + 1)) { // what coroutine.status answers
                  setsvalue(top, G(L)->costatusname[lx_costatus(L, thvalue(ra + 1))]);
                  L->top = top + 1;
                  endccall(L, 1);
                  if (nresults >= 0) L->top = L->ci->top;
                  vmbreak;
                }
              } else if (int narg; ncl->fastfn > FastFn::wrap) {
                // (a function of one number called with something else)
              } else if (lua_State* co = switchable(L, ncl, &narg)) {
                ResumeKind kind = ncl->fastfn == FastFn::resume ? ResumeKind::resume : ResumeKind::wrap;
                if constexpr (kSwitching) {
                  L = switchtoyield(L, co, narg, kind);
                  goto reentry;
                } else {
                  execswitched(L, co, narg, kind);
                  return;
                }
              }
            }
            int n = ncl->f(L);
            if (n < 0) goto yielded;
            endccall(L, n);
            if (nresults >= 0) L->top = L->ci->top;
            base = L->base;
            disp = vmdisp(L);
            vmbreak;
          }
        }
        L->top = top;
        }
        goto callgeneral;
      vmcase(slowcall)
        ra = RA(i);
        b = i->b;
        nresults = int(i->c) - 1;
        if (b != 0) L->top = REGAT(ra, b);
      callgeneral:
        L->savedpc = pc;
        switch (lx_precall(L, ra, nresults)) {
          case PCRLUA: goto reentry;
          case PCRC:
            if (nresults >= 0) L->top = L->ci->top;
            base = L->base;
            disp = vmdisp(L);
            vmbreak;
          default: goto yielded;
        }
      }
      vmcase(OP_TAILCALL) {
        ra = RA(i);
        b = i->b;
        if (b != 0) L->top = REGAT(ra, b);
        L->savedpc = pc;
        if (ttisfunction(ra) && !clvalue(ra)->isC) {
          // a Lua function with fixed parameters: it takes the place of this frame here
          Closure* ncl = clvalue(ra);
          Proto* p = ncl->p;
          if (BYTES(L->top, L->stack_last) > p->callroom) {
            CallInfo* ci = L->ci;
            if (L->openupval && static_cast<UpVal*>(L->openupval)->v >= base) lx_close(L, base);
            StkId func = ci->func;
            StkId top = func;
            for (StkId from = ra; from < L->top; from++) setobj(top++, from);
            StkId nbase = func + 1;
            if (top > REGAT(nbase, p->parambytes)) top = REGAT(nbase, p->parambytes);
            StkId ftop = REGAT(nbase, p->framebytes);
            for (; top < ftop; top++) setnilvalue(top);
            L->base = ci->base = nbase;
            L->top = ci->top = ftop;
            ci->tailcalls++;
            cl = ncl;
            base = nbase;
            k = p->k;
            pc = ci->savedpc = L->savedpc = ncl->exec;
            vmbreak;
          }
        }
        goto tailcallgeneral;
      vmcase(slowtailcall)
        ra = RA(i);
        b = i->b;
        if (b != 0) L->top = REGAT(ra, b);
        L->savedpc = pc;
      tailcallgeneral:
        switch (lx_precall(L, ra, LUA_MULTRET)) {
          case PCRLUA: {
            // put the new frame in place of the previous one
            CallInfo* ci = L->ci - 1;
            StkId func = ci->func;
            StkId pfunc = (ci + 1)->func;
            if (L->openupval) lx_close(L, ci->base);
            L->base = ci->base = ci->func + ((ci + 1)->base - pfunc);
            int aux;
            for (aux = 0; pfunc + aux < L->top; aux++) setobj(func + aux, pfunc + aux);
            ci->top = L->top = func + aux;
            ci->savedpc = L->savedpc;
            ci->tailcalls++;
            L->ci--;
            goto reentry;
          }
          case PCRC:
            base = L->base;
            disp = vmdisp(L);
            vmbreak;
          default: goto yielded;
        }
      }
      vmcase(OP_RETURN) {
        StkId ra = RA(i);
        int b = i->b;
        StkId top = (b != 0) ? ra + b - 1 : L->top;
        if (L->openupval && static_cast<UpVal*>(L->openupval)->v >= base) lx_close(L, base);
        // what lx_poscall does, without the hooks; then straight on in the caller's frame
        CallInfo* ci = L->ci--;
        CallInfo* caller = ci - 1;
        int wanted = ci->nresults;
        StkId res = lx_moveresults(ci->func, ra, top, wanted);
        return_tail(res);
      }
      vmcase(VOP_RETURN1) {
        StkId ra = RA(i);
        CallInfo* ci = L->ci--;
        CallInfo* caller = ci - 1;
        int wanted = ci->nresults;
        StkId res = ci->func;
        if (lx_likely(wanted == 1)) {
          setobj(res, ra);
          res++;
        } else {
          res = lx_moveresults(res, ra, ra + 1, wanted);
        }
        return_tail(res);
      }
      vmcase(VOP_RETURN0) {
        CallInfo* ci = L->ci--;
        CallInfo* caller = ci - 1;
        int wanted = ci->nresults;
        StkId res = ci->func;
        for (int j = 0; j < wanted; j++) setnilvalue(res++);
        return_tail(res);
      }
      vmcase(slowreturn) {
        StkId ra = RA(i);
        int b = i->b;
        StkId top = (b != 0) ? ra + b - 1 : L->top;
        if (L->openupval && static_cast<UpVal*>(L->openupval)->v >= base) lx_close(L, base);
        L->top = top;
        L->savedpc = pc;
        bool leave = L->ci->loopexit;
        b = lx_poscall(L, ra);
        if (leave) {
          if (kSwitching && L != entry) goto coreturned;
          return;
        }
        if (b) L->top = L->ci->top;
        goto reentry;
      }
      vmcase(OP_FORLOOP) forloop_body() vmbreak;
      vmcase(OP_FORPREP) {
        StkId ra = RA(i);
        L->savedpc = pc;
        TValue t;
        const TValue* v;
        if ((v = lx_tonumber(ra, &t)) == nullptr) lx_runerror(L, "'for' initial value must be a number");
        setnvalue(ra, nvalue(v));
        if ((v = lx_tonumber(ra + 1, &t)) == nullptr) lx_runerror(L, "'for' limit must be a number");
        setnvalue(ra + 1, nvalue(v));
        if ((v = lx_tonumber(ra + 2, &t)) == nullptr) lx_runerror(L, "'for' step must be a number");
        setnvalue(ra + 2, nvalue(v));
        setnvalue(ra, nvalue(ra) - nvalue(ra + 2));
        dojump(vm_sbx(i));
        vmbreak;
      }
      vmcase(OP_TFORLOOP) {
        StkId cb = RA(i) + 3; // call base
        StkId ra = RA(i);
        setobj(cb + 2, ra + 2);
        setobj(cb + 1, ra + 1);
        setobj(cb, ra);
        L->top = cb + 3;
        if (ttisfunction(cb) && clvalue(cb)->isC && !(L->hookmask & (LUA_MASKCALL | LUA_MASKRET)) &&
            L->nCcalls + 1 < LUAI_MAXCCALLS &&
            L->ci != L->end_ci && L->stack_last - L->top > LUA_MINSTACK) {
          // a C iterator (next, the one of ipairs): what lx_call does for it, here (no call or
          // return hook to run; a count or line hook counts the loop's instructions only)
          if (lx_unlikely(clvalue(cb)->fastfn == FastFn::ipairs) && ipairsstep(L, cb, int(i->c))) goto iterated;
          {
            L->nCcalls++;
            L->savedpc = L->ci->savedpc = pc;
            CallInfo* ci = ++L->ci;
            ci->func = cb;
            L->base = ci->base = cb + 1;
            ci->top = L->top + LUA_MINSTACK;
            ci->nresults = int(i->c);
            ci->tailcalls = 0;
            Closure* f = clvalue(cb);
            if (int narg; lx_unlikely(f->fastfn == FastFn::wrap)) {
              if (lua_State* co = switchable(L, f, &narg)) {
                if constexpr (kSwitching) {
                  L = switchtoyield(L, co, narg, ResumeKind::wrapiterator);
                  goto reentry;
                } else {
                  execswitched(L, co, narg, ResumeKind::wrapiterator);
                  return;
                }
              }
            }
            int n = f->f(L);
            if (n >= 0) endccall(L, n);
            L->nCcalls--;
          }
        iterated:
          Protect(lx_checkgc(L));
        } else {
          Protect(lx_call(L, cb, int(i->c)));
        }
        L->top = L->ci->top;
        cb = RA(i) + 3;
        if (!ttisnil(cb)) {
          setobj(cb - 1, cb);
          dojump(vm_sbx(pc));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_SETLIST) {
        StkId ra = RA(i);
        int n = i->b;
        int c = int(i->c);
        if (n == 0) {
          n = int(L->top - ra) - 1;
          L->top = L->ci->top;
        }
        if (c == 0) { // the block number is the next word of the code
          c = int(cl->p->code[pc - cl->p->exec]);
          pc++;
        }
        Table* h = hvalue(ra);
        int last = ((c - 1) * LX_FIELDS_PER_FLUSH) + n;
        if (last > h->sizearray) {
          L->savedpc = pc;
          lx_resizetable(L, h, last, lx_isdummy(h) ? 0 : sizenode(h));
        }
        for (; n > 0; n--) {
          TValue* val = ra + n;
          setobj(lx_setint(L, h, last--), val);
          lx_barriert(L, h, val);
        }
        vmbreak;
      }
      vmcase(OP_CLOSE) lx_close(L, RA(i)); vmbreak;
      vmcase(OP_CLOSURE) {
        StkId ra = RA(i);
        Proto* p = cl->p->p[i->c];
        int nup = p->nups;
        L->savedpc = pc;
        Closure* ncl = lx_newLclosure(L, nup, cl->env);
        ncl->p = p;
        ncl->exec = p->exec;
        for (int j = 0; j < nup; j++, pc++) {
          if (pc->op == OP_GETUPVAL) lupvals(ncl)[j] = lupvals(cl)[pc->b];
          else lupvals(ncl)[j] = lx_findupval(L, REG(pc->b));
        }
        setclvalue(ra, ncl);
        Protect(lx_checkgc(L));
        vmbreak;
      }
      vmcase(OP_VARARG) {
        StkId ra = RA(i);
        int b = i->b - 1;
        CallInfo* ci = L->ci;
        int n = int(ci->base - ci->func) - cl->p->numparams - 1;
        if (b == LUA_MULTRET) {
          Protect(lx_checkstack(L, n));
          ra = RA(i);
          b = n;
          L->top = ra + n;
        }
        for (int j = 0; j < b; j++) {
          if (j < n) setobj(ra + j, ci->base - n + j);
          else setnilvalue(ra + j);
        }
        vmbreak;
      }
      // ---- fused pairs: the first instruction's common case, then the second one's handler; the
      // first one's own handler when its common case does not apply ----
#define fused_next(Y) vmgoto(L_##Y)
#define fused_OP_MOVE(X, Y) setobj(RA(i), RB(i)); fused_next(Y)
#define fused_OP_LOADK(X, Y) setobj(RA(i), KC(i)); fused_next(Y)
#define fused_OP_GETUPVAL(X, Y) getupval<kSwitching>(RA(i), lupvals(cl)[i->b]); fused_next(Y)
#define fused_VOP_GETTABLE_S(X, Y)                               \
  {                                                              \
    TValue* rb = RB(i);                                          \
    if (lx_likely(ttistable(rb))) {                              \
      const TValue* res = getstrh(hvalue(rb), KC(i), i->d);      \
      if (lx_likely(!ttisnil(res))) {                            \
        setobj(RA(i), res);                                      \
        fused_next(Y)                                            \
      }                                                          \
    }                                                            \
    goto L_##X;                                                  \
  }
#define fused_VOP_GETGLOBAL_S(X, Y)                              \
  {                                                              \
    const TValue* res = getstrh(cl->env, KC(i), i->d);           \
    if (lx_likely(!ttisnil(res))) {                              \
      setobj(RA(i), res);                                        \
      fused_next(Y)                                              \
    }                                                            \
    goto L_##X;                                                  \
  }
#define fused_arith(X, Y, op, rb, rc, numcheck)                  \
  {                                                              \
    const TValue* rb_ = (rb);                                    \
    const TValue* rc_ = (rc);                                    \
    if (lx_unlikely(!(numcheck))) goto L_##X;                    \
    double nb = nvalue(rb_), nc = nvalue(rc_);                   \
    setnvalue(RA(i), op);                                        \
    fused_next(Y)                                                \
  }
#define fused_VOP_ADD_RR(X, Y) fused_arith(X, Y, nb + nc, RB(i), RC(i), ttisnumber(rb_) && ttisnumber(rc_))
#define fused_VOP_SUB_RR(X, Y) fused_arith(X, Y, nb - nc, RB(i), RC(i), ttisnumber(rb_) && ttisnumber(rc_))
#define fused_VOP_MUL_RR(X, Y) fused_arith(X, Y, nb * nc, RB(i), RC(i), ttisnumber(rb_) && ttisnumber(rc_))
#define fused_VOP_SUB_RN(X, Y) fused_arith(X, Y, nb - nc, RB(i), KC(i), ttisnumber(rb_))
#define fused_VOP_SETTABLE_R(X, Y)                                                       \
  {                                                                                      \
    StkId ra = RA(i);                                                                    \
    TValue* rb = RB(i);                                                                  \
    if (lx_likely(ttistable(ra) && ttisnumber(rb))) {                                    \
      Table* h = hvalue(ra);                                                             \
      double n = nvalue(rb);                                                             \
      int ki = truncint(n);                                                              \
      if (double(ki) == n && unsigned(ki) - 1u < unsigned(h->sizearray)) {               \
        TValue* slot = &h->array[ki - 1];                                                \
        if (lx_likely(!ttisnil(slot)) || fasttm(L, h->metatable, TM_NEWINDEX) == nullptr) { \
          TValue* rc = RKC(i);                                                           \
          setobj(slot, rc);                                                              \
          lx_barriert(L, h, rc);                                                         \
          fused_next(Y)                                                                  \
        }                                                                                \
      }                                                                                  \
    }                                                                                    \
    goto L_##X;                                                                          \
  }
#define VM_FUSED_HANDLER(X, Y) vmcase(VOPF_##X##_##Y) fused_##X(X, Y)
      LX_FUSED_PAIRS(VM_FUSED_HANDLER)
#undef VM_FUSED_HANDLER
#undef fused_VOP_SETTABLE_R
#undef fused_VOP_SUB_RN
#undef fused_VOP_MUL_RR
#undef fused_VOP_SUB_RR
#undef fused_VOP_ADD_RR
#undef fused_arith
#undef fused_VOP_GETGLOBAL_S
#undef fused_VOP_GETTABLE_S
#undef fused_OP_GETUPVAL
#undef fused_OP_LOADK
#undef fused_OP_MOVE
#undef fused_next
hooked:  // a hook is set: the line and count hooks run here, then the instruction
  {
    lu_byte mask = L->hookmask;
    if ((mask & (LUA_MASKLINE | LUA_MASKCOUNT)) && (--L->hookcount == 0 || (mask & LUA_MASKLINE))) {
      traceexec(L, pc);
      if (L->status == LUA_YIELD) { // the hook yielded
        L->savedpc = pc - 1;
        goto yielded;
      }
      base = L->base;
    }
    disp = vmdisp(L);
    // calls and returns take the paths that mind the hooks only while a call or return hook is set
    goto* ((L->hookmask & (LUA_MASKCALL | LUA_MASKRET)) ? hookedtab : counttab)[i->op];
  }
hookedcounted: // from the dispatch, which took the count that the hook path takes again
  ++vmcount(L);
  goto hooked;
countout: // the dispatch brought the count to zero: with a hook set, the hook path counts the
          // instruction again (and runs the count hook if one is set); with none, the count wraps
  if (L->hookmask != 0) {
    ++vmcount(L);
    goto hooked;
  }
  goto* disp[i->op];
yielded: // L yielded: out of the loop, or back to the resumer that this loop runs L for
  if (!kSwitching || L == entry) return;
coreturned: { // (or the function L was resumed with returned)
    L = switchedout(L);
    goto reentry;
  }
#undef i
}

// The innermost coroutine that the switching loop entered for entry runs (or entry).
static lua_State* switchedthread(lua_State* entry) {
  while (entry->switchedto != nullptr) entry = entry->switchedto;
  return entry;
}

// The switching loop, from the plain loop's first switch (L resumes co) to the end of the frames
// that the plain loop ran for L. An error in a coroutine the loop runs ends it, as lua_resume would;
// its resumer then goes on, or meets the error in its turn.
static void execswitched(lua_State* L, lua_State* co, int narg, ResumeKind kind) {
  lua_State* const entry = L;
  bool raise = false; // the error on top of L is to be raised in L (a coroutine.wrap function's)
  for (;;) {
    int status;
    try {
      if (raise) lx_wraperror(L);
      if (co != nullptr) {
        L = switchtoyield(L, co, narg, kind);
        co = nullptr;
      }
      execloop<true>(L, entry);
      return;
    } catch (const LxError& e) {
      if (entry->switchedto == nullptr) throw;
      status = e.status;
    } catch (const std::bad_alloc&) {
      if (entry->switchedto == nullptr) throw;
      status = LUA_ERRMEM;
    } catch (...) {
      // an exception of the host: every coroutine the loop runs for a resumer ends as lua_resume
      // ends it, and the exception passes
      while (entry->switchedto != nullptr) {
        lua_State* t = switchedthread(entry);
        t->nprotected--;
        lx_endbyhost(t);
        switchback(t);
      }
      throw;
    }
    lua_State* t = switchedthread(entry);
    raise = t->resumekind != ResumeKind::resume;
    L = switchederror(t, status);
  }
}

void lx_execute(lua_State* L, int nexeccalls) {
  if (nexeccalls > 0) (L->ci - (nexeccalls - 1))->loopexit = true;
  execloop<false>(L, L);
}

}  // namespace Lx
