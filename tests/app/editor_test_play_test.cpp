// Test play from the level editor with the program's own shell: the editor saves editor.tmp,
// the shell hosts it as a test game of this process on 127.0.0.1 (no master), the client joins
// with the game's own team list, and leaving the game brings the editor back with its own teams
// and game type, editor.tmp deleted and the unsaved mark as it was. Also: a port that is taken
// (no test game, the editor says why), and the screens going away in the middle of a test game.
#include "app/ClientShell.h"
#include "app/GameMain.h"
#include "app/Hosting.h"
#include "app/MainLoop.h"
#include "client/screen/UIManager.h"
#include "client/screen/YesNoUserInterface.h"
#include "core/FolderManager.h"
#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/LanListener.h"
#include "core/ObjectTypes.h"
#include "editor/EditorUserInterface.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/ServerGame.h"
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <unistd.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::TempDir;

namespace {

bool exists(const std::string &path)
{
   return access(path.c_str(), F_OK) == 0;
}

/// What a LAN query of the test server answered.
struct QueryListener : LanListener {
   std::vector<U32> tokens;
   bool answered = false, testServer = false;
   void gotPingResponse(const Address &, const Nonce &, U32 token) override { tokens.push_back(token); }
   void gotQueryResponse(const Address &, const Nonce &, const std::string &, const std::string &, U32, U32, U32, bool,
                         bool test, bool) override
   {
      answered = true;
      testServer = test;
   }
};

class EditorTestPlay : public ::testing::Test {
protected:
   explicit EditorTestPlay(const std::string &hostAddress = "IP:Any:0")
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      settings = new GameSettings;
      // A master on this machine that nobody answers for.
      static TestSupport::LoopbackUdpPort master;
      EXPECT_TRUE(settings->parseCmdLineParams({"-hostaddr", hostAddress, "-master", master.address()}).ok);
      settings->resolveSettings();
      settings->getFolderManager()->levelDir = dir.path();
      settings->setPlayerName("Maker", true);
      gClientGame1 = gClientGame = new ClientGame(Address(IPProtocol, Address::Localhost, 0), settings);
      gClientGame1->getClientId()->generate();
      gClientGame1->getNetInterface()->setTimeSource([this] { return now; });
      getClientShell().attach(gClientGame1);
      manager = &getClientShell().getScreens()->getUIManager();
      manager->setDisplayModeApplier([] {});
      getClientShell().getScreens()->getMainMenu()->activate(true);

      std::ofstream(dir.file("castle.level"))
         << "GameType 10 8\nLevelName Castle\nTeam Red 1 0 0\nTeam Green 0 1 0\nSpawn 0 1 1\nSpawn 1 -1 -1\n"
            "BarrierMaker 40 0 0 2 0\n";
      editor = dynamic_cast<EditorUserInterface *>(manager->getScreenById(ScreenId::EditorScreen));
      editor->setLevelFileName("castle");
      editor->activate(true);
   }
   ~EditorTestPlay() override
   {
      // As the program ends: screens, then the client game, then the server game.
      getClientShell().attach(nullptr);
      getClientShell().destroyScreens();
      delete gClientGame1;
      gClientGame1 = gClientGame = nullptr;
      delete gServerGame;
      gServerGame = nullptr;
      delete settings;
      settingsIniFile.setPath("");
   }

   /// One pass of the program's loop as far as the games go (the hosting upkeep, then a tick).
   void pass()
   {
      if(gServerGame && gServerGame->getHostingModePhase() == ServerGame::LoadingLevels)
         gServerGame->loadNextLevelInfo();
      else if(gServerGame && gServerGame->getHostingModePhase() == ServerGame::DoneLoadingLevels)
         finishHostingStartup();
      if(gServerGame && gServerGame->getNetInterface())
         gServerGame->getNetInterface()->setTimeSource([this] { return now; });
      now += 10;
      tickGames(10);
      usleep(500);
   }
   bool pump(const std::function<bool()> &done, int passes = 3000)
   {
      for(int i = 0; i < passes && !done(); i++)
         pass();
      return done();
   }
   bool inGame() const
   {
      return UserInterface::current && UserInterface::current->getScreenId() == ScreenId::GameScreen;
   }
   bool shipInGame() const
   {
      GameConnection *connection = gClientGame1->getConnectionToServer();
      return inGame() && connection && connection->getControlObject();
   }

