/* Build configuration of the Plaxor script engine (Lua 5.1 language with a native vec value). */
#ifndef lconfig_h
#define lconfig_h

#include <limits.h>
#include <stddef.h>

/* Search paths: '/' separated; "!" is replaced by the program's folder. */
#define LUA_PATH "LUA_PATH"
#define LUA_CPATH "LUA_CPATH"
#define LUA_INIT "LUA_INIT"

#define LUA_LDIR "!/lua/"
#define LUA_CDIR "!/"
#define LUA_PATH_DEFAULT "./?.lua;" LUA_LDIR "?.lua;" LUA_LDIR "?/init.lua;" LUA_CDIR "?.lua;" LUA_CDIR "?/init.lua"
#define LUA_CPATH_DEFAULT "./?.dll;" LUA_CDIR "?.dll;" LUA_CDIR "loadall.dll"

#define LUA_DIRSEP "/"
#define LUA_PATHSEP ";"
#define LUA_PATH_MARK "?"
#define LUA_EXECDIR "!"
#define LUA_IGMARK "-"

/* Integer type of the host interface: 32-bit signed. */
#define LUA_INTEGER int

#define LUA_API extern
#define LUALIB_API LUA_API
#define LUAI_FUNC extern
#define LUAI_DATA extern

#define LUA_QL(x) "'" x "'"
#define LUA_QS LUA_QL("%s")

/* Length of chunk names in messages. */
#define LUA_IDSIZE 60

/* Stand-alone interpreter settings (used by the runner). */
#define LUA_PROMPT "> "
#define LUA_PROMPT2 ">> "
#define LUA_PROGNAME "lua"
#define LUA_MAXINPUT 512

/* Compatibility switches of release 5.1. */
#undef LUA_COMPAT_GETN
#undef LUA_COMPAT_LOADLIB
#define LUA_COMPAT_VARARG
#define LUA_COMPAT_MOD
#define LUA_COMPAT_LSTR 1
#define LUA_COMPAT_GFIND
#define LUA_COMPAT_OPENLIB

#define luai_apicheck(L, o) { (void)L; }

#define LUAI_BITSINT 32
#define LUAI_UINT32 unsigned int
#define LUAI_INT32 int
#define LUAI_MAXINT32 INT_MAX
#define LUAI_UMEM size_t
#define LUAI_MEM ptrdiff_t

/* Limits. */
#define LUAI_MAXCALLS 20000      /* nested calls of Lua functions */
#define LUAI_MAXCSTACK 8000      /* slots a C function may reserve */
#define LUAI_MAXCCALLS 200       /* nested C calls and syntax levels */
#define LUAI_MAXVARS 200         /* local variables per function */
#define LUAI_MAXUPVALUES 60      /* upvalues per function */
#define LUAL_BUFFERSIZE 512      /* auxiliary buffer */
#define LUA_MAXCAPTURES 32       /* pattern captures */
#define LUAI_GCPAUSE 200
#define LUAI_GCMUL 200

/* Numbers. */
#define LUA_NUMBER_DOUBLE
#define LUA_NUMBER double
#define LUAI_UACNUMBER double
#define LUA_NUMBER_SCAN "%lf"
#define LUA_NUMBER_FMT "%.14g"
#define lua_number2str(s, n) sprintf((s), LUA_NUMBER_FMT, (n))
#define LUAI_MAXNUMBER2STR 32
#define lua_str2number(s, p) strtod((s), (p))

/* string.format's integer conversions. */
#define LUA_INTFRMLEN "l"
#define LUA_INTFRM_T long

#define LUAI_EXTRASPACE 0

#define luai_userstateopen(L) ((void)L)
#define luai_userstateclose(L) ((void)L)
#define luai_userstatethread(L, L1) ((void)L)
#define luai_userstatefree(L) ((void)L)
#define luai_userstateresume(L, n) ((void)L)
#define luai_userstateyield(L, n) ((void)L)

#endif
