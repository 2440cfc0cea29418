// One end of a connection between two network interfaces over UDP: the data-packet header with its
// sequence numbers and acknowledgement mask, delivery notification of every sent packet, the
// fixed-rate and congestion-controlled send schedules, round-trip time, pings and timeout.
#pragma once

#include "net/Address.h"
#include "net/BitStream.h"
#include "net/ByteBuffer.h"
#include "net/Crypto.h"
#include "net/NetClassRep.h"
#include "net/Nonce.h"
#include "net/Random.h"
#include "net/Object.h"
#include "net/Types.h"

#include <cstring>
#include <vector>

namespace Wexor {

class NetInterface;
class NetClassRep;
class Certificate;

/// The handshake state of one connection, as seen by the interface that owns it.
struct ConnectionParameters {
   bool isArranged = false;
   bool usingEncryption = false;
   bool puzzleRetried = false;
   Nonce clientNonce;
   Nonce serverNonce;
   U32 puzzleDifficulty = 0;
   U32 puzzleSolution = 0;
   U32 clientIdentity = 0;
   RefPtr<AsymmetricKey> publicKey;
   RefPtr<AsymmetricKey> privateKey;
   RefPtr<Certificate> certificate;
   RefPtr<ByteBuffer> sharedSecret;
   bool requestKeyExchange = false;
   bool requestCertificate = false;
   U8 symmetricKey[SymmetricCipher::KeySize] = {};
   U8 initVector[SymmetricCipher::BlockSize] = {};
   std::vector<Address> possibleAddresses;
   bool isInitiator = false;
   bool isLocal = false;
   RefPtr<ByteBuffer> arrangedSecret;
   bool debugObjectSizes = false;
};

class NetConnection : public Object {
   friend class NetInterface;

public:
   enum ConnectionState {
      NotConnected = 0,
      AwaitingChallengeResponse,
      SendingPunchPackets,
      ComputingPuzzleSolution,
      AwaitingConnectResponse,
      ConnectTimedOut,
      ConnectRejected,
      Connected,
      Disconnected,
      TimedOut,
      StateCount,
   };

   enum NetPacketType {
      DataPacket = 0,
      PingPacket = 1,
      AckPacket = 2,
      InvalidPacketType = 3,
   };

   enum {
      MaxPacketWindowSize = 30,
      PacketHeaderBitSize = 3 * 8,
      PacketHeaderByteSize = 3,
      MessageSignatureBytes = 5,
      MaxPacketDataSize = 1500,
      DefaultFixedBandwidth = 2500,
      DefaultFixedSendPeriod = 96,
      MaxFixedBandwidth = 65535,
      MaxFixedSendPeriod = 2047,
      DefaultPingTimeout = 5000,
      DefaultPingRetryCount = 10,
      AdaptiveInitialPingTimeout = 60000,
      AdaptivePingRetryCount = 4,
      AdaptiveUnackedSentPingTimeout = 3000,
   };

   /// One record per sent data packet, kept until the packet is known delivered or dropped.
   struct PacketRecord {
      bool rateChanged = false;
      U32 sendTime = 0;
      PacketRecord *nextPacket = nullptr;
      virtual ~PacketRecord() = default;
   };

   /// Send and receive limits of one side.
   struct NetRate {
      U32 minPacketSendPeriod = DefaultFixedSendPeriod;
      U32 minPacketRecvPeriod = DefaultFixedSendPeriod;
      U32 maxSendBandwidth = DefaultFixedBandwidth;
      U32 maxRecvBandwidth = DefaultFixedBandwidth;
   };

   NetConnection();
   ~NetConnection() override;

