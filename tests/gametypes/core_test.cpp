// Core: team scores from the cores standing, panels hit by angle and repaired, destruction and the
// game's end, the level lines, the panels on the wire, and on clients the heartbeat, the panel
// debris and the three explosions.
#include "support/GameTypeFixture.h"

#include "gametypes/CoreGameType.h"
#include "gametypes/CoreItem.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

constexpr F32 TwoPi = 6.28318530718f;

const char *const TwoTeams = "CoreGameType 10\nGridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";

struct CoreWorld : ::testing::Test, RulesWorld {
   CoreGameType *coreRules = nullptr;
   void loadLevel(const std::string &cores)
   {
      load(TwoTeams + cores);
      coreRules = dynamic_cast<CoreGameType *>(rules);
      ASSERT_NE(coreRules, nullptr);
   }
   CoreItem *core(size_t i) { return dynamic_cast<CoreItem *>(coreRules->getCores().at(i).getPointer()); }
   /// A point hit on the middle of the panel by the damager.
   static DamageInfo hitOnPanel(CoreItem *core, S32 panel, GameObject *damager, F32 amount)
   {
      F32 a = core->getPanelGeometry().angle + (F32(panel) + 0.5f) * TwoPi / 10;
      DamageInfo info;
      info.hitPoint = core->getPos() + Point(std::cos(a), std::sin(a)) * 100;
      info.amount = amount;
      info.source = damager;
      return info;
   }
   void destroy(CoreItem *core, GameObject *damager)
   {
      for(S32 i = 0; i < 10; i++) {
         DamageInfo info = hitOnPanel(core, i, damager, 1);
         core->damageObject(&info);
      }
   }
};

}  // namespace

TEST_F(CoreWorld, DestroyingEveryEnemyCoreWinsTheGame)
{
   loadLevel("CoreItem 0 10 0 0\nCoreItem 0 10 0 100\nCoreItem 1 10 100 0\nCoreItem 1 10 100 100\n");
   FakeClientInfo *a = human("Ann");
   human("Bob");
   ASSERT_EQ(a->getTeamIndex(), 0);
   EXPECT_EQ(team(0)->getScore(), -2);
   EXPECT_EQ(team(1)->getScore(), -2);
   EXPECT_EQ(rules->getWinningScore(), 0);

   // Blue's own hits change nothing.
   Projectile *shot = game.add(new Projectile(WeaponType::WeaponPhaser, shipOf(a)));
   destroy(core(0), shot);
   EXPECT_FLOAT_EQ(core(0)->getHealth(), 1.0f);
   EXPECT_FALSE(core(0)->isDestroyed());

   destroy(core(2), shot);
   EXPECT_TRUE(core(2)->isDestroyed());
   EXPECT_EQ(takeMessageTexts(), (std::vector<std::string>{"%e0 destroyed a %e1 Core! /30 Ann Red"}));
   EXPECT_EQ(team(0)->getScore(), -1);
   EXPECT_EQ(team(1)->getScore(), -2);
   EXPECT_EQ(a->getScore(), 0) << "the destruction scores teams only";
   EXPECT_FALSE(rules->isGameOver());
   EXPECT_EQ(core(2)->getObjectTypeNumber(), DeletedType);  // deleted 1800 ms later

   destroy(core(3), shot);
   EXPECT_EQ(team(0)->getScore(), 0);
   EXPECT_TRUE(rules->isGameOver());
   EXPECT_FALSE(coreRules->isTeamCoreBeingAttacked(0));
}

