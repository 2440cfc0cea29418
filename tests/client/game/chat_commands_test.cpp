// The slash commands as a player types them on a real in-game screen, against a real server game
// over UDP on 127.0.0.1 (and one in the same process for the local-host commands): what each
// command checks, says and sends, checked against what the server then holds.
#include "InGameScreens.h"

#include "client/game/ChatCommands.h"
#include "client/gfx/DrawPrimitives.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientInfo.h"
#include "script/LuaEventManager.h"
#include "script/ScriptHost.h"
#include "script/robots/Robot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

const char *const AdminPassword = "adminpw";
const char *const LevelPassword = "levpw";

// The host name matters as well as the passwords: changed passwords are saved in the settings file
// under it, and PasswordChangesAndTheSavedStore looks them up as "Command host".
std::vector<std::string> passwords()
{
   return {"-adminpassword", AdminPassword, "-levelchangepassword", LevelPassword, "-hostname", "Command host"};
}

/// The player runs the command and the game ticks until the server has answered.
void run(InGameHost &host, ScreenedClient *player, const std::string &line)
{
   // settle runs a fixed 60 ticks and waits for no condition. Where a test depends on a state that
   // must have arrived, it pumps for that state after this call.
   player->ui->runCommand(line);
   host.settle();
}

// Waits until the player's own client knows of the right, not just the server. The host must have
// been made with passwords(). A failed ASSERT leaves this helper but not the calling test, which
// runs on.
void becomeAdmin(InGameHost &host, ScreenedClient *player)
{
   run(host, player, std::string("/password ") + AdminPassword);
   ASSERT_TRUE(host.games->pump([&] { return player->game()->getLocalClientInfo()->isAdmin(); }));
}

GameType *serverRules(InGameHost &host)
{
   return getGameType(host.games->server.get());
}

/// The server clock's change over the ticks since `now` was read: what was added to it.
S64 clockChange(InGameHost &host, U32 remainingBefore, U32 nowBefore)
{
   // Signed 64-bit numbers are used because the clock normally runs down and an unsigned
   // difference would wrap. For example, 600000 ms before, 600 ms of ticks and /add 5 leave
   // 899400, and 899400 - 600000 + 600 = 300000, the five minutes.
   return S64(serverRules(host)->getRemainingGameTimeInMs()) - S64(remainingBefore) + S64(host.games->now - nowBefore);
}

}  // namespace

