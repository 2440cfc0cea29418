/*
 * Runs one UDP endpoint and the connections on it: it moves datagrams between socket and
 * connections, carries out both sides of the handshake, and ends connections by message or
 * timeout. Incoming datagrams go through handlePacket, which gives data packets to the established
 * connection at the source address and handshake packets to their handlers. A connection starts in
 * the pending list, where checkTimeouts drives retries, and moves to the connection list and
 * address hash table once accepted. Callers pump it with receivePackets and serviceConnections;
 * both refresh mCurrentTime, which the send stamps, delays and timeouts share.
 */
#include "net/NetInterface.h"

#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace Wexor {

namespace {
// Both ends must pass the same hash length to hashAndEncrypt and decryptAndCheckHash, or every
// encrypted handshake packet fails its check.
const U32 HashBytes = NetConnection::MessageSignatureBytes;

void writeNonce(BitStream *stream, const Nonce &nonce)
{
   nonce.write(stream);
}

void readNonce(BitStream *stream, Nonce &nonce)
{
   nonce.read(stream);
}

// The reason code travels raw in 5 bits, so codes outside the library's own list arrive unchanged.
void writeReason(BitStream *stream, U32 reason)
{
   // Only the low five bits survive, so codes must stay within 0 to 31: 33 would arrive as 1.
   stream->writeInt(reason & 0x1F, 5);
}

U32 readReason(BitStream *stream)
{
   return stream->readInt(5);
}

// Returns null for a missing secret or one that is not exactly 32 bytes, and callers then abandon
// the message. A new cipher is made per call, so no cipher state carries over from one handshake
// packet to the next.
RefPtr<SymmetricCipher> secretCipher(const ByteBuffer *secret)
{
   if(!secret || secret->getBufferSize() != 32)
      return nullptr;
   RefPtr<SymmetricCipher> c = new SymmetricCipher(secret);
   if(!c->isValid())
      return nullptr;
   return c;
}
}  // namespace

// Datagrams taken from the socket in one call, handed out one at a time.
struct NetInterface::ReceiveBatch {
   // Entries from next up to count are received but not yet handed out; next == count means the
   // batch is used up and the socket must be read again.
   static constexpr U32 Size = 32;
   U32 next = 0;
   U32 count = 0;
   IncomingDatagram items[Size];
   U8 bytes[Size][PacketStream::MaxPacketSize];
   ReceiveBatch()
   {
      // The items point into this object's own byte array, so a batch must stay at one place in
      // memory once built; the interface keeps it on the heap.
      for(U32 i = 0; i < Size; i++)
         items[i].buffer = bytes[i];
   }
};

// Datagrams written while the connections take their turns to send, sent together after.
struct NetInterface::SendBatch {
   // The first count entries are waiting to be sent. Each item's byte pointer refers to the row of
   // the same index in bytes, which must stay untouched until the flush.
   static constexpr U32 Size = 32;
   U32 count = 0;
   OutgoingDatagram items[Size];
   SocketResult results[Size];
   U8 bytes[Size][PacketStream::MaxPacketSize];
};

// The connections' turns to send: what they send in them is kept and goes out when the outermost
// turns end (also when one throws). An interface destroyed meanwhile sent its datagrams already.
class NetInterface::SendTurns {
public:
   // Turns may nest: the depth counter makes only the outermost one flush.
   explicit SendTurns(NetInterface *owner) : mOwner(owner) { owner->mSendTurnDepth++; }
   ~SendTurns()
   {
      // The pointer is null if the interface was destroyed during the turns, and then neither the
      // counter nor the batch may be touched.
      NetInterface *owner = mOwner;
      if(owner && --owner->mSendTurnDepth == 0)
         owner->flushSendBatch();
   }
   SendTurns(const SendTurns &) = delete;
   SendTurns &operator=(const SendTurns &) = delete;

private:
   SafePtr<NetInterface> mOwner;
};

NetInterface::NetInterface(const Address &bindAddress) : mSocket(bindAddress, 32768, 32768, true, true)
{
   NetClassRep::initialize();
   // The secret behind the client identity tokens is drawn once per interface, so a token issued
   // by one interface is not accepted by another, nor after a restart.
   randomBytes(mRandomHashData, sizeof(mRandomHashData));
   mConnectionHashTable.assign(InitialTableSize, nullptr);
   mCurrentTime = refreshCurrentTime();
   // Counts the first timeout interval from construction rather than from time zero.
   mLastTimeoutCheckTime = mCurrentTime;
}

// Established connections get a regular shutdown disconnect, which also sends the peer a packet;
// pending ones are only detached and dropped, without a failure callback.
NetInterface::~NetInterface()
{
   // Data written earlier in a turn has to leave before the disconnect packets that follow.
   flushSendBatch();
   // Every established connection is told the interface is going away.
   while(!mConnectionList.empty()) {
      RefPtr<NetConnection> c = mConnectionList.front();
      disconnect(c, ReasonShutdown, "");
      // disconnect removes it; guard against a connection that stays listed
      if(!mConnectionList.empty() && mConnectionList.front() == c)
         removeConnection(c);
   }
   // A pending connection may be referenced elsewhere and live on, so its way back to this
   // interface is cut first.
   for(RefPtr<NetConnection> &c : mPendingConnections)
      c->setInterface(nullptr);
   mPendingConnections.clear();
}

// Time is sampled here and then reused, so the steps of one service pass compare against the same
// value unless something refreshes it in between. An installed time source replaces the platform
// clock.
U32 NetInterface::refreshCurrentTime()
{
   mCurrentTime = mTimeSource ? mTimeSource() : getRealMilliseconds();
   return mCurrentTime;
}

// A socket bound to the wildcard address reports zero, which no peer can use, so the first address
// of the machine's interfaces is substituted and the bound port kept. With no interface address
// found, the zero address is returned as it is.
Address NetInterface::getBoundAddress()
{
   Address a = mSocket.getBoundAddress();
   if(a.netNum[0] == 0 && a.transport == IPProtocol) {
      std::vector<Address> list;
      getInterfaceAddresses(list);
      if(!list.empty()) {
         U16 port = a.port;
         a = list.front();
         a.port = port;
      }
   }
   return a;
}

