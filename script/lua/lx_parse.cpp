// The parser: reads a text chunk and builds its function prototypes through the code generator.
#include <climits>
#include <new>

#include "lx_code.h"
#include "lx_gc.h"

namespace Lx {

namespace {

// Lies between the multiplicative priorities (7) and the left priority of power (10), so -a^b
// reads as -(a^b) while -a*b reads as (-a)*b.
constexpr int kUnaryPriority = 8;

// subExpr takes an operator only while its left priority exceeds the current limit, then parses
// the right operand with the right priority as the new limit. Equal values group to the left: in a
// - b - c the inner call has limit 6, refuses the second minus (6 > 6 fails), and yields (a - b) -
// c. A smaller right value groups to the right: in a ^ b ^ c the inner limit is 9 and 10 > 9
// holds.
struct Priority {
  lu_byte left;
  lu_byte right;
};
// Binary operator priorities, in BinOpr order. Power and concatenation are right associative.
const Priority priorities[] = {
  {6, 6}, {6, 6}, {7, 7}, {7, 7}, {7, 7},  // + - * / %
  {10, 9}, {5, 4},                         // ^ ..
  {3, 3}, {3, 3},                          // ~= ==
  {3, 3}, {3, 3}, {3, 3}, {3, 3},          // < <= > >=
  {2, 2}, {1, 1}                           // and or
};

// The left-hand sides of a multiple assignment, linked from the last one.
struct AssignTarget {
  AssignTarget* prev;
  ExpDesc v;
};

// The state of a table constructor.
struct Constructor {
  // The item stays here unstored until the next one starts, because only the last item may expand
  // to several values. VVOID means that no item is pending.
  ExpDesc v;       // last list item read
  ExpDesc* t;      // the table
  int nh = 0;      // record items
  int na = 0;      // list items
  int tostore = 0; // list items not yet stored
};

UnOpr unaryOperator(int token) {
  switch (token) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    case '#': return OPR_LEN;
    default: return OPR_NOUNOPR;
  }
}

BinOpr binaryOperator(int token) {
  switch (token) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MUL;
    case '/': return OPR_DIV;
    case '%': return OPR_MOD;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
  }
}

// Tells whether the current token ends a block, without consuming it. The caller of chunk() must
// check that it is the terminator it wants.
bool blockFollows(int token) {
  switch (token) {
    case TK_ELSE:
    case TK_ELSEIF:
    case TK_END:
    case TK_UNTIL:
    case TK_EOS:
      return true;
    default:
      return false;
  }
}

// Copies the vector and leaves it intact, so the source still lists its objects afterwards. The
// bytes are copied with memcpy, so T must be trivially copyable. An empty vector gives size 0 and
// copies nothing.
template <class T> void moveIntoProto(lua_State* L, T*& dst, int& size, const std::vector<T>& src) {
  int n = int(src.size());
  dst = lx_newvector<T>(L, n);
  size = n;
  if (n > 0) memcpy(dst, src.data(), sizeof(T) * size_t(n));
}

// The parser is the load's root for the collector: the functions being compiled (their
// prototypes, constants, nested prototypes and names), the lexer's strings and the source.
class Parser : private LoadRoot {
public:
  Parser(lua_State* L, LxStream* z, TString* source) : LoadRoot(L), L(L), ls(L, z, source) { ls.start(); }

  Proto* mainFunction() {
    FuncState fs;
    openFunction(&fs);
    fs.f->is_vararg = VARARG_ISVARARG;  // the main function takes any arguments
    // Loads the first token. The parsing methods expect ls.t to hold the token they start on, and
    // leave it on the first one they did not consume.
    ls.next();
    chunk();
    // chunk() stops at any block terminator, so a stray 'end' or 'until' at the outer level is
    // rejected here.
    check(TK_EOS);
    closeFunction();
    // The prototype has left the ls.fs chain by now, so mark() no longer reaches it. The caller
    // has to anchor it before the collector can run.
    return fs.f;
  }

private:
  lua_State* L;
  Lexer ls;

  FuncState* fs() { return ls.fs; }

  // Walks from the innermost open function outwards through prev. The vectors are marked
  // separately from the prototype because closeFunction copies them into it only at the end.
  void mark(global_State* g) override {
    lx_markobject(g, ls.source);
    for (TString* s : ls.strings) lx_markobject(g, s);
    for (FuncState* f = ls.fs; f != nullptr; f = f->prev) {
      lx_markobject(g, f->f);
      for (const TValue& v : f->k) lx_markvalue(g, &v);
      for (Proto* p : f->p) lx_markobject(g, p);
      for (const LocVar& v : f->locvars)
        if (v.varname) lx_markobject(g, v.varname);
      for (TString* s : f->upvalnames)
        if (s) lx_markobject(g, s);
    }
  }

  // ---- helpers ----

  [[noreturn]] void errorExpected(int token) {
    std::string what = ls.tokenName(token);
    ls.syntaxError(lx_pushfstring(L, "'%s' expected", what.c_str()));
  }

  [[noreturn]] void errorLimit(FuncState* f, int limit, const char* what) {
    // A linedefined of 0 identifies the main function; body() sets the real line for the others.
    const char* msg = (f->f->linedefined == 0)
        ? lx_pushfstring(L, "main function has more than %d %s", limit, what)
        : lx_pushfstring(L, "function at line %d has more than %d %s", f->f->linedefined, limit, what);
    ls.error(msg, 0);
  }

