// STAND-IN, to be replaced: the player connection as far as the object bases use it (a ghosting
// connection that knows the game it serves, through its game network interface) and the
// compressed point of the move connection, here always in its reference-free form (two raw
// floats). The real GameConnection and ControlObjectConnection replace this file; the class lives
// in its own namespace so that it can never be mistaken for the real one at link time.
#pragma once

#include "core/MasterConnectionStub.h"
#include "core/geom/Point.h"
#include "net/BitStream.h"
#include "net/GhostConnection.h"

#include <cmath>

namespace Orv {

class Game;

namespace Stub {

class GameConnection : public Wexor::GhostConnection {
public:
   GameConnection() = default;

   /// The game of the interface the connection runs on (none without a game interface).
   Game *getGame() const
   {
      GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
      return netInterface ? netInterface->getGame() : nullptr;
   }

   /// Game connections speak the game group's classes.
   Wexor::U32 getNetClassGroup() const override { return Wexor::GameGroup; }

   WEXOR_DECLARE_CLASS(GameConnection)
};

}  // namespace Stub

using GameConnection = Stub::GameConnection;

/// The point as two raw floats (the form without a valid reference).
inline void writeCompressedPoint(Wexor::GhostConnection *connection, const Point &p, Wexor::BitStream *stream)
{
   (void)connection;
   stream->write(p.x);
   stream->write(p.y);
}

inline void readCompressedPoint(Wexor::GhostConnection *connection, Point &p, Wexor::BitStream *stream)
{
   (void)connection;
   stream->read(&p.x);
   stream->read(&p.y);
   if(!std::isfinite(p.x) || !std::isfinite(p.y)) {
      p.set(0, 0);   // a position no peer may send: the packet is bad
      stream->setError();
   }
}

}  // namespace Orv
