// The game type's player and administrator calls between the real client games and the real
// server game over UDP on 127.0.0.1: a ban and a kick send the player away and keep them out when
// they come back, chat passes the game connection's flood control, and an administrator's mute
// outlasts the flood counter's ticks.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "gametypes/GameType.h"
#include "multiplayer/BanChecks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

/// Bans and kicks by host, as the ban list keeps them.
class HostBans : public BanChecks {
public:
   bool isKickedHost(const Address &address) const override { return listed(kicked, address); }
   bool isBanned(const Address &address, const std::string &, bool) const override { return listed(banned, address); }
   void addBan(const Address &address, U32 minutes) override
   {
      banned.push_back(address);
      durations.push_back(minutes);
   }
   void saveBanList() override { saves++; }
   void addKickedHost(const Address &address) override { kicked.push_back(address); }

   std::vector<Address> banned, kicked;
   std::vector<U32> durations;
   int saves = 0;

private:
   static bool listed(const std::vector<Address> &list, const Address &address)
   {
      for(const Address &a : list)
         if(a.sameHostAs(address))
            return true;
      return false;
   }
};

/// A level in a temporary folder, hosted by the server game, with the bans above.
struct Hosted {
   TempDir dir;
   std::unique_ptr<HostedGames> games;
   HostBans bans;

   Hosted()
   {
      mkdir(dir.file("levels").c_str(), 0755);
      FILE *f = fopen(dir.file("levels/a.level").c_str(), "wb");
      fputs("GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 9 9\n", f);
      fclose(f);
      games.reset(new HostedGames({"-leveldir", dir.file("levels")}));
      ServerGame &server = *games->server;
      server.setLevelList({"a.level"});
      server.setHostingModePhase(ServerGame::LoadingLevels);
      while(server.getHostingModePhase() == ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      EXPECT_TRUE(server.startHosting());
      server.setBanChecks(&bans);
   }
   ~Hosted() { games->server->setBanChecks(nullptr); }

   /// A player from 127.0.0.1, or from the loopback address given (another host).
   TestClient *join(const std::string &name, const char *from = "IP:127.0.0.1:0")
   {
      TestClient *client = games->addClient(name, {}, Address(from));
      EXPECT_TRUE(games->join(client));
      EXPECT_TRUE(games->pump([&] { return gameTypeOf(client) && !gameTypeOf(client)->isNotPlaying(); }));
      return client;
   }
   GameType *gameTypeOf(TestClient *client) { return getGameType(client->game.get()); }
   ClientInfo *recordOf(TestClient *client)
   {
      GameConnection *c = games->serverConnectionOf(client);
      return c ? c->getClientInfo() : nullptr;
   }
   /// The client's connection ended and it shows the termination box.
   bool terminated(TestClient *client)
   {
      return games->pump([&] { return !client->services.boxes.empty(); });
   }
};

}  // namespace