  // v is the count that would be reached, so a value equal to the limit still passes.
  void checkLimit(FuncState* f, int v, int limit, const char* what) {
    if (v > limit) errorLimit(f, limit, what);
  }

  bool testNext(int c) {
    if (ls.t.token != c) return false;
    ls.next();
    return true;
  }

  void check(int c) {
    if (ls.t.token != c) errorExpected(c);
  }

  void checkNext(int c) {
    check(c);
    ls.next();
  }

  void checkCondition(bool c, const char* msg) {
    if (!c) ls.syntaxError(msg);
  }

  void checkMatch(int what, int who, int where) {
    if (testNext(what)) return;
    if (where == ls.linenumber) errorExpected(what);
    std::string a = ls.tokenName(what), b = ls.tokenName(who);
    ls.syntaxError(lx_pushfstring(L, "'%s' expected (to close '%s' at line %d)", a.c_str(), b.c_str(), where));
  }

  TString* checkName() {
    check(TK_NAME);
    // Must be taken before ls.next(), which replaces the current token.
    TString* ts = ls.t.ts;
    ls.next();
    return ts;
  }

  void codeString(ExpDesc* e, TString* s) { initExp(e, VK, codeStringK(fs(), s)); }

  void checkNameExp(ExpDesc* e) { codeString(e, checkName()); }

  // Bounds the recursion of chunk() and subExpr(), which consumes the native stack. An error skips
  // the matching leaveLevel(), so LevelGuard in lx_parse puts the count back.
  void enterLevel() {
    if (++L->nCcalls > LUAI_MAXCCALLS) ls.error("chunk has too many syntax levels", 0);
  }
  void leaveLevel() { L->nCcalls--; }

  // ---- locals and upvalues ----

  LocVar& localAt(FuncState* f, int i) { return f->locvars[f->actvar[i]]; }

  // Appends a debug record and returns its index, which newLocal keeps in actvar as an unsigned
  // short. The record outlives the scope of the variable; adjustLocals and removeLocals fill in
  // its range of instructions.
  int registerLocal(TString* name) {
    FuncState* f = fs();
    if (int(f->locvars.size()) >= SHRT_MAX) lx_runerror(L, "%s", "too many local variables");
    LocVar v;
    v.varname = name;
    v.startpc = 0;
    v.endpc = 0;
    f->locvars.push_back(v);
    return int(f->locvars.size()) - 1;
  }

  // Declares a local without making it visible: searchLocal looks only below nactvar, which
  // adjustLocals raises later. n counts the declarations still waiting, so with nactvar 2, 'local
  // a, b' uses n = 0 and 1 and fills actvar[2] and actvar[3].
  void newLocal(TString* name, int n) {
    FuncState* f = fs();
    checkLimit(f, f->nactvar + n + 1, LUAI_MAXVARS, "local variables");
    f->actvar[f->nactvar + n] = static_cast<unsigned short>(registerLocal(name));
  }

  void newLocalLiteral(const char* name, int n) { newLocal(ls.newString(name, strlen(name)), n); }

  // Activates the nvars oldest pending declarations and starts their debug range at the current
  // instruction. It reserves no registers; the caller must see that the values occupy them.
  void adjustLocals(int nvars) {
    FuncState* f = fs();
    f->nactvar += nvars;
    for (; nvars; nvars--) localAt(f, f->nactvar - nvars).startpc = f->pc;
  }

  // Ends the debug range of the locals from the newest down to tolevel. Their registers stay
  // reserved until freereg is lowered, as leaveBlock does.
  void removeLocals(int tolevel) {
    FuncState* f = fs();
    while (f->nactvar > tolevel) localAt(f, --f->nactvar).endpc = f->pc;
  }

  // Finds or adds an upvalue, identified by where it comes from and not by its name: a register of
  // the enclosing function (VLOCAL) or one of that function's own upvalues (VUPVAL). Two shadowing
  // locals with the same name thus get separate entries.
  int indexUpvalue(FuncState* f, TString* name, ExpDesc* v) {
    for (int i = 0; i < f->f->nups; i++) {
      if (f->upvalues[i].k == v->k && f->upvalues[i].info == v->info) return i;
    }
    checkLimit(f, f->f->nups + 1, LUAI_MAXUPVALUES, "upvalues");
    // Grows in step with nups, so that upvalnames[i] names upvalues[i].
    f->upvalnames.push_back(name);
    f->upvalues[f->f->nups].k = static_cast<lu_byte>(v->k);
    f->upvalues[f->f->nups].info = static_cast<lu_byte>(v->info);
    return f->f->nups++;
  }

  // Searches from the newest local, so an inner declaration hides an outer one of the same name.
  // Names are compared by pointer, which relies on equal names being the same TString.
  static int searchLocal(FuncState* f, TString* n) {
    for (int i = f->nactvar - 1; i >= 0; i--) {
      if (n == f->locvars[f->actvar[i]].varname) return i;
    }
    return -1;
  }

  // Flags the block that declared the local, so that leaving it emits OP_CLOSE. A block's nactvar
  // is the number of locals active on entry: one entered with 2 owns levels 2 and up, and level 1
  // belongs to a block further out.
  static void markUpvalue(FuncState* f, int level) {
    BlockScope* bl = f->bl;
    while (bl && bl->nactvar > level) bl = bl->previous;
    if (bl) bl->upval = true;
  }

