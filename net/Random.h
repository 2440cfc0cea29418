// The process-wide cryptographic pseudo-random generator (Yarrow), serving both the handshake and
// the game's random choices. It is seeded from the operating system before the first draw; the
// entropy the game feeds in is added on top.
#pragma once

#include "net/Types.h"

namespace Wexor {

/// Fills the buffer from the generator (starting it on first use).
void randomBytes(U8 *buffer, U32 count);
/// Feeds bytes to the generator; after more than 15 bytes since the last time, it is re-keyed.
void addRandomEntropy(const U8 *bytes, U32 count);
/// Four random bytes taken big-endian.
U32 randomU32();
/// min when min = max; else min + randomU32 modulo (max' - min + 1), where max' = max, or min + 1
/// when max < min. Over the whole 32-bit span the result is min + a full random word.
U32 randomRange(U32 min, U32 max);
/// randomU32 / 4294967295: in [0, 1], both ends included.
F32 randomUnitFloat();
/// The low bit of one random byte.
bool randomBool();

void writeU32BigEndian(U32 value, U8 bytes[4]);
U32 readU32BigEndian(const U8 bytes[4]);

/// Bytes fed through addRandomEntropy since the generator was last made ready (for tests).
U32 getRandomEntropyCount();

}  // namespace Wexor
