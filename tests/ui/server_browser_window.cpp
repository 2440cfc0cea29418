// A player finding a game with the real client on a virtual screen, driven by xdotool: two
// dedicated servers (their own processes, on 127.0.0.1) registered with the stand-in master, and a
// third one that only the client's AlwaysPingList names. J opens the browser, which lists all three
// with their names, pings and players; Down and Enter join the second, whose log shows the player.
// Then the same on a local network of its own (a network namespace, made when the test runs as
// root): the browser's broadcast finds the server there. The screenshots are the game's own
// (Ctrl+Q), looked at pixel by pixel.
#include "client/screen/UserInterface.h"
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"
#include "support/RealClientWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::Child;
using TestSupport::PixelBox;
using TestSupport::TempDir;

#if defined(PLAXOR_ADDRESS_SANITIZER)  // Mesa's driver leaks at unload (see TestWindow.h)
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace {

const std::vector<std::string> NoLeakCheck = {"ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"};

/// A dedicated server in its own folder, telling the master given (or a silent one) about itself.
struct DedicatedServer {
   TempDir dir;
   TestSupport::LoopbackUdpPort silentMaster;
   std::unique_ptr<Child> child;
   std::string address;

   DedicatedServer(const std::string &name, const std::string &master)
   {
      child = std::make_unique<Child>(TestSupport::plaxorExecutable(),
                                      std::vector<std::string>{"-dedicated", "-hostaddr", "IP:127.0.0.1:0", "-master",
                                                               master.empty() ? silentMaster.address() : master,
                                                               "-hostname", name},
                                      dir.path(), NoLeakCheck);
      address = TestSupport::waitForMatch(*child, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)");
   }
   ~DedicatedServer()
   {
      child->signal(SIGTERM);
      child->wait(20);
   }
};

std::string clientSettings(const std::string &pingList)
{
   return "[Settings]\nNickname=Tester\nLastName=Tester\nWindowXPos=0\nWindowYPos=0\nWindowMode=Window\n"
          "[Updater]\nUseUpdater=No\n[Connections]\nAlwaysPingList=" +
      pingList + "\n";
}

/// The width of the white text in the name column of a table row.
int nameWidth(const CanvasImage &image, int row)
{
   const int y = 101 + 18 * row;
   const PixelBox box = image.boxOfColor(Colors::white, 60, PixelBox{3, y, 390, y + 15});
   return box.empty() ? 0 : box.right - box.left + 1;
}

/// The table row under the selection's highlight bar (-1 when none of the first three).
int highlightedRow(const CanvasImage &image)
{
   for(int row = 0; row < 3; row++)
      if(image.isColorAt(1, 101 + 18 * row + 8, Color(0, 0, 0.4f), 12))
         return row;
   return -1;
}

/// Waits until the file holds the text (false after the seconds given).
bool waitUntilFile(const std::string &path, const std::string &text, int seconds)
{
   for(int i = 0; i < seconds * 20; i++) {
      if(TestSupport::readFile(path).find(text) != std::string::npos)
         return true;
      TestSupport::pauseMs(50);
   }
   return false;
}

}  // namespace

