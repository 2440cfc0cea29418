/*
 * Turns a tick of input into bits and back, coarsening it on the way. The writer and reader must
 * take the same fields in the same order and widths, since nothing in the stream marks them.
 * Quantising runs both over a scratch stream, so it loses exactly what sending loses.
 */
#include "core/Move.h"

#include "net/BitStream.h"

#include <cmath>

namespace Orv {

using Wexor::F32;
using Wexor::F64;
using Wexor::S64;
using Wexor::U32;

namespace {
constexpr F32 FullTurn = F32(2 * 3.14159265358979323846);
constexpr U32 AngleBits = 12;
constexpr U32 ThrustBits = 5;
constexpr U32 ShortTimeLimit = 127;
}  // namespace

bool Move::isEqualMove(const Move &other) const
{
   // Exact float comparison: a NaN in any of these never equals itself, so such a move is never
   // sent as a repeat.
   if(x != other.x || y != other.y || angle != other.angle || fire != other.fire)
      return false;
   for(int i = 0; i < ModuleCount; i++)
      if(modulePrimary[i] != other.modulePrimary[i] || moduleSecondary[i] != other.moduleSecondary[i])
         return false;
   return true;
}

void Move::pack(Wexor::BitStream *stream, const Move *previous, bool packTime) const
{
   if(!stream->writeFlag(previous && isEqualMove(*previous))) {
      stream->writeUnitFloat(std::fabs(x), ThrustBits);
      stream->writeFlag(x < 0);
      stream->writeUnitFloat(std::fabs(y), ThrustBits);
      stream->writeFlag(y < 0);

      // Only the low 12 bits go out, so angles wrap around the full turn.
      F64 steps = std::floor(F64(angle) * 4096.0 / F64(FullTurn) + 0.5);
      // A NaN or infinite angle goes out as 0, as converting it to an integer would be undefined.
      if(!std::isfinite(steps))
         steps = 0;
      S64 wrapped = S64(std::fmod(steps, 4096.0));
      // fmod keeps the sign, and the mask wraps negatives: -π/2 gives -1024 steps, sent as 3072,
      // which unpack reads as three quarters of a turn.
      stream->writeInt(U32(wrapped) & 0xFFF, AngleBits);

      stream->writeFlag(fire);
      for(int i = 0; i < ModuleCount; i++) {
         stream->writeFlag(modulePrimary[i]);
         stream->writeFlag(moduleSecondary[i]);
      }
   }
   if(packTime) {
      // 127 itself is the escape value, so 126 is the longest short time; 200 goes out as 127,
      // then 73.
      if(time < ShortTimeLimit)
         stream->writeRangedU32(time, 0, ShortTimeLimit);
      else {
         stream->writeRangedU32(ShortTimeLimit, 0, ShortTimeLimit);
         U32 rest = time - ShortTimeLimit;
         stream->writeInt(rest > 0xFFFF ? 0xFFFFu : rest, 16);
      }
   }
}

void Move::unpack(Wexor::BitStream *stream, bool unpackTime)
{
   if(!stream->readFlag()) {
      x = stream->readUnitFloat(ThrustBits);
      if(stream->readFlag())
         x = -x;
      y = stream->readUnitFloat(ThrustBits);
      if(stream->readFlag())
         y = -y;
      angle = F32(stream->readInt(AngleBits)) / 4096.0f * FullTurn;
      fire = stream->readFlag();
      for(int i = 0; i < ModuleCount; i++) {
         modulePrimary[i] = stream->readFlag();
         moduleSecondary[i] = stream->readFlag();
      }
   }
   if(unpackTime) {
      U32 t = stream->readRangedU32(0, ShortTimeLimit);
      if(t >= ShortTimeLimit)
         time = stream->readInt(16) + ShortTimeLimit;
      else
         time = t;
   }
}

void Move::prepare()
{
   Wexor::PacketStream stream(Wexor::PacketStream::MaxPacketSize);  // readable and writable
   // With no previous move the repeat flag is false, so every value is written and read back
   // rounded.
   pack(&stream, nullptr, false);
   stream.setBitPosition(0);
   U32 keptTime = time;
   unpack(&stream, false);
   time = keptTime;
}

}  // namespace Orv
