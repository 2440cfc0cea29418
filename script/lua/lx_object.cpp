// Shared helpers of the value model: conversions, chunk names, formatted text, opcode tables.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lx_gc.h"
#include "lx_opcodes.h"

namespace Lx {

// Turns numbers into text and back, packs sizes, shortens chunk names, compares two cells and
// describes each opcode. The conversions and comparisons keep no state: they work on their
// arguments and write into buffers the caller supplies. Only the two message formatters change a
// lua_State: lx_pushfstring wraps its arguments for lx_pushvfstring, which uses lx_num2str for %f,
// interns the finished text and leaves it on the stack. The tables at the end are constant,
// indexed by OpCode, and the property table is read through the inline helpers of lx_opcodes.h.
const TValue lx_nilobject = {{nullptr}, LUA_TNIL};

// Each halving rounds up, so the decoded size is never below x. 100 goes 50, 25, 13 with e = 3,
// giving (4 << 3) | 5 = 37, which lx_fb2int expands to 13 << 3 = 104. Values below 16 are encoded
// as themselves.
int lx_int2fb(unsigned int x) {
  int e = 0;
  while (x >= 16) {
    x = (x + 1) >> 1;
    e++;
  }
  if (x < 8) return int(x);
  return ((e + 1) << 3) | (int(x) - 8);
}


// Counts the shifts until x is empty, starting from -1: 8 takes four shifts and gives 3. Zero
// skips the loop and gives -1.
int lx_log2(unsigned int x) {
  int l = -1;
  while (x) {
    x >>= 1;
    l++;
  }
  return l;
}

// *result is overwritten even when 0 is returned, so callers must test the return value first.
int lx_str2d(const char* s, double* result) {
  char* end;
  *result = strtod(s, &end);
  if (end == s) return 0;
  // Covers a strtod that stops at the x of "0x10": the text is read again from the start in base
  // 16, and end moves on for the trailing checks below.
  if (*end == 'x' || *end == 'X') *result = double(strtoul(s, &end, 16));
  if (*end == '\0') return 1;
  while (isspace(static_cast<unsigned char>(*end))) end++;
  return *end == '\0';
}

int lx_num2str(char* buf, double n) {
  // Whole numbers of at most 14 digits are what "%.14g" writes in full: their digits directly.
  // (Zero goes to the C library, which knows the sign of -0.)
  if (n > -1e14 && n < 1e14 && n != 0 && n == double(static_cast<long long>(n))) {
    long long v = static_cast<long long>(n);
    // Negating in unsigned arithmetic gives the magnitude without signed overflow.
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char digits[16];
    int len = 0;
    // Digits come out lowest first and are written back in reverse: -120 collects 0, 2, 1, then
    // yields "-120" and returns 4.
    do {
      digits[len++] = char('0' + u % 10);
      u /= 10;
    } while (u != 0);
    int pos = 0;
    if (v < 0) buf[pos++] = '-';
    while (len > 0) buf[pos++] = digits[--len];
    buf[pos] = '\0';
    return pos;
  }
  return snprintf(buf, LUAI_MAXNUMBER2STR, LUA_NUMBER_FMT, n);
}

int lx_num2int(double n) {
  // Rounding comes before the range test, so 2147483647.4 still fits while 2147483647.5 becomes
  // 2147483648 and saturates.
  double r = std::nearbyint(n);
  if (r >= -2147483648.0 && r <= 2147483647.0) return int(r);
  if (r > 0) return INT_MAX; // out of range: saturate (NaN gives INT_MIN, as the hardware does)
  return INT_MIN;
}

void lx_chunkid(char* out, const char* source, size_t bufflen) {
  if (*source == '=') {
    size_t l = strlen(source + 1);
    if (l >= bufflen) l = bufflen - 1;
    memcpy(out, source + 1, l);
    out[l] = '\0';
    return;
  }
  if (*source == '@') {
    source++;
    // The literal's size reserves room for the dots and the terminator; bufflen must be at least
    // that size, or the unsigned subtraction wraps. With bufflen 60, room is 52.
    size_t room = bufflen - sizeof(" '...' ");
    size_t l = strlen(source);
    std::string s;
    if (l > room) {
      s = "...";
      // Keeps the tail of a long name, where a path has its file name; the '=' form keeps the
      // start instead.
      s += source + (l - room);
    } else {
      s = source;
    }
    memcpy(out, s.c_str(), s.size() + 1);
    return;
  }
  size_t len = strcspn(source, "\n\r");
  size_t room = bufflen - sizeof(" [string \"...\"] ");
  if (len > room) len = room;
  std::string s = "[string \"";
  // A character left at len means the text was cut, by a line break or by room: "x=1\ny=2" becomes
  // [string "x=1..."].
  if (source[len] != '\0') {
    s.append(source, len);
    s += "...";
  } else {
    s += source;
  }
  s += "\"]";
  memcpy(out, s.c_str(), s.size() + 1);
}

int lx_rawequalobj(const TValue* t1, const TValue* t2) {
  if (t1->tt != t2->tt) return 0;
  switch (t1->tt) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    // Bitwise, unlike numbers: 0 and -0 differ here, and a NaN equals one with the same bits.
    case LUA_TVEC: return memcmp(t1->value.v, t2->value.v, sizeof(float) * 2) == 0;
    // Pointer identity is enough for strings too, because each is interned.
    default: return gcvalue(t1) == gcvalue(t2);
  }
}

