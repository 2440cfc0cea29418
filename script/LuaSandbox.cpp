/*
 * Opens the chosen standard libraries in a new interpreter, then replaces or removes functions in
 * them. The order matters, because the later steps edit tables and globals that the openers have
 * just made. Code can be loaded from strings, reader functions or files, and each way looks at the
 * first byte before the engine compiles anything; dofile, loadfile and require share loadTextFile
 * for this. The file functions take their folder from the interpreter's state and refuse to load
 * without one.
 */
#include "script/LuaSandbox.h"

#include "script/LuaInterpreterState.h"

#include "core/StringUtils.h"
#include "net/platform/FileSystem.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"
#include "script/lua/lualib.h"

#include <cstring>
#include <string>

namespace Orv {

using namespace Wexor;

namespace {

const char BinaryChunkMessage[] = "attempt to load a binary chunk (scripts of the game are text only)";

bool isBinaryChunk(const char *data, size_t size)
{
   // The signature's first character is the escape byte, which does not begin Lua text, so one
   // byte decides. An empty chunk counts as text.
   return size > 0 && data[0] == LUA_SIGNATURE[0];
}

// Expects the chunk or the error message on top of the stack and returns how many results the
// script gets. On failure the message is already there, so nil is pushed and then moved below it,
// giving the usual pair of nil and message.
int loadResult(lua_State *L, int status)
{
   if(status == 0)
      return 1;
   lua_pushnil(L);
   lua_insert(L, -2);  // nil before the message
   return 2;
}

// The full path of a file the script names by bare file name, or "" (with the reason pushed).
std::string resolveScriptFile(lua_State *L, const char *name)
{
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   // Callers tell failure by the empty path and then use the message on top of the stack, as a
   // returned value in loadfile and as a raised error in dofile.
   if(!state || !isBareFileName(name)) {
      lua_pushfstring(L, "cannot open %s: only files of the scripts folder may be loaded, by bare file name", name);
      return std::string();
   }
   return joinDirectory(state->getScriptsFolder(), name);
}

int sandboxLoadstring(lua_State *L)
{
   size_t length = 0;
   const char *text = luaL_checklstring(L, 1, &length);
   const char *chunkName = luaL_optstring(L, 2, text);
   if(isBinaryChunk(text, length)) {
      lua_pushnil(L);
      lua_pushstring(L, BinaryChunkMessage);
      return 2;
   }
   return loadResult(L, luaL_loadbuffer(L, text, length, chunkName));
}

// Lives on the stack of sandboxLoad for one lua_load call and carries the flag from piece to
// piece.
struct PieceReader {
   bool first = true;
};

// Calls the function at index 1 for the pieces, kept in slot 3; the first piece decides whether
// the chunk is text.
const char *readPiece(lua_State *L, void *data, size_t *size)
{
   PieceReader *reader = static_cast<PieceReader *>(data);
   luaL_checkstack(L, 2, "too many nested functions");
   lua_pushvalue(L, 1);
   lua_call(L, 0, 1);
   if(lua_isnil(L, -1)) {
      *size = 0;
      return nullptr;
   }
   if(!lua_isstring(L, -1))
      luaL_error(L, "reader function must return a string");
   // Takes the piece off the top and keeps it referenced in slot 3, so the collector cannot free
   // the text while the engine still reads it. The next piece replaces it.
   lua_replace(L, 3);
   const char *piece = lua_tolstring(L, 3, size);
   // An empty piece has no first byte to judge, so it leaves the flag set.
   if(reader->first && *size > 0) {
      reader->first = false;
      if(isBinaryChunk(piece, *size))
         luaL_error(L, "%s", BinaryChunkMessage);
   }
   return piece;
}

int sandboxLoad(lua_State *L)
{
   const char *chunkName = luaL_optstring(L, 2, "=(load)");
   luaL_checktype(L, 1, LUA_TFUNCTION);
   // Drops extra arguments and fills missing ones with nil, so slot 3 exists whatever the script
   // passed. readPiece depends on these fixed positions.
   lua_settop(L, 3);  // the function, the name and the slot of the current piece
   PieceReader reader;
   return loadResult(L, lua_load(L, readPiece, &reader, chunkName));
}

int sandboxLoadfile(lua_State *L)
{
   const char *name = luaL_checkstring(L, 1);
   std::string path = resolveScriptFile(L, name);
   if(path.empty())
      return loadResult(L, LUA_ERRFILE);
   return loadResult(L, LuaSandbox::loadTextFile(L, path));
}

int sandboxDofile(lua_State *L)
{
   const char *name = luaL_checkstring(L, 1);
   std::string path = resolveScriptFile(L, name);
   if(path.empty())
      return lua_error(L);
   // The call consumes the chunk, so everything above this height afterwards is a result. With a
   // base of 1 and a height of 4 after the call, 3 values are returned.
   int base = lua_gettop(L);
   if(LuaSandbox::loadTextFile(L, path) != 0)
      return lua_error(L);
   lua_call(L, 0, LUA_MULTRET);
   return lua_gettop(L) - base;
}

// The searcher of require: NAME.lua in the scripts folder, dots standing for subfolders.
int searchScriptsFolder(lua_State *L)
{
   std::string name = luaL_checkstring(L, 1);
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   // require gathers the texts its searchers return into its own error message, so a refused name
   // or a missing file is answered with a string. Only a file that exists but does not load raises
   // an error at once.
   if(!state || !LuaSandbox::isSafeModuleName(name)) {
      lua_pushfstring(L, "\n\tno module '%s' in the scripts folder (a module name may not hold '/', '\\' or '..')",
                      name.c_str());
      return 1;
   }
   std::string relative = name;
   // 'ui.menu' becomes 'ui/menu.lua'. The name was checked before this, so the only slashes are
   // the ones made here.
   for(char &c : relative)
      if(c == '.')
         c = '/';
   std::string path = joinDirectory(state->getScriptsFolder(), relative + ".lua");
   if(getFileKind(path) == FileKind::Missing) {
      lua_pushfstring(L, "\n\tno file '%s'", path.c_str());
      return 1;
   }
   if(LuaSandbox::loadTextFile(L, path) != 0)
      luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name.c_str(), path.c_str(), lua_tostring(L, -1));
   // The compiled chunk is left on the stack as the loader, which require then calls.
   return 1;
}

// string.rep with a bounded result. The engine's own repeats its copy count times inside one C
// call (string.rep("", 2^50) would hold the server for good) and grows its result without a limit.
int sandboxStringRep(lua_State *L)
{
   size_t length = 0;
   const char *text = luaL_checklstring(L, 1, &length);
   lua_Integer count = luaL_checkinteger(L, 2);
   // Catching the empty text here also keeps the division below from dividing by zero.
   if(count <= 0 || length == 0) {
      lua_pushliteral(L, "");
      return 1;
   }
   // Dividing the limit avoids a product that could overflow. For a text of 3 bytes, 16777216 / 3
   // gives 5592405, the largest count accepted. A text longer than the limit gives 0, so even one
   // copy is refused.
   if(lua_Integer(LuaSandbox::MaxRepeatedLength / length) < count)
      return luaL_error(L, "resulting string too large (string.rep makes at most %d bytes)",
                        int(LuaSandbox::MaxRepeatedLength));
   size_t total = length * size_t(count);
   // Built by doubling in a block of the interpreter's own, which its memory budget covers, and
   // charged as the bytes it copies.
   lua_chargesteps(L, int(total / LUA_BYTESPERSTEP));
   // The block is a userdata on the stack, so the collector frees it even if a later call raises
   // an error.
   char *result = static_cast<char *>(lua_newuserdata(L, total));
   std::memcpy(result, text, length);
   size_t filled = length;
   // For "ab" and 5 copies the total is 10: filled goes from 2 to 4 to 8, and the copy after the
   // loop adds the last 2 bytes.
   while(filled * 2 <= total) {
      std::memcpy(result + filled, result, filled);
      filled *= 2;
   }
   // The rest is shorter than what is filled, so source and target do not overlap, and it starts
   // on a whole copy of the text.
   std::memcpy(result + filled, result, total - filled);
   lua_pushlstring(L, result, total);
   return 1;
}

void openLibrary(lua_State *L, const char *name, lua_CFunction open)
{
   // Lua's library openers have to be run as Lua calls with the library name as argument, not
   // called directly from C.
   lua_pushcfunction(L, open);
   lua_pushstring(L, name);
   lua_call(L, 1, 0);
}

// A null function stores nil, which removes the field. The table is found by its global name, so
// its library must be open already.
void setField(lua_State *L, const char *table, const char *field, lua_CFunction function)
{
   lua_getglobal(L, table);
   if(function)
      lua_pushcfunction(L, function);
   else
      lua_pushnil(L);
   lua_setfield(L, -2, field);
   lua_pop(L, 1);
}

void restrictOs(lua_State *L)
{
   static const char *const kept[] = {"clock", "date", "difftime", "time"};
   lua_getglobal(L, LUA_OSLIBNAME);
   int full = lua_gettop(L);
   // Copying the kept functions into a new table leaves out everything not named in the list.
   lua_newtable(L);
   int safe = lua_gettop(L);
   for(const char *name : kept) {
      lua_getfield(L, full, name);
      lua_setfield(L, safe, name);
   }
   lua_pushvalue(L, safe);
   lua_setglobal(L, LUA_OSLIBNAME);
   // require answers from this registry table, so the full library left here would still be
   // returned by require("os").
   lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
   lua_pushvalue(L, safe);
   lua_setfield(L, -2, LUA_OSLIBNAME);
   lua_pop(L, 3);
}

void restrictPackage(lua_State *L)
{
   lua_getglobal(L, LUA_LOADLIBNAME);
   int package = lua_gettop(L);
   lua_pushnil(L);
   lua_setfield(L, package, "loadlib");
   lua_pushstring(L, "");
   lua_setfield(L, package, "cpath");

   // The searchers: the preload table, then the scripts folder. No C searchers.
   lua_getfield(L, package, "loaders");
   int oldLoaders = lua_gettop(L);
   lua_newtable(L);
   lua_rawgeti(L, oldLoaders, 1);
   lua_rawseti(L, -2, 1);
   lua_pushcfunction(L, searchScriptsFolder);
   lua_rawseti(L, -2, 2);
   lua_setfield(L, package, "loaders");
   lua_pop(L, 2);
}

}  // namespace

