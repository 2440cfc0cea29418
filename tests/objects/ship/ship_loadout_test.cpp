// A ship's loadout: the preset text form, weapon selection and applying a loadout.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

// Checks how a five-entry loadout, two module numbers followed by three weapon numbers, is
// converted to and from text, selected from and applied to a ship. The text and weapon-selection
// tests need no game. The later ones share a fixture with a game, an owning player and a
// connection controlling the ship, because applying a loadout also shows in messages, statistics
// and the dirty mask. Applying returns whether the loadout changed, and the tests pair that result
// with those side effects.
typedef std::vector<U8> Loadout;

}  // namespace

TEST(ShipLoadout, PresetTextForm)
{
   struct Case {
      const char *text;
      bool ok;
      Loadout loadout;
      const char *log;  // the configuration-error line, or null
   } cases[] = {
      {"Turbo,Shield,Phaser,Mine,Burst", true, {1, 0, 0, 5, 3}, nullptr},
      {"turbo,SHIELD,phaser,mine,burst", true, {1, 0, 0, 5, 3}, nullptr},  // letter case is ignored
      // Empty pieces are dropped; duplicates and forbidden weapons are the game type's business.
      {"Shield,,Shield,Turret,Turret,Heat Seeker", true, {0, 0, 6, 6, 4}, nullptr},
      {"Sensor,Armor,Spy Bug,Bouncer,Triple", true, {2, 6, 7, 1, 2}, nullptr},
      {"", false, {}, nullptr},
      {"Turbo,Shield,Phaser,Mine", false, {}, "Misconfigured loadout preset found in INI"},
      {"Turbo,Shield,Phaser,Mine,Burst,Mine", false, {}, "Misconfigured loadout preset found in INI"},
      {" Shield,Turbo,Phaser,Mine,Burst", false, {}, "Unknown module found in loadout preset in INI file:  Shield"},
      {"Turbo,Phaser,Phaser,Mine,Burst", false, {}, "Unknown module found in loadout preset in INI file: Phaser"},
      {"Turbo,Shield,Phaser,Mine,Burst ", false, {}, "Unknown weapon found in loadout preset in INI file: Burst "},
      {"Turbo,Shield,%s%n,Mine,Burst", false, {}, "Unknown weapon found in loadout preset in INI file: %s%n"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      CapturedLogLines log(LogConfigurationError);
      // Starts with junk so that the rejected rows prove a failed parse empties the output instead
      // of leaving the caller's old entries in it.
      Loadout out = {9, 9};
      EXPECT_EQ(Ship::stringToLoadout(c.text, out), c.ok);
      EXPECT_EQ(out, c.loadout);
      // Empty text is the one rejected row with a null log: it fails without a configuration
      // error.
      if(c.log)
         EXPECT_EQ(log.lines, std::vector<std::string>{c.log});
      else
         EXPECT_TRUE(log.lines.empty());
      if(c.ok) {
         // It writes back to the canonical text.
         Loadout again;
         EXPECT_TRUE(Ship::stringToLoadout(Ship::loadoutToString(out), again));
         // Compares numbers, not text, because accepted input need not be canonical:
         // "turbo,SHIELD,..." comes back as "Turbo,Shield,...".
         EXPECT_EQ(again, out);
      }
   }
   EXPECT_EQ(Ship::loadoutToString({1, 0, 0, 5, 3}), "Turbo,Shield,Phaser,Mine,Burst");
   // Modules and weapons are numbered separately: 0 is Shield in the first two places but Phaser
   // in the last three.
   EXPECT_EQ(Ship::loadoutToString({0, 0, 6, 6, 4}), "Shield,Shield,Turret,Turret,Heat Seeker");
   // A wrong length, four entries here and six below, gives empty text, not a partial list.
   EXPECT_EQ(Ship::loadoutToString({1, 0, 0, 5}), "");
   EXPECT_EQ(Ship::loadoutToString({1, 0, 0, 5, 3, 3}), "");
   EXPECT_EQ(Ship::loadoutToString({7, 0, 0, 5, 3}), "");  // no module 7
}

TEST(ShipLoadout, SelectWeaponWrapsBothWays)
{
   Ship ship;
   // Indexes wrap modulo the three weapon slots, negatives included: -4 leaves remainder -1, which
   // becomes 2. They are absolute, not steps from the current slot: -1 gives 2 although the case
   // before it left slot 1 active.
   const std::pair<S32, S32> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {-1, 2}, {-2, 1}, {-3, 0}, {-4, 2}};
   for(const auto &c : cases) {
      SCOPED_TRACE(c.first);
      ship.selectWeapon(c.first);
      EXPECT_EQ(ship.getActiveWeaponIndex(), c.second);
   }
}

class ShipLoadoutInGame : public ::testing::Test {
protected:
   void SetUp() override
   {
      game.installRules();
      player = new FakeClientInfo("Pilot");
      ship = game.add(new Ship(player, 0, Point(0, 0)));
      ship->setOwner(player);
      connection = new FixtureConnection;
      connection->setControlObject(ship);
   }

   GameSettings settings;
   // Declared after settings, so the settings whose address it takes are constructed before it and
   // destroyed after it.
   FixtureGame game{&settings, true};
   RefPtr<FakeClientInfo> player;
   RefPtr<FixtureConnection> connection;
   Ship *ship = nullptr;
};