const char* lx_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  std::string out;
  for (;;) {
    const char* e = strchr(fmt, '%');
    if (e == nullptr) break;
    out.append(fmt, size_t(e - fmt));
    switch (e[1]) {
      case 's': {
        const char* s = va_arg(argp, char*);
        out += s ? s : "(null)";
        break;
      }
      case 'c': {
        char c = char(va_arg(argp, int));
        if (c != '\0') out += c; // a NUL character ends the piece, as with a C string
        break;
      }
      case 'd': out += std::to_string(va_arg(argp, int)); break;
      case 'f': {
        char buf[LUAI_MAXNUMBER2STR];
        lx_num2str(buf, va_arg(argp, double));
        out += buf;
        break;
      }
      case 'p': {
        char buf[4 * sizeof(void*) + 8];
        snprintf(buf, sizeof(buf), "%p", va_arg(argp, void*));
        out += buf;
        break;
      }
      case '%': out += '%'; break;
      default:
        // An unknown directive is copied as written and consumes no argument.
        out += '%';
        if (e[1] != '\0') out += e[1];
        break;
    }
    // For a lone '%' at the end, skipping two characters would pass the terminator; fmt is left on
    // it, so the final append adds nothing.
    if (e[1] == '\0') {
      fmt = e + 1;
      break;
    }
    fmt = e + 2;
  }
  out += fmt;
  TString* ts = lx_newlstr(L, out.data(), out.size());
  setsvalue(L->top, ts);
  incr_top(L);
  // Points into the string object itself, so it is valid only while that string stays reachable,
  // at first through the new stack slot.
  return getstr(ts);
}

const char* lx_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* r = lx_pushvfstring(L, fmt, argp);
  va_end(argp);
  return r;
}

