/*
 * Starts the process, runs its main loop, hosts games and ends the process in order. runProgram
 * reads the settings, opens the logs, then either hosts a dedicated server or creates a client
 * with its window, and loops from there. A loop pass loads a level header or finishes hosting,
 * ticks the games once enough time has gathered, then handles events and sleeps. The functions
 * share the global game pointers and gSettings, so a null pointer is how they learn that a server
 * or client is absent. The exit goes through shutdownGame, which ends in std::exit and does not
 * return to its caller.
 */
#include "core/GameMain.h"

#include "config/SettingsFile.h"
#include "core/ClientServices.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "net/Address.h"
#include "net/NetClassRep.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Orv {

// Owned here: initHosting creates the server, and tickGames, abortHostingNoLevels and shutdownGame
// delete it. Code that runs after a tick must test it again, because the tick may have deleted it.
ServerGame *gServerGame = nullptr;
ClientGame *gClientGame1 = nullptr;
// A second pointer to the object that gClientGame1 owns. Delete through gClientGame1 and clear
// both, or this one dangles.
ClientGame *gClientGame = nullptr;
// Stays 0 until runProgram fills it in, before any game is created.
U32 gMaxFireDelay = 0;

FileLogConsumer gMainLog;
FileLogConsumer gServerLog;
StdoutLogConsumer gStdoutLog;
OglConsoleLogConsumer gConsoleLog;

namespace {

// Created first in runProgram and deleted last in shutdownGame, after the games that were given
// this pointer.
GameSettings *gSettings = nullptr;
MainLoopState gLoopState;
// Process id of a started updater that has not been collected yet; 0 means there is none.
pid_t gUpdaterPid = 0;
// Written by the signal handler and read by the loop; volatile sig_atomic_t is the type the
// language allows for that.
volatile sig_atomic_t gQuitSignalled = 0;

ClientServices gNoClientServices;
// Points at the fallback object until setClientServices replaces it, so callers use it without a
// null test.
ClientServices *gClientServices = &gNoClientServices;

void onQuitSignal(int)
{
   // Only the flag is set here: deleting games, writing files or logging is not permitted inside a
   // signal handler. processEvents does that work when it sees the flag.
   gQuitSignalled = 1;
}

// SIGINT and SIGTERM end a dedicated server through the orderly shutdown at the next loop pass.
void installQuitSignalHandlers()
{
   struct sigaction action;
   // Zeroed flags leave out SA_RESTART, so a blocking system call that the signal interrupts can
   // return early and let the loop get to the flag sooner.
   std::memset(&action, 0, sizeof(action));
   action.sa_handler = onQuitSignal;
   sigemptyset(&action.sa_mask);
   sigaction(SIGINT, &action, nullptr);
   sigaction(SIGTERM, &action, nullptr);
}

// The largest fire delay of the weapon table (the mine's 900 ms).
U32 computeMaxFireDelay()
{
   static const U32 fireDelays[] = {100, 100, 200, 700, 700, 900, 150, 800};
   U32 maxDelay = 0;
   for(U32 delay : fireDelays)
      maxDelay = delay > maxDelay ? delay : maxDelay;
   return maxDelay;
}

// Collects an updater that has finished, so that it leaves no zombie behind.
void reapUpdater()
{
   // WNOHANG makes waitpid return 0 at once while the updater still runs, so the loop is not held
   // up. The id is cleared after collection because the system may give the same number to another
   // process.
   if(gUpdaterPid > 0 && waitpid(gUpdaterPid, nullptr, WNOHANG) == gUpdaterPid)
      gUpdaterPid = 0;
}

GameSettings *getLoopSettings()
{
   // The running server's settings come first, then the client's, then the global ones; the result
   // is null if none of the three exists.
   if(gServerGame)
      return gServerGame->getSettings();
   if(gClientGame1)
      return gClientGame1->getSettings();
   return gSettings;
}

class RealLoopClock : public LoopClock {
public:
   U32 getMilliseconds() override { return getRealMilliseconds(); }
   void sleep(U32 ms) override { sleepMilliseconds(ms); }
};

class ProcessLoopTarget : public LoopTarget {
public:
   // Does one step per pass: either one level header is loaded or the finished list is put to use.
   // Loading in single steps lets events be handled and frames be drawn between headers.
   void prepare() override
   {
      if(!gServerGame)
         return;
      if(gServerGame->getHostingModePhase() == ServerGame::LoadingLevels) {
         gServerGame->loadNextLevelInfo();
         if(gClientGame1 && !gServerGame->getLastLoadedLevelName().empty())
            getClientServices()->addLoadedLevelName(gServerGame->getLastLoadedLevelName());
      } else if(gServerGame->getHostingModePhase() == ServerGame::DoneLoadingLevels)
         finishHostingStartup();
   }

