// The input/output library: file handles over the host's C streams, the default input and
// output files, and the io functions. Written against the public host interface only.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

// How a handle is closed.
enum class Closer { File, Pipe, Standard };

// The block of a file-handle userdata.
struct FileHandle {
  // Also null before a successful open, so a handle whose open failed counts as closed.
  FILE* f;  // null once closed
  Closer closer;
};

// Registry keys of the default input and output files.
constexpr const char* kDefaultInput = "_IO_input";
constexpr const char* kDefaultOutput = "_IO_output";

// Turns the outcome of a C stream call into script results: true alone, or nil, a message and the
// error number. It returns how many it pushed, so callers can return it directly.
int pushResult(lua_State* L, bool ok, const char* filename) {
  int en = errno;  // calls to the host interface may change it
  if (ok) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushnil(L);
  if (filename)
    lua_pushfstring(L, "%s: %s", filename, strerror(en));
  else
    lua_pushfstring(L, "%s", strerror(en));
  lua_pushinteger(L, en);
  return 3;
}

// Raises the failure instead of returning it as pushResult does. It must follow the failed call at
// once, because errno is read here.
[[noreturn]] void fileError(lua_State* L, int arg, const char* filename) {
  lua_pushfstring(L, "%s: %s", filename, strerror(errno));
  luaL_argerror(L, arg, lua_tostring(L, -1));
  abort();  // not reached: the argument error does not return
}

// Raises an error for anything that is not a file handle, but accepts a closed one, which handleGc
// and handleToString rely on.
FileHandle* toHandle(lua_State* L, int idx) {
  return static_cast<FileHandle*>(luaL_checkudata(L, idx, LUA_FILEHANDLE));
}

FILE* toOpenFile(lua_State* L) {
  FileHandle* h = toHandle(L, 1);
  if (h->f == nullptr) luaL_error(L, "attempt to use a closed file");
  return h->f;
}

// A new, not yet opened handle on the top of the stack.
FileHandle* newHandle(lua_State* L) {
  // The handle exists, with a null stream and its metatable set, before the caller opens anything.
  // An allocation error can then leave no open stream without an owner, and __gc finds a valid
  // block.
  FileHandle* h = static_cast<FileHandle*>(lua_newuserdata(L, sizeof(FileHandle)));
  h->f = nullptr;
  h->closer = Closer::File;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_setmetatable(L, -2);
  return h;
}

// Closes the handle at index 1 the way it was opened.
int closeHandle(lua_State* L) {
  FileHandle* h = toHandle(L, 1);
  // The stream must still be open here; each caller tests for null first, since neither fclose nor
  // pclose accepts it.
  switch (h->closer) {
    case Closer::Standard:
      lua_pushnil(L);
      lua_pushliteral(L, "cannot close standard file");
      return 2;
    case Closer::Pipe: {
      int ok = pclose(h->f) != -1;
      // Cleared even when pclose reports failure, so that __gc does not close the same stream a
      // second time.
      h->f = nullptr;
      return pushResult(L, ok, nullptr);
    }
    case Closer::File:
    default: {
      int ok = fclose(h->f) == 0;
      h->f = nullptr;
      return pushResult(L, ok, nullptr);
    }
  }
}

int ioType(lua_State* L) {
  luaL_checkany(L, 1);
  void* ud = lua_touserdata(L, 1);
  // The value is a file when its metatable is the very one registered under LUA_FILEHANDLE. Unlike
  // toHandle, this yields nil for other values instead of raising an error.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_FILEHANDLE);
  if (ud == nullptr || !lua_getmetatable(L, 1) || !lua_rawequal(L, -2, -1))
    lua_pushnil(L);  // not a file
  else if (static_cast<FileHandle*>(ud)->f == nullptr)
    lua_pushliteral(L, "closed file");
  else
    lua_pushliteral(L, "file");
  return 1;
}

FILE* defaultFile(lua_State* L, const char* key, const char* what) {
  // The handle stays on the stack above the arguments, and readFormats and writeValues allow for
  // that one extra value when they count.
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  FileHandle* h = static_cast<FileHandle*>(lua_touserdata(L, -1));
  if (h == nullptr || h->f == nullptr) luaL_error(L, "standard %s file is closed", what);
  return h->f;
}

int ioClose(lua_State* L) {
  // With no arguments the stack is empty, so the default output lands at index 1, where toOpenFile
  // and closeHandle look.
  if (lua_isnone(L, 1)) lua_getfield(L, LUA_REGISTRYINDEX, kDefaultOutput);
  toOpenFile(L);
  return closeHandle(L);
}

