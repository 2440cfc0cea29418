// Arranged connections: two peers that a third party introduced (candidate addresses, two nonces
// and a shared secret) punch through their address translators and then connect with an
// arranged connect request. Retries, timeouts, accept, reject and disconnect are the direct
// handshake's.
#include "net/Log.h"
#include "net/NetConnection.h"
#include "net/NetInterface.h"
#include "net/Random.h"

#include <cstring>

namespace Wexor {

namespace {

// Each sealed part ends in this many hash bytes. Both peers must use the same count, or the
// opening side looks for the hash in the wrong place.
const U32 HashBytes = NetConnection::MessageSignatureBytes;
// Bounds only what matchCandidate adds; a longer list handed to connectArranged is kept whole.
const size_t MaxCandidates = 5;

// Gives null for a missing secret, one of another length or a key the cipher rejects, so a caller
// needs just one null test before it seals or opens a packet.
RefPtr<SymmetricCipher> cipherOf(const ByteBuffer *secret)
{
   if(!secret || secret->getBufferSize() != 32)
      return nullptr;
   RefPtr<SymmetricCipher> cipher = new SymmetricCipher(secret);
   if(!cipher->isValid())
      return nullptr;
   return cipher;
}

/// Decrypts the part of an arranged packet sealed with the introducer's secret, checks its hash and
/// the nonce it carries against the one expected; false when any of that fails.
bool openArranged(BitStream *stream, U32 decryptPos, const ByteBuffer *arrangedSecret, const Nonce &expected)
{
   RefPtr<SymmetricCipher> cipher = cipherOf(arrangedSecret);
   if(!cipher || !stream->decryptAndCheckHash(HashBytes, decryptPos, cipher))
      return false;
   // The stream stands at decryptPos, so this nonce is the first value decrypted. On success the
   // caller reads on right behind it.
   Nonce nonce;
   nonce.read(stream);
   return stream->isValid() && !expected.differs(nonce);
}

std::string base64Of(const Nonce &nonce)
{
   ByteBuffer bytes(const_cast<U8 *>(nonce.data), Nonce::NonceSize);
   RefPtr<ByteBuffer> text = bytes.encodeBase64();
   return text ? std::string(reinterpret_cast<const char *>(text->getBuffer())) : std::string();
}

/// The candidate that the source matches: exactly, else the same host (the source is then added
/// while there is room); false when the source is not a candidate's host at all.
bool matchCandidate(ConnectionParameters &p, const Address &source, bool addSameHost)
{
   for(const Address &a : p.possibleAddresses)
      if(a == source)
         return true;
   // A second pass, so that an exact match later in the list wins over an earlier entry of the
   // same host and no address is added twice.
   for(const Address &a : p.possibleAddresses) {
      if(a.sameHostAs(source)) {
         // The append may move the vector's storage and invalidate the loop's iterators, so the
         // return has to follow at once.
         if(addSameHost && p.possibleAddresses.size() < MaxCandidates)
            p.possibleAddresses.push_back(source);
         return true;
      }
   }
   return false;
}

}  // namespace

// Stores the introduction in the connection's parameters and lets the interface start punching.
// Both peers need the same two nonces and the same secret, and isInitiator must be true on exactly
// one of them: handlePunch matches only initiators and handleArrangedConnectRequest only the other
// side, so equal roles never get past punching.
void NetConnection::connectArranged(NetInterface *theInterface, const std::vector<Address> &possibleAddresses,
                                    const Nonce &clientNonce, const Nonce &serverNonce, ByteBuffer *arrangedSecret,
                                    bool isInitiator, bool requestKeyExchange, bool requestCertificate)
{
   ConnectionParameters &p = mConnectionParameters;
   p.possibleAddresses = possibleAddresses;
   p.clientNonce = clientNonce;
   p.serverNonce = serverNonce;
   // Cleared first, so that a null argument cannot leave the secret of an earlier attempt in
   // place.
   p.arrangedSecret = nullptr;
   if(arrangedSecret) {
      // The connection keeps its own copy of the secret.
      p.arrangedSecret = new ByteBuffer(arrangedSecret->getBufferSize());
      // memcpy needs valid pointers even for zero bytes, so an empty secret skips it.
      if(arrangedSecret->getBufferSize())
         std::memcpy(p.arrangedSecret->getBuffer(), arrangedSecret->getBuffer(), arrangedSecret->getBufferSize());
   }
   p.isInitiator = isInitiator;
   p.requestKeyExchange = requestKeyExchange;
   p.requestCertificate = requestCertificate;
   p.isArranged = true;
   // A provisional address: handlePunch or handleArrangedConnectRequest replaces it with the one
   // the peer was really heard from.
   if(!possibleAddresses.empty())
      setNetAddress(possibleAddresses.front());
   setInterface(theInterface);
   theInterface->startArrangedConnection(this);
}

// The connection must be in the pending list and in the punching state before a reply can be
// matched, since findPunchingConnection looks for both.
void NetInterface::startArrangedConnection(NetConnection *connection)
{
   addPendingConnection(connection);
   connection->setConnectionState(NetConnection::SendingPunchPackets);
   connection->mConnectSendCount = 0;
   // Set here as well, because sendPunchPackets returns before stamping the time when the secret
   // gives no cipher.
   connection->mConnectLastSendTime = mCurrentTime;
   sendPunchPackets(connection);
}

// Sends one round of punches. The sender's own nonce goes in clear, so that the receiver can look
// up its pending connection; the other nonce goes in the sealed part and proves knowledge of the
// secret. The initiator thus shows clientNonce and seals serverNonce, and its peer does the
// reverse.
void NetInterface::sendPunchPackets(NetConnection *connection)
{
   ConnectionParameters &p = connection->getConnectionParameters();
   PacketStream out;
   out.write(U8(Punch));
   if(p.isInitiator)
      p.clientNonce.write(&out);
   else
      p.serverNonce.write(&out);
   // Sealing works on whole bytes; handlePunch aligns at the same place to find where decryption
   // starts.
   out.zeroToByteBoundary();
   U32 encryptPos = out.getBytePosition();
   if(p.isInitiator)
      p.serverNonce.write(&out);
   else {
      // Only the side that is not the initiator offers a key, so its private key and its settings
      // decide whether the connection is encrypted.
      p.clientNonce.write(&out);
      // The key-exchange block, as in a challenge response.
      if(out.writeFlag(mPrivateKey && (mRequiresKeyExchange || p.requestKeyExchange))) {
         if(out.writeFlag(p.requestCertificate && mCertificate))
            out.writeBuffer(*mCertificate);
         else {
            RefPtr<ByteBuffer> key = mPrivateKey->getPublicKey();
            out.writeBuffer(*key);
         }
      }
   }
   RefPtr<SymmetricCipher> cipher = cipherOf(p.arrangedSecret);
   if(!cipher)
      return;  // without a usable secret nothing is sent; the attempt times out
   // Sealed once; the same bytes then go to each candidate.
   out.hashAndEncrypt(HashBytes, encryptPos, cipher);

   std::string clientText = base64Of(p.clientNonce);
   std::string serverText = base64Of(p.serverNonce);
   for(const Address &a : p.possibleAddresses) {
      WEXOR_LOG(LogNetInterface, "Sending punch packet (%s, %s) to %s", clientText.c_str(), serverText.c_str(),
                 a.toString().c_str());
      sendto(a, &out);
   }
   // Counts rounds, not datagrams: three candidates get three packets but add one.
   connection->mConnectSendCount++;
   connection->mConnectLastSendTime = mCurrentTime;
}

// Finds the pending connection of the given role whose chosen nonce equals the one received in
// clear; nonceField selects which of the two is compared. Callers hold the result in a RefPtr,
// since removing it from the pending list drops the list's reference.
NetConnection *NetInterface::findPunchingConnection(const Address &address, bool initiator,
                                                   Nonce ConnectionParameters::*nonceField,
                                                   const Nonce &nonce)
{
   for(RefPtr<NetConnection> &c : mPendingConnections) {
      ConnectionParameters &p = c->getConnectionParameters();
      // A connection that has moved on to awaiting a response no longer matches, so a repeated
      // punch cannot restart its connect phase.
      if(c->getConnectionState() != NetConnection::SendingPunchPackets || p.isInitiator != initiator)
         continue;
      // Nothing is added to the candidates here, because the sealed part has not been checked yet.
      if((p.*nonceField).differs(nonce) || !matchCandidate(p, address, false))
         continue;
      return c;
   }
   return nullptr;
}

void NetInterface::handlePunch(const Address &address, BitStream *stream)
{
   Nonce firstNonce;
   firstNonce.read(stream);
   stream->alignToByteBoundary();
   U32 decryptPos = stream->getBytePosition();
   if(!stream->isValid())
      return;
   WEXOR_LOG(LogNetInterface, "Received punch packet from %s - %s", address.toString().c_str(),
              base64Of(firstNonce).c_str());

   // Only the initiator answers a punch; the other side's own punches keep the path open.
   RefPtr<NetConnection> conn =
      findPunchingConnection(address, true, &ConnectionParameters::serverNonce, firstNonce);
   if(!conn)
      return;
   ConnectionParameters &p = conn->getConnectionParameters();
   if(!openArranged(stream, decryptPos, p.arrangedSecret, p.clientNonce))
      return;

   // Key material is gathered in locals and stored only once the whole packet has been read, so a
   // bad punch leaves the connection as it was, still punching.
   bool usingEncryption = false;
   RefPtr<AsymmetricKey> publicKey;
   RefPtr<Certificate> certificate;
   RefPtr<AsymmetricKey> ownKey;
   RefPtr<ByteBuffer> sharedSecret;
   if(stream->readFlag()) {
      if(!readPeerKey(stream, conn, publicKey, certificate, ownKey, sharedSecret))
         return;
      usingEncryption = true;
   }
   if(!stream->isValid())
      return;

   // The punch proved both nonces: this is the path.
   matchCandidate(p, address, true);
   if(usingEncryption) {
      p.privateKey = ownKey;
      p.publicKey = publicKey;
      p.certificate = certificate;
      p.sharedSecret = sharedSecret;
      // The initiator picks the session key; sendArrangedConnectRequest carries it to the peer
      // under the shared secret.
      randomBytes(p.symmetricKey, SymmetricCipher::KeySize);
   }
   p.usingEncryption = usingEncryption;
   conn->setNetAddress(address);
   WEXOR_LOG(LogNetInterface, "Punch from %s matched nonces - connecting...", address.toString().c_str());
   conn->setConnectionState(NetConnection::AwaitingConnectResponse);
   // The connect phase counts its sends from zero, apart from the punch rounds.
   conn->mConnectSendCount = 0;
   sendArrangedConnectRequest(conn);
}

// Writes the client nonce in clear, then a part sealed with the introducer's secret. With
// encryption on, the tail of that part, from the symmetric key onward, is sealed first with the
// secret derived from both key pairs. The own public key stays outside the inner layer, as the
// peer needs it to derive that secret.
void NetInterface::sendArrangedConnectRequest(NetConnection *connection)
{
   WEXOR_LOG(LogNetInterface, "Sending Arranged Connect Request");
   ConnectionParameters &p = connection->getConnectionParameters();
   PacketStream out;
   out.write(U8(ArrangedConnectRequest));
   p.clientNonce.write(&out);
   out.zeroToByteBoundary();
   U32 outerPos = out.getBytePosition();
   p.serverNonce.write(&out);
   // Zero means no inner layer; a real position is never zero, because the type byte comes first.
   U32 innerPos = 0;
   if(out.writeFlag(p.usingEncryption)) {
      RefPtr<ByteBuffer> key = p.privateKey->getPublicKey();
      out.writeBuffer(*key);
      out.zeroToByteBoundary();
      innerPos = out.getBytePosition();
      out.writeBits(SymmetricCipher::KeySize * 8, p.symmetricKey);
   }
   out.writeFlag(p.debugObjectSizes);
   out.write(connection->getInitialSendSequence());
   connection->writeConnectRequest(&out);

   // The inner layer must be sealed before the outer one: the outer hash and encryption cover the
   // inner result, and the receiver opens them in reverse order.
   if(innerPos) {
      RefPtr<SymmetricCipher> shared = cipherOf(p.sharedSecret);
      if(!shared)
         return;
      out.hashAndEncrypt(HashBytes, innerPos, shared);
   }
   RefPtr<SymmetricCipher> arranged = cipherOf(p.arrangedSecret);
   if(!arranged)
      return;
   out.hashAndEncrypt(HashBytes, outerPos, arranged);
   connection->mConnectSendCount++;
   connection->mConnectLastSendTime = mCurrentTime;
   sendto(connection->getNetAddress(), &out);
}

// Handles the request on the side that did not initiate: finds the punching connection by the
// clear nonce, opens both layers, and only then changes the connection and accepts or rejects it.
void NetInterface::handleArrangedConnectRequest(const Address &address, BitStream *stream)
{
   Nonce clientNonce;
   clientNonce.read(stream);
   stream->alignToByteBoundary();
   U32 decryptPos = stream->getBytePosition();
   if(!stream->isValid())
      return;
   WEXOR_LOG(LogNetInterface, "Received Arranged Connect Request");

   NetConnection *existing = findConnection(address);
   // Tested before the pending search, because an accepted connection has left the pending list
   // and a repeated request would find nothing there.
   if(existing && existing->getConnectionParameters().clientNonce == clientNonce) {
      sendConnectAccept(existing);  // its accept was lost
      return;
   }

   RefPtr<NetConnection> conn =
      findPunchingConnection(address, false, &ConnectionParameters::clientNonce, clientNonce);
   if(!conn)
      return;
   ConnectionParameters &p = conn->getConnectionParameters();
   if(!openArranged(stream, decryptPos, p.arrangedSecret, p.serverNonce))
      return;

   RefPtr<AsymmetricKey> publicKey;
   RefPtr<ByteBuffer> sharedSecret;
   U8 symmetricKey[SymmetricCipher::KeySize] = {};
   U8 initVector[SymmetricCipher::BlockSize] = {};
   bool usingEncryption = stream->readFlag();
   if(usingEncryption) {
      if(!mPrivateKey)
         return;  // asks for encryption this side cannot give
      ByteBuffer keyBytes;
      if(!stream->readBuffer(keyBytes))
         return;
      publicKey = new AsymmetricKey(&keyBytes);
      if(!publicKey->isValid())
         return;
      // Own private key and peer's public key give the same secret that the initiator derived from
      // the opposite halves.
      sharedSecret = mPrivateKey->deriveSharedSecret(publicKey);
      RefPtr<SymmetricCipher> shared = cipherOf(sharedSecret);
      if(!shared)
         return;
      stream->alignToByteBoundary();
      // Opening the outer layer has cut its hash off the readable size, so the inner hash is now
      // the last thing in the packet.
      if(!stream->decryptAndCheckHash(HashBytes, stream->getBytePosition(), shared))
         return;
      stream->readBits(SymmetricCipher::KeySize * 8, symmetricKey);
      // This side chooses the initialization vector; the request carries only the key.
      randomBytes(initVector, SymmetricCipher::BlockSize);
   }
   p.debugObjectSizes = stream->readFlag();
   U32 connectSequence = stream->readInt(32);
   if(!stream->isValid())
      return;

   // Another connection from this address with a different client nonce is replaced, but only
   // after the new request has opened and read correctly.
   if(NetConnection *old = findConnection(address))
      disconnect(old, ReasonDuplicateConnection, "");

   if(usingEncryption) {
      p.usingEncryption = true;
      p.publicKey = publicKey;
      p.privateKey = mPrivateKey;
      p.sharedSecret = sharedSecret;
      std::memcpy(p.symmetricKey, symmetricKey, sizeof(symmetricKey));
      std::memcpy(p.initVector, initVector, sizeof(initVector));
   }
   conn->setNetAddress(address);
   conn->setInitialRecvSequence(connectSequence);
   if(usingEncryption)
      conn->setSymmetricCipher(new SymmetricCipher(p.symmetricKey, p.initVector));

   U32 reason = 0;
   // The reason stays 0 when the stream runs out without readConnectRequest setting one.
   if(!conn->readConnectRequest(stream, reason) || !stream->isValid()) {
      sendConnectReject(&p, address, reason);
      // Once rejected, a repeat of the request finds no punching connection and gets no answer.
      removePendingConnection(conn);
      return;
   }
   addConnection(conn);
   removePendingConnection(conn);
   conn->setConnectionState(NetConnection::Connected);
   conn->onConnected();
   sendConnectAccept(conn);
}

}  // namespace Wexor
