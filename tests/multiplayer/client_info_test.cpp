// Player records: the values a new record starts with, the respawn-delay notices, loadout resets,
// authentication as the server passes it on, and a remote player's record.
#include "support/HostedGames.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

/// Counts the calls the record sends on its connection.
class CountingConnection : public GameConnection {
public:
   // The count goes up when the event is built, and the base class still builds it, so the
   // record's call runs its usual course.
   NetEvent *s2cPlayerSpawnDelayed_makeEvent() override
   {
      spawnDelayed++;
      return GameConnection::s2cPlayerSpawnDelayed_makeEvent();
   }
   // Each call is kept as one string, so a single comparison covers the name, the flag and the
   // badges: Bob, true and 7 give "Bob yes 7".
   NetEvent *s2cSetAuthenticated_makeEvent(StringTableEntry name, bool authenticated, Int<32> badges) override
   {
      authenticatedNames.push_back(std::string(name.getString()) + (authenticated ? " yes " : " no ") +
                                   std::to_string(badges.value));
      return GameConnection::s2cSetAuthenticated_makeEvent(name, authenticated, badges);
   }
   // True is stored for a grant with notify off; a withdrawal, or a grant with notify on, is
   // stored as false.
   NetEvent *s2cSetIsLevelChanger_makeEvent(bool granted, bool notify) override
   {
      levelChanger.push_back(granted && !notify);
      return GameConnection::s2cSetIsLevelChanger_makeEvent(granted, notify);
   }
   int spawnDelayed = 0;
   std::vector<std::string> authenticatedNames;
   std::vector<bool> levelChanger;
};

}  // namespace

TEST(ClientInfo, NewRecords)
{
   GameSettings settings;
   // Port 0 lets the system pick a free port, so servers in tests run side by side don't collide.
   // The settings are declared first because the game is given their address and must be destroyed
   // before them.
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   RefPtr<FullClientInfo> full = new FullClientInfo(&game, nullptr, false);
   EXPECT_FLOAT_EQ(full->getRating(), 0.5f);
   EXPECT_EQ(full->getTeamIndex(), -3);
   EXPECT_FALSE(full->isRobot());
   EXPECT_FALSE(full->isAdmin());
   EXPECT_FALSE(full->isLevelChanger());
   EXPECT_FALSE(full->getId()->valid);
   EXPECT_TRUE(full->getLoadout().empty());

   // Unlike the full record, which starts without rights, this one gets its authentication,
   // badges, admin right and spawn delay from the constructor; the checks below read them back.
   RefPtr<RemoteClientInfo> remote =
      new RemoteClientInfo(&game, StringTableEntry("Ann"), true, 5, false, true, true, false);
   EXPECT_STREQ(remote->getName().getString(), "Ann");
   EXPECT_EQ(remote->getTeamIndex(), -3);
   EXPECT_FLOAT_EQ(remote->getRating(), 0);
   remote->setRating(0.25f);
   EXPECT_FLOAT_EQ(remote->getRating(), 0.25f);
   EXPECT_TRUE(remote->isAuthenticated());
   EXPECT_EQ(remote->getBadges(), 5u);
   EXPECT_TRUE(remote->isAdmin());
   EXPECT_FALSE(remote->isLevelChanger());
   EXPECT_TRUE(remote->isSpawnDelayed());
   // Stops the test here on null, since the next line dereferences the pointer.
   ASSERT_NE(remote->getVoiceSfx(), nullptr);
   EXPECT_EQ(remote->getVoiceSfx()->getProfile(), SoundProfile::Voice);
   // A remote record has no connection, so code that sends through a record must expect null here.
   EXPECT_EQ(remote->getGameConnection(), nullptr);
}

// The player hears of a delayed respawn once; lifting the delay sends the player nothing.
TEST(ClientInfo, SpawnDelayNoticesOnce)
{
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   RefPtr<CountingConnection> connection = new CountingConnection;
   RefPtr<FullClientInfo> record = new FullClientInfo(&game, connection, false);
   record->setSpawnDelayed(true);
   // The flag is already set, so this call must send nothing: a notice goes out on the change from
   // false to true, not on each call.
   record->setSpawnDelayed(true);
   EXPECT_EQ(connection->spawnDelayed, 1);
   EXPECT_TRUE(record->isSpawnDelayed());
   record->setSpawnDelayed(false);
   EXPECT_EQ(connection->spawnDelayed, 1);
   EXPECT_FALSE(record->isSpawnDelayed());
}