  // Searches outwards through the enclosing functions and, on the way back, gives each function in
  // between an upvalue. If C is nested in B and B in A, and C uses a local in register 0 of A, B
  // records {VLOCAL, 0} as its upvalue 0 and C records {VUPVAL, 0}. A name found nowhere is global
  // and creates no upvalues. base is true only for the function that contains the reference.
  ExpKind findVariable(FuncState* f, TString* n, ExpDesc* var, bool base) {
    if (f == nullptr) {
      initExp(var, VGLOBAL, LX_NO_REG);
      return VGLOBAL;
    }
    int v = searchLocal(f, n);
    if (v >= 0) {
      initExp(var, VLOCAL, v);
      if (!base) markUpvalue(f, v);  // the local is used by an inner function
      return VLOCAL;
    }
    if (findVariable(f->prev, n, var, false) == VGLOBAL) return VGLOBAL;
    // Reads var as the enclosing function described it, so it has to run before var->k becomes
    // VUPVAL.
    var->info = indexUpvalue(f, n, var);
    var->k = VUPVAL;
    return VUPVAL;
  }

  void singleVariable(ExpDesc* var) {
    TString* name = checkName();
    // The name of a global goes into the constants of the function that uses it, whatever the
    // nesting depth.
    if (findVariable(fs(), name, var, true) == VGLOBAL) var->info = codeStringK(fs(), name);
  }

  // Makes nexps expressions, of which e is the last and still open, supply nvars values. For
  // 'local a, b, c = f()' extra is 2, then 3 with the call itself: the call is set to 3 results
  // and 2 more registers are reserved, as it already holds one. For 'local a, b, c = 1' two
  // registers are filled with nil. Surplus values remain in registers for the caller to drop.
  void adjustAssign(int nvars, int nexps, ExpDesc* e) {
    FuncState* f = fs();
    int extra = nvars - nexps;
    if (hasMultRet(e->k)) {
      extra++;  // the call itself
      // With surplus expressions the open one must deliver nothing: 1 variable and 3 expressions
      // give -2, then -1, hence 0.
      if (extra < 0) extra = 0;
      codeSetReturns(f, e, extra);
      if (extra > 1) codeReserveRegs(f, extra - 1);
    } else {
      if (e->k != VVOID) codeExp2NextReg(f, e);
      if (extra > 0) {
        int reg = f->freereg;
        codeReserveRegs(f, extra);
        codeNil(f, reg, extra);
      }
    }
  }

  // ---- blocks and functions ----

  void enterBlock(FuncState* f, BlockScope* bl, bool isbreakable) {
    bl->breaklist = LX_NO_JUMP;
    bl->isbreakable = isbreakable;
    // Recorded before the block declares anything; leaveBlock goes back to this level, so locals
    // activated before this call survive the block.
    bl->nactvar = static_cast<lu_byte>(f->nactvar);
    bl->upval = false;
    bl->previous = f->bl;
    f->bl = bl;
  }

  void leaveBlock(FuncState* f) {
    BlockScope* bl = f->bl;
    f->bl = bl->previous;
    removeLocals(bl->nactvar);
    // Breaks are patched to the point after this instruction and skip it, which is why breakStat
    // emits its own OP_CLOSE for the scopes it leaves.
    if (bl->upval) codeABC(f, OP_CLOSE, bl->nactvar, 0, 0);
    f->freereg = f->nactvar;
    codePatchToHere(f, bl->breaklist);
  }

  // Emits OP_CLOSURE in the enclosing function, followed by one instruction per upvalue that tells
  // where to capture it: OP_MOVE for a register of this function, OP_GETUPVAL for one of its
  // upvalues. Their number and order must match func->upvalues.
  void pushClosure(FuncState* func, ExpDesc* v) {
    FuncState* f = fs();
    if (int(f->p.size()) >= LX_MAXARG_Bx) lx_runerror(L, "%s", "constant table overflow");
    // From here mark() finds the finished child through its parent; closeFunction has already
    // taken it off the ls.fs chain.
    f->p.push_back(func->f);
    initExp(v, VRELOCABLE, codeABx(f, OP_CLOSURE, 0, int(f->p.size()) - 1));
    for (int i = 0; i < func->f->nups; i++) {
      OpCode o = (func->upvalues[i].k == VLOCAL) ? OP_MOVE : OP_GETUPVAL;
      codeABC(f, o, 0, func->upvalues[i].info, 0);
    }
  }

  void openFunction(FuncState* f) {
    Proto* p = lx_newproto(L);
    f->f = p;
    f->prev = ls.fs;
    f->ls = &ls;
    f->L = L;
    // Linked only once f->f and f->prev are set, since mark() follows both from ls.fs.
    ls.fs = f;
    p->source = ls.source;
    p->maxstacksize = 2;  // registers 0 and 1 are always valid
  }

  // Completes the innermost function and returns to the enclosing one. The final return is emitted
  // even after an explicit one, so execution cannot run off the end of the code.
  void closeFunction() {
    FuncState* f = fs();
    Proto* p = f->f;
    removeLocals(0);
    codeReturn(f, 0, 0);  // final return
    moveIntoProto(L, p->code, p->sizecode, f->code);
    moveIntoProto(L, p->lineinfo, p->sizelineinfo, f->lineinfo);
    moveIntoProto(L, p->k, p->sizek, f->k);
    moveIntoProto(L, p->p, p->sizep, f->p);
    moveIntoProto(L, p->locvars, p->sizelocvars, f->locvars);
    moveIntoProto(L, p->upvalues, p->sizeupvalues, f->upvalnames);
    // The memcpy in moveIntoProto stores object references without telling the collector, so the
    // prototype gets its barrier here, once everything is attached.
    lx_barrierproto(L, p);
    // Popped last: until now mark() needs this entry to reach the prototype and the objects in the
    // vectors.
    ls.fs = f->prev;
  }

