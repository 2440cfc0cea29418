// Password guessing held back by host: the throttle's arithmetic, and wrong server and admin
// passwords from clients that connect again and again over UDP on 127.0.0.1 (the data
// connection's share is in resource_transfer_test.cpp, against the real program).
#include "support/HostedLevels.h"

#include "multiplayer/PasswordThrottle.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

// Three free failures; then a hold of 5 s that doubles with each failure up to ten minutes, per
// host whatever the port; a success clears the host; a host quiet for an hour is forgotten.
TEST(PasswordThrottle, HoldsGrowPerHost)
{
   PasswordThrottle throttle;
   const Address host("IP:10.0.0.1:1000"), samePortless("IP:10.0.0.1:2000"), other("IP:10.0.0.2:1000");
   struct Step {
      U32 at;
      U32 hold;  ///< the hold the failure at that time starts
   } steps[] = {{0, 0}, {10, 0}, {20, 5000}, {5020, 10000}, {15020, 20000}, {35020, 40000}};
   for(const Step &step : steps) {
      SCOPED_TRACE(step.at);
      EXPECT_TRUE(throttle.allows(samePortless, step.at));
      EXPECT_EQ(throttle.recordFailure(host, step.at), step.hold);
      if(step.hold) {
         EXPECT_FALSE(throttle.allows(samePortless, step.at + step.hold - 1));
         EXPECT_EQ(throttle.holdLeft(host, step.at + 1), step.hold - 1);
      }
      EXPECT_TRUE(throttle.allows(other, step.at));
   }
   EXPECT_EQ(throttle.getFailures(host), 6u);
   for(int i = 0; i < 30; i++)
      throttle.recordFailure(host, 100000);
   EXPECT_EQ(throttle.holdLeft(host, 100000), PasswordThrottle::LongestHoldMs);

   throttle.recordSuccess(samePortless);
   EXPECT_TRUE(throttle.allows(host, 100001));
   EXPECT_EQ(throttle.getFailures(host), 0u);

   throttle.recordFailure(other, 0);
   throttle.recordFailure(host, PasswordThrottle::ForgetAfterMs);  // the other's quiet hour is up
   EXPECT_EQ(throttle.getFailures(other), 0u);
   EXPECT_EQ(throttle.getFailures(host), 1u);

   // The clock wraps: differences still hold.
   PasswordThrottle late;
   for(U32 t : {0xFFFFFFF0u, 0xFFFFFFF8u, 0xFFFFFFFFu})
      late.recordFailure(host, t);
   EXPECT_FALSE(late.allows(host, 100));
   EXPECT_TRUE(late.allows(host, 5000));
}

// A full list lets the longest quiet host go.
TEST(PasswordThrottle, TheListIsBounded)
{
   PasswordThrottle throttle;
   for(U32 i = 0; i < PasswordThrottle::MaxHosts + 10; i++) {
      Address host(IPProtocol, Address::Any, 1);
      host.netNum[0] = 0x0A000000u + i;
      throttle.recordFailure(host, i);
   }
   Address first(IPProtocol, Address::Any, 1), last(IPProtocol, Address::Any, 1);
   first.netNum[0] = 0x0A000000u;
   last.netNum[0] = 0x0A000000u + PasswordThrottle::MaxHosts + 9;
   EXPECT_EQ(throttle.getFailures(first), 0u);
   EXPECT_EQ(throttle.getFailures(last), 1u);
}

// Wrong server passwords from one host are counted over its connections: after the third, even
// the right one is refused for the hold, while another host joins; once the hold is over the
// right one joins and clears the count.
TEST(PasswordGuessing, ServerPasswordGuessesAreHeldAcrossConnections)
{
   LogLines log(ServerFilter | LogConnection);
   HostedLevels host({"-serverpassword", "secret"});
   HostedGames &games = *host.games;
   auto attempt = [&](const std::string &typed, const char *from) {
      TestClient *client = games.addClient("Guesser", {}, Address(from));
      client->services.typedPassword = typed;
      client->services.requestedServerName = "Guessed";
      settingsIniFile.setValue("SavedServerPasswords", "Guessed", "");
      return games.join(client);
   };
   for(int i = 0; i < 3; i++)
      EXPECT_FALSE(attempt("guess" + std::to_string(i), "IP:127.0.0.1:0")) << i;
   EXPECT_TRUE(log.has("127.0.0.1 - 3 wrong passwords (the last one the server password): its password attempts are "
                       "refused for 5 seconds"));
   EXPECT_FALSE(attempt("secret", "IP:127.0.0.1:0")) << "held";
   // Each refusal is logged with the name asked for and why.
   auto logged = [&](const std::string &text) {
      return std::any_of(log.lines.begin(), log.lines.end(),
                         [&](const std::string &line) { return line.find(text) != std::string::npos; });
   };
   EXPECT_TRUE(logged("client \"Guesser\" refused: wrong or missing server password"));
   EXPECT_TRUE(logged("client \"Guesser\" refused: password attempts held back"));
   EXPECT_TRUE(attempt("secret", "IP:127.0.0.2:0")) << "another host";

   games.run(60, 100);  // six seconds of the network's clock
   EXPECT_TRUE(attempt("secret", "IP:127.0.0.1:0"));
   EXPECT_EQ(games.server->getPasswordThrottle().getFailures(Address("IP:127.0.0.1:0")), 0u);
   settingsIniFile.deleteValue("SavedServerPasswords", "Guessed");
}

// Wrong admin passwords, each from a new connection of the same host: the third starts the hold,
// in which the right password grants nothing; afterwards it does.
TEST(PasswordGuessing, AdminPasswordGuessesAreHeldAcrossReconnects)
{
   LogLines log(ServerFilter | LogConnection);
   HostedLevels host({"-adminpassword", "secret"});
   HostedGames &games = *host.games;
   for(int i = 0; i < 3; i++) {
      TestClient *guesser = host.join("Guesser");
      GameConnection *server = host.server(guesser);
      guesser->connection()->submitPassword("guess" + std::to_string(i));
      ASSERT_TRUE(games.pump([&] { return server->getWrongPasswordCount() == 1; }));
      guesser->game->closeConnectionToGameServer();
      ASSERT_TRUE(games.pump([&] { return games.server->getPlayerCount() == 0; }));
   }
   EXPECT_TRUE(log.has("127.0.0.1 - 3 wrong passwords (the last one the admin or level-change password): its "
                       "password attempts are refused for 5 seconds"));

   TestClient *bob = host.join("Bob");
   GameConnection *server = host.server(bob);
   bob->connection()->submitPassword("secret");
   ASSERT_TRUE(games.pump([&] { return server->getWrongPasswordCount() == 1; }));
   EXPECT_FALSE(bob->game->getLocalClientInfo()->isAdmin());
   EXPECT_TRUE(log.hasPrefix(server->getNetAddressString() +
                             " - client \"Bob\" provided a password while its host is held; refused."));

   games.run(60, 100);
   bob->connection()->submitPassword("secret");
   ASSERT_TRUE(games.pump([&] { return bob->game->getLocalClientInfo()->isAdmin(); }));
}
