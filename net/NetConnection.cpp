/*
 * Runs one end of a connection that numbers its packets and reports which of them arrived, but
 * resends no payload itself. checkPacketSend decides by rate or window whether a data packet is
 * due, writeRawPacket builds it and queues a PacketRecord, and sendPacket hands it to the
 * interface or straight to an in-process peer. readRawPacket rebuilds the full sequence numbers,
 * turns acknowledgements into handleNotify calls, oldest first, and then gives the payload to
 * readPacket. Both directions share the sequence counters, the ack mask and the notify queue.
 * Subclasses supply the payload through the virtual methods.
 */
#include "net/NetConnection.h"

#include "net/Log.h"
#include "net/NetInterface.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace Wexor {

const char *NetConnection::packetTypeName(U32 type)
{
   switch(type) {
   case DataPacket: return "DataPacket";
   case PingPacket: return "PingPacket";
   case AckPacket: return "AckPacket";
   default: return "InvalidPacket";
   }
}

NetConnection::NetConnection()
{
   // All three send counters start at the same random value, so nothing counts as outstanding. The
   // peer must learn this number and pass it to setInitialRecvSequence, as connectLocal does for
   // both ends.
   mInitialSendSeq = randomU32();
   mLastSendSeq = mInitialSendSeq;
   mHighestAckedSeq = mInitialSendSeq;
   mLastSeqAckedByAckPacket = 0;
   computeNegotiatedRate();
}

NetConnection::~NetConnection()
{
   // Every outstanding packet is reported dropped before the connection goes.
   while(mNotifyQueueHead) {
      PacketRecord *r = mNotifyQueueHead;
      mNotifyQueueHead = r->nextPacket;
      packetDropped(r);
      delete r;
   }
   mNotifyQueueTail = nullptr;
}

// ---- base virtual operations --------------------------------------------------------------------

void NetConnection::onConnectFailed(U32, const char *) {}
void NetConnection::onConnectionEnded(U32, const char *) {}

void NetConnection::onConnected()
{
   if(isInitiator())
      mConnectionToServer = true;
   else
      mConnectionToClient = true;
}

bool NetConnection::checkCertificate(Certificate *, bool) { return true; }
bool NetConnection::checkPublicKey(AsymmetricKey *, bool) { return true; }
// The base writes nothing and accepts any request. A subclass has to read exactly the bits its
// write method produced, and it returns false from the read method to refuse the connection.
void NetConnection::writeConnectRequest(BitStream *) {}
bool NetConnection::readConnectRequest(BitStream *, U32 &) { return true; }
void NetConnection::writeConnectAccept(BitStream *) {}
bool NetConnection::readConnectAccept(BitStream *, U32 &) { return true; }
void NetConnection::readPacket(BitStream *) {}
void NetConnection::prepareWritePacket() {}
void NetConnection::writePacket(BitStream *, PacketRecord *) {}
void NetConnection::packetReceived(PacketRecord *) {}
void NetConnection::packetDropped(PacketRecord *) {}
NetConnection::PacketRecord *NetConnection::allocPacketRecord() { return new PacketRecord; }
// This equals NetClassGroupInvalid, for which the class registry finds no classes; a subclass that
// sends class ids needs its own group.
U32 NetConnection::getNetClassGroup() const { return 4; }
bool NetConnection::isDataToTransmit() { return false; }

// ---- set-up -------------------------------------------------------------------------------------

void NetConnection::setInterface(NetInterface *theInterface)
{
   mInterface = theInterface;
}

U32 NetConnection::now() const
{
   // Send times, receive times and timeouts are subtracted from one another, so they should come
   // from one clock; without an interface the platform clock stands in.
   NetInterface *i = mInterface;
   return i ? i->getCurrentTime() : getRealMilliseconds();
}

void NetConnection::connect(NetInterface *theInterface, const Address &address,
                            bool requestKeyExchange, bool requestCertificate)
{
   mConnectionParameters.requestKeyExchange = requestKeyExchange;
   mConnectionParameters.requestCertificate = requestCertificate;
   mConnectionParameters.isInitiator = true;
   setNetAddress(address);
   setInterface(theInterface);
   theInterface->startConnection(this);
}