TEST_F(ShipLoadoutInGame, TheDefaultAndTheSameLoadoutAgain)
{
   Loadout loadout;
   ship->getLoadout(loadout);
   EXPECT_EQ(loadout, Ship::DefaultLoadout);
   EXPECT_EQ(loadout, (Loadout{1, 0, 0, 5, 3}));
   EXPECT_TRUE(ship->hasModule(ShipModule::ModuleBoost));
   EXPECT_FALSE(ship->hasModule(ShipModule::ModuleSensor));
   EXPECT_TRUE(ship->isLoadoutSameAsCurrent(loadout));
   // A matching prefix is not enough; the length must agree too.
   EXPECT_FALSE(ship->isLoadoutSameAsCurrent({1, 0, 0, 5}));

   // The same loadout: nothing changes, nothing is sent or counted.
   EXPECT_FALSE(ship->setLoadout({1, 0, 0, 5, 3}));
   EXPECT_TRUE(connection->messages.empty());
   EXPECT_EQ(player->getStatistics()->getLoadoutChanges(), 0u);
   EXPECT_EQ(ship->getDirtyMask() & Ship::LoadoutMask, 0u);
}

TEST_F(ShipLoadoutInGame, ActiveWeaponFollowsItsWeaponAndThePlayerIsTold)
{
   ship->selectWeapon(0);  // the Phaser
   // The weapon part is now 3, 0, 5, so Phaser (0) sits in weapon slot 1 and the selection moves
   // there from slot 0.
   EXPECT_TRUE(ship->setLoadout({1, 0, 3, 0, 5}));
   EXPECT_EQ(ship->getActiveWeaponIndex(), 1);
   EXPECT_EQ(ship->getActiveWeapon(), WeaponType::WeaponPhaser);
   ASSERT_EQ(connection->messages.size(), 1u);
   EXPECT_EQ(connection->messages[0].colorIndex, 4u);
   EXPECT_EQ(connection->messages[0].soundIndex, 40u);
   EXPECT_EQ(connection->messages[0].text, "Ship loadout configuration updated.");
   EXPECT_EQ(player->getStatistics()->getLoadoutChanges(), 1u);
   EXPECT_NE(ship->getDirtyMask() & Ship::LoadoutMask, 0u);

   // The Mine moves from slot 2 to slot 1; then a loadout without it selects slot 0.
   ship->selectWeapon(2);
   EXPECT_TRUE(ship->setLoadout({1, 0, 1, 5, 0}));
   EXPECT_EQ(ship->getActiveWeaponIndex(), 1);
   EXPECT_TRUE(ship->setLoadout({1, 0, 1, 2, 3}));
   EXPECT_EQ(ship->getActiveWeaponIndex(), 0);

   // Silent: no message, and the active slot is left as it was.
   ship->selectWeapon(2);
   // Slot 2 held weapon 3, which this loadout puts in slot 0. Following the weapon would select 0,
   // so the 2 expected below shows that the slot number was kept.
   EXPECT_TRUE(ship->setLoadout({0, 2, 3, 1, 0}, true));
   EXPECT_EQ(ship->getActiveWeaponIndex(), 2);
   EXPECT_EQ(connection->messages.size(), 3u);
   // The silent change still counts as the fourth, though only three messages were sent.
   EXPECT_EQ(player->getStatistics()->getLoadoutChanges(), 4u);
}

TEST_F(ShipLoadoutInGame, ALoadoutOutsideTheTablesIsNeverApplied)
{
   // 7 is past the modules yet valid as a weapon (Spy Bug), so each part has its own limit;
   // weapons end before 8.
   EXPECT_FALSE(ship->setLoadout({7, 0, 0, 5, 3}));
   EXPECT_FALSE(ship->setLoadout({1, 0, 0, 5, 8}));
   EXPECT_FALSE(ship->setLoadout({1, 0, 0}));
   Loadout loadout;
   ship->getLoadout(loadout);
   // Rejection is all or nothing: the valid entries beside a bad one are not applied either.
   EXPECT_EQ(loadout, Ship::DefaultLoadout);
   EXPECT_TRUE(connection->messages.empty());
}

TEST_F(ShipLoadoutInGame, LeavingTheEngineerDropsTheResourceItems)
{
   ASSERT_TRUE(ship->setLoadout({4, 0, 0, 5, 3}));  // Engineer
   // The flag is the control: it must stay aboard when the resource items are dropped.
   FixtureCarriable *flag = game.add(new FixtureCarriable(FlagType));
   FixtureCarriable *first = game.add(new FixtureCarriable(ResourceItemType));
   FixtureCarriable *second = game.add(new FixtureCarriable(ResourceItemType));
   for(FixtureCarriable *item : {flag, first, second})
      item->mountToShip(ship);
   ASSERT_EQ(ship->getMountedItems().size(), 3u);

   // Only the second module changes, from 0 to 1. Module 4 remains, so a changed loadout alone
   // drops nothing.
   EXPECT_TRUE(ship->setLoadout({4, 1, 0, 5, 3}));  // still an engineer
   EXPECT_EQ(ship->getMountedItems().size(), 3u);

   EXPECT_TRUE(ship->setLoadout({1, 0, 0, 5, 3}));
   // Stops the test here on a wrong count, since the next line indexes the first item.
   ASSERT_EQ(ship->getMountedItems().size(), 1u);
   EXPECT_EQ(ship->getMountedItems()[0].getPointer(), flag);
   EXPECT_FALSE(first->isMounted());
   EXPECT_FALSE(second->isMounted());
   EXPECT_TRUE(ship->isCarryingItem(FlagType));
   EXPECT_FALSE(ship->isCarryingItem(ResourceItemType));
}