   // ---- virtual operations -------------------------------------------------------------------
   virtual NetClassRep *getNetClassRep() const = 0;
   virtual void onConnectFailed(U32 reason, const char *text);
   virtual void onConnectionEnded(U32 reason, const char *text);
   virtual void onConnected();
   virtual bool checkCertificate(Certificate *certificate, bool isInitiator);
   virtual bool checkPublicKey(AsymmetricKey *key, bool isInitiator);
   virtual void writeConnectRequest(BitStream *stream);
   virtual bool readConnectRequest(BitStream *stream, U32 &reason);
   virtual void writeConnectAccept(BitStream *stream);
   virtual bool readConnectAccept(BitStream *stream, U32 &reason);
   virtual void readPacket(BitStream *stream);
   virtual void prepareWritePacket();
   virtual void writePacket(BitStream *stream, PacketRecord *record);
   virtual void packetReceived(PacketRecord *record);
   virtual void packetDropped(PacketRecord *record);
   virtual PacketRecord *allocPacketRecord();
   virtual U32 getNetClassGroup() const;
   virtual bool isDataToTransmit();

   // ---- set-up and queries -------------------------------------------------------------------
   /// Starts a direct connection attempt from this side.
   void connect(NetInterface *theInterface, const Address &address, bool requestKeyExchange = false,
                bool requestCertificate = false);
   /// Starts an arranged attempt: the candidates, both nonces and the secret come from the third
   /// party that introduced the peers (the secret is copied).
   void connectArranged(NetInterface *theInterface, const std::vector<Address> &possibleAddresses,
                        const Nonce &clientNonce, const Nonce &serverNonce, ByteBuffer *arrangedSecret,
                        bool isInitiator, bool requestKeyExchange = false, bool requestCertificate = false);
   /// Pairs this connection with a new one of the same class on serverInterface, in-process.
   bool connectLocal(NetInterface *clientInterface, NetInterface *serverInterface);
   void disconnect(U32 reason, const char *text);

   void setFixedRateParameters(U32 minPacketSendPeriod, U32 minPacketRecvPeriod,
                               U32 maxSendBandwidth, U32 maxRecvBandwidth);
   void setAdaptive();
   bool isAdaptive() const { return mAdaptive || mRemoteAdaptive; }
   void setTranslatesStrings();
   /// The string cache attached to every packet's stream (the connection string table).
   StringEntryTranslator *getStringCache() const { return mStringCache; }
   void setStringCache(StringEntryTranslator *cache) { mStringCache = cache; }

   const Address &getNetAddress() const { return mAddress; }
   std::string getNetAddressString() const { return mAddress.toString(); }
   void setNetAddress(const Address &address) { mAddress = address; }
   NetInterface *getInterface() const { return mInterface; }
   void setInterface(NetInterface *theInterface);
   F32 getRoundTripTime() const { return mRoundTripTime; }
   ConnectionState getConnectionState() const { return mConnectionState; }
   /// What a player is shown of a state ("Not connected...", "Connected" ...); "" outside the
   /// states.
   static const char *getConnectionStateString(S32 state);
   void setConnectionState(ConnectionState state) { mConnectionState = state; }
   bool isInitiator() const { return mConnectionParameters.isInitiator; }
   bool isConnectionToServer() const { return mConnectionToServer; }
   bool isConnectionToClient() const { return mConnectionToClient; }
   bool isLocalConnection() const { return mRemoteConnection.isValid(); }
   /// The other end of an in-process pair, or null.
   NetConnection *getRemoteConnection() const { return mRemoteConnection; }
   bool isEstablished() const { return mConnectionState == Connected; }
   ConnectionParameters &getConnectionParameters() { return mConnectionParameters; }
   void setSymmetricCipher(SymmetricCipher *cipher) { mSymmetricCipher = cipher; }

   /// Fills the packet error text; after the current packet has been read, a non-empty error
   /// text ends the connection.
   void setLastError(const char *format, ...) __attribute__((format(printf, 2, 3)));
   const char *getLastError() const { return mLastError; }

   /// The keep-alive schedule: a ping after timeout ms of silence, the connection timed out after
   /// `retries` unanswered pings (defaults 5000 and 10).
   void setPingTimeouts(U32 timeout, U32 retries)
   {
      mPingTimeout = timeout;
      mPingRetryCount = retries;
   }

   /// Simulated network conditions (test settings).
   void setSimulatedNetParams(F32 sendLoss, U32 sendLatency, F32 recvLoss = 0, U32 recvLatency = 0);
   F32 getSimulatedSendLoss() const { return mSimulatedSendPacketLoss; }
   U32 getSimulatedSendLatency() const { return mSimulatedSendLatency; }
   F32 getSimulatedRecvLoss() const { return mSimulatedRecvPacketLoss; }
   U32 getSimulatedRecvLatency() const { return mSimulatedRecvLatency; }

