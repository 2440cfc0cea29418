// The one-shot commands that the program installs into the settings holder's command table: each
// runs from the real command line, says what it did and ends the program with code 0 before any
// game starts.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using TestSupport::ChildResult;
using TestSupport::TempDir;

// getres and sendres check their words before they connect: each bad word is named and the program
// ends with code 1 before any game starts (no server is needed for these).
TEST(CommandHandlers, ResourceTransferRefusesBadWords)
{
   struct Case {
      std::vector<std::string> words;
      std::string output;
   } cases[] = {
      {{"-getres", "IP:127.0.0.1:99999", "pw", "name", "LEVEL"},
       "Invalid address: Use format IP:nnn.nnn.nnn.nnn:port\n"},
      {{"-sendres", "IP:Any:28000", "pw", "name", "LEVEL"}, "Invalid address: Use format IP:nnn.nnn.nnn.nnn:port\n"},
      {{"-sendres", "IP:127.0.0.1:1", "pw", "name", "map"},
       "Invalid resource type: Please sepecify BOT, LEVEL, or LEVELGEN\n"},
      {{"-getres", "IP:127.0.0.1:1", "pw", "name.level", "levels"},
       "Invalid resource type: Please sepecify BOT, LEVEL, or LEVELGEN\n"},
      {{"-getres", "IP:127.0.0.1:1", "pw", "../x.level", "LEVEL"}, "Invalid resource name ../x.level"},
      {{"-getres", "IP:127.0.0.1:1", "pw", "", "LEVEL"}, "Invalid resource name "},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.words[0] + " " + c.words[1] + " " + c.words[3] + " " + c.words[4]);
      TempDir dir;
      std::vector<std::string> args = c.words;
      args.insert(args.end(), {"-rootdatadir", dir.path()});
      ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), args, dir.path());
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
      // The settings file is read and written back before the command runs; no game starts.
      EXPECT_EQ(r.out.find("Cannot host a game"), std::string::npos) << r.out;
   }
}

// "rules" prints the whole listing (the weapons, then every game type of this build with its
// events) and ends with code 0; the listing is kept whole in a golden file.
TEST(CommandHandlers, RulesListing)
{
   std::ifstream file(PLAXOR_SOURCE_DIR "/tests/gametypes/data/rules_listing.txt");
   ASSERT_TRUE(file);
   std::stringstream golden;
   golden << file.rdbuf();
   TempDir dir;
   ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), {"-rules", "-rootdatadir", dir.path()}, dir.path());
   EXPECT_EQ(r.exitCode, 0);
   ASSERT_GE(r.out.size(), golden.str().size());
   EXPECT_EQ(r.out.substr(r.out.size() - golden.str().size()), golden.str()) << r.out;
   EXPECT_EQ(r.out.find("Cannot host a game"), std::string::npos) << r.out;
}
