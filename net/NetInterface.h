// The network interface: one UDP socket and every connection that runs over it, the routing of
// datagrams and the unconnected packets of the connection handshake.
#pragma once

#include "net/Address.h"
#include "net/BitStream.h"
#include "net/ByteBuffer.h"
#include "net/Crypto.h"
#include "net/NetConnection.h"
#include "net/Object.h"
#include "net/Types.h"
#include "net/platform/Socket.h"

#include <functional>
#include <memory>
#include <vector>

namespace Wexor {

class NetInterface : public Object {
   friend class NetConnection;

public:
   enum PacketType {
      ConnectChallengeRequest = 0,
      ConnectChallengeResponse = 1,
      ConnectRequest = 2,
      ConnectReject = 3,
      ConnectAccept = 4,
      Disconnect = 5,
      Punch = 6,
      ArrangedConnectRequest = 7,
      FirstValidInfoPacketId = 8,
   };

   enum {
      ChallengeRetryCount = 4,
      ChallengeRetryTime = 2500,
      ConnectRetryCount = 4,
      ConnectRetryTime = 2500,
      PunchRetryCount = 6,
      PunchRetryTime = 2500,
      TimeoutCheckInterval = 1500,
      PuzzleSolutionTimeout = 30000,
      MaxPuzzleDifficulty = 26,
      ServerSecretBytes = 12,
      InitialTableSize = 129,
   };

   /// Reason codes the library itself sends.
   enum {
      ReasonTimedOut = 0,
      ReasonDuplicateConnection = 2,
      ReasonPuzzle = 5,
      ReasonError = 6,
      ReasonShutdown = 7,
   };

   explicit NetInterface(const Address &bindAddress);
   ~NetInterface() override;

   virtual void handlePacket(const Address &address, BitStream *stream);
   virtual void handleUnconnectedPacket(const Address &address, U8 packetType, BitStream *stream);

   void receivePackets();
   void serviceConnections();

   Address getBoundAddress();
   Address getFirstBoundInterfaceAddress() { return getBoundAddress(); }
   Socket &getSocket() { return mSocket; }

   /// The time source of this interface (the system's millisecond clock unless a test sets one).
   void setTimeSource(std::function<U32()> source) { mTimeSource = std::move(source); }
   U32 getCurrentTime() const { return mCurrentTime; }
   U32 refreshCurrentTime();

   void setAllowsConnections(bool allow) { mAllowConnections = allow; }
   bool doesAllowConnections() const { return mAllowConnections; }
   void setRequiresKeyExchange(bool required) { mRequiresKeyExchange = required; }
   void setPrivateKey(AsymmetricKey *key) { mPrivateKey = key; }
   void setCertificate(Certificate *certificate) { mCertificate = certificate; }
   PuzzleManager &getPuzzleManager() { return mPuzzleManager; }

   void startConnection(NetConnection *connection);
   /// Starts punching for a connection that a third party arranged.
   void startArrangedConnection(NetConnection *connection);
   void disconnect(NetConnection *connection, U32 reason, const char *text);

   void addConnection(NetConnection *connection);
   void removeConnection(NetConnection *connection);
   void addPendingConnection(NetConnection *connection);
   void removePendingConnection(NetConnection *connection);
   NetConnection *findConnection(const Address &address);
   NetConnection *findPendingConnection(const Address &address);
   const std::vector<RefPtr<NetConnection>> &getConnectionList() const { return mConnectionList; }
   const std::vector<RefPtr<NetConnection>> &getPendingConnections() const { return mPendingConnections; }

   /// Sends the stream's bytes up to its position (rounded up to whole bytes).
   SocketResult sendto(const Address &address, BitStream *stream);
   /// Sends as sendto does, for a caller that does not look at the result: while the connections
   /// take their turns to send (serviceConnections) the bytes are kept and go out with the others
   /// when every connection has had its turn, each to its address and in the order written, in
   /// fewer calls into the system. Any other send or receive of the interface first sends what
   /// is kept, so nothing overtakes it.
   void sendtoInTurn(const Address &address, BitStream *stream);
   /// One waiting datagram of at most 1500 bytes into the packet stream, which is then reset to
   /// read it; an empty stream unless the result is Ok. Datagrams are taken from the system
   /// several at a time and handed out one at a time in the order they came.
   SocketResult receivePacket(PacketStream &stream, Address *source);
   /// Queues bytes for the address (or in-process connection) after delay ms.
   void sendtoDelayed(const Address &address, BitStream *stream, U32 delay);
   void sendtoDelayed(NetConnection *connection, BitStream *stream, U32 delay);

