// The string library: slicing, case, repetition, byte access, patterns, format and dump.
// Written against the public host interface only.

#include <ctype.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#if defined(__GLIBC__)
#include <langinfo.h>
#endif

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

using UChar = unsigned char;

// Turns a relative string position (negative counts from the end) into an absolute one.
ptrdiff_t relativePosition(ptrdiff_t pos, size_t len) {
  if (pos >= 0) return pos;
  if (static_cast<size_t>(-pos) > len) return 0;
  return static_cast<ptrdiff_t>(len) + pos + 1;
}

int strLen(lua_State* L) {
  size_t len;
  luaL_checklstring(L, 1, &len);
  lua_pushinteger(L, static_cast<lua_Integer>(len));
  return 1;
}

int strSub(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  ptrdiff_t first = relativePosition(luaL_checkinteger(L, 2), len);
  ptrdiff_t last = relativePosition(luaL_optinteger(L, 3, -1), len);
  if (first < 1) first = 1;
  if (last > static_cast<ptrdiff_t>(len)) last = static_cast<ptrdiff_t>(len);
  if (first <= last)
    lua_pushlstring(L, s + first - 1, static_cast<size_t>(last - first + 1));
  else
    lua_pushliteral(L, "");
  return 1;
}

int strReverse(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (len > 0) luaL_addchar(&b, s[--len]);
  luaL_pushresult(&b);
  return 1;
}

int strLower(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < len; i++) luaL_addchar(&b, tolower(static_cast<UChar>(s[i])));
  luaL_pushresult(&b);
  return 1;
}

int strUpper(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < len; i++) luaL_addchar(&b, toupper(static_cast<UChar>(s[i])));
  luaL_pushresult(&b);
  return 1;
}

int strRep(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  lua_Integer count = luaL_checkinteger(L, 2);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (count-- > 0) luaL_addlstring(&b, s, len);
  luaL_pushresult(&b);
  return 1;
}

int strByte(lua_State* L) {
  size_t len;
  const char* s = luaL_checklstring(L, 1, &len);
  ptrdiff_t first = relativePosition(luaL_optinteger(L, 2, 1), len);
  ptrdiff_t last = relativePosition(luaL_optinteger(L, 3, static_cast<lua_Integer>(first)), len);
  if (first <= 0) first = 1;
  if (last > static_cast<ptrdiff_t>(len)) last = static_cast<ptrdiff_t>(len);
  if (first > last) return 0;
  ptrdiff_t count = last - first + 1;
  if (count >= INT_MAX) return luaL_error(L, "string slice too long");
  luaL_checkstack(L, static_cast<int>(count), "string slice too long");
  for (ptrdiff_t i = 0; i < count; i++) lua_pushinteger(L, static_cast<UChar>(s[first + i - 1]));
  return static_cast<int>(count);
}

int strChar(lua_State* L) {
  int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; i++) {
    int c = luaL_checkint(L, i);
    luaL_argcheck(L, static_cast<UChar>(c) == c, i, "invalid value");
    luaL_addchar(&b, static_cast<UChar>(c));
  }
  luaL_pushresult(&b);
  return 1;
}

int dumpWriter(lua_State* L, const void* p, size_t size, void* ud) {
  (void)L;
  luaL_addlstring(static_cast<luaL_Buffer*>(ud), static_cast<const char*>(p), size);
  return 0;
}