NetConnection *NetInterface::createConnectionByName(const char *className)
{
   return NetConnectionRep::createConnection<NetConnection>(className);
}

// Hashes the port, the address, the client's nonce and this interface's secret with SHA-256 and
// keeps the first four digest bytes, lowest byte first. Because the result can be recomputed from
// an incoming connect request, the server stores nothing about a client between challenge and
// request.
U32 NetInterface::computeClientIdentityToken(const Address &address, const Nonce &clientNonce) const
{
   // Port at 0, address words at 2, nonce at 18 (2 + 16), secret at 26 (18 + 8). Bytes are placed
   // by shifts, so the layout does not depend on the machine's byte order.
   U8 input[2 + 16 + 8 + ServerSecretBytes];
   input[0] = U8(address.port);
   input[1] = U8(address.port >> 8);
   for(int w = 0; w < 4; w++)
      for(int b = 0; b < 4; b++)
         input[2 + 4 * w + b] = U8(address.netNum[w] >> (8 * b));
   memcpy(input + 18, clientNonce.data, 8);
   memcpy(input + 26, mRandomHashData, ServerSecretBytes);
   U8 digest[32];
   sha256Digest(input, sizeof(input), digest);
   return U32(digest[0]) | (U32(digest[1]) << 8) | (U32(digest[2]) << 16) | (U32(digest[3]) << 24);
}

// ---- sending ------------------------------------------------------------------------------------

SocketResult NetInterface::sendto(const Address &address, BitStream *stream)
{
   // Anything batched earlier goes out first, so an immediate send cannot overtake datagrams
   // already written.
   flushSendBatch();
   return mSocket.sendto(address, stream->getBuffer(), stream->getBytePosition());
}

// Batches the datagram while a SendTurns is open. Outside turns, or when it would not fit a batch
// row, it goes through sendto, which flushes first and so keeps the order.
void NetInterface::sendtoInTurn(const Address &address, BitStream *stream)
{
   const U32 length = stream->getBytePosition();
   if(!mSendTurnDepth || length > PacketStream::MaxPacketSize) {
      sendto(address, stream);
      return;
   }
   if(!mSendBatch)
      mSendBatch = std::make_unique<SendBatch>();
   SendBatch &batch = *mSendBatch;
   // A full batch is sent at once, which resets count to 0, so the index used below always lies
   // inside the arrays.
   if(batch.count == SendBatch::Size)
      flushSendBatch();
   OutgoingDatagram &d = batch.items[batch.count];
   // The bytes are copied because the caller's stream may be gone by the time the batch is
   // flushed.
   memcpy(batch.bytes[batch.count], stream->getBuffer(), length);
   d.address = address;
   d.bytes = batch.bytes[batch.count];
   d.length = length;
   batch.count++;
}

void NetInterface::flushSendBatch()
{
   if(!mSendBatch || mSendBatch->count == 0)
      return;
   SendBatch &batch = *mSendBatch;
   const U32 count = batch.count;
   // The batch is marked empty before the socket call, so a throw there cannot lead to the same
   // datagrams being sent again by a later flush.
   batch.count = 0;
   // As with the connections' other sends, a datagram the system refuses is not retried.
   mSocket.sendBatch(batch.items, count, batch.results);
}

// Hands out one datagram per call and goes to the socket only when the previous batch is used up.
// On any result other than Ok the stream is given length zero, and source is left unwritten.
SocketResult NetInterface::receivePacket(PacketStream &stream, Address *source)
{
   // Waiting output must not be held back behind the reading of input.
   flushSendBatch();
   if(!mReceiveBatch)
      mReceiveBatch = std::make_unique<ReceiveBatch>();
   ReceiveBatch &batch = *mReceiveBatch;
   if(batch.next == batch.count) {
      batch.next = 0;
      batch.count = mSocket.recvBatch(batch.items, ReceiveBatch::Size, PacketStream::MaxPacketSize);
      if(batch.count == 0) {
         stream.setReceivedLength(0);
         return SocketResult::WouldBlock;
      }
   }
   const IncomingDatagram &d = batch.items[batch.next++];
   // A failed entry is consumed like any other, so the next call continues with the datagram after
   // it.
   if(d.result != SocketResult::Ok) {
      stream.setReceivedLength(0);
      return d.result;
   }
   memcpy(stream.getPacketBuffer(), d.buffer, d.length);
   if(source)
      *source = d.address;
   stream.setReceivedLength(d.length);
   return SocketResult::Ok;
}

// Keeps the list sorted by due time. The signed difference survives the wrap of the millisecond
// counter, and "<= 0" places a packet behind those with the same due time, so equal delays keep
// their sending order.
void NetInterface::queueDelayed(DelayedPacket &&packet)
{
   auto it = mSendPacketList.begin();
   while(it != mSendPacketList.end() && S32(it->sendTime - packet.sendTime) <= 0)
      ++it;
   mSendPacketList.insert(it, std::move(packet));
}

// Holds a copy of the stream's bytes for the given address; deliverDelayedPackets later writes it
// to the socket.
void NetInterface::sendtoDelayed(const Address &address, BitStream *stream, U32 delay)
{
   DelayedPacket p;
   p.sendTime = mCurrentTime + delay;
   p.address = address;
   p.bytes.assign(stream->getBuffer(), stream->getBuffer() + stream->getBytePosition());
   queueDelayed(std::move(p));
}

// Same queue, but the packet is tied to a connection instead of an address: when due, it is read
// by that connection directly and never touches the socket.
void NetInterface::sendtoDelayed(NetConnection *connection, BitStream *stream, U32 delay)
{
   DelayedPacket p;
   p.sendTime = mCurrentTime + delay;
   p.connection = connection;
   p.bytes.assign(stream->getBuffer(), stream->getBuffer() + stream->getBytePosition());
   queueDelayed(std::move(p));
}

