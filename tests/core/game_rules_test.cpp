// The game base's shared rules: unique player names, view sizes, team counts, the timed delete
// list and the master-server connect cycle with its address lookup thread.
#include "GameTestObjects.h"
#include "core/fakes/FakeClientInfo.h"

#include "core/LevelGeneratorRunner.h"
#include "net/platform/Platform.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

class GameRulesTest : public ::testing::Test {
protected:
   GameSettings settings;
};

void addClient(Game &game, const char *name, S32 team = 0, bool robot = false, F32 rating = 0)
{
   FakeClientInfo *info = new FakeClientInfo(name, robot);
   info->setTeamIndex(team);
   info->setRating(rating);
   game.addToClientList(info);
}

}  // namespace

TEST_F(GameRulesTest, MakeUniqueName)
{
   const std::string name32 = "abcdefghijklmnopqrstuvwxyz012345";
   const std::string name40 = name32 + "67890123";
   struct Case {
      std::vector<std::string> clients;
      std::string name;
      std::string expected;
   };
   const Case cases[] = {
      {{}, "Bob", "Bob"},
      {{"Bob"}, "Bob", "Bob.0"},
      {{"Bob", "Bob.0"}, "Bob", "Bob.1"},
      {{"bob"}, "Bob", "Bob"},  // exact comparison
      {{}, "", ".0"},
      {{".0"}, "", ".1"},
      {{name32}, name32, name32.substr(0, 30) + ".0"},
      {{}, name40, name40},  // a free name is returned whole
      {{name40}, name40, name32.substr(0, 30) + ".0"},
   };
   for(const Case &c : cases) {
      TestGame game(&settings);
      for(const std::string &client : c.clients)
         addClient(game, client.c_str());
      EXPECT_EQ(game.makeUniqueName(c.name.c_str()), c.expected) << c.name;
   }

   // Eleven Bobs: the suffixes run on past one digit.
   TestGame game(&settings);
   addClient(game, "Bob");
   for(int i = 0; i < 10; i++)
      addClient(game, ("Bob." + std::to_string(i)).c_str());
   EXPECT_EQ(game.makeUniqueName("Bob"), "Bob.10");
}

TEST_F(GameRulesTest, VisibleAreaAndScopeExtents)
{
   struct Case {
      S32 sensor;
      F32 activationLeft;  // remaining fraction of the sensor-activation timer
      F32 fittingLeft;     // remaining fraction of the sensor-fitting timer
      Point expected;
   };
   const Case cases[] = {
      {0, 0, 0, Point(800, 600)},                                       // fitted and idle, both transitions done
      {0, 0, 1, Point(600, 450)},                                       // fitting just started: small
      {0, 0, 0.5f, Point(700, 525)},                                    // half way from small to normal
      {0, 0.5f, 0, Point(930, 697.5f)},                                 // deactivating: half way from wide to normal
      {0, 0.5f, 0.5f, Point(700, 525)},                                 // the fitting transition wins
      {1, 1, 0, Point(800, 600)},                                       // activation just started
      {1, 0, 0, Point(1060, 795)},                                      // active: wide
      {1, 0.75f, 0, Point(865, 648.75f)},  {2, 0, 0, Point(600, 450)},  // no sensor: small
      {2, 0, 1, Point(800, 600)},                                       // removal just started, from normal
      {2, 0.5f, 0.5f, Point(830, 622.5f)},                              // from wide while the activation runs
   };
   for(const Case &c : cases) {
      Point area = Game::computePlayerVisArea(c.sensor, c.activationLeft, c.fittingLeft);
      EXPECT_FLOAT_EQ(area.x, c.expected.x) << c.sensor << " " << c.activationLeft << " " << c.fittingLeft;
      EXPECT_FLOAT_EQ(area.y, c.expected.y) << c.sensor << " " << c.activationLeft << " " << c.fittingLeft;
   }

   EXPECT_EQ(Game::getScopeExtent(0), Point(950, 750));
   EXPECT_EQ(Game::getScopeExtent(1), Point(1210, 945));
   EXPECT_EQ(Game::getScopeExtent(2), Point(750, 600));
   EXPECT_EQ(Game::getScopeExtent(-1), Point(750, 600));
}