TEST(ClientInfo, ResetLoadout)
{
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   RefPtr<FullClientInfo> record = new FullClientInfo(&game, nullptr, false);
   record->requestLoadout({0, 1, 2, 3, 4});
   // The two lists differ from each other and from the default, so a list that survived the reset
   // would show in the checks below.
   record->setSpawnLoadout({4, 3, 2, 1, 0});
   record->resetLoadout(false);
   // With false the requested list is not kept: the record falls back to this default, and the
   // spawn loadout is emptied.
   EXPECT_EQ(record->getLoadout(), (std::vector<U8>{1, 0, 0, 5, 3}));
   EXPECT_TRUE(record->getSpawnLoadout().empty());

   // The reset above left the default in place, so the list is requested again; otherwise the last
   // check would have nothing of the player's own to find.
   record->requestLoadout({0, 1, 2, 3, 4});
   record->resetLoadout(true);  // asks again for what it had
   EXPECT_EQ(record->getLoadout(), (std::vector<U8>{0, 1, 2, 3, 4}));
}

// An authenticated server-side record tells every other player with a connection, becomes a
// level changer and is told so; a client-side record keeps it to itself.
TEST(ClientInfo, AuthenticationIsPassedOn)
{
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   // One connection per player, so that what each of them is sent can be checked separately.
   RefPtr<CountingConnection> own = new CountingConnection, other = new CountingConnection,
                              sameName = new CountingConnection;
   RefPtr<FullClientInfo> bob = new FullClientInfo(&game, own, false);
   RefPtr<FullClientInfo> ann = new FullClientInfo(&game, other, false);
   RefPtr<FullClientInfo> bob2 = new FullClientInfo(&game, sameName, false);
   // The robot has no connection but is in the client list, so passing the news round has to step
   // over it.
   RefPtr<FullClientInfo> robot = new FullClientInfo(&game, nullptr, true);
   bob->setName(StringTableEntry("Bob"));
   ann->setName(StringTableEntry("Ann"));
   // A second record with Bob's name but its own connection: it is told nothing, which shows that
   // the name decides who is left out, not the record.
   bob2->setName(StringTableEntry("Bob"));
   robot->setName(StringTableEntry("Robot"));
   for(FullClientInfo *r : {bob.getPointer(), ann.getPointer(), bob2.getPointer(), robot.getPointer()})
      game.addToClientList(r);

   // Raised first, so that finding it lowered below proves that setAuthenticated cleared it.
   bob->setNeedToCheckAuthenticationWithMaster(true);
   bob->setAuthenticated(true, 7);
   EXPECT_TRUE(bob->isAuthenticated());
   EXPECT_EQ(bob->getBadges(), 7u);
   EXPECT_FALSE(bob->getNeedToCheckAuthenticationWithMaster());
   EXPECT_EQ(other->authenticatedNames, (std::vector<std::string>{"Bob yes 7"}));
   EXPECT_TRUE(sameName->authenticatedNames.empty());
   EXPECT_TRUE(own->authenticatedNames.empty());
   EXPECT_TRUE(bob->isLevelChanger());
   // The player's own connection gets the level-changer grant, without notify, but no
   // authentication message about itself.
   EXPECT_EQ(own->levelChanger, (std::vector<bool>{true}));

   // Losing authentication is passed on to the others as well, with the badges now 0.
   bob->setAuthenticated(false, 0);
   EXPECT_EQ(other->authenticatedNames, (std::vector<std::string>{"Bob yes 7", "Bob no 0"}));
   // Still the one grant from before: losing authentication sends the player no further
   // level-changer message.
   EXPECT_EQ(own->levelChanger.size(), 1u);

   TestClient client("Cat");
   client.game->getLocalClientInfo()->setAuthenticated(true, 1);
   EXPECT_TRUE(client.game->getLocalClientInfo()->isAuthenticated());
   // The same call made Bob a level changer on the server; on a client's own record it changes the
   // authentication and leaves that right alone.
   EXPECT_FALSE(client.game->getLocalClientInfo()->isLevelChanger());
}