// Works from the front of the sorted list and stops at the first packet not yet due. The
// comparison is strict: a packet queued at time 1000 with delay 50 is due at 1050 and leaves once
// the time is 1051 or later.
void NetInterface::deliverDelayedPackets()
{
   while(!mSendPacketList.empty() && S32(mSendPacketList.front().sendTime - mCurrentTime) < 0) {
      // The packet is taken off the list before it is used, because reading it can run connection
      // code that queues further delayed packets.
      DelayedPacket p = std::move(mSendPacketList.front());
      mSendPacketList.erase(mSendPacketList.begin());
      if(p.connection) {
         BitStream stream(p.bytes.data(), U32(p.bytes.size()));
         p.connection->readRawPacket(&stream);
      } else {
         // Batched datagrams were written earlier and must go out ahead of this one, since the
         // socket is used directly here.
         flushSendBatch();
         mSocket.sendto(p.address, p.bytes.data(), U32(p.bytes.size()));
      }
   }
}

// ---- receiving and servicing --------------------------------------------------------------------

void NetInterface::receivePackets()
{
   // The time is read once for the whole drain, so packets handled in one call share it unless a
   // handler refreshes it.
   refreshCurrentTime();
   for(;;) {
      PacketStream stream;
      Address source;
      // Any result other than Ok ends the drain, not just an empty socket; entries still in the
      // batch stay there for the next call.
      if(receivePacket(stream, &source) != SocketResult::Ok)
         break;
      handlePacket(source, &stream);
   }
}

// Splits on the first byte: 128 and above is a connection's data packet, anything lower is a
// message type of the interface itself.
void NetInterface::handlePacket(const Address &address, BitStream *stream)
{
   if(stream->getMaxReadBitPosition() < 8)
      return;
   U8 packetType = stream->getBuffer()[0];
   if(packetType >= 128) {
      // The type byte has only been looked at, not read, so the connection parses its header from
      // the start of the stream. The local reference keeps the connection alive if reading the
      // packet ends it. Data from an address with no established connection is dropped.
      RefPtr<NetConnection> c = findConnection(address);
      if(c)
         c->readRawPacket(stream);
      return;
   }
   // Moves past the type byte, so each handler starts at the first field behind it.
   stream->readInt(8);
   switch(packetType) {
   case ConnectChallengeRequest: handleConnectChallengeRequest(address, stream); break;
   case ConnectChallengeResponse: handleConnectChallengeResponse(address, stream); break;
   case ConnectRequest: handleConnectRequest(address, stream); break;
   case ConnectReject: handleConnectReject(address, stream); break;
   case ConnectAccept: handleConnectAccept(address, stream); break;
   case Disconnect: handleDisconnect(address, stream); break;
   case Punch: handlePunch(address, stream); break;
   case ArrangedConnectRequest: handleArrangedConnectRequest(address, stream); break;
   default: handleUnconnectedPacket(address, packetType, stream); break;
   }
}

// Types below 128 that the switch does not name end up here and are ignored.
void NetInterface::handleUnconnectedPacket(const Address &, U8, BitStream *) {}

void NetInterface::serviceConnections()
{
   // One pass: the puzzle manager advances, delayed packets are delivered, connections send, and
   // then timeouts are checked, all after the time has been refreshed.
   refreshCurrentTime();
   mPuzzleManager.tick(mCurrentTime);
   deliverDelayedPackets();
   processConnections();
   checkTimeouts();
   // At most one pending connection gets a solving step per pass, which bounds the time spent
   // here. Leaving the loop straight after also means the list is not iterated further once the
   // step has run connection code.
   for(RefPtr<NetConnection> &c : mPendingConnections) {
      if(c->getConnectionState() == NetConnection::ComputingPuzzleSolution) {
         RefPtr<NetConnection> hold = c;
         continuePuzzleSolution(hold);
         break;
      }
   }
}

// Walks a copy of the list, because sending may run code that adds or removes connections. The
// interface check skips those that were detached or moved to another interface meanwhile. The open
// turn collects their datagrams into batches.
void NetInterface::processConnections()
{
   SendTurns turns(this);
   std::vector<RefPtr<NetConnection>> list = mConnectionList;
   for(RefPtr<NetConnection> &c : list)
      if(c->getInterface() == this)
         c->checkPacketSend(false, mCurrentTime);
}

void NetInterface::checkTimeouts()
{
   // Unsigned subtraction gives the right elapsed time across the counter's wrap: from 0xFFFFFFF0
   // to 0x10 is 32 ms.
   U32 t = mCurrentTime;
   if(t - mLastTimeoutCheckTime <= TimeoutCheckInterval)
      return;
   mLastTimeoutCheckTime = t;

   // A copy is walked because a timeout removes entries and the failure callback may change the
   // list too.
   std::vector<RefPtr<NetConnection>> pending = mPendingConnections;
   for(RefPtr<NetConnection> &c : pending) {
      NetConnection::ConnectionState state = c->getConnectionState();
      bool timedOut = false;
      if(state == NetConnection::AwaitingChallengeResponse && t - c->mConnectLastSendTime > ChallengeRetryTime) {
         // The send count includes the first send, so with a retry count of N the request goes out
         // N + 1 times, and the attempt fails when the wait after the last one has passed.
         if(c->mConnectSendCount > ChallengeRetryCount)
            timedOut = true;
         else
            sendConnectChallengeRequest(c);
      } else if(state == NetConnection::AwaitingConnectResponse && t - c->mConnectLastSendTime > ConnectRetryTime) {
         if(c->mConnectSendCount > ConnectRetryCount)
            timedOut = true;
         else if(c->getConnectionParameters().isArranged)
            sendArrangedConnectRequest(c);
         else
            sendConnectRequest(c);
      } else if(state == NetConnection::SendingPunchPackets && t - c->mConnectLastSendTime > PunchRetryTime) {
         if(c->mConnectSendCount > PunchRetryCount)
            timedOut = true;
         else
            sendPunchPackets(c);
      } else if(state == NetConnection::ComputingPuzzleSolution && t - c->mConnectLastSendTime > PuzzleSolutionTimeout)
         timedOut = true;
      if(timedOut) {
         // The state changes before the callback, so onConnectFailed already sees the attempt as
         // timed out.
         c->setConnectionState(NetConnection::ConnectTimedOut);
         c->onConnectFailed(ReasonTimedOut, "Timeout");
         removePendingConnection(c);
      }
   }

   std::vector<RefPtr<NetConnection>> list = mConnectionList;
   for(RefPtr<NetConnection> &c : list) {
      // The interface check comes first, since an earlier callback in this loop may have detached
      // the connection.
      if(c->getInterface() == this && c->checkTimeout(t))
         connectionTimedOut(c);
   }
}

