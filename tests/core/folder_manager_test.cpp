// Data folders from the command line and the lookup order of level files, level generators,
// plug-ins and robots, over real folders.
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "net/Log.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using TestSupport::TempDir;

namespace {

void makeDir(const std::string &path)
{
   mkdir(path.c_str(), 0755);
}

void touch(const std::string &path)
{
   TestSupport::writeFile(path, "x");
}

// Runs the body with the working directory set to the folder.
template <class F> void inDir(const std::string &dir, F body)
{
   char old[4096];
   ASSERT_TRUE(getcwd(old, sizeof(old)));
   ASSERT_EQ(chdir(dir.c_str()), 0);
   body();
   ASSERT_EQ(chdir(old), 0);
}

}  // namespace

TEST(FolderManager, ResolvesFoldersFromTheCommandLine)
{
   struct Case {
      std::vector<std::string> args;
      FolderManager expected;   // level folder left out
      std::string statsBase;
   } cases[] = {
      {{}, FolderManager("", "robots", "sfx", "music", "", "", "screenshots", "scripts", "", "editor_plugins"), "stats"},
      // D has no scripts of its own: the game's are used (none beside this test program).
      {{"-rootdatadir", "D"},
       FolderManager("", "D/robots", "sfx", "D/music", "D", "D", "D/screenshots", "scripts", "D", "D/editor_plugins"),
       "D/stats"},
      {{"-rootdatadir", "D/", "-robotdir", "R", "-sfxdir", "S", "-logdir", "L/", "-inidir", "I", "-musicdir", "M",
        "-screenshotdir", "P", "-scriptsdir", "C", "-plugindir", "G"},
       FolderManager("", "R", "S", "M", "I", "L/", "P", "C", "D/", "G"), "L/stats"},
      {{"-logdir", "L"}, FolderManager("", "robots", "sfx", "music", "", "L", "screenshots", "scripts", "", "editor_plugins"),
       "L/stats"},
      {{"-logdir", "/var/log/plaxor"},
       FolderManager("", "robots", "sfx", "music", "", "/var/log/plaxor", "screenshots", "scripts", "", "editor_plugins"),
       "/var/log/plaxor/stats"},
   };
   for(const Case &c : cases) {
      GameSettings s;
      ASSERT_TRUE(s.parseCmdLineParams(c.args).ok);
      resolveFolders(&s);
      const FolderManager &f = *s.getFolderManager();
      const FolderManager &e = c.expected;
      std::string label = joinWords(c.args, 0);
      EXPECT_EQ(f.robotDir, e.robotDir) << label;
      EXPECT_EQ(f.sfxDir, e.sfxDir) << label;
      EXPECT_EQ(f.musicDir, e.musicDir) << label;
      EXPECT_EQ(f.iniDir, e.iniDir) << label;
      EXPECT_EQ(f.logDir, e.logDir) << label;
      EXPECT_EQ(f.screenshotDir, e.screenshotDir) << label;
      EXPECT_EQ(f.luaDir, e.luaDir) << label;
      EXPECT_EQ(f.rootDataDir, e.rootDataDir) << label;
      EXPECT_EQ(f.pluginDir, e.pluginDir) << label;
      EXPECT_EQ(getStatisticsBaseName(), c.statsBase) << label;
      EXPECT_EQ(getStatisticsBaseName() + ".db", c.statsBase + ".db");
   }
}

