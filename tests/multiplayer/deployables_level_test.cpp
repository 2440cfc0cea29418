// Deployables read from a level by a server with the real game type: turrets and projectors stand
// on the barriers the game type built from the wall lines before them, a projector's field reaches
// the opposite wall, pick-ups and planted objects take their places and teams.
#include "support/HostedGames.h"

#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/items/PickupItem.h"
#include "objects/weapons/Mine.h"
#include "objects/weapons/SpyBug.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

// Collects the objects of type T, or of a class derived from it, in database order. The pointers
// are borrowed from the database, so use them only while the game and its objects live.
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

TEST(DeployablesLevel, ItemsStandOnTheGameTypesWallsAndTakeTheLevelsValues)
{
   // Two walls 10 wide along x = 0 and x = 300 (faces at x = 5 and x = 295).
   GameSettings settings;
   ServerGame server(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   // Positions are multiplied by the GridSize of 10, but a wall's width is not: "BarrierMaker 10
   // 30 0 30 50" is a wall 10 wide from (300, 0) to (300, 500). Keep the wall lines ahead of the
   // items that stand on them.
   server.parseLevelLines("GameType 10 8\nGridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                          "BarrierMaker 10 0 0 0 50\nBarrierMaker 10 30 0 30 50\n"
                          "Turret 0 1.5 20 5 W=Triple\nForceFieldProjector 1 1.5 40\nTurret -1 15 20\n"
                          "Mine 10 10\nSpyBug 1 11 10\nRepairItem 12 10 0\nEnergyItem 13 10\n",
                          server.getGameObjDatabase(), false, "d.level");

   std::vector<Turret *> turrets = objectsOf<Turret>(server);
   ASSERT_EQ(turrets.size(), 2u);
   // Told apart by team (0 and -1), so the test doesn't depend on the order in the database.
   Turret *mounted = turrets[0]->getTeam() == 0 ? turrets[0] : turrets[1];
   Turret *loose = mounted == turrets[0] ? turrets[1] : turrets[0];
   // The line puts it at 1.5 * 10 = 15 and 20 * 10 = 200; it moves to the wall face at x = 5, plus
   // one unit.
   EXPECT_EQ(mounted->getPos(), Point(6, 200)) << "one unit off the wall face it stands on";
   EXPECT_EQ(mounted->getAnchorNormal(), Point(1, 0));
   EXPECT_EQ(mounted->getWeaponType(), WeaponType::WeaponTriple);
   // The 5 that follows the position in the turret's line.
   EXPECT_EQ(mounted->getHealRate(), 5);
   EXPECT_TRUE(mounted->isEnabled());
   // At x = 150 both faces, 5 and 295, are 145 away, so it stays put and keeps the normal (1, 0).
   EXPECT_EQ(loose->getPos(), Point(150, 200)) << "no wall within 100: the level's place";
   EXPECT_EQ(loose->getAnchorNormal(), Point(1, 0));
   EXPECT_FALSE(loose->isEnabled()) << "a neutral item starts disabled";

   std::vector<ForceFieldProjector *> projectors = objectsOf<ForceFieldProjector>(server);
   ASSERT_EQ(projectors.size(), 1u);
   ForceField *field = projectors[0]->getForceField();
   ASSERT_NE(field, nullptr) << "an enabled level projector raises its field as it enters the game";
   // The projector's line gives (15, 400); the field starts 16 from the left face and runs level
   // to the right one at 295.
   EXPECT_EQ(field->getStart(), Point(21, 400));
   EXPECT_NEAR(field->getEnd().x, 295, 0.01f);
   EXPECT_NEAR(field->getEnd().y, 400, 0.01f);
   EXPECT_EQ(field->getTeam(), 1);

   std::vector<Mine *> mines = objectsOf<Mine>(server);
   ASSERT_EQ(mines.size(), 1u);
   // The mine's line holds only a position, whereas the spy bug's begins with its team, 1.
   EXPECT_EQ(mines[0]->getTeam(), -2) << "level mines are hostile to all";
   std::vector<SpyBug *> bugs = objectsOf<SpyBug>(server);
   ASSERT_EQ(bugs.size(), 1u);
   EXPECT_EQ(bugs[0]->getTeam(), 1);
   std::vector<RepairItem *> repairs = objectsOf<RepairItem>(server);
   ASSERT_EQ(repairs.size(), 1u);
   // The 0 written in the line is kept as a real value, not replaced by a default.
   EXPECT_EQ(repairs[0]->getRepopDelay(), 0);
   std::vector<EnergyItem *> energies = objectsOf<EnergyItem>(server);
   ASSERT_EQ(energies.size(), 1u);
   // This line gives no delay, so the item keeps its default of 20.
   EXPECT_EQ(energies[0]->getRepopDelay(), 20);
}
