// A person's path into a game: the real client (the plaxor program on a virtual X display) joins
// a server game on 127.0.0.1 hosting a bundled level with robots; xdotool holds thrust and fire
// for a few seconds. The server's own records of the player agree: it joined under its name, its
// ship moved the way the held key pushes it, and it fired. The client's screenshots (its Ctrl+Q)
// show the level's walls, the player's ship and the HUD, and, with the scoreboard key held, a
// panel per team with a line for every player. A second player opens the helper menus by their
// keys: a quick-chat message comes back in the chat area, five loadout picks reach the server,
// and so does a loadout preset.
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/Statistics.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/ServerGame.h"
#include "net/platform/Platform.h"
#include "objects/ship/Ship.h"
#include "script/ScriptHost.h"
#include "support/ChildProcess.h"
#include "support/MasterStandIn.h"
#include "support/PngFile.h"
#include "script/robots/Robot.h"
#include "support/VirtualScreen.h"
#include "support/CanvasImage.h"

#include "client/game/ScoreboardLayout.h"
#include "client/screen/UserInterface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

// The Mesa driver the client's window loads keeps an allocation lost at unload (see TestWindow).
#if defined(PLAXOR_ADDRESS_SANITIZER)
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace {

/// A server game in this process on a free port of 127.0.0.1, ticked on the real clock.
struct RunningServer {
   TempDir dir;
   GameSettings settings;
   std::unique_ptr<ServerGame> game;
   U32 last = 0;

   explicit RunningServer(const std::string &levelFile)
   {
      ScriptHost::install();
      mkdir(dir.file("levels").c_str(), 0755);
      writeFile(dir.file("levels/level.level"), readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/" + levelFile));
      std::vector<std::string> words = {"-leveldir",  dir.file("levels"), "-robotdir", PLAXOR_SOURCE_DIR "/data/robots",
                                        "-scriptsdir", PLAXOR_SOURCE_DIR "/data/scripts", "-hostname", "Window host"};
      EXPECT_TRUE(settings.parseCmdLineParams(words).ok);
      settings.resolveSettings();
      resolveFolders(&settings);
      game.reset(new ServerGame(Address(IPProtocol, Address::Localhost, 0), &settings, false, true));
      game->setLevelList({"level.level"});
      game->setHostingModePhase(ServerGame::LoadingLevels);
      while(game->getHostingModePhase() == ServerGame::LoadingLevels)
         game->loadNextLevelInfo();
      EXPECT_TRUE(game->startHosting());
      last = getRealMilliseconds();
   }

   std::string address() const { return game->getNetInterface()->getBoundAddress().toString(); }

   /// Ticks the server on the real clock until the condition holds or the seconds are over.
   bool runUntil(const std::function<bool()> &done, double seconds)
   {
      const U32 end = getRealMilliseconds() + U32(seconds * 1000);
      while(getRealMilliseconds() < end) {
         if(done && done())
            return true;
         usleep(5000);
         const U32 now = getRealMilliseconds();
         game->idle(now - last);
         last = now;
      }
      return done && done();
   }
   void run(double seconds) { runUntil(nullptr, seconds); }

   ClientInfo *player(const char *name) const
   {
      return dynamic_cast<ClientInfo *>(game->findClientInfo(StringTableEntry(name)));
   }
   Ship *shipOf(const char *name) const
   {
      ClientInfo *info = player(name);
      return info ? dynamic_cast<Ship *>(info->getShip()) : nullptr;
   }
};

/// What the test lacks to play on the virtual screen (a screen, xdotool), or nothing.
std::string missingForPlay(VirtualScreen &screen)
{
   if(!screen.ok())
      return screen.problem();
   if(std::system("command -v xdotool >/dev/null 2>&1") != 0)
      return "xdotool is not installed";
   return std::string();
}

void xdotool(const std::string &args)
{
   EXPECT_EQ(std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()), 0) << args;
}

bool fileExists(const std::string &path)
{
   struct stat info;
   return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

/// The level's information shows over the game for its first six seconds, fading: the server
/// plays on until it is gone. (The clients' master answers: no box about a silent one comes up
/// over the game, where it would take a key of the test's.)
void pastStartNotices(RunningServer &server)
{
   server.run(7.5);
}

/// Pixels of the screenshot within the tolerance of the colour in the box (corners inside).
int count(const PngFile &image, const Color &c, int x0, int y0, int x1, int y1, int tolerance = 24)
{
   int n = 0;
   for(int y = std::max(0, y0); y <= std::min(image.height - 1, y1); y++)
      for(int x = std::max(0, x0); x <= std::min(image.width - 1, x1); x++)
         n += image.isColorAt(x, y, c, tolerance);
   return n;
}

}  // namespace

TEST(InGameWindow, ARealClientPlaysOnALoopbackServer)
{
   VirtualScreen screen(1024, 768);
   if(const std::string missing = missingForPlay(screen); !missing.empty())
      GTEST_SKIP() << missing;

   RunningServer server("bastions.level");
   ASSERT_TRUE(server.runUntil([&] { return Robot::robots.size() >= 4; }, 20)) << "the level's four robots";

   TempDir client;
   mkdir(client.file("shots").c_str(), 0755);
   writeFile(client.file("plaxor.ini"), "[Settings]\nNickname=Tester\nLastName=Tester\n[Updater]\nUseUpdater=No\n");
   MasterStandIn master(client.path());  // on this machine: the client never reaches a real one
   ASSERT_FALSE(master.address().empty()) << master.output();
   Child program(plaxorExecutable(),
                 {"-inidir", client.path(), "-logdir", client.path(), "-screenshotdir", client.file("shots"),
                  "-master", master.address()},
                 client.path(), {"PLAXOR_TEST_JOIN=" + server.address(), "ALSOFT_DRIVERS=null"});

   ASSERT_TRUE(server.runUntil([&] { return server.shipOf("Tester") != nullptr; }, 30))
      << readFile(client.file("plaxor.log"));
   ClientInfo *tester = server.player("Tester");
   ASSERT_NE(tester, nullptr);
   pastStartNotices(server);

   // Thrust up (W) and fire for three seconds: the server sees the ship climb and the shots.
   Ship *ship = server.shipOf("Tester");
   ASSERT_NE(ship, nullptr);
   const Point start = ship->getActualPos();
   const U32 shotsBefore = tester->getStatistics()->getShots();
   xdotool("keydown w");
   xdotool("mousedown 1");
   server.run(3);
   xdotool("key ctrl+q");
   server.run(1);
   xdotool("keyup w");
   xdotool("mouseup 1");
   ship = server.shipOf("Tester");
   ASSERT_NE(ship, nullptr) << "the ship is still in the game";
   const Point end = ship->getActualPos();
   EXPECT_LT(end.y, start.y - 100) << "held ShipUp (W) thrusts upwards: from " << start.y << " to " << end.y;
   EXPECT_GT(tester->getStatistics()->getShots(), shotsBefore + 3) << "held fire shoots";

   ASSERT_TRUE(server.runUntil([&] { return fileExists(client.file("shots/screenshot_0.png")); }, 10));
   server.run(0.5);

   // The scoreboard while its key is held.
   xdotool("keydown Tab");
   server.run(1);
   xdotool("key ctrl+q");
   server.run(1);
   xdotool("keyup Tab");
   ASSERT_TRUE(server.runUntil([&] { return fileExists(client.file("shots/screenshot_1.png")); }, 10));
   server.run(0.5);

   PngFile play(client.file("shots/screenshot_0.png")), board(client.file("shots/screenshot_1.png"));
   ASSERT_TRUE(play.ok()) << play.problem();
   ASSERT_TRUE(board.ok()) << board.problem();
   EXPECT_EQ(std::system(("cp '" + client.file("shots/screenshot_0.png") + "' '" + testOutputDir() +
                          "/in_game_play.png' && cp '" + client.file("shots/screenshot_1.png") + "' '" +
                          testOutputDir() + "/in_game_scoreboard.png'")
                            .c_str()),
             0);
   ASSERT_EQ(play.width, 800);
   ASSERT_EQ(play.height, 600);

   // The walls in their outline colour, the loadout boxes at the top left, the clock at the
   // bottom right.
   EXPECT_GT(count(play, Color(0, 0, 1), 0, 0, 799, 599), 200) << "wall outlines";
   EXPECT_GT(count(play, Color(0.8f, 0, 0), 15, 15, 200, 37), 20) << "the active weapon's box";
   EXPECT_GT(count(play, Color(1, 1, 1), 700, 570, 799, 599, 40), 20) << "the clock";
   // The player's ship at the middle of the view, in its team's colour (Blue 0.2 0.45 1 here).
   EXPECT_GT(count(play, Color(0.2f, 0.45f, 1), 370, 270, 430, 330, 60), 10) << "the player's ship";

   // A panel per team, and a line with a name in white for every player of the team (the
   // server's count), none below the last.
   server.game->countTeamPlayers();
   std::vector<S32> sizes;
   S32 lines = 0;
   for(S32 i = 0; i < server.game->getTeamCount(); i++) {
      sizes.push_back(static_cast<Team *>(server.game->getTeam(i))->getPlayerBotCount());
      lines = std::max(lines, sizes.back());
   }
   ASSERT_EQ(sizes.size(), 2u);
   EXPECT_EQ(sizes[0] + sizes[1], 5) << "four robots and the player";
   ScoreboardLayout layout = ScoreboardLayout::compute(800, 600, 15, 2, true, lines);
   for(S32 i = 0; i < 2; i++) {
      SCOPED_TRACE("team " + std::to_string(i));
      const S32 left = layout.panelLeft(i), top = layout.panelTop(i);
      EXPECT_GT(count(board, Color(1, 1, 1), left + 40, top + 2, left + 200, top + 32, 40), 20) << "the team name";
      for(S32 line = 0; line <= sizes[size_t(i)]; line++) {
         SCOPED_TRACE("line " + std::to_string(line));
         const S32 y = top + layout.header + 1 + line * layout.lineHeight;
         const int white = count(board, Color(1, 1, 1), left + 32, y + 2, left + 200, y + layout.fontSize, 40);
         if(line < sizes[size_t(i)]) {
            EXPECT_GT(white, 10) << "a name";
         }
         else if(line < lines) {
            EXPECT_EQ(white, 0) << "no line below the team's last player";
         }
      }
   }
}

namespace {

/// The real client started in a folder of its own, joined to the server, past the notices of
/// its start; its screenshots go to shots/.
struct PlayingClient {
   TempDir folder;
   std::unique_ptr<Child> program;

   PlayingClient(RunningServer &server, const char *name) : master(folder.path())
   {
      mkdir(folder.file("shots").c_str(), 0755);
      writeFile(folder.file("plaxor.ini"),
                std::string("[Settings]\nNickname=") + name + "\nLastName=" + name + "\n[Updater]\nUseUpdater=No\n");
      program.reset(new Child(plaxorExecutable(),
                              {"-inidir", folder.path(), "-logdir", folder.path(), "-screenshotdir",
                               folder.file("shots"), "-master", master.address()},
                              folder.path(), {"PLAXOR_TEST_JOIN=" + server.address(), "ALSOFT_DRIVERS=null"}));
   }
   /// Ctrl+Q, and the screenshot it wrote (kept in the test output folder as well).
   PngFile shoot(RunningServer &server, int index, const std::string &keepAs)
   {
      xdotool("key ctrl+q");
      const std::string shot = folder.file("shots/screenshot_" + std::to_string(index) + ".png");
      EXPECT_TRUE(server.runUntil([&] { return fileExists(shot); }, 10));
      server.run(0.5);
      EXPECT_EQ(std::system(("cp '" + shot + "' '" + testOutputDir() + "/" + keepAs + ".png'").c_str()), 0);
      return PngFile(shot);
   }

   MasterStandIn master;
};

}  // namespace

TEST(InGameWindow, HelperMenusOpenedByTheirKeys)
{
   VirtualScreen screen(1024, 768);
   if(const std::string missing = missingForPlay(screen); !missing.empty())
      GTEST_SKIP() << missing;

   RunningServer server("bastions.level");
   PlayingClient client(server, "Quinn");
   ASSERT_TRUE(server.runUntil([&] { return server.shipOf("Quinn") != nullptr; }, 30))
      << readFile(client.folder.file("plaxor.log"));
   pastStartNotices(server);

   // The quick-chat menu (V) in the middle left, its red title at y 180.
   xdotool("key v");
   server.run(0.5);
   PngFile menu = client.shoot(server, 0, "in_game_quick_chat");
   ASSERT_TRUE(menu.ok()) << menu.problem();
   EXPECT_GT(count(menu, Color(1, 0, 0), 15, 178, 160, 198), 20) << "QuickChat menu";
   EXPECT_GT(count(menu, Color(0, 1, 0), 15, 225, 300, 330), 20) << "the team groups";

   // Taunts (T), Dance! (D): the global message comes back into the chat area's newest line.
   xdotool("key t");
   server.run(0.3);
   xdotool("key d");
   server.run(1.5);
   PngFile chat = client.shoot(server, 1, "in_game_quick_chat_sent");
   ASSERT_TRUE(chat.ok()) << chat.problem();
   EXPECT_EQ(count(chat, Color(1, 0, 0), 15, 178, 160, 198), 0) << "the menu closed";
   const int width = UserInterface::getStringWidth(12, "Quinn: Dance!");
   int right = -1, left = 9999;
   for(int y = 503; y <= 516; y++)
      for(int x = 0; x < 600; x++)
         if(chat.isColorAt(x, y, Color(0.9f, 0.9f, 0.9f), 24)) {
            left = std::min(left, x);
            right = std::max(right, x);
         }
   EXPECT_NEAR(left, 15, 3) << "the chat line at the left margin";
   EXPECT_NEAR(right - left, width, 8) << "Quinn: Dance!";

   // The loadout menu (Z): 2, 2, 1 and 1, 1, 2, 5 ask for Shield, Turbo, Phaser, Bouncer, Mine Layer.
   for(const char *key : {"z", "2", "2", "1", "1", "1", "2", "5"}) {
      xdotool(std::string("key ") + key);
      server.run(0.15);
   }
   const std::vector<U8> wanted = {0, 1, 0, 1, 5};
   EXPECT_TRUE(
      server.runUntil([&] { return server.player("Quinn") && server.player("Quinn")->getLoadout() == wanted; }, 5));

   // Ctrl+1 keeps the ship's loadout (not yet the one asked for) as preset 1; Alt+1 asks for it.
   Ship *ship = server.shipOf("Quinn");
   ASSERT_NE(ship, nullptr);
   std::vector<U8> current;
   ship->getLoadout(current);
   ASSERT_NE(current, wanted);
   xdotool("key ctrl+1");
   server.run(0.5);
   xdotool("key alt+1");
   EXPECT_TRUE(
      server.runUntil([&] { return server.player("Quinn") && server.player("Quinn")->getLoadout() == current; }, 5));
   PngFile presets = client.shoot(server, 2, "in_game_loadout_preset");
   ASSERT_TRUE(presets.ok()) << presets.problem();
   EXPECT_GT(count(presets, Color(0.6f, 1, 0.8f), 15, 40, 500, 160), 20) << "Current loadout saved as preset 1";
   EXPECT_GT(count(presets, Color(1, 0, 0), 15, 40, 500, 160), 20) << "Preset same as the current design";
}