void NetConnection::disconnect(U32 reason, const char *text)
{
   NetInterface *i = mInterface;
   // Without an interface the call does nothing.
   if(i)
      i->disconnect(this, reason, text);
}

void NetConnection::setFixedRateParameters(U32 minPacketSendPeriod, U32 minPacketRecvPeriod,
                                           U32 maxSendBandwidth, U32 maxRecvBandwidth)
{
   mAdaptive = false;
   // The limits match the ranges that writeRawPacket uses for these fields, so the values can be
   // written as they are. The lower bound of 1 also keeps the send period from becoming zero.
   mLocalRate.minPacketSendPeriod = std::clamp<U32>(minPacketSendPeriod, 1, MaxFixedSendPeriod);
   mLocalRate.minPacketRecvPeriod = std::clamp<U32>(minPacketRecvPeriod, 1, MaxFixedSendPeriod);
   mLocalRate.maxSendBandwidth = std::min<U32>(maxSendBandwidth, MaxFixedBandwidth);
   mLocalRate.maxRecvBandwidth = std::min<U32>(maxRecvBandwidth, MaxFixedBandwidth);
   // Makes the next data packet carry the new values to the peer.
   mLocalRateChanged = true;
   computeNegotiatedRate();
}

void NetConnection::setAdaptive()
{
   mAdaptive = true;
   mLocalRateChanged = true;
}

void NetConnection::setTranslatesStrings()
{
   // The connection string table creates its cache and attaches it with setStringCache.
}

void NetConnection::setSimulatedNetParams(F32 sendLoss, U32 sendLatency, F32 recvLoss, U32 recvLatency)
{
   mSimulatedSendPacketLoss = sendLoss;
   mSimulatedSendLatency = sendLatency;
   mSimulatedRecvPacketLoss = recvLoss;
   mSimulatedRecvLatency = recvLatency;
}

void NetConnection::setLastError(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   formatToBufferV(mLastError, sizeof(mLastError), format, args);
   va_end(args);
}

void NetConnection::computeNegotiatedRate()
{
   // Each side's wish is a limit: the slower period and the smaller bandwidth win. With periods of
   // 50 and 100 and bandwidths of 3000 and 2000, a packet goes out every 100 ms with a size of 100
   // * 2000 / 1000 = 200. The product is taken in 64 bits because it could overflow 32.
   mCurrentPacketSendPeriod = std::max(mLocalRate.minPacketSendPeriod, mRemoteRate.minPacketRecvPeriod);
   U32 bandwidth = std::min(mLocalRate.maxSendBandwidth, mRemoteRate.maxRecvBandwidth);
   mCurrentPacketSendSize = U32(U64(mCurrentPacketSendPeriod) * bandwidth / 1000);
   if(mCurrentPacketSendSize > MaxPacketDataSize)
      mCurrentPacketSendSize = MaxPacketDataSize;
}

void NetConnection::setInitialRecvSequence(U32 sequence)
{
   // Everything up to this number counts as received and acknowledged. The history is filled too,
   // because an entry may be read as the last acknowledged sequence.
   mLastSeqRecvd = sequence;
   mLastRecvAckAck = sequence;
   for(U32 &h : mAckSequenceHistory)
      h = sequence;
   mLastSeqAckedByAckPacket = sequence;
}

bool NetConnection::windowFull() const
{
   // Unsigned subtraction gives the right count even after the sequence number has wrapped past
   // zero.
   U32 outstanding = mLastSendSeq - mHighestAckedSeq;
   if(outstanding >= MaxPacketWindowSize)
      return true;
   if(isAdaptive())
      return F32(outstanding) >= mCwnd;
   return false;
}

// ---- writing ------------------------------------------------------------------------------------