TEST(FolderManager, ResolvesTheLevelFolder)
{
   TempDir tmp;
   const std::string root = tmp.file("root");
   makeDir(root);
   makeDir(root + "/levels");
   makeDir(root + "/levels/T");
   makeDir(root + "/T");
   makeDir(root + "/U");
   makeDir(tmp.file("ini"));
   makeDir(tmp.file("ini/sub"));
   makeDir(tmp.file("work"));
   makeDir(tmp.file("work/levels"));
   makeDir(tmp.file("bare"));

   struct Case {
      std::string cwd;
      std::vector<std::string> args;
      std::string iniLevelDir;
      std::string expected;
      std::string iniAfter;
   } cases[] = {
      // leveldir T with rootdatadir: root/levels/T before root/T
      {"bare", {"-rootdatadir", root, "-leveldir", "T"}, "", root + "/levels/T", root + "/levels/T"},
      {"bare", {"-rootdatadir", root, "-leveldir", "U"}, "", root + "/U", root + "/U"},
      // an existing folder is taken as given
      {"bare", {"-rootdatadir", root, "-leveldir", tmp.file("ini")}, "", tmp.file("ini"), tmp.file("ini")},
      // unresolvable leveldir falls back to root/levels (and is marked not found)
      {"bare", {"-rootdatadir", root, "-leveldir", "nothere"}, "", root + "/levels", root + "/levels"},
      {"bare", {"-rootdatadir", root}, "", root + "/levels", root + "/levels"},
      // the settings file's folder, with a sub-folder from the command line
      {"bare", {"-leveldir", "sub"}, tmp.file("ini"), tmp.file("ini/sub"), tmp.file("ini")},
      {"bare", {"-leveldir", "nosub"}, tmp.file("ini"), tmp.file("ini"), tmp.file("ini")},
      {"bare", {}, tmp.file("ini"), tmp.file("ini"), tmp.file("ini")},
      // "levels" in the working folder, else nothing
      {"work", {}, tmp.file("missing"), "levels", tmp.file("missing")},
      {"work", {}, "", "levels", "levels"},
      {"bare", {}, "", "", ""},
   };
   for(const Case &c : cases) {
      inDir(tmp.file(c.cwd), [&] {
         GameSettings s;
         ASSERT_TRUE(s.parseCmdLineParams(c.args).ok);
         resolveFolders(&s);
         s.getIniSettings()->levelDir = c.iniLevelDir;
         s.resolveSettings();
         EXPECT_EQ(s.getFolderManager()->levelDir, c.expected) << joinWords(c.args, 0) << " ini " << c.iniLevelDir;
         EXPECT_EQ(s.getIniSettings()->levelDir, c.iniAfter) << joinWords(c.args, 0);
         const std::string asked = s.getParamString(ParamLevelDir);
         bool found = asked.empty() || asked == "T" || asked == "U" || asked == "sub" || asked == tmp.file("ini");
         EXPECT_EQ(s.getFolderManager()->levelDirNotFound, !found) << joinWords(c.args, 0);
         EXPECT_FALSE(s.getFolderManager()->levelDirIsGames);
      });
   }

   FolderManager f;
   f.rootDataDir = root;
   EXPECT_EQ(f.resolveLevelDir("T"), root + "/levels/T");
   EXPECT_EQ(f.resolveLevelDir("nothere"), "");
   EXPECT_EQ(f.resolveLevelDir(""), "");
   f.rootDataDir = "";
   EXPECT_EQ(f.resolveLevelDir("T"), "");
}

