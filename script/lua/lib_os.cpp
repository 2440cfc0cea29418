// The operating-system library: time and date, environment, files by name, processes.
// Written against the public host interface only.

#include <errno.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

// Gives true alone, or nil, a message that starts with filename, and the error number. Here
// filename has to be given, as it always goes into the message.
int pushResult(lua_State* L, bool ok, const char* filename) {
  int en = errno;  // calls to the host interface may change it
  if (ok) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushnil(L);
  lua_pushfstring(L, "%s: %s", filename, strerror(en));
  lua_pushinteger(L, en);
  return 3;
}

int osExecute(lua_State* L) {
  // Without a command, system receives null and tells whether a shell is available; otherwise its
  // status is passed on unchanged.
  lua_pushinteger(L, system(luaL_optstring(L, 1, nullptr)));
  return 1;
}

int osRemove(lua_State* L) {
  const char* filename = luaL_checkstring(L, 1);
  return pushResult(L, remove(filename) == 0, filename);
}

int osRename(lua_State* L) {
  const char* fromname = luaL_checkstring(L, 1);
  const char* toname = luaL_checkstring(L, 2);
  return pushResult(L, rename(fromname, toname) == 0, fromname);
}

int osTmpname(lua_State* L) {
  char buff[32];
  strcpy(buff, "/tmp/lua_XXXXXX");
  // mkstemp fills in the X characters in place and creates the file, which reserves the name.
  int fd = mkstemp(buff);
  if (fd == -1) return luaL_error(L, "unable to generate a unique filename");
  // Only the descriptor is closed; the empty file stays on disk for the script to use or remove.
  close(fd);
  lua_pushstring(L, buff);
  return 1;
}

int osGetenv(lua_State* L) {
  lua_pushstring(L, getenv(luaL_checkstring(L, 1)));  // nil when absent
  return 1;
}

int osClock(lua_State* L) {
  // Processor time used by the process, in seconds, not time on the clock.
  lua_pushnumber(L, static_cast<lua_Number>(clock()) / static_cast<lua_Number>(CLOCKS_PER_SEC));
  return 1;
}

void setField(lua_State* L, const char* key, int value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, key);
}

void setBoolField(lua_State* L, const char* key, int value) {
  // Leaving the field out keeps "unknown" apart from false; getBoolField reads a missing field
  // back as -1.
  if (value < 0) return;  // undefined
  lua_pushboolean(L, value);
  lua_setfield(L, -2, key);
}

int getBoolField(lua_State* L, const char* key) {
  lua_getfield(L, -1, key);
  int res = lua_isnil(L, -1) ? -1 : lua_toboolean(L, -1);
  lua_pop(L, 1);
  return res;
}

// A negative d marks a required field. Without "hour" osTime gets its default of 12, while a
// missing "day" raises an error. A value that is not a number counts as missing.
int getField(lua_State* L, const char* key, int d) {
  int res;
  lua_getfield(L, -1, key);
  if (lua_isnumber(L, -1)) {
    res = static_cast<int>(lua_tointeger(L, -1));
  } else {
    if (d < 0) return luaL_error(L, "field '%s' missing in date table", key);
    res = d;
  }
  lua_pop(L, 1);
  return res;
}

// A number of seconds as the host's time type.
time_t toTime(lua_State* L, int arg) {
  // The range test is written as a negation so that NaN, for which both comparisons are false, is
  // caught as well.
  lua_Number n = luaL_checknumber(L, arg);
  if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0))
    return static_cast<time_t>(INT64_MIN);  // what the host's conversion gives for such a number
  return static_cast<time_t>(n);
}

