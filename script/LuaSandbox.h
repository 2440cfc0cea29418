// The standard library of the interpreters the game runs scripts in. Those scripts come from level
// files, uploads and servers, so their library reaches nothing of the machine beyond the game:
//
//   - base, package, table, os, string, math, vec and gcvec are opened; io and debug are not;
//   - os keeps only clock, date, difftime and time; string.dump is removed;
//   - package.loadlib is removed and package.cpath is empty; require finds modules only as
//     NAME.lua in the scripts folder (a name holding '/', '\' or ".." is refused), through a
//     searcher that ignores package.path;
//   - load, loadstring, loadfile and dofile accept text chunks only (a binary chunk is refused
//     with an error, never run); loadfile and dofile read only bare file names of the scripts
//     folder, and never standard input;
//   - string.rep makes at most MaxRepeatedLength bytes (a longer result is an error), in memory
//     the interpreter's budget counts: the engine's own loops once per copy, even for copies of
//     nothing, out of reach of the bound on runaway scripts;
//   - newproxy is removed: the collector runs finalizers with the count hook off, so a script's
//     own finalizer could run forever past the bound on every call.
//
// The stand-alone plaxor-lua program keeps the full libraries; it does not use this file.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

namespace Orv {

class LuaSandbox {
public:
   /// The longest result of string.rep (16 MiB).
   static constexpr size_t MaxRepeatedLength = size_t(1) << 24;

   /// Opens the library set above into a new interpreter. Raises the engine's errors (outside a
   /// protected call: through the panic function).
   static void openLibraries(lua_State *L);

   /// Loads the file as a text chunk named "@path": 0 with the chunk on the stack, else an error
   /// status with the message on the stack (a missing or unreadable file gives "cannot open
   /// PATH ..."; a binary chunk is refused). A first line starting with '#' is skipped, as the
   /// engine's file loader does. Never blocks on a pipe or reads a folder.
   static int loadTextFile(lua_State *L, const std::string &path);

   /// Whether a module name may be looked up in the scripts folder.
   static bool isSafeModuleName(const std::string &name);
};

}  // namespace Orv
