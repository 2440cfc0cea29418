#include "app/Hosting.h"

#include "app/GameMain.h"
#include "app/Shutdown.h"
#include "core/ClientServices.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "net/Address.h"
#include "net/Log.h"

namespace Orv {

using namespace Wexor;

void initHosting(GameSettings *settings, const std::vector<std::string> &levelList, bool testMode, bool dedicated)
{
   delete gServerGame;
   gServerGame = nullptr;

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

   if(levelList.empty()) {
      abortHostingNoLevels();
      return;
   }

   gServerGame->setLevelList(levelList);
   gServerGame->resetLevelLoadIndex();
   if(gClientGame1)
      getClientServices()->setHostingProgressShown(true);
   gServerGame->setHostingModePhase(ServerGame::LoadingLevels);
}

void finishHostingStartup()
{
   if(!gServerGame)
      return;
   gServerGame->logLevelList();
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
   GameSettings *settings = gServerGame ? gServerGame->getSettings() : getGameSettings();
   std::string levelDir = settings ? settings->getFolderManager()->levelDir : std::string();

   if(gServerGame && gServerGame->isDedicated())
      logMessage(LogError | ServerFilter, "No levels found in folder %s.  Cannot host a game.", levelDir.c_str());

   if(gClientGame1) {
      getClientServices()->showErrorMessage(NO_LEVELS_MESSAGE_TITLE, getNoLevelsMessageLines(levelDir));
      getClientServices()->setHostingProgressShown(false);
   }

   delete gServerGame;
   gServerGame = nullptr;

   if(!gClientGame1)
      shutdownGame();
}

}  // namespace Orv