   bool isDedicated() override { return gServerGame && gServerGame->isDedicated(); }

   S32 getMaxFps() override
   {
      GameSettings *settings = getLoopSettings();
      // With no settings at all the loop falls back to 100 frames a second, a period of 10 ms.
      if(!settings)
         return 100;
      const IniSettings *ini = settings->getIniSettings();
      return isDedicated() ? ini->maxDedicatedFps : ini->maxFps;
   }

   void tick(U32 timeDelta) override { tickGames(timeDelta); }

   void render() override { getClientServices()->renderFrame(); }

   void processEvents() override
   {
      reapUpdater();
      // The signal is tested before the client's events. shutdownGame does not return, so nothing
      // after it runs on a quit.
      if(gQuitSignalled)
         shutdownGame();
      if(getClientServices()->processEvents())
         shutdownGame();
   }

   bool isSuspended() override { return gServerGame && gServerGame->isSuspended(); }
};

}  // namespace

ClientServices *getClientServices()
{
   return gClientServices;
}

void setClientServices(ClientServices *services)
{
   // Null brings back the fallback object. The services object is not deleted anywhere here, so it
   // must outlive its use by the loop and the shutdown.
   gClientServices = services ? services : &gNoClientServices;
}

void OglConsoleLogConsumer::output(const char *text)
{
   getClientServices()->printToMainConsole(text);
}

GameSettings *getGameSettings()
{
   return gSettings;
}

// ---------------------------------------------------------------------------------------------
// Main loop

U32 getFramePeriod(S32 maxFps)
{
   // Whole milliseconds, rounded down: 60 gives 16 and 100 gives 10. Values below 1 count as 1,
   // which avoids a division by zero and gives 1000 ms. Above 1000 the period is 0, so a pass
   // ticks even when no time has gathered.
   return 1000u / U32(maxFps < 1 ? 1 : maxFps);
}

// Works only through the clock and target it is given and touches no global itself. Returns
// whether this pass ticked.
bool runMainLoopPass(MainLoopState &state, LoopClock &clock, LoopTarget &target)
{
   // Runs before the clock is read, so the time a level header takes to load counts towards this
   // pass.
   target.prepare();

   U32 now = clock.getMilliseconds();
   // The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFFE to 3
   // it gives 5. The cast to signed turns a small step backwards into a negative amount, which
   // later passes make up.
   state.accumulator += S32(now - state.lastTime);
   state.lastTime = now;
   // A jump of the clock (sleep, wrap) restarts the gathering instead of running or waiting.
   if(state.accumulator < -500 || state.accumulator > 5000)
      state.accumulator = 10;

   // Taken before the tick, since the tick may delete the server that the answer depends on.
   bool dedicated = target.isDedicated();
   U32 period = getFramePeriod(target.getMaxFps());

   bool ticked = false;
   bool rendered = false;
   // All gathered time goes into one tick, with no remainder kept. With a period of 10, a sum of 7
   // waits; if the next pass brings it to 12, tick receives 12 and the sum restarts at 0.
   if(state.accumulator >= S32(period)) {
      target.tick(U32(state.accumulator));
      if(!dedicated) {
         target.render();
         rendered = true;
      }
      state.accumulator = 0;
      ticked = true;
   }

   target.processEvents();

   // After a drawn frame the thread merely yields. A suspended dedicated server sleeps 40 ms a
   // pass to save processor time, and other passes sleep 1 ms so that waiting for the period does
   // not spin.
   if(rendered)
      clock.sleep(0);
   else if(dedicated && target.isSuspended())
      clock.sleep(40);
   else
      clock.sleep(1);
   return ticked;
}

void mainLoopIteration()
{
   static RealLoopClock clock;
   static ProcessLoopTarget target;
   runMainLoopPass(gLoopState, clock, target);
}

