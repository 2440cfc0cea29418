/*
 * Starts the process and holds the global pointers to its settings and games. runProgram goes from
 * command line to folders, logs and settings file, then either hosts as a dedicated server or
 * builds the client game and its window, and ends in the main loop. Each stage reads what the one
 * before left in gSettings, so the order matters. On a dedicated server gClientGame1 stays null,
 * and the hosting code tests that to tell the two cases apart.
 */
#include "app/GameMain.h"

#include "app/ClientShell.h"
#include "app/CommandHandlers.h"
#include "app/Hosting.h"
#include "app/LogSetup.h"
#include "app/MainLoop.h"
#include "app/Shutdown.h"
#include "app/Updater.h"
#include "config/SettingsFile.h"
#include "config/SettingsUpgrades.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "net/Address.h"
#include "net/Log.h"
#include "net/Random.h"
#include "net/platform/Platform.h"
#include "net/platform/Process.h"
#include "script/ScriptHost.h"

#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

// Hosting code and the client shell both delete this object, and each sets it back to null at
// once, because null is how the rest of the program knows that nothing is hosted.
ServerGame *gServerGame = nullptr;
ClientGame *gClientGame1 = nullptr;
ClientGame *gClientGame = nullptr;

namespace {

GameSettings *gSettings = nullptr;

}  // namespace

GameSettings *getGameSettings()
{
   return gSettings;
}

// Only the pointer is swapped; the settings object held before is not deleted.
void setGameSettings(GameSettings *settings)
{
   gSettings = settings;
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
   // The generator is fed before the client id is drawn, so the id depends on the clock and the
   // last used name.
   seedRandomNumberGenerator(ini->lastName);
   gClientGame1->getClientId()->generate();

   ClientShell &shell = getClientShell();
   // Attaching comes first because it creates the screens; activateStartScreen does nothing
   // without them.
   shell.attach(gClientGame1);
   bool needsName = settings->needsNameEntry();
   shell.activateStartScreen(needsName, ini->lastEditorName);
   if(needsName)
      seedRandomNumberGenerator(ini->lastName);
   else {
      // Contact with the master is allowed here only when the player's name is already known.
      // Otherwise the name entry screen comes first and the flag is left unset.
      gClientGame1->setReadyToConnectToMaster(true);
      seedRandomNumberGenerator(settings->getPlayerName());
   }

   // A test switch (the menus that choose a server are not in this version): PLAXOR_TEST_JOIN
   // names a server's address, which the client joins at once with the settings' name.
   const char *join = getenv("PLAXOR_TEST_JOIN");
   if(join && join[0] && !needsName) {
      Address address(join);
      if(address.isValid())
         gClientGame1->joinGame(address, false, false);
      else
         logMessage(LogError, "PLAXOR_TEST_JOIN: not an address: %s", join);
   }
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void seedRandomNumberGenerator(const std::string &text)
{
   // Bytes 0 to 3 take the clock, lowest byte first, and bytes 4 to 15 take the text. A clock of
   // 0x01020304 with "Bob" gives 04 03 02 01, then the three letters, then nine zeros. A
   // thirteenth character is ignored, and an empty text leaves just the clock.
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
   if(!nonce.valid)
      return std::vector<U8>();
   return std::vector<U8>(nonce.data, nonce.data + Nonce::NonceSize);
}

// ---------------------------------------------------------------------------------------------
// Start-up

int runProgram(int argc, char **argv)
{
   // The handlers must be in place before the command line is read and before
   // runCmdLineInstruction looks for one to run.
   installCommandHandlers();
   ScriptHost::install();
   gSettings = new GameSettings();

   std::vector<std::string> words;
   // The program name is skipped, so words[i] is argv[i + 1]; the blanking below relies on that
   // shift.
   for(int i = 1; i < argc; i++)
      words.push_back(argv[i]);
   // Every local user can read a process's arguments: the passwords in them are blanked now that
   // they are read (the settings file, readable by its owner only, is the place for them).
   for(std::size_t index : gSettings->readCmdLineParams(words))
      std::memset(argv[index + 1], 0, std::strlen(argv[index + 1]));

   resolveFolders(gSettings);
   FolderManager *folders = gSettings->getFolderManager();

   // Needs the folders resolved above, and comes before the settings are read so that problems
   // found there can be logged. Until applyLogSettings runs, the main log takes all message types.
   setupLogging(folders->logDir);

   settingsIniFile.setPath(joinDirectory(folders->iniDir, "plaxor.ini"));

   ClientShell &shell = getClientShell();
   shell.fillInputCodeNames();

   readSettingsFile(gSettings);  // also applies the old-file corrections before it writes back
   IniSettings *ini = gSettings->getIniSettings();

   applyLogSettings(*ini);

   // Checked for clients as well as servers, before sound, window or game exist, so a plain exit
   // is enough here.
   if(gSettings->isParamSpecified(ParamHostAddr) &&
      !Address().parse(gSettings->getParamString(ParamHostAddr).c_str())) {
      logMessage(LogFatalError, "%s", describeBadHostAddress(gSettings->getParamString(ParamHostAddr)).c_str());
      std::exit(1);
   }

   // Runs after the settings and logs are ready, as the transfer command uses them. That command
   // exits with its own status, so the 0 here serves commands that return.
   if(gSettings->runCmdLineInstruction())
      std::exit(0);

   // A level folder the operator named but that is not there: a server would host other levels.
   if(folders->levelDirNotFound) {
      logMessage(gSettings->isDedicatedServer() ? LogFatalError : LogError, "Level folder %s not found",
                 gSettings->getLevelDir(true).c_str());
      // A client goes on with just the logged error, since it can still join games elsewhere.
      if(gSettings->isDedicatedServer())
         std::exit(1);
   }

   shell.startAudio(ini->sfxSet, folders->sfxDir, folders->musicDir, ini->musicVolume);

   applySettingsUpgrades(gSettings);

   if(gSettings->isDedicatedServer()) {
      installQuitSignalHandlers();
      initHosting(gSettings, gSettings->getLevelList(), false, true);
   }
   else {
      // The game and its screens are made before video starts, so renderFrame tests for a started
      // window.
      createClientGame(gSettings);
      shell.clearKeyState();
      shell.startJoystick(gSettings);
      if(!shell.startVideo(gSettings)) {
         logMessage(LogFatalError, "Could not start video; the game cannot run without a window.");
         shutdownGame(1);
      }
      shell.enableKeyRepeat(500, 30);
      shell.createCursors();
      ini->oldDisplayMode = DISPLAY_MODE_UNKNOWN;
      shell.applyDisplayMode(gSettings);
      // Comes after video has started, because the console is drawn with OpenGL and loads a font
      // texture.
      shell.openConsole();
      if(ini->useUpdater)
         launchUpdater(argc > 0 ? argv[0] : "", gSettings->isParamSpecified(ParamForceUpdate));
   }

   runMainLoop();
}

}  // namespace Orv
