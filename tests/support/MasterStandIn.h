// The stand-in master server (plaxor-masterstub) on a free loopback port, for the clients and
// servers of a test: what a player's client would find on the internet, on this machine. A client
// pointed at a port where nothing answers says so in a box after about ten seconds, over whatever
// the test is looking at, and that box takes the next key: a client under test gets this one.
#pragma once

#include "support/ChildProcess.h"

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class MasterStandIn {
public:
   explicit MasterStandIn(const std::string &folder, const std::vector<std::string> &options = {})
   {
      std::vector<std::string> args = {"IP:127.0.0.1:0", "-seconds", "600"};
      args.insert(args.end(), options.begin(), options.end());
      mChild = std::make_unique<Child>(builtProgram("tools/masterstub/plaxor-masterstub"), args, folder);
      mAddress = waitForMatch(*mChild, "\"address\":\"(IP:127\\.0\\.0\\.1:[0-9]+)\"");
   }
   ~MasterStandIn()
   {
      mChild->signal(SIGTERM);
      mChild->wait(10);
   }
   MasterStandIn(const MasterStandIn &) = delete;
   MasterStandIn &operator=(const MasterStandIn &) = delete;

   /// "" when it never listened.
   const std::string &address() const { return mAddress; }
   /// Its lines so far (one JSON object each).
   std::string output() const { return mChild->currentOut(); }

private:
   std::unique_ptr<Child> mChild;
   std::string mAddress;
};

}  // namespace TestSupport