  // ---- expressions ----

  void field(ExpDesc* v) {
    ExpDesc key;
    // The table so far must be in a register before the key is read. In a.b.c this loads a.b, and
    // v then describes the pending access to c.
    codeExp2AnyReg(fs(), v);
    ls.next();  // '.' or ':'
    checkNameExp(&key);
    codeIndexed(fs(), v, &key);
  }

  void index(ExpDesc* v) {
    ls.next();  // '['
    expr(v);
    codeExp2Val(fs(), v);
    checkNext(']');
  }

  void recordField(Constructor* cc) {
    FuncState* f = fs();
    int reg = f->freereg;
    ExpDesc key, val;
    if (ls.t.token == TK_NAME) {
      checkLimit(f, cc->nh, INT_MAX, "items in a constructor");
      checkNameExp(&key);
    } else {
      index(&key);
    }
    cc->nh++;
    checkNext('=');
    int rkkey = codeExp2RK(f, &key);
    expr(&val);
    int rkval = codeExp2RK(f, &val);
    codeABC(f, OP_SETTABLE, cc->t->info, rkkey, rkval);
    // Gives back the registers of key and value so that list items stay contiguous. In {1, x = 2,
    // 3} the 1 sits right above the table, the record works above it, and the 3 then lands
    // directly after the 1.
    f->freereg = reg;
  }

  // Called before each further item: the pending one is now known not to be the last, so it is cut
  // to one value and put in the next register. A full batch is written to the table at once, which
  // bounds the registers a long list needs.
  void closeListField(Constructor* cc) {
    FuncState* f = fs();
    if (cc->v.k == VVOID) return;
    codeExp2NextReg(f, &cc->v);
    cc->v.k = VVOID;
    if (cc->tostore == LX_FIELDS_PER_FLUSH) {
      codeSetList(f, cc->t->info, cc->na, cc->tostore);
      cc->tostore = 0;
    }
  }

  // Stores what is left after the closing brace. If the last item is a call or '...', all its
  // values are stored. If a record came last, as in {1, x = 2}, cc->v is already VVOID and only
  // the waiting registers are written.
  void lastListField(Constructor* cc) {
    FuncState* f = fs();
    if (cc->tostore == 0) return;
    if (hasMultRet(cc->v.k)) {
      codeSetMultRet(f, &cc->v);
      codeSetList(f, cc->t->info, cc->na, LUA_MULTRET);
      cc->na--;  // the open item is not counted
    } else {
      if (cc->v.k != VVOID) codeExp2NextReg(f, &cc->v);
      codeSetList(f, cc->t->info, cc->na, cc->tostore);
    }
  }

  void listField(Constructor* cc) {
    expr(&cc->v);
    checkLimit(fs(), cc->na, INT_MAX, "items in a constructor");
    cc->na++;
    cc->tostore++;
  }

  void constructor(ExpDesc* t) {
    FuncState* f = fs();
    int line = ls.linenumber;
    // Emitted with zero sizes, because the item counts are known only after the closing brace; pc
    // is kept to fill them in then.
    int pc = codeABC(f, OP_NEWTABLE, 0, 0, 0);
    Constructor cc;
    cc.t = t;
    initExp(t, VRELOCABLE, pc);
    initExp(&cc.v, VVOID, 0);
    codeExp2NextReg(f, t);
    checkNext('{');
    do {
      if (ls.t.token == '}') break;
      closeListField(&cc);
      switch (ls.t.token) {
        case TK_NAME:
          // A name may start either kind of item: {x = 1} is a record, {x} and {x + 1} are list
          // items. Only the token after it decides, and it must be peeked at so that the name is
          // still there for the chosen method.
          ls.lookAhead();
          if (ls.ahead.token != '=')
            listField(&cc);
          else
            recordField(&cc);
          break;
        case '[':
          recordField(&cc);
          break;
        default:
          listField(&cc);
          break;
      }
    } while (testNext(',') || testNext(';'));
    checkMatch('}', '{', line);
    lastListField(&cc);
    ins_setb(f->code[pc], lx_int2fb(unsigned(cc.na)));
    ins_setc(f->code[pc], lx_int2fb(unsigned(cc.nh)));
  }

  void parameterList() {
    FuncState* f = fs();
    Proto* p = f->f;
    int nparams = 0;
    p->is_vararg = 0;
    if (ls.t.token != ')') {
      do {
        switch (ls.t.token) {
          case TK_NAME:
            newLocal(checkName(), nparams++);
            break;
          case TK_DOTS:
            ls.next();
            newLocalLiteral("arg", nparams++);  // the 5.0-style 'arg' table
            p->is_vararg = VARARG_HASARG | VARARG_NEEDSARG;
            p->is_vararg |= VARARG_ISVARARG;
            break;
          default:
            ls.syntaxError("<name> or '...' expected");
        }
      } while (!p->is_vararg && testNext(','));
    }
    adjustLocals(nparams);
    // The hidden 'arg' local is not a declared parameter: (a, b, ...) has 3 active locals but
    // numparams 2.
    p->numparams = static_cast<lu_byte>(f->nactvar - (p->is_vararg & VARARG_HASARG));
    // Uses nactvar and not nparams, so that the 'self' activated by body() gets its register too.
    codeReserveRegs(f, f->nactvar);
  }