TEST_F(GameRulesTest, ClientListAndTeamCounts)
{
   TestGame server(&settings, true);
   server.parseLevelLines("GameType\nTeam A 1 0 0\nTeam B 0 0 1\n", server.getGameObjDatabase(), false, "t");
   addClient(server, "Ann", 0, false, 2.5f);
   addClient(server, "Ben", 0, false, -1.0f);  // a negative rating counts as 0.1
   addClient(server, "Robo", 1, true, 0.3f);
   addClient(server, "Lost", 5, false, 9.0f);  // names no team
   EXPECT_EQ(server.getPlayerCount(), 3);
   EXPECT_EQ(server.getRobotCount(), 1);
   EXPECT_EQ(server.findClientIndex("Ben"), 1);
   EXPECT_EQ(server.findClientIndex("ben"), -1);
   EXPECT_EQ(server.findClientInfo("Nobody"), nullptr);
   static_cast<FakeClientInfo *>(server.getClientInfoByIndex(0))->setAuthenticated(true);
   static_cast<FakeClientInfo *>(server.getClientInfoByIndex(2))->setAuthenticated(true);  // robots never count
   EXPECT_EQ(server.getAuthenticatedPlayerCount(), 1);

   server.countTeamPlayers();
   Team *a = dynamic_cast<Team *>(server.getTeam(0));
   Team *b = dynamic_cast<Team *>(server.getTeam(1));
   EXPECT_EQ(a->getPlayerCount(), 2);
   EXPECT_EQ(a->getBotCount(), 0);
   EXPECT_FLOAT_EQ(a->getRating(), 2.6f);
   EXPECT_EQ(b->getPlayerCount(), 0);
   EXPECT_EQ(b->getBotCount(), 1);
   EXPECT_FLOAT_EQ(b->getRating(), 0.3f);
   server.countTeamPlayers();  // a recount starts from zero
   EXPECT_EQ(a->getPlayerCount(), 2);

   server.removeFromClientList(server.findClientInfo("Robo"));
   EXPECT_EQ(server.getRobotCount(), 0);
   EXPECT_EQ(server.getClientCount(), 3);
   server.clearClientList();
   EXPECT_EQ(server.getPlayerCount(), 0);

   // A client game adds no ratings.
   TestGame client(&settings, false);
   client.parseLevelLines("GameType\nTeam A 1 0 0\n", client.getGameObjDatabase(), false, "t");
   addClient(client, "Ann", 0, false, 2.5f);
   client.countTeamPlayers();
   EXPECT_EQ(dynamic_cast<Team *>(client.getTeam(0))->getPlayerCount(), 1);
   EXPECT_FLOAT_EQ(dynamic_cast<Team *>(client.getTeam(0))->getRating(), 0);
}