TEST_F(CoreWorld, OwnAndUnknownDestroyers)
{
   loadLevel("CoreItem 0 10 0 0\nCoreItem 1 10 100 0\nCoreItem 1 10 100 100\n");
   FakeClientInfo *a = human("Ann");
   human("Bob");
   EXPECT_EQ(team(0)->getScore(), -2);
   EXPECT_EQ(team(1)->getScore(), -1);
   // Ann fires for Blue, then moves to Red before her shot destroys a Red core: her own team's.
   Projectile *shot = game.add(new Projectile(WeaponType::WeaponPhaser, shipOf(a)));
   a->setTeamIndex(1);
   destroy(core(1), shot);
   EXPECT_EQ(takeMessageTexts(), (std::vector<std::string>{"%e0 destroyed own %e1 Core! /30 Ann Red"}));
   EXPECT_EQ(team(0)->getScore(), -1);
   EXPECT_EQ(team(1)->getScore(), -1);
   EXPECT_EQ(a->getScore(), 0);

   // Destroyed by nothing known.
   FixtureCarriable *rock = game.add(new FixtureCarriable(ResourceItemType, Point(0, 0)));
   destroy(core(2), rock);
   // Blue's last enemy core: Blue reaches 0 and wins.
   EXPECT_EQ(
      takeMessageTexts(),
      (std::vector<std::string>{"Something destroyed a %e0 Core! /30 Red", "%e0%e1 wins the game! /30 Team  Blue"}));
   EXPECT_TRUE(rules->isGameOver());
}

// A core stops the bullets that reach it and takes their damage; once destroyed, bullets pass.
TEST_F(CoreWorld, BulletsStrikeAStandingCore)
{
   loadLevel("CoreItem 1 10 100 0\n");
   const Point centre = core(0)->getPos();
   Projectile *bullet =
      game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, centre - Point(150, 0), Point(600, 0)));
   game.serverTick(200);
   EXPECT_TRUE(bullet->hasCollided());
   EXPECT_LT(core(0)->getHealth(), 1.0f);

   CoreItem *standing = core(0);
   destroy(standing, bullet);
   ASSERT_TRUE(standing->isDestroyed());
   Projectile *late = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, centre - Point(150, 0), Point(600, 0)));
   game.serverTick(200);
   EXPECT_FALSE(late->hasCollided());
}

TEST_F(CoreWorld, PanelsByAngleRepairAndAttack)
{
   loadLevel("CoreItem 1 10 0 0\n");
   FakeClientInfo *a = human("Ann");
   Ship *ann = shipOf(a);
   CoreItem *c = core(0);
   EXPECT_FLOAT_EQ(c->getStartingHealth(), 0.01f);
   EXPECT_FLOAT_EQ(c->getPanelFullHealth(), 0.001f);

   // A hit of 0.5 takes 0.0005 off the panel it faces, and only that one.
   DamageInfo info = hitOnPanel(c, 3, ann, 0.5f);
   c->damageObject(&info);
   for(S32 i = 0; i < 10; i++)
      EXPECT_FLOAT_EQ(c->getPanelHealth(i), i == 3 ? 0.0005f : 0.001f);
   EXPECT_EQ(c->getAttackedTimer().getCurrent(), 600u);
   EXPECT_FLOAT_EQ(c->getHealth(), 0.95f);

   // Area damage counts from the damager's position.
   ann->setPos(c->getPanelGeometry().midpoints[7] * 3);
   DamageInfo area;
   area.kind = DamageInfo::AreaDamage;
   area.amount = 2;
   area.source = ann;
   area.hitPoint = Point(1e6f, 0);
   c->damageObject(&area);
   EXPECT_EQ(c->getPanelHealth(7), 0.0f);

   // A repairer near panel 3's corner repairs it (not past full); the dead panel stays dead.
   ann->setPos(c->getPanelGeometry().vertices[3]);
   EXPECT_EQ(c->getRepairLocations(ann->getPos()).size(), 1u);
   EXPECT_EQ(c->getRepairLocations(ann->getPos())[0], c->getPanelGeometry().repairPoints[3]);
   DamageInfo repair;
   repair.amount = -0.2f;
   repair.source = ann;
   c->damageObject(&repair);
   EXPECT_FLOAT_EQ(c->getPanelHealth(3), 0.0007f);
   repair.amount = -5;
   c->damageObject(&repair);
   EXPECT_FLOAT_EQ(c->getPanelHealth(3), 0.001f);
   EXPECT_TRUE(c->getRepairLocations(ann->getPos()).empty());
   ann->setPos(c->getPanelGeometry().vertices[7]);
   c->damageObject(&repair);
   EXPECT_EQ(c->getPanelHealth(7), 0.0f);
   ann->setPos(Point(5000, 0));
   EXPECT_TRUE(c->getRepairLocations(ann->getPos()).empty());

   // The attack ends 600 ms after the last hit, and the clients hear of it.
   NetObject::collapseDirtyList();
   for(int i = 0; i < 60; i++)
      game.serverTick(10);
   EXPECT_EQ(c->getAttackedTimer().getCurrent(), 0u);
   EXPECT_TRUE(c->getDirtyMask() & CoreItem::AttackedMask);
}