int handleGc(lua_State* L) {
  FileHandle* h = toHandle(L, 1);
  // Closed handles have nothing left to release, and the standard streams belong to the process,
  // so both are passed over.
  if (h->f != nullptr && h->closer != Closer::Standard) closeHandle(L);
  return 0;
}

int handleToString(lua_State* L) {
  FileHandle* h = toHandle(L, 1);
  if (h->f == nullptr)
    lua_pushliteral(L, "file (closed)");
  else
    lua_pushfstring(L, "file (%p)", static_cast<void*>(h->f));
  return 1;
}

int ioOpen(lua_State* L) {
  const char* filename = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  FileHandle* h = newHandle(L);
  h->f = fopen(filename, mode);
  // On success the handle on the top is the one result; on failure pushResult puts its three above
  // it, and the unopened handle is left to the collector.
  return (h->f == nullptr) ? pushResult(L, false, filename) : 1;
}

int ioPopen(lua_State* L) {
  const char* command = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  FileHandle* h = newHandle(L);
  // Flushes every output stream first, so that text already written by the script comes out ahead
  // of what the command prints.
  fflush(nullptr);
  h->f = popen(command, mode);
  h->closer = Closer::Pipe;
  return (h->f == nullptr) ? pushResult(L, false, command) : 1;
}

int ioTmpfile(lua_State* L) {
  FileHandle* h = newHandle(L);
  h->f = tmpfile();
  return (h->f == nullptr) ? pushResult(L, false, nullptr) : 1;
}

// io.input / io.output: with a name opens it, with a handle takes it; returns the current file.
int defaultFileFunction(lua_State* L, const char* key, const char* mode) {
  if (!lua_isnoneornil(L, 1)) {
    // A number also converts here and is taken as a file name; a handle gives null and goes to the
    // other branch.
    const char* filename = lua_tostring(L, 1);
    if (filename) {
      FileHandle* h = newHandle(L);
      h->f = fopen(filename, mode);
      // The error leaves before the registry is changed, so the earlier default file stays in
      // force.
      if (h->f == nullptr) fileError(L, 1, filename);
    } else {
      toOpenFile(L);  // must be an open handle
      lua_pushvalue(L, 1);
    }
    // The former default is only replaced, not closed; unless it is a standard stream, its __gc
    // closes it once nothing refers to it.
    lua_setfield(L, LUA_REGISTRYINDEX, key);
  }
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  return 1;
}

int ioInput(lua_State* L) { return defaultFileFunction(L, kDefaultInput, "r"); }
int ioOutput(lua_State* L) { return defaultFileFunction(L, kDefaultOutput, "w"); }

// Always leaves one string on the stack. A line longer than the buffer is gathered over several
// rounds. "ab\n" gives "ab" and true, an empty line gives "" and true, and the end of the file
// gives "" and false.
bool readLine(lua_State* L, FILE* f) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (;;) {
    char* p = luaL_prepbuffer(&b);
    if (fgets(p, LUAL_BUFFERSIZE, f) == nullptr) {  // end of file
      luaL_pushresult(&b);
      return lua_objlen(L, -1) > 0;  // true when something was read
    }
    size_t l = strlen(p);
    if (l == 0 || p[l - 1] != '\n') {
      luaL_addsize(&b, l);
    } else {
      luaL_addsize(&b, l - 1);  // drop the newline
      luaL_pushresult(&b);
      return true;
    }
  }
}

int ioLinesStep(lua_State* L) {
  FileHandle* h = static_cast<FileHandle*>(lua_touserdata(L, lua_upvalueindex(1)));
  // The script may have closed the file between two steps of the loop.
  if (h->f == nullptr) return luaL_error(L, "file is already closed");
  bool ok = readLine(L, h->f);
  if (ferror(h->f)) return luaL_error(L, "%s", strerror(errno));
  if (ok) return 1;
  if (lua_toboolean(L, lua_upvalueindex(2))) {  // the iterator opened the file: close it
    // closeHandle works on index 1, so the stack is emptied before the handle is pushed.
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    closeHandle(L);
  }
  return 0;
}

// Holding the handle as an upvalue keeps it from being collected while the iterator is in use. The
// second upvalue tells ioLinesStep whether to close the file at its end.
void pushLinesIterator(lua_State* L, int idx, bool toclose) {
  lua_pushvalue(L, idx);
  lua_pushboolean(L, toclose);
  lua_pushcclosure(L, ioLinesStep, 2);
}

