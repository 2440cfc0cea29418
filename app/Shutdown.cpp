/*
 * Takes the process down in dependency order and exits without returning. Screens go before the
 * games they refer to, the statistics threads are joined after the games are gone, and the
 * settings object outlives both because it is written to disk near the end.
 */
#include "app/Shutdown.h"

#include "app/ClientShell.h"
#include "app/GameMain.h"
#include "app/LogSetup.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "multiplayer/stats/InsertStatsToDatabaseThread.h"
#include "net/Log.h"
#include "net/NetClassRep.h"

#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

void shutdownGame(int exitCode)
{
   // With neither game present, only the statistics threads are joined; the teardown and the
   // settings write below are skipped.
   if(!gServerGame && !gClientGame1) {
      InsertStatsToDatabaseThread::joinAll();
      std::exit(exitCode);
   }

   GameSettings *settings = getGameSettings();
   // Decided before the games are deleted, since the fallback asks the server game.
   bool dedicated = settings ? settings->isDedicatedServer() : (gServerGame && gServerGame->isDedicated());

   getClientShell().attach(nullptr);
   // The screens before the client game: the editor's level holds the game's team list.
   getClientShell().destroyScreens();
   delete gClientGame1;
   gClientGame1 = nullptr;
   gClientGame = nullptr;
   delete gServerGame;
   gServerGame = nullptr;
   // Games that ended just before the stop are still written to the statistics database.
   InsertStatsToDatabaseThread::joinAll();

   ClientShell &shell = getClientShell();
   shell.stopAudio();

   if(!dedicated) {
      shell.stopJoystick();
      // The window position is read while the window is still open, and reaches the settings file
      // through the write further down.
      if(settings && settings->getIniSettings()->displayMode == DISPLAY_MODE_WINDOWED) {
         settings->getIniSettings()->windowXPos = shell.getWindowEdge(true);
         settings->getIniSettings()->windowYPos = shell.getWindowEdge(false);
      }
      shell.closeConsoles();
      shell.stopVideo();
   }

   // Later lines, "Bye!" among them, no longer go to the console, which a client has closed by
   // now.
   gConsoleLog.setTypeMask(0);

   if(settings) {
      writeWindowModeSetting(*settings->getIniSettings());
      writeSettingsFile(settings);
      // The global pointer is cleared before the delete so that nothing can reach freed settings
      // through it.
      setGameSettings(nullptr);
      delete settings;
   }

   NetClassRep::logBitUsage();
   logMessageAll("Bye!");
   std::exit(exitCode);
}

}  // namespace Orv
