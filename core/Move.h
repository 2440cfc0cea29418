// One tick of a player's input, packed against the previous move. A move is quantised to its
// wire form (prepare) before it is used, so client and server compute the same thing.
#pragma once

#include "net/Types.h"

namespace Wexor {
class BitStream;
}

namespace Orv {

struct Move {
   enum {
      ModuleCount = 2,
      MaxPackedTime = 127 + 65535,  // the largest time that survives the wire
   };

   Wexor::F32 x = 0;  // thrust along each axis, nominally -1..1
   Wexor::F32 y = 0;
   Wexor::F32 angle = 0;  // aim direction in radians
   bool fire = false;
   bool modulePrimary[ModuleCount] = {false, false};
   bool moduleSecondary[ModuleCount] = {false, false};
   Wexor::U32 time = 32;  // the tick's length in milliseconds

   Move() = default;

   /// x, y, angle exactly equal, fire equal and all four module flags equal; time not compared.
   bool isEqualMove(const Move &other) const;
   /// A repeat flag against the previous move (none: null), the values unless repeated, then the
   /// time when packTime.
   void pack(Wexor::BitStream *stream, const Move *previous, bool packTime) const;
   /// Read into a copy of the previous move: a repeat keeps the previous values.
   void unpack(Wexor::BitStream *stream, bool unpackTime);
   /// Quantises this move in place through its wire form; time is unchanged.
   void prepare();
};

}  // namespace Orv