// ---- opcode tables ----
#define LX_MODE(t, a, b, c, m) lu_byte(((t) << 7) | ((a) << 6) | ((b) << 4) | ((c) << 2) | (m))
// Entries must follow the order of OpCode; a missing last one would compile as zero. EQ packs to
// 128 + 48 + 12 + 0 = 188: a test, with B and C both register/constant, in format iABC.
const lu_byte lx_opmodes[LX_NUM_OPCODES] = {
    LX_MODE(0, 1, OpArgR, OpArgN, iABC),  // MOVE
    LX_MODE(0, 1, OpArgK, OpArgN, iABx),  // LOADK
    LX_MODE(0, 1, OpArgU, OpArgU, iABC),  // LOADBOOL
    LX_MODE(0, 1, OpArgR, OpArgN, iABC),  // LOADNIL
    LX_MODE(0, 1, OpArgU, OpArgN, iABC),  // GETUPVAL
    LX_MODE(0, 1, OpArgK, OpArgN, iABx),  // GETGLOBAL
    LX_MODE(0, 1, OpArgR, OpArgK, iABC),  // GETTABLE
    LX_MODE(0, 0, OpArgK, OpArgN, iABx),  // SETGLOBAL
    LX_MODE(0, 0, OpArgU, OpArgN, iABC),  // SETUPVAL
    LX_MODE(0, 0, OpArgK, OpArgK, iABC),  // SETTABLE
    LX_MODE(0, 1, OpArgU, OpArgU, iABC),  // NEWTABLE
    LX_MODE(0, 1, OpArgR, OpArgK, iABC),  // SELF
    LX_MODE(0, 1, OpArgK, OpArgK, iABC),  // ADD
    LX_MODE(0, 1, OpArgK, OpArgK, iABC),  // SUB
    LX_MODE(0, 1, OpArgK, OpArgK, iABC),  // MUL
    LX_MODE(0, 1, OpArgK, OpArgK, iABC),  // DIV
    LX_MODE(0, 1, OpArgK, OpArgK, iABC),  // MOD
    LX_MODE(0, 1, OpArgK, OpArgK, iABC),  // POW
    LX_MODE(0, 1, OpArgR, OpArgN, iABC),  // UNM
    LX_MODE(0, 1, OpArgR, OpArgN, iABC),  // NOT
    LX_MODE(0, 1, OpArgR, OpArgN, iABC),  // LEN
    LX_MODE(0, 1, OpArgR, OpArgR, iABC),  // CONCAT
    LX_MODE(0, 0, OpArgR, OpArgN, iAsBx), // JMP
    LX_MODE(1, 0, OpArgK, OpArgK, iABC),  // EQ
    LX_MODE(1, 0, OpArgK, OpArgK, iABC),  // LT
    LX_MODE(1, 0, OpArgK, OpArgK, iABC),  // LE
    LX_MODE(1, 1, OpArgR, OpArgU, iABC),  // TEST
    LX_MODE(1, 1, OpArgR, OpArgU, iABC),  // TESTSET
    LX_MODE(0, 1, OpArgU, OpArgU, iABC),  // CALL
    LX_MODE(0, 1, OpArgU, OpArgU, iABC),  // TAILCALL
    LX_MODE(0, 0, OpArgU, OpArgN, iABC),  // RETURN
    LX_MODE(0, 1, OpArgR, OpArgN, iAsBx), // FORLOOP
    LX_MODE(0, 1, OpArgR, OpArgN, iAsBx), // FORPREP
    LX_MODE(1, 0, OpArgN, OpArgU, iABC),  // TFORLOOP
    LX_MODE(0, 0, OpArgU, OpArgU, iABC),  // SETLIST
    LX_MODE(0, 0, OpArgN, OpArgN, iABC),  // CLOSE
    LX_MODE(0, 1, OpArgU, OpArgN, iABx),  // CLOSURE
    LX_MODE(0, 1, OpArgU, OpArgN, iABC),  // VARARG
};
#undef LX_MODE

// Same order as OpCode, so a new opcode needs its entry at the same position in both tables. The
// closing null lets a reader walk the names without the count.
const char* const lx_opnames[LX_NUM_OPCODES + 1] = {
    "MOVE", "LOADK", "LOADBOOL", "LOADNIL", "GETUPVAL", "GETGLOBAL", "GETTABLE", "SETGLOBAL",
    "SETUPVAL", "SETTABLE", "NEWTABLE", "SELF", "ADD", "SUB", "MUL", "DIV", "MOD", "POW", "UNM",
    "NOT", "LEN", "CONCAT", "JMP", "EQ", "LT", "LE", "TEST", "TESTSET", "CALL", "TAILCALL",
    "RETURN", "FORLOOP", "FORPREP", "TFORLOOP", "SETLIST", "CLOSE", "CLOSURE", "VARARG", nullptr};

}  // namespace Lx