TEST_F(GameRulesTest, DeleteListRunsOnTime)
{
   TestGame game(&settings);
   game.parseLevelLines("GameType\nFixtureItem 0 0\nFixtureItem 1 1\nFixtureItem 2 2\n", game.getGameObjDatabase(),
                        false, "t");
   GridDatabase *database = game.getGameObjDatabase();
   ASSERT_EQ(database->getObjectCount(), 3);
   GameObject *now = dynamic_cast<GameObject *>(database->getObjectByIndex(0));
   GameObject *later = dynamic_cast<GameObject *>(database->getObjectByIndex(1));
   GameObject *gone = dynamic_cast<GameObject *>(database->getObjectByIndex(2));
   SafePtr<GameObject> laterRef(later);

   now->deleteObject(0);
   later->deleteObject(100);
   gone->deleteObject(50);
   // Marked at once: no type test or type query matches them any more.
   EXPECT_EQ(now->getObjectTypeNumber(), DeletedType);
   Vector<DatabaseObject *> found;
   database->findObjects(TestItemType, found);
   EXPECT_EQ(found.size(), 0u);
   EXPECT_EQ(database->getObjectCount(), 3);

   // An object freed elsewhere leaves an empty entry that the list skips.
   Game::destroyObject(gone);
   EXPECT_EQ(FixtureItem::liveCount, 2);

   game.processDeleteList(0);  // no time passed: delay 0 is not below 0
   EXPECT_EQ(game.getDeleteListSize(), 3);
   game.processDeleteList(10);
   EXPECT_EQ(FixtureItem::liveCount, 1);
   EXPECT_EQ(database->getObjectCount(), 1);
   game.processDeleteList(60);  // 100 - 10 = 90 left, 50 - 10 = 40 left
   EXPECT_TRUE(laterRef.isValid());
   EXPECT_EQ(game.getDeleteListSize(), 1);
   game.processDeleteList(60);
   EXPECT_FALSE(laterRef.isValid());
   EXPECT_EQ(game.getDeleteListSize(), 0);
   EXPECT_EQ(database->getObjectCount(), 0);

   // The largest value empties the list, whatever the delays.
   game.parseLevelLines("FixtureItem 0 0\nFixtureItem 1 1\n", database, false, "t");
   dynamic_cast<GameObject *>(database->getObjectByIndex(0))->deleteObject(0xFFFFFFFFu);
   dynamic_cast<GameObject *>(database->getObjectByIndex(1))->deleteObject(5000);
   game.processDeleteList(0xFFFFFFFFu);
   EXPECT_EQ(game.getDeleteListSize(), 0);
   EXPECT_EQ(FixtureItem::liveCount, 0);

   // An object in no game is destroyed at once.
   FixtureItem *loose = new FixtureItem;
   loose->deleteObject(1000);
   EXPECT_EQ(FixtureItem::liveCount, 0);
}

// ---- master connect cycle ------------------------------------------------------------------------

namespace {

std::atomic<int> gSlowLookupsFinished{0};

bool fixtureResolver(const std::string &text, Address &address)
{
   if(text == "slow") {
      sleepMilliseconds(300);
      gSlowLookupsFinished++;
      return false;
   }
   if(text == "good")
      return address.set("IP:127.0.0.1:29998");
   return false;
}

struct ResolverScope {
   ResolverScope() { NameToAddressThread::setResolver(&fixtureResolver); }
   ~ResolverScope() { NameToAddressThread::setResolver(nullptr); }
};

/// Ticks with 1 ms until the running lookup is finished and taken in.
void tickUntilLookupTaken(Game &game)
{
   for(int i = 0; i < 2000 && game.isMasterLookupRunning(); i++) {
      game.idle(1);
      if(game.isMasterLookupRunning())
         sleepMilliseconds(1);
   }
   ASSERT_FALSE(game.isMasterLookupRunning());
}

}  // namespace

TEST_F(GameRulesTest, MasterCycleTriesTheNextAddressAfterAFailure)
{
   ResolverScope resolver;
   settings.setMasterServerList({"bad", "good"});
   TestGame game(&settings);
   CapturedLog log(LogConnection);

   game.idle(1);  // not ready: nothing starts
   EXPECT_FALSE(game.isMasterLookupRunning());
   EXPECT_EQ(game.getTimeUnconnectedToMaster(), 0u);

   game.setReadyToConnectToMaster(true);
   game.idle(1);
   EXPECT_TRUE(log.has("Server connecting to master [bad]"));
   EXPECT_TRUE(game.isMasterLookupRunning());
   tickUntilLookupTaken(game);
   EXPECT_EQ(game.getConnectionToMaster(), nullptr);  // the address did not resolve
   EXPECT_EQ(game.getMasterRetryCountdown(), 10000u);
   EXPECT_EQ(settings.getMasterServerList(), (std::vector<std::string>{"bad", "good"}));

   game.idle(5000);
   game.idle(5000);
   EXPECT_EQ(game.getMasterRetryCountdown(), 0u);
   EXPECT_FALSE(game.isMasterLookupRunning());
   game.idle(1);
   EXPECT_TRUE(log.has("Server connecting to master [good]"));
   EXPECT_EQ(settings.getMasterServerList(), (std::vector<std::string>{"good", "bad"}));
   tickUntilLookupTaken(game);
   ASSERT_NE(game.getConnectionToMaster(), nullptr);
   EXPECT_FALSE(game.getConnectionToMaster()->isEstablished());
   EXPECT_GT(game.getTimeUnconnectedToMaster(), 10000u);

   // While a connection object exists, no further attempt starts.
   game.idle(20000);
   EXPECT_FALSE(game.isMasterLookupRunning());

   // Once a master answers, the working order is saved (unless it came from the command line).
   game.saveMasterServerList();
   EXPECT_EQ(settings.getIniSettings()->masterServerAddressList, "good,bad");
}

