// A garbage flood from many loopback ports at a dedicated server (the real program) while a real
// client plays on it: the system must not drop the player's packets with the flood's because the
// server's receive buffer filled between two ticks.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <random>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using TestSupport::builtProgram;
using TestSupport::Child;
using TestSupport::ChildResult;
using TestSupport::LoopbackUdpPort;
using TestSupport::plaxorExecutable;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

/// The datagrams the system dropped at the UDP socket bound to 127.0.0.1:port, as the system
/// counts them in /proc/net/udp; -1 when no such socket is listed.
long droppedAt(int port)
{
   char local[32];
   std::snprintf(local, sizeof(local), "0100007F:%04X", port);
   std::istringstream table(readFile("/proc/net/udp"));
   std::string line;
   std::getline(table, line);  // the heading
   while(std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, address, field, last;
      fields >> slot >> address;
      if(address != local)
         continue;
      while(fields >> field)
         last = field;
      return std::stol(last);
   }
   return -1;
}

/// Sends random bytes from `ports` sockets of 127.0.0.1 (in turn) at `perSecond` datagrams a
/// second to the port for the given time; returns the datagrams sent.
long flood(int port, int ports, int perSecond, std::chrono::milliseconds length)
{
   std::vector<int> sockets;
   for(int i = 0; i < ports; i++) {
      int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if(fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0)
         sockets.push_back(fd);
      else if(fd >= 0)
         close(fd);
   }
   sockaddr_in to{};
   to.sin_family = AF_INET;
   to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   to.sin_port = htons(port);

   std::mt19937 random(29);
   std::uniform_int_distribution<int> byte(0, 255), size(1, 120);
   unsigned char bytes[120];
   long sent = 0;
   const auto start = std::chrono::steady_clock::now();
   // Every millisecond, what the rate owes by then: the flood keeps its rate even when this thread
   // is held up for a while.
   for(auto now = start; now - start < length; now = std::chrono::steady_clock::now()) {
      long owed =
         long(std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() * perSecond / 1000000);
      for(; sent < owed; sent++) {
         int n = size(random);
         for(int i = 0; i < n; i++)
            bytes[i] = static_cast<unsigned char>(byte(random));
         sendto(sockets[std::size_t(sent) % sockets.size()], bytes, std::size_t(n), 0,
                reinterpret_cast<const sockaddr *>(&to), sizeof(to));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
   }
   for(int fd : sockets)
      close(fd);
   return sent;
}

}  // namespace

// 64 ports at 2,000 and then 8,000 garbage datagrams a second, three seconds each, while a player
// flies: the system drops under 1% of what reaches the server's socket (the player's packets among
// them), and the player plays on to the end of his run. (A buffer of 32 KiB lost some 4% at
// 8,000 a second even on an idle machine, and more on a busy one, where the ticks come late.)
TEST(DatagramFlood, GarbageFromManyPortsCostsAPlayerNoPackets)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
   LoopbackUdpPort master;
   Child server(plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                dir.path());
   std::smatch match;
   std::string out;
   ASSERT_TRUE(server.waitUntil([&] {
      out = server.currentOut();
      return std::regex_search(out, match, std::regex("Server listening on IP:127\\.0\\.0\\.1:([0-9]+)"));
   })) << out;
   const int port = std::stoi(match[1]);
   const std::string address = "IP:127.0.0.1:" + std::string(match[1]);

   Child player(builtProgram("tools/probe/plaxor-probe"), {address, "--name", "Pilot", "--fly", "--seconds", "9"},
                dir.path());
   ASSERT_TRUE(player.waitUntil([&] { return player.currentOut().find("connected ") != std::string::npos; }))
      << player.currentOut();

   for(int perSecond : {2000, 8000}) {
      SCOPED_TRACE(std::to_string(perSecond) + " a second");
      const long droppedBefore = droppedAt(port);
      ASSERT_GE(droppedBefore, 0) << readFile("/proc/net/udp");
      const long sent = flood(port, 64, perSecond, std::chrono::milliseconds(3000));
      const long dropped = droppedAt(port) - droppedBefore;
      EXPECT_GT(sent, perSecond * 29 / 10);
      EXPECT_LT(dropped * 100, sent) << dropped << " of " << sent << " datagrams dropped";
   }

   ChildResult run = player.wait(30);
   EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
   EXPECT_EQ(run.out.find("disconnected"), std::string::npos) << run.out;
   server.signal(SIGTERM);
   server.wait();
}