int handleLines(lua_State* L) {
  toOpenFile(L);
  pushLinesIterator(L, 1, false);
  return 1;
}

int ioLines(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {  // the default input
    lua_getfield(L, LUA_REGISTRYINDEX, kDefaultInput);
    return handleLines(L);
  }
  const char* filename = luaL_checkstring(L, 1);
  FileHandle* h = newHandle(L);
  h->f = fopen(filename, "r");
  if (h->f == nullptr) fileError(L, 1, filename);
  // The script never receives this handle, so the iterator is told to close it.
  pushLinesIterator(L, lua_gettop(L), true);
  return 1;
}

bool readNumber(lua_State* L, FILE* f) {
  double d;
  if (fscanf(f, LUA_NUMBER_SCAN, &d) == 1) {
    lua_pushnumber(L, d);
    return true;
  }
  lua_pushnil(L);  // keep one result per format
  return false;
}

// Serves a read of 0 characters: it looks at the next one and puts it back. The empty string is
// pushed in both cases, and readFormats turns it into nil at the end of the file.
bool testEof(lua_State* L, FILE* f) {
  int c = getc(f);
  ungetc(c, f);
  lua_pushliteral(L, "");
  return c != EOF;
}

// Reads up to n characters in buffer-sized pieces. If the buffer held 1000, n = 2500 would be read
// as 1000, 1000 and 500. A short piece means the end of the file or an error and stops the loop.
bool readChars(lua_State* L, FILE* f, size_t n) {
  size_t rlen = LUAL_BUFFERSIZE;
  size_t nr;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  do {
    char* p = luaL_prepbuffer(&b);
    if (rlen > n) rlen = n;
    nr = fread(p, sizeof(char), rlen, f);
    luaL_addsize(&b, nr);
    n -= nr;
  } while (n > 0 && nr == rlen);
  luaL_pushresult(&b);
  // A partial read still succeeds; it fails only if characters were wanted and none came.
  return n == 0 || lua_objlen(L, -1) > 0;
}

int readFormats(lua_State* L, FILE* f, int first) {
  // One stack value is not a format: the handle itself, at index 1 for a method call or pushed on
  // the top by defaultFile for io.read.
  int nargs = lua_gettop(L) - 1;
  bool ok;
  int n;
  // Clears old error and end-of-file marks, so that the ferror test below speaks only of this
  // call.
  clearerr(f);
  if (nargs == 0) {  // no formats: one line
    ok = readLine(L, f);
    n = first + 1;
  } else {
    luaL_checkstack(L, nargs + LUA_MINSTACK, "too many arguments");
    ok = true;
    // Reading stops at the first failure, and n also counts the results. If the first of two
    // formats of file:read fails, n goes from 2 to 3 and 3 - 2 = 1 result, a nil, is returned.
    for (n = first; nargs-- && ok; n++) {
      if (lua_type(L, n) == LUA_TNUMBER) {
        size_t l = static_cast<size_t>(lua_tointeger(L, n));
        ok = (l == 0) ? testEof(L, f) : readChars(L, f, l);
      } else {
        const char* p = lua_tostring(L, n);
        luaL_argcheck(L, p && p[0] == '*', n, "invalid option");
        switch (p[1]) {
          case 'n':
            ok = readNumber(L, f);
            break;
          case 'l':
            ok = readLine(L, f);
            break;
          case 'a':
            // The largest possible count makes readChars go on until a short read. At the end of
            // the file the empty string is a valid result, so its return value is not used.
            readChars(L, f, ~static_cast<size_t>(0));
            ok = true;  // always succeeds
            break;
          default:
            return luaL_argerror(L, n, "invalid format");
        }
      }
    }
  }
  // After a stream error the values already read are not returned, only nil, the message and the
  // number.
  if (ferror(f)) return pushResult(L, false, nullptr);
  if (!ok) {
    lua_pop(L, 1);  // the failed result
    lua_pushnil(L);
  }
  return n - first;
}

int ioRead(lua_State* L) { return readFormats(L, defaultFile(L, kDefaultInput, "input"), 1); }

int handleRead(lua_State* L) { return readFormats(L, toOpenFile(L), 2); }

int writeValues(lua_State* L, FILE* f, int arg) {
  int nargs = lua_gettop(L) - 1;
  bool ok = true;
  // After a failed write nothing more is written, though the remaining arguments are still
  // checked. An argument of the wrong type raises an error only when reached, after the earlier
  // ones were written.
  for (; nargs--; arg++) {
    if (lua_type(L, arg) == LUA_TNUMBER) {
      ok = ok && fprintf(f, LUA_NUMBER_FMT, lua_tonumber(L, arg)) > 0;
    } else {
      size_t l;
      const char* s = luaL_checklstring(L, arg, &l);
      ok = ok && fwrite(s, sizeof(char), l, f) == l;
    }
  }
  return pushResult(L, ok, nullptr);
}