// Ends the connection on this side only; the silent peer is sent nothing. The reference keeps the
// object alive until it has left the list and the table.
void NetInterface::connectionTimedOut(NetConnection *connection)
{
   RefPtr<NetConnection> hold = connection;
   connection->setConnectionState(NetConnection::TimedOut);
   connection->onConnectionEnded(ReasonTimedOut, "Timeout");
   removeConnection(connection);
}

// ---- connection lists ---------------------------------------------------------------------------

void NetInterface::tableInsert(NetConnection *connection)
{
   // Linear probing from the address's home slot. The loop has no bound of its own and relies on
   // addConnection keeping at least half the slots free.
   U32 size = U32(mConnectionHashTable.size());
   U32 i = connection->getNetAddress().hash() % size;
   while(mConnectionHashTable[i])
      i = (i + 1) % size;
   mConnectionHashTable[i] = connection;
}

// Reinserts from the connection list, which is the complete record; slots depend on the table
// size, so the old ones cannot be copied.
void NetInterface::rebuildTable(U32 size)
{
   mConnectionHashTable.assign(size, nullptr);
   for(RefPtr<NetConnection> &c : mConnectionList)
      tableInsert(c);
}

// Grows the table when it is less than twice the number of connections: the 65th connection in a
// table of 127 (127 < 130) leads to 4 * 65 - 1 = 259 slots. The connection joins the list first,
// so the rebuild inserts it as well and tableInsert must not run again.
void NetInterface::addConnection(NetConnection *connection)
{
   mConnectionList.push_back(connection);
   U32 count = U32(mConnectionList.size());
   if(mConnectionHashTable.size() < 2 * count)
      rebuildTable(4 * count - 1);
   else
      tableInsert(connection);
}

// The slot is searched from the connection's present address, so that address must not change
// while the connection is in the table. Calling this for a connection that is not listed changes
// nothing.
void NetInterface::removeConnection(NetConnection *connection)
{
   RefPtr<NetConnection> hold = connection;
   U32 size = U32(mConnectionHashTable.size());
   U32 i = connection->getNetAddress().hash() % size;
   for(U32 n = 0; n < size && mConnectionHashTable[i]; n++, i = (i + 1) % size) {
      if(mConnectionHashTable[i] != connection)
         continue;
      mConnectionHashTable[i] = nullptr;
      // Re-insert the rest of the probe run.
      for(U32 j = (i + 1) % size; mConnectionHashTable[j]; j = (j + 1) % size) {
         NetConnection *moved = mConnectionHashTable[j];
         mConnectionHashTable[j] = nullptr;
         tableInsert(moved);
      }
      break;
   }
   auto it = std::find(mConnectionList.begin(), mConnectionList.end(), hold);
   if(it != mConnectionList.end())
      mConnectionList.erase(it);
}

// Follows the same probe path as tableInsert and gives up at the first empty slot. Pending
// connections are not in this table and are not found here.
NetConnection *NetInterface::findConnection(const Address &address)
{
   U32 size = U32(mConnectionHashTable.size());
   U32 i = address.hash() % size;
   for(U32 n = 0; n < size && mConnectionHashTable[i]; n++, i = (i + 1) % size)
      if(mConnectionHashTable[i]->getNetAddress() == address)
         return mConnectionHashTable[i];
   return nullptr;
}

// Keeps an address to a single attempt. An older pending attempt is dropped without a callback,
// while an established connection is properly disconnected, so both its owner and the peer hear of
// it.
void NetInterface::addPendingConnection(NetConnection *connection)
{
   NetConnection *old = findPendingConnection(connection->getNetAddress());
   if(old)
      removePendingConnection(old);
   NetConnection *established = findConnection(connection->getNetAddress());
   if(established)
      disconnect(established, ReasonDuplicateConnection, "Reconnecting");
   mPendingConnections.push_back(connection);
}

// Only takes the connection off the list; callers run onConnectFailed themselves where it is due.
// The reference keeps the object alive through the erase.
void NetInterface::removePendingConnection(NetConnection *connection)
{
   RefPtr<NetConnection> hold = connection;
   auto it = std::find(mPendingConnections.begin(), mPendingConnections.end(), hold);
   if(it != mPendingConnections.end())
      mPendingConnections.erase(it);
}

// A plain linear search by exact address, in the order the attempts were added.
NetConnection *NetInterface::findPendingConnection(const Address &address)
{
   for(RefPtr<NetConnection> &c : mPendingConnections)
      if(c->getNetAddress() == address)
         return c;
   return nullptr;
}

// ---- the handshake, initiator side --------------------------------------------------------------

void NetInterface::startConnection(NetConnection *connection)
{
   // The nonce must exist before the request is sent, since the request carries it and the
   // response is matched against it.
   addPendingConnection(connection);
   connection->mConnectSendCount = 0;
   connection->setConnectionState(NetConnection::AwaitingChallengeResponse);
   connection->getConnectionParameters().clientNonce.generate();
   sendConnectChallengeRequest(connection);
}

