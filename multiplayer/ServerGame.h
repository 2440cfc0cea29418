// Stand-in for the server game: hosting states, the level list and its header pass, so that the
// program shell can host from start-up to shutdown. The full server game replaces this class.
#pragma once

#include "core/BasicTypes.h"
#include "core/Game.h"
#include "net/Address.h"

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

class ServerGame : public Game {
public:
   /// Hosting states driven by the main loop.
   enum HostingModePhase {
      NotHosting = 0,
      LoadingLevels = 1,
      DoneLoadingLevels = 2,
      Hosting = 3,
   };

   ServerGame(const Wexor::Address &address, GameSettings *settings, bool testMode, bool dedicated);
   ~ServerGame() override;

   // The game base's slots (the full server game fills them in).
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                          GridDatabase *database) override
   {
      (void)argc, (void)argv, (void)levelFileName, (void)database;
      return false;
   }
   MasterConnection *createMasterConnection() override;
   bool isServer() const override { return true; }

   const Wexor::Address &getAddress() const { return mAddress; }
   bool isDedicated() const { return mDedicated; }
   bool isTestServer() const override { return mTestMode; }

   void setLevelList(const std::vector<std::string> &levels);
   const std::vector<std::string> &getLevelList() const { return mLevelList; }
   void resetLevelLoadIndex() { mLevelLoadIndex = 0; }

   S32 getHostingModePhase() const { return mHostingModePhase; }
   void setHostingModePhase(S32 phase) { mHostingModePhase = phase; }

   /// Reads the next level's header; after the last one the phase becomes DoneLoadingLevels.
   void loadNextLevelInfo();
   std::string getLastLoadedLevelName() const { return mLastLoadedLevelName; }

   /// Logs the level list.
   void logLevelList() const;

   /// Starts the first level; false when no level could be read.
   bool startHosting();

   void idle(U32 timeDelta) override;
   bool isReadyToShutdown() const { return mReadyToShutdown; }
   void setReadyToShutdown(bool ready) { mReadyToShutdown = ready; }

private:
   Wexor::Address mAddress;
   bool mTestMode;
   bool mDedicated;
   bool mReadyToShutdown = false;
   S32 mHostingModePhase = NotHosting;
   std::vector<std::string> mLevelList;
   std::vector<std::string> mLoadedLevels;  ///< the levels whose headers could be read
   std::size_t mLevelLoadIndex = 0;
   std::string mLastLoadedLevelName;
};

}  // namespace Orv