  // Compiles a function from its parameter list to its 'end' in a FuncState of its own, then
  // leaves the closure expression in e. closeFunction has to come before pushClosure, which emits
  // into whatever function is current.
  void body(ExpDesc* e, bool needself, int line) {
    FuncState nfs;
    openFunction(&nfs);
    nfs.f->linedefined = line;
    checkNext('(');
    if (needself) {
      // 'self' is activated before the parameter list is read, so it takes register 0 and the
      // declared parameters follow it.
      newLocalLiteral("self", 0);
      adjustLocals(1);
    }
    parameterList();
    checkNext(')');
    chunk();
    // Taken while 'end' is still the current token; consuming it could move the lexer to a later
    // line.
    nfs.f->lastlinedefined = ls.linenumber;
    checkMatch(TK_END, TK_FUNCTION, line);
    closeFunction();
    pushClosure(&nfs, e);
  }

  // Puts each expression but the last in consecutive registers and leaves the last one open in v,
  // so the caller can still choose how many values it yields. Returns the number of expressions,
  // at least 1.
  int expList(ExpDesc* v) {
    int n = 1;
    expr(v);
    while (testNext(',')) {
      codeExp2NextReg(fs(), v);
      expr(v);
      n++;
    }
    return n;
  }

  // Expects the function in register f->info with its arguments going directly above. With the
  // function in register 4 and arguments in 5 and 6, freereg is 7, nparams is 7 - 5 = 2 and the
  // call encodes 3. An open last argument encodes 0, meaning everything up to the top of the
  // stack.
  void functionArgs(ExpDesc* f) {
    FuncState* func = fs();
    ExpDesc args;
    int line = ls.linenumber;
    switch (ls.t.token) {
      case '(':
        // A parenthesis on a new line could continue the call or start another statement, so it is
        // refused instead of guessed.
        if (line != ls.lastline) ls.syntaxError("ambiguous syntax (function call x new statement)");
        ls.next();
        if (ls.t.token == ')') {
          args.k = VVOID;
        } else {
          expList(&args);
          codeSetMultRet(func, &args);
        }
        checkMatch(')', '(', line);
        break;
      case '{':
        constructor(&args);
        break;
      case TK_STRING:
        codeString(&args, ls.t.ts);
        ls.next();
        break;
      default:
        ls.syntaxError("function arguments expected");
    }
    int base = f->info;  // the function's register
    int nparams;
    if (hasMultRet(args.k)) {
      nparams = LUA_MULTRET;
    } else {
      if (args.k != VVOID) codeExp2NextReg(func, &args);
      nparams = func->freereg - (base + 1);
    }
    initExp(f, VCALL, codeABC(func, OP_CALL, base, nparams + 1, 2));
    codeFixLine(func, line);
    func->freereg = base + 1;  // the call leaves one result unless changed
  }

  void prefixExp(ExpDesc* v) {
    switch (ls.t.token) {
      case '(': {
        int line = ls.linenumber;
        ls.next();
        expr(v);
        checkMatch(')', '(', line);
        // Turns a call or '...' into a single value, so (f()) never expands. It also stops a
        // parenthesized variable from being an assignment target.
        codeDischargeVars(fs(), v);
        return;
      }
      case TK_NAME:
        singleVariable(v);
        return;
      default:
        ls.syntaxError("unexpected symbol");
    }
  }

  // Applies suffixes from left to right, each pass turning v into the prefix of the next one,
  // until a token that is no suffix appears.
  void primaryExp(ExpDesc* v) {
    FuncState* f = fs();
    prefixExp(v);
    for (;;) {
      switch (ls.t.token) {
        case '.':
          field(v);
          break;
        case '[': {
          ExpDesc key;
          codeExp2AnyReg(f, v);
          index(&key);
          codeIndexed(f, v, &key);
          break;
        }
        case ':': {
          ExpDesc key;
          ls.next();
          checkNameExp(&key);
          codeSelf(f, v, &key);
          functionArgs(v);
          break;
        }
        case '(':
        case TK_STRING:
        case '{':
          // The function needs the topmost register, since its arguments must follow it without a
          // gap.
          codeExp2NextReg(f, v);
          functionArgs(v);
          break;
        default:
          return;
      }
    }
  }

  // The one-token cases fall through to the shared ls.next() at the end. The cases that return
  // early have consumed their own tokens.
  void simpleExp(ExpDesc* v) {
    switch (ls.t.token) {
      case TK_NUMBER:
        initExp(v, VKNUM, 0);
        v->nval = ls.t.r;
        break;
      case TK_STRING:
        codeString(v, ls.t.ts);
        break;
      case TK_NIL:
        initExp(v, VNIL, 0);
        break;
      case TK_TRUE:
        initExp(v, VTRUE, 0);
        break;
      case TK_FALSE:
        initExp(v, VFALSE, 0);
        break;
      case TK_DOTS: {
        FuncState* f = fs();
        checkCondition(f->f->is_vararg != 0, "cannot use '...' outside a vararg function");
        f->f->is_vararg &= static_cast<lu_byte>(~VARARG_NEEDSARG);  // no 'arg' table needed
        initExp(v, VVARARG, codeABC(f, OP_VARARG, 0, 1, 0));
        break;
      }
      case '{':
        constructor(v);
        return;
      case TK_FUNCTION:
        ls.next();
        body(v, false, ls.linenumber);
        return;
      default:
        primaryExp(v);
        return;
    }
    ls.next();
  }