// Screens advance even while level headers load, but both games stand still then. The client is
// idled before the server.
void tickGames(U32 timeDelta)
{
   getClientServices()->idleScreens(timeDelta);

   // While the server reads its level headers nothing else runs.
   if(gServerGame && gServerGame->getHostingModePhase() == ServerGame::LoadingLevels)
      return;

   if(gClientGame1) {
      gClientGame = gClientGame1;
      gClientGame->idle(timeDelta);
   }

   if(gServerGame) {
      if(gServerGame->isReadyToShutdown()) {
         if(gClientGame1) {
            // The client's connection is closed while the server still exists, and only then is
            // the server deleted. The client itself lives on; without one, the end of the server
            // is the end of the process.
            gClientGame1->closeConnectionToGameServer();
            delete gServerGame;
            gServerGame = nullptr;
         } else
            shutdownGame();
      } else
         gServerGame->idle(timeDelta);
   }
}

// ---------------------------------------------------------------------------------------------
// Hosting

void initHosting(GameSettings *settings, const std::vector<std::string> &levelList, bool testMode, bool dedicated)
{
   // An earlier server goes first, before the new one is created with its own bind address.
   delete gServerGame;
   gServerGame = nullptr;

   // Any local address with port 28000 is the starting value; the host address from the settings
   // is then applied over it.
   Address bindAddress(IPProtocol, Address::Any, 28000);
   bindAddress.set(settings->getHostAddress());

   gServerGame = new ServerGame(bindAddress, settings, testMode, dedicated);
   gServerGame->setReadyToConnectToMaster(true);
   seedRandomNumberGenerator(settings->getHostName());

   if(!testMode) {
      logMessage(ServerFilter, "----------\nPlaxor server started [%s]", getDateTimeString().c_str());
      logMessage(ServerFilter, "hostname=[%s], hostdescr=[%s]", settings->getHostName().c_str(),
                 settings->getHostDescr().c_str());
      logMessage(ServerFilter, "Loaded %d levels:", int(levelList.size()));
   }

   // Tested after the server is created, so the abort has a server to delete and can see whether
   // it was dedicated. Without a client that abort ends the process and does not come back.
   if(levelList.empty()) {
      abortHostingNoLevels();
      return;
   }

   gServerGame->setLevelList(levelList);
   gServerGame->resetLevelLoadIndex();
   if(gClientGame1)
      getClientServices()->setHostingProgressShown(true);
   // Set last, once the list and the load index are ready: from the next pass on, this phase makes
   // prepare load headers and tickGames hold the games back.
   gServerGame->setHostingModePhase(ServerGame::LoadingLevels);
}

void finishHostingStartup()
{
   if(!gServerGame)
      return;
   gServerGame->logLevelList();
   // Hosting can still fail after the headers were read; that ends the same way as an empty level
   // list. The local client joins only after a successful start.
   if(!gServerGame->startHosting()) {
      abortHostingNoLevels();
      return;
   }
   if(gClientGame1) {
      getClientServices()->setHostingProgressShown(false);
      gClientGame1->joinLocalGame();
   }
}

const char *const NO_LEVELS_MESSAGE_TITLE = "HOUSTON, WE HAVE A PROBLEM";

// An empty folder name is shown as a placeholder, so the last line of the message is not blank.
std::vector<std::string> getNoLevelsMessageLines(const std::string &levelDir)
{
   return {
      "No levels were loaded.  Cannot host a game.",
      "",
      "Check the LevelDir parameter in your INI file,",
      "or your command-line parameters to make sure",
      "you have correctly specified a folder containing",
      "valid level files.",
      "",
      "Trying to load levels from folder:",
      levelDir.empty() ? "<<Unresolvable>>" : levelDir,
   };
}

void abortHostingNoLevels()
{
   // The folder name is copied before the server is deleted. The global settings serve when there
   // is no server.
   GameSettings *settings = gServerGame ? gServerGame->getSettings() : gSettings;
   std::string levelDir = settings ? settings->getFolderManager()->levelDir : std::string();

   if(gServerGame && gServerGame->isDedicated())
      logMessage(LogError | ServerFilter, "No levels found in folder %s.  Cannot host a game.", levelDir.c_str());

   if(gClientGame1) {
      getClientServices()->showErrorMessage(NO_LEVELS_MESSAGE_TITLE, getNoLevelsMessageLines(levelDir));
      getClientServices()->setHostingProgressShown(false);
   }

   delete gServerGame;
   gServerGame = nullptr;

   // A client keeps running and shows the message. A dedicated server has nothing left to do, so
   // the process ends, by the short way out since both games are already gone.
   if(!gClientGame1)
      shutdownGame();
}