bool LuaSandbox::isSafeModuleName(const std::string &name)
{
   // Dots later become slashes: '.ui' would turn into '/ui.lua' and 'ui.' into 'ui/.lua', so dots
   // at either end are refused. The colon rules out names with a drive letter, such as 'C:x'.
   return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
      name.find("..") == std::string::npos && name.find(':') == std::string::npos && name.front() != '.' &&
      name.back() != '.';
}

int LuaSandbox::loadTextFile(lua_State *L, const std::string &path)
{
   std::string contents, error;
   if(!readFileContents(path, contents, &error)) {
      if(error.empty())
         lua_pushfstring(L, "cannot open %s", path.c_str());
      else
         lua_pushfstring(L, "cannot open %s (%s)", path.c_str(), error.c_str());
      return LUA_ERRFILE;
   }
   if(isBinaryChunk(contents.data(), contents.size())) {
      lua_pushfstring(L, "cannot load %s: %s", path.c_str(), BinaryChunkMessage);
      return LUA_ERRSYNTAX;
   }
   // A first line starting with '#' (such as "#!") is not Lua; its line end stays for the line
   // numbers.
   if(!contents.empty() && contents[0] == '#') {
      size_t end = contents.find('\n');
      contents.erase(0, end == std::string::npos ? contents.size() : end);
   }
   // The leading '@' tells Lua that the name is a file, so its messages show the path and line.
   std::string chunkName = "@" + path;
   return luaL_loadbuffer(L, contents.data(), contents.size(), chunkName.c_str());
}

