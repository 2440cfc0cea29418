// A hosting server builds the navigation zones of every level it loads, and its game type knows
// when they could not be built: a level too big for them, then an ordinary one again.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "gametypes/GameType.h"
#include "script/nav/BotNavMeshZone.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using namespace Orv;
using namespace TestSupport;
using Wexor::LogLevelError;

// The levels are loaded small, huge, small, so the last pass shows that a failure leaves neither
// its flag nor an empty zone list behind for the next level.
TEST(HostedZones, EveryLevelGetsItsZonesAndTheGameTypeKnowsWhenTheyFail)
{
   TempDir dir;
   // The directory must exist before the level files are written, since an ofstream does not
   // create it.
   mkdir(dir.file("levels").c_str(), 0755);
   std::ofstream(dir.file("levels/small.level")) << "GameType 10 8\nGridSize 100\nTestItem 0 0\nTestItem 10 5\n";
   // With a grid size of 100 the second item lies at x = 70000, beyond the 65535 units that zones
   // can span.
   std::ofstream(dir.file("levels/huge.level")) << "GameType 10 8\nGridSize 100\nTestItem 0 0\nTestItem 700 0\n";
   HostedGames games({"-leveldir", dir.file("levels")});
   ServerGame &game = *games.server;
   game.setLevelList({"small.level", "huge.level"});
   game.setHostingModePhase(ServerGame::LoadingLevels);
   // The bound of 3 ends the loop even if the phase never changes.
   for(int i = 0; i < 3 && game.getHostingModePhase() == ServerGame::LoadingLevels; i++)
      game.loadNextLevelInfo();
   ASSERT_EQ(game.getLevelCount(), 2);

   struct Case {
      S32 level;
      bool built;
   } cases[] = {{0, true}, {1, false}, {0, true}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.level);
      // A new capture for each pass keeps the huge level's message out of the following check.
      LogLines log(LogLevelError);
      game.cycleLevel(c.level);
      GameType *gameType = dynamic_cast<GameType *>(game.getGameType());
      ASSERT_NE(gameType, nullptr);
      EXPECT_EQ(gameType->getBotZoneCreationFailed(), !c.built);
      EXPECT_EQ(game.getBotZoneDatabase()->getObjectCount() > 0, c.built);
      // After the failed build both counts must be 0, so no entry of the previous level's zones
      // may remain.
      EXPECT_EQ(gBotNavMeshZones.size(), size_t(game.getBotZoneDatabase()->getObjectCount()));
      EXPECT_EQ(log.find("Level too big for zone generation!") != nullptr, !c.built);
      if(c.built) {
         BotNavMeshZone *zone = BotNavMeshZone::getZone(0);
         ASSERT_NE(zone, nullptr);
         EXPECT_TRUE(zone->getGeometry()->getFill()->empty()) << "a dedicated server draws nothing";
         // The point is midway between the small level's items at (0, 0) and (1000, 500), in open
         // space.
         EXPECT_NE(BotNavMeshZone::findZoneIndexContaining(Point(500, 250), game.getBotZoneDatabase()),
                   BotNavMeshZone::NoZone);
      }
   }
}