TEST_F(GameRulesTest, MasterCycleWithOneAddressOrNoneDoesNotRotate)
{
   ResolverScope resolver;
   {
      TestGame game(&settings);
      settings.setMasterServerList({});
      game.setReadyToConnectToMaster(true);
      game.idle(100);
      EXPECT_FALSE(game.isMasterLookupRunning());
   }
   settings.setMasterServerList({"bad"});
   TestGame game(&settings, false);
   CapturedLog log(LogConnection);
   game.setReadyToConnectToMaster(true);
   game.idle(1);
   tickUntilLookupTaken(game);
   game.idle(10000);
   game.idle(1);
   EXPECT_EQ(log.count("Client connecting to master [bad]"), 2);
   tickUntilLookupTaken(game);
   const std::string before = settings.getIniSettings()->masterServerAddressList;
   game.saveMasterServerList();  // one entry: nothing to save
   EXPECT_EQ(settings.getIniSettings()->masterServerAddressList, before);
}

TEST_F(GameRulesTest, EndingAGameDuringASlowLookupIsClean)
{
   ResolverScope resolver;
   settings.setMasterServerList({"slow"});
   gSlowLookupsFinished = 0;
   {
      TestGame game(&settings);
      game.setReadyToConnectToMaster(true);
      game.idle(1);
      ASSERT_TRUE(game.isMasterLookupRunning());
   }  // the game ends at once; the lookup finishes on its own and frees itself
   EXPECT_EQ(gSlowLookupsFinished.load(), 0);
   for(int i = 0; i < 200 && gSlowLookupsFinished.load() == 0; i++)
      sleepMilliseconds(10);
   EXPECT_EQ(gSlowLookupsFinished.load(), 1);
   sleepMilliseconds(50);  // let the worker finish deleting itself before the program ends
}

TEST_F(GameRulesTest, LevelGeneratorThatCannotBeFoundOrRunIsReported)
{
   TestGame game(&settings);
   game.parseLevelLines("GameType\n", game.getGameObjDatabase(), false, "t");
   FolderManager folders;
   folders.levelDir = std::string(PLAXOR_SOURCE_DIR) + "/tests/core/levels";
   CapturedLog log(LogWarning);
   EXPECT_FALSE(game.runLevelGenScript("missing.levelgen", &folders, {}, 255, game.getGameObjDatabase()));
   EXPECT_TRUE(log.has("Warning: Could not find script \"missing.levelgen\""));
   EXPECT_EQ(fakeGameType(game)->lastBroadcastFormat, "!!! Error running levelgen %e0: Could not find file");
   EXPECT_EQ(fakeGameType(game)->lastBroadcastArguments, std::vector<std::string>{"missing.levelgen"});

   // A name that is a path is never looked up.
   EXPECT_FALSE(game.runLevelGenScript("../levels/basic.level", &folders, {}, 255, game.getGameObjDatabase()));
   EXPECT_EQ(fakeGameType(game)->lastBroadcastFormat, "!!! Error running levelgen %e0: Could not find file");
}

