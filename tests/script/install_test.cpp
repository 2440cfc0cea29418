// The helper scripts sit beside the program: copied into the build folder, and installed with
// the program's "scripts" component; the program's lookup finds them there.
#include "ScriptTestSupport.h"

#include "core/FolderManager.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

// A value of the build's cache, or "".
std::string cacheValue(const std::string &key)
{
   std::ifstream cache(std::string(PLAXOR_BINARY_DIR) + "/CMakeCache.txt");
   std::string line;
   while(std::getline(cache, line))
      if(line.rfind(key + ":", 0) == 0)
         return line.substr(line.find('=') + 1);
   return std::string();
}

const char *const HelperNames[] = {"lua_helper_functions.lua", "levelgen_helper_functions.lua",
                                   "robot_helper_functions.lua"};

}  // namespace

TEST(HelperScripts, TheBuildFolderHoldsThemBesideTheProgram)
{
   for(const char *name : HelperNames) {
      SCOPED_TRACE(name);
      std::string built = std::string(PLAXOR_BINARY_DIR) + "/scripts/" + name;
      EXPECT_EQ(TestSupport::readFile(built), TestSupport::readFile(helperScriptsFolder() + "/" + name));
   }
   EXPECT_EQ(findDefaultScriptsFolder(PLAXOR_BINARY_DIR), std::string(PLAXOR_BINARY_DIR) + "/scripts");
}

TEST(HelperScripts, InstalledBesideTheProgram)
{
   std::string folder = cacheValue("PLAXOR_INSTALL_DIR");
   ASSERT_FALSE(folder.empty());
   TestSupport::TempDir prefix;
   std::string command = "cmake --install '" + std::string(PLAXOR_BINARY_DIR) + "' --prefix '" + prefix.path() +
                         "' --component scripts > /dev/null";
   ASSERT_EQ(std::system(command.c_str()), 0);
   std::string programFolder = prefix.path() + "/" + folder;
   for(const char *name : HelperNames) {
      SCOPED_TRACE(name);
      EXPECT_EQ(TestSupport::readFile(programFolder + "/scripts/" + name),
                TestSupport::readFile(helperScriptsFolder() + "/" + name));
   }
   EXPECT_EQ(findDefaultScriptsFolder(programFolder), programFolder + "/scripts");

   // An interpreter made with that folder starts.
   TestHost host(programFolder + "/scripts");
   EXPECT_TRUE(host.start()) << host.lastReport();
}