void NetInterface::sendConnectChallengeRequest(NetConnection *connection)
{
   ConnectionParameters &p = connection->getConnectionParameters();
   WEXOR_LOG(LogNetInterface, "Sending Connect Challenge Request to %s",
              connection->getNetAddress().toString().c_str());
   PacketStream out;
   out.write(U8(ConnectChallengeRequest));
   writeNonce(&out, p.clientNonce);
   out.writeFlag(p.requestKeyExchange);
   out.writeFlag(p.requestCertificate);
   // Count and time are what checkTimeouts uses to decide on the next retry or on giving up.
   connection->mConnectSendCount++;
   connection->mConnectLastSendTime = mCurrentTime;
   sendto(connection->getNetAddress(), &out);
}

// Reads the server's certificate or bare public key, lets the connection accept or refuse it, and
// derives the shared secret. Returns false on unreadable data, a refused or invalid key, or a
// secret that is not 32 bytes; output arguments may be partly filled by then, so callers must use
// them only on true.
bool NetInterface::readPeerKey(BitStream *stream, NetConnection *conn, RefPtr<AsymmetricKey> &publicKey,
                               RefPtr<Certificate> &certificate, RefPtr<AsymmetricKey> &ownKey,
                               RefPtr<ByteBuffer> &sharedSecret)
{
   if(stream->readFlag()) {
      certificate = new Certificate(stream);
      if(!certificate->isValid() || !conn->checkCertificate(certificate, true))
         return false;
      publicKey = certificate->getPublicKey();
   } else {
      ByteBuffer keyBytes;
      if(!stream->readBuffer(keyBytes))
         return false;
      publicKey = new AsymmetricKey(&keyBytes);
      if(!publicKey->isValid() || !conn->checkPublicKey(publicKey, true))
         return false;
   }
   if(!publicKey || !publicKey->isValid())
      return false;
   // Both keys must have the same size for the derivation, so the interface's own key is used only
   // when it matches; otherwise a key of the peer's size is made for this connection.
   if(mPrivateKey && mPrivateKey->getKeySize() == publicKey->getKeySize())
      ownKey = mPrivateKey;
   else
      ownKey = new AsymmetricKey(publicKey->getKeySize());
   sharedSecret = ownKey->deriveSharedSecret(publicKey);
   return sharedSecret && sharedSecret->getBufferSize() == 32;
}

// Answers that do not belong to the current attempt are ignored. The state test also drops
// repeated responses, as the first good one moves the attempt on to the puzzle.
void NetInterface::handleConnectChallengeResponse(const Address &address, BitStream *stream)
{
   RefPtr<NetConnection> conn = findPendingConnection(address);
   if(!conn || conn->getConnectionState() != NetConnection::AwaitingChallengeResponse)
      return;
   Nonce theNonce;
   readNonce(stream, theNonce);
   ConnectionParameters &p = conn->getConnectionParameters();
   if(theNonce.differs(p.clientNonce))
      return;

   U32 identity = stream->readInt(32);
   Nonce serverNonce;
   readNonce(stream, serverNonce);
   U32 difficulty = stream->readInt(32);
   // The peer chooses the difficulty, so anything above the limit is ignored instead of starting a
   // search that could take far too long.
   if(!stream->isValid() || difficulty > MaxPuzzleDifficulty)
      return;

   bool usingEncryption = false;
   RefPtr<AsymmetricKey> publicKey;
   RefPtr<Certificate> certificate;
   if(stream->readFlag()) {
      RefPtr<AsymmetricKey> ownKey;
      RefPtr<ByteBuffer> secret;
      if(!readPeerKey(stream, conn, publicKey, certificate, ownKey, secret))
         return;  // no usable secret: the attempt stays unanswered and times out
      p.privateKey = ownKey;
      p.publicKey = publicKey;
      p.certificate = certificate;
      p.sharedSecret = secret;
      // The initiator picks the session key; it reaches the server inside the encrypted part of
      // the connect request.
      randomBytes(p.symmetricKey, SymmetricCipher::KeySize);
      usingEncryption = true;
   }
   if(!stream->isValid())
      return;

   // These are stored only after the whole packet has proved readable, so a truncated response
   // leaves them as they were and the retry timer running.
   p.clientIdentity = identity;
   p.serverNonce = serverNonce;
   p.puzzleDifficulty = difficulty;
   p.usingEncryption = usingEncryption;
   WEXOR_LOG(LogNetInterface, "Received Challenge Response: %8x", identity);
   // The connect request gets a retry budget of its own, not what the challenge phase left over.
   conn->mConnectSendCount = 0;
   conn->setConnectionState(NetConnection::ComputingPuzzleSolution);
   p.puzzleSolution = 0;
   // Nothing is sent here: the stamp marks the start of solving, which checkTimeouts measures
   // against PuzzleSolutionTimeout.
   conn->mConnectLastSendTime = mCurrentTime;
   continuePuzzleSolution(conn);
}

// Runs one solving step. While the puzzle is unsolved the state stays as it is and
// serviceConnections calls again, with puzzleSolution carrying the progress between calls.
void NetInterface::continuePuzzleSolution(NetConnection *connection)
{
   ConnectionParameters &p = connection->getConnectionParameters();
   if(!PuzzleManager::solvePuzzle(&p.puzzleSolution, p.clientNonce.data, p.serverNonce.data,
                                  p.puzzleDifficulty, p.clientIdentity))
      return;
   // Without the new time, sendConnectRequest would stamp the request with the moment before
   // solving and the first retry could come too early.
   refreshCurrentTime();  // solving took real time
   WEXOR_LOG(LogNetInterface, "Client puzzle solved in %d ms.",
              S32(mCurrentTime - connection->mConnectLastSendTime));
   connection->setConnectionState(NetConnection::AwaitingConnectResponse);
   sendConnectRequest(connection);
}

