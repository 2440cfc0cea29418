// What a server does with the master's answers about a player's reserved name, with the real
// server game, a client that claims its name and the stand-in master (plaxor-masterstub, another
// process) over UDP on loopback: an unsure answer is asked again after 11 seconds, each time
// counted, and a refusal takes the name's mark away only after more than one request.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "multiplayer/GameConnection.h"
#include "multiplayer/MasterServerConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

/// The stand-in master answering every name check with the status; its address once it listens.
struct Stub {
   std::unique_ptr<Child> child;
   std::string address;
   explicit Stub(const std::string &status)
   {
      child = std::make_unique<Child>(std::string(PLAXOR_BINARY_DIR) + "/tools/masterstub/plaxor-masterstub",
                                      std::vector<std::string>{"IP:127.0.0.1:0", "-auth", status, "-seconds", "120"},
                                      "/tmp");
      EXPECT_TRUE(child->waitUntil([&] { return child->currentOut().find("\"port\":") != std::string::npos; }, 20));
      std::string out = child->currentOut();
      size_t at = out.find("\"port\":");
      if(at != std::string::npos)
         address = "IP:127.0.0.1:" + std::to_string(std::atoi(out.c_str() + at + 7));
   }
   size_t requests() const
   {
      const std::string out = child->currentOut();
      const std::string call = "\"call\":\"s2mRequestAuthentication\"";
      size_t n = 0;
      for(size_t at = out.find(call); at != std::string::npos; at = out.find(call, at + 1))
         n++;
      return n;
   }
};

}  // namespace

TEST(MasterAuthentication, AnUnsureAnswerIsAskedAgainAfterElevenSecondsAndARefusalCountsLater)
{
   Stub stub("2");
   ASSERT_FALSE(stub.address.empty());
   HostedGames games({"-master", stub.address});
   ServerGame &server = *games.server;
   server.setReadyToConnectToMaster(true);
   ASSERT_TRUE(games.pump(
      [&] { return server.getConnectionToMaster() && server.getConnectionToMaster()->isEstablished(); }, 5000));

   TestClient *claimer = games.addClient("Claimed");
   claimer->game->getLocalClientInfo()->setAuthenticated(true, 0);   // claims its name
   ASSERT_TRUE(games.join(claimer));
   GameConnection *connection = games.serverConnectionOf(claimer);
   ASSERT_NE(connection, nullptr);
   ASSERT_TRUE(games.pump([&] { return connection->getAuthenticationAttempts() == 1; }, 5000));
   EXPECT_EQ(stub.requests(), 1u);

   // Ten seconds later it has not asked again; past eleven it has, and counts the second answer.
   games.run(1000);
   EXPECT_EQ(stub.requests(), 1u);
   ASSERT_TRUE(games.pump([&] { return connection->getAuthenticationAttempts() == 2; }, 5000));
   EXPECT_EQ(stub.requests(), 2u);

   // A refusal after more than one request takes the mark away; after one it does not.
   ClientInfo *record = connection->getClientInfo();
   record->setAuthenticated(true, 3);
   server.onClientAuthenticated(*record->getId(), record->getName(), 1, 0);
   EXPECT_FALSE(record->isAuthenticated());

   TestClient *other = games.addClient("Other");
   ASSERT_TRUE(games.join(other));
   ClientInfo *first = games.serverConnectionOf(other)->getClientInfo();
   first->setAuthenticated(true, 3);
   server.onClientAuthenticated(*first->getId(), first->getName(), 1, 0);
   EXPECT_TRUE(first->isAuthenticated()) << "asked no more than once";
}