   TempDir dir;
   GameSettings *settings = nullptr;
   UIManager *manager = nullptr;
   EditorUserInterface *editor = nullptr;
   U32 now = 0;
};

}  // namespace

TEST_F(EditorTestPlay, TheLevelIsPlayedOnThisMachineOnlyAndTheEditorComesBackAsItWas)
{
   EditorDocument &document = editor->getDocument();
   ClientGame *game = gClientGame1;
   TeamList *editorTeams = game->getActiveTeamList();
   GameRules *editorRules = game->getGameType();
   ASSERT_EQ(game->getTeamCount(), 2);
   // An unsaved change: test play must not count as a save.
   document.insertDockItem(ShipSpawnType, Point(500, 500));
   ASSERT_TRUE(document.needToSave());
   const std::string levelBefore = document.levelText();

   editor->testLevel();
   ASSERT_TRUE(editor->isTesting()) << editor->getMessages().saveMessage;
   ASSERT_NE(gServerGame, nullptr);
   EXPECT_TRUE(gServerGame->isTestServer());
   EXPECT_FALSE(gServerGame->isReadyToConnectToMaster());
   const Address bound = gServerGame->getNetInterface()->getBoundAddress();
   EXPECT_TRUE(bound.sameHostAs(Address(IPProtocol, Address::Localhost, 0))) << bound.toString();
   EXPECT_TRUE(exists(dir.file("editor.tmp")));
   {
      std::ifstream in(dir.file("editor.tmp"));
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, levelBefore);
   }

   ASSERT_TRUE(pump([&] { return shipInGame(); })) << "no ship in the test game";
   EXPECT_TRUE(exists(dir.file("editor.tmp")));
   // The game plays with its own team list, filled by the test game.
   EXPECT_NE(game->getActiveTeamList(), editorTeams);
   EXPECT_EQ(game->getTeamCount(), 2);
   EXPECT_NE(game->getGameType(), editorRules);
   EXPECT_EQ(gServerGame->getConnectionToMaster(), nullptr);

   // A LAN query of the test server shows it as a test game.
   QueryListener browserHeard;
   GameSettings browserSettings;
   ClientGame browser(Address(IPProtocol, Address::Localhost, 0), &browserSettings);
   browser.setLanListener(&browserHeard);
   browser.getNetInterface()->setTimeSource([this] { return now; });
   Nonce nonce;
   nonce.generate();
   browser.getNetInterface()->sendPing(bound, nonce);
   ASSERT_TRUE(pump([&] {
      browser.idle(10);
      return !browserHeard.tokens.empty();
   }));
   browser.getNetInterface()->sendQuery(bound, nonce, browserHeard.tokens[0]);
   ASSERT_TRUE(pump([&] {
      browser.idle(10);
      return browserHeard.answered;
   }));
   EXPECT_TRUE(browserHeard.testServer);

   // The game menu's way out: RETURN TO EDITOR.
   game->closeConnectionToGameServer();
   manager->getHostingControl()->deleteHostedGame();
   ASSERT_TRUE(pump([&] { return UserInterface::current == editor; }));
   EXPECT_FALSE(editor->isTesting());
   EXPECT_FALSE(exists(dir.file("editor.tmp")));
   EXPECT_TRUE(document.needToSave());
   EXPECT_EQ(document.getLevelFileName(), "castle.level");
   EXPECT_EQ(game->getActiveTeamList(), editorTeams);
   EXPECT_EQ(game->getGameType(), editorRules);
   EXPECT_EQ(document.levelText(), levelBefore);
}

namespace {

/// The port the test server is told to use is held by another socket.
class EditorTestPlayPortTaken : public EditorTestPlay {
protected:
   EditorTestPlayPortTaken() : EditorTestPlay("IP:Any:" + std::to_string(taken().port())) {}
   static TestSupport::LoopbackUdpPort &taken()
   {
      static TestSupport::LoopbackUdpPort port;
      return port;
   }
};

}  // namespace

