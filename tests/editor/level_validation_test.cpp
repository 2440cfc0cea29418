// The editor's level checks over real level files loaded into the editor: missing team spawns
// (one team, several, skipped by a level generator or a neutral spawn), the Nexus game without
// a Nexus, objects the game type does not use, in the order they are listed, and the lines of
// the question asked before a test game.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/LevelValidation.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

typedef std::vector<std::string> Lines;

// These teams have indexes 0 to 2 in level lines, but the messages count them from 1.
const char *const ThreeTeams = "Team Red 1 0 0\nTeam Green 0 1 0\nTeam Blue 0 0 1\n";

// One level text and the full lists expected from it. The lists are compared as vectors, so order
// matters and an empty list means that nothing may be reported.
struct ValidationCase {
   const char *name;
   std::string level;
   Lines errors;
   Lines warnings;
};

}  // namespace

// Each level is written to the same file and loaded into one shared document, so a row also fails
// if problems of the row before it linger.
TEST(LevelValidation, ProblemsOfLevels)
{
   // The base has three teams and two team flags but no spawn, so rows append only the spawns they
   // need. With Spawn 0 and Spawn 1 added, index 2 is left without one and is reported as team 3.
   const std::string ctf = std::string("CTFGameType 10 5\n") + ThreeTeams + "FlagItem 0 0 0\nFlagItem 1 5 5\n";
   // In the last row only index 1 has a spawn, so team 1 is reported. Its flag and flag spawn
   // together give the single warning that the game type uses no flags, not the ones about team
   // flags.
   const ValidationCase cases[] = {
      {"a team without a spawn", ctf + "Spawn 0 1 1\nSpawn 1 2 2\n", {"ERROR: Need spawn point for team 3"}, {}},
      {"two teams without a spawn", ctf + "Spawn 1 2 2\n", {"ERROR: Need spawn point for teams 1, 3"}, {}},
      {"every team without a spawn", ctf, {"ERROR: Need spawn point for teams 1, 2, 3"}, {}},
      {"a level generator may make the spawns", ctf + "Script labyrinth 9 6\nSpawn 1 2 2\n", {}, {}},
      {"a neutral spawn serves every team", ctf + "Spawn -1 2 2\n", {}, {}},
      {"every team with a spawn", ctf + "Spawn 0 1 1\nSpawn 1 2 2\nSpawn 2 3 3\n", {}, {}},
      {"a Nexus game without a Nexus",
       "NexusGameType 10 1 45 5000\nTeam Red 1 0 0\nSpawn 0 1 1\n",
       {"ERROR: Nexus game must have a Nexus."},
       {}},
      {"a Nexus game with a Nexus",
       "NexusGameType 10 1 45 5000\nTeam Red 1 0 0\nSpawn 0 1 1\nNexusObject -2 -2 2 -2 2 2 -2 2\n",
       {},
       {}},
      {"a Nexus outside a Nexus game",
       "GameType 10 8\nTeam Red 1 0 0\nSpawn 0 1 1\nNexusObject -2 -2 2 -2 2 2 -2 2\n",
       {},
       {"WARNING: Nexus object can only be used in Nexus game."}},
      {"a soccer ball in soccer", "SoccerGameType 8 5\nTeam Red 1 0 0\nSpawn 0 1 1\nSoccerBallItem 0 0\n", {}, {}},
      {"a team flag where flags have no teams",
       "NexusGameType 10 1 45 5000\nTeam Red 1 0 0\nSpawn 0 1 1\nNexusObject -2 -2 2 -2 2 2 -2 2\nFlagItem 0 4 4\n",
       {},
       {"WARNING: This game type does not use team flags."}},
      {"team flag spawns without team flags",
       std::string("CTFGameType 10 5\n") + ThreeTeams + "Spawn -1 0 0\nFlagItem -1 0 0\nFlagSpawn 1 3 3 10\n",
       {},
       {"WARNING: Found team flag spawns but no team flags."}},
      {"everything at once, in order",
       "GameType 10 8\nTeam Red 1 0 0\nTeam Green 0 1 0\nSoccerBallItem 0 0\nNexusObject -2 -2 2 -2 2 2 -2 2\n"
       "FlagItem 0 4 4\nFlagSpawn 1 3 3 10\nSpawn 1 1 1\n",
       {"ERROR: Need spawn point for team 1"},
       {"WARNING: Soccer ball can only be used in soccer game.",
        "WARNING: Nexus object can only be used in Nexus game.", "WARNING: This game type does not use flags."}},
   };

   TempDir dir;
   TestClient client("Editor");
   // The document is given only the bare name "v", so the level folder has to be the one the files
   // are written to.
   client.settings.getFolderManager()->levelDir = dir.path();
   EditorDocument document(client.game.get());
   int told = 0;
   document.setValidateHandler([&told] { told++; });
   for(const ValidationCase &c : cases) {
      SCOPED_TRACE(c.name);
      // The temporary stream closes at the end of this statement, so the file is complete before
      // loadLevel reads it. Binary mode keeps the line ends as written.
      std::ofstream(dir.file("v.level"), std::ios::binary) << c.level;
      document.setLevelFileName("v");
      // Reset just before loading, so that the count covers this load alone: validation must
      // report once per load, also when it finds no problems.
      told = 0;
      // A level that fails to load ends the whole test, as the problem lists would not belong to
      // this row.
      ASSERT_TRUE(document.loadLevel(800));
      EXPECT_EQ(told, 1);
      EXPECT_EQ(document.getLevelProblems().errors, c.errors);
      EXPECT_EQ(document.getLevelProblems().warnings, c.warnings);
   }
}

TEST(LevelValidation, TheTestGameQuestionListsErrorsThenWarnings)
{
   LevelProblems problems;
   problems.errors = {"ERROR: Nexus game must have a Nexus."};
   problems.warnings = {"WARNING: This game type does not use flags."};
   // The flag tells whether the game type is valid. When it is, the errors come first and the
   // warnings follow.
   EXPECT_EQ(LevelValidation::problemLines(problems, true),
             (Lines{"ERROR: Nexus game must have a Nexus.", "WARNING: This game type does not use flags."}));
   // With an invalid game type the question has lines to show even though both problem lists are
   // empty.
   EXPECT_EQ(LevelValidation::problemLines(LevelProblems(), false),
             (Lines{"ERROR: GameType is invalid.", "(Fix in Level Parameters screen [F3])"}));
   EXPECT_STREQ(LevelValidation::ProblemsTitle, "LEVEL HAS PROBLEMS");

   // Without a game type nothing but the missing game type can be told.
   EXPECT_TRUE(LevelValidation::check(nullptr, 3, {}).empty());
   // The numbers passed here are already the ones shown to the user: 2 is printed as team 2,
   // whereas a Spawn line would call that team 1.
   EXPECT_EQ(LevelValidation::missingSpawnError({2}), "ERROR: Need spawn point for team 2");
}