   /// A connection object of the named class, when remote connect requests may create it.
   static NetConnection *createConnectionByName(const char *className);

   /// The identity token that binds a client's puzzle to its address and nonce.
   U32 computeClientIdentityToken(const Address &address, const Nonce &clientNonce) const;

protected:
   void sendConnectChallengeRequest(NetConnection *connection);
   void handleConnectChallengeRequest(const Address &address, BitStream *stream);
   void sendConnectChallengeResponse(const Address &address, Nonce &clientNonce, bool wantsKeyExchange,
                                     bool wantsCertificate);
   void handleConnectChallengeResponse(const Address &address, BitStream *stream);
   void continuePuzzleSolution(NetConnection *connection);
   void sendConnectRequest(NetConnection *connection);
   void handleConnectRequest(const Address &address, BitStream *stream);
   void sendConnectAccept(NetConnection *connection);
   void handleConnectAccept(const Address &address, BitStream *stream);
   void sendConnectReject(ConnectionParameters *params, const Address &address, U32 reason,
                          const char *text = "");
   void handleConnectReject(const Address &address, BitStream *stream);
   void sendDisconnectPacket(NetConnection *connection, U32 reason, const char *text);
   void handleDisconnect(const Address &address, BitStream *stream);
   void sendPunchPackets(NetConnection *connection);
   void handlePunch(const Address &address, BitStream *stream);
   void sendArrangedConnectRequest(NetConnection *connection);
   void handleArrangedConnectRequest(const Address &address, BitStream *stream);

   void processConnections();
   void checkTimeouts();
   void deliverDelayedPackets();
   void connectionTimedOut(NetConnection *connection);

private:
   struct DelayedPacket {
      U32 sendTime = 0;
      Address address;
      RefPtr<NetConnection> connection;
      std::vector<U8> bytes;
   };
   void queueDelayed(DelayedPacket &&packet);
   /// The pending connection still punching on the given side whose nonce (the named field)
   /// matches and whose candidates hold the address; null when none.
   NetConnection *findPunchingConnection(const Address &address, bool initiator,
                                         Nonce ConnectionParameters::*nonceField, const Nonce &nonce);
   /// Reads the peer's certificate or bare public key, has the connection check it and derives the
   /// shared secret with our own key (or a fresh one of the peer's size). False when any step fails.
   bool readPeerKey(BitStream *stream, NetConnection *conn, RefPtr<AsymmetricKey> &publicKey,
                    RefPtr<Certificate> &certificate, RefPtr<AsymmetricKey> &ownKey, RefPtr<ByteBuffer> &sharedSecret);
   void rebuildTable(U32 size);
   void tableInsert(NetConnection *connection);
   /// Sends the datagrams kept by sendtoInTurn, in order.
   void flushSendBatch();

   struct ReceiveBatch;
   struct SendBatch;
   class SendTurns;

   Socket mSocket;
   std::function<U32()> mTimeSource;
   U32 mCurrentTime = 0;
   std::vector<RefPtr<NetConnection>> mConnectionList;
   std::vector<NetConnection *> mConnectionHashTable;
   std::vector<RefPtr<NetConnection>> mPendingConnections;
   RefPtr<AsymmetricKey> mPrivateKey;
   RefPtr<Certificate> mCertificate;
   bool mRequiresKeyExchange = false;
   bool mAllowConnections = true;
   PuzzleManager mPuzzleManager;
   U8 mRandomHashData[ServerSecretBytes] = {};
   U32 mLastTimeoutCheckTime = 0;
   std::vector<DelayedPacket> mSendPacketList;
   std::unique_ptr<ReceiveBatch> mReceiveBatch;  ///< datagrams taken from the socket, not yet handed out
   std::unique_ptr<SendBatch> mSendBatch;        ///< datagrams kept while the connections send
   U32 mSendTurnDepth = 0;                       ///< > 0 while the connections take their turns
};

}  // namespace Wexor
