// Every game type of the registry: its level keyword makes its class, its level line reads back as
// written, its editor parameter keys come in order, and its names and kinds are its own.
#include "support/GameTypeFixture.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

// Expected keys of a type that adds and drops none. The test compares whole vectors, so the order
// here counts as much as the names.
const std::vector<std::string> BaseKeys = {"Level Name",  "Level Descr", "Level Credits", "Levelgen Script",
                                           "Game Time",   "Win Score",   "Grid Size",     "Min Players",
                                           "Max Players", "Allow Engr",  "Allow Robots"};

// Swaps one key for any number of others at the same position. The list is taken by value, so
// BaseKeys stays intact and calls can be nested, as the Rabbit row does. The key must be in the
// list, since the result of find is erased unchecked. An empty replacement just removes the key,
// as for CoreGameType and "Win Score".
std::vector<std::string> replaced(std::vector<std::string> keys, const std::string &key,
                                  const std::vector<std::string> &with)
{
   auto at = std::find(keys.begin(), keys.end(), key);
   // erase returns the position after the removed key, which is where the replacements must go;
   // the old iterator is no longer valid.
   at = keys.erase(at);
   keys.insert(at, with.begin(), with.end());
   return keys;
}

}  // namespace

TEST(Variants, KeywordsLevelLinesKeysAndNames)
{
   // line is what gets parsed and written is what must come back. They differ for HuntersGameType,
   // which makes a NexusGameType and is saved under that keyword.
   struct Case {
      const char *line;
      const char *className;
      const char *written;
      std::vector<std::string> keys;
      GameTypeId id;
      const char *shortName;
      bool individual, loadoutOnRespawn, flagGame;
   } cases[] = {
      {"CTFGameType 3 4", "CTFGameType", "CTFGameType 3 4", BaseKeys, GameTypeId::CTFGame, "CTF", false, false, true},
      {"HTFGameType 2.5 6", "HTFGameType", "HTFGameType 2.5 6", BaseKeys, GameTypeId::HTFGame, "HTF", false, false,
       true},
      {"RetrieveGameType 7 2", "RetrieveGameType", "RetrieveGameType 7 2", BaseKeys, GameTypeId::RetrieveGame, "Ret",
       false, false, true},
      {"NexusGameType 10 1.5 15 100", "NexusGameType", "NexusGameType 10 1.5 15 100",
       replaced(BaseKeys, "Win Score", {"Nexus Time to Open", "Nexus Time Remain Open", "Nexus Win Score"}),
       GameTypeId::NexusGame, "N", true, true, true},
      {"HuntersGameType 4 2 10 500", "NexusGameType", "NexusGameType 4 2 10 500",
       replaced(BaseKeys, "Win Score", {"Nexus Time to Open", "Nexus Time Remain Open", "Nexus Win Score"}),
       GameTypeId::NexusGame, "N", true, true, true},
      {"RabbitGameType 5 50 20 7", "RabbitGameType", "RabbitGameType 5 50 20 7",
       replaced(replaced(BaseKeys, "Game Time", {"Flag Return Time", "Game Time"}), "Win Score",
                {"Win Score", "Point Earn Rate"}),
       GameTypeId::RabbitGame, "Rab", true, true, true},
      {"SoccerGameType 6 3", "SoccerGameType", "SoccerGameType 6 3", BaseKeys, GameTypeId::SoccerGame, "S", true, false,
       false},
      {"ZoneControlGameType 12 7", "ZoneControlGameType", "ZoneControlGameType 12 7", BaseKeys,
       GameTypeId::ZoneControlGame, "ZC", false, false, true},
      {"CoreGameType 15", "CoreGameType", "CoreGameType 15", replaced(BaseKeys, "Win Score", {}), GameTypeId::CoreGame,
       "Core", false, false, false},
   };
   GameSettings settings;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      // A new game for each row keeps one row's rules out of the next; only the settings are
      // shared.
      FixtureGame game(&settings, true);
      game.parseLevelLines(std::string(c.line) + "\n", game.getGameObjDatabase(), false, "t.level");
      GameType *gameType = getGameType(&game);
      // The checks below dereference the pointer, so a null one ends the whole test, later rows
      // included.
      ASSERT_NE(gameType, nullptr);
      EXPECT_STREQ(gameType->getNetClassRep()->getClassName(), c.className);
      EXPECT_EQ(gameType->toLevelLine(), c.written);
      // The extra character takes in the line break: for "CTFGameType 3 4" 16 characters are
      // compared, so the level line must come first and end right there.
      EXPECT_EQ(game.toLevelCode().substr(0, strlen(c.written) + 1), std::string(c.written) + "\n");
      EXPECT_EQ(gameType->getGameParameterKeys(), c.keys);
      EXPECT_EQ(gameType->getGameTypeId(), c.id);
      EXPECT_STREQ(gameType->getShortName(), c.shortName);
      EXPECT_EQ(gameType->getGameTypeName(), GameType::getLongName(c.id).getString());
      EXPECT_EQ(gameType->allowsIndividualPlay(), c.individual);
      EXPECT_TRUE(gameType->allowsTeamPlay());
      EXPECT_EQ(gameType->appliesLoadoutOnRespawn(), c.loadoutOnRespawn);
      EXPECT_EQ(gameType->isFlagGame(), c.flagGame);
      EXPECT_TRUE(gameType->isGhostable());

      // What is written reads back the same.
      FixtureGame again(&settings, true);
      // Parses the written form, not the row's input, so the Hunters row is read here under the
      // Nexus keyword.
      again.parseLevelLines(gameType->toLevelLine() + "\n", again.getGameObjDatabase(), false, "t.level");
      EXPECT_EQ(getGameType(&again)->toLevelLine(), c.written);

      // Every key makes an item, and saving it back changes nothing.
      for(const std::string &key : c.keys) {
         SCOPED_TRACE(key);
         GameParameterItem item;
         ASSERT_TRUE(gameType->makeParameterMenuItem(key, item));
         EXPECT_EQ(item.key, key);
         // For these two keys only the making of the item is tested.
         if(key != "Grid Size" && key != "Levelgen Script") {
            EXPECT_TRUE(gameType->saveParameterMenuItem(item, key));
         }
      }
      // Runs after all the saves, and shows changes only in values the level line holds.
      EXPECT_EQ(gameType->toLevelLine(), c.written);
   }
}