TEST(ChatCommands, AddReportsOnlyWhatTheServerTakes)
{
   InGameHost host(passwords());
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob");
   becomeAdmin(host, ann);

   struct Case {
      const char *line;
      const char *message;  ///< the newest line afterwards
      S64 addedMs;
   } cases[] = {
      {"/add 5", "Extended game by 5 minutes", 300000},
      {"/add 1", "Extended game by 1 minute", 60000},
      {"/add 255", "Extended game by 255 minutes", 255 * 60000},
      {"/add 256", "!!! Invalid value... game time not changed", 0},
      {"/add 300", "!!! Invalid value... game time not changed", 0},  // not 44 minutes
      {"/add x", "!!! Invalid value... game time not changed", 0},
      {"/add 0", "!!! Invalid value... game time not changed", 0},
      {"/add -5", "!!! Invalid value... game time not changed", 0},
      {"/add", "!!! Need to supply a time (in minutes)", 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      U32 before = serverRules(host)->getRemainingGameTimeInMs(), now = host.games->now;
      run(host, ann, c.line);
      if(c.addedMs) {
         // The report, then the server's own announcement of the change.
         EXPECT_EQ(ann->ui->getMessageLine(1), c.message);
         EXPECT_EQ(ann->ui->getMessageColor(1), Color(1, 0, 0));
         EXPECT_EQ(ann->newestMessage(), "Ann has changed the game time");
      }
      else
         EXPECT_EQ(ann->newestMessage(), c.message);
      EXPECT_NEAR(double(clockChange(host, before, now)), double(c.addedMs), 30.0);
   }

   // Without the right the server would not add: nothing is reported as done.
   U32 before = serverRules(host)->getRemainingGameTimeInMs(), now = host.games->now;
   run(host, bob, "/add 5");
   EXPECT_EQ(bob->newestMessage(), "!!! Need level change permission");
   EXPECT_NEAR(double(clockChange(host, before, now)), 0.0, 30.0);

   // An unlimited clock takes no addition.
   run(host, ann, "/settime unlim");
   ASSERT_TRUE(host.games->pump([&] {
      GameType *rules = getGameType(ann->game());
      return rules && rules->isTimeUnlimited();
   }));
   run(host, ann, "/add 5");
   EXPECT_EQ(ann->newestMessage(), "!!! Game time is unlimited... game time not changed");

   // Nor does a game that is over (players who have moved stay for the next level).
   host.server(ann->client)->setActivity(true);
   host.server(bob->client)->setActivity(true);
   // 0.001 minutes is 60 ms, so the clock runs out within the ticks that follow and the game ends
   // without the test waiting out a real time limit.
   run(host, ann, "/settime 0.001");
   ASSERT_TRUE(host.games->pump([&] {
      GameType *rules = getGameType(ann->game());
      return rules && rules->isGameOver();
   }));
   run(host, ann, "/add 5");
   EXPECT_EQ(ann->newestMessage(), "!!! The game is over... game time not changed");
}

TEST(ChatCommands, SetTimeTakesMinutesUnlimitedOrRefuses)
{
   InGameHost host(passwords());
   ScreenedClient *ann = host.play("Ann");
   becomeAdmin(host, ann);

   // Limited and unlimited times take turns in the accepted rows, so a command that did nothing
   // would leave the state of the row before and fail. The text "0" means unlimited while "0.0" is
   // refused. A U32 of milliseconds ends at 4,294,967,295, a little over 71582 minutes.
   struct Case {
      const char *line;
      bool accepted;
      bool unlimited;
      U32 ms;
   } cases[] = {
      {"/settime 1.5", true, false, 90000},
      {"/settime unlim", true, true, 0},
      {"/settime 2", true, false, 120000},
      {"/settime 0", true, true, 0},
      {"/settime 3", true, false, 180000},
      {"/settime UNLIM", true, true, 0},
      {"/settime 4", true, false, 240000},
      {"/settime abc", false, false, 0},
      {"/settime 0.0", false, false, 0},
      {"/settime -1", false, false, 0},
      {"/settime nan", false, false, 0},
      {"/settime inf", false, false, 0},
      {"/settime 100000", false, false, 0},  // 6,000,000,000 ms: more than the wire carries
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      U32 before = serverRules(host)->getRemainingGameTimeInMs();
      bool unlimitedBefore = serverRules(host)->isTimeUnlimited();
      run(host, ann, c.line);
      if(!c.accepted) {
         EXPECT_EQ(ann->newestMessage(), "!!! Invalid value... game time not changed");
         EXPECT_EQ(serverRules(host)->isTimeUnlimited(), unlimitedBefore);
         // The clock runs on during the command, so a time left alone shows as no more than
         // before, not as equal to it.
         EXPECT_LE(serverRules(host)->getRemainingGameTimeInMs(), before);
         continue;
      }
      EXPECT_EQ(serverRules(host)->isTimeUnlimited(), c.unlimited);
      if(!c.unlimited) {
         EXPECT_NEAR(double(serverRules(host)->getRemainingGameTimeInMs()), double(c.ms), 1000.0);
      }
   }
   run(host, ann, "/settime");
   EXPECT_EQ(ann->newestMessage(), "!!! Enter time in minutes");
}

// The shutdown's time and message as the server announces them back, and Esc cancelling a
// shutdown this player started (a second Esc dismisses the notice).
TEST(ChatCommands, ShutdownFormsAndCancelling)
{
   InGameHost host(passwords());
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob");
   becomeAdmin(host, ann);

   // Without a usable number the delay is 10 seconds and the whole text is the reason: a leading 0
   // does not count as a time and stays in the text. Runs of blanks shrink to one. 65535 seconds,
   // the largest 16-bit number, is still accepted.
   struct Case {
      const char *line;
      U32 ms;
      const char *reason;
   } cases[] = {
      {"/shutdown", 10000, ""},
      {"/shutdown now please", 10000, "now please"},
      {"/shutdown 30 bye", 30000, "bye"},
      {"/shutdown 0 in  a   bit", 10000, "0 in a bit"},
      {"/shutdown 65535 long", 65535000, "long"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      // run() would not do here, as its 60 ticks would eat into the countdown. The pump stops as
      // soon as the notice has reached Ann, so the time left can be compared with no tolerance.
      ann->ui->runCommand(c.line);
      ASSERT_TRUE(host.games->pump([&] { return ann->ui->getShutdownState() == ShutdownState::ShuttingDown; }));
      EXPECT_TRUE(host.games->server->isShuttingDown());
      EXPECT_NEAR(double(ann->ui->getShutdownMsLeft()), double(c.ms), 0.0);
      EXPECT_EQ(ann->ui->getShutdownReason(), c.reason);
      EXPECT_TRUE(ann->ui->isShutdownOriginator());
      ASSERT_TRUE(host.games->pump([&] { return bob->ui->getShutdownState() == ShutdownState::ShuttingDown; }));
      EXPECT_EQ(bob->ui->getShutdownRequester(), "Ann");
      EXPECT_FALSE(bob->ui->isShutdownOriginator());

      // Esc: the originator cancels, and everyone hears of it.
      ann->ui->onKeyDown(KeyEscape, 0);
      // Ann's screen changes at once, without a round trip. The server and Bob hear of it later,
      // so the checks on them pump.
      EXPECT_EQ(ann->ui->getShutdownState(), ShutdownState::Canceled);
      ASSERT_TRUE(host.games->pump([&] { return !host.games->server->isShuttingDown(); }));
      ASSERT_TRUE(host.games->pump([&] { return bob->ui->getShutdownState() == ShutdownState::Canceled; }));
      ann->ui->onKeyDown(KeyEscape, 0);
      EXPECT_EQ(ann->ui->getShutdownState(), ShutdownState::None);
      bob->ui->onKeyDown(KeyEscape, 0);
      EXPECT_EQ(bob->ui->getShutdownState(), ShutdownState::None);
   }

   // Times the wire cannot carry are refused, not sent as another time.
   for(const char *line : {"/shutdown 65536 x", "/shutdown 4294967306 x", "/shutdown -5 x"}) {
      // 65536 is one above the 16-bit range, and 4294967306 is 2^32 + 10, which would pass as 10
      // seconds if it were cut to 32 bits.
      SCOPED_TRACE(line);
      run(host, ann, line);
      EXPECT_EQ(ann->newestMessage(), "!!! Invalid time... shutdown not started");
      EXPECT_FALSE(host.games->server->isShuttingDown());
   }

   // Another player's Esc only dismisses the notice: the shutdown goes on.
   run(host, ann, "/shutdown 20 later");
   ASSERT_TRUE(host.games->pump([&] { return bob->ui->getShutdownState() == ShutdownState::ShuttingDown; }));
   bob->ui->onKeyDown(KeyEscape, 0);
   EXPECT_EQ(bob->ui->getShutdownState(), ShutdownState::None);
   host.settle();
   EXPECT_TRUE(host.games->server->isShuttingDown());

   run(host, bob, "/shutdown");
   EXPECT_EQ(bob->newestMessage(), "!!! You don't have permission to shut the server down");
}

TEST(ChatCommands, RobotArgumentsReachTheServerTeamFirst)
{
   // A team number in second place moves to the front. A script name alone gets "-3" put before
   // it, and a list that already starts with a number stays as typed. The third place is not
   // looked at for a team: the 2 in a, b, 2 is not moved.
   struct Case {
      std::vector<std::string> typed, sent;
   } cases[] = {
      {{"script.bot", "1", "x"}, {"1", "script.bot", "x"}},
      {{"script.bot"}, {"-3", "script.bot"}},
      {{"1", "script.bot"}, {"1", "script.bot"}},
      {{"script.bot", "x"}, {"script.bot", "x"}},  // no number: as typed
      {{}, {}},
      {{""}, {""}},                                  // the empty text counts as a number
      {{"a", "b", "2"}, {"a", "b", "2"}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.typed.empty() ? std::string("(none)") : c.typed[0]);
      EXPECT_EQ(normalizeRobotArguments(c.typed), c.sent);
   }

   ScriptHost::install();
   // The folder is declared before the host, so it is destroyed after it and the script file
   // exists for as long as the server runs.
   TempDir robots;
   FILE *f = fopen(robots.file("scout.bot").c_str(), "wb");
   fputs("function getName() return 'Scout' end\n", f);
   fclose(f);
   std::vector<std::string> commandLine = passwords();
   for(const char *word : {"-robotdir", robots.path().c_str(), "-scriptsdir", PLAXOR_SOURCE_DIR "/data/scripts"})
      commandLine.push_back(word);
   InGameHost host(commandLine, {{"a.level", "GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                                             "Spawn 0 1 1\nSpawn 1 9 9\n"}});
   resolveFolders(&host.games->settings);
   ScreenedClient *ann = host.play("Ann");
   becomeAdmin(host, ann);

   // Script first and team second is the reverse of the order the server gets. The level has two
   // teams, so a robot on team 1 shows that the number arrived as its team.
   run(host, ann, "/addbot scout.bot 1 x");
   ASSERT_TRUE(host.games->pump([&] { return Robot::robots.size() == 1; }));
   EXPECT_EQ(Robot::robots[0]->getTeam(), 1);
   run(host, ann, "/addbot 0 scout.bot");
   ASSERT_TRUE(host.games->pump([&] { return Robot::robots.size() == 2; }));
   EXPECT_EQ(Robot::robots[1]->getTeam(), 0);
   run(host, ann, "/addbots 2 scout.bot 1");
   ASSERT_TRUE(host.games->pump([&] { return Robot::robots.size() == 4; }));
   EXPECT_EQ(Robot::robots[3]->getTeam(), 1);
   for(const char *line : {"/addbots 0", "/addbots 65536", "/addbots x"}) {
      run(host, ann, line);
      EXPECT_EQ(ann->newestMessage(), "!!! Invalid number of bots to add") << line;
   }

   // An administrator may not ban a robot: nothing is sent.
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->findClientInfo(StringTableEntry("Scout")) != nullptr; }));
   // The name is the one that getName in the script returns, not the file name. The wait above
   // makes sure that Ann's client knows it before the command looks it up.
   run(host, ann, "/ban Scout");
   EXPECT_EQ(ann->newestMessage(), "!!! Cannot ban robots, you silly fool!");
   run(host, ann, "/ban scout 10");
   EXPECT_EQ(ann->newestMessage(), "!!! Cannot ban robots, you silly fool!") << "the name in any case";
   EXPECT_EQ(Robot::robots.size(), 4u);

   // Robot::robots is one static list for the whole process, so emptying it also keeps leftover
   // robots out of later tests.
   run(host, ann, "/kickbots");
   EXPECT_TRUE(host.games->pump([&] { return Robot::robots.empty(); }));
}

TEST(ChatCommands, VolumesAreSetAndReported)
{
   InGameHost host(passwords());
   ScreenedClient *ann = host.play("Ann");
   IniSettings *ini = ann->client->settings.getIniSettings();
   GameConnection *annOnServer = host.server(ann->client);

   // Each row points at the live setting it checks. The volume is a tenth of the number typed: 15
   // is cut to 10 and gives 1.0, and 3x reads as 3 and gives 0.3. The refused rows at the end
   // expect the 0.3 which that row left behind.
   struct Case {
      const char *line;
      const char *message;
      float *volume;
      float value;
   } cases[] = {
      {"/svol 15", "SFX volume changed to 10 ", &ini->effectsVolume, 1.0f},
      {"/svol 0", "SFX volume changed to 0 [MUTE]", &ini->effectsVolume, 0.0f},
      {"/svol 3x", "SFX volume changed to 3 ", &ini->effectsVolume, 0.3f},
      {"/mvol 7", "Music volume changed to 7 ", &ini->musicVolume, 0.7f},
      {"/vvol 0", "Voice chat volume changed to 0 [MUTE]", &ini->voiceChatVolume, 0.0f},
      {"/vvol 4", "Voice chat volume changed to 4 ", &ini->voiceChatVolume, 0.4f},
      {"/svol", "!!! Need to specify volume", &ini->effectsVolume, 0.3f},
      {"/svol x", "!!! Invalid value... volume not changed", &ini->effectsVolume, 0.3f},
      {"/svol -2", "!!! Invalid value... volume not changed", &ini->effectsVolume, 0.3f},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      run(host, ann, c.line);
      EXPECT_EQ(ann->newestMessage(), c.message);
      EXPECT_NEAR(*c.volume, c.value, 1e-6);
      if(std::string(c.line) == "/vvol 0") {
         EXPECT_TRUE(host.games->pump([&] { return !annOnServer->isVoiceChatEnabled(); })) << "no voice sent to a muted client";
      }
      if(std::string(c.line) == "/vvol 4") {
         EXPECT_TRUE(host.games->pump([&] { return annOnServer->isVoiceChatEnabled(); }));
      }
   }
   // The server takes its alert volume without a word back: nothing is reported.
   ann->ui->displayMessage(Color(1, 1, 1), "marker");
   // With no answer to wait for, the marker line serves as the proof: it would no longer be the
   // newest if the command had shown anything.
   run(host, ann, "/servvol 5");
   EXPECT_EQ(ann->newestMessage(), "marker");
}

TEST(ChatCommands, LineWidthAndFrameRate)
{
   InGameHost host;
   ScreenedClient *ann = host.play("Ann");
   // Both 0.05 and the text x end at 0.125, so x is not refused but treated like a width that is
   // too small; after the row with 3, an unchanged width would show. The width is shared by the
   // whole process, and the last row leaves it at 2.
   struct Case {
      const char *line;
      float width;
   } cases[] = {{"/linewidth 0.05", 0.125f}, {"/linewidth 3", 3.0f}, {"/linewidth x", 0.125f}, {"/linewidth 2", 2.0f}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      run(host, ann, c.line);
      EXPECT_EQ(getDefaultLineWidth(), c.width);
   }
   run(host, ann, "/linewidth");
   EXPECT_EQ(ann->newestMessage(), "!!! Need to supply line width");

   run(host, ann, "/maxfps 60");
   EXPECT_EQ(ann->client->settings.getIniSettings()->maxFps, 60);
   for(const char *line : {"/maxfps", "/maxfps 0", "/maxfps -3"}) {
      run(host, ann, line);
      EXPECT_EQ(ann->newestMessage(), "!!! Usage: /maxfps <frame rate>, default = 100") << line;
   }
   EXPECT_EQ(ann->client->settings.getIniSettings()->maxFps, 60);
}

TEST(ChatCommands, PasswordChangesAndTheSavedStore)
{
   InGameHost host(passwords());
   ScreenedClient *ann = host.play("Ann");
   becomeAdmin(host, ann);
   GameSettings &server = host.games->settings;

   // Unlike the level change password, the admin password cannot be cleared by giving none: the
   // command is refused and the old one stays. The comparison is between salted hashes, the form
   // in which the server holds passwords.
   run(host, ann, "/setadminpass");
   EXPECT_EQ(ann->newestMessage(), "!!! Need to supply a password");
   EXPECT_EQ(server.getAdminPassword(), md5SaltedHash(AdminPassword));

   run(host, ann, "/setlevpass newlev");
   EXPECT_TRUE(host.games->pump([&] { return server.getLevelChangePassword() == md5SaltedHash("newlev"); }));
   // The saved store is keyed by the host name and holds the hash, not the typed text. Here the
   // file is a global of the test process, so it can be read directly.
   EXPECT_EQ(settingsIniFile.getValue("SavedLevelChangePasswords", "Command host"), md5SaltedHash("newlev"));

   // No password clears it, and the stored one is forgotten.
   run(host, ann, "/setlevpass");
   EXPECT_TRUE(host.games->pump([&] { return server.getLevelChangePassword().empty(); }));
   EXPECT_EQ(settingsIniFile.getValue("SavedLevelChangePasswords", "Command host"), "");

   run(host, ann, "/setadminpass other");
   EXPECT_TRUE(host.games->pump([&] { return server.getAdminPassword() == md5SaltedHash("other"); }));
   EXPECT_EQ(settingsIniFile.getValue("SavedAdminPasswords", "Command host"), md5SaltedHash("other"));

   // A password nobody typed is no request.
   ScreenedClient *bob = host.play("Bob");
   bob->ui->displayMessage(Color(1, 1, 1), "marker");
   run(host, bob, "/password");
   EXPECT_EQ(bob->newestMessage(), "marker");
   run(host, bob, "/password wrong");
   EXPECT_TRUE(host.shows(bob, "Incorrect password"));
   run(host, bob, "/password other");
   EXPECT_TRUE(host.games->pump([&] { return bob->game()->getLocalClientInfo()->isAdmin(); }));
}

TEST(ChatCommands, NamesMatchWithoutCaseAndAreSentAsSpelled)
{
   InGameHost host(passwords());
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob");
   host.play("bobby");
   becomeAdmin(host, ann);
   // The commands below look names up in Ann's client list, so all three players must have arrived
   // there first; otherwise a name could be unknown merely because it is late.
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getClientCount() == 3; }));

   run(host, ann, "/mute BOB");
   EXPECT_EQ(ann->newestMessage(), "Player Bob has been muted");
   EXPECT_TRUE(ann->game()->isOnMuteList(StringTableEntry("Bob")));
   // /mute toggles, so this second call takes Bob off the list again. "bob" is also the beginning
   // of "bobby", but the full match is the one that counts.
   run(host, ann, "/mute bob");
   EXPECT_EQ(ann->newestMessage(), "Player Bob has been un-muted") << "an exact match wins";
   run(host, ann, "/vmute ann");
   EXPECT_EQ(ann->newestMessage(), "Voice for Ann has been muted");
   run(host, ann, "/mute b");
   EXPECT_EQ(ann->newestMessage(), "!!! Unknown name: b");

   // The rename, mute and kick are each checked where their effect shows: in Ann's client list, in
   // the server's end of Bob's connection and in Bob's own client.
   run(host, ann, "/rename BOBBY Robert");
   EXPECT_TRUE(host.games->pump([&] { return ann->game()->findClientInfo(StringTableEntry("Robert")) != nullptr; }));
   run(host, ann, "/gmute BOB");
   EXPECT_TRUE(host.games->pump([&] { return host.server(bob->client)->isAdminMuted(); }));
   run(host, ann, "/kick bob");
   EXPECT_TRUE(host.games->pump([&] { return !bob->game()->isConnectedToServer(); }));
   run(host, ann, "/kick bob");
   EXPECT_EQ(ann->newestMessage(), "!!! Could not find player: bob");
}