// ---------------------------------------------------------------------------------------------
// Exit

void shutdownGame()
{
   // With neither game left the process exits at once: the settings file is not written and the
   // services are not shut down.
   if(!gServerGame && !gClientGame1)
      std::exit(0);

   // Worked out before the games are deleted, because the server may be the one that has to
   // answer.
   bool dedicated = gSettings ? gSettings->isDedicatedServer() : (gServerGame && gServerGame->isDedicated());

   delete gClientGame1;
   gClientGame1 = nullptr;
   gClientGame = nullptr;
   delete gServerGame;
   gServerGame = nullptr;

   ClientServices *services = getClientServices();
   services->shutdownAudio();

   if(!dedicated) {
      services->shutdownJoystick();
      // The window position is saved only in windowed mode, and must be read before shutdownVideo
      // while the window still exists.
      if(gSettings && gSettings->getIniSettings()->displayMode == DISPLAY_MODE_WINDOWED) {
         gSettings->getIniSettings()->windowXPos = services->getWindowEdge(true);
         gSettings->getIniSettings()->windowYPos = services->getWindowEdge(false);
      }
      services->closeConsoles();
      services->shutdownVideo();
   }

   // The consoles may be closed by now, so this consumer is silenced before the remaining messages
   // are logged.
   gConsoleLog.setTypeMask(0);

   if(gSettings) {
      // The window mode goes into the settings before the file is written, and the settings are
      // deleted only after that.
      writeWindowModeSetting(*gSettings->getIniSettings());
      writeSettingsFile(gSettings);
      delete gSettings;
      gSettings = nullptr;
   }

   NetClassRep::logBitUsage();
   logMessageAll("Bye!");
   std::exit(0);
}

// ---------------------------------------------------------------------------------------------
// Client

void createClientGame(GameSettings *settings)
{
   if(settings->isDedicatedServer())
      return;

   const IniSettings *ini = settings->getIniSettings();
   Address bindAddress(IPProtocol, Address::Any, ini->clientPortNumber);
   gClientGame1 = new ClientGame(bindAddress, settings);
   gClientGame = gClientGame1;

   gClientGame1->setLoginPassword(settings->getPlayerPassword());
   // Fresh entropy is added before the client id is generated from random data.
   seedRandomNumberGenerator(ini->lastName);
   gClientGame1->getClientId()->generate();

   bool needsName = settings->needsNameEntry();
   // When a name must still be entered, the client is not marked ready for the master server here.
   // Otherwise it is marked at once and the player's name is mixed into the generator.
   getClientServices()->activateStartScreen(needsName, ini->lastEditorName);
   if(needsName)
      seedRandomNumberGenerator(ini->lastName);
   else {
      gClientGame1->setReadyToConnectToMaster(true);
      seedRandomNumberGenerator(settings->getPlayerName());
   }
}

// ---------------------------------------------------------------------------------------------
// Logs