TEST(ServerBrowserWindow, ListsTheMastersServersAndThePingListsAndJoinsOne)
{
   TestSupport::VirtualScreen display(1024, 768);
   if(!TestSupport::RealClientWindow::hasXdotool())
      GTEST_SKIP() << "needs xdotool";
   if(!display.ok())
      GTEST_SKIP() << display.problem();

   TempDir stubDir;
   Child stub(TestSupport::builtProgram("tools/masterstub/plaxor-masterstub"),
              {"IP:127.0.0.1:0", "-seconds", "120", "-name", "Loopback master"}, stubDir.path());
   const std::string port = TestSupport::waitForMatch(stub, "\"port\":([0-9]+)");
   ASSERT_FALSE(port.empty()) << stub.currentOut();
   const std::string master = "IP:127.0.0.1:" + port;

   // Names of clearly different widths, so that the table shows which is which.
   const std::vector<std::string> names = {"Ace", "Bravo Station Number Two", "Cove"};
   DedicatedServer ace(names[0], master), bravo(names[1], master), cove(names[2], "");
   ASSERT_FALSE(ace.address.empty() || bravo.address.empty() || cove.address.empty());
   ASSERT_TRUE(stub.waitUntil(
      [&] {
         const std::string out = stub.currentOut();
         size_t n = 0;
         for(size_t at = out.find("\"isServer\":true,\"robots\""); at != std::string::npos;
             at = out.find("\"isServer\":true,\"robots\"", at + 1))
            n++;
         return n >= 2;
      },
      30))
      << stub.currentOut();

   TempDir dir;
   TestSupport::writeFile(dir.file("plaxor.ini"), clientSettings(cove.address));
   TestSupport::RealClientWindow player(dir.path());
   player.xdotool({"mousemove", "1020", "760"});  // the pointer rests outside the window
   Child client(TestSupport::plaxorExecutable(), {"-rootdatadir", dir.path(), "-master", master}, dir.path(),
                NoLeakCheck);
   ASSERT_TRUE(player.find(60)) << "no window: " << client.currentOut();

   ASSERT_TRUE(player.keys({"j"}));
   // The master's list, the pings and the queries take a moment (longer on a busy machine).
   CanvasImage lobby = player.screenshotWhen("server_browser_lobby", [&](const CanvasImage &image) {
      for(int row = 0; row < 3; row++)
         if(std::abs(nameWidth(image, row) - UserInterface::getStringWidth(14, names[size_t(row)].c_str())) > 6)
            return false;
      return true;
   });
   ASSERT_EQ(lobby.width, 800) << client.currentOut();
   EXPECT_TRUE(lobby.isColorAt(5, 70, Color(0, 0.35f, 0))) << "the title band";
   EXPECT_FALSE(lobby.boxOfColor(Color(0.8f, 0.8f, 1), 40, PixelBox{0, 0, 799, 14}).empty())
      << "connected to the master: its line in light blue";
   // Sorted by name: each row shows its server's own name (its width) with a green ping and the
   // yellow player count of an empty server; nothing in a fourth row.
   for(int row = 0; row < 3; row++) {
      SCOPED_TRACE(names[size_t(row)]);
      const int expected = UserInterface::getStringWidth(14, names[size_t(row)].c_str());
      EXPECT_NEAR(nameWidth(lobby, row), expected, 6);
      const int y = 101 + 18 * row;
      EXPECT_FALSE(lobby.boxOfColor(Colors::green, 60, PixelBox{449, y, 489, y + 15}).empty()) << "ping";
      EXPECT_FALSE(lobby.boxOfColor(Colors::yellow, 60, PixelBox{493, y, 520, y + 15}).empty()) << "players";
      EXPECT_GT(lobby.countDrawn(PixelBox{616, y, 799, y + 15}), 20) << "address";
   }
   EXPECT_TRUE(lobby.isBlank(PixelBox{3, 101 + 18 * 3 + 1, 390, 101 + 18 * 4 - 2}));
   EXPECT_NE(stub.currentOut().find("\"call\":\"c2mQueryServers\""), std::string::npos);
   EXPECT_NE(stub.currentOut().find("\"call\":\"c2mJoinGlobalChat\""), std::string::npos);

   // The selection follows the entry first listed (whichever answered first), wherever the sort
   // put it: Up or Down onto the second row, then Enter; the server sees the player arrive.
   const int selected = highlightedRow(lobby);
   ASSERT_GE(selected, 0) << "one row is highlighted";
   if(selected != 1) {
      ASSERT_TRUE(player.keys({selected == 0 ? "Down" : "Up"}));
   }
   CanvasImage chosen = player.screenshotWhen("server_browser_chosen",
                                              [](const CanvasImage &image) { return highlightedRow(image) == 1; });
   ASSERT_EQ(highlightedRow(chosen), 1);
   ASSERT_TRUE(player.keys({"Return"}));
   EXPECT_TRUE(bravo.child->waitUntil(
      [&] { return bravo.child->currentOut().find("client \"Tester\" connected.") != std::string::npos; }, 20))
      << bravo.child->currentOut() << client.currentOut();
   EXPECT_EQ(ace.child->currentOut().find("client \"Tester\""), std::string::npos);
   EXPECT_NE(stub.currentOut().find("\"call\":\"c2mLeaveGlobalChat\""), std::string::npos)
      << "joining leaves the lobby chat";
   TestSupport::pauseMs(1500);
   player.screenshot("server_browser_joined");
}