// A ban goes into the ban list under the player's address, the list is saved, the player is sent
// away with reason 17 and refused when they come back. A player on the admin's own host is not
// banned: that ban would be the admin's too.
TEST(HostedCommands, BannedPlayerStaysOut)
{
   Hosted host;
   TestClient *ann = host.join("Ann");
   TestClient *bob = host.join("Bob", "IP:127.0.0.2:0");
   TestClient *cal = host.join("Cal");
   ASSERT_NE(host.recordOf(ann), nullptr);
   host.recordOf(ann)->setIsAdmin(true);

   host.gameTypeOf(ann)->c2sBanPlayer(StringTableEntry("Cal"), 0);
   EXPECT_TRUE(host.games->pump([&] { return ann->services.hasMessage("Can't ban yourself"); }));
   EXPECT_TRUE(host.bans.banned.empty());
   EXPECT_TRUE(cal->connection() && cal->connection()->isEstablished());

   host.gameTypeOf(ann)->c2sBanPlayer(StringTableEntry("Bob"), 0);
   ASSERT_TRUE(host.terminated(bob));
   EXPECT_EQ(bob->services.boxes.back().title, "Connection Terminated");
   EXPECT_EQ(bob->services.boxLine(2), "You are banned from playing on this server");
   ASSERT_EQ(host.bans.banned.size(), 1u);
   EXPECT_TRUE(host.bans.banned[0].sameHostAs(Address("IP:127.0.0.2:0")));
   EXPECT_EQ(host.bans.durations[0], 60u);
   EXPECT_EQ(host.bans.saves, 1);
   EXPECT_TRUE(host.games->pump([&] { return ann->services.hasMessage("Player was banned"); }));

   // Back again: refused with the ban's reason.
   TestClient *again = host.games->addClient("Bob", {}, Address("IP:127.0.0.2:0"));
   EXPECT_FALSE(host.games->join(again));
   ASSERT_TRUE(host.terminated(again));
   EXPECT_EQ(again->services.boxLine(2), "You are banned from playing on this server");
}

// A kick puts the host on the kick list, sends the player away with reason 3 and tells everyone;
// the player cannot come straight back.
TEST(HostedCommands, KickedPlayerWaits)
{
   Hosted host;
   TestClient *ann = host.join("Ann");
   TestClient *cal = host.join("Cal");
   host.recordOf(ann)->setIsAdmin(true);

   host.gameTypeOf(ann)->c2sKickPlayer(StringTableEntry("Cal"));
   ASSERT_TRUE(host.terminated(cal));
   EXPECT_EQ(cal->services.boxLine(2), "You were kicked off the server by an admin.");
   EXPECT_EQ(host.bans.kicked.size(), 1u);
   EXPECT_TRUE(host.games->pump([&] { return ann->services.hasMessage("Cal was kicked from the game by Ann."); }));

   TestClient *again = host.games->addClient("Cal");
   EXPECT_FALSE(host.games->join(again));
   ASSERT_TRUE(host.terminated(again));
   EXPECT_EQ(again->services.boxLine(2), "You were kicked off the server by an admin.");
}

// Chat goes through the game connection's flood control; an administrator's mute is its own and
// the ticks that lift a flood mute leave it.
TEST(HostedCommands, FloodControlAndAdminMute)
{
   Hosted host;
   TestClient *ann = host.join("Ann");
   TestClient *bob = host.join("Bob");
   GameType *annType = host.gameTypeOf(ann);
   for(const char *line : {"one", "two", "three", "four"})
      annType->c2sSendChat(true, StringPtr(line));
   ASSERT_TRUE(host.games->pump([&] { return bob->services.hasChat("Ann: three"); }));
   host.games->run(20);
   EXPECT_FALSE(bob->services.hasChat("Ann: four"));   // the fourth line in a moment floods

   // The flood mute runs out with the ticks; then chat flows again.
   host.games->run(1600);
   annType->c2sSendChat(true, StringPtr("five"));
   ASSERT_TRUE(host.games->pump([&] { return bob->services.hasChat("Ann: five"); }));

   // An administrator's mute stays through the same ticks, for chat and voice alike.
   host.recordOf(bob)->setIsAdmin(true);
   host.gameTypeOf(bob)->c2sGlobalMutePlayer(StringTableEntry("Ann"));
   ASSERT_TRUE(host.games->pump([&] { return bob->services.hasMessage("Player is muted"); }));
   host.games->run(1600);
   annType->c2sSendChat(true, StringPtr("six"));
   host.gameTypeOf(bob)->c2sSendChat(true, StringPtr("marker"));
   ASSERT_TRUE(host.games->pump([&] { return ann->services.hasChat("Bob: marker"); }));
   host.games->run(20);
   EXPECT_FALSE(bob->services.hasChat("Ann: six"));
   EXPECT_TRUE(host.games->serverConnectionOf(ann)->isChatMuted());
}