// The nonces, token and puzzle answer travel in clear, as does the public key the server needs to
// derive the same secret; everything from the session key on is encrypted. The field order must
// match what handleConnectRequest reads.
void NetInterface::sendConnectRequest(NetConnection *connection)
{
   WEXOR_LOG(LogNetInterface, "Sending connect request to %s",
              connection->getConnectionParameters().isLocal
                 ? "local in-process server"
                 : connection->getNetAddress().toString().c_str());
   ConnectionParameters &p = connection->getConnectionParameters();
   PacketStream out;
   out.write(U8(ConnectRequest));
   writeNonce(&out, p.clientNonce);
   writeNonce(&out, p.serverNonce);
   out.write(p.clientIdentity);
   out.write(p.puzzleDifficulty);
   out.write(p.puzzleSolution);

   U32 encryptPos = 0;
   if(out.writeFlag(p.usingEncryption)) {
      RefPtr<ByteBuffer> key = p.privateKey->getPublicKey();
      out.writeBuffer(*key);
      out.zeroToByteBoundary();
      encryptPos = out.getBytePosition();
      out.writeBits(SymmetricCipher::KeySize * 8, p.symmetricKey);
   }
   out.writeFlag(p.debugObjectSizes);
   out.write(connection->getInitialSendSequence());
   out.writeString(connection->getNetClassRep()->getClassName());
   connection->writeConnectRequest(&out);

   // Zero means no encryption, as a real position always lies behind the type byte. This step has
   // to come after the last write, because it covers everything from encryptPos to the end.
   if(encryptPos) {
      RefPtr<SymmetricCipher> cipher = secretCipher(p.sharedSecret);
      if(!cipher)
         return;
      out.hashAndEncrypt(HashBytes, encryptPos, cipher);
   }
   connection->mConnectSendCount++;
   connection->mConnectLastSendTime = mCurrentTime;
   sendto(connection->getNetAddress(), &out);
}

// Completes the attempt on the initiator's side. A repeated accept finds no pending connection and
// is ignored, and a wrong nonce or failed hash leaves the attempt waiting.
void NetInterface::handleConnectAccept(const Address &address, BitStream *stream)
{
   Nonce clientNonce, serverNonce;
   readNonce(stream, clientNonce);
   readNonce(stream, serverNonce);
   U32 decryptPos = stream->getBytePosition();
   // The sender pads to a whole byte before its encrypted part, so the reader has to align before
   // taking the position.
   stream->alignToByteBoundary();
   decryptPos = stream->getBytePosition();

   RefPtr<NetConnection> conn = findPendingConnection(address);
   if(!conn || conn->getConnectionState() != NetConnection::AwaitingConnectResponse)
      return;
   ConnectionParameters &p = conn->getConnectionParameters();
   if(p.clientNonce.differs(clientNonce) || p.serverNonce.differs(serverNonce))
      return;

   if(p.usingEncryption) {
      RefPtr<SymmetricCipher> cipher = secretCipher(p.sharedSecret);
      if(!cipher || !stream->decryptAndCheckHash(HashBytes, decryptPos, cipher))
         return;
   }
   U32 recvSequence = stream->readInt(32);
   if(!stream->isValid())
      return;
   conn->setInitialRecvSequence(recvSequence);

   U32 reason = 0;
   if(!conn->readConnectAccept(stream, reason) || !stream->isValid()) {
      removePendingConnection(conn);
      return;
   }
   if(p.usingEncryption) {
      // The server appends its init vector behind the class-specific data, so readConnectAccept
      // must consume exactly what the peer's writeConnectAccept wrote.
      stream->readBits(SymmetricCipher::BlockSize * 8, p.initVector);
      if(!stream->isValid()) {
         removePendingConnection(conn);
         return;
      }
      conn->setSymmetricCipher(new SymmetricCipher(p.symmetricKey, p.initVector));
   }
   addConnection(conn);
   removePendingConnection(conn);
   // Set before onConnected, so code run from that callback already sees an established
   // connection.
   conn->setConnectionState(NetConnection::Connected);
   conn->onConnected();
   WEXOR_LOG(LogNetInterface, "Received Connect Accept - connection established.");
}

