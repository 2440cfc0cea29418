// The virtual machine: instruction dispatch, arithmetic, comparison, indexing and concatenation.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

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

static void traceexec(lua_State* L, const Instruction* pc) {
  lu_byte mask = L->hookmask;
  const Instruction* oldpc = L->savedpc;
  L->savedpc = pc;
  if ((mask & LUA_MASKCOUNT) && L->hookcount == 0) {
    L->hookcount = L->basehookcount;
    lx_callhook(L, LUA_HOOKCOUNT, -1);
  }
  if (mask & LUA_MASKLINE) {
    Proto* p = ci_func(L->ci)->p;
    int npc = int(pc - p->code) - 1;
    int newline = p->lineinfo ? p->lineinfo[npc] : 0;
    int oldnpc = int(oldpc - p->code) - 1;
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
      char* buffer = lx_openspace(L, tl);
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
      setsvalue(top - n, lx_newlstr(L, buffer, tl));
    }
    total -= n - 1;
    last -= n - 1;
  } while (total > 1);
}

static inline double nummod(double a, double b) { return a - std::floor(a / b) * b; }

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

// ---- the interpreter loop ----
#if defined(__GNUC__)
#define lx_likely(x) __builtin_expect(!!(x), 1)
#define lx_unlikely(x) __builtin_expect(!!(x), 0)
#else
#define lx_likely(x) (x)
#define lx_unlikely(x) (x)
#endif
#define RA(i) (base + ins_a(i))
#define RB(i) (base + ins_b(i))
#define RC(i) (base + ins_c(i))
#define RKB(i) (lx_isk(ins_b(i)) ? k + lx_indexk(ins_b(i)) : base + ins_b(i))
#define RKC(i) (lx_isk(ins_c(i)) ? k + lx_indexk(ins_c(i)) : base + ins_c(i))
#define KBx(i) (k + ins_bx(i))
#define dojump(pc, n) ((pc) += (n))
#define Protect(x) \
  {                \
    L->savedpc = pc; \
    {x;}           \
    base = L->base; \
  }

#define arith_op(op, tm)                                        \
  {                                                             \
    TValue* rb = RKB(i);                                        \
    TValue* rc = RKC(i);                                        \
    if (lx_likely(ttisnumber(rb) && ttisnumber(rc))) {          \
      double nb = nvalue(rb), nc = nvalue(rc);                  \
      setnvalue(ra, op);                                        \
    } else {                                                    \
      Protect(lx_arith(L, ra, rb, rc, tm));                     \
    }                                                           \
  }

// Dispatch: with GNU C a table of label addresses (each handler jumps straight to the next one),
// otherwise a switch.
#if defined(__GNUC__)
#define LX_JUMPTABLE 1
#else
#define LX_JUMPTABLE 0
#endif

// The fetch counts down the count hook and leaves for the shared hook path (out of line) when a line
// hook is set or the count hook's turn has come, so that every handler ends in a fetch and a jump
// of its own.
#define vmfetch()                                                    \
  {                                                                  \
    i = *pc++;                                                       \
    if (lx_unlikely(L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT)) &&   \
        (--L->hookcount == 0 || (L->hookmask & LUA_MASKLINE)))       \
      goto hooked;                                                   \
    ra = RA(i);                                                      \
  }

#if LX_JUMPTABLE
#define vmdispatch(o) goto* disptab[o];
#define vmcase(l) L_##l:
#define vmbreak   \
  {               \
    vmfetch();    \
    vmdispatch(ins_op(i)); \
  }
#else
#define vmdispatch(o) switch (o)
#define vmcase(l) case l:
#define vmbreak continue
#endif