void NetConnection::keyPacketHeaderCrypto(U32 sequence, U32 ack, U32 type)
{
   mSymmetricCipher->setupCounter(sequence, ack, type, 0);
}

void NetConnection::writeRawPacket(BitStream *stream, NetPacketType type)
{
   U32 t = now();
   // Only a data packet takes a new number. Ping and ack packets repeat the last one, so they need
   // no record and no acknowledgement of their own.
   U32 sequence = type == DataPacket ? mLastSendSeq + 1 : mLastSendSeq;

   stream->writeInt(U32(type), 2);
   // The low 11 bits of the sequence travel in two parts, 5 and then 6 bits, around a flag that is
   // always set. With the type and the 10 ack bits this makes 24 bits, and readRawPacket must read
   // them in the same order.
   stream->writeInt(sequence & 0x1F, 5);
   stream->writeFlag(true);
   stream->writeInt((sequence >> 5) & 0x3F, 6);
   stream->writeInt(mLastSeqRecvd & 0x3FF, 10);

   // The mask covers the packets since the last acknowledgement the peer is known to have, rounded
   // up to bytes. If 9 packets have come since then, 2 bytes are sent; the limit is the 4 bytes of
   // mAckMask.
   U32 ackByteCount = (mLastSeqRecvd - mLastRecvAckAck + 7) >> 3;
   if(ackByteCount > 4)
      ackByteCount = 4;
   stream->writeRangedU32(ackByteCount, 0, 4);
   if(ackByteCount)
      stream->writeInt(ackByteCount == 4 ? mAckMask : (mAckMask & ((1u << (ackByteCount * 8)) - 1)),
                       U8(ackByteCount * 8));

   // Tells the peer how long its last data packet has waited here, so that it can take the wait
   // out of its round trip time. The cap of 2047 makes the value fit 8 bits after the shift, since
   // 2047 >> 3 is 255.
   U32 sendDelay = std::min<U32>(t - mLastPacketRecvTime, 2047);
   stream->writeInt(sendDelay >> 3, 8);

   if(type == DataPacket) {
      mLastSendSeq = sequence;
      // Remembers what this packet acknowledges. Once the packet is known to have arrived,
      // readRawPacket moves mLastRecvAckAck up to this value and later masks can be shorter.
      mAckSequenceHistory[sequence & 31] = mLastSeqRecvd;

      PacketRecord *record = allocPacketRecord();
      // Saved before the flag is cleared below, so that handleNotify can raise it again if this
      // packet is lost.
      record->rateChanged = mLocalRateChanged;
      record->sendTime = t;
      record->nextPacket = nullptr;
      if(stream->writeFlag(mLocalRateChanged)) {
         if(!stream->writeFlag(mAdaptive)) {
            stream->writeRangedU32(mLocalRate.maxRecvBandwidth, 0, MaxFixedBandwidth);
            stream->writeRangedU32(mLocalRate.maxSendBandwidth, 0, MaxFixedBandwidth);
            stream->writeRangedU32(mLocalRate.minPacketRecvPeriod, 1, MaxFixedSendPeriod);
            stream->writeRangedU32(mLocalRate.minPacketSendPeriod, 1, MaxFixedSendPeriod);
         }
         mLocalRateChanged = false;
      }
      // The string table is attached only while the payload is written; readRawPacket does the
      // same while reading.
      stream->setStringTable(mStringCache);
      writePacket(stream, record);
      stream->setStringTable(nullptr);

      // Records are appended in sequence order, one for each data packet. handleNotify relies on
      // this, because it takes the head without comparing numbers.
      if(mNotifyQueueTail)
         mNotifyQueueTail->nextPacket = record;
      else
         mNotifyQueueHead = record;
      mNotifyQueueTail = record;
   }

   if(mSymmetricCipher) {
      // Encryption comes last, when the content is complete. The counter is set from the full
      // sequence and ack numbers, of which the header holds only the low bits, so the receiver has
      // to rebuild both before it can decrypt.
      keyPacketHeaderCrypto(sequence, mLastSeqRecvd, U32(type));
      stream->hashAndEncrypt(MessageSignatureBytes, PacketHeaderByteSize, mSymmetricCipher);
   }
}

