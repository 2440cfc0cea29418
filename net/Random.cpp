/*
 * Draws random bytes, integers, floats and booleans from one process-wide Yarrow state. The typed
 * helpers all get their bits from randomBytes, which locks the generator's mutex and, on first
 * use, seeds the state. Entropy fed in goes to that same state under the same lock. The mutex is
 * not recursive, so code holding it must not call back into these functions.
 */
#include "net/Random.h"

#include "net/platform/Platform.h"

#include <tomcrypt.h>

#include <cstring>
#include <mutex>

namespace Wexor {

namespace {

struct Generator {
   prng_state state;
   bool started = false;
   U32 entropyCount = 0;
   std::mutex mutex;
};

Generator &generator()
{
   // Never deleted, so destructors of static objects can still draw numbers while the process
   // exits.
   static Generator *instance = new Generator;  // lives for the whole process
   return *instance;
}

/// Seed bytes from the operating system; falls back on clock and process values when its random
/// source is not available (the generator is never left unseeded).
void readSystemSeed(U8 *seed, U32 count)
{
   if(readSystemRandom(seed, count))
      return;
   U64 mix[3] = {U64(getHighPrecisionTimerValue()), U64(getRealMilliseconds()), U64(getProcessId())};
   for(U32 i = 0; i < count; i++)
      seed[i] = U8(reinterpret_cast<U8 *>(mix)[i % sizeof(mix)] ^ (i * 131));
}

// The caller must hold g.mutex, since the started flag is tested and set here without locking.
void startLocked(Generator &g)
{
   if(g.started)
      return;
   register_cipher(&aes_desc);
   register_hash(&sha256_desc);
   register_prng(&yarrow_desc);
   yarrow_start(&g.state);
   U8 seed[32];
   readSystemSeed(seed, sizeof(seed));
   yarrow_add_entropy(seed, sizeof(seed), &g.state);
   std::memset(seed, 0, sizeof(seed));
   yarrow_ready(&g.state);
   g.started = true;
   g.entropyCount = 0;
}

}  // namespace

void randomBytes(U8 *buffer, U32 count)
{
   if(!count)
      return;
   Generator &g = generator();
   std::lock_guard<std::mutex> lock(g.mutex);
   startLocked(g);
   while(count) {
      unsigned long got = yarrow_read(buffer, count, &g.state);
      if(got == 0) {
         // The generator refused (it should not); never hand out unfilled bytes.
         yarrow_ready(&g.state);
         continue;
      }
      buffer += got;
      count -= U32(got);
   }
}

void addRandomEntropy(const U8 *bytes, U32 count)
{
   if(!bytes || !count)
      return;
   Generator &g = generator();
   std::lock_guard<std::mutex> lock(g.mutex);
   startLocked(g);
   yarrow_add_entropy(bytes, count, &g.state);
   g.entropyCount += count;
   // Counts add up across calls: 10 bytes and then 6 make 16, which re-keys and restarts the count
   // at 0.
   if(g.entropyCount > 15) {
      yarrow_ready(&g.state);
      g.entropyCount = 0;
   }
}

U32 getRandomEntropyCount()
{
   Generator &g = generator();
   std::lock_guard<std::mutex> lock(g.mutex);
   return g.entropyCount;
}

U32 randomU32()
{
   U8 bytes[4];
   randomBytes(bytes, 4);
   return readU32BigEndian(bytes);
}

U32 randomRange(U32 min, U32 max)
{
   if(min == max)
      return min;
   if(max < min)
      max = min + 1;
   U32 span = max - min + 1;
   // The span wraps to 0 only for 0 to 4294967295, where the modulo would divide by zero.
   // Otherwise 5 to 8 gives span 4, and a word of 10 yields 5 + 2 = 7.
   if(span == 0)
      return min + randomU32();
   return min + randomU32() % span;
}

F32 randomUnitFloat()
{
   return F32(F64(randomU32()) / 4294967295.0);
}

bool randomBool()
{
   U8 byte;
   randomBytes(&byte, 1);
   return (byte & 1) != 0;
}

void writeU32BigEndian(U32 value, U8 bytes[4])
{
   bytes[0] = U8(value >> 24);
   bytes[1] = U8(value >> 16);
   bytes[2] = U8(value >> 8);
   bytes[3] = U8(value);
}

U32 readU32BigEndian(const U8 bytes[4])
{
   return (U32(bytes[0]) << 24) | (U32(bytes[1]) << 16) | (U32(bytes[2]) << 8) | U32(bytes[3]);
}

}  // namespace Wexor