// Both nonces must match the attempt, so a late rejection of an earlier one is ignored. Rejections
// are also ignored while the puzzle is being solved.
void NetInterface::handleConnectReject(const Address &address, BitStream *stream)
{
   Nonce clientNonce, serverNonce;
   readNonce(stream, clientNonce);
   readNonce(stream, serverNonce);
   RefPtr<NetConnection> conn = findPendingConnection(address);
   if(!conn)
      return;
   NetConnection::ConnectionState state = conn->getConnectionState();
   if(state != NetConnection::AwaitingChallengeResponse &&
      state != NetConnection::AwaitingConnectResponse)
      return;
   ConnectionParameters &p = conn->getConnectionParameters();
   if(p.clientNonce.differs(clientNonce) || p.serverNonce.differs(serverNonce))
      return;

   U32 reason = readReason(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   if(!stream->isValid())
      return;
   WEXOR_LOG(LogNetInterface, "Received Connect Reject - reason code %d (%s)", reason, text);

   // A rejected puzzle answer restarts the handshake once, with a new challenge. The flag stops a
   // second round, and the new client nonce makes late replies to the old attempt fail the nonce
   // check.
   if(reason == ReasonPuzzle && !p.puzzleRetried) {
      p.puzzleRetried = true;
      conn->mConnectSendCount = 0;
      conn->setConnectionState(NetConnection::AwaitingChallengeResponse);
      p.clientNonce.generate();
      sendConnectChallengeRequest(conn);
      return;
   }
   conn->setConnectionState(NetConnection::ConnectRejected);
   conn->onConnectFailed(reason, text);
   removePendingConnection(conn);
}

// ---- the handshake, server side -----------------------------------------------------------------

void NetInterface::handleConnectChallengeRequest(const Address &address, BitStream *stream)
{
   // Answers without recording anything: what the server needs later comes back in the connect
   // request and is checked there against the token.
   WEXOR_LOG(LogNetInterface, "Received Connect Challenge Request from %s", address.toString().c_str());
   if(!mAllowConnections)
      return;
   Nonce clientNonce;
   readNonce(stream, clientNonce);
   bool wantsKeyExchange = stream->readFlag();
   bool wantsCertificate = stream->readFlag();
   if(!stream->isValid())
      return;
   // An interface told to require key exchange but given no key has nothing to offer: it stays
   // silent rather than answer with a key it does not have.
   if(mRequiresKeyExchange && !mPrivateKey)
      return;
   sendConnectChallengeResponse(address, clientNonce, wantsKeyExchange, wantsCertificate);
}

// Requires a private key if key exchange is mandatory, which the caller checks. A certificate is
// sent only when the client asked for one and one is set; otherwise the bare public key goes out.
// readPeerKey reads the same two flags.
void NetInterface::sendConnectChallengeResponse(const Address &address, Nonce &clientNonce,
                                                bool wantsKeyExchange, bool wantsCertificate)
{
   PacketStream out;
   out.write(U8(ConnectChallengeResponse));
   writeNonce(&out, clientNonce);
   U32 identity = computeClientIdentityToken(address, clientNonce);
   out.write(identity);
   Nonce serverNonce;
   memcpy(serverNonce.data, mPuzzleManager.getCurrentNonce(), 8);
   serverNonce.valid = true;
   writeNonce(&out, serverNonce);
   out.write(mPuzzleManager.getCurrentDifficulty());

   if(out.writeFlag(mRequiresKeyExchange || (wantsKeyExchange && mPrivateKey))) {
      if(out.writeFlag(wantsCertificate && mCertificate))
         out.writeBuffer(*mCertificate);
      else {
         RefPtr<ByteBuffer> key = mPrivateKey->getPublicKey();
         out.writeBuffer(*key);
      }
   }
   WEXOR_LOG(LogNetInterface, "Sending Challenge Response: %8x", identity);
   sendto(address, &out);
}

// Cheap checks come first: the token, then a repeated request, then the puzzle, and only after
// those the key derivation. Most failures are met with silence; a reply goes out for a failed
// puzzle or when the connection object refuses the request.
void NetInterface::handleConnectRequest(const Address &address, BitStream *stream)
{
   if(!mAllowConnections)
      return;

   ConnectionParameters p;
   readNonce(stream, p.clientNonce);
   readNonce(stream, p.serverNonce);
   U32 identity = stream->readInt(32);
   // The token covers address, port and nonce, so a request from another address or with a changed
   // nonce does not match and is dropped.
   if(!stream->isValid() || identity != computeClientIdentityToken(address, p.clientNonce))
      return;
   p.clientIdentity = identity;
   p.puzzleDifficulty = stream->readInt(32);
   p.puzzleSolution = stream->readInt(32);
   if(!stream->isValid())
      return;

   NetConnection *existing = findConnection(address);
   if(existing) {
      ConnectionParameters &ep = existing->getConnectionParameters();
      // Equal nonces mean a repeat of the request that created this connection, so only the accept
      // is sent again and the connection's sequence state stays as it is.
      if(ep.clientNonce == p.clientNonce && ep.serverNonce == p.serverNonce) {
         sendConnectAccept(existing);  // its accept was lost
         return;
      }
   }

   PuzzleResult result = mPuzzleManager.checkSolution(p.puzzleSolution, p.clientNonce.data,
                                                      p.serverNonce.data, p.puzzleDifficulty,
                                                      p.clientIdentity);
   if(result != PuzzleSuccess) {
      sendConnectReject(&p, address, ReasonPuzzle);
      return;
   }

   if(stream->readFlag()) {
      if(!mPrivateKey)
         return;
      p.usingEncryption = true;
      ByteBuffer keyBytes;
      if(!stream->readBuffer(keyBytes))
         return;
      p.publicKey = new AsymmetricKey(&keyBytes);
      if(!p.publicKey->isValid())
         return;
      p.privateKey = mPrivateKey;
      p.sharedSecret = mPrivateKey->deriveSharedSecret(p.publicKey);
      RefPtr<SymmetricCipher> cipher = secretCipher(p.sharedSecret);
      if(!cipher)
         return;  // no 32-byte secret, no connection
      // From here on the packet is encrypted, starting at the byte boundary the sender padded to;
      // the session key can be read only after decryption.
      stream->alignToByteBoundary();
      U32 decryptPos = stream->getBytePosition();
      if(!stream->decryptAndCheckHash(HashBytes, decryptPos, cipher))
         return;
      stream->readBits(SymmetricCipher::KeySize * 8, p.symmetricKey);
      // The server contributes the init vector, which the client learns from the accept.
      randomBytes(p.initVector, SymmetricCipher::BlockSize);
   }
   p.debugObjectSizes = stream->readFlag();
   U32 connectSequence = stream->readInt(32);
   if(!stream->isValid())
      return;
   WEXOR_LOG(LogNetInterface, "Received Connect Request %8x", p.clientIdentity);

   // The nonces differ, so the peer has started anew. The old connection is ended only now, after
   // the puzzle, and the decryption where used, have succeeded.
   if(existing)
      disconnect(existing, ReasonDuplicateConnection, "NewConnection");

   char className[BitStream::StringBufferSize];
   stream->readString(className);
   if(!stream->isValid())
      return;
   // The peer names the class to create; when no connection comes back for that name, the request
   // ends without a reply.
   RefPtr<NetConnection> conn = createConnectionByName(className);
   if(!conn)
      return;

   ConnectionParameters &cp = conn->getConnectionParameters();
   // Copying the handshake state would overwrite the role the new object was built with, so it is
   // saved and put back.
   bool initiator = cp.isInitiator;
   cp = p;
   cp.isInitiator = initiator;
   conn->setNetAddress(address);
   conn->setInitialRecvSequence(connectSequence);
   conn->setInterface(this);
   if(p.usingEncryption)
      conn->setSymmetricCipher(new SymmetricCipher(p.symmetricKey, p.initVector));

   U32 reason = 0;
   if(!conn->readConnectRequest(stream, reason) || !stream->isValid()) {
      // The connection has not been listed yet, so leaving here just releases this reference. The
      // reason is whatever readConnectRequest set, or 0 if it set none.
      sendConnectReject(&p, address, reason);
      return;
   }
   addConnection(conn);
   conn->setConnectionState(NetConnection::Connected);
   conn->onConnected();
   // Sent after onConnected, so writeConnectAccept can rely on whatever that callback set up.
   sendConnectAccept(conn);
}

// Also used to repeat a lost accept, so writeConnectAccept can run more than once for a
// connection. The nonces stay in clear because the client matches them before it decrypts the
// rest.
void NetInterface::sendConnectAccept(NetConnection *connection)
{
   WEXOR_LOG(LogNetInterface, "Sending Connect Accept - connection established.");
   ConnectionParameters &p = connection->getConnectionParameters();
   PacketStream out;
   out.write(U8(ConnectAccept));
   writeNonce(&out, p.clientNonce);
   writeNonce(&out, p.serverNonce);
   out.zeroToByteBoundary();
   U32 encryptPos = out.getBytePosition();
   out.write(connection->getInitialSendSequence());
   connection->writeConnectAccept(&out);
   if(p.usingEncryption) {
      out.writeBits(SymmetricCipher::BlockSize * 8, p.initVector);
      RefPtr<SymmetricCipher> cipher = secretCipher(p.sharedSecret);
      if(!cipher)
         return;
      out.hashAndEncrypt(HashBytes, encryptPos, cipher);
   }
   sendto(connection->getNetAddress(), &out);
}

// Takes bare handshake parameters because a rejected request may have no connection object. The
// message is sent unencrypted; the client recognizes it by the two nonces.
void NetInterface::sendConnectReject(ConnectionParameters *p, const Address &address, U32 reason,
                                     const char *text)
{
   PacketStream out;
   out.write(U8(ConnectReject));
   writeNonce(&out, p->clientNonce);
   writeNonce(&out, p->serverNonce);
   writeReason(&out, reason);
   out.writeString(text);
   sendto(address, &out);
}

// ---- disconnecting ------------------------------------------------------------------------------

void NetInterface::disconnect(NetConnection *connection, U32 reason, const char *text)
{
   // Handles three cases: a pending attempt fails locally with nothing sent, an established
   // connection ends with a packet to the peer, and an in-process pair ends on both sides at once.
   // Connections in a final state are left alone.
   RefPtr<NetConnection> hold = connection;
   NetConnection::ConnectionState state = connection->getConnectionState();
   // Relies on the enum order: all states up to AwaitingConnectResponse belong to attempts still
   // under way. An attempt not in this interface's pending list is ignored.
   if(state <= NetConnection::AwaitingConnectResponse) {
      auto it = std::find(mPendingConnections.begin(), mPendingConnections.end(), hold);
      if(it == mPendingConnections.end())
         return;
      connection->onConnectFailed(reason, text);
      removePendingConnection(connection);
      return;
   }
   if(state != NetConnection::Connected)
      return;
   // Changing the state before the callback makes a nested disconnect of the same connection
   // return at the test above, so its end is reported once.
   connection->setConnectionState(NetConnection::Disconnected);
   connection->onConnectionEnded(reason, text);
   if(!connection->isLocalConnection())
      sendDisconnectPacket(connection, reason, text);
   else {
      // The other end of an in-process pair hears of it directly.
      NetConnection *other = connection->mRemoteConnection;
      if(other && other->getConnectionState() == NetConnection::Connected) {
         // The callback may drop the last outside reference to the other end, which is still
         // needed for its removal below.
         RefPtr<NetConnection> holdOther = other;
         other->setConnectionState(NetConnection::Disconnected);
         other->onConnectionEnded(reason, text);
         NetInterface *otherInterface = other->getInterface();
         if(otherInterface)
            otherInterface->removeConnection(other);
      }
   }
   removeConnection(connection);
}

// Sent once and not repeated; if it is lost, the peer notices the end only through its own
// timeout. Reason and text are encrypted when the connection uses encryption, behind the clear
// nonces.
void NetInterface::sendDisconnectPacket(NetConnection *connection, U32 reason, const char *text)
{
   ConnectionParameters &p = connection->getConnectionParameters();
   PacketStream out;
   out.write(U8(Disconnect));
   writeNonce(&out, p.clientNonce);
   writeNonce(&out, p.serverNonce);
   out.zeroToByteBoundary();
   U32 encryptPos = out.getBytePosition();
   writeReason(&out, reason);
   out.writeString(text);
   if(p.usingEncryption) {
      RefPtr<SymmetricCipher> cipher = secretCipher(p.sharedSecret);
      if(!cipher)
         return;
      out.hashAndEncrypt(HashBytes, encryptPos, cipher);
   }
   sendto(connection->getNetAddress(), &out);
}

// Acts only when both nonces match and, with encryption, the hash checks out; otherwise the
// connection carries on. No reply is sent, and pending attempts are not affected, as only
// established connections are looked up.
void NetInterface::handleDisconnect(const Address &address, BitStream *stream)
{
   RefPtr<NetConnection> conn = findConnection(address);
   if(!conn)
      return;
   ConnectionParameters &p = conn->getConnectionParameters();
   Nonce clientNonce, serverNonce;
   readNonce(stream, clientNonce);
   readNonce(stream, serverNonce);
   if(!stream->isValid() || p.clientNonce.differs(clientNonce) || p.serverNonce.differs(serverNonce))
      return;
   stream->alignToByteBoundary();
   U32 decryptPos = stream->getBytePosition();
   if(p.usingEncryption) {
      RefPtr<SymmetricCipher> cipher = secretCipher(p.sharedSecret);
      if(!cipher || !stream->decryptAndCheckHash(HashBytes, decryptPos, cipher))
         return;
   }
   U32 reason = readReason(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   if(!stream->isValid())
      return;
   conn->setConnectionState(NetConnection::Disconnected);
   conn->onConnectionEnded(reason, text);
   removeConnection(conn);
}

}  // namespace Wexor