void NetConnection::sendPacket(BitStream *stream)
{
   // A packet dropped here is already in the notify queue, so its loss shows up through the peer's
   // acknowledgements like a real one.
   if(mSimulatedSendPacketLoss != 0 && randomUnitFloat() < mSimulatedSendPacketLoss) {
      WEXOR_LOG(LogNetConnection, "NetConnection %s: SENDDROP - %d", mAddress.toString().c_str(), mLastSendSeq);
      return;
   }
   WEXOR_LOG(LogNetConnection, "NetConnection %s: SEND - %d bytes", mAddress.toString().c_str(),
             stream->getBytePosition());

   NetInterface *theInterface = mInterface;
   NetConnection *other = mRemoteConnection;
   if(other) {
      // An in-process peer has no network in between, so its receive latency is added on this
      // side.
      U32 delay = mSimulatedSendLatency + other->mSimulatedRecvLatency;
      if(delay && theInterface)
         theInterface->sendtoDelayed(other, stream, delay);
      else {
         // Reading can make the peer disconnect, and the reference keeps it alive until
         // readRawPacket returns.
         RefPtr<NetConnection> hold = other;
         U32 size = stream->getBytePosition();
         BitStream copy(stream->getBuffer(), size);
         other->readRawPacket(&copy);
      }
      return;
   }
   if(!theInterface)
      return;
   if(mSimulatedSendLatency)
      theInterface->sendtoDelayed(mAddress, stream, mSimulatedSendLatency);
   else
      theInterface->sendtoInTurn(mAddress, stream);
}

void NetConnection::checkPacketSend(bool force, U32 t)
{
   if(!isAdaptive() && !force) {
      // Time by which the last packet was late counts toward the next one. With a period of 50 and
      // a delay of 70 the credit is 20, and after that send the next packet is due in 30 ms. The
      // cap of 1000 limits the burst after a long pause.
      U32 delay = t - mLastPacketSendTime + mSendDelayCredit;
      if(delay < mCurrentPacketSendPeriod)
         return;
      mSendDelayCredit = std::min<U32>(delay - mCurrentPacketSendPeriod, 1000);
   }
   // Runs before the tests below, so that a subclass can prepare data that isDataToTransmit then
   // reports.
   prepareWritePacket();
   if(windowFull() || !isDataToTransmit()) {
      if(isAdaptive()) {
         // With no data packet to carry them, acknowledgements need a packet of their own. The
         // more are waiting, the sooner it goes: 4 packets wait until more than 200 ms have
         // passed, 8 until more than 100 ms, and 25 are acknowledged at once.
         U32 unacked = mLastSeqRecvd - mLastSeqAckedByAckPacket;
         U32 elapsed = t - mLastAckTime;
         if(unacked && (F32(unacked) * 0.25f * F32(elapsed) / 200.0f > 1.0f || unacked > 24)) {
            mLastSeqAckedByAckPacket = mLastSeqRecvd;
            mLastAckTime = t;
            sendAckPacket();
         }
      }
      return;
   }
   PacketStream stream(mCurrentPacketSendSize);
   mLastPacketSendTime = t;
   writeRawPacket(&stream, DataPacket);
   sendPacket(&stream);
}

void NetConnection::sendPingPacket()
{
   PacketStream stream;
   writeRawPacket(&stream, PingPacket);
   sendPacket(&stream);
}

void NetConnection::sendAckPacket()
{
   PacketStream stream;
   writeRawPacket(&stream, AckPacket);
   sendPacket(&stream);
}

