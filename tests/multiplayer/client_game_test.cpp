// The client game without a window: the level pseudo items as the editor loads them, the
// commander map's zoom, player names, mute lists, joystick aim, the messages of joining and of a
// failing master connection, and the parameter commands.
#include "support/HostedGames.h"
#include "support/HostedLevels.h"
#include "support/RecordedGame.h"

#include "core/Canvas.h"
#include "core/EditorScreenState.h"
#include "objects/ship/Ship.h"
#include "objects/ship/ShipDrawing.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

class RobotLines : public EditorScreenState {
public:
   RobotLines() { setEditorScreenState(this); }
   ~RobotLines() override { setEditorScreenState(nullptr); }
   void addRobotLine(const std::string &line) override { lines.push_back(line); }
   std::vector<std::string> lines;
};

template <class T> std::vector<T *> objectsOf(Game &game)
{
   std::vector<T *> found;
   GridDatabase *database = game.getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++)
      if(T *object = dynamic_cast<T *>(database->getObjectByIndex(i)))
         found.push_back(object);
   return found;
}

}  // namespace

TEST(ClientGame, PseudoItemsAsTheEditorLoadsThem)
{
   RobotLines robots;
   LogLines log(LogWarning | LogLevelError);
   TestClient client("Editor");
   ClientGame &game = *client.game;
   game.parseLevelLines("GameType 10 8\nGridSize 10\nTeam Blue 0 0 1\n"
                        "Spawn 0 1 1\nFlagSpawn 0 2 2\nAsteroidSpawn 3 3\nCircleSpawn 4 4 5\nSpawn\n"
                        "BarrierMaker 40 0 0 10 0 10 10\nBarrierMaker\n"
                        "BarrierMakerS 40 0 0 10 0 10 10\nPolyWall 0 0 10 0 10 10\n"
                        "Robot  s_bot.lua   1\n",
                        game.getGameObjDatabase(), true, "e.level");
   EXPECT_EQ(objectsOf<Spawn>(game).size(), 1u);
   EXPECT_EQ(objectsOf<FlagSpawn>(game).size(), 1u);
   EXPECT_EQ(objectsOf<AsteroidSpawn>(game).size(), 1u);
   ASSERT_EQ(objectsOf<CircleSpawn>(game).size(), 1u);
   EXPECT_EQ(objectsOf<CircleSpawn>(game)[0]->getRespawnTime(), 5);
   EXPECT_TRUE(log.has("Invalid arguments in object \"Spawn\" in level \"e.level\""));
   EXPECT_EQ(objectsOf<WallItem>(game).size(), 1u);

   // The old form with a width reads the same polygon as the new one.
   std::vector<PolyWall *> polygons = objectsOf<PolyWall>(game);
   ASSERT_EQ(polygons.size(), 2u);
   ASSERT_EQ(polygons[0]->getVertCount(), polygons[1]->getVertCount());
   for(S32 i = 0; i < polygons[0]->getVertCount(); i++)
      EXPECT_EQ(polygons[0]->getVert(i), polygons[1]->getVert(i));
   EXPECT_TRUE(log.has("BarrierMakerS has been deprecated.  Please use PolyWall instead."));
   EXPECT_EQ(robots.lines, (std::vector<std::string>{"Robot s_bot.lua 1"}));
}

TEST(ClientGame, CommanderMapZoom)
{
   TestClient client("Bob");
   ClientGame &game = *client.game;
   game.setSuspended(false);
   game.toggleCommanderMap();
   game.idle(200);
   EXPECT_FLOAT_EQ(game.getCommanderZoomFraction(), 200.0f / 350.0f);
   game.idle(400);
   EXPECT_FLOAT_EQ(game.getCommanderZoomFraction(), 1.0f);
   game.toggleCommanderMap();
   game.idle(300);
   EXPECT_FLOAT_EQ(game.getCommanderZoomFraction(), 50.0f / 350.0f);
   game.idle(300);
   EXPECT_FLOAT_EQ(game.getCommanderZoomFraction(), 0.0f);
}

