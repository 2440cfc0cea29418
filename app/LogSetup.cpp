/*
 * Sets up four log outputs and decides which message types each one takes. setupLogging opens the
 * two files and gives all four their starting masks; applyLogSettings later narrows the main log
 * alone, once the settings have been read. The in-game console output passes text to a printer
 * that the client shell installs and removes.
 */
#include "app/LogSetup.h"

#include "core/IniSettings.h"
#include "core/StringUtils.h"

namespace Orv {

using namespace Wexor;

FileLogConsumer gMainLog;
FileLogConsumer gServerLog;
StdoutLogConsumer gStdoutLog;
OglConsoleLogConsumer gConsoleLog;

// Text that arrives while no printer is set is dropped, not kept for later, so messages logged
// before the console opens don't appear in it.
void OglConsoleLogConsumer::output(const char *text)
{
   if(mPrinter)
      mPrinter(text);
}

// The main log is opened with "w" and starts empty on each run, while the server log uses "a" and
// keeps earlier runs. A file that can't be opened is reported but doesn't stop the program.
void setupLogging(const std::string &logDir)
{
   // A link or a pipe at a log's name is refused (the error names the file); a device such as
   // /dev/null is written as it stands.
   std::string error;
   std::string mainPath = joinDirectory(logDir, "plaxor.log");
   if(!gMainLog.open(mainPath.c_str(), "w", &error))
      logMessage(LogError, "Could not open the log file %s: %s", mainPath.c_str(), error.c_str());
   logTo(&gMainLog, "------ Plaxor Log File ------");

   std::string serverPath = joinDirectory(logDir, "plaxor_server.log");
   if(!gServerLog.open(serverPath.c_str(), "a", &error))
      logMessage(LogError, "Could not open the log file %s: %s", serverPath.c_str(), error.c_str());

   logTo(&gStdoutLog, "Welcome to Plaxor!");

   // The masks differ on purpose of each output: connection messages are in the stdout mask but
   // not the console's, script errors are in the console's but not stdout's, and of these three
   // only the server log names ServerFilter.
   gStdoutLog.setTypeMask(LogFatalError | LogError | LogWarning | LogConnection | LuaLevelGenerator | LuaBotMessage |
                          LogConfigurationError | LogLevelError);
   gConsoleLog.setTypeMask(LogFatalError | LogError | LogWarning | LuaLevelGenerator | LuaBotMessage |
                           LogConfigurationError | LogLevelError | LuaScriptError);
   gServerLog.setTypeMask(LogFatalError | LogError | LogWarning | ServerFilter | StatisticsFilter |
                          LogConfigurationError | LogLevelError);
   gMainLog.setTypeMask(0xFFFFFFFFu);
}

// Starts with all bits set and clears those whose switch is off. With only logUdp off, the result
// is 0xFFFFFFFF without the LogUDP bit. Types that have no row in the table, such as
// LuaScriptError and StatisticsFilter, stay on whatever the settings say, so a new type is logged
// until it gets a row.
U32 computeMainLogMask(const IniSettings &ini)
{
   struct Switch {
      bool on;
      U32 bit;
   };
   const Switch switches[] = {
      {ini.logConnectionProtocol, LogConnectionProtocol},
      {ini.logNetConnection, LogNetConnection},
      {ini.logEventConnection, LogEventConnection},
      {ini.logGhostConnection, LogGhostConnection},
      {ini.logNetInterface, LogNetInterface},
      {ini.logPlatform, LogPlatform},
      {ini.logNetBase, LogNetBase},
      {ini.logUdp, LogUDP},
      {ini.logFatalError, LogFatalError},
      {ini.logError, LogError},
      {ini.logWarning, LogWarning},
      {ini.logConfigurationError, LogConfigurationError},
      {ini.logConnection, LogConnection},
      {ini.logLevelLoaded, LogLevelLoaded},
      {ini.logLevelError, LogLevelError},
      {ini.logLuaObjectLifecycle, LogLuaObjectLifecycle},
      {ini.luaLevelGenerator, LuaLevelGenerator},
      {ini.luaBotMessage, LuaBotMessage},
      {ini.serverFilter, ServerFilter},
   };
   U32 mask = 0xFFFFFFFFu;
   for(const Switch &s : switches)
      mask = s.on ? (mask | s.bit) : (mask & ~s.bit);
   return mask;
}

// Replaces the mask outright instead of adding to it, so calling it again with changed settings
// can turn types back on.
void applyLogSettings(const IniSettings &iniSettings)
{
   gMainLog.setTypeMask(computeMainLogMask(iniSettings));
}

}  // namespace Orv
