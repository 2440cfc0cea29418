// The game's robots sit beside the program: copied into the build folder, and installed with the
// program's "robots" component; the robots folder is found there.
#include "support/ChildProcess.h"

#include "core/FolderManager.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;

namespace {

// Looks up one entry of the build's CMake cache, whose lines read KEY:TYPE=VALUE. Matching the key
// with its colon at position 0 keeps a longer key with the same start from answering, and the
// value is all that follows the first equals sign. A missing file or key gives an empty string,
// which the caller has to test for.
std::string cacheValue(const std::string &key)
{
   std::ifstream cache(std::string(PLAXOR_BINARY_DIR) + "/CMakeCache.txt");
   std::string line;
   while(std::getline(cache, line))
      if(line.rfind(key + ":", 0) == 0)
         return line.substr(line.find('=') + 1);
   return std::string();
}

const std::string SourceRobot = std::string(PLAXOR_SOURCE_DIR) + "/data/robots/s_bot.bot";

}  // namespace

TEST(DefaultRobot, TheBuildFolderHoldsItBesideTheProgram)
{
   EXPECT_EQ(TestSupport::readFile(std::string(PLAXOR_BINARY_DIR) + "/robots/s_bot.bot"),
             TestSupport::readFile(SourceRobot));
   EXPECT_EQ(findGameRobotsFolder(PLAXOR_BINARY_DIR), std::string(PLAXOR_BINARY_DIR) + "/robots");
}

TEST(DefaultRobot, InstalledBesideTheProgram)
{
   std::string folder = cacheValue("PLAXOR_INSTALL_DIR");
   ASSERT_FALSE(folder.empty());
   TestSupport::TempDir prefix;
   // The single quotes keep a path with spaces as one shell word, and the temporary prefix keeps
   // the install out of the real system folders.
   std::string command = "cmake --install '" + std::string(PLAXOR_BINARY_DIR) + "' --prefix '" + prefix.path() +
      "' --component robots > /dev/null";
   ASSERT_EQ(std::system(command.c_str()), 0);
   std::string programFolder = prefix.path() + "/" + folder;
   EXPECT_EQ(TestSupport::readFile(programFolder + "/robots/s_bot.bot"), TestSupport::readFile(SourceRobot));
   EXPECT_EQ(findGameRobotsFolder(programFolder), programFolder + "/robots");
}