void lx_execute(lua_State* L, int nexeccalls) {
  Closure* cl;
  StkId base;
  TValue* k;
  const Instruction* pc;
reentry:
  pc = L->savedpc;
  cl = clvalue(L->ci->func);
  base = L->base;
  k = cl->p->k;
#if LX_JUMPTABLE
  static const void* const disptab[LX_NUM_OPCODES] = {
      &&L_OP_MOVE,     &&L_OP_LOADK,    &&L_OP_LOADBOOL, &&L_OP_LOADNIL,  &&L_OP_GETUPVAL, &&L_OP_GETGLOBAL,
      &&L_OP_GETTABLE, &&L_OP_SETGLOBAL, &&L_OP_SETUPVAL, &&L_OP_SETTABLE, &&L_OP_NEWTABLE, &&L_OP_SELF,
      &&L_OP_ADD,      &&L_OP_SUB,      &&L_OP_MUL,      &&L_OP_DIV,      &&L_OP_MOD,      &&L_OP_POW,
      &&L_OP_UNM,      &&L_OP_NOT,      &&L_OP_LEN,      &&L_OP_CONCAT,   &&L_OP_JMP,      &&L_OP_EQ,
      &&L_OP_LT,       &&L_OP_LE,       &&L_OP_TEST,     &&L_OP_TESTSET,  &&L_OP_CALL,     &&L_OP_TAILCALL,
      &&L_OP_RETURN,   &&L_OP_FORLOOP,  &&L_OP_FORPREP,  &&L_OP_TFORLOOP, &&L_OP_SETLIST,  &&L_OP_CLOSE,
      &&L_OP_CLOSURE,  &&L_OP_VARARG};
#endif
  Instruction i;
  StkId ra;
  for (;;) {
    vmfetch();
  dispatch:
    vmdispatch(ins_op(i)) {
      vmcase(OP_MOVE) setobj(ra, RB(i)); vmbreak;
      vmcase(OP_LOADK) setobj(ra, KBx(i)); vmbreak;
      vmcase(OP_LOADBOOL)
        setbvalue(ra, ins_b(i));
        if (ins_c(i)) pc++;
        vmbreak;
      vmcase(OP_LOADNIL) {
        TValue* rb = RB(i);
        do {
          setnilvalue(rb--);
        } while (rb >= ra);
        vmbreak;
      }
      vmcase(OP_GETUPVAL) setobj(ra, lupvals(cl)[ins_b(i)]->v); vmbreak;
      vmcase(OP_GETGLOBAL) {
        TValue* rb = KBx(i);
        Table* h = cl->env;
        const TValue* res = lx_getstr(h, rawtsvalue(rb));
        if (!ttisnil(res) || fasttm(L, h->metatable, TM_INDEX) == nullptr) {
          setobj(ra, res);
        } else {
          TValue g;
          sethvalue(&g, h);
          Protect(lx_gettable(L, &g, rb, ra));
        }
        vmbreak;
      }
      vmcase(OP_GETTABLE) {
        TValue* rb = RB(i);
        TValue* rc = RKC(i);
        if (ttistable(rb)) {
          Table* h = hvalue(rb);
          const TValue* res;
          if (ttisnumber(rc)) {
            double n = nvalue(rc);
            if (n >= 1.0 && n <= double(h->sizearray) && double(int(n)) == n) res = &h->array[int(n) - 1];
            else if (n >= double(INT32_MIN) && n <= double(INT32_MAX) && double(int(n)) == n)
              res = lx_getinthash(h, int(n)); // a whole number outside the array part
            else res = lx_get(h, rc);
          } else if (ttisstring(rc)) {
            res = lx_getstr(h, rawtsvalue(rc));
          } else {
            res = lx_get(h, rc);
          }
          if (!ttisnil(res) || fasttm(L, h->metatable, TM_INDEX) == nullptr) {
            setobj(ra, res);
            vmbreak;
          }
        }
        Protect(lx_gettable(L, rb, rc, ra));
        vmbreak;
      }
      vmcase(OP_SETGLOBAL) {
        TValue g;
        sethvalue(&g, cl->env);
        Protect(lx_settable(L, &g, KBx(i), ra));
        vmbreak;
      }
      vmcase(OP_SETUPVAL) {
        UpVal* uv = lupvals(cl)[ins_b(i)];
        setobj(uv->v, ra);
        lx_barrier(L, uv, ra);
        vmbreak;
      }
      vmcase(OP_SETTABLE) {
        TValue* rb = RKB(i);
        TValue* rc = RKC(i);
        if (ttistable(ra) && ttisstring(rb)) {
          Table* h = hvalue(ra);
          TValue* slot = const_cast<TValue*>(lx_getstr(h, rawtsvalue(rb)));
          if (!ttisnil(slot)) { // existing key: no metamethod is involved
            setobj(slot, rc);
            lx_barriert(L, h, rc);
            vmbreak;
          }
          if (fasttm(L, h->metatable, TM_NEWINDEX) == nullptr) {
            // a new key in a table without __newindex (what lx_settable does)
            if (slot == &lx_nilobject) Protect(slot = lx_setstr(L, h, rawtsvalue(rb)));
            h->flags = 0;
            setobj(slot, rc);
            lx_barriert(L, h, rc);
            vmbreak;
          }
        } else if (ttistable(ra) && ttisnumber(rb)) {
          Table* h = hvalue(ra);
          double n = nvalue(rb);
          if (n >= double(INT32_MIN) && n <= double(INT32_MAX) && double(int(n)) == n) {
            // a whole number: its slot in the array or the hash part; an existing key involves no
            // metamethod
            TValue* slot = const_cast<TValue*>(lx_getint(h, int(n)));
            if (!ttisnil(slot)) {
              setobj(slot, rc);
              lx_barriert(L, h, rc);
              vmbreak;
            }
            if (fasttm(L, h->metatable, TM_NEWINDEX) == nullptr) {
              // a new key in a table without __newindex (what lx_settable does)
              // (lx_set keeps the key as written: a minus zero stays one)
              if (slot == &lx_nilobject) Protect(slot = lx_set(L, h, rb));
              h->flags = 0;
              setobj(slot, rc);
              lx_barriert(L, h, rc);
              vmbreak;
            }
          }
        }
        Protect(lx_settable(L, ra, rb, rc));
        vmbreak;
      }
      vmcase(OP_NEWTABLE) {
        int b = ins_b(i), c = ins_c(i);
        L->savedpc = pc; // a size past the limits raises an error here
        sethvalue(ra, lx_newtable(L, lx_fb2int(b), lx_fb2int(c)));
        Protect(lx_checkgc(L));
        vmbreak;
      }
      vmcase(OP_SELF) {
        StkId rb = RB(i);
        TValue* rc = RKC(i);
        if (ttistable(rb) && ttisstring(rc)) {
          Table* h = hvalue(rb);
          const TValue* res = lx_getstr(h, rawtsvalue(rc));
          const TValue* tm = nullptr;
          if (ttisnil(res) && (tm = fasttm(L, h->metatable, TM_INDEX)) != nullptr && ttistable(tm)) {
            Table* h2 = hvalue(tm); // the usual class table
            const TValue* res2 = lx_getstr(h2, rawtsvalue(rc));
            if (!ttisnil(res2) || fasttm(L, h2->metatable, TM_INDEX) == nullptr) {
              setobj(ra + 1, rb);
              setobj(ra, res2);
              vmbreak;
            }
          } else if (!ttisnil(res) || tm == nullptr) {
            setobj(ra + 1, rb);
            setobj(ra, res);
            vmbreak;
          }
        }
        setobj(ra + 1, rb);
        Protect(lx_gettable(L, rb, rc, ra));
        vmbreak;
      }
      vmcase(OP_ADD) arith_op(nb + nc, TM_ADD); vmbreak;
      vmcase(OP_SUB) arith_op(nb - nc, TM_SUB); vmbreak;
      vmcase(OP_MUL) arith_op(nb * nc, TM_MUL); vmbreak;
      vmcase(OP_DIV) arith_op(nb / nc, TM_DIV); vmbreak;
      vmcase(OP_MOD) arith_op(nummod(nb, nc), TM_MOD); vmbreak;
      vmcase(OP_POW) arith_op(std::pow(nb, nc), TM_POW); vmbreak;
      vmcase(OP_UNM) {
        TValue* rb = RB(i);
        if (ttisnumber(rb)) {
          setnvalue(ra, -nvalue(rb));
        } else {
          Protect(lx_arith(L, ra, rb, rb, TM_UNM));
        }
        vmbreak;
      }
      vmcase(OP_NOT) {
        int res = l_isfalse(RB(i));
        setbvalue(ra, res);
        vmbreak;
      }
      vmcase(OP_LEN) {
        const TValue* rb = RB(i);
        if (ttistable(rb)) setnvalue(ra, double(lx_getn(hvalue(rb))));
        else if (ttisstring(rb)) setnvalue(ra, double(rawtsvalue(rb)->len));
        else Protect(lx_objlen(L, ra, rb));
        vmbreak;
      }
      vmcase(OP_CONCAT) {
        int b = ins_b(i), c = ins_c(i);
        Protect(lx_concat(L, c - b + 1, c); lx_checkgc(L));
        setobj(RA(i), base + b);
        vmbreak;
      }
      vmcase(OP_JMP) dojump(pc, ins_sbx(i)); vmbreak;
      vmcase(OP_EQ) {
        TValue* rb = RKB(i);
        TValue* rc = RKC(i);
        if (rb->tt == rc->tt && rb->tt == LUA_TNUMBER) {
          if ((nvalue(rb) == nvalue(rc)) == (ins_a(i) != 0)) dojump(pc, ins_sbx(*pc));
        } else {
          Protect(if (lx_equalobj(L, rb, rc) == ins_a(i)) dojump(pc, ins_sbx(*pc)));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_LT) {
        TValue* rb = RKB(i);
        TValue* rc = RKC(i);
        if (lx_likely(ttisnumber(rb) && ttisnumber(rc))) {
          if ((nvalue(rb) < nvalue(rc)) == (ins_a(i) != 0)) dojump(pc, ins_sbx(*pc));
        } else {
          Protect(if (lx_lessthan(L, rb, rc) == ins_a(i)) dojump(pc, ins_sbx(*pc)));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_LE) {
        TValue* rb = RKB(i);
        TValue* rc = RKC(i);
        if (lx_likely(ttisnumber(rb) && ttisnumber(rc))) {
          if ((nvalue(rb) <= nvalue(rc)) == (ins_a(i) != 0)) dojump(pc, ins_sbx(*pc));
        } else {
          Protect(if (lessequal(L, rb, rc) == ins_a(i)) dojump(pc, ins_sbx(*pc)));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_TEST)
        if (l_isfalse(ra) != ins_c(i)) dojump(pc, ins_sbx(*pc));
        pc++;
        vmbreak;
      vmcase(OP_TESTSET) {
        TValue* rb = RB(i);
        if (l_isfalse(rb) != ins_c(i)) {
          setobj(ra, rb);
          dojump(pc, ins_sbx(*pc));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_CALL) {
        int b = ins_b(i);
        int nresults = ins_c(i) - 1;
        StkId top = (b != 0) ? ra + b : L->top; // (b == 0: the previous instruction set top)
        L->top = top;
        if (ttisfunction(ra) && !clvalue(ra)->isC && !(L->hookmask & LUA_MASKCALL) && L->ci != L->end_ci) {
          // a Lua function with fixed parameters: enter it here (what lx_precall does), with the
          // new frame's closure, base, constants and code kept in the loop's locals
          Closure* ncl = clvalue(ra);
          Proto* p = ncl->p;
          if (!p->is_vararg && L->stack_last - top > p->maxstacksize) {
            L->ci->savedpc = pc;
            CallInfo* ci = ++L->ci;
            StkId nbase = ra + 1;
            if (top > nbase + p->numparams) top = nbase + p->numparams;
            StkId ftop = nbase + p->maxstacksize;
            ci->func = ra;
            L->base = ci->base = nbase;
            ci->top = ftop;
            ci->tailcalls = 0;
            ci->nresults = nresults;
            for (; top < ftop; top++) setnilvalue(top);
            L->top = ftop;
            nexeccalls++;
            cl = ncl;
            base = nbase;
            k = p->k;
            pc = p->code;
            L->savedpc = pc;
            vmbreak;
          }
        }
        if (ttisfunction(ra) && clvalue(ra)->isC && !(L->hookmask & LUA_MASKCALL) && L->ci != L->end_ci &&
            L->stack_last - top > LUA_MINSTACK) {
          // a C function: call it here (what lx_precall and lx_poscall do)
          L->savedpc = L->ci->savedpc = pc;
          CallInfo* ci = ++L->ci;
          ci->func = ra;
          L->base = ci->base = ra + 1;
          ci->top = top + LUA_MINSTACK;
          ci->nresults = nresults;
          ci->tailcalls = 0;
          int n = clvalue(ra)->f(L);
          if (n < 0) return; // yield
          if (L->hookmask & LUA_MASKRET) lx_poscall(L, L->top - n); // the function set a return hook
          else lx_poscallplain(L, L->top - n);
          if (nresults >= 0) L->top = L->ci->top;
          base = L->base;
          vmbreak;
        }
        L->savedpc = pc;
        switch (lx_precall(L, ra, nresults)) {
          case PCRLUA: nexeccalls++; goto reentry;
          case PCRC:
            if (nresults >= 0) L->top = L->ci->top;
            base = L->base;
            vmbreak;
          default: return; // yield
        }
      }
      vmcase(OP_TAILCALL) {
        int b = ins_b(i);
        if (b != 0) L->top = ra + b;
        L->savedpc = pc;
        if (ttisfunction(ra) && !clvalue(ra)->isC && !(L->hookmask & LUA_MASKCALL)) {
          // a Lua function with fixed parameters: it takes the place of this frame here
          Closure* ncl = clvalue(ra);
          Proto* p = ncl->p;
          if (!p->is_vararg && L->stack_last - L->top > p->maxstacksize) {
            CallInfo* ci = L->ci;
            if (L->openupval && static_cast<UpVal*>(L->openupval)->v >= base) lx_close(L, base);
            StkId func = ci->func;
            StkId top = func;
            for (StkId from = ra; from < L->top; from++) setobj(top++, from);
            StkId nbase = func + 1;
            if (top > nbase + p->numparams) top = nbase + p->numparams;
            StkId ftop = nbase + p->maxstacksize;
            for (; top < ftop; top++) setnilvalue(top);
            L->base = ci->base = nbase;
            L->top = ci->top = ftop;
            ci->tailcalls++;
            cl = ncl;
            base = nbase;
            k = p->k;
            pc = ci->savedpc = L->savedpc = p->code;
            vmbreak;
          }
        }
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
          case PCRC: base = L->base; vmbreak;
          default: return;
        }
      }
      vmcase(OP_RETURN) {
        int b = ins_b(i);
        StkId top = (b != 0) ? ra + b - 1 : L->top;
        if (L->openupval && static_cast<UpVal*>(L->openupval)->v >= base) lx_close(L, base);
        if (L->hookmask & LUA_MASKRET) {
          L->top = top;
          L->savedpc = pc;
          b = lx_poscall(L, ra);
          if (--nexeccalls == 0) return;
          if (b) L->top = L->ci->top;
          goto reentry;
        }
        // what lx_poscall does, without the hooks; then straight on in the caller's frame
        CallInfo* ci = L->ci--;
        CallInfo* caller = ci - 1;
        int wanted = ci->nresults;
        StkId res = lx_moveresults(ci->func, ra, top, wanted);
        base = L->base = caller->base;
        pc = L->savedpc = caller->savedpc;
        if (--nexeccalls == 0) {
          L->top = res;
          return;
        }
        L->top = (wanted != LUA_MULTRET) ? caller->top : res;
        cl = clvalue(caller->func);
        k = cl->p->k;
        vmbreak;
      }
      vmcase(OP_FORLOOP) {
        double step = nvalue(ra + 2);
        double idx = nvalue(ra) + step;
        double limit = nvalue(ra + 1);
        if (0 < step ? idx <= limit : limit <= idx) {
          dojump(pc, ins_sbx(i));
          setnvalue(ra, idx);
          setnvalue(ra + 3, idx);
        }
        vmbreak;
      }
      vmcase(OP_FORPREP) {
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
        dojump(pc, ins_sbx(i));
        vmbreak;
      }
      vmcase(OP_TFORLOOP) {
        StkId cb = ra + 3; // call base
        setobj(cb + 2, ra + 2);
        setobj(cb + 1, ra + 1);
        setobj(cb, ra);
        L->top = cb + 3;
        Protect(lx_call(L, cb, ins_c(i)));
        L->top = L->ci->top;
        cb = RA(i) + 3;
        if (!ttisnil(cb)) {
          setobj(cb - 1, cb);
          dojump(pc, ins_sbx(*pc));
        }
        pc++;
        vmbreak;
      }
      vmcase(OP_SETLIST) {
        int n = ins_b(i);
        int c = ins_c(i);
        if (n == 0) {
          n = int(L->top - ra) - 1;
          L->top = L->ci->top;
        }
        if (c == 0) c = int(*pc++);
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
      vmcase(OP_CLOSE) lx_close(L, ra); vmbreak;
      vmcase(OP_CLOSURE) {
        Proto* p = cl->p->p[ins_bx(i)];
        int nup = p->nups;
        Closure* ncl = lx_newLclosure(L, nup, cl->env);
        ncl->p = p;
        for (int j = 0; j < nup; j++, pc++) {
          if (ins_op(*pc) == OP_GETUPVAL) lupvals(ncl)[j] = lupvals(cl)[ins_b(*pc)];
          else lupvals(ncl)[j] = lx_findupval(L, base + ins_b(*pc));
        }
        setclvalue(ra, ncl);
        Protect(lx_checkgc(L));
        vmbreak;
      }
      vmcase(OP_VARARG) {
        int b = ins_b(i) - 1;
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
    }
  }
hooked:  // a line hook, or the count hook's turn: run it, then the instruction
  traceexec(L, pc);
  if (L->status == LUA_YIELD) { // the hook yielded
    L->savedpc = pc - 1;
    return;
  }
  base = L->base;
  ra = RA(i);
  goto dispatch;
}

}  // namespace Lx