  // Parses an operand and then every operator whose left priority is above limit, and returns the
  // first operator it did not take. For 1 + 2 * 3 the outer call takes + (6 > 0) and parses the
  // right side with limit 6; there * (7 > 6) is taken too, so the product is built before the sum.
  BinOpr subExpr(ExpDesc* v, unsigned limit) {
    enterLevel();
    UnOpr uop = unaryOperator(ls.t.token);
    if (uop != OPR_NOUNOPR) {
      ls.next();
      subExpr(v, kUnaryPriority);
      codePrefix(fs(), uop, v);
    } else {
      simpleExp(v);
    }
    BinOpr op = binaryOperator(ls.t.token);
    while (op != OPR_NOBINOPR && priorities[op].left > limit) {
      ExpDesc v2;
      ls.next();
      // Must precede the right operand: 'and' and 'or' need their conditional jump before its
      // code, and other operators may need the left value in place first.
      codeInfix(fs(), op, v);
      BinOpr nextop = subExpr(&v2, priorities[op].right);
      codePosfix(fs(), op, v, &v2);
      op = nextop;
    }
    leaveLevel();
    return op;
  }

  // Limit 0 is below every left priority, so all binary operators are accepted.
  void expr(ExpDesc* v) { subExpr(v, 0); }

  // ---- statements ----

  void block() {
    FuncState* f = fs();
    BlockScope bl;
    enterBlock(f, &bl, false);
    chunk();
    leaveBlock(f);
  }

  // A local assigned in a multiple assignment may be the table or key of an earlier target:
  // those targets then use a copy taken before the assignment.
  void checkConflict(AssignTarget* lh, ExpDesc* v) {
    FuncState* f = fs();
    int extra = f->freereg;
    bool conflict = false;
    for (; lh; lh = lh->prev) {
      if (lh->v.k == VINDEXED) {
        if (lh->v.info == v->info) {
          conflict = true;
          lh->v.info = extra;
        }
        if (lh->v.aux == v->info) {
          conflict = true;
          lh->v.aux = extra;
        }
      }
    }
    if (conflict) {
      codeABC(f, OP_MOVE, f->freereg, v->info, 0);
      codeReserveRegs(f, 1);
    }
  }

  // Recurses once per target, then stores from the last target to the first as the calls return.
  // In 'a, b = 1, 2' the innermost call stores 2 directly in b; the outer one takes the 1 from the
  // top register for a.
  void assignment(AssignTarget* lh, int nvars) {
    ExpDesc e;
    // Depends on the order of ExpKind: the kinds from VLOCAL to VINDEXED are the ones that can be
    // assigned to.
    checkCondition(VLOCAL <= lh->v.k && lh->v.k <= VINDEXED, "syntax error");
    if (testNext(',')) {
      AssignTarget nv;
      nv.prev = lh;
      primaryExp(&nv.v);
      if (nv.v.k == VLOCAL) checkConflict(lh, &nv.v);
      // This recursion does not go through enterLevel(), so the number of targets is held to the
      // levels still left.
      checkLimit(fs(), nvars, LUAI_MAXCCALLS - L->nCcalls, "variables in assignment");
      assignment(&nv, nvars + 1);
    } else {
      checkNext('=');
      int nexps = expList(&e);
      if (nexps != nvars) {
        adjustAssign(nvars, nexps, &e);
        // For 'a = 1, 2' both values are in registers; lowering freereg by one leaves the 1 on
        // top, where the store below looks for it.
        if (nexps > nvars) fs()->freereg -= nexps - nvars;  // drop the extra values
      } else {
        codeSetOneRet(fs(), &e);
        codeStoreVar(fs(), &lh->v, &e);
        return;
      }
    }
    initExp(&e, VNONRELOC, fs()->freereg - 1);
    codeStoreVar(fs(), &lh->v, &e);
  }

  // Returns the list of jumps taken when the condition is false. The caller must patch it; a true
  // condition falls through.
  int condition() {
    ExpDesc v;
    expr(&v);
    if (v.k == VNIL) v.k = VFALSE;  // all false values test alike
    codeGoIfTrue(fs(), &v);
    return v.f;
  }

  // Collects the upval flags of the scopes between here and the nearest loop. If one is set, the
  // captured locals are closed before the jump. The block chain belongs to one function, so a
  // break cannot reach a loop outside it.
  void breakStat() {
    FuncState* f = fs();
    BlockScope* bl = f->bl;
    bool upval = false;
    while (bl && !bl->isbreakable) {
      upval |= bl->upval;
      bl = bl->previous;
    }
    if (!bl) ls.syntaxError("no loop to break");
    if (upval) codeABC(f, OP_CLOSE, bl->nactvar, 0, 0);
    codeConcat(f, &bl->breaklist, codeJump(f));
  }

  void whileStat(int line) {
    FuncState* f = fs();
    BlockScope bl;
    ls.next();
    int whileinit = codeGetLabel(f);
    int condexit = condition();
    enterBlock(f, &bl, true);
    checkNext(TK_DO);
    block();
    codePatchList(f, codeJump(f), whileinit);
    checkMatch(TK_END, TK_WHILE, line);
    leaveBlock(f);
    // Patched after leaveBlock, so a false condition and a break both continue at the same place.
    codePatchToHere(f, condexit);
  }

