#include "app/Hosting.h"

#include "app/GameMain.h"
#include "app/Shutdown.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/BanList.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ScreenNavigator.h"
#include "multiplayer/ServerGame.h"
#include "net/Address.h"
#include "net/Log.h"
#include "net/platform/Socket.h"

namespace Orv {

using namespace Wexor;

/// The process's ban list, read from the settings' [ServerBanList] lines when first hosting.
static BanList *getBanList(GameSettings *settings)
{
   static BanList banList(settings);
   static bool loaded = false;
   if(!loaded) {
      banList.loadFromStrings(settings->getBanListLines());
      loaded = true;
   }
   return &banList;
}

bool initHosting(GameSettings *settings, const std::vector<std::string> &levelList, bool testMode, bool dedicated,
                 std::string *failure)
{
   delete gServerGame;
   gServerGame = nullptr;

   // An address that does not read (or a port past 65535) is refused: the server never binds
   // somewhere other than where it was told.
   const std::string hostAddress = settings->getHostAddress();
   Address bindAddress(IPProtocol, Address::Any, 28000);
   if(!bindAddress.parse(hostAddress.c_str())) {
      logMessage(LogFatalError | ServerFilter, "%s", describeBadHostAddress(hostAddress).c_str());
      if(failure)
         *failure = describeBadHostAddress(hostAddress);
      if(dedicated || !gClientGame1)
         shutdownGame(1);
      return false;
   }
   // A test game of the editor's level listens on this machine only (on the configured port):
   // an unsaved level is never joinable from the network.
   if(testMode)
      bindAddress = Address(IPProtocol, Address::Localhost, bindAddress.port);

   gServerGame = new ServerGame(bindAddress, settings, testMode, dedicated);
   gServerGame->setBanChecks(getBanList(settings));
   Socket &socket = gServerGame->getNetInterface()->getSocket();
   if(!socket.isValid()) {
      logMessage(LogFatalError | ServerFilter, "Could not listen on %s: %s", bindAddress.toString().c_str(),
                 socket.getFailureReason().c_str());
      if(failure)
         *failure = "Could not listen on " + bindAddress.toString() + ": " + socket.getFailureReason();
      delete gServerGame;
      gServerGame = nullptr;
      if(dedicated || !gClientGame1)
         shutdownGame(1);
      return false;
   }
   if(dedicated)
      logMessage(LogConnection | ServerFilter, "Server listening on %s, hosting levels from folder %s",
                 socket.getBoundAddress().toString().c_str(), settings->getFolderManager()->levelDir.c_str());
   // A test game is not reported to a master.
   gServerGame->setReadyToConnectToMaster(!testMode);
   seedRandomNumberGenerator(settings->getHostName());

   if(!testMode) {
      logMessage(ServerFilter, "----------\nPlaxor server started [%s]", getDateTimeString().c_str());
      logMessage(ServerFilter, "hostname=[%s], hostdescr=[%s]", settings->getHostName().c_str(),
                 settings->getHostDescr().c_str());
   }

   // The count of levels read is logged once their headers are (ServerGame::startHosting).
   if(levelList.empty()) {
      if(!testMode)
         logMessage(ServerFilter, "Loaded 0 levels:");
      if(failure)
         *failure = "No levels were loaded.";
      abortHostingNoLevels();
      return false;
   }

   gServerGame->setLevelList(levelList);
   gServerGame->resetLevelLoadIndex();
   if(gClientGame1)
      gClientGame1->getNavigator()->setHostingProgressShown(true);
   gServerGame->setHostingModePhase(ServerGame::LoadingLevels);
   return true;
}

std::string describeBadHostAddress(const std::string &text)
{
   return "Invalid host address \"" + text +
      "\": give an address and port such as IP:Any:28000 or IP:127.0.0.1:28000 (port 0 to 65535)";
}

void finishHostingStartup()
{
   if(!gServerGame)
      return;
   if(!gServerGame->startHosting()) {
      abortHostingNoLevels();
      return;
   }
   if(gClientGame1) {
      gClientGame1->getNavigator()->setHostingProgressShown(false);
      gClientGame1->setLocalServerGame(gServerGame);
      gClientGame1->joinGame(gServerGame->getNetInterface()->getBoundAddress(), false, true);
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
      ScreenNavigator *navigator = gClientGame1->getNavigator();
      navigator->showMessageBox(NO_LEVELS_MESSAGE_TITLE, "", getNoLevelsMessageLines(levelDir));
      navigator->setHostingProgressShown(false);
   }

   delete gServerGame;
   gServerGame = nullptr;

   // A server with nothing to host has failed (a service manager takes 0 for a clean stop).
   if(!gClientGame1)
      shutdownGame(1);
}

}  // namespace Orv