int strDump(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (lua_dump(L, dumpWriter, &b) != 0) luaL_error(L, "unable to dump given function");
  luaL_pushresult(&b);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Pattern matching

constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kCapUnfinished = -1;
constexpr int kCapPosition = -2;
// Bound on the recursion of the matcher, so that a long pattern cannot exhaust the C stack.
constexpr int kMaxMatchDepth = 2000;
// Matching steps between two reports to the state's step hook. A step is one pattern item tried at
// one position or one character a scan passes over; a backtracking pattern can take exponentially
// many of them in one call, and the report lets the host stop it.
constexpr ptrdiff_t kStepsPerReport = 4096;

struct MatchState {
  const char* srcInit;  // start of the subject
  const char* srcEnd;   // end ('\0') of the subject
  lua_State* L;
  int level;  // number of captures (finished or not)
  int depth;  // current recursion depth of the matcher
  ptrdiff_t stepsLeft;    // steps until the next report
  lua_StepHook stepHook;  // the state's step hook, or null
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[LUA_MAXCAPTURES];
};

const char* doMatch(MatchState* ms, const char* s, const char* p);

// Out of line: reached once every kStepsPerReport steps. The hook may raise an error.
[[gnu::noinline]] void reportSteps(MatchState* ms) {
  ptrdiff_t done = kStepsPerReport - ms->stepsLeft;
  ms->stepsLeft = kStepsPerReport;
  if (ms->stepHook) ms->stepHook(ms->L, done < INT_MAX ? static_cast<int>(done) : INT_MAX);
}

inline void chargeSteps(MatchState* ms, ptrdiff_t steps) {
  ms->stepsLeft -= steps;
  if (ms->stepsLeft <= 0) [[unlikely]]
    reportSteps(ms);
}

int checkCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index");
  return l;
}

int captureToClose(MatchState* ms) {
  int level = ms->level;
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// The position just after the set [...] whose '[' is just before p.
[[gnu::noinline]] const char* setEnd(MatchState* ms, const char* p) {
  if (*p == '^') p++;
  do {  // look for the closing ']'
    if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing ']')");
    if (*(p++) == kEscape && *p != '\0') p++;  // skip escapes such as %]
  } while (*p != ']');
  return p + 1;
}

// Returns the position just after the single-character class that starts at p. (In line in the
// matcher: most items are a plain character or a class such as %d.)
inline const char* classEnd(MatchState* ms, const char* p) {
  char c = *p++;
  if (c == kEscape) {
    if (*p == '\0') [[unlikely]]
      luaL_error(ms->L, "malformed pattern (ends with '%%')");
    return p + 1;
  }
  if (c == '[') [[unlikely]]
    return setEnd(ms, p);
  return p;
}

// The class letter's lower-case form is cl | 0x20 (only the ASCII letters map onto the class
// letters that way), and an upper-case letter inverts the class.
bool matchClass(int c, int cl) {
  bool res;
  switch (cl | 0x20) {
    case 'a': res = isalpha(c); break;
    case 'c': res = iscntrl(c); break;
    case 'd': res = isdigit(c); break;
    case 'l': res = islower(c); break;
    case 'p': res = ispunct(c); break;
    case 's': res = isspace(c); break;
    case 'u': res = isupper(c); break;
    case 'w': res = isalnum(c); break;
    case 'x': res = isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
  }
  if (cl < 'a') res = !res;
  return res;
}

// %d in line (the most frequent class; the same in every locale).
inline bool isDigitClass(int cl) { return cl == 'd'; }
inline bool isDigit(int c) { return static_cast<unsigned>(c - '0') < 10u; }

