// The statistics record with its version, and its bit-stream form: the argument of the master's
// statistics call. The writer always writes version 2; the reader takes versions 0, 1 and 2.
//
// Version 2, in order: version (8 bits), isOfficial (flag), duration (compact unsigned), isTesting
// (flag), buildVersion (32), isTeamGame (flag), gameType and levelName (strings of at most 255
// bytes), the teams (array: name, score in 32 bits, colour in 24 bits, players), then a 32-bit
// checksum of every bit from the version on. A player: name, points (compact signed), kills,
// deaths, suicides, switchedTeamCount (compact unsigned), the flags isRobot, isAdmin,
// isLevelChanger, isHostingPlayer, isAuthenticated (followed by the 64-bit id only when set),
// teamKills, the seven event counters and playTime (compact unsigned), then the module array
// {8 bits, compact seconds}, the loadout array (compact), the weapon array {8 bits, three compact
// counters}. Version 1 has no loadout array; version 0 is described in the reader.
//
// Compact unsigned: a flag (not 0), then a flag (fits in 8 bits) and the value in 8 or 32 bits.
// Compact signed: a flag (not 0), then a flag (-128..128) and, in 8 bits, v - 1 for positive and
// v + 256 for negative values, else the value in 32 bits. An array count below 255 takes 8 bits;
// larger counts are 255 followed by count - 255 in 16 bits.
//
// The reader never reserves memory from a count it reads: arrays grow one element at a time and
// stop at the stream's error flag. A record is valid when it was read without error, has at least
// one team and (versions 1 and 2) its checksum matches.
#pragma once

#include "multiplayer/stats/GameStats.h"
#include "net/BitStream.h"
#include "net/Types.h"

namespace Orv {

struct VersionedGameStats {
   enum {
      CurrentVersion = 2,
      MaxArrayCount = 255 + 65535,   ///< the largest count the array form carries
   };

   Wexor::U8 version = CurrentVersion;
   bool valid = false;
   GameStats gameStats;

   /// Fills the result letter of every team and every player (see the .cpp for the rules).
   static void markResults(GameStats &stats);

   /// Writes version 2 (whatever the version field holds). Arrays longer than MaxArrayCount are
   /// cut to it, and so is the playerCount the receiver recomputes.
   void write(Wexor::BitStream *stream) const;
   /// Reads any version; sets version, valid and gameStats (serverName, serverIP and
   /// protocolVersion are not sent and stay as they are).
   void read(Wexor::BitStream *stream);

   /// The record's checksum over the bits [startBit, endBit) of a buffer of byteCount bytes.
   static Wexor::U32 computeChecksum(const Wexor::U8 *data, Wexor::U32 byteCount, Wexor::U32 startBit,
                                     Wexor::U32 endBit);

   // The value forms, exposed for tests of the encoding.
   static void writeCompactUnsigned(Wexor::BitStream *stream, Wexor::U32 value);
   static Wexor::U32 readCompactUnsigned(Wexor::BitStream *stream);
   static void writeCompactSigned(Wexor::BitStream *stream, Wexor::S32 value);
   static Wexor::S32 readCompactSigned(Wexor::BitStream *stream);
   static void writeArrayCount(Wexor::BitStream *stream, Wexor::U32 count);
   static Wexor::U32 readArrayCount(Wexor::BitStream *stream);
};

// The remote-call argument form (the record as above).
void writeRpcArg(Wexor::BitStream *stream, const VersionedGameStats &stats);
void readRpcArg(Wexor::BitStream *stream, VersionedGameStats &stats);

}  // namespace Orv
