// Stand-in for the client game: what the program shell creates, ticks and deletes. The full
// client game replaces this class.
#pragma once

#include "net/Address.h"
#include "net/Nonce.h"
#include "net/Types.h"

#include <string>

namespace Orv {

using namespace Wexor;

class GameSettings;

class ClientGame {
public:
   ClientGame(const Address &bindAddress, GameSettings *settings);
   virtual ~ClientGame();

   GameSettings *getSettings() const { return mSettings; }
   const Address &getBindAddress() const { return mBindAddress; }

   /// The local player's client identity.
   Nonce *getClientId() { return &mClientId; }

   void setLoginPassword(const std::string &password) { mLoginPassword = password; }
   const std::string &getLoginPassword() const { return mLoginPassword; }

   void setReadyToConnectToMaster(bool ready) { mReadyToConnectToMaster = ready; }
   bool isReadyToConnectToMaster() const { return mReadyToConnectToMaster; }

   /// Connects to the server game in this process.
   void joinLocalGame() { mConnectedToLocalServer = true; }
   void closeConnectionToGameServer() { mConnectedToLocalServer = false; }
   bool isConnectedToLocalServer() const { return mConnectedToLocalServer; }

   void idle(U32 timeDelta);

private:
   Address mBindAddress;
   GameSettings *mSettings;
   std::string mLoginPassword;
   Nonce mClientId;
   bool mReadyToConnectToMaster = false;
   bool mConnectedToLocalServer = false;
};

}  // namespace Orv
