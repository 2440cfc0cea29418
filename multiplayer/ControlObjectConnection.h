// The part of the player's connection that carries the player's input to the server and the
// authoritative state of the player's own object back. The client runs its object from its own
// moves at once and sends every move until the server has acknowledged a packet that carried it;
// the server runs the same moves on its copy, limited by a time credit; whenever the server's
// state of the object differs from what the client reported (a 16-bit checksum), the server sends
// that state and the client replays its unacknowledged moves on top of it.
//
// Client packet, before the event and ghost data: checksum (16 bits), start index (8 bits), move
// count (ranged 0..63), the moves, each packed against the previous one (the first against a
// default move), durations included.
// Server packet, before the event and ghost data: reference-valid flag (the control object exists
// and is ghosted to this client), state-follows flag (the server's checksum differs from the
// client's last one); when both are set the control object's ghost index (10 bits) and its control
// state. Positions of the ghost part are coded relative to the control object's position while the
// reference is valid (GameConnectionBase::writeCompressedPoint).
//
// Move sequence numbers are 8-bit and wrap: a comes before b when (a - b) as a signed byte is
// negative.
#pragma once

#include "core/BasicTypes.h"
#include "core/GameConnectionBase.h"
#include "core/Move.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

class ControlObjectConnection : public GameConnectionBase {
   typedef GameConnectionBase Parent;

public:
   enum {
      MaxPendingMoves = 63,
      MaxMoveTimeCredit = 512,  ///< ms of move time a client may bank
      ChecksumPacketSize = 1500,
   };

   struct GamePacketRecord : GhostPacketRecord {
      Wexor::U8 endIndex = 0;  ///< first move index + pending count when written (client)
      Point referencePoint;    ///< the control object's position when written (client)
   };

   ControlObjectConnection();
   ~ControlObjectConnection() override;

   // ---- packet-layer overrides ----------------------------------------------------------------
   void readPacket(Wexor::BitStream *stream) override;
   void writePacket(Wexor::BitStream *stream, PacketRecord *record) override;
   void packetReceived(PacketRecord *record) override;
   PacketRecord *allocPacketRecord() override;
   /// Game connections send every period: the moves, or the control state and its checksum.
   bool isDataToTransmit() override;

   // ---- moves (client) ------------------------------------------------------------------------
   /// Appends a move to the pending list (the client game adds one only while fewer than 63 are
   /// pending; a full list drops it).
   void addPendingMove(const Move &move);
   const std::vector<Move> &getPendingMoves() const { return mPendingMoves; }
   Wexor::S32 getPendingMoveCount() const { return Wexor::S32(mPendingMoves.size()); }
   Wexor::U8 getFirstMoveIndex() const { return mFirstMoveIndex; }

   /// The CRC-32 of the control object's ghost index (10 bits) and control state, padded to a
   /// whole byte; 0 without a control object.
   Wexor::U32 getControlObjectChecksum();
   /// The low 16 bits of the client's checksum as the server last received it.
   Wexor::U32 getLastReportedChecksum() const { return mLastClientControlChecksum; }
   /// Packets that carried the control object's state (sent on the server, received on the
   /// client): each is a correction after the checksums disagreed. With the states in agreement
   /// the count stays still.
   Wexor::U32 getControlStateCount() const { return mControlStateCount; }

   // ---- time credit (server); an active move resets the idle time and sets the activity flag --
   /// The credit grows by the tick; above 512 ms the excess is spent on the control object's
   /// current move (applyTimeCreditLimit).
   void addToTimeCredit(Wexor::U32 timeDelta);
   /// Above 512 ms: runs the control object once with its current move for the excess, then
   /// the credit is 512.
   void applyTimeCreditLimit();
   Wexor::U32 getTimeCredit() const { return mMoveTimeCredit; }

   /// True when a comes before b in the 8-bit move sequence.
   static bool isBefore(Wexor::U8 a, Wexor::U8 b) { return Wexor::S8(Wexor::U8(a - b)) < 0; }

protected:
   /// The index a ghost of this connection has: on the client the one the server assigned.
   Wexor::S32 ghostIndexOf(GameObject *object);

private:
   void writeClientPacket(Wexor::BitStream *stream, GamePacketRecord *record);
   void writeServerPacket(Wexor::BitStream *stream);
   void readServerPacket(Wexor::BitStream *stream);
   /// Reads the client's moves; returns nothing, runs the moves.
   void readClientPacket(Wexor::BitStream *stream);
   /// Runs one received move on the control object when the credit covers it.
   void applyClientMove(const Move &move);

   std::vector<Move> mPendingMoves;
   Wexor::U32 mLastClientControlChecksum = 0;
   Wexor::U8 mFirstMoveIndex = 1;
   Wexor::U8 mHighSendIndex[3] = {0, 0, 0};
   Wexor::U32 mMoveTimeCredit = 0;
   Wexor::F32 mLastAngle = 0;
   bool mReplayPending = false;
   Wexor::U32 mControlStateCount = 0;
};

}  // namespace Orv
