// Level lines whose numbers place a thing nowhere: past the float range once multiplied by the grid
// size (1e38 grid units), or not numbers at all (nan, inf). The server refuses each such object
// line as having invalid arguments, and its spawn, flag-spawn, item-spawn and wall lines add
// nothing, so that no client is ever sent a place its reader must refuse. The same lines with
// ordinary numbers are read as usual. (A speed zone whose Rotate= overflows the float angle is
// played with a client connected in tests/app/broken_levels_test.cpp.)
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/FolderManager.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "objects/walls/Barrier.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sys/stat.h>

using namespace Orv;
using namespace TestSupport;

namespace {

enum class Kind { Object, Spawn, Wall };

struct Loaded {
   S32 objects = 0;      ///< objects of the game database that are not walls
   S32 walls = 0;        ///< barriers
   size_t spawns = 0;    ///< spawn points of team 0
   bool refused = false; ///< "Invalid arguments in object" was logged
};

Loaded load(const std::string &line)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\nTeam Blue 0 0 1\n" + line + "\n");
   HostedGames games({"-leveldir", dir.file("levels")});
   LogLines log(Wexor::LogLevelError);
   EXPECT_TRUE(games.server->loadLevel("one"));
   Loaded loaded;
   GridDatabase *database = games.server->getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++) {
      if(dynamic_cast<Barrier *>(database->getObjectByIndex(i)))
         loaded.walls++;
      else
         loaded.objects++;
   }
   if(Team *team = dynamic_cast<Team *>(games.server->getTeam(0)))
      loaded.spawns = team->getSpawnPoints().size();
   loaded.refused = log.hasPrefix("Invalid arguments in object");
   return loaded;
}

}  // namespace

TEST(UnplaceableLines, AreRefusedWhereOrdinaryNumbersAreRead)
{
   // Each line with an ordinary form; "@" stands for the number that places it nowhere.
   // Readers that take every word beginning with a letter as an option read "nan" and "inf" so
   // (and place the object by their other numbers): only the overflowing numbers apply to them.
   struct Case {
      const char *line;
      Kind kind;
      bool lettersAreOptions = false;
   } cases[] = {
      {"TestItem @ 1", Kind::Object},
      {"ResourceItem 1 @", Kind::Object},
      {"Asteroid @ 2 Size=2", Kind::Object},
      {"FlagItem 0 @ 1", Kind::Object},
      {"Teleporter 1 1 @ 2", Kind::Object},
      {"SpeedZone @ 0 3 3 1000", Kind::Object, true},
      {"GoalZone 0 0 0 @ 0 1 1", Kind::Object},
      {"SlipZone 0.5 0 0 1 0 @ 1", Kind::Object, true},
      {"TextItem -1 0 0 @ 0 30 text", Kind::Object},
      {"LineItem -1 2 0 0 @ 1", Kind::Object},
      {"RepairItem @ 1 10", Kind::Object},
      {"Mine 1 @", Kind::Object},
      {"Spawn 0 @ 1", Kind::Spawn},
      {"Spawn -1 1 @", Kind::Spawn},
      {"BarrierMaker 40 0 0 @ 0", Kind::Wall},
      {"PolyWall 0 0 @ 0 1 1", Kind::Wall},
   };
   for(const Case &c : cases) {
      const std::string line = c.line;
      const size_t at = line.find('@');
      const std::string ordinary = line.substr(0, at) + "2" + line.substr(at + 1);
      SCOPED_TRACE(ordinary);
      const Loaded good = load(ordinary);
      EXPECT_FALSE(good.refused);
      switch(c.kind) {
         case Kind::Object: EXPECT_EQ(good.objects, 1); break;
         case Kind::Spawn: EXPECT_EQ(good.spawns, 1u); break;
         case Kind::Wall: EXPECT_GT(good.walls, 0); break;
      }
      for(const std::string nowhere : {"1e38", "-1e38", "nan", "inf", "-inf"}) {
         if(c.lettersAreOptions && isalpha((unsigned char)nowhere.back()))
            continue;
         const std::string bad = line.substr(0, at) + nowhere + line.substr(at + 1);
         SCOPED_TRACE(bad);
         const Loaded loaded = load(bad);
         EXPECT_EQ(loaded.objects, 0);
         EXPECT_EQ(loaded.walls, 0);
         EXPECT_EQ(loaded.spawns, 0u);
         EXPECT_EQ(loaded.refused, c.kind == Kind::Object);
      }
   }
}
