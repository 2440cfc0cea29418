/*
 * Posted events wait in an ordered or an unordered queue until a packet is written; a written note
 * then moves from its queue to that packet's record. A received packet leads to delivery notices,
 * while a dropped one sends its guaranteed events back to the queues. The reading side runs
 * unordered events at once and holds ordered ones until no gap is left before them. While
 * connecting, both ends agree on a count of event classes, which fixes the width of class ids, and
 * queues filled earlier are then pruned and renumbered. Events posted in parts are packed once,
 * cut up and rebuilt at the peer.
 */
#include "net/EventConnection.h"

#include "net/DataChunker.h"
#include "net/Log.h"
#include "net/Rpc.h"

#include <cstring>

namespace Wexor {

namespace {

/// Puts a note at the end of a queue kept as head and tail.
void appendNote(EventConnection::EventNote *&head, EventConnection::EventNote *&tail,
                EventConnection::EventNote *note)
{
   // The note must come with a null next, since it becomes the tail as it is. A null tail stands
   // for an empty queue, so whoever empties a queue has to clear the tail as well as the head.
   if(tail)
      tail->next = note;
   else
      head = note;
   tail = note;
}

FixedSizeAllocator<EventConnection::EventNote> &notePool()
{
   // Process-wide and never destroyed: packet records may outlive their connection's queues.
   static auto *pool = new FixedSizeAllocator<EventConnection::EventNote>(16376);
   return *pool;
}

void freeNoteList(EventConnection::EventNote *walk)
{
   while(walk) {
      // The link is read first because the pool destroys the note and overwrites its start with
      // the free-list link.
      EventConnection::EventNote *next = walk->next;
      notePool().free(walk);
      walk = next;
   }
}

}  // namespace

// ---- events -------------------------------------------------------------------------------------

void NetEvent::notifyPosted(EventConnection *) {}
void NetEvent::notifySent(EventConnection *) {}
void NetEvent::notifyDelivered(EventConnection *, bool) {}

const char *NetEvent::getDebugName()
{
   NetClassRep *rep = getNetClassRep();
   return rep ? rep->getClassName() : "NetEvent";
}

void RPCEvent::pack(EventConnection *, BitStream *stream) { mFunctor->writeArgs(stream); }
void RPCEvent::unpack(EventConnection *, BitStream *stream) { mFunctor->readArgs(stream); }

void RPCEvent::process(EventConnection *connection)
{
   // The functor calls a method of one connection class, so a connection that fails the type check
   // ignores the call.
   if(checkClassType(connection))
      mFunctor->callOn(connection);
}

// ---- argument forms that need the library ------------------------------------------------------

void writeRpcArg(BitStream *s, const RefPtr<ByteBuffer> &v)
{
   // A null buffer goes out as a 10-bit zero. The reader fills a new buffer in every case, so the
   // peer sees an empty buffer and never a null.
   if(v.isNull()) {
      s->writeInt(0, 10);
      return;
   }
   if(v->getBufferSize() > BitStream::MaxBufferWriteSize) {
      WEXOR_LOG(LogError, "Remote call argument of %u bytes is larger than %u bytes; sent empty",
                 unsigned(v->getBufferSize()), unsigned(BitStream::MaxBufferWriteSize));
      s->writeInt(0, 10);
      return;
   }
   s->writeBuffer(*v);
}

void readRpcArg(BitStream *s, RefPtr<ByteBuffer> &v)
{
   v = new ByteBuffer();
   s->readBuffer(*v);
}

void writeRpcVectorCount(BitStream *s, U32 count)
{
   // Counts below 255 take 8 bits; 255 marks a longer form. 300 is written as 255 and then 45 in
   // 16 bits, and 255 itself as 255 and then 0, so the reader can tell the forms apart.
   if(count < 255)
      s->writeInt(count, 8);
   else {
      s->writeInt(255, 8);
      s->writeInt(count - 255, 16);
   }
}

U32 readRpcVectorCount(BitStream *s)
{
   U32 count = s->readInt(8);
   if(count == 255)
      count += s->readInt(16);
   // A count from a broken stream is turned into 0, so that no elements are read on the strength
   // of it.
   return s->isValid() ? count : 0;
}

void logRpcVectorTooLong(U32 count)
{
   WEXOR_LOG(LogError, "Remote call list of %u elements cut to %u elements", unsigned(count),
              unsigned(RpcVectorMaxCount));
}

// ---- the connection -----------------------------------------------------------------------------

EventConnection::EventPacketRecord::~EventPacketRecord()
{
   // packetReceived and packetDropped take the list out of the record, so notes are left here only
   // when the packet's fate was never reported. They are freed without a delivery notice.
   freeNoteList(events);
   events = nullptr;
}

U32 EventConnection::getNotesInUse() { return notePool().getInUseCount(); }

EventConnection::EventConnection() = default;

EventConnection::~EventConnection()
{
   freeNoteList(mSendEventQueueHead);
   freeNoteList(mUnorderedSendEventQueueHead);
   freeNoteList(mWaitSeqEvents);
   freeNoteList(mNotifyEventList);
   mSendEventQueueHead = mSendEventQueueTail = nullptr;
   mUnorderedSendEventQueueHead = mUnorderedSendEventQueueTail = nullptr;
   mWaitSeqEvents = mNotifyEventList = nullptr;
   if(mConnectionStringCache) {
      // The connection lets go of the cache before it is deleted, so that it never holds a pointer
      // to a dead one.
      setStringCache(nullptr);
      delete mConnectionStringCache;
      mConnectionStringCache = nullptr;
   }
}

EventConnection::EventNote *EventConnection::allocNote() { return notePool().alloc(); }
void EventConnection::freeNote(EventNote *note) { notePool().free(note); }

void EventConnection::setTranslatesStrings()
{
   // A repeated call keeps the first cache, along with what it has already recorded.
   if(mConnectionStringCache)
      return;
   mConnectionStringCache = new ConnectionStringCache(this);
   setStringCache(mConnectionStringCache);
}

bool EventConnection::canPostRpc() { return true; }

U32 EventConnection::getPendingEventCount() const
{
   // Only waiting events count; those already written into a packet have moved to its record and
   // come back here only if that packet is dropped.
   U32 n = 0;
   for(EventNote *walk = mSendEventQueueHead; walk; walk = walk->next)
      n++;
   for(EventNote *walk = mUnorderedSendEventQueueHead; walk; walk = walk->next)
      n++;
   return n;
}

U32 EventConnection::getReassemblySize() const
{
   return mDataPartsBuffer ? mDataPartsBuffer->getBufferSize() : 0;
}

bool EventConnection::classKnownToPeer(NetEvent *event) const
{
   NetClassRep *rep = event->getNetClassRep();
   if(!rep)
      return false;
   U32 id = rep->getClassId(getNetClassGroup());
   if(id == 0xFFFFFFFFu)
      return false;  // not a class of this connection's group at all
   // Before the agreement any class of the group passes. dropUnknownClasses repeats this test on
   // the queued events once the count is known.
   if(mEventClassesAgreed && id >= mEventClassCount)
      return false;
   return true;
}

bool EventConnection::postNetEvent(NetEvent *theEvent)
{
   RefPtr<NetEvent> event = theEvent;  // released here when refused
   if(!theEvent)
      return false;
   if(!classKnownToPeer(theEvent)) {
      // A class outside the group can never be sent; a class beyond the agreed count is unknown
      // to the peer.
      WEXOR_LOG(LogEventConnection, "EventConnection %s: refused event %s - the peer does not know its class",
                 getNetAddressString().c_str(), theEvent->getDebugName());
      return false;
   }

   // The event hears of the posting before it is packed or queued, so this notice comes ahead of
   // any sent or delivered notice.
   theEvent->notifyPosted(this);

   if(theEvent->getGuaranteeType() == NetEvent::GuaranteedOrderedInParts && mEventClassesAgreed)
      return postInParts(theEvent);
   // (An event in parts posted before the class agreement waits in the ordered queue: its class id
   // width is known only then.)

   EventNote *note = allocNote();
   note->event = theEvent;
   note->next = nullptr;
   if(theEvent->getGuaranteeType() == NetEvent::GuaranteedOrdered ||
      theEvent->getGuaranteeType() == NetEvent::GuaranteedOrderedInParts) {
      // Ordered events get consecutive numbers, which the peer needs to find gaps. Unordered ones
      // carry -1, and packetReceived tells the two kinds apart by that value.
      note->sequence = mNextSendEventSeq++;
      appendNote(mSendEventQueueHead, mSendEventQueueTail, note);
   } else {
      note->sequence = -1;
      appendNote(mUnorderedSendEventQueueHead, mUnorderedSendEventQueueTail, note);
   }
   return true;
}

bool EventConnection::postInParts(NetEvent *theEvent)
{
   BitStream stream;  // grows as needed
   // The event is packed now and not when a packet is written, so the class id width must already
   // be settled. Later changes to the event do not reach the peer.
   writeEvent(&stream, theEvent);
   U32 bytes = stream.getBytePosition();
   // The limit mirrors the receiver's, which discards a rebuilt event of MaxReassemblySize bytes
   // or more.
   if(!stream.isValid() || bytes >= MaxReassemblySize) {
      WEXOR_LOG(LogError, "EventConnection %s: event %s of %u bytes is too large to send; dropped",
                 getNetAddressString().c_str(), theEvent->getDebugName(), unsigned(bytes));
      theEvent->notifyDelivered(this, false);
      return false;
   }
   if(bytes == 0)
      bytes = 1;  // the peer discards an empty result; one padding byte carries an empty event
   const U8 *data = stream.getBuffer();
   // An event of 2 * PartSize + 1 bytes becomes three calls with last-part flags 0, 0 and 1, the
   // third carrying a single byte. The calls are guaranteed and ordered, so the peer can simply
   // join them as they come.
   for(U32 offset = 0; offset < bytes; offset += PartSize) {
      U32 length = bytes - offset < U32(PartSize) ? bytes - offset : U32(PartSize);
      RefPtr<ByteBuffer> part = new ByteBuffer(length);
      std::memcpy(part->getBuffer(), data + offset, length);
      s2rWexorSendDataParts(U8(offset + length >= bytes ? 1 : 0), part);
   }
   return true;
}

void EventConnection::writeEvent(BitStream *stream, NetEvent *event)
{
   U32 id = event->getNetClassRep()->getClassId(getNetClassGroup());
   // With at most one agreed class the width is 0 and no id is written; readEvent then assumes id
   // 0.
   if(mEventClassBitSize)
      stream->writeInt(id, mEventClassBitSize);
   U32 start = stream->getBitPosition();
   event->pack(this, stream);
   WEXOR_LOG(LogEventConnection, "EventConnection %s: WroteEvent %s - %d bits", getNetAddressString().c_str(),
              event->getDebugName(), int(stream->getBitPosition() - start));
}

// Returns null on failure. A bad id, type or direction sets the last error, but a stream that ran
// out may leave it empty, so a caller with its own stream must report that case itself.
RefPtr<NetEvent> EventConnection::readEvent(BitStream *stream)
{
   U32 id = mEventClassBitSize ? stream->readInt(mEventClassBitSize) : 0;
   if(!stream->isValid())
      return nullptr;
   // The id field can hold more values than there are classes: with 5 classes in 3 bits, ids 5 to
   // 7 can arrive but name nothing agreed.
   if(id >= mEventClassCount) {
      setLastError("Invalid packet -- classId too high.");
      return nullptr;
   }
   Object *object = NetClassRep::create(getNetClassGroup(), EventType, id);
   NetEvent *created = dynamic_cast<NetEvent *>(object);
   if(!created) {
      delete object;
      setLastError("Invalid packet -- couldn't create event.");
      return nullptr;
   }
   RefPtr<NetEvent> event = created;
   // A server refuses events meant for clients and a client those meant for servers, before any of
   // the event's own data is unpacked.
   NetEvent::EventDirection direction = event->getEventDirection();
   if(direction == NetEvent::DirUnset || (direction == NetEvent::DirServerToClient && isServerSide()) ||
      (direction == NetEvent::DirClientToServer && !isServerSide())) {
      setLastError("Invalid Packet -- event direction wrong. %s", event->getDebugName());
      return nullptr;
   }
   event->unpack(this, stream);
   // An event's unpack can also refuse its data by setting the last error; such an event is
   // released here and never processed.
   if(!stream->isValid() || getLastError()[0])
      return nullptr;
   return event;
}

void EventConnection::insertOrdered(EventNote *&head, EventNote *&tail, EventNote *note)
{
   EventNote **walk = &head;
   EventNote *previous = nullptr;
   // Stops at the first note whose sequence is not lower, which keeps the queue sorted. With 7 and
   // 9 queued, a returning 8 lands between them and the tail stays; only a note placed last
   // becomes the new tail.
   while(*walk && (*walk)->sequence < note->sequence) {
      previous = *walk;
      walk = &(*walk)->next;
   }
   note->next = *walk;
   *walk = note;
   if(!note->next)
      tail = note;
   (void)previous;
}

// Moves as many events as fit from one queue into the packet and hangs their notes on the record.
// startBits is the position before both sections and eventsWritten is shared by them, so together
// they tell whether an event had the packet's event space to itself.
void EventConnection::writeEventSection(BitStream *stream, EventPacketRecord *record, bool ordered,
                                        U32 startBits, U32 &eventsWritten)
{
   EventNote *&head = ordered ? mSendEventQueueHead : mUnorderedSendEventQueueHead;
   EventNote *&tail = ordered ? mSendEventQueueTail : mUnorderedSendEventQueueTail;
   // The second section appends behind the notes of the first, so the search for the end starts
   // from what the record already holds.
   EventNote **appendAt = &record->events;
   while(*appendAt)
      appendAt = &(*appendAt)->next;

   U32 nominalBits = stream->getMaxReadBitPosition();
   S32 previousSequence = -2;
   // An event may start at or before the preferred size and run past it. Whether it may stay is
   // decided after writing, against TakeBackBitLimit.
   while(head && stream->getBitPosition() <= nominalBits) {
      EventNote *note = head;
      // Only the low 7 bits of a sequence are sent, so ordered events must stay near the last
      // acknowledged one for the peer to restore the full number. The queue is sorted, so the
      // first note outside the window ends the section.
      if(ordered && note->sequence > mLastAckedEventSeq + S32(OrderedSequenceWindow))
         break;

      // Both the stream position and the end of the string notices are remembered, because an
      // event taken back must leave no trace in either. A leftover notice would report a string
      // that this packet does not carry.
      BitStream::WriteMark mark;
      stream->getWriteMark(&mark);
      ConnectionStringCache::PacketNotice *noticeMark = record->stringNotices.tail;

      stream->writeFlag(true);
      // A follow-on event costs one bit instead of a number. The start value -2 makes the first
      // expected number -1, the mark of unordered notes, so the first ordered event is written
      // with its number; the reader starts from the same value.
      if(ordered && !stream->writeFlag(note->sequence == previousSequence + 1))
         stream->writeInt(U32(note->sequence) & 0x7F, OrderedSequenceBits);
      writeEvent(stream, note->event);

      bool tooLarge = !stream->isValid() || stream->getBitPosition() > U32(TakeBackBitLimit);
      if(tooLarge && ordered && stream->isValid() && startBits <= U32(SmallPacketBits) && eventsWritten == 0) {
         // An ordered event sent before (its packet was lost) whose later events are already out
         // cannot be dropped without breaking the order at the peer: it fitted once, so alone
         // it goes out now even beyond the preferred size.
         U32 queued = 0;
         for(EventNote *walk = head; walk; walk = walk->next)
            queued++;
         // If nothing behind this note has left the queue, the queue holds every number up to the
         // next one. With sequence 5 at the head and 9 next, four notes mean it may be dropped and
         // renumbered; three mean that one of 6 to 8 is already out, so renumbering would clash
         // with it.
         if(queued != U32(mNextSendEventSeq - note->sequence))
            tooLarge = false;
      }
      if(tooLarge) {
         stream->restoreWriteMark(mark);
         record->stringNotices.truncateAfter(noticeMark);
         if(startBits > U32(SmallPacketBits) || eventsWritten > 0)
            break;  // try again in the next packet
         // Alone in a small packet and still too large: this event can never be sent.
         WEXOR_LOG(LogError, "EventConnection %s: event %s does not fit in a packet; dropped",
                    getNetAddressString().c_str(), note->event->getDebugName());
         head = note->next;
         if(!head)
            tail = nullptr;
         if(ordered) {
            // The order stays gap-free: every later event moves down by one.
            for(EventNote *walk = head; walk; walk = walk->next)
               walk->sequence--;
            mNextSendEventSeq--;
         }
         // The reference keeps the event alive for its notice after the note is gone. The queue is
         // already consistent by then, so the event's handler meets no half-removed note.
         RefPtr<NetEvent> dropped = note->event;
         freeNote(note);
         dropped->notifyDelivered(this, false);
         continue;
      }

      previousSequence = note->sequence;
      eventsWritten++;
      // Ownership passes from the queue to the packet record here. From now on only the packet's
      // fate decides whether the event is finished or queued again.
      head = note->next;
      if(!head)
         tail = nullptr;
      note->next = nullptr;
      *appendAt = note;
      appendAt = &note->next;
   }
   // A clear flag ends the section; readPacket loops on this flag.
   stream->writeFlag(false);
}

void EventConnection::writePacket(BitStream *stream, PacketRecord *record)
{
   NetConnection::writePacket(stream, record);
   EventPacketRecord *r = static_cast<EventPacketRecord *>(record);
   // readPacket asks for a packet in return through this flag, and the one now being written meets
   // that request.
   mMustAcknowledge = false;
   // The string cache must note its strings in this packet's own list before any event is packed,
   // so that they can be settled together with the packet.
   if(mConnectionStringCache)
      mConnectionStringCache->setPacketNoticeList(&r->stringNotices);

   U32 startBits = stream->getBitPosition();
   U32 written = 0;
   writeEventSection(stream, r, false, startBits, written);
   writeEventSection(stream, r, true, startBits, written);

   // Sent notices wait until both sections are done, so an event that was written and taken back
   // gets none.
   for(EventNote *walk = r->events; walk; walk = walk->next)
      walk->event->notifySent(this);
}

void EventConnection::readPacket(BitStream *stream)
{
   NetConnection::readPacket(stream);
   bool anyEvent = false;

   while(stream->readFlag()) {
      RefPtr<NetEvent> event = readEvent(stream);
      if(!event)
         return;
      anyEvent = true;
      // Outside the connected state an event is still read in full, because the next one starts
      // where it ends, but it is not run.
      if(getConnectionState() == Connected)
         event->process(this);
      if(getLastError()[0])
         return;
   }
   if(!stream->isValid())
      return;

   S32 previousSequence = -2;
   while(stream->readFlag()) {
      S32 sequence;
      if(stream->readFlag())
         sequence = previousSequence + 1;
      else {
         // The high bits come from the next expected number. When 130 is expected the base is 128:
         // a received 5 gives 133, while a received 0 gives 128, which is already past and so
         // becomes 256.
         sequence = S32(stream->readInt(OrderedSequenceBits)) | (mNextRecvEventSeq & ~0x7F);
         if(sequence < mNextRecvEventSeq)
            sequence += 128;
      }
      previousSequence = sequence;
      RefPtr<NetEvent> event = readEvent(stream);
      if(!event)
         return;
      anyEvent = true;
      WEXOR_LOG(LogEventConnection, "EventConnection %s: RecvdGuaranteed %d", getNetAddressString().c_str(),
                 int(sequence));

      // Only sequences inside the window can be new; anything else (a copy, a forged number) is
      // not kept, so the list never holds more than a window's worth.
      if(sequence < mNextRecvEventSeq || sequence > mNextRecvEventSeq + 127)
         continue;
      EventNote **walk = &mWaitSeqEvents;
      // The waiting list is kept sorted and without duplicates, so the loop that runs events needs
      // to look only at its head.
      while(*walk && (*walk)->sequence < sequence)
         walk = &(*walk)->next;
      if(*walk && (*walk)->sequence == sequence)
         continue;
      EventNote *note = allocNote();
      note->event = event;
      note->sequence = sequence;
      note->next = *walk;
      *walk = note;
   }

   // Runs events until the first gap. With 5 expected and 5, 6 and 8 waiting, 5 and 6 run now and
   // 8 stays until 7 has come.
   while(mWaitSeqEvents && mWaitSeqEvents->sequence == mNextRecvEventSeq) {
      EventNote *note = mWaitSeqEvents;
      mWaitSeqEvents = note->next;
      RefPtr<NetEvent> event = note->event;
      freeNote(note);
      WEXOR_LOG(LogEventConnection, "EventConnection %s: ProcessGuaranteed %d", getNetAddressString().c_str(),
                 int(mNextRecvEventSeq));
      // The count moves on before the event runs, so the event is already counted as taken even if
      // its handler sets an error and ends the loop.
      mNextRecvEventSeq++;
      if(getConnectionState() == Connected)
         event->process(this);
      if(getLastError()[0])
         break;
   }
   // Copies count too, since they were marked before the window test. The peer sends again what it
   // believes lost, so it needs an answer even when nothing new came.
   if(anyEvent)
      mMustAcknowledge = true;
}

void EventConnection::packetReceived(PacketRecord *record)
{
   EventPacketRecord *r = static_cast<EventPacketRecord *>(record);
   EventNote *walk = r->events;
   // The list leaves the record before its notes are handed on, or the record's destructor would
   // free them a second time.
   r->events = nullptr;
   while(walk) {
      EventNote *next = walk->next;
      walk->next = nullptr;
      if(walk->sequence == -1) {
         RefPtr<NetEvent> event = walk->event;
         freeNote(walk);
         event->notifyDelivered(this, true);
      } else {
         // Packets can be confirmed out of step with the event order, so ordered notes are sorted
         // into a list first and not reported at once.
         EventNote **at = &mNotifyEventList;
         while(*at && (*at)->sequence < walk->sequence)
            at = &(*at)->next;
         walk->next = *at;
         *at = walk;
      }
      walk = next;
   }
   // Delivery is reported in sequence order. If 4 was the last and 6 is confirmed first, 6 waits
   // until 5 is confirmed and then both are reported. Each step also moves the send window forward
   // by one.
   while(mNotifyEventList && mNotifyEventList->sequence == mLastAckedEventSeq + 1) {
      EventNote *note = mNotifyEventList;
      mNotifyEventList = note->next;
      mLastAckedEventSeq++;
      WEXOR_LOG(LogEventConnection, "EventConnection %s: NotifyDelivered - %d", getNetAddressString().c_str(),
                 int(note->sequence));
      RefPtr<NetEvent> event = note->event;
      freeNote(note);
      event->notifyDelivered(this, true);
   }

   settleStringNotices(r, true);
   NetConnection::packetReceived(record);
}

void EventConnection::settleStringNotices(EventPacketRecord *r, bool delivered)
{
   if(!mConnectionStringCache) {
      r->stringNotices.clear();
      return;
   }
   // The cache may still be writing into this packet's list; it is detached so that it does not
   // keep a pointer into a record that is finished with.
   if(mConnectionStringCache->getPacketNoticeList() == &r->stringNotices)
      mConnectionStringCache->setPacketNoticeList(nullptr);
   if(delivered)
      mConnectionStringCache->packetReceived(r->stringNotices);
   else
      mConnectionStringCache->packetDropped(r->stringNotices);
}

void EventConnection::packetDropped(PacketRecord *record)
{
   EventPacketRecord *r = static_cast<EventPacketRecord *>(record);
   EventNote *walk = r->events;
   r->events = nullptr;
   // Lost guaranteed events are gathered in a list of their own, because putting them at the front
   // of the queue one by one would reverse them.
   EventNote *requeueHead = nullptr;  // guaranteed events, in their order
   EventNote *requeueTail = nullptr;
   while(walk) {
      EventNote *next = walk->next;
      walk->next = nullptr;
      switch(walk->event->getGuaranteeType()) {
      case NetEvent::GuaranteedOrdered:
         WEXOR_LOG(LogEventConnection, "EventConnection %s: DroppedGuaranteed - %d", getNetAddressString().c_str(),
                    int(walk->sequence));
         // The note keeps its number and returns to its place by sequence, as the peer is holding
         // back later events until this one arrives.
         insertOrdered(mSendEventQueueHead, mSendEventQueueTail, walk);
         break;
      case NetEvent::Guaranteed:
         appendNote(requeueHead, requeueTail, walk);
         break;
      default: {
         RefPtr<NetEvent> event = walk->event;
         freeNote(walk);
         event->notifyDelivered(this, false);
         break;
      }
      }
      walk = next;
   }
   // The lost events go ahead of the waiting ones: A and B lost with C queued gives A, B, C. The
   // tail changes only if the queue was empty.
   if(requeueHead) {
      requeueTail->next = mUnorderedSendEventQueueHead;
      mUnorderedSendEventQueueHead = requeueHead;
      if(!mUnorderedSendEventQueueTail)
         mUnorderedSendEventQueueTail = requeueTail;
   }

   settleStringNotices(r, false);
   NetConnection::packetDropped(record);
}

NetConnection::PacketRecord *EventConnection::allocPacketRecord() { return new EventPacketRecord; }

bool EventConnection::isDataToTransmit()
{
   if(mUnorderedSendEventQueueHead || mMustAcknowledge)
      return true;
   // Uses the same window test as writeEventSection. An ordered event outside the window would not
   // be written, so it alone is no reason for a packet.
   if(mSendEventQueueHead && mSendEventQueueHead->sequence <= mLastAckedEventSeq + S32(OrderedSequenceWindow))
      return true;
   return NetConnection::isDataToTransmit();
}

// ---- class agreement ----------------------------------------------------------------------------

void EventConnection::writeConnectRequest(BitStream *stream)
{
   // The base part comes first, then group, check word and class count in 32 bits each;
   // readConnectRequest takes them in exactly this order.
   NetConnection::writeConnectRequest(stream);
   U32 group = getNetClassGroup();
   stream->writeInt(group, 32);
   stream->writeInt(group == GameGroup ? 0xFFFFFFFFu : 0u, 32);
   stream->writeInt(NetClassRep::getNetClassCount(group, EventType), 32);
}

bool EventConnection::readConnectRequest(BitStream *stream, U32 &reason)
{
   if(!NetConnection::readConnectRequest(stream, reason))
      return false;
   U32 group = getNetClassGroup();
   U32 peerGroup = stream->readInt(32);
   U32 checkWord = stream->readInt(32);
   U32 peerCount = stream->readInt(32);
   if(!stream->isValid() || peerGroup != group || checkWord != (group == GameGroup ? 0xFFFFFFFFu : 0u)) {
      reason = 12;
      return false;
   }
   U32 ownCount = NetClassRep::getNetClassCount(group, EventType);
   // The smaller count wins. With 40 classes here and 30 at the peer, 30 is agreed if it is a
   // version border, else the request is refused; with 50 at the peer, 40 is agreed and the peer
   // checks the border on its side.
   U32 agreed = ownCount;
   if(peerCount < ownCount) {
      if(!NetClassRep::isVersionBorderCount(group, EventType, peerCount)) {
         reason = 13;
         return false;
      }
      agreed = peerCount;
   }
   setEventClassCount(agreed);
   return true;
}

void EventConnection::writeConnectAccept(BitStream *stream)
{
   NetConnection::writeConnectAccept(stream);
   // The count is the one settled by readConnectRequest, so the request must have been read before
   // the accept is written.
   stream->writeInt(mEventClassCount, 32);
}

bool EventConnection::readConnectAccept(BitStream *stream, U32 &reason)
{
   if(!NetConnection::readConnectAccept(stream, reason))
      return false;
   U32 group = getNetClassGroup();
   U32 count = stream->readInt(32);
   if(!stream->isValid())
      return false;
   // The accepted count may not exceed the classes registered here and must fall on a version
   // border, or ids could name classes this side does not have.
   if(count > NetClassRep::getNetClassCount(group, EventType) ||
      !NetClassRep::isVersionBorderCount(group, EventType, count)) {
      reason = 13;
      return false;
   }
   setEventClassCount(count);
   return true;
}

void EventConnection::setEventClassCount(U32 count)
{
   mEventClassCount = count;
   // No id is needed to choose among zero or one class. Both ends derive the width from the same
   // count, which is why it must be agreed before the first event is written.
   mEventClassBitSize = count <= 1 ? 0 : BitStream::getRangeBitCount(count);
   NetClassRep *last = count ? NetClassRep::getClass(getNetClassGroup(), EventType, count - 1) : nullptr;
   mEventClassVersion = last ? last->getClassVersion() : 0;
   // The flag has to be set before the two calls below, because classKnownToPeer compares ids with
   // the count only once it is. Unknown classes are dropped first so that no event the peer lacks
   // is packed into parts.
   mEventClassesAgreed = true;
   dropUnknownClasses();
   expandDeferredParts();
}

void EventConnection::expandDeferredParts()
{
   // Nothing has been sent yet: the queue is numbered afresh from its first sequence, each event
   // in parts becoming its parts.
   EventNote *walk = mSendEventQueueHead;
   mNextSendEventSeq = walk ? walk->sequence : mNextSendEventSeq;
   // The old list is detached and walked on its own, since postInParts adds its parts to the queue
   // that is being rebuilt.
   mSendEventQueueHead = mSendEventQueueTail = nullptr;
   while(walk) {
      EventNote *note = walk;
      walk = walk->next;
      note->next = nullptr;
      if(note->event->getGuaranteeType() == NetEvent::GuaranteedOrderedInParts) {
         RefPtr<NetEvent> event = note->event;
         freeNote(note);
         // The parts take the place of their event. If 5, 6 and 7 are queued and 6 needs three
         // parts, those become 6, 7 and 8, and the former 7 becomes 9.
         postInParts(event);
         continue;
      }
      note->sequence = mNextSendEventSeq++;
      appendNote(mSendEventQueueHead, mSendEventQueueTail, note);
   }
}

void EventConnection::dropUnknownClasses()
{
   // Events posted before the agreement whose class the peer lacks would end the connection at the
   // peer; they are refused now, and the ordered ones after them move down to keep the order gap-free.
   S32 shift = 0;
   // walk points at the link that leads to the note, so removing the head and removing a later
   // note are the same step. The tail is rebuilt from the notes that stay.
   EventNote **walk = &mSendEventQueueHead;
   mSendEventQueueTail = nullptr;
   while(*walk) {
      EventNote *note = *walk;
      if(!classKnownToPeer(note->event)) {
         *walk = note->next;
         shift++;
         WEXOR_LOG(LogError, "EventConnection %s: event %s dropped - the peer does not know its class",
                    getNetAddressString().c_str(), note->event->getDebugName());
         RefPtr<NetEvent> event = note->event;
         freeNote(note);
         event->notifyDelivered(this, false);
         continue;
      }
      // The shift is the number of ordered events removed so far. Of 0, 1, 2 and 3 with 1 unknown,
      // the rest become 0, 1 and 2, and the next number drops from 4 to 3.
      note->sequence -= shift;
      mSendEventQueueTail = note;
      walk = &note->next;
   }
   mNextSendEventSeq -= shift;

   // Unordered notes have no place in a sequence, so here removal needs no renumbering.
   walk = &mUnorderedSendEventQueueHead;
   mUnorderedSendEventQueueTail = nullptr;
   while(*walk) {
      EventNote *note = *walk;
      if(!classKnownToPeer(note->event)) {
         *walk = note->next;
         WEXOR_LOG(LogError, "EventConnection %s: event %s dropped - the peer does not know its class",
                    getNetAddressString().c_str(), note->event->getDebugName());
         RefPtr<NetEvent> event = note->event;
         freeNote(note);
         event->notifyDelivered(this, false);
         continue;
      }
      mUnorderedSendEventQueueTail = note;
      walk = &note->next;
   }
}

// ---- events in parts ----------------------------------------------------------------------------

WEXOR_IMPLEMENT_RPC(EventConnection, s2rWexorSendDataParts, (U8 lastPart, RefPtr<ByteBuffer> data),
                    (lastPart, data), AllGroupsMask, GuaranteedOrdered, DirAny, 0)
{
   U32 length = data ? data->getBufferSize() : 0;
   // The first part starts a fresh buffer with a copy of its bytes. Later parts are added only
   // while the total is below MaxReassemblySize, so a peer that never sends a last part cannot
   // make it grow without end; the sum may pass the limit by at most one part.
   if(!mDataPartsBuffer) {
      mDataPartsBuffer = new ByteBuffer(length);
      if(length)
         std::memcpy(mDataPartsBuffer->getBuffer(), data->getBuffer(), length);
   } else if(mDataPartsBuffer->getBufferSize() < U32(MaxReassemblySize) && length)
      mDataPartsBuffer->append(data->getBuffer(), length);

   if(!lastPart)
      return;
   RefPtr<ByteBuffer> whole = mDataPartsBuffer;
   // The member is cleared before the event is read and run, so the next part starts a new event
   // whatever the outcome of this one.
   mDataPartsBuffer = nullptr;
   U32 size = whole->getBufferSize();
   if(size < 1 || size >= U32(MaxReassemblySize))
      return;  // empty or oversized: discarded
   BitStream stream(whole->getBuffer(), size);
   RefPtr<NetEvent> event = readEvent(&stream);
   if(!event) {
      // readEvent may fail on a short stream without setting an error. This stream is local and
      // the packet's own stays valid, so without a message here the connection would not notice
      // the failure.
      if(!getLastError()[0])
         setLastError("Invalid Packet -- broken bstream");
      return;
   }
   if(getConnectionState() == Connected)
      event->process(this);
}

}  // namespace Wexor