bool NetConnection::checkTimeout(U32 t)
{
   // Zero means that no wait is running; readRawPacket sets it back to zero for each packet it
   // accepts, so only silence from the peer adds up.
   if(!mLastPingSendTime)
      mLastPingSendTime = t;

   U32 timeout = mPingTimeout;
   U32 retries = mPingRetryCount;
   if(isAdaptive()) {
      if(hasUnackedSentPackets())
         timeout = AdaptiveUnackedSentPingTimeout;
      else {
         retries = AdaptivePingRetryCount;
         if(!mPingSendCount)
            timeout = AdaptiveInitialPingTimeout;
      }
   }
   if(t - mLastPingSendTime > timeout) {
      // True tells the caller that the connection has timed out. With 3 retries that takes three
      // unanswered pings and one more full timeout. A local connection never times out.
      if(mPingSendCount >= retries)
         return !isLocalConnection();
      mLastPingSendTime = t;
      mPingSendCount++;
      sendPingPacket();
   }
   return false;
}

// ---- reading ------------------------------------------------------------------------------------

void NetConnection::readRawPacket(BitStream *stream)
{
   if(mSimulatedRecvPacketLoss != 0 && randomUnitFloat() < mSimulatedRecvPacketLoss) {
      WEXOR_LOG(LogNetConnection, "NetConnection %s: RECVDROP - %d", mAddress.toString().c_str(), mLastSendSeq);
      return;
   }
   WEXOR_LOG(LogNetConnection, "NetConnection %s: RECV- %d bytes", mAddress.toString().c_str(),
             stream->getMaxReadBitPosition() >> 3);

   // Cleared for each packet, so a non-empty text after readPacket means that this packet failed.
   mLastError[0] = 0;
   U32 t = now();

   U32 packetType = stream->readInt(2);
   U32 sequence = stream->readInt(5);
   stream->readFlag();
   sequence |= stream->readInt(6) << 5;
   U32 highestAck = stream->readInt(10);
   if(!stream->isValid())
      return;

   // Sequence: the 11 bits above the high bits of the highest received sequence.
   sequence |= mLastSeqRecvd & ~U32(0x7FF);
   // A result below the last number means that the low 11 bits have wrapped. After 2047, packet
   // 2048 arrives with low bits 0, which gives 0 and then 2048.
   if(sequence < mLastSeqRecvd)
      sequence += 2048;
   // The difference is unsigned, so an old packet, moved up by 2048 above, also fails this test.
   if(sequence - mLastSeqRecvd > 31)
      return;  // too far ahead, or far behind
   // Ping and ack packets may repeat the number, since they are sent with that of the last data
   // packet.
   if(sequence == mLastSeqRecvd && packetType == DataPacket)
      return;  // duplicate

   highestAck |= mHighestAckedSeq & ~U32(0x3FF);
   if(highestAck < mHighestAckedSeq)
      highestAck += 1024;
   // An acknowledgement beyond the last sent packet wraps to a huge difference and is refused
   // here, before the loop below could notify packets that do not exist.
   if(mLastSendSeq - highestAck > 32)
      return;  // acknowledges packets never sent

   // No connection state has changed so far, so a packet that fails the check leaves the counters
   // and the queue as they were.
   if(mSymmetricCipher) {
      keyPacketHeaderCrypto(sequence, highestAck, packetType);
      if(!stream->decryptAndCheckHash(MessageSignatureBytes, PacketHeaderByteSize, mSymmetricCipher)) {
         WEXOR_LOG(LogNetConnection, "Packet failed crypto");
         return;
      }
   }

   U32 ackByteCount = stream->readRangedU32(0, 4);
   if(ackByteCount > 4 || packetType >= InvalidPacketType)
      return;
   U32 ackMask = ackByteCount ? stream->readInt(U8(ackByteCount * 8)) : 0;
   // Adding 4 puts the value in the middle of its 8 ms step: a delay of 103 is sent as 12 and read
   // as 100.
   U32 sendDelay = (stream->readInt(8) << 3) + 4;
   if(!stream->isValid())
      return;

   if(isLogTypeEnabled(LogConnectionProtocol))
      for(U32 i = mLastSeqRecvd + 1; i < sequence; i++)
         logMessage(LogConnectionProtocol, "Not recv %d", i);
   WEXOR_LOG(LogConnectionProtocol, "Recv %d %s", sequence, packetTypeName(packetType));

   // Bit n of the mask stands for the packet n before the newest. If 10 was the newest and data
   // packet 12 arrives, the mask moves by 2 and gets bit 0, while bit 1 stays clear for the
   // missing 11.
   U32 shift = sequence - mLastSeqRecvd;
   mAckMask = shift >= 32 ? 0 : (mAckMask << shift);
   if(packetType == DataPacket)
      mAckMask |= 1;

   // Each newly covered packet is reported once, oldest first. With highestAck 12, a mask of
   // binary 101 and 9 already acknowledged, 10 is delivered, 11 dropped and 12 delivered.
   // Comparing with != lets the loop run across the wrap of the counter.
   for(U32 s = mHighestAckedSeq + 1; s != highestAck + 1; s++) {
      U32 back = highestAck - s;
      bool delivered = back < 32 && ((ackMask >> back) & 1);
      WEXOR_LOG(LogConnectionProtocol, "Ack %d %d", s, delivered);
      // Read first, because handleNotify deletes the record.
      U32 sendTime = mNotifyQueueHead ? mNotifyQueueHead->sendTime : 0;
      handleNotify(s, delivered);
      if(delivered) {
         if(sendTime) {
            F32 rtt = F32(t - sendTime) - F32(sendDelay);
            // One sample moves the average by a tenth: 100 with a sample of 200 becomes 110. The
            // sent delay is rounded, so a short trip can come out negative and is then raised to
            // zero.
            mRoundTripTime = mRoundTripTime * 0.9f + rtt * 0.1f;
            if(mRoundTripTime < 0)
               mRoundTripTime = 0;
         }
         mLastRecvAckAck = mAckSequenceHistory[s & 31];
      }
   }
   // The mask reaches back 32 packets at most, so older ones can no longer be acknowledged.
   if(sequence - mLastRecvAckAck > 32)
      mLastRecvAckAck = sequence - 32;
   // The counters must be current before the ack packet or readPacket below, since a packet
   // written from there carries them.
   mHighestAckedSeq = highestAck;
   mPingSendCount = 0;
   mLastPingSendTime = 0;
   mLastSeqRecvd = sequence;

   if(packetType == PingPacket) {
      sendAckPacket();
      return;
   }
   if(packetType != DataPacket)
      return;

   mLastPacketRecvTime = t;
   if(stream->readFlag()) {
      if(stream->readFlag())
         mRemoteAdaptive = true;
      else {
         mRemoteRate.maxRecvBandwidth = stream->readRangedU32(0, MaxFixedBandwidth);
         mRemoteRate.maxSendBandwidth = stream->readRangedU32(0, MaxFixedBandwidth);
         mRemoteRate.minPacketRecvPeriod = stream->readRangedU32(1, MaxFixedSendPeriod);
         mRemoteRate.minPacketSendPeriod = stream->readRangedU32(1, MaxFixedSendPeriod);
         computeNegotiatedRate();
      }
   }
   stream->setStringTable(mStringCache);
   readPacket(stream);
   stream->setStringTable(nullptr);

   // A read past the end counts as an error too, unless readPacket has already left a more exact
   // text.
   if(!stream->isValid() && !mLastError[0])
      setLastError("Invalid Packet -- broken bstream");
   if(mLastError[0]) {
      char text[256];
      strcpy(text, mLastError);
      // Keeps this object alive in case disconnect releases the last other reference to it.
      RefPtr<NetConnection> hold = this;
      disconnect(NetInterface::ReasonError, text);
   }
}

