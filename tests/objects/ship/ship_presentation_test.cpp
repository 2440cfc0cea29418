// What a client's ship shows and plays: its body and spawn shield by layer, how visible a cloaked
// ship is, the looping module sounds, the engine trails, and the correction after replayed moves.
#include "support/ObjectFixture.h"

#include "core/StringUtils.h"
#include "objects/ship/Ship.h"
#include "objects/ship/ShipDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

class ShipPresentation : public ::testing::Test {
protected:
   void SetUp() override
   {
      rules = client.installRules();
      connection = new FixtureConnection;
      local = addGhost(0, Point(0, 0));
      connection->setControlObject(local);
   }

   /// A client's ship, driven by the connection to the server as every ghost is.
   Ship *addGhost(S32 team, const Point &pos)
   {
      Ship *ship = client.add(new Ship(nullptr, team, pos));
      ship->markAsGhost();
      ship->setControllingConnection(connection);
      return ship;
   }

   void run(Ship *ship, const Move &move, int ticks, IdleCallPath path = ClientIdleControlObject)
   {
      client.runMoves(ship, move, ticks, 10, path);
   }

   GameSettings settings;
   FixtureGame client{&settings, false};
   SwitchableGameType *rules = nullptr;
   RefPtr<FixtureConnection> connection;
   Ship *local = nullptr;
};

}  // namespace

TEST_F(ShipPresentation, LayersAndTheSpawnShield)
{
   RecordedGame &recording = client.output;
   recording.canvas.capture<ShipDrawing>();
   recording.canvas.capture<SpawnShieldDrawing>();
   local->render(0);
   local->render(2);
   EXPECT_TRUE(recording.calls.empty());
   local->render(1);
   ASSERT_EQ(recording.canvas.painted<ShipDrawing>().size(), 1u);
   EXPECT_EQ(recording.canvas.painted<ShipDrawing>()[0].pos, Point(0, 0));
   EXPECT_FLOAT_EQ(recording.canvas.painted<ShipDrawing>()[0].alpha, 1);
   ASSERT_EQ(recording.canvas.painted<SpawnShieldDrawing>().size(), 1u);
   EXPECT_EQ(recording.canvas.painted<SpawnShieldDrawing>()[0].pos, Point(0, 0));
   const Color green(0, 0.65f, 0), yellow(0.4f, 0.4f, 0);
   EXPECT_EQ(recording.canvas.painted<SpawnShieldDrawing>()[0].color, green);  // while more than 1500 ms remain

   // Below 1500 ms it blinks: yellow when the remaining time modulo 300 is 150 or less.
   const struct {
      U32 remaining;
      Color color;
   } blinks[] = {{1350, yellow}, {1351, green}};
   for(const auto &b : blinks) {
      SCOPED_TRACE(b.remaining);
      recording.clear();
      local->getSpawnShieldTimer().reset(5000, b.remaining);
      local->render(1);
      ASSERT_EQ(recording.canvas.painted<SpawnShieldDrawing>().size(), 1u);
      EXPECT_EQ(recording.canvas.painted<SpawnShieldDrawing>()[0].color, b.color);
   }

   recording.clear();
   local->getSpawnShieldTimer().clear();
   local->render(1);
   EXPECT_EQ(recording.canvas.countPainted<SpawnShieldDrawing>(), 0);

   // The commander's map draws the grey outline, and an exploded ship nothing at all.
   recording.clear();
   local->render(-1);
   EXPECT_EQ(recording.canvas.countPainted<ShipDrawing>(), 0);
   EXPECT_EQ(recording.count("color 0.5 0.5 0.5 1"), 1);
   EXPECT_EQ(recording.count("polygon 3"), 1);
   recording.clear();
   local->kill();
   local->render(1);
   local->render(-1);
   EXPECT_TRUE(recording.calls.empty());
}

TEST_F(ShipPresentation, CloakedShipsFadeButTheOwnShipAndTeammatesStayFaint)
{
   RecordedGame &recording = client.output;
   Ship *teammate = addGhost(0, Point(200, 0));
   Ship *enemy = addGhost(1, Point(-200, 0));
   ASSERT_TRUE(local->setLoadout({5, 2, 0, 5, 3}, true));  // Cloak and Sensor, silently
   local->getSpawnShieldTimer().clear();
   Move cloak;
   cloak.modulePrimary[0] = true;
   run(local, cloak, 40);  // the fade takes 300 ms
   ASSERT_TRUE(local->isModulePrimaryActive(ShipModule::ModuleCloak));
   for(Ship *other : {teammate, enemy}) {
      other->getSpawnShieldTimer().clear();
      ASSERT_TRUE(other->setLoadout({5, 0, 0, 5, 3}, true));
      run(other, cloak, 40, ClientIdleControlObject);
   }

   rules->teamGame = true;
   recording.canvas.capture<ShipDrawing>();
   // Each ship's position and alpha as drawn, in drawing order.
   auto drawn = [&] {
      std::vector<std::string> ships;
      for(const ShipDrawing &d : recording.canvas.painted<ShipDrawing>())
         ships.push_back(d.pos.toString() + " alpha " + floatToString(d.alpha));
      return ships;
   };
   recording.clear();
   local->render(1);
   teammate->render(1);
   enemy->render(1);
   EXPECT_EQ(drawn(), (std::vector<std::string>{"0 0 alpha 0.25", "200 0 alpha 0.25", "-200 0 alpha 0"}));

   // Through the local ship's active Sensor every ship shows at half strength.
   cloak.modulePrimary[1] = true;
   run(local, cloak, 1);
   ASSERT_TRUE(local->isModulePrimaryActive(ShipModule::ModuleSensor));
   recording.clear();
   enemy->render(1);
   EXPECT_EQ(drawn(), (std::vector<std::string>{"-200 0 alpha 0.5"}));
}

