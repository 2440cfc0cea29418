// Walls in a running game. A level's walls reach the game as wall records (WallRec: the
// coordinates, the width and whether the wall is a polygon), which the server keeps, sends to
// every client and turns into Barriers; a client turns the records it receives into the same
// Barriers. Each line-wall segment and each polygon wall is one Barrier: it collides, blocks sight
// and is drawn. Barriers are never replicated as objects.
#pragma once

#include "core/GameObject.h"

#include <string>
#include <vector>

namespace Orv {

class Game;
class PolyWall;
class WallItem;

/// The reduced wall record that the server sends to clients.
struct WallRec {
   std::vector<F32> verts;   ///< x and y alternating
   F32 width = 0;
   bool solid = false;

   WallRec() = default;
   /// A line wall: its polyline points and width, not solid.
   explicit WallRec(const WallItem &wall);
   /// A polygon wall: its points, width 1, solid.
   explicit WallRec(const PolyWall &wall);
   WallRec(const std::vector<F32> &coordinates, F32 width, bool solid);

   /// Builds the record's Barriers and adds each valid one to the game and its database.
   void constructWalls(Game *game) const;
   /// The Barriers the record stands for (the caller owns them); invalid ones are left out.
   std::vector<class Barrier *> makeBarriers() const;
};

/// The two ends of every segment of a polyline of that width, each end pushed out along its
/// segment so that the rectangles of neighbouring segments meet at the corners; empty for fewer
/// than 2 points.
std::vector<Point> constructBarrierEndPoints(const std::vector<Point> &points, F32 width);

/// The rectangle of a segment of that width: p0 + n, p1 + n, p1 - n, p0 - n, with n the unit
/// perpendicular (dy, -dx) of p1 - p0 scaled to width / 2.
std::vector<Point> segmentToQuad(const Point &p0, const Point &p1, F32 width);

class Barrier : public GameObject {
   typedef GameObject Parent;

public:
   static constexpr F32 BufferRadius = 24;   ///< the bot-zone buffer's growth

   /// What the class registry makes: no points, width 50, not solid.
   Barrier();
   Barrier(const std::vector<Point> &points, F32 width, bool solid);

   /// False when construction found the barrier invalid (logged); such a barrier is not added.
   bool isValid() const { return mValid; }
   bool isSolid() const { return mSolid; }
   F32 getWidth() const { return mWidth; }
   const std::vector<Point> &getPoints() const { return mPoints; }
   const std::vector<Point> &getFill() const { return mRenderFillGeometry; }
   const std::vector<Point> &getOutline() const { return mRenderOutlineGeometry; }
   const std::vector<Point> &getBufferForBotZone() const { return mBotZoneBufferGeometry; }

   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   const std::vector<Point> *getKeptCollisionPoly() const override { return &mCollisionPoly; }
   /// Walls take part in every collision that the other object asks for.
   bool collide(GameObject *other) final;
   bool collideIsPure() const override { return true; }
   /// Layer 0 draws the fill in the wall fill colour; the other layers draw nothing.
   void render(S32 layerIndex) override;
   using GameObject::render;

   /// The program-wide outline of all walls: the union of every barrier's collision polygon in
   /// the game's database, as edge point pairs. The client runs it once the walls have arrived.
   /// Walls past OutlineComplexity's limits are not united: the list stays empty, the excess is
   /// logged (and given in excess), and the result is false.
   static bool rebuildEdgeList(Game *game, std::string *excess = nullptr);
   /// Measures the walls of the game's database as their unions would meet them: their collision
   /// polygons (a client's outline), and with zoneBuffers their robot-zone buffers (the server's
   /// zone builder). The first limit passed (OutlineComplexity::describeExcess), or "".
   static std::string findWallExcess(Game *game, bool zoneBuffers);
   static const std::vector<Point> &getWallEdgePoints() { return mWallEdgePoints; }

   WEXOR_DECLARE_CLASS(Barrier)

private:
   void computeBufferForBotZone();

   std::vector<Point> mPoints;
   bool mSolid = false;
   F32 mWidth = 50;
   bool mValid = true;
   std::vector<Point> mRenderFillGeometry;
   std::vector<Point> mCollisionPoly;
   std::vector<Point> mRenderOutlineGeometry;
   std::vector<Point> mBotZoneBufferGeometry;

   static std::vector<Point> mWallEdgePoints;
};

}  // namespace Orv