// What a level's Script line may run: a level generator, by its bare name or with its ending.
TEST(FolderManager, LevelGeneratorFileNames)
{
   struct Case {
      const char *name;
      const char *file;
   } cases[] = {
      {"labyrinth", "labyrinth.levelgen"},
      {"maze.levelgen", "maze.levelgen"},
      {"Maze.LEVELGEN", "Maze.LEVELGEN"},
      {"upload_Self.level", ""},
      {"helper.lua", ""},
      {"maze.v2", ""},
      {".levelgen", ""},
      {"", ""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(FolderManager::levelGeneratorFileName(c.name), c.file);
   }
}

TEST(FolderManager, LookupOrder)
{
   TempDir tmp;
   FolderManager f;
   f.levelDir = tmp.file("levels");
   f.luaDir = tmp.file("scripts");
   f.robotDir = tmp.file("robots");
   f.pluginDir = tmp.file("plugins");
   for(const std::string &d : {f.levelDir, f.luaDir, f.robotDir, f.pluginDir})
      makeDir(d);

   // Each step adds one candidate of lower rank: the lookup keeps finding the best one there is.
   struct Step {
      std::string create;
      std::string name;
      std::string expected;
   };
   std::vector<Step> levelGen = {
      {f.luaDir + "/gen.lua", "gen", f.luaDir + "/gen.lua"},
      {f.levelDir + "/gen.lua", "gen", f.levelDir + "/gen.lua"},
      {f.luaDir + "/gen.levelgen", "gen", f.luaDir + "/gen.levelgen"},
      {f.levelDir + "/gen.levelgen", "gen", f.levelDir + "/gen.levelgen"},
   };
   for(const Step &s : levelGen) {
      touch(s.create);
      EXPECT_EQ(f.findLevelGenScript(s.name), s.expected) << s.create;
   }
   // A name with a dot is tried as it is, level folder first.
   EXPECT_EQ(f.findLevelGenScript("gen.lua"), f.levelDir + "/gen.lua");
   unlink((f.levelDir + "/gen.lua").c_str());
   EXPECT_EQ(f.findLevelGenScript("gen.lua"), f.luaDir + "/gen.lua");
   EXPECT_EQ(f.findLevelGenScript("nothing"), "");

   // Only level files are found whatever the case of their extension.
   touch(f.robotDir + "/s_bot.BOT");
   touch(f.pluginDir + "/upper.LUA");
   EXPECT_EQ(f.findBotFile("s_bot"), "");
   EXPECT_EQ(f.findPlugin("upper"), "");
   EXPECT_EQ(f.findPlugin("upper.LUA"), f.pluginDir + "/upper.LUA");
   unlink((f.robotDir + "/s_bot.BOT").c_str());

   touch(f.robotDir + "/s_bot.lua");
   EXPECT_EQ(f.findBotFile("s_bot"), f.robotDir + "/s_bot.lua");
   touch(f.robotDir + "/s_bot.bot");
   EXPECT_EQ(f.findBotFile("s_bot"), f.robotDir + "/s_bot.bot");

   touch(f.pluginDir + "/draw_arcs.lua");
   EXPECT_EQ(f.findPlugin("draw_arcs"), f.pluginDir + "/draw_arcs.lua");
   EXPECT_EQ(f.findPlugin("draw_arcs.lua"), f.pluginDir + "/draw_arcs.lua");

   // Level files: any letter case of the extension.
   touch(f.levelDir + "/C.LEVEL");
   touch(f.levelDir + "/d.level");
   EXPECT_EQ(f.findLevelFile("C"), f.levelDir + "/C.LEVEL");
   EXPECT_EQ(f.findLevelFile("C.LEVEL"), f.levelDir + "/C.LEVEL");
   EXPECT_EQ(f.findLevelFile("d"), f.levelDir + "/d.level");
   EXPECT_EQ(f.findLevelFile("c"), "");   // the name itself keeps its case
   EXPECT_EQ(findLevelFile(f.levelDir, "d"), f.levelDir + "/d.level");

   // An empty folder is the working folder.
   inDir(f.levelDir, [&] { EXPECT_EQ(findLevelFile("", "d"), "d.level"); });
}

TEST(FolderManager, RefusesNamesThatAreNotBare)
{
   TempDir tmp;
   makeDir(tmp.file("levels"));
   makeDir(tmp.file("secret"));
   touch(tmp.file("secret/x.level"));
   touch(tmp.file("top.level"));
   FolderManager f;
   f.levelDir = tmp.file("levels");
   f.robotDir = tmp.file("levels");

   struct Capture : Wexor::LogConsumer {
      std::string text;
      void output(const char *t) override { text += t; }
   } capture;

   for(const std::string &name : {std::string("../secret/x"), std::string("../top.level"), tmp.file("top.level"),
                                  std::string("..\\top"), std::string("c:top"), std::string("..")}) {
      EXPECT_EQ(f.findLevelFile(name), "") << name;
      EXPECT_EQ(f.findBotFile(name), "") << name;
   }
   EXPECT_NE(capture.text.find("Refusing to look up"), std::string::npos);
}

// Without -scriptsdir or -rootdatadir the scripts folder is the first of these that holds the
// game's first helper script: beside the program, "scripts" and "data/scripts" in the working
// folder (the source tree); "scripts" when none does.
TEST(FolderManager, FindsTheDefaultScriptsFolder)
{
   TempDir tmp;
   const std::string program = tmp.file("bin");
   const std::string work = tmp.file("work");
   for(const std::string &d : {program, program + "/scripts", work, work + "/scripts", work + "/data",
                               work + "/data/scripts"})
      makeDir(d);
   inDir(work, [&] {
      EXPECT_EQ(findDefaultScriptsFolder(program), "scripts");   // none holds the helper
      touch(work + "/data/scripts/lua_helper_functions.lua");
      EXPECT_EQ(findDefaultScriptsFolder(program), "data/scripts");
      touch(work + "/scripts/lua_helper_functions.lua");
      EXPECT_EQ(findDefaultScriptsFolder(program), "scripts");
      touch(program + "/scripts/lua_helper_functions.lua");
      EXPECT_EQ(findDefaultScriptsFolder(program), program + "/scripts");
      EXPECT_EQ(findDefaultScriptsFolder(""), "scripts");
   });
}

// The game's own robots are the first of these that holds the game's default robot: beside the
// program, "data/robots" in the working folder (the source tree); none when neither does. A robot
// is looked for in the operator's robot folder first, then among the game's own.
TEST(FolderManager, FindsTheGamesOwnRobotsAfterTheOperators)
{
   TempDir tmp;
   const std::string program = tmp.file("bin");
   const std::string work = tmp.file("work");
   for(const std::string &d : {program, program + "/robots", work, work + "/robots", work + "/data",
                               work + "/data/robots"})
      makeDir(d);
   inDir(work, [&] {
      EXPECT_EQ(findGameRobotsFolder(program), "");   // none holds the default robot
      touch(work + "/robots/s_bot.bot");
      EXPECT_EQ(findGameRobotsFolder(program), "") << "the working folder's robots are the operator's";
      touch(work + "/data/robots/s_bot.bot");
      EXPECT_EQ(findGameRobotsFolder(program), "data/robots");
      touch(program + "/robots/s_bot.bot");
      EXPECT_EQ(findGameRobotsFolder(program), program + "/robots");
   });

   FolderManager f;
   f.robotDir = work + "/robots";
   f.gameRobotDir = program + "/robots";
   touch(program + "/robots/theirs.bot");
   EXPECT_EQ(f.findBotFile("s_bot"), work + "/robots/s_bot.bot");
   EXPECT_EQ(f.findBotFile("theirs"), program + "/robots/theirs.bot");
   EXPECT_EQ(f.findBotFile("nobody"), "");

   // Editor plug-ins likewise: the player's folder first, then the game's own.
   f.pluginDir = work + "/editor_plugins";
   f.gamePluginDir = program + "/editor_plugins";
   makeDir(f.pluginDir);
   makeDir(f.gamePluginDir);
   touch(program + "/editor_plugins/draw_arcs.lua");
   EXPECT_EQ(f.findPlugin("draw_arcs"), program + "/editor_plugins/draw_arcs.lua");
   touch(work + "/editor_plugins/draw_arcs.lua");
   EXPECT_EQ(f.findPlugin("draw_arcs"), work + "/editor_plugins/draw_arcs.lua");
   EXPECT_EQ(f.findPlugin("nothing"), "");
}

// Levels received go to the operator's level folder, never to the game's own: then to "levels" in
// the root data folder or the working folder, where the level lookups find them too.
TEST(FolderManager, ReceivedLevelsNeverGoToTheGamesOwnFolder)
{
   struct Case {
      const char *levelDir;
      bool games;
      const char *root;
      const char *written;
   } cases[] = {
      {"L", false, "", "L"},        {"G", true, "", "levels"}, {"G", true, "D", "D/levels"},
      {"", false, "D", "D/levels"}, {"", false, "", "levels"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.levelDir) + " " + c.root);
      FolderManager f;
      f.levelDir = c.levelDir;
      f.levelDirIsGames = c.games;
      f.rootDataDir = c.root;
      EXPECT_EQ(f.getLevelWriteDir(), c.written);
   }

   TempDir tmp;
   makeDir(tmp.file("game"));
   makeDir(tmp.file("levels"));
   touch(tmp.file("game/bundled.level"));
   touch(tmp.file("levels/fetched.level"));
   inDir(tmp.path(), [&] {
      FolderManager f;
      f.levelDir = tmp.file("game");
      f.levelDirIsGames = true;
      EXPECT_EQ(f.findLevelFile("bundled"), tmp.file("game/bundled.level"));
      EXPECT_EQ(f.findLevelFile("fetched"), "levels/fetched.level");
      f.levelDirIsGames = false;
      EXPECT_EQ(f.findLevelFile("fetched"), "");
   });
}

