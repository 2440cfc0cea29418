// The ban and kick lists: the settings-file lines, who a ban matches and for how long, the kick
// list's ageing, saving into the settings file, and the connect request refusing banned and kicked
// players over loopback.
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "multiplayer/BanList.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include <gtest/gtest.h>

#include <ctime>

using Orv::BanList;
using Orv::settingsIniFile;
using TestSupport::HostedGames;
using TestSupport::LogLines;
using TestSupport::TempDir;
using TestSupport::TestClient;
using Wexor::Address;

namespace {

/// The local time the given number of minutes from now, in the ban list's form.
std::string localTimeFromNow(int minutes)
{
   std::time_t when = std::time(nullptr) + std::time_t(minutes) * 60;
   std::tm local{};
   localtime_r(&when, &local);
   char text[32];
   std::strftime(text, sizeof(text), "%Y%m%dT%H%M%S", &local);
   return text;
}

}  // namespace

TEST(BanList, LinesAreParsedAndMalformedOnesLogged)
{
   struct Case {
      const char *line;
      bool accepted;
   } cases[] = {
      {"1.2.3.4|*|20120101T000000|60", true},
      {"*|Bob|20120101T000000|60", true},
      {"*|*|20120229T235959|1", true},  // a leap day
      {"1.2.3.4|*|20120101T000000", false},
      {"1.2.3.4|*|20120101T000000|60|7", false},
      {"1.2.3.4||20120101T000000|60", false},
      {"|*|20120101T000000|60", false},
      {"1.2.3.4|*|20120101T000000|0", false},
      {"1.2.3.4|*|20120101T000000|-5", false},
      {"1.2.3.4|*|20120101T000000|6x", false},
      {"1.2.3.4|*|2012-01-01T00:00:00|60", false},
      {"1.2.3.4|*|20110229T000000|60", false},  // no leap day that year
      {"1.2.3.4|*|20120132T000000|60", false},
      {"1.2.3.4|*|20120101T240000|60", false},
      {"1.2.3.4|*|20120101 000000|60", false},
      {"1.2.3.4:28000:9|*|20120101T000000|60", false},
      {"", false},
   };
   std::vector<std::string> lines;
   for(const Case &c : cases)
      lines.push_back(c.line);

   LogLines log(0xFFFFFFFFu);
   BanList bans;
   bans.loadFromStrings(lines);

   size_t accepted = 0;
   for(size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
      SCOPED_TRACE(cases[i].line);
      const std::string expected = cases[i].accepted
         ? std::string("Loading ban: ") + cases[i].line
         : "Ban list item on line " + std::to_string(i + 1) + " is malformed: " + cases[i].line;
      EXPECT_TRUE(log.hasPrefix(expected + "\n")) << expected;
      accepted += cases[i].accepted;
   }
   ASSERT_EQ(bans.getBans().size(), accepted);
   // Accepted lines are kept as written.
   EXPECT_EQ(bans.toStrings()[0], "1.2.3.4|*|20120101T000000|60");
   EXPECT_EQ(bans.toStrings()[1], "*|Bob|20120101T000000|60");
}

// Address bans catch every name from the address, name bans the name from every address; a ban
// whose time has passed stays listed and matches no more.
TEST(BanList, WhoIsBannedAndForHowLong)
{
   const std::string started = localTimeFromNow(-30);  // 30 minutes ago
   const std::string expired = localTimeFromNow(-90);
   BanList bans;
   ASSERT_TRUE(bans.parseBanItem("1.2.3.4|*|" + started + "|60"));
   ASSERT_TRUE(bans.parseBanItem("*|Bob|" + started + "|60"));
   ASSERT_TRUE(bans.parseBanItem("5.6.7.8|Carol|" + started + "|60"));
   ASSERT_TRUE(bans.parseBanItem("9.9.9.9|*|" + expired + "|60"));
   ASSERT_TRUE(bans.parseBanItem("*|Dave|" + localTimeFromNow(30) + "|1"));  // starts later

   struct Case {
      const char *address;
      const char *name;
      bool claim;
      bool banned;
   } cases[] = {
      {"IP:1.2.3.4:28000", "Anyone", false, true},
      {"IP:1.2.3.4:1", "Anyone", true, true},  // the claim keeps the address test
      {"IP:1.2.3.5:28000", "Anyone", false, false},
      {"IP:10.0.0.1:28000", "Bob", false, true},
      {"IP:10.0.0.1:28000", "bob", false, false},  // names compare exactly
      {"IP:5.6.7.8:28000", "Carol", false, true},
      {"IP:5.6.7.8:28000", "Alice", false, false},
      {"IP:10.0.0.1:28000", "Carol", true, false},
      {"IP:9.9.9.9:28000", "Anyone", false, false},
      {"IP:10.0.0.1:28000", "Dave", false, true},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.address) + " " + c.name);
      EXPECT_EQ(bans.isBanned(Address(c.address), c.name, c.claim), c.banned);
   }
   EXPECT_EQ(bans.getBans().size(), 5u);

   // An admin's ban: the address's host, every name, from now, for the minutes.
   bans.addBan(Address("IP:192.168.7.9:4000"), 15);
   const std::string line = bans.toStrings().back();
   EXPECT_EQ(line.substr(0, 14), "192.168.7.9|*|");
   EXPECT_EQ(line.substr(line.size() - 3), "|15");
   EXPECT_TRUE(bans.isBanned(Address("IP:192.168.7.9:1"), "Anyone", false));
   EXPECT_EQ(bans.getDefaultBanDuration(), 60u);
}