// p points at '[', ec at the closing ']'.
bool matchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEscape) {
      p++;
      if (matchClass(c, static_cast<UChar>(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (static_cast<UChar>(*(p - 2)) <= c && c <= static_cast<UChar>(*p)) return sig;
    } else if (static_cast<UChar>(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool singleMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case kEscape:
      return isDigitClass(static_cast<UChar>(*(p + 1))) ? isDigit(c) : matchClass(c, static_cast<UChar>(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return static_cast<UChar>(*p) == c;
  }
}

const char* matchBalance(MatchState* ms, const char* s, const char* p) {
  if (*p == '\0' || *(p + 1) == '\0') luaL_error(ms->L, "unbalanced pattern");
  if (s >= ms->srcEnd || *s != *p) return nullptr;
  char open = *p, close = *(p + 1);
  int depth = 1;
  const char* start = s;
  while (++s < ms->srcEnd) {
    if (*s == close) {
      if (--depth == 0) {
        chargeSteps(ms, s - start);
        return s + 1;
      }
    } else if (*s == open) {
      depth++;
    }
  }
  chargeSteps(ms, s - start);
  return nullptr;
}

int firstByte(const char* p);

// Where a repetition gives the rest of the pattern (p) each position to try: the byte every match
// of the rest must begin with, or -1. The closing parentheses the rest may begin with are looked
// through when that many captures are open (they only close them); none is known when the matcher
// is so deep that the rest must raise its error. The repetitions try the rest only where the
// subject has that byte: elsewhere its first items fail at once, one step each (cost), charged
// for them.
struct NextItem {
  int byte;
  ptrdiff_t cost;
};

NextItem nextItem(const MatchState* ms, const char* p) {
  int closing = 0;
  while (p[closing] == ')') closing++;
  if (closing > 0) {
    int open = 0;
    for (int l = 0; l < ms->level; l++) open += ms->capture[l].len == kCapUnfinished;
    if (open < closing) return {-1, 0};
  }
  if (ms->depth + closing >= kMaxMatchDepth) return {-1, 0};
  return {firstByte(p + closing), closing + 1};
}

inline bool mayStartAt(const MatchState* ms, const char* s, int next) {
  return next < 0 || (s < ms->srcEnd && static_cast<UChar>(*s) == next);
}

const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < ms->srcEnd && singleMatch(static_cast<UChar>(s[i]), p, ep)) i++;
  chargeSteps(ms, i);
  // try with the longest run first, then give back one character at a time
  NextItem next = nextItem(ms, ep + 1);
  ptrdiff_t skipped = 0;
  while (i >= 0) {
    if (mayStartAt(ms, s + i, next.byte)) {
      const char* res = doMatch(ms, s + i, ep + 1);
      if (res) {
        chargeSteps(ms, skipped * next.cost);
        return res;
      }
    } else {
      skipped++;
    }
    i--;
  }
  chargeSteps(ms, skipped * next.cost);
  return nullptr;
}

const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  NextItem next = nextItem(ms, ep + 1);
  for (;;) {
    if (!mayStartAt(ms, s, next.byte)) {
      chargeSteps(ms, next.cost);
    } else if (const char* res = doMatch(ms, s, ep + 1)) {
      return res;
    }
    if (s < ms->srcEnd && singleMatch(static_cast<UChar>(*s), p, ep))
      s++;
    else
      return nullptr;
  }
}

const char* startCapture(MatchState* ms, const char* s, const char* p, int what) {
  int level = ms->level;
  if (level >= LUA_MAXCAPTURES) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = doMatch(ms, s, p);
  if (res == nullptr) ms->level--;  // undo the capture
  return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p) {
  int l = captureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = doMatch(ms, s, p);
  if (res == nullptr) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* matchCapture(MatchState* ms, const char* s, int l) {
  l = checkCapture(ms, l);
  size_t len = static_cast<size_t>(ms->capture[l].len);
  chargeSteps(ms, 1 + static_cast<ptrdiff_t>(len / 64));  // a compare passes over many bytes a step
  if (static_cast<size_t>(ms->srcEnd - s) >= len && memcmp(ms->capture[l].init, s, len) == 0)
    return s + len;
  return nullptr;
}

struct DepthGuard {
  MatchState* ms;
  explicit DepthGuard(MatchState* m) : ms(m) {
    if (++ms->depth > kMaxMatchDepth) luaL_error(ms->L, "pattern too complex");
  }
  ~DepthGuard() {
    if (ms->depth > 0) ms->depth--;
  }
};

const char* doMatch(MatchState* ms, const char* s, const char* p) {
  DepthGuard guard(ms);
  for (;;) {
    chargeSteps(ms, 1);  // one pattern item tried at one position
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return startCapture(ms, s, p + 2, kCapPosition);
        return startCapture(ms, s, p + 1, kCapUnfinished);
      case ')':
        return endCapture(ms, s, p + 1);
      case '\0':
        return s;  // end of pattern
      case '$':
        if (*(p + 1) == '\0') return (s == ms->srcEnd) ? s : nullptr;
        break;  // an ordinary '$'
      case kEscape:
        if (*(p + 1) == 'b') {
          s = matchBalance(ms, s, p + 2);
          if (s == nullptr) return nullptr;
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {
          p += 2;
          if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
          const char* ep = classEnd(ms, p);
          int previous = (s == ms->srcInit) ? '\0' : static_cast<UChar>(*(s - 1));
          int current = (s < ms->srcEnd) ? static_cast<UChar>(*s) : '\0';
          if (matchBracketClass(previous, p, ep - 1) || !matchBracketClass(current, p, ep - 1))
            return nullptr;
          p = ep;
          continue;
        }
        if (isdigit(static_cast<UChar>(*(p + 1)))) {
          s = matchCapture(ms, s, static_cast<UChar>(*(p + 1)));
          if (s == nullptr) return nullptr;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    // a single character class, possibly followed by a repetition suffix
    const char* ep = classEnd(ms, p);
    bool m = s < ms->srcEnd && singleMatch(static_cast<UChar>(*s), p, ep);
    switch (*ep) {
      case '?': {
        if (m) {
          const char* res = doMatch(ms, s + 1, ep + 1);
          if (res) return res;
        }
        p = ep + 1;
        continue;
      }
      case '*':
        return maxExpand(ms, s, p, ep);
      case '+':
        return m ? maxExpand(ms, s + 1, p, ep) : nullptr;
      case '-':
        return minExpand(ms, s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

// The byte that every match of p must begin with, or -1: p starts with a plain character that no
// suffix lets match zero times. The callers skip the positions without it (memchr): the matcher
// would refuse each of them at the pattern's first item, without looking further.
int firstByte(const char* p) {
  UChar c = static_cast<UChar>(*p);
  switch (c) {  // the end, a closing parenthesis and kSpecials
    case '\0':
    case ')':
    case '^':
    case '$':
    case '*':
    case '+':
    case '?':
    case '.':
    case '(':
    case '[':
    case '%':
    case '-':
      return -1;
    default:
      break;
  }
  if (p[1] == '*' || p[1] == '?' || p[1] == '-') return -1;
  return c;
}

// What every match of a pattern must begin with, for the callers to skip the positions where no
// match can begin: a byte (firstByte), or a class such as %d or %a that the pattern's first item,
// after its opening parentheses, must match once or more. At the positions skipped the matcher
// would fail at once, one step for each of those items (cost), charged for them.
struct Start {
  int byte = -1;
  int cls = -1;
  ptrdiff_t cost = 0;
};

Start startOf(const char* p) {
  Start start;
  start.byte = firstByte(p);
  if (start.byte >= 0) return start;
  int openings = 0;
  while (p[0] == '(' && openings < LUA_MAXCAPTURES) {
    p += p[1] == ')' ? 2 : 1;
    openings++;
  }
  if (p[0] != kEscape) return start;
  UChar cl = static_cast<UChar>(p[1]);
  if (!isalpha(cl) || cl == 'b' || cl == 'f' || p[2] == '*' || p[2] == '?' || p[2] == '-') return start;
  start.cls = cl;
  start.cost = openings + 1;
  return start;
}

// The first position from s on where a match may begin (end when there is none).
inline const char* nextCandidate(MatchState* ms, const char* s, const Start& start) {
  const char* end = ms->srcEnd;
  if (s >= end) return s;
  if (start.byte >= 0) {
    if (static_cast<UChar>(*s) == start.byte) return s;
    const void* c = memchr(s, start.byte, static_cast<size_t>(end - s));
    return c ? static_cast<const char*>(c) : end;
  }
  if (start.cls < 0) return s;
  const char* from = s;
  if (isDigitClass(start.cls))
    while (s < end && !isDigit(static_cast<UChar>(*s))) s++;
  else
    while (s < end && !matchClass(static_cast<UChar>(*s), start.cls)) s++;
  if (s > from) chargeSteps(ms, (s - from) * start.cost);
  return s;
}

void initMatch(MatchState* ms, lua_State* L, const char* s, size_t len) {
  ms->L = L;
  ms->srcInit = s;
  ms->srcEnd = s + len;
  ms->level = 0;
  ms->depth = 0;
  ms->stepsLeft = kStepsPerReport;
  ms->stepHook = lua_getstephook(L);
}

const char* findPlain(const char* s, size_t sl, const char* p, size_t pl) {
  if (pl == 0) return s;
  if (pl > sl) return nullptr;
  const char* last = s + (sl - pl);
  for (const char* c = s; c <= last; c++) {
    c = static_cast<const char*>(memchr(c, *p, static_cast<size_t>(last - c) + 1));
    if (c == nullptr) return nullptr;
    if (memcmp(c + 1, p + 1, pl - 1) == 0) return c;
  }
  return nullptr;
}

void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    if (i == 0)  // no explicit captures: the whole match
      lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
    else
      luaL_error(ms->L, "invalid capture index");
    return;
  }
  ptrdiff_t l = ms->capture[i].len;
  if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
  if (l == kCapPosition)
    lua_pushinteger(ms->L, static_cast<lua_Integer>(ms->capture[i].init - ms->srcInit + 1));
  else
    lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

int pushCaptures(MatchState* ms, const char* s, const char* e) {
  int count = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, count, "too many captures");
  for (int i = 0; i < count; i++) pushOneCapture(ms, i, s, e);
  return count;
}

int findOrMatch(lua_State* L, bool find) {
  size_t sl, pl;
  const char* s = luaL_checklstring(L, 1, &sl);
  const char* p = luaL_checklstring(L, 2, &pl);
  ptrdiff_t init = relativePosition(luaL_optinteger(L, 3, 1), sl) - 1;
  if (init < 0)
    init = 0;
  else if (static_cast<size_t>(init) > sl)
    init = static_cast<ptrdiff_t>(sl);
  if (find && (lua_toboolean(L, 4) || strpbrk(p, kSpecials) == nullptr)) {
    const char* s2 = findPlain(s + init, sl - static_cast<size_t>(init), p, pl);
    if (s2) {
      lua_pushinteger(L, static_cast<lua_Integer>(s2 - s + 1));
      lua_pushinteger(L, static_cast<lua_Integer>(s2 - s + static_cast<ptrdiff_t>(pl)));
      return 2;
    }
  } else {
    MatchState ms;
    bool anchor = (*p == '^');
    if (anchor) p++;
    const char* s1 = s + init;
    initMatch(&ms, L, s, sl);
    Start start = anchor ? Start() : startOf(p);
    do {
      s1 = nextCandidate(&ms, s1, start);
      ms.level = 0;
      ms.depth = 0;
      const char* e = doMatch(&ms, s1, p);
      if (e) {
        if (find) {
          lua_pushinteger(L, static_cast<lua_Integer>(s1 - s + 1));
          lua_pushinteger(L, static_cast<lua_Integer>(e - s));
          return pushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return pushCaptures(&ms, s1, e);
      }
    } while (s1++ < ms.srcEnd && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

int strFind(lua_State* L) { return findOrMatch(L, true); }
int strMatch(lua_State* L) { return findOrMatch(L, false); }

int gmatchStep(lua_State* L) {
  size_t ls;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  MatchState ms;
  initMatch(&ms, L, s, ls);
  Start start = startOf(p);
  for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd;
       src++) {
    src = nextCandidate(&ms, src, start);
    ms.level = 0;
    ms.depth = 0;
    const char* e = doMatch(&ms, src, p);
    if (e) {
      lua_Integer next = static_cast<lua_Integer>(e - s);
      if (e == src) next++;  // an empty match: step over one character
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return pushCaptures(&ms, src, e);
    }
  }
  return 0;
}

int strGmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, gmatchStep, 3);
  return 1;
}

void addReplacementString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  const char* news = lua_tolstring(ms->L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    if (news[i] != kEscape) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;  // skip the escape
    if (!isdigit(static_cast<UChar>(news[i]))) {
      luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      luaL_addlstring(b, s, static_cast<size_t>(e - s));
    } else {
      pushOneCapture(ms, news[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

void addReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      addReplacementString(ms, b, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      int n = pushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      pushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      break;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false: keep the original text
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<size_t>(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

int strGsub(lua_State* L) {
  size_t srcl;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checkstring(L, 2);
  int tr = lua_type(L, 3);
  lua_Integer maxN = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl < INT_MAX ? srcl + 1 : INT_MAX));
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  bool anchor = (*p == '^');
  if (anchor) p++;
  MatchState ms;
  initMatch(&ms, L, src, srcl);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  lua_Integer n = 0;
  Start start = anchor ? Start() : startOf(p);
  while (n < maxN) {
    const char* candidate = nextCandidate(&ms, src, start);
    luaL_addlstring(&b, src, static_cast<size_t>(candidate - src));  // text no match can start in
    src = candidate;
    ms.level = 0;
    ms.depth = 0;
    const char* e = doMatch(&ms, src, p);
    if (e) {
      n++;
      addReplacement(&ms, &b, src, e);
    }
    if (e && e > src)
      src = e;
    else if (src < ms.srcEnd)
      luaL_addchar(&b, *src++);
    else
      break;
    if (anchor) break;
  }
  luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, n);
  return 2;
}

// ---------------------------------------------------------------------------------------------
// format

constexpr const char* kFormatFlags = "-+ #0";
constexpr size_t kMaxItem = 512;  // longest text of one conversion ("%99.99f" of a huge number)
constexpr size_t kMaxFormat = 32;

void addQuoted(lua_State* L, luaL_Buffer* b, int arg) {
  size_t l;
  const char* s = luaL_checklstring(L, arg, &l);
  luaL_addchar(b, '"');
  for (size_t i = 0; i < l; i++) {
    switch (s[i]) {
      case '"':
      case '\\':
      case '\n':
        luaL_addchar(b, '\\');
        luaL_addchar(b, s[i]);
        break;
      case '\r':
        luaL_addlstring(b, "\\r", 2);
        break;
      case '\0':
        luaL_addlstring(b, "\\000", 4);
        break;
      default:
        luaL_addchar(b, s[i]);
        break;
    }
  }
  luaL_addchar(b, '"');
}

// Copies one conversion ("%-5.2f": flags, width, precision and the letter)
// into form; returns the position of the conversion letter.
const char* scanFormat(lua_State* L, const char* strfrmt, char* form) {
  const char* p = strfrmt;
  while (*p != '\0' && strchr(kFormatFlags, *p) != nullptr) p++;
  if (static_cast<size_t>(p - strfrmt) >= strlen(kFormatFlags) + 1)
    luaL_error(L, "invalid format (repeated flags)");
  if (isdigit(static_cast<UChar>(*p))) p++;  // width: at most two digits
  if (isdigit(static_cast<UChar>(*p))) p++;
  if (*p == '.') {
    p++;
    if (isdigit(static_cast<UChar>(*p))) p++;  // precision: at most two digits
    if (isdigit(static_cast<UChar>(*p))) p++;
  }
  if (isdigit(static_cast<UChar>(*p))) luaL_error(L, "invalid format (width or precision too long)");
  *(form++) = '%';
  size_t n = static_cast<size_t>(p - strfrmt) + 1;
  memcpy(form, strfrmt, n);
  form[n] = '\0';
  return p;
}

// Inserts the length modifier of the integer conversions before the conversion letter.
void addIntLength(char* form) {
  size_t l = strlen(form);
  char conversion = form[l - 1];
  strcpy(form + l - 1, LUA_INTFRMLEN);
  l = strlen(form);
  form[l] = conversion;
  form[l + 1] = '\0';
}

// The number as the host's conversion to a 64-bit integer gives it on the reference platform,
// without undefined behaviour for values out of range.
long toLongInteger(double d) {
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<long>(d);
  return LONG_MIN;
}

unsigned long toUnsignedLongInteger(double d) {
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
    return static_cast<unsigned long>(static_cast<long>(d));
  if (d >= 9223372036854775808.0 && d < 18446744073709551616.0) return static_cast<unsigned long>(d);
  return 0x8000000000000000UL;
}

// The width and precision (-1: none) of a conversion written without flags, such as "%5.2f" or
// "%d"; false for any other form.
bool plainConversion(const char* form, int* width, int* precision) {
  const char* f = form + 1;
  if (strchr(kFormatFlags, *f) != nullptr) return false;  // (a leading '0' is a flag too)
  *width = 0;
  *precision = -1;
  while (isdigit(static_cast<UChar>(*f))) *width = *width * 10 + (*f++ - '0');
  if (*f == '.') {
    f++;
    *precision = 0;
    while (isdigit(static_cast<UChar>(*f))) *precision = *precision * 10 + (*f++ - '0');
  }
  return f[0] != '\0' && f[1] == '\0';
}

// Writes the text of len bytes at buff right-justified to the width, as printf pads; returns
// the new length.
int padToWidth(char* buff, int len, int width) {
  if (len >= width) return len;
  memmove(buff + (width - len), buff, static_cast<size_t>(len));
  memset(buff, ' ', static_cast<size_t>(width - len));
  return width;
}

// Writes the digits of u (after a '-' when negative), at least minDigits of them; returns the length.
int writeDigits(char* buff, bool negative, unsigned long long u, int minDigits) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0 || n < minDigits);
  int len = 0;
  if (negative) buff[len++] = '-';
  while (n > 0) buff[len++] = digits[--n];
  return len;
}

// "%<width>d" without the C library: the same text as snprintf with "%ld".
int formatInteger(char* buff, long v, int width) {
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  return padToWidth(buff, writeDigits(buff, v < 0, u, 1), width);
}

// Whether the current locale writes numbers with '.' (the C library follows LC_NUMERIC).
bool decimalPointIsDot() {
#if defined(__GLIBC__)
  const char* radix = nl_langinfo(RADIXCHAR);
#else
  const char* radix = localeconv()->decimal_point;
#endif
  return radix != nullptr && radix[0] == '.' && radix[1] == '\0';
}

// "%<width>.<precision>f" without the C library, for precisions up to 9 and values whose scaled
// form stays below 2^52; -1 for the rest. The digits are those of snprintf: the exact binary
// value rounded to the nearest, an exact tie to even. x * 10^p is P + E exactly (E from fma), and
// the fraction of P decides the rounding unless it is exactly one half, when E (or, at zero, the
// parity) does.
int formatFixed(char* buff, double x, int width, int precision) {
  if (!decimalPointIsDot()) return -1;  // a locale with another decimal point: the C library knows it
  static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static const unsigned long long kIntPowers[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull,
                                                  1000000ull, 10000000ull, 100000000ull, 1000000000ull};
  if (precision < 0) precision = 6;
  if (precision > 9 || !isfinite(x)) return -1;
  double ax = fabs(x);
  double scale = kPowers[precision];
  if (ax >= 4503599627370496.0 / scale) return -1;
  double P = ax * scale;
  double E = fma(ax, scale, -P);
  double n = floor(P);
  double d = (P - n) - 0.5;
  bool up = d > 0 || (d == 0 && (E > 0 || (E == 0 && fmod(n, 2.0) != 0)));
  unsigned long long N = static_cast<unsigned long long>(n) + (up ? 1 : 0);
  unsigned long long ip = N / kIntPowers[precision];
  unsigned long long fp = N % kIntPowers[precision];
  int len = writeDigits(buff, signbit(x) != 0, ip, 1);
  if (precision > 0) {
    buff[len++] = '.';
    len += writeDigits(buff + len, false, fp, precision);
  }
  return padToWidth(buff, len, width);
}

int intArgument(double d) {
  if (d >= -2147483648.0 && d < 2147483648.0) return static_cast<int>(d);
  return INT_MIN;
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif

int strFormat(lua_State* L) {
  int top = lua_gettop(L);
  int arg = 1;
  size_t sfl;
  const char* strfrmt = luaL_checklstring(L, arg, &sfl);
  const char* strfrmtEnd = strfrmt + sfl;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (strfrmt < strfrmtEnd) {
    if (*strfrmt != kEscape) {
      luaL_addchar(&b, *strfrmt++);
      continue;
    }
    if (*++strfrmt == kEscape) {
      luaL_addchar(&b, *strfrmt++);  // %%
      continue;
    }
    char form[kMaxFormat];
    char buff[kMaxItem];
    if (++arg > top) luaL_argerror(L, arg, "no value");
    strfrmt = scanFormat(L, strfrmt, form);
    int written = 0;
    switch (*strfrmt++) {
      case 'c':
        written = snprintf(buff, sizeof buff, form, intArgument(luaL_checknumber(L, arg)));
        break;
      case 'd':
      case 'i': {
        long v = toLongInteger(luaL_checknumber(L, arg));
        int width, precision;
        if (plainConversion(form, &width, &precision) && precision < 0) {
          luaL_addlstring(&b, buff, static_cast<size_t>(formatInteger(buff, v, width)));
          continue;
        }
        addIntLength(form);
        written = snprintf(buff, sizeof buff, form, v);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        addIntLength(form);
        written = snprintf(buff, sizeof buff, form, toUnsignedLongInteger(luaL_checknumber(L, arg)));
        break;
      case 'f': {
        double x = luaL_checknumber(L, arg);
        int width, precision, len;
        if (plainConversion(form, &width, &precision) && (len = formatFixed(buff, x, width, precision)) >= 0) {
          luaL_addlstring(&b, buff, static_cast<size_t>(len));
          continue;
        }
        written = snprintf(buff, sizeof buff, form, x);
        break;
      }
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        written = snprintf(buff, sizeof buff, form, static_cast<double>(luaL_checknumber(L, arg)));
        break;
      case 'q':
        addQuoted(L, &b, arg);
        continue;
      case 's': {
        size_t l;
        const char* s = luaL_checklstring(L, arg, &l);
        if (strchr(form, '.') == nullptr && l >= 100) {
          // no precision and a long string: keep it whole
          lua_pushvalue(L, arg);
          luaL_addvalue(&b);
          continue;
        }
        if (form[1] == 's') {  // a plain %s: what the C library writes, up to the first zero byte
          luaL_addlstring(&b, s, strlen(s));
          continue;
        }
        written = snprintf(buff, sizeof buff, form, s);
        break;
      }
      default: {
        char option[2] = {*(strfrmt - 1), '\0'};  // an option at the very end reads as nothing
        return luaL_error(L, "invalid option '%%%s' to 'format'", option);
      }
    }
    (void)written;
    luaL_addlstring(&b, buff, strlen(buff));
  }
  luaL_pushresult(&b);
  return 1;
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

const luaL_Reg kStringFunctions[] = {
    {"byte", strByte},       {"char", strChar},   {"dump", strDump},     {"find", strFind},
    {"format", strFormat},   {"gmatch", strGmatch}, {"gsub", strGsub},
    {"len", strLen},         {"lower", strLower}, {"match", strMatch},   {"rep", strRep},
    {"reverse", strReverse}, {"sub", strSub},     {"upper", strUpper},   {nullptr, nullptr}};

// Every string shares one metatable whose __index is the string table.
void createStringMetatable(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "");
  lua_pushvalue(L, -2);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

}  // namespace

LUALIB_API int luaopen_string(lua_State* L) {
  luaL_register(L, LUA_STRLIBNAME, kStringFunctions);
  lua_getfield(L, -1, "gmatch");  // the old name of gmatch
  lua_setfield(L, -2, "gfind");
  createStringMetatable(L);
  return 1;
}