void NetConnection::handleNotify(U32 sequence, bool recvd)
{
   WEXOR_LOG(LogNetConnection, "NetConnection %s: NOTIFY %d %s", mAddress.toString().c_str(),
              sequence, recvd ? "RECVD" : "DROPPED");
   PacketRecord *record = mNotifyQueueHead;
   if(!record)
      return;
   // Taken off the queue before the callback runs, and deleted after it, so a subclass must not
   // keep the pointer.
   mNotifyQueueHead = record->nextPacket;
   if(!mNotifyQueueHead)
      mNotifyQueueTail = nullptr;

   if(recvd) {
      if(isAdaptive()) {
         // Below the threshold the window grows by one for each delivered packet. Above it, the
         // growth is 1 / mCwnd, about one for each full window: 4 becomes 4.25.
         if(mCwnd < mSsthresh) {
            mCwnd += 1;
            WEXOR_LOG(LogNetConnection, "PKT SSOK - ssthresh = %f     cwnd=%f", mSsthresh, mCwnd);
         } else if(mCwnd < F32(MaxPacketWindowSize)) {
            mCwnd += 1 / mCwnd;
            WEXOR_LOG(LogNetConnection, "PKT   OK - ssthresh = %f     cwnd=%f", mSsthresh, mCwnd);
         }
      }
      packetReceived(record);
   } else {
      // The lost packet carried the rate settings, so the next data packet sends them again with
      // their current values.
      if(record->rateChanged)
         mLocalRateChanged = true;
      if(isAdaptive()) {
         // A loss halves the threshold and takes one from the window, but neither falls below 2,
         // so sending can go on. A threshold of 30 and a window of 10 become 15 and 9.
         mSsthresh = std::max(2.0f, mSsthresh / 2);
         mCwnd = std::max(2.0f, mCwnd - 1);
      }
      packetDropped(record);
   }
   delete record;
}