int ioWrite(lua_State* L) { return writeValues(L, defaultFile(L, kDefaultOutput, "output"), 1); }

int handleWrite(lua_State* L) { return writeValues(L, toOpenFile(L), 2); }

int handleSeek(lua_State* L) {
  static const int mode[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  static const char* const modenames[] = {"set", "cur", "end", nullptr};
  FILE* f = toOpenFile(L);
  // The option's position in modenames picks the entry of mode, so both arrays must keep the same
  // order.
  int op = luaL_checkoption(L, 2, "cur", modenames);
  // offsets that fit the host interface's integer are read as integers (rounded like every other
  // integer argument); larger ones, beyond 2 GB, as numbers
  lua_Number offset = luaL_optnumber(L, 3, 0);
  off_t off = (offset > -2147483648.0 && offset < 2147483647.0) ? static_cast<off_t>(luaL_optinteger(L, 3, 0))
                                                                  : static_cast<off_t>(offset);
  if (fseeko(f, off, mode[op]) != 0) return pushResult(L, false, nullptr);
  // The result is the new position, so seek() tells where the file stands without moving it, and
  // seek("end") gives its size.
  lua_pushnumber(L, static_cast<lua_Number>(ftello(f)));
  return 1;
}

int handleSetvbuf(lua_State* L) {
  static const int mode[] = {_IONBF, _IOFBF, _IOLBF};
  static const char* const modenames[] = {"no", "full", "line", nullptr};
  FILE* f = toOpenFile(L);
  // The null default makes the mode a required argument.
  int op = luaL_checkoption(L, 2, nullptr, modenames);
  lua_Integer sz = luaL_optinteger(L, 3, LUAL_BUFFERSIZE);
  int res = setvbuf(f, nullptr, mode[op], static_cast<size_t>(sz));
  return pushResult(L, res == 0, nullptr);
}

int ioFlush(lua_State* L) {
  return pushResult(L, fflush(defaultFile(L, kDefaultOutput, "output")) == 0, nullptr);
}

int handleFlush(lua_State* L) { return pushResult(L, fflush(toOpenFile(L)) == 0, nullptr); }

const luaL_Reg kIoFunctions[] = {{"close", ioClose}, {"flush", ioFlush},   {"input", ioInput},
                                 {"lines", ioLines}, {"open", ioOpen},     {"output", ioOutput},
                                 {"popen", ioPopen}, {"read", ioRead},     {"tmpfile", ioTmpfile},
                                 {"type", ioType},   {"write", ioWrite},   {nullptr, nullptr}};

const luaL_Reg kHandleMethods[] = {{"close", ioClose},         {"flush", handleFlush},
                                   {"lines", handleLines},     {"read", handleRead},
                                   {"seek", handleSeek},       {"setvbuf", handleSetvbuf},
                                   {"write", handleWrite},     {"__gc", handleGc},
                                   {"__tostring", handleToString}, {nullptr, nullptr}};

// Expects the library table on the top of the stack and stores the handle there under name. A null
// defaultKey, as for stderr, makes it neither default file.
void createStandardFile(lua_State* L, FILE* f, const char* defaultKey, const char* name) {
  FileHandle* h = newHandle(L);
  h->f = f;
  h->closer = Closer::Standard;
  if (defaultKey) {
    // lua_setfield pops the value it stores, so a copy is needed to keep the handle for the
    // library table.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, defaultKey);
  }
  lua_setfield(L, -2, name);
}

}  // namespace

LUALIB_API int luaopen_io(lua_State* L) {
  // The metatable has to be registered before the standard files are created, because newHandle
  // looks it up by this name.
  luaL_newmetatable(L, LUA_FILEHANDLE);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");  // methods are found in the metatable itself
  luaL_register(L, nullptr, kHandleMethods);
  lua_pop(L, 1);
  // Leaves the library table on the top, where createStandardFile expects it and from where it is
  // returned.
  luaL_register(L, LUA_IOLIBNAME, kIoFunctions);
  createStandardFile(L, stdin, kDefaultInput, "stdin");
  createStandardFile(L, stdout, kDefaultOutput, "stdout");
  createStandardFile(L, stderr, nullptr, "stderr");
  return 1;
}