// An exact match, else exactly one match without regard to letter case.
TEST(ClientGame, CheckPlayerName)
{
   TestClient client("Me");
   ClientGame &game = *client.game;
   for(const char *name : {"Bob", "bob", "Ann"})
      game.addToClientList(new RemoteClientInfo(&game, StringTableEntry(name), false, 0, false, false, false, false));
   struct Case {
      const char *name;
      bool expected;
   } cases[] = {{"Bob", true}, {"bob", true}, {"BOB", false}, {"ANN", true}, {"Cat", false}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(game.checkPlayerName(c.name), c.expected);
   }
}

// Removing a name moves the last one into its place.
TEST(ClientGame, MuteLists)
{
   TestClient client("Me");
   ClientGame &game = *client.game;
   for(const char *name : {"a", "b", "c", "d"})
      game.addToMuteList(name);
   game.removeFromMuteList("b");
   EXPECT_TRUE(game.isOnMuteList(StringTableEntry("d")));
   EXPECT_FALSE(game.isOnMuteList(StringTableEntry("b")));
   EXPECT_FALSE(game.isOnMuteList(StringTableEntry("A")));  // names compare exactly
   game.addToVoiceMuteList("x");
   EXPECT_TRUE(game.isOnVoiceMuteList(StringTableEntry("x")));
   game.removeFromVoiceMuteList("x");
   EXPECT_FALSE(game.isOnVoiceMuteList(StringTableEntry("x")));
}

TEST(ClientGame, JoystickAim)
{
   const F32 quarter = F32(M_PI / 4);
   struct Case {
      const char *name;
      std::array<F32, 8> axes;
      bool experimental;
      bool aims;
      bool fire;
      F32 angle;
   };
   const std::vector<Case> cases = {
      {"still", {0, 0, 0, 0, 0, 0, 0, 0}, false, false, false, 9},
      {"aim right", {0, 0, 0, 0, 0, 0.5f, 0, 0}, false, true, false, 0},
      {"aim down, firing", {0, 0, 0, 0, 0, 0, 0, 0.9f}, false, true, true, 2 * quarter},
      {"diagonal 0.6 fires by length", {0, 0, 0, 0, 0, 0.6f, 0, 0.6f}, false, true, true, quarter},
      {"diagonal 0.6 does not fire by component", {0, 0, 0, 0, 0, 0.6f, 0, 0.6f}, true, true, false, quarter},
      {"small", {0, 0, 0, 0, 0.2f, 0, 0, 0}, false, false, false, 9},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      Move move;
      move.angle = 9;
      move.fire = true;
      EXPECT_EQ(ClientGame::applyJoystickAim(move, c.axes.data(), c.experimental), c.aims);
      EXPECT_EQ(move.fire, c.fire);
      EXPECT_NEAR(move.angle, c.angle, 1e-5);
   }
   Move move;
   const F32 thrust[8] = {0.2f, 1, 1, 0.5f, 0, 0, 0, 0};
   ClientGame::applyJoystickAim(move, thrust, false);
   EXPECT_FLOAT_EQ(move.x, 0.8f);
   EXPECT_FLOAT_EQ(move.y, -0.5f);
}

TEST(ClientGame, PlayersJoiningAndLeaving)
{
   TestClient client("Me");
   ClientGame &game = *client.game;
   game.onPlayerJoined(game.createRemoteClientInfo(StringTableEntry("Me"), false, 0, false, false, false, false), true,
                       false);
   game.onPlayerJoined(game.createRemoteClientInfo(StringTableEntry("Ann"), false, 0, false, false, false, false),
                       false, true);
   EXPECT_EQ(client.services.messages, (std::vector<std::string>{"Welcome to the game!", "Ann joined the game."}));
   EXPECT_EQ(client.services.colors[0], Color(0.6f, 0.6f, 0.8f));
   ASSERT_NE(game.getLocalPlayerEntry(), nullptr);
   EXPECT_STREQ(game.getLocalPlayerEntry()->getName().getString(), "Me");
   EXPECT_EQ(game.getPlayerCount(), 2);
   game.onPlayerQuit(StringTableEntry("Ann"));
   EXPECT_EQ(game.getPlayerCount(), 1);
   EXPECT_EQ(client.services.messages.back(), "Ann left the game.");
}

