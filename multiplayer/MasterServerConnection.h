// The game's connection to the master server, on a hosting server and on a client: its connect
// request, the request ids of server queries and arranged connections, and what the game does on
// each call of the master. The owning game's side is reached through ServerMasterHandler or
// ClientMasterHandler (multiplayer/MasterConnectionHandlers.h); the game's connect cycle drives it
// through its core seam (MasterConnection), which also keeps the master list once it is
// established.
//
// Connect request, after the event-connection part: U32 5 (master protocol), U32 35 (game
// protocol), U32 4537 (build), a flag "is a server", then for a server U32 robots, players,
// maximum players and info flags and the strings level name, game-type name, host name and
// description; for a client the strings joystick name, player name and password, then the 8 bytes
// of the client's id. Strings carry at most 255 characters.
//
// Answers carrying a request id other than the latest one are stale and ignored.
#pragma once

#include "multiplayer/MasterConnectionHandlers.h"
#include "multiplayer/MasterServerInterface.h"
#include "net/Address.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class MasterServerConnection : public MasterServerInterface {
public:
   enum {
      GameProtocolVersion = 35,
      BuildVersion = 4537,
      ArrangedDataSize = 48,          ///< client nonce, server nonce, 32-byte secret
      MaxRejectReasonLength = 128,
      MaxMessageOfTheDayLength = 256,
      ClientIdSize = 8,
   };

   /// For the registry only (a remote connect request may not create one).
   MasterServerConnection();
   /// A hosting server's connection, driven by its game's connect cycle.
   explicit MasterServerConnection(ServerMasterHandler *server, Game *game = nullptr);
   /// A client's connection, driven by its game's connect cycle.
   explicit MasterServerConnection(ClientMasterHandler *client, Game *game = nullptr);

   bool isServerConnection() const { return mServer != nullptr; }

   // ---- requests ---------------------------------------------------------------------------------
   /// Asks the master for the list of servers (the first query is preceded by joining the global
   /// chat); the answer goes to the client handler. Returns the query's id.
   U32 queryServers();
   /// Asks the master to arrange a connection to a server that cannot be reached directly.
   U32 requestArrangedConnection(const Wexor::Address &serverAddress);
   U32 getLatestRequestId() const { return mLatestRequestId; }
   /// Raises the latest request id: an arranged-connection answer still on its way is ignored.
   void cancelArrangedConnectionAttempt();

   const std::string &getMasterName() const { return mMasterName; }
   void setMasterName(const std::string &name) { mMasterName = name; }

   // ---- the connection ---------------------------------------------------------------------------
   /// Calls are posted only while the connection is established.
   bool canPostRpc() override;
   void writeConnectRequest(Wexor::BitStream *stream) override;
   void onConnectFailed(U32 reason, const char *text) override;

   // ---- the master's calls -----------------------------------------------------------------------
   void m2cQueryServersResponse_receive(U32 queryId, const Vector<IPAddress> &servers) override;
   void m2sClientRequestedArrangedConnection_receive(U32 requestId, const Vector<IPAddress> &candidates,
                                                     const ByteBufferPtr &connectData) override;
   void m2cArrangedConnectionAccepted_receive(U32 requestId, const Vector<IPAddress> &candidates,
                                              const ByteBufferPtr &connectionData) override;
   void m2cArrangedConnectionRejected_receive(U32 requestId, const ByteBufferPtr &reason) override;
   void m2cSetMOTD_receive(const StringPtr &masterName, const StringPtr &message) override;
   void m2cSetAuthenticated_receive(const AuthStatus &status, const Badges &badges,
                                    const StringPtr &correctedName) override;
   void m2sSetAuthenticated_receive(const Vector<U8> &clientId, const StringTableEntry &name,
                                    const AuthStatus &status, const Badges &badges) override;
   void m2cSendChat_receive(const StringTableEntry &senderName, bool isPrivate, const StringPtr &message) override;
   void m2cPlayersInGlobalChat_receive(const Vector<StringTableEntry> &playerNames) override;
   void m2cPlayerJoinedGlobalChat_receive(const StringTableEntry &playerName) override;
   void m2cPlayerLeftGlobalChat_receive(const StringTableEntry &playerName) override;
   void m2cSendUpdgradeStatus_receive(bool needsUpgrade) override;
   void m2cSendHighScores_receive(const Vector<StringTableEntry> &groupNames, const Vector<std::string> &names,
                                  const Vector<std::string> &scores) override;

   /// The candidates of an address list (the packed forms made addresses).
   static std::vector<Wexor::Address> toAddresses(const Vector<IPAddress> &addresses);
   /// The nonces and secret of 48 or more bytes of arranged-connection data.
   static ArrangedConnectionData parseArrangedData(const std::vector<Wexor::Address> &candidates,
                                                   const Wexor::ByteBuffer &data);

   WEXOR_DECLARE_CLASS(MasterServerConnection)

private:
   /// True when the id answers the latest request.
   bool isLatest(U32 id) const { return id == mLatestRequestId; }
   IPAddress getOwnAddress();

   ServerMasterHandler *mServer = nullptr;
   ClientMasterHandler *mClient = nullptr;
   U32 mLatestRequestId = 0;
   bool mHasQueried = false;
   std::string mMasterName;
   std::vector<Wexor::Address> mServerList;   ///< the answer being collected
};

}  // namespace Orv