TEST_F(GameRulesTest, UpdatePriority)
{
   TestGame game(&settings);
   FixtureMover scope(Point(0, 0));
   FixtureMover object(Point(300, 0));
   object.updateExtentInDatabase();  // radius + 10 around it: 280 to 320 on x
   struct Case {
      Point objectVel;
      U32 mask;
      S32 skips;
      F32 expected;
   };
   const Case cases[] = {
      {Point(0, 0), 1, 0, (500 - 280) * 0.002f},
      {Point(-10, 0), 1, 0, (500 - 280) * 0.002f + 0.7f},  // closing in
      {Point(10, 0), 1, 3, (500 - 280) * 0.002f + 0.6f},
      {Point(0, 0), 0xFFFFFFFFu, 0, (500 - 280) * 0.002f + 2.5f},  // an initial update
   };
   for(const Case &c : cases) {
      object.getState(MoveObject::ActualState).vel = c.objectVel;
      EXPECT_FLOAT_EQ(object.computeUpdatePriority(&scope, c.mask, c.skips), c.expected) << c.objectVel.x;
   }
   // A scope object that is no game object gives only the initial and skip parts.
   FixtureNetThing plain;
   EXPECT_FLOAT_EQ(object.computeUpdatePriority(&plain, 0xFFFFFFFFu, 1), 2.7f);
}