// A second "Alice" is "Alice.0" on the server: the entry the server marks as the player's own is
// its own, and the other Alice's entry never is.
TEST(ClientGame, APlayerRenamedByTheServerKnowsItsOwnEntry)
{
   TestClient client("Alice");
   ClientGame &game = *client.game;
   game.onPlayerJoined(game.createRemoteClientInfo(StringTableEntry("Alice"), false, 0, false, false, false, false),
                       false, false);
   EXPECT_EQ(game.getLocalPlayerEntry(), nullptr);
   EXPECT_STRNE(game.getLocalPlayerName().getString(), "Alice") << "that name is the other player's";
   game.onPlayerJoined(game.createRemoteClientInfo(StringTableEntry("Alice.0"), false, 0, false, false, false, false),
                       true, false);
   ASSERT_NE(game.getLocalPlayerEntry(), nullptr);
   EXPECT_STREQ(game.getLocalPlayerEntry()->getName().getString(), "Alice.0");
   EXPECT_STREQ(game.getLocalPlayerName().getString(), "Alice.0");
   EXPECT_EQ(client.services.messages, (std::vector<std::string>{"Alice joined the game.", "Welcome to the game!"}));
}

// The no-answer notice comes once a game; other codes every time.
TEST(ClientGame, MasterFailureMessages)
{
   TestClient client("Me");
   ClientGame &game = *client.game;
   game.onConnectionToMasterTerminated(0, "");
   game.onConnectionToMasterTerminated(0, "");
   ASSERT_EQ(client.services.boxes.size(), 1u);
   EXPECT_EQ(client.services.boxLine(2), "My attempt to connect to the Master Server failed because");
   EXPECT_EQ(client.services.boxes[0].title, "");
   game.onConnectionToMasterTerminated(42, "");
   EXPECT_EQ(client.services.boxLine(3), "MasterServer Error #42");
   Nonce before = *game.getClientId();
   game.onConnectionToMasterTerminated(9, "");
   EXPECT_TRUE(game.getClientId()->differs(before));
   game.onConnectionToMasterTerminated(8, "");
   EXPECT_EQ(client.services.screens[client.services.screens.size() - 2], "name");
}

// Kind 6 needs no value; the others say what is missing.
TEST(ClientGame, ParameterCommands)
{
   TestClient client("Me");
   ClientGame &game = *client.game;
   game.changeServerParam({"setservername"}, 3);
   game.changeServerParam({"setleveldir"}, 5);
   game.changeServerParam({"setserverdescr"}, 4);
   game.changePassword({"setadminpass"}, 1, true);
   EXPECT_EQ(client.services.errors,
             (std::vector<std::string>{"!!! Need to supply a name", "!!! Need to supply a folder name",
                                       "!!! Need to supply a description", "!!! Need to supply a password"}));
   game.changeServerParam({"nextlevel"}, 6);  // no connection: nothing to send, nothing shown
   EXPECT_EQ(client.services.errors.size(), 4u);
}

// The server hears the name the player chose in the settings, whatever the record held before the
// join (a client used to connect as "Chump" unless its record was named by hand).
TEST(ClientGame, TheServerHearsTheSettingsPlayerName)
{
   HostedGames games;
   TestClient *client = games.addClient("Ann");
   client->game->getLocalClientInfo()->setName(StringTableEntry(""));
   client->settings.setPlayerName("Zed", false);
   ASSERT_TRUE(games.join(client));
   GameConnection *serverSide = games.serverConnectionOf(client);
   ASSERT_NE(serverSide, nullptr);
   ASSERT_NE(serverSide->getClientInfo(), nullptr);
   EXPECT_STREQ(serverSide->getClientInfo()->getName().getString(), "Zed");
   EXPECT_STREQ(client->game->getLocalClientInfo()->getName().getString(), "Zed");
}