// The HUD's record of a Core game: the core column with each team's cores (the attack marks come
// from the clients' copies of the cores), and the level and type texts of the mission overlay.
TEST_F(CoreWorld, HudModelShowsTheCoreColumn)
{
   loadLevel("LevelName Reactor\nLevelDescription Hold it\nCoreItem 0 10 0 0\nCoreItem 0 10 0 100\n"
             "CoreItem 1 10 100 0\n");
   human("Ann");

   HudModel model = coreRules->getHudModel();
   EXPECT_EQ(model.scoreStyle, HudScoreStyle::CoreScores);
   EXPECT_TRUE(model.teamGame);
   ASSERT_EQ(model.teams.size(), 2u);
   EXPECT_EQ(model.teams[0].coreCount, 2);
   EXPECT_EQ(model.teams[1].coreCount, 1);
   EXPECT_FALSE(model.teams[0].coreUnderAttack);
   EXPECT_EQ(model.levelName, "Reactor");
   EXPECT_EQ(model.levelDescription, "Hold it");
   EXPECT_EQ(model.shortName, "Core");
   EXPECT_EQ(model.longName, "Core");
   EXPECT_EQ(model.instruction, "Destroy all the opposing team's Cores");
   EXPECT_FALSE(model.teamPrefix);  // the Core game has no individual play
}

TEST(CoreItemPanels, AnAngleJustUnderAFullTurnIsTheLastPanel)
{
   CoreItem core(Point(0, 0));  // no game: the panels do not turn
   EXPECT_EQ(core.getPanelAt(Point(100, -0.0001f)), 9);
   EXPECT_EQ(core.getPanelAt(Point(100, 0.0001f)), 0);
   EXPECT_EQ(core.getPanelAt(Point(-100, 0.0001f)), 4);
}

TEST(CoreItemPanels, HealthLevels)
{
   struct Case {
      F32 fraction;
      U32 level;
   } cases[] = {{0, 0}, {1.0f / 16, 1}, {1.0f / 15, 1}, {0.5f, 7}, {14.9f / 15, 14}, {1, 15}, {-0.1f, 0}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.fraction);
      EXPECT_EQ(CoreItem::healthLevel(c.fraction * 0.001f, 0.001f), c.level);
   }
}

