// Two processes of the handshake peer: a server and a client connect over loopback, exchange
// packets, and the server hears the client's disconnect; a killed client times out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *peerPath()
{
   static std::string path = std::string(PLAXOR_BINARY_DIR) + "/tools/netpeer/plaxor-netpeer";
   return path.c_str();
}

/// A child process whose standard output goes to a file.
struct Child {
   pid_t pid = -1;
   std::string outFile;

   Child(const std::vector<std::string> &args, const std::string &out) : outFile(out)
   {
      pid = fork();
      if(pid == 0) {
         int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         dup2(fd, 1);
         dup2(fd, 2);
         std::vector<char *> argv;
         for(const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
         argv.push_back(nullptr);
         execv(argv[0], argv.data());
         _exit(127);
      }
   }
   ~Child()
   {
      if(pid > 0) {
         kill(pid, SIGKILL);
         waitpid(pid, nullptr, 0);
      }
   }

   std::string output() const
   {
      std::ifstream in(outFile);
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
   }

   /// Waits (up to a generous bound, not a measured duration) until the output matches.
   bool waitFor(const std::regex &pattern, std::smatch *match = nullptr, int maxSeconds = 60) const
   {
      for(int i = 0; i < maxSeconds * 50; i++) {
         std::string text = output();
         std::smatch m;
         if(std::regex_search(text, m, pattern)) {
            if(match) {
               static std::string keep;
               keep = text;
               std::regex_search(keep, *match, pattern);
            }
            return true;
         }
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return false;
   }

   /// Waits for the exit and returns its status (-1 when it did not exit in time).
   int wait(int maxSeconds = 60)
   {
      for(int i = 0; i < maxSeconds * 50; i++) {
         int status = 0;
         if(waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
         }
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return -1;
   }
};

std::string tempPath(const char *name)
{
   return std::string(PLAXOR_BINARY_DIR) + "/netpeer_test_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace

TEST(NetPeer, ClientDisconnectAndTimeoutReachTheServer)
{
   ASSERT_EQ(access(peerPath(), X_OK), 0) << peerPath();
   Child server({peerPath(), "server", "IP:127.0.0.1:0", "--ping-timeout", "200", "--ping-retries", "2"},
                tempPath("server.log"));
   std::smatch m;
   ASSERT_TRUE(server.waitFor(std::regex("Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)"), &m));
   std::string address = m[1];

   // A client that runs for two seconds and then disconnects with its reason.
   Child client({peerPath(), "client", address, "2"}, tempPath("client.log"));
   EXPECT_EQ(client.wait(), 0) << client.output();
   std::string clientOut = client.output();
   EXPECT_NE(clientOut.find("Received Connect Accept - connection established."), std::string::npos);
   ASSERT_TRUE(std::regex_search(clientOut, m, std::regex("Disconnecting after 2 s; ([0-9]+) packets sent, ([0-9]+) received")));
   EXPECT_GT(std::stoi(m[1]), 0);
   EXPECT_GT(std::stoi(m[2]), 0);

   ASSERT_TRUE(server.waitFor(std::regex("Connection IP:127\\.0\\.0\\.1:[0-9]+ ended: reason 4 \\(Client finished\\); [0-9]+ packets sent, ([1-9][0-9]*) received")))
      << server.output();
   std::string serverOut = server.output();
   EXPECT_NE(serverOut.find("Accepted connection from IP:127.0.0.1:"), std::string::npos);
   EXPECT_NE(serverOut.find("Sending Connect Accept - connection established."), std::string::npos);

   // A client killed while connected: the server reports a timeout.
   Child doomed({peerPath(), "client", address, "600"}, tempPath("doomed.log"));
   ASSERT_TRUE(doomed.waitFor(std::regex("Connected to IP:127\\.0\\.0\\.1:[0-9]+")));
   ASSERT_TRUE(server.waitFor(std::regex("Accepted connection from [^\\n]*\\n(.|\\n)*Accepted connection from")));
   kill(doomed.pid, SIGKILL);
   doomed.wait();
   ASSERT_TRUE(server.waitFor(std::regex("ended: reason 0 \\(Timeout\\)"))) << server.output();

   kill(server.pid, SIGTERM);
   EXPECT_EQ(server.wait(), 0);
   EXPECT_NE(server.output().find("Server stopping"), std::string::npos);

   unlink(server.outFile.c_str());
   unlink(client.outFile.c_str());
   unlink(doomed.outFile.c_str());
}