// Two client games of one process keep their seams apart: the editor state installed on one
// receives its robot lines, the other's go to the process's (silent) one; a canvas installed on
// one is not the other's.
TEST(ClientGame, SeamsBelongToTheirGame)
{
   class OwnRobotLines : public EditorScreenState {
   public:
      void addRobotLine(const std::string &line) override { lines.push_back(line); }
      std::vector<std::string> lines;
   } own;
   TestClient editing("Editor"), other("Other");
   editing.game->setEditorScreenState(&own);
   Canvas canvas;
   editing.game->setCanvas(&canvas);
   for(TestClient *client : {&editing, &other})
      client->game->parseLevelLines("GameType 10 8\nRobot 0 s_bot\n", client->game->getGameObjDatabase(), true,
                                    "e.level");
   EXPECT_EQ(own.lines, (std::vector<std::string>{"Robot 0 s_bot"}));
   EXPECT_EQ(other.game->getEditorScreenState(), getEditorScreenState());
   EXPECT_EQ(editing.game->getCanvas(), &canvas);
   EXPECT_EQ(other.game->getCanvas(), getSilentCanvas());
   editing.game->setCanvas(nullptr);
   EXPECT_EQ(editing.game->getCanvas(), getSilentCanvas());
}

// Two client games in one process, joined to one server: one with its own listeners, canvas and
// sinks, the other with none. Each game's messages, drawing and sounds reach only its own
// listeners; the silent one plays on without any.
TEST(ClientGame, TwoClientGamesKeepTheirListenersAndCanvasApart)
{
   RecordedGame recorded;  // outlives the games it is installed on
   HostedLevels hosted;
   HostedGames &games = *hosted.games;
   TestClient *shown = games.addClient("Ann");
   recorded.installOn(shown->game.get());
   TestClient *silent = games.addClient("Bob");
   silent->game->setGameScreen(nullptr);
   silent->game->setNavigator(nullptr);
   ASSERT_TRUE(games.join(shown));
   ASSERT_TRUE(games.join(silent));
   ASSERT_TRUE(games.pump([&] { return shown->services.hasMessage("Bob joined the game."); }));
   EXPECT_TRUE(silent->services.messages.empty()) << "nothing reaches listeners it does not have";
   EXPECT_GE(recorded.count("sound " + std::to_string(U32(SoundProfile::PlayerJoined))), 1);
   EXPECT_EQ(silent->game->getCanvas(), getSilentCanvas());
   EXPECT_EQ(silent->game->getSoundSink(), getSilentSoundSink());

   // Each game draws the ships it holds on its own canvas.
   auto renderAll = [](ClientGame &game) {
      GridDatabase *database = game.getGameObjDatabase();
      for(S32 i = 0; i < database->getObjectCount(); i++)
         if(GameObject *object = database->getObjectByIndex(i)->asGameObject())
            object->render(1);
   };
   ASSERT_TRUE(games.pump([&] {
      return !objectsOf<Ship>(*shown->game).empty() && !objectsOf<Ship>(*silent->game).empty();
   }));
   recorded.canvas.capture<ShipDrawing>();
   recorded.clear();
   renderAll(*silent->game);
   EXPECT_TRUE(recorded.calls.empty()) << "the silent game draws on no one's canvas";
   renderAll(*shown->game);
   EXPECT_EQ(recorded.canvas.painted<ShipDrawing>().size(), objectsOf<Ship>(*shown->game).size());
   EXPECT_TRUE(silent->game->isConnectedToServer());
}