TEST(CoreLevelLines, CoreItemAndCoreGameType)
{
   GameSettings settings;
   FixtureGame game(&settings, true);
   game.parseLevelLines(
      std::string(TwoTeams) +
         "CoreItem 1 250 5 6\nCoreItem 1 10 5\nCoreItem 0 0 5 6\nCoreItem 0 -3 5 6\nCoreItem 0 nan 5 6\n",
      game.getGameObjDatabase(), false, "t.level");
   std::vector<CoreItem *> cores = game.objectsOf<CoreItem>();
   ASSERT_EQ(cores.size(), 1u);  // a 3-word line and hit points that are no positive number are rejected
   EXPECT_EQ(cores[0]->getTeam(), 1);
   EXPECT_FLOAT_EQ(cores[0]->getStartingHealth(), 0.25f);
   EXPECT_EQ(cores[0]->getPos(), Point(50, 60));
   EXPECT_EQ(cores[0]->toLevelCode(10), "CoreItem 1 250.000000 5 6");
   EXPECT_EQ(cores[0]->getAttributeString(), "Health: 250");
   EXPECT_STREQ(cores[0]->getKillMessage().getString(), "crashed into a core");
   EXPECT_TRUE(cores[0]->isGhostable());
   Point centre;
   F32 radius = 0;
   ASSERT_TRUE(cores[0]->getCollisionCircle(0, centre, radius));
   EXPECT_EQ(radius, 100);
   EXPECT_EQ(cores[0]->getRadius(), 200);

   CoreGameType *coreRules = dynamic_cast<CoreGameType *>(game.getGameType());
   ASSERT_NE(coreRules, nullptr);
   EXPECT_EQ(coreRules->toLevelLine(), "CoreGameType 10");
   const char *words[] = {"2.5", "99"};
   EXPECT_TRUE(coreRules->processLevelArgs(2, words));
   EXPECT_EQ(coreRules->toLevelLine(), "CoreGameType 2.5");
   EXPECT_EQ(coreRules->getWinningScore(), 0);
   EXPECT_TRUE(coreRules->processLevelArgs(0, words));
   EXPECT_EQ(coreRules->toLevelLine(), "CoreGameType 2.5");
   std::vector<std::string> keys = coreRules->getGameParameterKeys();
   EXPECT_EQ(std::find(keys.begin(), keys.end(), "Win Score"), keys.end());
   EXPECT_EQ(keys.size(), 10u);
}

// The hit points a level maker gives a core are written back as given, and a written line reads
// back to the same starting health (0.04 times 1000 in floats is 39.999999...).
TEST(CoreLevelLines, HitPointsWrittenAsGiven)
{
   const struct {
      const char *given, *written;
   } cases[] = {
      {"40", "40.000000"},    {"37", "37.000000"},    {"1", "1.000000"},          {"1000", "1000.000000"},
      {"12.35", "12.350000"}, {"0.0000001", "1e-07"}, {"123.4567", "123.456700"},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.given);
      GameSettings settings;
      FixtureGame game(&settings, true);
      game.parseLevelLines(std::string(TwoTeams) + "CoreItem 0 " + c.given + " 1 2\n", game.getGameObjDatabase(), false,
                           "t.level");
      std::vector<CoreItem *> cores = game.objectsOf<CoreItem>();
      ASSERT_EQ(cores.size(), 1u);
      const std::string line = cores[0]->toLevelCode(10);
      EXPECT_EQ(line, std::string("CoreItem 0 ") + c.written + " 1 2");

      FixtureGame again(&settings, true);
      again.parseLevelLines(std::string(TwoTeams) + line + "\n", again.getGameObjDatabase(), false, "t.level");
      std::vector<CoreItem *> reread = again.objectsOf<CoreItem>();
      ASSERT_EQ(reread.size(), 1u);
      EXPECT_EQ(reread[0]->getStartingHealth(), cores[0]->getStartingHealth());
   }
}