   // Read-only views of the packet layer (diagnostics and tests).
   U32 getLastSendSequence() const { return mLastSendSeq; }
   U32 getHighestAckedSequence() const { return mHighestAckedSeq; }
   U32 getLastSeqRecvd() const { return mLastSeqRecvd; }
   U32 getAckMask() const { return mAckMask; }
   F32 getCwnd() const { return mCwnd; }
   F32 getSsthresh() const { return mSsthresh; }
   U32 getSendPeriod() const { return mCurrentPacketSendPeriod; }
   U32 getPacketSize() const { return mCurrentPacketSendSize; }
   U32 getPingSendCount() const { return mPingSendCount; }
   /// The interface time at which the last data packet arrived (0 when none ever did).
   U32 getLastPacketRecvTime() const { return mLastPacketRecvTime; }
   bool windowFull() const;
   bool hasUnackedSentPackets() const { return mLastSendSeq != mHighestAckedSeq; }

   // ---- called by the interface --------------------------------------------------------------
   void checkPacketSend(bool force, U32 now);
   bool checkTimeout(U32 now);
   void readRawPacket(BitStream *stream);
   void setInitialRecvSequence(U32 sequence);
   U32 getInitialSendSequence() const { return mInitialSendSeq; }

   static const char *packetTypeName(U32 type);

protected:
   void sendPingPacket();
   void sendAckPacket();
   void computeNegotiatedRate();

   NetRate mLocalRate;
   NetRate mRemoteRate;
   bool mLocalRateChanged = true;
   U32 mCurrentPacketSendSize = 0;
   U32 mCurrentPacketSendPeriod = 0;

private:
   void writeRawPacket(BitStream *stream, NetPacketType type);
   void sendPacket(BitStream *stream);
   void handleNotify(U32 sequence, bool recvd);
   void keyPacketHeaderCrypto(U32 sequence, U32 ack, U32 type);
   U32 now() const;

   // Sequence state.
   U32 mInitialSendSeq = 0;
   U32 mLastSendSeq = 0;
   U32 mHighestAckedSeq = 0;
   U32 mLastSeqRecvd = 0;
   U32 mAckMask = 0;
   U32 mLastRecvAckAck = 0;
   U32 mAckSequenceHistory[32] = {};

   bool mConnectionToServer = false;
   bool mConnectionToClient = false;
   bool mAdaptive = false;
   bool mRemoteAdaptive = false;

   F32 mCwnd = 2.0f;
   F32 mSsthresh = 30.0f;
   F32 mRoundTripTime = 0;
   U32 mSendDelayCredit = 0;
   U32 mLastPacketSendTime = 0;
   U32 mLastPacketRecvTime = 0;
   U32 mLastAckTime = 0;
   U32 mLastSeqAckedByAckPacket = 0;

   U32 mPingTimeout = DefaultPingTimeout;
   U32 mPingRetryCount = DefaultPingRetryCount;
   U32 mPingSendCount = 0;
   U32 mLastPingSendTime = 0;

   PacketRecord *mNotifyQueueHead = nullptr;
   PacketRecord *mNotifyQueueTail = nullptr;

   Address mAddress;
   ConnectionState mConnectionState = NotConnected;
   SafePtr<NetInterface> mInterface;
   SafePtr<NetConnection> mRemoteConnection;
   RefPtr<SymmetricCipher> mSymmetricCipher;
   StringEntryTranslator *mStringCache = nullptr;
   ConnectionParameters mConnectionParameters;
   char mLastError[256] = {};

   F32 mSimulatedSendPacketLoss = 0;
   U32 mSimulatedSendLatency = 0;
   F32 mSimulatedRecvPacketLoss = 0;
   U32 mSimulatedRecvLatency = 0;

   // Handshake bookkeeping (the interface's).
   U32 mConnectSendCount = 0;
   U32 mConnectLastSendTime = 0;
};

}  // namespace Wexor