// The priority to the bit, as the formula with the library's fmin and fmax: the scope's centre
// clamped into the object's extent from every side and corner, inside it, on its edges and at
// signed zeros, with velocities closing and parting (the write order, and so the wire, depends on
// the exact floats). The same bits within a weighing against the scope (which keeps the scope's
// centre and velocity from its beginning) and within one against another object; each scope
// below is a new object, often at the last one's address, so a weighing that outlived its end
// would answer with the last scope's place.
TEST_F(GameRulesTest, UpdatePriorityIsTheLibraryFormToTheBit)
{
   TestGame game(&settings);
   FixtureMover object(Point(0, 0), 20);
   object.updateExtentInDatabase();  // -30 to 30 on both axes
   FixtureMover other(Point(-250, 90));
   other.updateExtentInDatabase();
   other.getState(MoveObject::ActualState).vel = Point(33, -7);
   std::vector<F32> places = {-1e6f, -400.25f, -30.0f, std::nextafter(-30.0f, 0.0f), -0.0f, 0.0f, 7.5f, 29.999f, 30.0f,
                              31.0f, 499.0f,   3e7f};
   const Point velocities[] = {Point(0, 0), Point(-50, 3), Point(12.5f, -80), Point(-0.0f, 0.0f)};
   for(F32 x : places)
      for(F32 y : places)
         for(const Point &vel : velocities) {
            FixtureMover scope(Point(x, y));
            scope.updateExtentInDatabase();
            scope.getState(MoveObject::ActualState).vel = vel;
            object.getState(MoveObject::ActualState).vel = Point(vel.y, -vel.x * 0.5f);

            const Rect &s = scope.getExtent(), &e = object.getExtent();
            Point centre((s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2);
            Point nearest(std::fmin(std::fmax(centre.x, e.min.x), e.max.x),
                          std::fmin(std::fmax(centre.y, e.min.y), e.max.y));
            Point d = nearest - centre;
            F32 expected = (500 - std::sqrt(d.x * d.x + d.y * d.y)) * 0.002f;
            if((object.getVel() - scope.getVel()).dot(d) < 0)
               expected += 0.7f;
            for(U32 mask : {1u, 0xFFFFFFFFu}) {
               F32 want = (mask == 0xFFFFFFFFu ? expected + 2.5f : expected) + F32(2) * 0.2f;
               F32 got = object.computeUpdatePriority(&scope, mask, 2);
               other.beginUpdatePriorities();
               F32 weighedByOther = object.computeUpdatePriority(&scope, mask, 2);
               other.endUpdatePriorities();
               scope.beginUpdatePriorities();
               F32 weighed = object.computeUpdatePriority(&scope, mask, 2);
               scope.endUpdatePriorities();
               U32 wantBits, gotBits, weighedBits, otherBits;
               std::memcpy(&wantBits, &want, 4);
               std::memcpy(&gotBits, &got, 4);
               std::memcpy(&weighedBits, &weighed, 4);
               std::memcpy(&otherBits, &weighedByOther, 4);
               EXPECT_EQ(gotBits, wantBits) << x << " " << y << " " << vel.x;
               EXPECT_EQ(weighedBits, wantBits) << x << " " << y << " " << vel.x;
               EXPECT_EQ(otherBits, wantBits) << x << " " << y << " " << vel.x;
            }
         }
}

TEST_F(GameRulesTest, CollisionShapes)
{
   FixtureMover circle(Point(0, 0), 10);
   EXPECT_EQ(circle.getCollisionExtent(), Rect(Point(-10, -10), Point(10, 10)));
   EXPECT_TRUE(circle.collisionShapeOverlapsCircle(Point(15, 0), 6));
   EXPECT_FALSE(circle.collisionShapeOverlapsCircle(Point(15, 0), 5));  // touching is not overlapping

   FixtureWall *wall = FixtureWall::makeBox(Point(0, 0), Point(40, 20));
   EXPECT_EQ(wall->getCollisionExtent(), Rect(Point(0, 0), Point(40, 20)));
   EXPECT_TRUE(wall->collisionShapeOverlapsCircle(Point(45, 10), 6));
   EXPECT_FALSE(wall->collisionShapeOverlapsCircle(Point(50, 10), 6));
   delete wall;
}

namespace {

class RecordingRunner : public LevelGeneratorRunner {
public:
   bool runLevelGenerator(const std::string &scriptPath, const std::string &scriptDir,
                          const std::vector<std::string> &arguments, F32 gridSize, GridDatabase *database,
                          LevelLoader *handler) override
   {
      lastHandler = handler;
      lastPath = scriptPath;
      lastScriptDir = scriptDir;
      lastArguments = arguments;
      lastGridSize = gridSize;
      lastDatabase = database;
      return result;
   }
   bool result = true;
   std::string lastPath, lastScriptDir;
   std::vector<std::string> lastArguments;
   F32 lastGridSize = 0;
   GridDatabase *lastDatabase = nullptr;
   LevelLoader *lastHandler = nullptr;
};

}  // namespace

// A script that is found goes to the installed runner; without one the run fails in the log.
TEST_F(GameRulesTest, LevelGeneratorRunsThroughTheInstalledRunner)
{
   TestSupport::TempDir dir;
   TestSupport::writeFile(dir.file("gen.levelgen"), "-- a level generator\n");
   FolderManager folders;
   folders.levelDir = dir.path();
   folders.luaDir = dir.path() + "/scripts";
   TestGame game(&settings);
   game.parseLevelLines("GameType\n", game.getGameObjDatabase(), false, "t");

   {
      CapturedLog log(LogLevelError);
      EXPECT_FALSE(game.runLevelGenScript("gen", &folders, {"a"}, 255, game.getGameObjDatabase()));
      EXPECT_TRUE(
         log.has("Level generator \"" + dir.file("gen.levelgen") + "\" cannot run: no script engine in this build"));
      EXPECT_EQ(fakeGameType(game)->lastBroadcastFormat, "!!! Error running levelgen %e0: See server log for details");
   }

   RecordingRunner runner;
   setLevelGeneratorRunner(&runner);
   fakeGameType(game)->lastBroadcastFormat.clear();
   EXPECT_TRUE(game.runLevelGenScript("gen", &folders, {"a", "b"}, 100, game.getGameObjDatabase()));
   EXPECT_EQ(runner.lastPath, dir.file("gen.levelgen"));
   EXPECT_EQ(runner.lastScriptDir, folders.luaDir);
   EXPECT_EQ(runner.lastArguments, (std::vector<std::string>{"a", "b"}));
   EXPECT_EQ(runner.lastGridSize, 100);
   EXPECT_EQ(runner.lastDatabase, game.getGameObjDatabase());
   EXPECT_EQ(runner.lastHandler, static_cast<LevelLoader *>(&game));
   EXPECT_EQ(fakeGameType(game)->lastBroadcastFormat, "");

   runner.result = false;
   EXPECT_FALSE(game.runLevelGenScript("gen", &folders, {}, 100, game.getGameObjDatabase()));
   EXPECT_EQ(fakeGameType(game)->lastBroadcastFormat, "!!! Error running levelgen %e0: See server log for details");
   setLevelGeneratorRunner(nullptr);
}