TEST(BanList, KicksIgnoreThePortAndAgeAway)
{
   BanList bans;
   bans.addKickedHost(Address("IP:1.2.3.4:28000"));
   EXPECT_TRUE(bans.isKickedHost(Address("IP:1.2.3.4:5555")));
   EXPECT_FALSE(bans.isKickedHost(Address("IP:1.2.3.5:28000")));

   bans.updateKickList(29990);
   ASSERT_EQ(bans.getKickedHosts().size(), 1u);
   EXPECT_EQ(bans.getKickedHosts()[0].remainingMs, 10u);
   bans.updateKickList(10);  // exactly 0 left: still listed
   ASSERT_EQ(bans.getKickedHosts().size(), 1u);
   EXPECT_EQ(bans.getKickedHosts()[0].remainingMs, 0u);
   bans.updateKickList(10);
   EXPECT_TRUE(bans.getKickedHosts().empty());
   EXPECT_FALSE(bans.isKickedHost(Address("IP:1.2.3.4:28000")));

   // Removal moves the last entry into the gap; that entry is aged in the same call.
   bans.addKickedHost(Address("IP:1.0.0.1:1"));
   bans.addKickedHost(Address("IP:1.0.0.2:1"));
   bans.addKickedHost(Address("IP:1.0.0.3:1"));
   bans.updateKickList(29000);
   bans.addKickedHost(Address("IP:1.0.0.4:1"));
   bans.updateKickList(2000);  // the first three expire, the fourth is aged
   ASSERT_EQ(bans.getKickedHosts().size(), 1u);
   EXPECT_EQ(bans.getKickedHosts()[0].remainingMs, 28000u);
}

// The admin's ban command saves the list into the settings file's [ServerBanList] section; a line
// that did not parse stays there as it was, after the bans.
TEST(BanList, SavingWritesTheSettingsFile)
{
   TempDir dir;
   const std::string path = dir.file("plaxor.ini");
   const std::string oldPath = settingsIniFile.getPath();
   settingsIniFile.setPath(path);

   Orv::GameSettings settings;
   settings.resolveSettings();
   BanList bans(&settings);
   bans.loadFromStrings({"*|Bob|20120101T000000|60", "bad line"});
   bans.addBan(Address("IP:1.2.3.4:28000"), 60);
   bans.saveBanList();

   ASSERT_EQ(settings.getBanListLines().size(), 3u);
   EXPECT_EQ(settings.getBanListLines()[0], "*|Bob|20120101T000000|60");
   EXPECT_EQ(settings.getBanListLines()[2], "bad line");
   const std::string file = TestSupport::readFile(path);
   EXPECT_NE(file.find("[ServerBanList]"), std::string::npos) << file;
   EXPECT_NE(file.find("\nBanItem0=*|Bob|20120101T000000|60\n"), std::string::npos) << file;
   EXPECT_NE(file.find("\nBanItem1=1.2.3.4|*|"), std::string::npos) << file;
   EXPECT_NE(file.find("\nBanItem2=bad line\n"), std::string::npos) << file;

   // Read back, the saved lines ban the same players.
   Orv::IniFile reread(path);
   reread.readFile();
   std::vector<std::string> values;
   reread.getAllValues("ServerBanList", values);
   BanList again;
   again.loadFromStrings(values);
   EXPECT_EQ(again.toStrings(), bans.toStrings());

   settingsIniFile.deleteSection("ServerBanList");
   settingsIniFile.setPath(oldPath);
}

