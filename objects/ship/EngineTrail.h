// One of the two engine trails a ship draws behind it: its newest points, each with the Boost and
// Cloak states it was made in and the time it has left. The ship feeds and ages it; the client's
// effects draw it.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

#include <deque>

namespace Orv {

class EngineTrail {
public:
   struct Node {
      Point pos;
      bool boosted = false;
      bool invisible = false;
      Wexor::U32 timeLeft = 0;  ///< ms
   };

   static constexpr Wexor::U32 MaxNodes = 15;
   static constexpr Wexor::U32 NodeLife = 32;  ///< ms a new point lives once the trail stops growing

   /// Adds the newest point (the oldest goes when the trail is full).
   void update(const Point &pos, bool boosted, bool invisible)
   {
      Node node;
      node.pos = pos;
      node.boosted = boosted;
      node.invisible = invisible;
      node.timeLeft = NodeLife;
      mNodes.push_front(node);
      if(mNodes.size() > MaxNodes)
         mNodes.pop_back();
   }

   /// The newest point ages by the time and goes when its time is up.
   void tick(Wexor::U32 deltaMs)
   {
      if(mNodes.empty())
         return;
      Node &newest = mNodes.front();
      if(newest.timeLeft <= deltaMs)
         mNodes.pop_front();
      else
         newest.timeLeft -= deltaMs;
   }

   void reset() { mNodes.clear(); }

   /// Newest first.
   const std::deque<Node> &getNodes() const { return mNodes; }
   bool isEmpty() const { return mNodes.empty(); }

private:
   std::deque<Node> mNodes;
};

}  // namespace Orv