void setupLogging(const std::string &logDir)
{
   std::string mainPath = joinDirectory(logDir, "plaxor.log");
   // Mode "w" starts this log anew at each run, while the server log below is opened with "a" and
   // keeps earlier runs. A file that cannot be opened is reported and start-up goes on.
   if(!gMainLog.open(mainPath.c_str(), "w"))
      logMessage(LogError, "Could not open the log file %s: %s", mainPath.c_str(), std::strerror(errno));
   logTo(&gMainLog, "------ Plaxor Log File ------");

   std::string serverPath = joinDirectory(logDir, "plaxor_server.log");
   if(!gServerLog.open(serverPath.c_str(), "a"))
      logMessage(LogError, "Could not open the log file %s: %s", serverPath.c_str(), std::strerror(errno));

   logTo(&gStdoutLog, "Welcome to Plaxor!");

   gStdoutLog.setTypeMask(LogFatalError | LogError | LogWarning | LogConnection | LuaLevelGenerator |
                          LuaBotMessage | LogConfigurationError | LogLevelError);
   gConsoleLog.setTypeMask(LogFatalError | LogError | LogWarning | LuaLevelGenerator | LuaBotMessage |
                           LogConfigurationError | LogLevelError | LuaScriptError);
   gServerLog.setTypeMask(LogFatalError | LogError | LogWarning | ServerFilter | StatisticsFilter |
                          LogConfigurationError | LogLevelError);
   // Everything is let through until the settings have been read; applyLogSettings then narrows
   // this mask.
   gMainLog.setTypeMask(0xFFFFFFFFu);
}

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
   // Starts with all bits set, so a message type without a switch, such as StatisticsFilter, stays
   // on whatever the settings say. Each switch then sets or clears its own bit.
   U32 mask = 0xFFFFFFFFu;
   for(const Switch &s : switches)
      mask = s.on ? (mask | s.bit) : (mask & ~s.bit);
   return mask;
}

void applyLogSettings(const IniSettings &iniSettings)
{
   gMainLog.setTypeMask(computeMainLogMask(iniSettings));
}

// ---------------------------------------------------------------------------------------------
// Settings upgrades

void upgradeOldSettings(GameSettings *settings)
{
   if(settings->areOldSettingsUpgraded())
      return;
   // Marked before the work, so a second call in the same run changes nothing.
   settings->setOldSettingsUpgraded();

   IniSettings *ini = settings->getIniSettings();
   // Replaces only the value 127; any other number of bots in an old file is kept. A file below
   // 1840 also gets the 3737 step below.
   if(ini->version < 1840 && ini->maxBots == 127)
      ini->maxBots = 10;

   if(ini->version < 3737) {
      ini->masterServerAddressList = DEFAULT_MASTER_SERVER_ADDRESS_LIST;
      // The stored list is replaced either way, but a master address given on the command line
      // stays in force for this run.
      if(!settings->isMasterAddressSpecifiedOnCmdLine()) {
         std::vector<std::string> list;
         splitString(ini->masterServerAddressList, list, ',');
         settings->setMasterServerList(list);
      }
      settingsIniFile.setValue("EditorPlugins", "Plugin1", "Ctrl+;|draw_arcs.lua|Make curves!", true);
   }
}

void applySettingsUpgrades(GameSettings *settings)
{
   // Runs on each call, even when the upgrade itself has already been done.
   settingsIniFile.deleteAllSectionComments();
   upgradeOldSettings(settings);
}

// ---------------------------------------------------------------------------------------------
// Updater

