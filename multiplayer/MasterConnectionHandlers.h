// What the master connection asks of the game that owns it, on a hosting server and on a client:
// the facts its connect request tells the master, and what the game does on the master's calls
// that reach beyond the connection (game connections, player records, screens). The server game
// and the client game implement them; every operation that a game without screens can ignore does
// nothing by default.
#pragma once

#include "net/Address.h"
#include "net/ByteBuffer.h"
#include "net/Nonce.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

/// An arranged connection the master set up: where the peer may be reached, both nonces and the
/// shared secret, all taken from the 48 bytes the accepting server drew.
struct ArrangedConnectionData {
   std::vector<Wexor::Address> candidates;
   Wexor::Nonce clientNonce;
   Wexor::Nonce serverNonce;
   Wexor::RefPtr<Wexor::ByteBuffer> secret;
};

/// A hosting server's side.
class ServerMasterHandler {
public:
   /// What the connect request tells the master about the server.
   struct ServerInfo {
      Wexor::U32 robots = 0;
      Wexor::U32 players = 0;      ///< human players
      Wexor::U32 maxPlayers = 0;
      Wexor::U32 infoFlags = 0;    ///< 1 for a test game started from the level editor
      std::string levelName;
      std::string gameTypeName;    ///< the long name, e.g. "Capture the Flag"
      std::string hostName;
      std::string description;
   };

   virtual ~ServerMasterHandler() = default;
   virtual ServerInfo getServerInfoForMaster() const = 0;
   /// The master introduced a client: create the server's game connection for the first
   /// candidate and start the arranged connection, not as initiator, without key exchange.
   virtual void acceptArrangedConnection(const ArrangedConnectionData &data) = 0;
   /// The master's answer about a client's claimed name (status 0 confirmed, 1 refused, 2 ask
   /// again later); the client is the one whose 64-bit id is given.
   virtual void onClientAuthenticated(const Wexor::Nonce &clientId, const Wexor::StringTableEntry &name,
                                      Wexor::U32 status, Wexor::U32 badges) = 0;
};

/// A client's side.
class ClientMasterHandler {
public:
   /// What the connect request tells the master about the player.
   struct ClientInfo {
      std::string joystickName;   ///< empty without a joystick
      std::string playerName;
      std::string password;       ///< as entered: the master confirms reserved names with it
      Wexor::Nonce clientId;
   };

   virtual ~ClientMasterHandler() = default;
   virtual ClientInfo getClientInfoForMaster() const = 0;
   virtual void onConnectToMasterFailed(Wexor::U32 reason, const char *text);
   /// The whole list of one server query.
   virtual void onServerListFromMaster(const std::vector<Wexor::Address> &servers);
   /// The server accepted: create the game connection to it, make it the connection to the
   /// server and start the arranged connection as initiator, without key exchange.
   virtual void startArrangedConnection(const ArrangedConnectionData &data);
   /// The error-message screen with its title and lines.
   virtual void showErrorMessage(const std::string &title, const std::vector<std::string> &lines);
   /// The master reports that the server refused the arranged connection (the reason at most 128
   /// characters); the default shows the error screen titled "Connection Terminated".
   virtual void onArrangedConnectionRejected(const std::string &reason);
   virtual void setMessageOfTheDay(const std::string &message);
   /// Status 0: the name is confirmed (and may be corrected); any other: not authenticated.
   virtual void onAuthenticated(Wexor::U32 status, Wexor::U32 badges, const std::string &correctedName);
   virtual void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message);
   virtual void onPlayersInGlobalChat(const std::vector<std::string> &names);
   virtual void onPlayerJoinedGlobalChat(const std::string &name);
   virtual void onPlayerLeftGlobalChat(const std::string &name);
   virtual void onUpgradeStatus(bool needsUpgrade);
   virtual void onHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                             const std::vector<std::string> &scores);
};

}  // namespace Orv
