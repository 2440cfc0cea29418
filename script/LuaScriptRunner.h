// One Lua interpreter and the one script file that runs in it: the base of the game's two kinds
// of script host, the robot and the level generator (which also carries editor plug-ins).
//
// The interpreter is made in a fixed order (classes, panic function, libraries, search path,
// globals, helper scripts) with the game's safe library (script/LuaSandbox.h): its scripts come
// from level files, uploads and servers. Every call into it is bounded (script/LuaInterpreterState.h).
// Every failure is reported through reportError, which each host words in its own way, and
// becomes a false result; nothing is retried.
#pragma once

#include "net/Types.h"

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace Orv {

class Game;
class LuaInterpreterState;

class LuaScriptRunner {
public:
   /// The kinds of interpreter: the kind chooses the second helper script.
   enum ScriptType {
      ScriptTypeRobot = 0,
      ScriptTypeLevelgen = 1,
   };

   LuaScriptRunner();
   /// The copy (the editor's) takes the scripts folder, the flag, the script name and the
   /// arguments, and starts without an interpreter: an interpreter is closed by exactly one runner.
   LuaScriptRunner(const LuaScriptRunner &other);
   LuaScriptRunner &operator=(const LuaScriptRunner &) = delete;

   // ---- virtual operations, in slot order -----------------------------------------------------
   /// Compiles the script file and runs its top level; true when both succeed.
   virtual bool runScriptFile();
   /// Formats the message (2048 characters at most) and hands it to the host's reportMessage.
   void reportError(const char *format, ...) __attribute__((format(printf, 2, 3)));
   /// The host's script classes, registered before any library is opened.
   virtual void registerClasses() = 0;
   /// The globals through which the script sees its host.
   virtual void setScriptGlobals() = 0;
   /// Leaves every event list, then closes the interpreter (which collects every script value).
   virtual ~LuaScriptRunner();
   /// The host's report of a failure, in its own words and log.
   virtual void reportMessage(const char *message) = 0;
   /// An event handler of this script failed (LuaEventManager::handleEventFailure). A host that
   /// shuts down on it (a robot) reports, hands itself to its game's delete list and returns true;
   /// the manager then marks the interpreter dead. The base leaves the script alone: false.
   virtual bool handleEventFailure(const char *eventName, const char *message);

   // ---- the interpreter -----------------------------------------------------------------------
   /// Builds the interpreter of the kind; false (reported) when it cannot be made or a helper
   /// script fails.
   bool createInterpreter(ScriptType kind);
   /// Loads the file into the interpreter as a text chunk; false (reported) when it cannot be
   /// read or does not compile. A file is compiled once per interpreter: a robot runs its script
   /// again at every spawn, from the chunk compiled the first time.
   bool compileScriptFile(const std::string &path);
   /// Sets the argument table and runs the chunk on the stack (protected, bounded).
   bool runLoadedChunk();
   /// Sets the argument table and calls the global _main (protected, bounded).
   bool callMain();
   /// Compiles and runs a helper script of the scripts folder.
   bool runHelperFile(const std::string &name);
   /// arg[0] = the script name, arg[1..n] = the arguments.
   void setArgTable();
   /// package.path = the scripts folder followed by "/?.lua".
   void setPackagePath();

   std::string getScriptName() const { return mScriptName; }
   const std::vector<std::string> &getScriptArgs() const { return mScriptArgs; }
   const std::string &getScriptsFolder() const { return mScriptsFolder; }
   bool isScriptFound() const { return mScriptFound; }
   lua_State *getInterpreter() const { return L; }
   LuaInterpreterState *getInterpreterState() const { return mState.get(); }

   /// The game whose objects the script sees; stored in the interpreter's record when it is made.
   void setScriptGame(Game *game);
   Game *getScriptGame() const { return mGame; }

   /// The panic function of every interpreter: throws the engine's message (stack index 1) as a
   /// LuaException.
   static int luaPanicHandler(lua_State *L);

   /// The helper scripts every interpreter and each kind loads.
   static const char *const HelperScript;
   static const char *getKindHelperScript(ScriptType kind);

protected:
   std::string mScriptsFolder;
   bool mScriptFound = false;
   lua_State *L = nullptr;
   std::string mScriptName;
   std::vector<std::string> mScriptArgs;
   Game *mGame = nullptr;

private:
   void closeInterpreter();
   std::unique_ptr<LuaInterpreterState> mState;
};

}  // namespace Orv