TEST_F(EditorTestPlayPortTaken, NoTestGameAndTheEditorSaysWhy)
{
   EditorDocument &document = editor->getDocument();
   TeamList *editorTeams = gClientGame1->getActiveTeamList();
   GameRules *editorRules = gClientGame1->getGameType();
   editor->testLevel();
   EXPECT_EQ(UserInterface::current, editor);
   EXPECT_FALSE(editor->isTesting());
   EXPECT_EQ(gServerGame, nullptr);
   const std::string &message = editor->getMessages().saveMessage;
   EXPECT_EQ(message.rfind("Could not start the test game: Could not listen on ", 0), 0u) << message;
   EXPECT_EQ(editor->getMessages().saveMessageColor, Colors::red);
   EXPECT_FALSE(exists(dir.file("editor.tmp")));
   EXPECT_FALSE(document.needToSave());
   EXPECT_EQ(gClientGame1->getActiveTeamList(), editorTeams);
   EXPECT_EQ(gClientGame1->getGameType(), editorRules);
   // Editing goes on.
   pass();
   document.insertDockItem(ShipSpawnType, Point(0, 0));
   EXPECT_TRUE(document.needToSave());
}

TEST_F(EditorTestPlay, TheScreensGoInTheMiddleOfATestGame)
{
   editor->testLevel();
   ASSERT_TRUE(editor->isTesting());
   ASSERT_TRUE(pump([&] { return shipInGame(); }));
   TeamList *playing = gClientGame1->getActiveTeamList();

   // As when the program quits during the test game: the screens go first.
   getClientShell().attach(nullptr);
   getClientShell().destroyScreens();
   EXPECT_FALSE(exists(dir.file("editor.tmp")));
   EXPECT_EQ(gClientGame1->getActiveTeamList(), playing);
   EXPECT_EQ(gClientGame1->getTeamCount(), 2);
   // The games carry on without screens until they go.
   for(int i = 0; i < 20; i++) {
      now += 10;
      gClientGame1->idle(10);
      gServerGame->idle(10);
   }
}

TEST_F(EditorTestPlay, TheScreensGoWhileTheTestGameStillLoads)
{
   editor->testLevel();
   ASSERT_TRUE(editor->isTesting());
   GameRules *editorRules = gClientGame1->getGameType();
   getClientShell().attach(nullptr);
   getClientShell().destroyScreens();
   // The test game had not replaced the editor's rules yet: they are still the game's (and go
   // with it).
   EXPECT_EQ(gClientGame1->getGameType(), editorRules);
   EXPECT_FALSE(exists(dir.file("editor.tmp")));
}

TEST_F(EditorTestPlay, ALevelWithProblemsIsTestedAfterY)
{
   std::ofstream(dir.file("gaps.level")) << "GameType 10 8\nTeam Red 1 0 0\nTeam Green 0 1 0\nSpawn 0 1 1\n";
   editor->setLevelFileName("gaps");
   editor->activate(true);
   editor->testLevel();
   auto *question = dynamic_cast<YesNoUserInterface *>(UserInterface::current);
   ASSERT_NE(question, nullptr);
   EXPECT_EQ(question->getTitle(), "LEVEL HAS PROBLEMS");
   EXPECT_EQ(question->getMessage(1), "ERROR: Need spawn point for team 2");
   EXPECT_EQ(gServerGame, nullptr);  // nothing starts before the answer
   question->onKeyDown(KeyY, 'y');
   ASSERT_TRUE(editor->isTesting()) << editor->getMessages().saveMessage;
   ASSERT_TRUE(pump([&] { return inGame(); }));
   EXPECT_TRUE(exists(dir.file("editor.tmp")));
   gClientGame1->closeConnectionToGameServer();
   manager->getHostingControl()->deleteHostedGame();
   ASSERT_TRUE(pump([&] { return UserInterface::current == editor; }));
   EXPECT_FALSE(exists(dir.file("editor.tmp")));
   EXPECT_EQ(editor->getLevelFileName(), "gaps.level");
}