bool launchUpdater(const std::string &programPath, bool forceUpdate)
{
   // The executable's own location; the first command-line word when it cannot be read.
   std::string exePath = programPath;
   char buffer[4096];
   // readlink does not terminate the text it writes, so one byte is held back for the zero added
   // below.
   ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
   if(n > 0) {
      buffer[n] = '\0';
      exePath = buffer;
   }

   std::string updaterDir = folderOfPath(exePath) + "updater";
   std::string updaterPath = updaterDir + "/pxup";
   std::string version = forceUpdate ? "0" : intToString(S32(BUILD_VERSION));

   // Takes an errno value, logs it as readable text and returns false, so a failing step can
   // return its result directly.
   auto report = [&](int err) {
      std::string text;
      switch(err) {
         case ENOENT: text = "The specified file was not found (tried " + updaterPath + ")."; break;
         case ENOTDIR: text = "The specified path was not found (tried " + updaterPath + ")."; break;
         case EACCES:
         case EPERM:
            text = "The operating system denied access to the specified file (tried " + updaterPath + ").";
            break;
         case ENOMEM: text = "There was not enough memory to complete the operation."; break;
         case EAGAIN: text = "The operating system is out of memory or resources."; break;
         case ENOEXEC:
            text = "The .exe file is invalid (non-Win32 .exe or error in .exe image --> tried " + updaterPath + ").";
            break;
         default: text = std::string(std::strerror(err)) + " (tried " + updaterPath + ")."; break;
      }
      logMessage(LogError, "Could not launch updater, returned error: %s", text.c_str());
      return false;
   };

   // Checking for the file first gives a clear error before any process is started.
   if(access(updaterPath.c_str(), F_OK) != 0)
      return report(errno);

   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   // Makes the updater's own folder its working directory without changing the game's.
   posix_spawn_file_actions_addchdir_np(&actions, updaterDir.c_str());

   std::string program = updaterPath;
   // posix_spawn wants writable character pointers, hence the local strings. They must stay alive
   // until the call returns, and the list must end with null.
   char *argv[] = {program.data(), version.data(), nullptr};
   pid_t pid = 0;
   // The error comes back as the return value, not in errno, so err is what gets reported.
   int err = posix_spawn(&pid, updaterPath.c_str(), &actions, nullptr, argv, environ);
   posix_spawn_file_actions_destroy(&actions);
   if(err != 0)
      return report(err);

   gUpdaterPid = pid;   // not waited for; collected by the main loop when it ends
   return true;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void seedRandomNumberGenerator(const std::string &text)
{
   // Bytes 0 to 3 hold the clock, lowest byte first, and bytes 4 to 15 the first 12 characters of
   // the text. "Bot" fills bytes 4 to 6 and leaves the rest zero; a longer text is cut. Because of
   // the clock, the same name gives different bytes at different times.
   U8 bytes[16] = {0};
   U32 now = getRealMilliseconds();
   for(int i = 0; i < 4; i++)
      bytes[i] = U8(now >> (8 * i));
   for(std::size_t i = 0; i < 12 && i < text.size(); i++)
      bytes[4 + i] = U8(text[i]);
   addRandomEntropy(bytes, sizeof(bytes));
}

bool attachToParentConsole()
{
   return true;
}

std::vector<U8> nonceToByteVector(const Nonce &nonce)
{
   // An invalid nonce becomes an empty vector, so callers can tell it from a valid one by its
   // length.
   if(!nonce.valid)
      return std::vector<U8>();
   return std::vector<U8>(nonce.data, nonce.data + Nonce::NonceSize);
}

// ---------------------------------------------------------------------------------------------
// Start-up

int runProgram(int argc, char **argv)
{
   gSettings = new GameSettings();

   std::vector<std::string> words;
   for(int i = 1; i < argc; i++)
      words.push_back(argv[i]);
   // The command line is read first because folders, logs and settings below depend on it. Folders
   // must be resolved before the logs open and before the settings path is set.
   gSettings->readCmdLineParams(words);

   resolveFolders(gSettings);
   FolderManager *folders = gSettings->getFolderManager();

   setupLogging(folders->logDir);

   settingsIniFile.setPath(joinDirectory(folders->iniDir, "plaxor.ini"));

   ClientServices *services = getClientServices();
   services->fillInputCodeNames();

   readSettingsFile(gSettings);   // also applies the old-file corrections before it writes back
   IniSettings *ini = gSettings->getIniSettings();

   applyLogSettings(*ini);

   gMaxFireDelay = computeMaxFireDelay();

   // A command-line instruction that asks to end the run does so here, before audio, video or any
   // game is started.
   if(gSettings->runCmdLineInstruction())
      std::exit(0);

   services->initAudio(ini->sfxSet, folders->sfxDir, folders->musicDir, ini->musicVolume);

   applySettingsUpgrades(gSettings);

   if(gSettings->isDedicatedServer()) {
      installQuitSignalHandlers();
      initHosting(gSettings, gSettings->getLevelList(), false, true);
   } else {
      createClientGame(gSettings);
      services->clearKeyState();
      services->startJoystick(gSettings);
      if(!services->startVideo(gSettings)) {
         logMessage(LogFatalError, "Could not start video; the game cannot run without a window.");
         // Does not return, so the window calls below can rely on a started video system.
         shutdownGame();
      }
      services->enableKeyRepeat(500, 30);
      services->createCursors();
      ini->oldDisplayMode = DISPLAY_MODE_UNKNOWN;
      services->applyDisplayMode(gSettings);
      services->openConsole();
      if(ini->useUpdater)
         launchUpdater(argc > 0 ? argv[0] : "", gSettings->isParamSpecified(ParamForceUpdate));
   }

   // Taken just before the loop, so the time spent starting up is not counted as game time in the
   // first pass.
   gLoopState.lastTime = getRealMilliseconds();
   for(;;)
      mainLoopIteration();
   return 0;
}

}  // namespace Orv