// ---- in-process pairs ---------------------------------------------------------------------------

bool NetConnection::connectLocal(NetInterface *clientInterface, NetInterface *serverInterface)
{
   // The other end is a second object of the same class, made through its registration. The call
   // fails if that class cannot be created this way.
   Object *object = getNetClassRep()->createObject();
   RefPtr<NetConnection> server = dynamic_cast<NetConnection *>(object);
   if(!server) {
      delete object;
      return false;
   }

   mConnectionParameters.isInitiator = true;
   mConnectionParameters.isLocal = true;
   server->mConnectionParameters.isLocal = true;
   setInterface(clientInterface);
   server->setInterface(serverInterface);
   // No handshake packets are exchanged, so each end is given the other's first sequence number
   // directly.
   setInitialRecvSequence(server->getInitialSendSequence());
   server->setInitialRecvSequence(getInitialSendSequence());
   server->mRemoteConnection = this;
   mRemoteConnection = server.getPointer();

   BitStream stream;  // one 1500-byte stream, rewound between the steps
   U32 reason = 0;
   writeConnectRequest(&stream);
   // Writing and reading share one position, so the stream is rewound before each change between
   // them.
   stream.setBitPosition(0);
   if(!server->readConnectRequest(&stream, reason)) {
      mRemoteConnection = nullptr;
      return false;
   }
   stream.setBitPosition(0);
   server->writeConnectAccept(&stream);
   stream.setBitPosition(0);
   if(!readConnectAccept(&stream, reason)) {
      mRemoteConnection = nullptr;
      return false;
   }

   // Both ends are connected and known to their interfaces before either onConnected runs, so a
   // subclass may use the peer from there. Only this end is the initiator, so it becomes the
   // connection to the server.
   setConnectionState(Connected);
   server->setConnectionState(Connected);
   clientInterface->addConnection(this);
   serverInterface->addConnection(server);
   onConnected();
   server->onConnected();
   return true;
}

const char *NetConnection::getConnectionStateString(S32 state)
{
   // The order must follow the numeric values of the states. Two states share the timeout text, so
   // the string alone does not identify a state.
   static const char *const texts[StateCount] = {
      "Not connected...",
      "Sending challenge request...",
      "Punching through firewalls...",
      "Computing puzzle solution...",
      "Sent connect request...",
      "Connection timed out",
      "Connection rejected",
      "Connected",
      "Disconnected",
      "Connection timed out",
   };
   return state >= 0 && state < StateCount ? texts[state] : "";
}

}  // namespace Wexor