void LuaSandbox::openLibraries(lua_State *L)
{
   openLibrary(L, "", luaopen_base);
   openLibrary(L, LUA_LOADLIBNAME, luaopen_package);
   openLibrary(L, LUA_TABLIBNAME, luaopen_table);
   openLibrary(L, LUA_OSLIBNAME, luaopen_os);
   openLibrary(L, LUA_STRLIBNAME, luaopen_string);
   openLibrary(L, LUA_MATHLIBNAME, luaopen_math);
   openLibrary(L, LUA_VECLIBNAME, luaopen_vec);
   openLibrary(L, LUA_GCVECLIBNAME, luaopen_gcvec);

   // These must follow the base library, whose opener would otherwise put its own versions back
   // over them.
   lua_pushcfunction(L, sandboxLoad);
   lua_setglobal(L, "load");
   lua_pushcfunction(L, sandboxLoadstring);
   lua_setglobal(L, "loadstring");
   lua_pushcfunction(L, sandboxLoadfile);
   lua_setglobal(L, "loadfile");
   lua_pushcfunction(L, sandboxDofile);
   lua_setglobal(L, "dofile");
   lua_pushnil(L);
   lua_setglobal(L, "newproxy");

   setField(L, LUA_STRLIBNAME, "dump", nullptr);
   setField(L, LUA_STRLIBNAME, "rep", sandboxStringRep);
   restrictOs(L);
   restrictPackage(L);
}

}  // namespace Orv
