// The connection to the master server as far as a game drives it: the game's connect cycle
// (Game::checkConnectionToMaster) creates one through Game::createMasterConnection and connects it
// to the resolved address; once it is established the game keeps its master list with this master
// first. The master-server protocol (multiplayer/MasterServerInterface and the game's
// MasterServerConnection) derives from this class.
#pragma once

#include "net/EventConnection.h"
#include "net/StringTable.h"

namespace Orv {

class Game;

class MasterConnection : public Wexor::EventConnection {
public:
   explicit MasterConnection(Game *game = nullptr) : mGame(game) {}

   /// The game that drives the connection (none on the master's side of the protocol).
   Game *getGame() const { return mGame; }
   void setGame(Game *game) { mGame = game; }

   /// Established: the game saves its master list, so that this master is tried first next time.
   /// An override calls this first.
   void onConnected() override;

   /// MasterServerInterface::s2mAcheivementAchieved: tells the master that the player earned the
   /// achievement (badge number; the Nexus game reports 2). The protocol's connection sends its
   /// remote call of that name (named apart so that the macro-declared sender does not override
   /// without `override`); the base sends nothing.
   virtual void sendAcheivementAchieved(Wexor::U8 achievementId, const Wexor::StringTableEntry &playerName)
   {
      (void)achievementId, (void)playerName;
   }

private:
   Game *mGame;
};

}  // namespace Orv
