// Stand-in for the server game (see the header).
#include "multiplayer/ServerGame.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/MasterServerConnection.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <cstdio>

namespace Orv {

using namespace Wexor;

ServerGame::ServerGame(const Address &address, GameSettings *settings, bool testMode, bool dedicated)
   : Game(address, settings), mAddress(address), mTestMode(testMode), mDedicated(dedicated)
{
   mNetInterface->setAllowsConnections(true);
}

ServerGame::~ServerGame() {}

MasterConnection *ServerGame::createMasterConnection()
{
   // Without the game's master handler (the full game passes itself as one), the connection
   // announces itself with the client form of the connect request.
   MasterServerConnection *connection = new MasterServerConnection();
   connection->setGame(this);
   return connection;
}

void ServerGame::setLevelList(const std::vector<std::string> &levels)
{
   mLevelList = levels;
   mLoadedLevels.clear();
   mLevelLoadIndex = 0;
}

void ServerGame::loadNextLevelInfo()
{
   if(mLevelLoadIndex < mLevelList.size()) {
      const std::string &name = mLevelList[mLevelLoadIndex++];
      std::string path = mSettings->getFolderManager()->findLevelFile(name);
      // Only a regular file is a level: a pipe in the level folder would hang the server.
      FILE *file = path.empty() ? nullptr : Wexor::openFileForReading(path);
      if(file) {
         std::fclose(file);
         mLoadedLevels.push_back(name);
         mLastLoadedLevelName = name;
      }
      else
         logMessage(LogLevelError, "Could not load level %s.  Skipping...", name.c_str());
   }
   if(mLevelLoadIndex >= mLevelList.size())
      mHostingModePhase = DoneLoadingLevels;
}

void ServerGame::logLevelList() const
{
   for(const std::string &name : mLoadedLevels)
      logMessage(ServerFilter, "\t%s", name.c_str());
}

bool ServerGame::startHosting()
{
   if(mLoadedLevels.empty())
      return false;
   mHostingModePhase = Hosting;
   return true;
}

// The parts of the server tick that the game base provides: the network interface, the master
// connect cycle and, while the game runs, its clock and the delete list.
void ServerGame::idle(U32 timeDelta)
{
   if(timeDelta > 2000)
      timeDelta = 100;
   mNetInterface->receivePackets();
   checkConnectionToMaster(timeDelta);
   mNetInterface->serviceConnections();
   if(isSuspended())
      return;
   addToCurrentTime(timeDelta);
   processDeleteList(timeDelta);
}

}  // namespace Orv