TEST(FolderManager, FindsTheGamesOwnSoundsAndMusic)
{
   // The source tree's data/sfx and data/music when nothing names the folders and the working
   // folder has none of its own; a root data folder names the music folder only.
   TempDir tmp;
   makeDir(tmp.file("src"));
   makeDir(tmp.file("src/data"));
   makeDir(tmp.file("src/data/sfx"));
   makeDir(tmp.file("src/data/music"));
   makeDir(tmp.file("own"));
   makeDir(tmp.file("own/sfx"));
   makeDir(tmp.file("own/music"));
   makeDir(tmp.file("own/data"));
   makeDir(tmp.file("own/data/sfx"));
   makeDir(tmp.file("bare"));
   struct Case {
      std::string cwd;
      std::vector<std::string> args;
      std::string sfx;
      std::string music;
   } cases[] = {
      {"src", {}, "data/sfx", "data/music"},
      {"src", {"-rootdatadir", "D"}, "data/sfx", "D/music"},
      {"src", {"-sfxdir", "S", "-musicdir", "M"}, "S", "M"},
      {"own", {}, "sfx", "music"},
      {"bare", {}, "sfx", "music"},
   };
   for(const Case &c : cases) {
      inDir(tmp.file(c.cwd), [&] {
         GameSettings s;
         ASSERT_TRUE(s.parseCmdLineParams(c.args).ok);
         resolveFolders(&s);
         EXPECT_EQ(s.getFolderManager()->sfxDir, c.sfx) << c.cwd << " " << joinWords(c.args, 0);
         EXPECT_EQ(s.getFolderManager()->musicDir, c.music) << c.cwd << " " << joinWords(c.args, 0);
      });
   }
}