TEST_F(ShipPresentation, ModuleSoundsLoopWhileTheModuleRuns)
{
   RecordedGame &recording = client.output;
   local->getSpawnShieldTimer().clear();
   Move shield;
   shield.modulePrimary[1] = true;
   run(local, shield, 1);
   EXPECT_EQ(recording.count("sound 26 "), 1);
   ASSERT_TRUE(local->getModuleSound(ShipModule::ModuleShield));
   run(local, shield, 3);
   EXPECT_EQ(recording.count("sound 26 "), 1);  // started once, then moved along
   EXPECT_EQ(recording.count("move sound 26"), 3);
   run(local, Move(), 1);
   EXPECT_EQ(recording.count("stop sound 26"), 1);
   EXPECT_FALSE(local->getModuleSound(ShipModule::ModuleShield));

   // Removing the ghost stops what plays.
   run(local, shield, 1);
   local->onGhostDeleted();
   EXPECT_EQ(recording.count("stop sound 26"), 2);
   EXPECT_FALSE(local->isModulePrimaryActive(ShipModule::ModuleShield));
}

TEST_F(ShipPresentation, EngineTrailsAndThrustSparks)
{
   RecordedGame &recording = client.output;
   Move thrust;
   thrust.x = 1;
   run(local, thrust, 5);
   EXPECT_FALSE(local->getEngineTrail(0).isEmpty());
   EXPECT_FALSE(local->getEngineTrail(1).isEmpty());
   EXPECT_GT(recording.count("particle"), 0);

   // The ship paints both trails as it holds them, newest point first, before its body.
   recording.canvas.capture<EngineTrailDrawing>();
   recording.clear();
   local->render(1);
   const std::vector<EngineTrailDrawing> trails = recording.canvas.painted<EngineTrailDrawing>();
   ASSERT_EQ(trails.size(), 2u);
   for(S32 i = 0; i < 2; i++) {
      const std::deque<EngineTrail::Node> &nodes = local->getEngineTrail(i).getNodes();
      ASSERT_EQ(trails[size_t(i)].nodes.size(), nodes.size());
      EXPECT_EQ(trails[size_t(i)].nodes.front().pos, nodes.front().pos);
   }
   auto firstOf = [&](const std::string &line) {
      return std::find(recording.calls.begin(), recording.calls.end(), line) - recording.calls.begin();
   };
   EXPECT_LT(firstOf("paint EngineTrailDrawing"), firstOf("paint ShipDrawing"));

   F32 flames[4];
   local->computeThrusterAmounts(flames);
   EXPECT_FLOAT_EQ(flames[0], 1);  // facing along x, thrusting along x
   EXPECT_FLOAT_EQ(flames[1], -1);

   // A server's ship makes no effects.
   FixtureGame server(&settings, true);
   server.installRules();
   Ship *serverShip = server.add(new Ship(nullptr, 0, Point()));
   Move m = thrust;
   m.time = 10;
   serverShip->setCurrentMove(m);
   serverShip->idle(ServerProcessingClientMove);
   EXPECT_TRUE(serverShip->getEngineTrail(0).isEmpty());
   EXPECT_EQ(server.output.count("particle"), 0);
}

TEST_F(ShipPresentation, ReplayedMovesSnapGlideOrJump)
{
   const struct {
      F32 offset;
      bool interpolating;
      bool snapped;
   } cases[] = {{0.4f, false, true}, {100, true, false}, {250, false, true}};
   for(const auto &c : cases) {
      SCOPED_TRACE(c.offset);
      Move thrust;
      thrust.x = 1;
      run(local, thrust, 3, ClientIdleMainLoop);  // some trail
      local->getState(MoveObject::ActualState).pos = local->getRenderPos() + Point(c.offset, 0);
      local->onMovesReplayed();
      EXPECT_EQ(local->isInterpolating(), c.interpolating);
      EXPECT_EQ(local->getRenderPos() == local->getActualPos(), c.snapped);
      EXPECT_EQ(local->getEngineTrail(0).isEmpty(), c.offset > 200);
   }
}
