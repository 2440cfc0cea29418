// A dedicated server, the real program in its own process, on a free loopback port of its own and
// pointed at a master that never answers; stopped in order (SIGTERM) when the object goes.
#pragma once

#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class RunningServer {
public:
   /// Starts `plaxor -dedicated ... ARGS` in the folder and waits until it listens.
   RunningServer(const std::string &cwd, std::vector<std::string> args)
   {
      args.insert(args.begin(), {"-dedicated", "-hostaddr", "IP:127.0.0.1:0", "-master", mMaster.address()});
      mChild = std::make_unique<Child>(plaxorExecutable(), args, cwd);
      mAddress = waitForMatch(*mChild, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)");
   }
   ~RunningServer()
   {
      mChild->signal(SIGTERM);
      mChild->wait();
   }
   RunningServer(const RunningServer &) = delete;
   RunningServer &operator=(const RunningServer &) = delete;

   /// Where clients connect ("" when it never listened).
   const std::string &address() const { return mAddress; }
   /// The folder its "hosting levels from folder" line names.
   std::string levelFolder() { return waitForMatch(*mChild, "hosting levels from folder ([^\n]*)\n"); }
   Child &child() { return *mChild; }

private:
   LoopbackUdpPort mMaster;
   std::unique_ptr<Child> mChild;
   std::string mAddress;
};

}  // namespace TestSupport
