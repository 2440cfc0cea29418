// A server game hosting real level files from a temporary folder with the real game type, and
// clients over UDP on 127.0.0.1. The levels lie in DIR/levels, the server's level folder; with a
// root data folder DIR is also the server's root data folder (sibling folders of the levels can
// then be named by name). The settings file of the test is DIR/plaxor.ini
// while the fixture lives.
#pragma once

#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/IniFile.h"
#include "gametypes/GameType.h"

#include <sys/stat.h>

#include <utility>

namespace TestSupport {

struct HostedLevels {
   using Levels = std::vector<std::pair<std::string, std::string>>;  ///< file name, text

   /// The two levels most tests host.
   static Levels twoLevels()
   {
      return {{"a.level", "GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nSpawn 0 1 1\n"},
              {"b.level", "GameType 10 8\nLevelName Beta\nTeam Red 1 0 0\nSpawn 0 2 2\n"}};
   }

   explicit HostedLevels(const std::vector<std::string> &commandLine = {}, const Levels &levels = twoLevels(),
                         bool rootDataFolder = false)
   {
      mOldIniPath = Orv::settingsIniFile.getPath();
      Orv::settingsIniFile.setPath(dir.file("plaxor.ini"));
      // An empty working folder of its own: level folder names are looked up there first, and the
      // build folder (the tests' usual working folder) holds the game's own levels.
      if(!getcwd(mOldWorkingFolder, sizeof mOldWorkingFolder) || chdir(mWorkingFolder.path().c_str()) != 0)
         ADD_FAILURE() << "cannot work in " << mWorkingFolder.path();
      mkdir(dir.file("levels").c_str(), 0755);
      std::vector<std::string> names;
      for(const auto &level : levels) {
         write(level.first, level.second);
         names.push_back(level.first);
      }
      std::vector<std::string> words = commandLine;
      words.push_back("-leveldir");
      words.push_back(dir.file("levels"));
      games.reset(new HostedGames(words));
      if(rootDataFolder)
         games->settings.getFolderManager()->rootDataDir = dir.path();
      Orv::ServerGame &server = *games->server;
      server.setLevelList(names);
      server.setHostingModePhase(Orv::ServerGame::LoadingLevels);
      while(server.getHostingModePhase() == Orv::ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      EXPECT_TRUE(server.startHosting());
   }
   ~HostedLevels()
   {
      games.reset();
      Orv::settingsIniFile.clear();
      Orv::settingsIniFile.setPath(mOldIniPath);
      if(mOldWorkingFolder[0] && chdir(mOldWorkingFolder) != 0)
         ADD_FAILURE() << "cannot return to " << mOldWorkingFolder;
   }

   /// Writes a file into the levels folder (or, with a folder part, below DIR).
   void write(const std::string &name, const std::string &text, const std::string &folder = "levels")
   {
      FILE *f = fopen(dir.file(folder + "/" + name).c_str(), "wb");
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
   }
   TestClient *join(const std::string &name)
   {
      TestClient *client = games->addClient(name);
      EXPECT_TRUE(games->join(client));
      return client;
   }
   bool sees(TestClient *client, const std::string &text, int ticks = 1000)
   {
      return games->pump([&] { return client->services.hasMessage(text); }, ticks);
   }
   Orv::GameType *clientGameType(TestClient *client) { return Orv::getGameType(client->game.get()); }
   Orv::GameConnection *server(TestClient *client) { return games->serverConnectionOf(client); }

   TempDir dir;
   std::unique_ptr<HostedGames> games;

private:
   std::string mOldIniPath;
   char mOldWorkingFolder[4096] = "";
   TempDir mWorkingFolder;
};

}  // namespace TestSupport