// A ban of a billion minutes or more is stored as the longest a line holds, and still bans after a
// restart of the server (the list read back from the settings file).
TEST(BanList, ALongBanOutlastsARestart)
{
   TempDir dir;
   const std::string path = dir.file("plaxor.ini");
   const std::string oldPath = settingsIniFile.getPath();
   settingsIniFile.setPath(path);
   {
      Orv::GameSettings settings;
      settings.resolveSettings();
      BanList bans(&settings);
      bans.addBan(Address("IP:1.2.3.4:28000"), 1000000000);
      bans.addBan(Address("IP:1.2.3.5:28000"), 0xFFFFFFFFu);
      bans.addBan(Address("IP:1.2.3.6:28000"), BanList::MaxBanMinutes);
      bans.saveBanList();
   }
   Orv::IniFile reread(path);
   reread.readFile();
   std::vector<std::string> values;
   reread.getAllValues("ServerBanList", values);
   ASSERT_EQ(values.size(), 3u);
   BanList restarted;
   restarted.loadFromStrings(values);
   ASSERT_EQ(restarted.toStrings().size(), 3u);
   for(const std::string &line : restarted.toStrings())
      EXPECT_EQ(line.substr(line.rfind('|')), "|999999999") << line;
   for(const char *address : {"IP:1.2.3.4:1", "IP:1.2.3.5:1", "IP:1.2.3.6:1"})
      EXPECT_TRUE(restarted.isBanned(Address(address), "Anyone", false)) << address;
   EXPECT_FALSE(restarted.isBanned(Address("IP:1.2.3.7:1"), "Anyone", false));

   settingsIniFile.deleteSection("ServerBanList");
   settingsIniFile.setPath(oldPath);
}

// Over loopback: a name ban refuses that name only (reason 17); a kicked host is refused from any
// port (reason 3) until its time runs out in the server's tick.
TEST(BanList, TheConnectRequestConsultsTheLists)
{
   HostedGames games;
   BanList bans;
   ASSERT_TRUE(bans.parseBanItem("*|Bob|" + localTimeFromNow(-1) + "|60"));
   games.server->setBanChecks(&bans);

   TestClient *bob = games.addClient("Bob");
   EXPECT_FALSE(games.join(bob));
   ASSERT_TRUE(games.pump([&] { return !bob->services.boxes.empty(); }));
   EXPECT_EQ(bob->services.boxLine(2), "You are banned from playing on this server");

   TestClient *alice = games.addClient("Alice");
   ASSERT_TRUE(games.join(alice));

   // The game type's kick adds the host; the client game's new port does not help.
   bans.addKickedHost(alice->game->getNetInterface()->getBoundAddress());
   TestClient *again = games.addClient("Alice2");
   EXPECT_FALSE(games.join(again));
   ASSERT_TRUE(games.pump([&] { return !again->services.boxes.empty(); }));
   EXPECT_EQ(again->services.boxLine(2), "You were kicked off the server by an admin.");

   games.run(301, 100);  // the server's ticks age the kick away
   EXPECT_TRUE(bans.getKickedHosts().empty());
   TestClient *later = games.addClient("Alice3");
   EXPECT_TRUE(games.join(later));
   games.server->setBanChecks(nullptr);
}

// A settings file's bans through a server's start, a new ban and the save: the well-formed line
// keeps its text and comes first, the malformed one is logged once and written back unchanged.
TEST(BanList, FileLinesSurviveLoadingAndSaving)
{
   TempDir dir;
   const std::string path = dir.file("plaxor.ini");
   const std::string oldPath = settingsIniFile.getPath();
   settingsIniFile.setPath(path);
   TestSupport::writeFile(path, "[ServerBanList]\nmine=1.2.3.4|*|20120101T000000|60\ntypo=1.2.3.4*20120101\n");

   LogLines log(0xFFFFFFFFu);
   Orv::GameSettings settings;
   Orv::readSettingsFile(&settings);
   BanList bans(&settings);
   bans.loadFromStrings(settings.getBanListLines());
   bans.addBan(Address("IP:5.6.7.8:28000"), 30);
   bans.saveBanList();
   Orv::writeSettingsFile(&settings);   // the program's own save at shutdown

   Orv::IniFile file(path);
   file.readFile();
   EXPECT_EQ(file.getValue("ServerBanList", "BanItem0"), "1.2.3.4|*|20120101T000000|60");
   EXPECT_EQ(file.getValue("ServerBanList", "BanItem1").substr(0, 10), "5.6.7.8|*|");
   EXPECT_EQ(file.getValue("ServerBanList", "BanItem2"), "1.2.3.4*20120101");
   EXPECT_EQ(file.getKeyCount("ServerBanList"), 3);
   int reports = 0;
   for(const std::string &line : log.lines)
      reports += line == "Ban list item on line 2 is malformed: 1.2.3.4*20120101\n";
   EXPECT_EQ(reports, 1);

   settingsIniFile.deleteSection("ServerBanList");
   settingsIniFile.setPath(oldPath);
}