// The panels on the wire: a round trip, every cut read ends bad, a destroyed core.
TEST(CoreReplication, PanelsDestructionAndCutReads)
{
   GameSettings settings;
   FixtureGame server(&settings, true), client(&settings, false);
   RecordedGame &presentation = client.output;
   CoreItem *core = server.add(new CoreItem(Point(0, 0)));
   core->setTeam(1);
   core->setStartingHealth(0.01f);
   DamageInfo info;
   info.amount = 0.95f;  // panel 0 keeps 1/20 of its health: level 1
   info.hitPoint = core->getPanelGeometry().midpoints[0] * 2;
   core->damageObject(&info);
   info.amount = 5;
   info.hitPoint = core->getPanelGeometry().midpoints[4] * 2;
   core->damageObject(&info);

   CoreItem *ghost = client.makeGhost<CoreItem>();
   ghost->setStartingHealth(0.01f);
   EncodedUpdate update = encodeUpdate(core, nullptr, 0xFFFFFFFFu, true);
   auto read = decodeUpdate(ghost, nullptr, update, true);
   EXPECT_TRUE(read.second);
   EXPECT_EQ(read.first, update.bits);
   EXPECT_EQ(ghost->getTeam(), 1);
   EXPECT_FLOAT_EQ(ghost->getPanelHealth(0), 0.001f / 15);
   EXPECT_EQ(ghost->getPanelHealth(4), 0.0f);
   EXPECT_FLOAT_EQ(ghost->getPanelHealth(5), 0.001f);
   EXPECT_TRUE(ghost->isBeingAttacked());
   EXPECT_EQ(presentation.count("sound 46"), 1) << "the panel that died";
   EXPECT_GE(presentation.count("debris"), 10);

   for(U32 bits = 0; bits < update.bits; bits++) {
      CoreItem *cut = client.makeGhost<CoreItem>();
      EXPECT_FALSE(decodeUpdate(cut, nullptr, update, true, S32(bits)).second) << bits;
      cut->destroySelf();
   }

   // Destroyed: every panel 0, the first explosion at once, then two more 600 ms apart.
   for(S32 i = 0; i < 10; i++) {
      info.hitPoint = core->getPanelGeometry().midpoints[i] * 2;
      core->damageObject(&info);
   }
   ASSERT_TRUE(core->isDestroyed());
   presentation.clear();
   update = encodeUpdate(core, nullptr, CoreItem::DestroyedMask);
   EXPECT_TRUE(decodeUpdate(ghost, nullptr, update).second);
   EXPECT_TRUE(ghost->isDestroyed());
   EXPECT_EQ(ghost->getDisableCollisionCount(), 1);
   EXPECT_EQ(presentation.count("blast 600"), 1);
   for(int i = 0; i < 200; i++) {
      Move move;
      move.time = 10;
      ghost->setCurrentMove(move);
      ghost->idle(ClientIdleMainLoop);
   }
   EXPECT_EQ(presentation.count("blast 500"), 1);
   EXPECT_EQ(presentation.count("blast 400"), 1);
   EXPECT_EQ(presentation.count("blast"), 3);
   EXPECT_EQ(presentation.count("sound 45"), 3);
   EXPECT_EQ(ghost->getExplosionCount(), 3);
   // A second destroyed update does not start over.
   EXPECT_TRUE(decodeUpdate(ghost, nullptr, update).second);
   EXPECT_EQ(ghost->getDisableCollisionCount(), 1);
   ghost->destroySelf();
}

TEST(CoreClient, HeartbeatByHealth)
{
   GameSettings settings;
   FixtureGame client(&settings, false);
   RecordedGame &presentation = client.output;
   CoreItem *ghost = client.makeGhost<CoreItem>();
   ghost->setStartingHealth(0.01f);
   auto run = [&](int ms) {
      for(int i = 0; i < ms / 10; i++) {
         Move move;
         move.time = 10;
         ghost->setCurrentMove(move);
         ghost->idle(ClientIdleMainLoop);
      }
   };
   // Full health: 2000 ms between beats.
   run(2000);
   EXPECT_EQ(presentation.count("sound 44"), 0);
   run(10);
   EXPECT_EQ(presentation.count("sound 44"), 1);
   EXPECT_EQ(ghost->getHeartbeatTimer().getPeriod(), 2000u);

   // At half health: 500 + 1500 x 0.25.
   for(S32 i = 0; i < 5; i++) {
      DamageInfo info;
      info.amount = 1;
      info.hitPoint = ghost->getPanelGeometry().midpoints[i] * 2;
      ghost->damageObject(&info);
   }
   EXPECT_FLOAT_EQ(ghost->getHealth(), 0.5f);
   run(2010);
   EXPECT_EQ(ghost->getHeartbeatTimer().getPeriod(), 875u);
   ghost->destroySelf();
}
