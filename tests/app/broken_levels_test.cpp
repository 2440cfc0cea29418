// Bad levels never stop a server. A folder of broken levels (tests/app/data/broken_levels: lines
// cut short, huge numbers, NaN and infinity, objects before the game type, generators that fail,
// loop or are missing; and made here: a line of 100,000 words, binary garbage, a folder named like
// a level) between two sound ones: the server loads what it can of each, says in its log what it
// skipped, plays every level for a while with a player in it, stops a generator that never ends,
// and keeps hosting the sound levels as if nothing had happened.
#include "app/BrokenLevelFolder.h"

#include "support/HostedGames.h"

#include "script/ScriptTestSupport.h"

#include "core/FolderManager.h"
#include "gametypes/GameType.h"
#include "script/ScriptHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace TestSupport;

namespace {

constexpr Wexor::U32 AnyKind = 0xFFFFFFFFu;

bool logged(const LogLines &log, const std::string &part)
{
   for(const std::string &line : log.lines)
      if(line.find(part) != std::string::npos)
         return true;
   return false;
}

std::string allOf(const LogLines &log)
{
   std::string text;
   for(const std::string &line : log.lines)
      text += line + (line.empty() || line.back() != '\n' ? "\n" : "");
   return text;
}

}  // namespace

// In one process: each broken level is loaded and played for two seconds of game time with a
// player flying and firing in it; what it skipped is logged; the sound levels load cleanly after
// all of them.
TEST(BrokenLevels, EachLoadsWhatItCanAndTheServerPlaysOn)
{
   ScriptHost::install();
   ScriptTest::ShortBound bound(2000000);
   TempDir dir;
   const std::string levels = makeBrokenLevelFolder(dir);
   {
      HostedGames games({"-leveldir", levels, "-scriptsdir", std::string(PLAXOR_SOURCE_DIR) + "/data/scripts"});
      resolveFolders(&games.settings);
      ServerGame &server = *games.server;
      const std::vector<std::string> files = {"a_good.level", "a_folder.level",     "errors.level",
                                              "garbage.level", "huge_numbers.level", "loops.level",
                                              "many_words.level", "missing_generator.level", "nan_inf.level",
                                              "no_gametype.level", "truncated.level", "z_good.level"};
      LogLines headers(AnyKind);
      server.setLevelList(files);
      server.setHostingModePhase(ServerGame::LoadingLevels);
      for(size_t i = 0; i <= files.size() && server.getHostingModePhase() == ServerGame::LoadingLevels; i++)
         server.loadNextLevelInfo();
      ASSERT_EQ(server.getLevelCount(), S32(files.size()) - 1) << "the folder is not a level";
      EXPECT_TRUE(logged(headers, "Could not load level a_folder.level")) << allOf(headers);
      ASSERT_TRUE(server.startHosting());

      TestClient *player = games.addClient("Pilot");
      U32 tick = 0;
      player->services.moveSource = [&](Move &move) {
         move.x = std::cos(tick * 0.01f);
         move.y = std::sin(tick * 0.01f);
         move.fire = true;
      };
      ASSERT_TRUE(games.join(player));

      // What each level's log must say about what it skipped (a part of a line).
      struct Case {
         const char *file;
         std::vector<std::string> said;
      } cases[] = {
         {"errors.level",
          {"***LEVELGEN ERROR*** in " + levels + "/errors.levelgen", "Object had no parameters, ignoring...",
           "Unknown object type \"NoSuchThing\""}},
         {"garbage.level", {}},
         {"huge_numbers.level", {}},
         {"loops.level", {"***LEVELGEN ERROR*** in " + levels + "/loops.levelgen", "script stopped: it ran past"}},
         {"many_words.level", {"Unknown object type \"UnknownThing\""}},
         {"missing_generator.level",
          {"Warning: Could not find script \"no_such_generator\"",
           "Invalid level generator script name \"../../etc/passwd\": not a bare file name"}},
         {"nan_inf.level", {"Invalid arguments in object"}},
         {"no_gametype.level",
          {"Line \"LevelName\" before the GameType line in level \"" + levels + "/no_gametype.level\" ignored",
           "First line of level is missing GameType in level \"" + levels + "/no_gametype.level\"",
           "Spawn for team 0, which no Team line before it defines",
           "Duplicate GameType is not allowed",
           "Unknown object type \"NoSuchThing\""}},
         {"truncated.level",
          {"Invalid arguments in object \"GoalZone\"", "Invalid arguments in object \"TextItem\"",
           "Improperly formed GridSize parameter"}},
         {"a_good.level", {}},
         {"z_good.level", {}},
      };
      for(const Case &c : cases) {
         SCOPED_TRACE(c.file);
         S32 index = -1;
         for(S32 i = 0; i < server.getLevelCount(); i++)
            if(server.getLevelFileNameFromIndex(i) == c.file)
               index = i;
         ASSERT_GE(index, 0);
         LogLines log(AnyKind);
         LogLines faults(Wexor::LogError | Wexor::LogLevelError | Wexor::LogWarning | Wexor::LuaLevelGenerator);
         server.cycleLevel(index);
         ASSERT_NE(server.getGameType(), nullptr) << "every level gets a game type";
         for(const std::string &part : c.said)
            EXPECT_TRUE(logged(log, part)) << part << "\n" << allOf(log);
         if(std::string(c.file).find("good") != std::string::npos) {
            EXPECT_TRUE(faults.lines.empty()) << allOf(faults);
         }

         // Two seconds of play: the player spawns, flies and shoots; the clock stays sound.
         for(int i = 0; i < 200; i++, tick++)
            games.tickAll(10);
         std::string box;
         for(const auto &shown : player->services.boxes)
            for(const std::string &line : shown.lines)
               box += line + " | ";
         ASSERT_NE(player->connection(), nullptr) << "the player was thrown out: " << box;
         EXPECT_TRUE(player->connection()->isEstablished()) << "the player was thrown out: " << box;
         auto *gameType = dynamic_cast<GameType *>(server.getGameType());
         ASSERT_NE(gameType, nullptr);
         EXPECT_EQ(server.getCurrentLevelFileName(), c.file);
      }
   }
   ScriptHost::uninstall();
}