  // Needs two blocks: the outer one receives breaks, and the inner one stays open across 'until'
  // so the condition can use the locals of the body.
  void repeatStat(int line) {
    FuncState* f = fs();
    int repeatinit = codeGetLabel(f);
    BlockScope bl1, bl2;
    enterBlock(f, &bl1, true);   // loop
    enterBlock(f, &bl2, false);  // scope
    ls.next();
    chunk();
    checkMatch(TK_UNTIL, TK_REPEAT, line);
    int condexit = condition();  // inside the scope
    if (!bl2.upval) {
      leaveBlock(f);
      codePatchList(f, condexit, repeatinit);
    } else {
      // Captured locals must be closed on both paths. A true condition leaves through breakStat,
      // which closes them; a false one jumps past that to the OP_CLOSE from leaveBlock and then
      // back to the start.
      breakStat();
      codePatchToHere(f, condexit);
      leaveBlock(f);
      codePatchList(f, codeJump(f), repeatinit);
    }
    leaveBlock(f);
  }

  void exp1() {
    ExpDesc e;
    expr(&e);
    codeExp2NextReg(fs(), &e);
  }

  // Expects the three control values in base to base + 2; the declared variables follow from base
  // + 3. The entry jump goes to the loop instruction at the end, so the test runs before the first
  // pass, and the jump back goes to prep + 1, the start of the body.
  void forBody(int base, int line, int nvars, bool isnum) {
    BlockScope bl;
    FuncState* f = fs();
    adjustLocals(3);  // control variables
    checkNext(TK_DO);
    int prep = isnum ? codeAsBx(f, OP_FORPREP, base, LX_NO_JUMP) : codeJump(f);
    // The declared variables get a scope inside the control variables. It is left on each pass, so
    // closures made in different passes capture separate variables.
    enterBlock(f, &bl, false);
    adjustLocals(nvars);
    codeReserveRegs(f, nvars);
    block();
    leaveBlock(f);
    codePatchToHere(f, prep);
    int endfor = isnum ? codeAsBx(f, OP_FORLOOP, base, LX_NO_JUMP) : codeABC(f, OP_TFORLOOP, base, 0, nvars);
    codeFixLine(f, line);  // the loop instruction belongs to the 'for' line
    codePatchList(f, isnum ? endfor : codeJump(f), prep + 1);
  }

  void forNumeric(TString* varname, int line) {
    FuncState* f = fs();
    int base = f->freereg;
    // A script cannot write a name with parentheses and a space, so these slots are out of its
    // reach. They are only declared here; the expressions below still see the outer scope, as in
    // 'for i = i, 10'.
    newLocalLiteral("(for index)", 0);
    newLocalLiteral("(for limit)", 1);
    newLocalLiteral("(for step)", 2);
    newLocal(varname, 3);
    checkNext('=');
    exp1();
    checkNext(',');
    exp1();
    if (testNext(',')) {
      exp1();
    } else {
      codeABx(f, OP_LOADK, f->freereg, codeNumberK(f, 1));
      codeReserveRegs(f, 1);
    }
    forBody(base, line, 1, true);
  }

  void forGeneric(TString* indexname) {
    FuncState* f = fs();
    ExpDesc e;
    int nvars = 0;
    int base = f->freereg;
    newLocalLiteral("(for generator)", nvars++);
    newLocalLiteral("(for state)", nvars++);
    newLocalLiteral("(for control)", nvars++);
    newLocal(indexname, nvars++);
    while (testNext(',')) newLocal(checkName(), nvars++);
    checkNext(TK_IN);
    int line = ls.linenumber;
    // Whatever the list holds, exactly three values are set up: a single call is asked for 3
    // results, and missing values become nil.
    adjustAssign(3, expList(&e), &e);
    codeCheckStack(f, 3);  // room to call the generator
    forBody(base, line, nvars - 3, false);
  }

  void forStat(int line) {
    FuncState* f = fs();
    BlockScope bl;
    // This block receives the breaks and also frees the control variables when it is left.
    enterBlock(f, &bl, true);
    ls.next();
    TString* varname = checkName();
    switch (ls.t.token) {
      case '=':
        forNumeric(varname, line);
        break;
      case ',':
      case TK_IN:
        forGeneric(varname);
        break;
      default:
        ls.syntaxError("'=' or 'in' expected");
    }
    checkMatch(TK_END, TK_FOR, line);
    leaveBlock(f);
  }

  int testThenBlock() {
    ls.next();  // 'if' or 'elseif'
    int condexit = condition();
    checkNext(TK_THEN);
    block();
    return condexit;
  }

  // flist holds the false exits of the latest test and escapelist the jumps to the end of the
  // statement. Each further branch first adds a jump out of the previous block, then directs flist
  // to itself. Without an 'else' the last flist simply joins escapelist.
  void ifStat(int line) {
    FuncState* f = fs();
    int escapelist = LX_NO_JUMP;
    int flist = testThenBlock();
    while (ls.t.token == TK_ELSEIF) {
      codeConcat(f, &escapelist, codeJump(f));
      codePatchToHere(f, flist);
      flist = testThenBlock();
    }
    if (ls.t.token == TK_ELSE) {
      codeConcat(f, &escapelist, codeJump(f));
      codePatchToHere(f, flist);
      ls.next();  // after the patch, for the line information
      block();
    } else {
      codeConcat(f, &escapelist, flist);
    }
    codePatchToHere(f, escapelist);
    checkMatch(TK_END, TK_IF, line);
  }

