// Stand-in for the client game: what the program shell creates, ticks and deletes. The full
// client game replaces this class.
#pragma once

#include "core/BasicTypes.h"
#include "core/Game.h"
#include "net/Address.h"
#include "net/Nonce.h"

#include <string>

namespace Orv {

class GameSettings;

class ClientGame : public Game {
public:
   ClientGame(const Wexor::Address &bindAddress, GameSettings *settings);
   ~ClientGame() override;

   // The game base's slots (the full client game fills them in).
   AbstractTeam *createTeam() override { return new EditorTeam; }
   bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                          GridDatabase *database) override
   {
      (void)argc, (void)argv, (void)levelFileName, (void)database;
      return false;
   }
   MasterConnection *createMasterConnection() override;
   bool isServer() const override { return false; }

   const Wexor::Address &getBindAddress() const { return mBindAddress; }

   /// The local player's client identity.
   Wexor::Nonce *getClientId() { return &mClientId; }

   void setLoginPassword(const std::string &password) { mLoginPassword = password; }
   const std::string &getLoginPassword() const { return mLoginPassword; }

   /// Connects to the server game in this process.
   void joinLocalGame() { mConnectedToLocalServer = true; }
   void closeConnectionToGameServer() { mConnectedToLocalServer = false; }
   bool isConnectedToLocalServer() const { return mConnectedToLocalServer; }

   void idle(U32 timeDelta) override;

private:
   Wexor::Address mBindAddress;
   std::string mLoginPassword;
   Wexor::Nonce mClientId;
   bool mConnectedToLocalServer = false;
};

}  // namespace Orv
