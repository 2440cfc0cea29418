// What the game-object benchmarks share: a server game without a network peer or master, and a
// level of line walls.
#pragma once

#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/Team.h"
#include "objects/walls/Barrier.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace Orv {

class BenchGame : public Game {
public:
   explicit BenchGame(GameSettings *settings)
      : Game(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), settings)
   {
   }
   ~BenchGame() override { cleanUp(); }
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *) override { return false; }
   bool isServer() const override { return true; }
   void idle(U32) override {}
   MasterConnection *createMasterConnection() override { return nullptr; }
};

/// Line walls of width 40 on a 100-unit lattice (a square of `lattice` hundreds of units, 4000 by
/// default): runs of 1 to 4 segments that cross and overlap, `segments` in all, the same for the
/// same seed and size.
inline std::vector<WallRec> makeWalls(S32 segments, unsigned seed = 12345, int lattice = 40)
{
   std::mt19937 random(seed);
   std::uniform_int_distribution<int> cell(0, lattice), turn(0, 3), steps(1, 4);
   std::vector<WallRec> records;
   S32 made = 0;
   while(made < segments) {
      std::vector<F32> verts;
      F32 x = F32(cell(random) * 100), y = F32(cell(random) * 100);
      verts.push_back(x);
      verts.push_back(y);
      S32 count = std::min(steps(random), segments - made);
      for(S32 i = 0; i < count; i++) {
         int d = turn(random);
         x += d == 0 ? 200 : d == 1 ? -200 : 0;
         y += d == 2 ? 200 : d == 3 ? -200 : 0;
         verts.push_back(x);
         verts.push_back(y);
      }
      made += count;
      records.emplace_back(verts, 40.0f, false);
   }
   return records;
}

/// 2,000 line walls of two to five points along a 200-unit lattice, as a level drawn in the
/// editor: corridors whose walls meet and overlap at their joints.
inline std::vector<WallRec> makeEditorWalls(unsigned seed = 2027)
{
   std::mt19937 random(seed);
   std::uniform_int_distribution<int> cell(0, 120), turn(0, 3), points(2, 5);
   std::vector<WallRec> records;
   for(int w = 0; w < 2000; w++) {
      F32 x = F32(cell(random) * 200), y = F32(cell(random) * 200);
      std::vector<F32> verts = {x, y};
      int n = points(random);
      for(int i = 1; i < n; i++) {
         int d = turn(random);
         x += d == 0 ? 400 : d == 1 ? -400 : 0;
         y += d == 2 ? 400 : d == 3 ? -400 : 0;
         verts.push_back(x);
         verts.push_back(y);
      }
      records.emplace_back(verts, 40.0f, false);
   }
   return records;
}

/// Line walls of one segment each, chords across a 10000-unit square from its left side to its
/// right: nearly every one crosses every other.
inline std::vector<WallRec> makeCrossingWalls(S32 walls, unsigned seed = 99)
{
   std::mt19937 random(seed);
   std::uniform_real_distribution<F32> along(0, 10000);
   std::vector<WallRec> records;
   for(S32 w = 0; w < walls; w++)
      records.emplace_back(std::vector<F32>{0, along(random), 10000, along(random)}, 20.0f, false);
   return records;
}

}  // namespace Orv
