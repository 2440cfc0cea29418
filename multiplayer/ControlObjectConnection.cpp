/*
 * Numbers the player's moves, carries them to the server and brings the client's object back into
 * line when the two sides disagree. On the client a move waits in mPendingMoves until
 * packetReceived drops it. On the server readClientPacket hands new moves to applyClientMove,
 * which pays for them from the credit that addToTimeCredit fills. mFirstMoveIndex is the oldest
 * pending move on the client, but the next expected one on the server. Each write method and its
 * read counterpart must keep the same field order.
 */
#include "multiplayer/ControlObjectConnection.h"

#include "core/GameObject.h"
#include "core/MoveObject.h"
#include "net/BitStream.h"

namespace Orv {

using namespace Wexor;

namespace {

const U32 ChecksumBits = 16;
const U32 ChecksumMask = 0xFFFF;

/// The position the compression reference takes from an object: a moving object's actual
/// position (the state client and server agree on), else its position.
Point referencePointOf(GameObject *object)
{
   if(MoveObject *mover = object->asMoveObject())
      return mover->getActualPos();
   return object->getPos();
}

// The angle counts only when it differs from that of the last move run, so a player who merely
// keeps aiming the same way goes idle although moves keep arriving.
bool showsActivity(const Move &move, F32 lastAngle)
{
   if(move.x != 0 || move.y != 0 || move.fire)
      return true;
   for(S32 i = 0; i < Move::ModuleCount; i++)
      if(move.modulePrimary[i] || move.moduleSecondary[i])
         return true;
   return move.angle != lastAngle;
}

}  // namespace

ControlObjectConnection::ControlObjectConnection() = default;

ControlObjectConnection::~ControlObjectConnection() = default;

NetConnection::PacketRecord *ControlObjectConnection::allocPacketRecord()
{
   // The casts in writePacket and packetReceived rely on every record being of this type.
   return new GamePacketRecord;
}

bool ControlObjectConnection::isDataToTransmit()
{
   return true;
}

void ControlObjectConnection::addPendingMove(const Move &move)
{
   // The limit also keeps pending indices far less than 128 apart, which isBefore needs to order
   // them across the wrap.
   if(mPendingMoves.size() < MaxPendingMoves)
      mPendingMoves.push_back(move);
}

S32 ControlObjectConnection::ghostIndexOf(GameObject *object)
{
   if(!object)
      return -1;
   // A ghost knows its index only for the connection that owns it. The server's own objects are
   // looked up per client below, so both ends hash the same number into the checksum.
   if(object->isGhost())
      return object->getOwningConnection() == this ? object->getNetIndex() : -1;
   return getGhostIndex(object);
}

U32 ControlObjectConnection::getControlObjectChecksum()
{
   GameObject *object = getControlObject();
   if(!object)
      return 0;
   PacketStream stream(ChecksumPacketSize);
   stream.writeInt(U32(ghostIndexOf(object)), GhostIndexBitSize);
   object->writeControlObjectState(&stream);
   // The CRC covers whole bytes, so the unused bits of the last one need a fixed value, or equal
   // states could give different checksums.
   stream.zeroToByteBoundary();
   return stream.calculateCRC(0, stream.getBytePosition(), 0xFFFFFFFFu);
}

// ---- writing -----------------------------------------------------------------------------------

void ControlObjectConnection::writePacket(BitStream *stream, PacketRecord *record)
{
   if(isInitiator())
      writeClientPacket(stream, static_cast<GamePacketRecord *>(record));
   else
      writeServerPacket(stream);
   // Comes after the part above, because the server has to set the compression reference before
   // ghost positions are written against it.
   Parent::writePacket(stream, record);
}

void ControlObjectConnection::writeClientPacket(BitStream *stream, GamePacketRecord *record)
{
   // Moves before h0 went out in three packets already and are not sent again.
   U8 start = mHighSendIndex[0];
   if(isBefore(start, mFirstMoveIndex))
      start = mFirstMoveIndex;
   // With first index 10, moves 10 to 14 pending and a start of 12, skip is 2 and count is 3. The
   // cast keeps this right across the wrap: start 1 minus first index 254 gives 3.
   U32 skip = U8(start - mFirstMoveIndex);
   if(skip > mPendingMoves.size())
      skip = U32(mPendingMoves.size());
   U32 count = U32(mPendingMoves.size()) - skip;

   stream->writeInt(getControlObjectChecksum() & ChecksumMask, ChecksumBits);
   stream->writeInt(start, 8);
   stream->writeRangedU32(count, 0, MaxPendingMoves);
   Move first;
   const Move *previous = &first;
   for(U32 i = skip; i < mPendingMoves.size(); i++) {
      mPendingMoves[i].pack(stream, previous, true);
      previous = &mPendingMoves[i];
   }

   // One past the last move sent: first index 10 with 5 pending gives 15.
   record->endIndex = U8(mFirstMoveIndex + mPendingMoves.size());
   if(GameObject *object = getControlObject())
      record->referencePoint = referencePointOf(object);

   // Shifts the ends of the last three packets. With one new move per packet and no receipts, the
   // first three packets start at move 1 and the fourth at move 2.
   mHighSendIndex[0] = mHighSendIndex[1];
   mHighSendIndex[1] = mHighSendIndex[2];
   mHighSendIndex[2] = record->endIndex;
}

void ControlObjectConnection::writeServerPacket(BitStream *stream)
{
   GameObject *object = getControlObject();
   S32 ghostIndex = -1;
   Point reference = getCompressionReference();
   if(object) {
      // Only a ghost the client holds (its creation delivered) can carry the state.
      if(isGhostAvailable(object))
         ghostIndex = getGhostIndex(object);
      reference = referencePointOf(object);
   }
   bool valid = stream->writeFlag(ghostIndex != -1);
   setCompressionReference(reference, valid);

   // The flag is written before valid is tested, so the client can read it in either case. Set
   // without a valid reference, it makes the client drop its control object.
   if(stream->writeFlag((getControlObjectChecksum() & ChecksumMask) != mLastClientControlChecksum) && valid) {
      stream->writeInt(U32(ghostIndex), GhostIndexBitSize);
      object->writeControlObjectState(stream);
      mControlStateCount++;
   }
}

// ---- reading -----------------------------------------------------------------------------------

void ControlObjectConnection::readPacket(BitStream *stream)
{
   mReplayPending = false;
   if(isInitiator())
      readServerPacket(stream);
   else
      readClientPacket(stream);
   if(getLastError()[0] || !stream->isValid())
      return;

   Parent::readPacket(stream);

   GameObject *object = getControlObject();
   if(!mReplayPending || !object || getLastError()[0])
      return;
   mReplayPending = false;
   for(const Move &pending : mPendingMoves) {
      // A copy is prepared, which leaves the pending move as recorded for later packets.
      Move move = pending;
      move.prepare();
      object->setCurrentMove(move);
      object->idle(ClientReplayingPendingMoves);
   }
   object->onMovesReplayed();
}

void ControlObjectConnection::readServerPacket(BitStream *stream)
{
   bool valid = stream->readFlag();
   setCompressionReference(getCompressionReference(), valid);
   if(!stream->readFlag())
      return;
   if(!valid) {
      setControlObject(nullptr);
      return;
   }
   U32 index = stream->readInt(GhostIndexBitSize);
   if(!stream->isValid())
      return;
   GameObject *object = dynamic_cast<GameObject *>(getGhostObject(index));
   if(!object) {
      // The state of an object this client does not hold cannot be read past.
      setLastError("Invalid packet.");
      return;
   }
   if(object != getControlObject())
      setControlObject(object);
   object->readControlObjectState(stream);
   if(!stream->isValid())
      return;
   // Must be set before the parent reads the ghosts, whose positions the server coded against this
   // same point.
   setCompressionReference(referencePointOf(object), true);
   mReplayPending = true;
   mControlStateCount++;
}

void ControlObjectConnection::readClientPacket(BitStream *stream)
{
   mLastClientControlChecksum = stream->readInt(ChecksumBits);
   U8 start = U8(stream->readInt(8));
   U32 count = stream->readRangedU32(0, MaxPendingMoves);
   if(!stream->isValid())
      return;

   // Shared by both loops, since each unpack builds on the values left by the move before it. If
   // 12 is expected and the packet holds 10 to 13, then 10 and 11 are only decoded, and 12 and 13
   // are run.
   Move move;
   // Moves the server has already seen are read past, so that the delta decoding stays aligned.
   for(; isBefore(start, mFirstMoveIndex) && count > 0; start++, count--) {
      move.unpack(stream, true);
      if(!stream->isValid())
         return;
   }
   for(; count > 0; count--) {
      move.unpack(stream, true);
      if(!stream->isValid())
         return;
      applyClientMove(move);
      // Advances even when the move was refused, so a repeat of it in a later packet is not run.
      mFirstMoveIndex++;
   }
}

void ControlObjectConnection::applyClientMove(const Move &move)
{
   GameObject *object = getControlObject();
   // A move the credit cannot cover is dropped whole, not shortened: with 20 ms left, a 32 ms move
   // leaves the credit at 20.
   if(!object || mMoveTimeCredit < move.time || object->getObjectTypeNumber() == DeletedType)
      return;
   mMoveTimeCredit -= move.time;
   object->setCurrentMove(move);
   object->idle(ServerProcessingClientMove);
   if(showsActivity(move, mLastAngle)) {
      setIdleTime(0);
      setActivity(true);
   }
   mLastAngle = move.angle;
}

// ---- delivery ----------------------------------------------------------------------------------

void ControlObjectConnection::packetReceived(PacketRecord *record)
{
   GamePacketRecord *r = static_cast<GamePacketRecord *>(record);
   // With first index 10 and an end index of 13, moves 10 to 12 are dropped. A receipt older than
   // the list's front removes nothing.
   if(isInitiator())
      while(isBefore(mFirstMoveIndex, r->endIndex) && !mPendingMoves.empty()) {
         mPendingMoves.erase(mPendingMoves.begin());
         mFirstMoveIndex++;
      }
   setCompressionReference(r->referencePoint, isCompressionReferenceValid());
   Parent::packetReceived(record);
}

// ---- time credit -------------------------------------------------------------------------------

void ControlObjectConnection::addToTimeCredit(U32 timeDelta)
{
   // For example, 500 ms plus a tick of 32 gives 532: the object runs its current move for 20 ms
   // and the credit ends at 512.
   mMoveTimeCredit += timeDelta;
   if(mMoveTimeCredit > MaxMoveTimeCredit)
      applyTimeCreditLimit();
}

void ControlObjectConnection::applyTimeCreditLimit()
{
   // Needed for direct calls as well: below the limit the unsigned subtraction would wrap to a
   // huge duration.
   if(mMoveTimeCredit <= MaxMoveTimeCredit)
      return;
   if(GameObject *object = getControlObject()) {
      Move move = object->getCurrentMove();
      move.time = mMoveTimeCredit - MaxMoveTimeCredit;
      object->setCurrentMove(move);
      object->idle(ServerProcessingClientMove);
   }
   mMoveTimeCredit = MaxMoveTimeCredit;
}

}  // namespace Orv
