// What the script host's tests share: the helper scripts of the source tree, a log recorder, and
// a small script host that registers LuaUtil (and whatever else a test adds), records its reports
// and runs Lua text in its interpreter the way the game runs a script file.
#pragma once

#include "support/ChildProcess.h"

#include "script/LuaBinder.h"
#include "script/LuaInterpreterState.h"
#include "script/LuaScriptRunner.h"
#include "script/LuaUtil.h"

#include "core/StringUtils.h"
#include "net/Log.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

#include <functional>
#include <string>
#include <vector>

namespace Orv {
namespace ScriptTest {

/// The game's helper scripts as the source tree holds them.
inline std::string helperScriptsFolder()
{
   return std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
}

/// A scripts folder of its own: the game's helper scripts copied into a fresh folder, to which a
/// test adds modules.
class ScriptsFolder {
public:
   ScriptsFolder()
   {
      mScripts = mDir.file("scripts");
      std::string command = "mkdir -p '" + mScripts + "' && cp '" + helperScriptsFolder() + "'/*.lua '" +
                            mScripts + "'";
      if(std::system(command.c_str()) != 0)
         mScripts.clear();
   }
   const std::string &scripts() const { return mScripts; }
   /// The temporary folder that holds the scripts folder.
   const TestSupport::TempDir &dir() const { return mDir; }
   std::string file(const std::string &name) const { return mDir.file(name); }
   void write(const std::string &path, const std::string &text) const { TestSupport::writeFile(path, text); }

private:
   TestSupport::TempDir mDir;
   std::string mScripts;
};

/// Collects the lines logged with the mask while it lives.
class CapturedLog : public Wexor::LogConsumer {
public:
   explicit CapturedLog(Wexor::U32 mask = 0xFFFFFFFFu) { setTypeMask(mask); }
   void output(const char *text) override
   {
      std::string line = text;
      while(!line.empty() && (line.back() == '\n' || line.back() == '\r'))
         line.pop_back();
      lines.push_back(line);
   }
   bool has(const std::string &part) const { return count(part) > 0; }
   int count(const std::string &part) const
   {
      int n = 0;
      for(const std::string &line : lines)
         if(line.find(part) != std::string::npos)
            n++;
      return n;
   }
   std::string all() const
   {
      std::string text;
      for(const std::string &line : lines)
         text += line + "\n";
      return text;
   }
   std::vector<std::string> lines;
};

/// A script host for tests: a level-generator kind of interpreter with LuaUtil and the classes a
/// test registers, whose reports are recorded.
class TestHost : public LuaScriptRunner {
public:
   explicit TestHost(const std::string &scriptsFolder = helperScriptsFolder()) { mScriptsFolder = scriptsFolder; }
   ~TestHost() override = default;

   void setScript(const std::string &path, const std::vector<std::string> &arguments = {})
   {
      mScriptName = path;
      mScriptArgs = arguments;
   }

   void reportMessage(const char *message) override { reports.push_back(message); }
   void registerClasses() override
   {
      LuaBinder<LuaUtil>::registerClass(L);
      for(auto &registration : registrations)
         registration(L);
   }
   void setScriptGlobals() override
   {
      for(auto &global : globals)
         global(L);
   }
   bool handleEventFailure(const char *eventName, const char *message) override
   {
      eventFailures.push_back(std::string(eventName) + ": " + message);
      return shutsDownOnEventFailure;
   }

   /// Builds the interpreter (level-generator kind).
   bool start() { return createInterpreter(ScriptTypeLevelgen); }

   /// Runs the text as a chunk the way a script file runs; false (reported) on failure.
   bool run(const std::string &text)
   {
      if(luaL_loadbuffer(L, text.data(), text.size(), "=test") != 0) {
         reports.push_back(std::string("compile: ") + lua_tostring(L, -1));
         lua_pop(L, 1);
         return false;
      }
      return runLoadedChunk();
   }

   /// The global as text (tostring), "nil" for nil.
   std::string global(const char *name)
   {
      lua_getglobal(L, name);
      std::string text;
      if(lua_isstring(L, -1) && lua_type(L, -1) == LUA_TSTRING)
         text = lua_tostring(L, -1);
      else if(lua_isnumber(L, -1)) {
         lua_pushvalue(L, -1);
         text = lua_tostring(L, -1);
         lua_pop(L, 1);
      }
      else if(lua_isboolean(L, -1))
         text = lua_toboolean(L, -1) ? "true" : "false";
      else
         text = luaL_typename(L, -1);
      lua_pop(L, 1);
      return text;
   }

   std::string lastReport() const { return reports.empty() ? std::string() : reports.back(); }

   std::vector<std::string> reports;
   std::vector<std::string> eventFailures;
   bool shutsDownOnEventFailure = false;
   std::vector<std::function<void(lua_State *)>> registrations;
   std::vector<std::function<void(lua_State *)>> globals;
};

/// Shortens the bound on one call into a game script for the life of the object.
class ShortBound {
public:
   ShortBound(Wexor::U32 instructions, Wexor::U32 milliseconds = 0)
   {
      LuaInterpreterState::setLimits(instructions, milliseconds);
   }
   ~ShortBound() { LuaInterpreterState::setLimits(0, 0); }
};

/// Shortens the memory budget of the interpreters made during the life of the object.
class ShortMemoryBudget {
public:
   explicit ShortMemoryBudget(size_t bytes) { LuaInterpreterState::setMemoryBudgetOverride(bytes); }
   ~ShortMemoryBudget() { LuaInterpreterState::setMemoryBudgetOverride(0); }
};

}  // namespace ScriptTest
}  // namespace Orv