int osDate(lua_State* L) {
  const char* s = luaL_optstring(L, 1, "%c");
  time_t t = lua_isnoneornil(L, 2) ? time(nullptr) : toTime(L, 2);
  struct tm stmBuf;
  struct tm* stm;
  if (*s == '!') {  // UTC
    stm = gmtime_r(&t, &stmBuf);
    // Past the mark the rest is handled as usual, so "!*t" gives the table in UTC.
    s++;
  } else {
    stm = localtime_r(&t, &stmBuf);
  }
  if (stm == nullptr) {  // a date that cannot be represented
    lua_pushnil(L);
  } else if (strcmp(s, "*t") == 0) {
    lua_createtable(L, 0, 9);
    setField(L, "sec", stm->tm_sec);
    setField(L, "min", stm->tm_min);
    setField(L, "hour", stm->tm_hour);
    setField(L, "day", stm->tm_mday);
    // The C structure counts months from 0 and years from 1900, so 0 and 124 become 1 and 2024.
    // The days of the week and year also start at 1 here.
    setField(L, "month", stm->tm_mon + 1);
    setField(L, "year", stm->tm_year + 1900);
    setField(L, "wday", stm->tm_wday + 1);
    setField(L, "yday", stm->tm_yday + 1);
    setBoolField(L, "isdst", stm->tm_isdst);
  } else {
    char cc[3] = {'%', '\0', '\0'};
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; *s; s++) {
      // A lone % at the end of the format has no letter to go with it and is copied as it is.
      if (*s != '%' || *(s + 1) == '\0') {
        luaL_addchar(&b, *s);
      } else {
        char buff[200];
        cc[1] = *(++s);
        // Each conversion is formatted by itself, so the buffer has to hold just one result, not
        // the whole text. When strftime returns 0, nothing is added.
        size_t reslen = strftime(buff, sizeof buff, cc, stm);
        luaL_addlstring(&b, buff, reslen);
      }
    }
    luaL_pushresult(&b);
  }
  return 1;
}

int osTime(lua_State* L) {
  time_t t;
  if (lua_isnoneornil(L, 1)) {
    t = time(nullptr);
  } else {
    struct tm ts;
    memset(&ts, 0, sizeof ts);
    luaL_checktype(L, 1, LUA_TTABLE);
    // Drops any further arguments so that the table is on the top, where getField and getBoolField
    // look for it.
    lua_settop(L, 1);
    ts.tm_sec = getField(L, "sec", 0);
    ts.tm_min = getField(L, "min", 0);
    ts.tm_hour = getField(L, "hour", 12);
    ts.tm_mday = getField(L, "day", -1);
    // wraps around at the int limits like the reference interpreter (no signed overflow)
    ts.tm_mon = static_cast<int>(static_cast<unsigned>(getField(L, "month", -1)) - 1u);
    ts.tm_year = static_cast<int>(static_cast<unsigned>(getField(L, "year", -1)) - 1900u);
    // With -1 for a missing field, mktime works out for itself whether daylight saving time
    // applies.
    ts.tm_isdst = getBoolField(L, "isdst");
    // mktime also brings values outside their usual range into order: month 13 becomes January of
    // the next year, and day 0 the last day of the month before.
    t = mktime(&ts);
  }
  if (t == static_cast<time_t>(-1))
    lua_pushnil(L);
  else
    lua_pushnumber(L, static_cast<lua_Number>(t));
  return 1;
}

int osDifftime(lua_State* L) {
  // A missing second time counts as 0, so the first is returned as a plain number of seconds.
  lua_pushnumber(L, difftime(toTime(L, 1), lua_isnoneornil(L, 2) ? 0 : toTime(L, 2)));
  return 1;
}

int osSetlocale(lua_State* L) {
  static const int cat[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  static const char* const catnames[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
  const char* l = luaL_optstring(L, 1, nullptr);
  int op = luaL_checkoption(L, 2, "all", catnames);
  // A null locale only asks for the current setting. When setlocale refuses a name it returns
  // null, which reaches the script as nil.
  lua_pushstring(L, setlocale(cat[op], l));
  return 1;
}

int osExit(lua_State* L) {
  // Ends the whole process, not just the script; exit flushes the open C streams on the way.
  exit(luaL_optint(L, 1, EXIT_SUCCESS));
}

const luaL_Reg kOsFunctions[] = {{"clock", osClock},       {"date", osDate},     {"difftime", osDifftime},
                                 {"execute", osExecute},   {"exit", osExit},     {"getenv", osGetenv},
                                 {"remove", osRemove},     {"rename", osRename}, {"setlocale", osSetlocale},
                                 {"time", osTime},         {"tmpname", osTmpname}, {nullptr, nullptr}};

}  // namespace

LUALIB_API int luaopen_os(lua_State* L) {
  luaL_register(L, LUA_OSLIBNAME, kOsFunctions);
  return 1;
}