// A client and a test server in one process, joined through the local connection: the commands
// for a local host and a test server work there, and a download from it is refused.
TEST(ChatCommands, LocalHostAndTestServerCommands)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   FILE *f = fopen(dir.file("levels/a.level").c_str(), "wb");
   fputs("GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nSpawn 0 1 1\n", f);
   fclose(f);
   GameSettings settings;
   std::vector<std::string> words = {"-leveldir", dir.file("levels")};
   ASSERT_TRUE(settings.parseCmdLineParams(words).ok);
   settings.resolveSettings();
   // Port 0 lets the system choose a free port, so the join below has to ask the server for the
   // address it was bound to.
   ServerGame server(Address(IPProtocol, Address::Localhost, 0), &settings, true, false);
   server.setLevelList({"a.level"});
   server.setHostingModePhase(ServerGame::LoadingLevels);
   // Level infos are loaded step by step, one call at a time, until the server leaves this phase;
   // hosting starts after that.
   while(server.getHostingModePhase() == ServerGame::LoadingLevels)
      server.loadNextLevelInfo();
   ASSERT_TRUE(server.startHosting());
   {
      // The inner block destroys the client and its screen before the server, which the client
      // game is told of through a plain pointer. The server is declared after its settings and
      // folder and so goes before them.
      TestClient client("Host");
      ScreenedClient player(&client);
      fillInputCodeNames();
      client.game->setLocalServerGame(&server);
      client.game->joinGame(server.getNetInterface()->getBoundAddress(), false, true);
      // Neither game runs by itself, so each round gives both of them 10 ms. 300 rounds are 3
      // seconds of game time; if the join has not worked by then, the ASSERT below stops the test.
      for(int i = 0; i < 300 && !(getGameType(client.game.get()) && client.game->isConnectedToServer()); i++) {
         client.game->idle(10);
         server.idle(10);
      }
      ASSERT_TRUE(client.game->isConnectedToServer());
      ASSERT_EQ(client.game->getJoinedLocalServerGame(), &server);

      player.ui->runCommand("/getmap");
      EXPECT_EQ(player.newestMessage(), "!!! Can't download levels from a local server");

      player.ui->runCommand("/showzones");
      EXPECT_TRUE(client.game->showsNavigationZones());
      player.ui->runCommand("/showpaths");
      EXPECT_TRUE(client.game->showsRobotPaths());
      player.ui->runCommand("/showcoords");
      EXPECT_TRUE(client.game->showsShipCoordinates());

      LuaEventManager &events = getLuaEventManager();
      // The event manager is shared by the process, so the test first makes sure that robots are
      // not paused, and at its end leaves them unpaused with no steps left.
      ASSERT_FALSE(events.getPausedFlag());
      player.ui->runCommand("/stepbots 5");
      EXPECT_EQ(events.getStepsLeft(), 0) << "only paused robots take steps";
      player.ui->runCommand("/pausebots");
      EXPECT_TRUE(events.getPausedFlag());
      player.ui->runCommand("/stepbots 5");
      EXPECT_EQ(events.getStepsLeft(), 5);
      player.ui->runCommand("/stepbots");
      // Without a number the command means one step, and it replaces the 5 left over instead of
      // adding to them: 1, not 6.
      EXPECT_EQ(events.getStepsLeft(), 1);
      player.ui->runCommand("/pausebots");
      EXPECT_FALSE(events.getPausedFlag());
      events.setStepsLeft(0);
      client.game->closeConnectionToGameServer();
   }
}
