// Events on top of the packet layer: delivered once and in order, once in any order, or at most
// once, and events too large for one packet sent as ordered parts. Remote calls are events
// generated from declarations (net/Rpc.h).
#pragma once

#include "net/BitStream.h"
#include "net/ByteBuffer.h"
#include "net/ConnectionStringTable.h"
#include "net/NetClassRep.h"
#include "net/NetConnection.h"
#include "net/Object.h"
#include "net/RpcArgs.h"
#include "net/Types.h"

namespace Wexor {

class EventConnection;

class NetEvent : public Object {
public:
   enum GuaranteeType {
      GuaranteedOrdered = 0,
      Guaranteed = 1,
      Unguaranteed = 2,
      GuaranteedOrderedInParts = 3,
   };
   enum EventDirection {
      DirUnset = 0,  // never valid
      DirAny = 1,
      DirServerToClient = 2,
      DirClientToServer = 3,
   };

   explicit NetEvent(GuaranteeType guarantee = GuaranteedOrdered, EventDirection direction = DirAny)
      : mEventDirection(direction), mGuaranteeType(guarantee)
   {
   }

   virtual NetClassRep *getNetClassRep() const = 0;
   virtual void pack(EventConnection *connection, BitStream *stream) = 0;
   virtual void unpack(EventConnection *connection, BitStream *stream) = 0;
   virtual void process(EventConnection *connection) = 0;
   virtual void notifyPosted(EventConnection *connection);
   virtual void notifySent(EventConnection *connection);
   virtual void notifyDelivered(EventConnection *connection, bool madeIt);
   /// The class name.
   virtual const char *getDebugName();

   EventDirection getEventDirection() const { return EventDirection(mEventDirection); }
   GuaranteeType getGuaranteeType() const { return GuaranteeType(mGuaranteeType); }

protected:
   U8 mEventDirection;
   U8 mGuaranteeType;
};

/// The event of a remote call: writes, reads and makes the stored call.
class RPCEvent : public NetEvent {
public:
   RPCEvent(GuaranteeType guarantee, EventDirection direction, Functor *functor)
      : NetEvent(guarantee, direction), mFunctor(functor)
   {
   }
   void pack(EventConnection *connection, BitStream *stream) override;
   void unpack(EventConnection *connection, BitStream *stream) override;
   void process(EventConnection *connection) override;
   /// True when the target is of the class that declared the call.
   virtual bool checkClassType(Object *object) = 0;

protected:
   Functor *mFunctor;  // a member of the generated class
};

class EventConnection : public NetConnection {
public:
   enum {
      OrderedSequenceBits = 7,
      OrderedSequenceWindow = 127,  // an ordered event waits while it is this far past the last acknowledged
      PartSize = 512,
      MaxReassemblySize = 262144,
      TakeBackBitLimit = 4479,
      SmallPacketBits = 127,
   };

   /// One posted event on its way: queued, in a packet, or waiting for its turn.
   struct EventNote {
      RefPtr<NetEvent> event;
      S32 sequence = -1;
      EventNote *next = nullptr;
   };

   struct EventPacketRecord : PacketRecord {
      EventNote *events = nullptr;
      ConnectionStringCache::NoticeList stringNotices;
      ~EventPacketRecord() override;
   };

   EventConnection();
   ~EventConnection() override;

   // ---- overrides of the packet layer --------------------------------------------------------
   void writeConnectRequest(BitStream *stream) override;
   bool readConnectRequest(BitStream *stream, U32 &reason) override;
   void writeConnectAccept(BitStream *stream) override;
   bool readConnectAccept(BitStream *stream, U32 &reason) override;
   void readPacket(BitStream *stream) override;
   void writePacket(BitStream *stream, PacketRecord *record) override;
   void packetReceived(PacketRecord *record) override;
   void packetDropped(PacketRecord *record) override;
   PacketRecord *allocPacketRecord() override;
   bool isDataToTransmit() override;

   // ---- own virtual operations ---------------------------------------------------------------
   virtual bool canPostRpc();
   WEXOR_DECLARE_RPC(s2rWexorSendDataParts, (U8 lastPart, RefPtr<ByteBuffer> data));

   /// Queues an event (the connection takes it over). False when the peer cannot know its class;
   /// the event is then released.
   bool postNetEvent(NetEvent *event);

   /// Creates the connection's string cache when there is none: string-table entries then travel
   /// as cache indices on this connection.
   void setTranslatesStrings();
   ConnectionStringCache *getConnectionStringCache() const { return mConnectionStringCache; }

   // ---- views --------------------------------------------------------------------------------
   U32 getEventClassCount() const { return mEventClassCount; }
   U32 getEventClassBitSize() const { return mEventClassBitSize; }
   S32 getEventClassVersion() const { return mEventClassVersion; }
   S32 getNextSendSequence() const { return mNextSendEventSeq; }
   S32 getLastAckedSequence() const { return mLastAckedEventSeq; }
   S32 getNextRecvSequence() const { return mNextRecvEventSeq; }
   /// Events queued and not yet in a packet.
   U32 getPendingEventCount() const;
   /// Bytes held for an event arriving in parts (0 when none is being reassembled).
   U32 getReassemblySize() const;
   /// Event notes in use, process-wide.
   static U32 getNotesInUse();

   /// The server side of the connection (the side that did not initiate it).
   bool isServerSide() const { return !isInitiator(); }

protected:
   /// Writes the class id in the connection's width, then the event.
   void writeEvent(BitStream *stream, NetEvent *event);
   /// Reads one event (the class id, the direction check, the event); null with the error text
   /// set on failure.
   RefPtr<NetEvent> readEvent(BitStream *stream);
   /// Sets the agreed event class count and the width and version that follow from it.
   void setEventClassCount(U32 count);
   /// True when something arrived that the peer wants acknowledged.
   bool mMustAcknowledge = false;

private:
   void freeNote(EventNote *note);
   /// Hands a packet's string notices to the string cache as delivered or dropped.
   void settleStringNotices(EventPacketRecord *r, bool delivered);
   EventNote *allocNote();
   void insertOrdered(EventNote *&head, EventNote *&tail, EventNote *note);
   void dropUnknownClasses();
   void expandDeferredParts();
   bool postInParts(NetEvent *event);
   bool classKnownToPeer(NetEvent *event) const;
   void writeEventSection(BitStream *stream, EventPacketRecord *record, bool ordered, U32 startBits,
                          U32 &eventsWritten);

   EventNote *mSendEventQueueHead = nullptr;  // ordered
   EventNote *mSendEventQueueTail = nullptr;
   EventNote *mUnorderedSendEventQueueHead = nullptr;
   EventNote *mUnorderedSendEventQueueTail = nullptr;
   EventNote *mWaitSeqEvents = nullptr;    // received ahead of their turn
   EventNote *mNotifyEventList = nullptr;  // delivered ahead of their turn

   S32 mNextSendEventSeq = 0;
   S32 mLastAckedEventSeq = -1;
   S32 mNextRecvEventSeq = 0;

   U32 mEventClassCount = 0;
   U32 mEventClassBitSize = 0;
   S32 mEventClassVersion = 0;
   bool mEventClassesAgreed = false;

   RefPtr<ByteBuffer> mDataPartsBuffer;
   ConnectionStringCache *mConnectionStringCache = nullptr;
};

}  // namespace Wexor
