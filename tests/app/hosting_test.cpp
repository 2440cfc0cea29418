// Hosting inside a client's process without levels: the error screen with its title and numbered
// lines, the loading list hidden, and no server game left.
#include "app/GameMain.h"
#include "app/Hosting.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ScreenNavigator.h"
#include "multiplayer/ServerGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

struct RecordingNavigator : ScreenNavigator {
   std::string title;
   std::vector<std::string> lines;
   std::vector<bool> progressShown;
   void showMessageBox(const std::string &t, const std::string &, const std::vector<std::string> &l) override
   {
      title = t;
      lines = l;
   }
   void setHostingProgressShown(bool shown) override { progressShown.push_back(shown); }
};

}  // namespace

TEST(HostingWithoutLevels, ClientShowsTheErrorScreenAndKeepsRunning)
{
   struct Case {
      std::string levelDir;
      std::string lastLine;
   } cases[] = {
      {"", "<<Unresolvable>>"},
      {"/some/levels", "/some/levels"},
   };
   for(const Case &c : cases) {
      RecordingNavigator services;
      GameSettings settings;
      // A port of its own: the default port belongs to the tests of the plain command line.
      ASSERT_TRUE(settings.parseCmdLineParams({"-hostaddr", "IP:127.0.0.1:0"}).ok);
      settings.getFolderManager()->levelDir = c.levelDir;
      gClientGame1 = new ClientGame(Address(), &settings);
      gClientGame1->setNavigator(&services);
      gClientGame = gClientGame1;

      initHosting(&settings, {}, true, false);

      EXPECT_EQ(gServerGame, nullptr);
      EXPECT_EQ(services.title, "HOUSTON, WE HAVE A PROBLEM");
      const std::vector<std::string> expected = {
         "No levels were loaded.  Cannot host a game.",
         "",
         "Check the LevelDir parameter in your INI file,",
         "or your command-line parameters to make sure",
         "you have correctly specified a folder containing",
         "valid level files.",
         "",
         "Trying to load levels from folder:",
         c.lastLine,
      };
      EXPECT_EQ(services.lines, expected);
      EXPECT_EQ(services.progressShown, std::vector<bool>{false});  // the loading list is hidden

      delete gClientGame1;
      gClientGame1 = gClientGame = nullptr;
   }
}