// The browser's broadcast on a network of the test's own: a veth pair in a new network namespace
// holds the client and a server on the default port; nothing leaves the namespace.
TEST(ServerBrowserWindow, FindsAServerOnTheLocalNetwork)
{
   if(geteuid() != 0)
      GTEST_SKIP() << "making a network namespace needs root";
   if(access("/usr/bin/unshare", X_OK) != 0 || access("/usr/sbin/ip", X_OK) != 0)
      GTEST_SKIP() << "needs unshare and ip";
   if(!TestSupport::RealClientWindow::hasXdotool())
      GTEST_SKIP() << "needs xdotool";
   // Whether this machine lets the test make a namespace with a veth pair at all.
   const TestSupport::ChildResult probe = TestSupport::runChild(
      "/usr/bin/unshare", {"-n", "/usr/sbin/ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"}, "/tmp");
   if(probe.exitCode != 0)
      GTEST_SKIP() << "no network namespace with a veth pair here: " << probe.out << probe.err;
   TestSupport::VirtualScreen display(1024, 768);
   if(!display.ok())
      GTEST_SKIP() << display.problem();

   TempDir dir;
   TestSupport::writeFile(dir.file("plaxor.ini"), clientSettings("IP:Broadcast:28000"));
   TempDir serverDir;
   const std::string plaxor = TestSupport::plaxorExecutable();
   // Nobody listens on the namespace's own loopback port 9: neither program finds a master.
   const std::string script =
      "ip link set lo up && ip link add v0 type veth peer name v1 && ip addr add 10.201.0.1/24 dev v0 && "
      "ip link set v0 up && ip link set v1 up && ip route add default dev v0 || exit 97\n"
      "cd '" +
      serverDir.path() + "' && '" + plaxor +
      "' -dedicated -hostaddr IP:Any:28000 -master IP:127.0.0.1:9 -hostname 'Delta LAN' > '" + dir.file("server.out") +
      "' 2>&1 &\necho $! > '" + dir.file("server.pid") + "'\ncd '" + dir.path() + "' && exec '" + plaxor +
      "' -rootdatadir '" + dir.path() + "' -master IP:127.0.0.1:9\n";
   TestSupport::RealClientWindow player(dir.path());
   player.xdotool({"mousemove", "1020", "760"});
   auto client = std::make_unique<Child>("/usr/bin/unshare", std::vector<std::string>{"-n", "/bin/sh", "-c", script},
                                         dir.path(), NoLeakCheck);
   const auto stopServer = [&] {
      const std::string pid = TestSupport::readFile(dir.file("server.pid"));
      if(std::atoi(pid.c_str()) > 0)
         kill(std::atoi(pid.c_str()), SIGTERM);
   };
   if(!player.find(60)) {
      const TestSupport::ChildResult r = client->wait(5);
      stopServer();
      if(r.exitCode == 97)
         GTEST_SKIP() << "no network namespace with a veth pair here: " << r.out << r.err;
      FAIL() << "no window: " << r.out << r.err;
   }
   ASSERT_TRUE(waitUntilFile(dir.file("server.out"), "Server listening on", 20))
      << TestSupport::readFile(dir.file("server.out"));

   ASSERT_TRUE(player.keys({"j"}));
   const int expected = UserInterface::getStringWidth(14, "Delta LAN");
   CanvasImage lobby = player.screenshotWhen(
      "server_browser_lan", [&](const CanvasImage &image) { return std::abs(nameWidth(image, 0) - expected) <= 6; });
   ASSERT_EQ(lobby.width, 800);
   EXPECT_NEAR(nameWidth(lobby, 0), expected, 6) << "the server answered";
   EXPECT_TRUE(lobby.isBlank(PixelBox{3, 101 + 18 + 1, 390, 101 + 18 * 2 - 2})) << "listed once";
   EXPECT_FALSE(lobby.boxOfColor(Colors::red, 40, PixelBox{0, 0, 799, 14}).empty()) << "no master: the red line";

   ASSERT_TRUE(player.keys({"Return"}));
   EXPECT_TRUE(waitUntilFile(dir.file("server.out"), "client \"Tester\" connected.", 20))
      << TestSupport::readFile(dir.file("server.out"));
   client.reset();
   stopServer();
}
