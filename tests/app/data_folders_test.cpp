// Where the program finds the game's own levels when no option names their folder:
// beside the program (the build fills build/levels, an install puts levels/ beside the installed
// program) or in data/ of the source tree; a folder of the working folder comes first, and a root
// data folder keeps everything under it.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include "core/FolderManager.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using namespace TestSupport;

namespace {

std::string binaryDir()
{
   if(const char *dir = std::getenv("PLAXOR_BINARY_DIR"))
      return dir;
   return PLAXOR_BINARY_DIR;
}

std::vector<std::string> filesOf(const std::string &folder)
{
   std::vector<std::string> names;
   if(DIR *dir = opendir(folder.c_str())) {
      while(dirent *entry = readdir(dir))
         if(entry->d_name[0] != '.')
            names.push_back(entry->d_name);
      closedir(dir);
   }
   std::sort(names.begin(), names.end());
   return names;
}

// A value of the build's cache, or "".
std::string cacheValue(const std::string &key)
{
   std::ifstream cache(binaryDir() + "/CMakeCache.txt");
   std::string line;
   while(std::getline(cache, line))
      if(line.rfind(key + ":", 0) == 0)
         return line.substr(line.find('=') + 1);
   return std::string();
}

/// Runs the body with the working folder changed to the folder.
void inFolder(const std::string &folder, const std::function<void()> &body)
{
   char old[4096];
   ASSERT_NE(getcwd(old, sizeof old), nullptr);
   ASSERT_EQ(chdir(folder.c_str()), 0);
   body();
   ASSERT_EQ(chdir(old), 0);
}

/// The level folder of a dedicated server started in the folder with these arguments.
std::string hostedLevelFolder(const std::string &program, const std::string &cwd, std::vector<std::string> args)
{
   TempDir scratch;
   LoopbackUdpPort master;
   args.insert(args.end(), {"-dedicated", "-inidir", scratch.path(), "-logdir", scratch.path(), "-hostaddr",
                            "IP:127.0.0.1:0", "-master", master.address()});
   Child server(program, args, cwd);
   std::smatch match;
   std::string out;
   bool listening = server.waitUntil([&] {
      out = server.currentOut();
      return std::regex_search(out, match, std::regex("hosting levels from folder ([^\n]*)\n"));
   });
   server.signal(SIGTERM);
   server.wait();
   return listening ? std::string(match[1]) : "(no server: " + out + ")";
}

const std::string SourceLevels = std::string(PLAXOR_SOURCE_DIR) + "/data/levels";

}  // namespace

TEST(DataFolders, TheBuildFolderHoldsTheLevelsBesideTheProgram)
{
   std::vector<std::string> shipped = filesOf(SourceLevels);
   ASSERT_FALSE(shipped.empty());
   EXPECT_EQ(filesOf(binaryDir() + "/levels"), shipped);
   for(const std::string &name : shipped)
      EXPECT_EQ(readFile(binaryDir() + "/levels/" + name), readFile(SourceLevels + "/" + name)) << name;
}

TEST(DataFolders, TheDefaultFolderIsTheFirstThatExists)
{
   enum Where { None, WorkingFolder, BesideProgram, SourceData };
   struct Case {
      bool working, beside, data;
      Where expected;
   } cases[] = {
      {false, false, false, None},          {false, false, true, SourceData},
      {false, true, true, BesideProgram},   {true, true, true, WorkingFolder},
      {true, false, false, WorkingFolder},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.working) + std::to_string(c.beside) + std::to_string(c.data));
      TempDir work, program;
      if(c.working)
         mkdir(work.file("levels").c_str(), 0755);
      if(c.beside)
         mkdir(program.file("levels").c_str(), 0755);
      if(c.data) {
         mkdir(work.file("data").c_str(), 0755);
         mkdir(work.file("data/levels").c_str(), 0755);
      }
      const std::string expected[] = {"", "levels", program.file("levels"), "data/levels"};
      inFolder(work.path(), [&] { EXPECT_EQ(findDefaultDataFolder(program.path(), "levels"), expected[c.expected]); });
   }
}

// The real program, started from the source tree, the build folder and an installed copy, hosts
// the game's levels without being told where they are; a root data folder or an own levels
// folder in the working folder wins.
TEST(DataFolders, TheProgramFindsTheGamesLevelsFromEveryTree)
{
   EXPECT_EQ(hostedLevelFolder(plaxorExecutable(), PLAXOR_SOURCE_DIR, {}), binaryDir() + "/levels");
   EXPECT_EQ(hostedLevelFolder(plaxorExecutable(), binaryDir(), {}), "levels");

   const std::string folder = cacheValue("PLAXOR_INSTALL_DIR");
   ASSERT_FALSE(folder.empty());
   TempDir prefix, elsewhere;
   for(const char *component : {"program", "levels", "scripts"}) {
      std::string command = "cmake --install '" + binaryDir() + "' --prefix '" + prefix.path() + "' --component " +
                            component + " > /dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << component;
   }
   const std::string installed = prefix.path() + "/" + folder;
   EXPECT_EQ(filesOf(installed + "/levels"), filesOf(SourceLevels));
   EXPECT_EQ(hostedLevelFolder(installed + "/plaxor", elsewhere.path(), {}), installed + "/levels");

   // The operator's own folders come first.
   TempDir own;
   mkdir(own.file("levels").c_str(), 0755);
   writeFile(own.file("levels/mine.level"), "GameType 8 8\nLevelName Mine\n");
   EXPECT_EQ(hostedLevelFolder(installed + "/plaxor", own.path(), {}), "levels");
   EXPECT_EQ(hostedLevelFolder(installed + "/plaxor", elsewhere.path(), {"-rootdatadir", own.path()}),
             own.file("levels"));
}
