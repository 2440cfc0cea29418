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

/// Line walls of width 40 on a 100-unit lattice (a 4000-unit square): runs of 1 to 4 segments
/// that cross and overlap, `segments` in all, the same for the same seed.
inline std::vector<WallRec> makeWalls(S32 segments, unsigned seed = 12345)
{
   std::mt19937 random(seed);
   std::uniform_int_distribution<int> cell(0, 40), turn(0, 3), steps(1, 4);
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

}  // namespace Orv
