// The game-connection base: the part of the player's connection that the object bases use. The
// real GameConnection (multiplayer/, through its move-carrying base ControlObjectConnection)
// derives from it. It knows the game of the interface it runs on, speaks the game group's classes,
// holds the object its player controls, and keeps the reference point of the compressed point
// form that ghost updates use for positions near the player's object.
#pragma once

#include "core/geom/Point.h"
#include "net/BitStream.h"
#include "net/GhostConnection.h"
#include "net/Object.h"

namespace Orv {

class Game;
class GameObject;

class GameConnectionBase : public Wexor::GhostConnection {
public:
   GameConnectionBase();
   ~GameConnectionBase() override;

   /// The game of the interface the connection runs on (none without a game interface).
   Game *getGame() const;

   /// Game connections speak the game group's classes.
   Wexor::U32 getNetClassGroup() const override;

   // ---- the controlled object -----------------------------------------------------------------
   /// The object this connection's player controls (none until one is set).
   GameObject *getControlObject() const;
   /// Clears the old object's controlling connection, stores the new object and, when it is not
   /// none, makes this connection its controlling connection.
   void setControlObject(GameObject *object);

   // ---- compressed points ---------------------------------------------------------------------
   /// The reference point and whether positions of the packet being written or read are coded
   /// relative to it. The connection that carries moves sets both for each packet, the same way
   /// on both sides.
   void setCompressionReference(const Point &reference, bool valid);
   const Point &getCompressionReference() const { return mCompressionReference; }
   bool isCompressionReferenceValid() const { return mCompressionReferenceValid; }

   /// With a valid reference: flag 1, dx ranged 0..1500 and dy ranged 0..1200 (dx = floor(x -
   /// reference x + 750 + 0.5), likewise dy with 600) when the point is that near, else flag 0
   /// and two raw floats. Without a valid reference: two raw floats, no flag.
   void writeCompressedPoint(const Point &p, Wexor::BitStream *stream) const;
   /// The reverse; a point that is not finite marks the stream bad and reads as (0, 0).
   void readCompressedPoint(Point &p, Wexor::BitStream *stream) const;

private:
   Wexor::SafePtr<GameObject> mControlObject;
   Point mCompressionReference;
   bool mCompressionReferenceValid = false;
};

/// The compressed point form of the connection when it is a game connection, else the form
/// without a reference (two raw floats); a null connection counts as no game connection.
void writeCompressedPoint(Wexor::GhostConnection *connection, const Point &p, Wexor::BitStream *stream);
void readCompressedPoint(Wexor::GhostConnection *connection, Point &p, Wexor::BitStream *stream);

}  // namespace Orv