  void localFunction() {
    ExpDesc v, b;
    FuncState* f = fs();
    newLocal(checkName(), 0);
    initExp(&v, VLOCAL, f->freereg);
    codeReserveRegs(f, 1);
    // The name is active before the body is compiled, so the function can call itself as an
    // upvalue.
    adjustLocals(1);
    body(&b, false, ls.linenumber);
    codeStoreVar(f, &v, &b);
    localAt(f, f->nactvar - 1).startpc = f->pc;  // debug information sees it from here
  }

  void localStat() {
    int nvars = 0;
    int nexps;
    ExpDesc e;
    do {
      newLocal(checkName(), nvars++);
    } while (testNext(','));
    if (testNext('=')) {
      nexps = expList(&e);
    } else {
      e.k = VVOID;
      nexps = 0;
    }
    adjustAssign(nvars, nexps, &e);
    // Comes after the expressions, so in 'local x = x' the right side means the outer x. The
    // registers holding the values simply become the locals.
    adjustLocals(nvars);
  }

  // Accepts a name, any number of '.' fields and at most one ':' field, which has to be last.
  // Returns true if the function takes a hidden 'self'.
  bool functionName(ExpDesc* v) {
    bool needself = false;
    singleVariable(v);
    while (ls.t.token == '.') field(v);
    if (ls.t.token == ':') {
      needself = true;
      field(v);
    }
    return needself;
  }

  void functionStat(int line) {
    ExpDesc v, b;
    ls.next();
    bool needself = functionName(&v);
    body(&b, needself, line);
    codeStoreVar(fs(), &v, &b);
    codeFixLine(fs(), line);  // the definition happens on its first line
  }

  // Only calls and assignments are statements. Anything that is not a call is treated as the first
  // target, so a lone 'x' fails for want of '='.
  void exprStat() {
    FuncState* f = fs();
    AssignTarget v;
    primaryExp(&v.v);
    if (v.v.k == VCALL) {
      ins_setc(codeAt(f, &v.v), 1);  // a call statement keeps no results
    } else {
      v.prev = nullptr;
      assignment(&v, 1);
    }
  }

  void returnStat() {
    FuncState* f = fs();
    ExpDesc e;
    int first, nret;
    ls.next();
    if (blockFollows(ls.t.token) || ls.t.token == ';') {
      first = nret = 0;
    } else {
      nret = expList(&e);
      if (hasMultRet(e.k)) {
        codeSetMultRet(f, &e);
        // Only a lone call can reuse the frame; in 'return a, f()' the other values still have to
        // be returned.
        if (e.k == VCALL && nret == 1) ins_setop(codeAt(f, &e), OP_TAILCALL);
        // A statement starts with no temporaries, so the values of the list begin right above the
        // active locals.
        first = f->nactvar;
        nret = LUA_MULTRET;
      } else if (nret == 1) {
        // A single value can be returned from where it already is, such as a local's register,
        // without a copy.
        first = codeExp2AnyReg(f, &e);
      } else {
        codeExp2NextReg(f, &e);
        first = f->nactvar;
      }
    }
    codeReturn(f, first, nret);
  }

  // Returns true for 'return' and 'break', which must end their block: chunk() then stops, and any
  // token other than the terminator fails in the caller's check.
  bool statement() {
    int line = ls.linenumber;
    switch (ls.t.token) {
      case TK_IF:
        ifStat(line);
        return false;
      case TK_WHILE:
        whileStat(line);
        return false;
      case TK_DO:
        ls.next();
        block();
        checkMatch(TK_END, TK_DO, line);
        return false;
      case TK_FOR:
        forStat(line);
        return false;
      case TK_REPEAT:
        repeatStat(line);
        return false;
      case TK_FUNCTION:
        functionStat(line);
        return false;
      case TK_LOCAL:
        ls.next();
        if (testNext(TK_FUNCTION))
          localFunction();
        else
          localStat();
        return false;
      case TK_RETURN:
        returnStat();
        return true;
      case TK_BREAK:
        ls.next();
        breakStat();
        return true;
      default:
        exprStat();
        return false;
    }
  }

  void chunk() {
    bool islast = false;
    enterLevel();
    while (!islast && !blockFollows(ls.t.token)) {
      islast = statement();
      testNext(';');
      // Holds between statements: the registers in use are exactly those of the active locals.
      fs()->freereg = fs()->nactvar;  // free the temporaries
    }
    leaveLevel();
  }
};

// Restores the syntax-level count when a syntax error unwinds the parser.
struct LevelGuard {
  lua_State* L;
  unsigned short saved;
  ~LevelGuard() { L->nCcalls = saved; }
};

}  // namespace

// Compiles a whole chunk and returns its main prototype. A failed allocation in the C++ containers
// arrives as std::bad_alloc and is turned into the interpreter's memory error; other exceptions
// pass through, with the level count restored on the way.
Proto* lx_parse(lua_State* L, LxStream* z, const char* chunkname) {
  LevelGuard guard{L, L->nCcalls};
  Lexer::initKeywords(L);
  try {
    Parser parser(L, z, lx_newstr(L, chunkname));
    return parser.mainFunction();
  } catch (const std::bad_alloc&) {
    lx_pushfstring(L, "%s", "not enough memory");
    lx_throw(L, LUA_ERRMEM);
  }
}

}  // namespace Lx
