// Rights by password and the server parameters an admin changes while the server runs, between a
// hosting server game and clients over UDP on 127.0.0.1: the admin and level-change passwords,
// wrong tries, digests saved per server name and submitted again, the parameter kinds with their
// messages and settings-file values, and the level folder command.
#include "support/HostedLevels.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/Md5.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

ClientInfo *record(TestClient *client)
{
   return client->game->getLocalClientInfo();
}

bool shows(HostedLevels &host, TestClient *client, const std::string &text)
{
   return host.games->pump([&] {
      for(const std::string &e : client->services.errors)
         if(e == text)
            return true;
      return client->services.hasMessage(text);
   });
}

/// The value the settings file on disk holds under [Host].
std::string savedHostValue(HostedLevels &host, const std::string &key)
{
   IniFile file(host.dir.file("plaxor.ini"));
   file.readFile();
   return file.getValue("Host", key);
}

/// Makes the client an admin with the password "secret".
void becomeAdmin(HostedLevels &host, TestClient *client)
{
   client->connection()->submitPassword("secret");
   ASSERT_TRUE(host.games->pump([&] { return record(client)->isAdmin(); }));
}

}  // namespace

// The admin password grants admin and level-change rights once; the same password again is a
// wrong try. The twenty-first wrong try in a row ends the connection with reason 6.
TEST(Passwords, AdminPasswordAndWrongTries)
{
   HostedLevels host({"-adminpassword", "secret", "-levelchangepassword", "lc", "-hostname", "Test host"});
   LogLines log(ServerFilter | LogConnection);
   TestClient *bob = host.join("Bob");
   EXPECT_FALSE(record(bob)->isLevelChanger());

   bob->connection()->submitPassword("secret");
   EXPECT_TRUE(shows(host, bob, "You've been granted permission to manage players and change levels"));
   EXPECT_TRUE(record(bob)->isAdmin());
   EXPECT_TRUE(record(bob)->isLevelChanger());
   EXPECT_TRUE(log.has("User [Bob] granted admin permissions"));
   ASSERT_TRUE(host.games->pump([&] { return bob->connection()->getLevelInfos().size() == 2; }));
   // The digest that worked is kept under the server's name.
   EXPECT_EQ(settingsIniFile.getValue("SavedAdminPasswords", "Test host"), md5SaltedHash("secret"));

   GameConnection *server = host.server(bob);
   bob->connection()->submitPassword("secret");
   EXPECT_TRUE(shows(host, bob, "Incorrect password"));
   ASSERT_TRUE(host.games->pump([&] { return server->getWrongPasswordCount() == 1; }));
   EXPECT_TRUE(log.hasPrefix(server->getNetAddressString() + " - client \"Bob\" provided incorrect password."));

   for(int i = 0; i < 19; i++)
      bob->connection()->submitPassword("wrong" + std::to_string(i));
   ASSERT_TRUE(host.games->pump([&] { return server->getWrongPasswordCount() == 20; }));
   EXPECT_TRUE(bob->connection() && bob->connection()->isEstablished());
   bob->connection()->submitPassword("one too many");
   ASSERT_TRUE(host.games->pump([&] { return !bob->services.boxes.empty(); }));
   EXPECT_EQ(bob->services.boxLine(2), "Too many wrong password");
}

// A correct password resets the count of wrong ones; the level-change password grants only that
// right, and every player is told who became a level changer.
TEST(Passwords, LevelChangePasswordResetsTheCount)
{
   HostedLevels host({"-adminpassword", "secret", "-levelchangepassword", "lc"});
   TestClient *bob = host.join("Bob");
   GameConnection *server = host.server(bob);
   bob->connection()->submitPassword("no");
   ASSERT_TRUE(host.games->pump([&] { return server->getWrongPasswordCount() == 1; }));
   bob->connection()->submitPassword("lc");
   EXPECT_TRUE(shows(host, bob, "You've been granted permission to change levels"));
   EXPECT_TRUE(record(bob)->isLevelChanger());
   EXPECT_FALSE(record(bob)->isAdmin());
   EXPECT_EQ(server->getWrongPasswordCount(), 0u);
}

// Digests saved for a server of the same name are submitted on arrival, as stored; one the server
// refuses is forgotten.
TEST(Passwords, SavedDigestsAreSubmittedAgain)
{
   HostedLevels host({"-adminpassword", "secret", "-levelchangepassword", "lc", "-hostname", "Same name"});
   settingsIniFile.setValue("SavedAdminPasswords", "Same name", md5SaltedHash("secret"));
   TestClient *bob = host.join("Bob");
   ASSERT_TRUE(host.games->pump([&] { return record(bob)->isAdmin(); }));
   // Submitted without the player typing: nothing is shown.
   EXPECT_TRUE(bob->services.errors.empty());

   settingsIniFile.setValue("SavedAdminPasswords", "Same name", md5SaltedHash("old"));
   settingsIniFile.setValue("SavedLevelChangePasswords", "Same name", md5SaltedHash("lc"));
   TestClient *ann = host.join("Ann");
   ASSERT_TRUE(host.games->pump([&] { return record(ann)->isLevelChanger(); }));
   EXPECT_FALSE(record(ann)->isAdmin());
   EXPECT_EQ(settingsIniFile.getValue("SavedLevelChangePasswords", "Same name"), md5SaltedHash("lc"));
}

// With no level-change password everyone changes levels; setting one withdraws the right from every
// player but the admins, who see a red notice; clearing it gives it back.
TEST(ServerParams, LevelChangePassword)
{
   HostedLevels host({"-adminpassword", "secret"});
   TestClient *bob = host.join("Bob");
   TestClient *ann = host.join("Ann");
   ASSERT_TRUE(host.games->pump([&] { return record(ann)->isLevelChanger() && record(bob)->isLevelChanger(); }));
   becomeAdmin(host, bob);

   bob->game->changePassword({"setlevpass", "x"}, GameConnection::ParamLevelChangePassword, false);
   EXPECT_TRUE(shows(host, ann,
                     "An admin has changed the level change password; you must enter the new password to change "
                     "levels."));
   EXPECT_FALSE(record(ann)->isLevelChanger());
   EXPECT_TRUE(shows(host, bob, "Level change password changed"));
   EXPECT_TRUE(record(bob)->isLevelChanger());
   EXPECT_FALSE(bob->services.hasMessage(
      "An admin has changed the level change password; you must enter the new password to change levels."));
   // Kept and stored only as the digest.
   EXPECT_EQ(host.games->settings.getLevelChangePassword(), md5SaltedHash("x"));
   EXPECT_EQ(savedHostValue(host, "LevelChangePassword"), md5SaltedHash("x"));

   ann->connection()->submitPassword("x");
   EXPECT_TRUE(shows(host, ann, "You've been granted permission to change levels"));

   bob->game->changePassword({"setlevpass"}, GameConnection::ParamLevelChangePassword, false);
   EXPECT_TRUE(shows(host, bob, "Level change password cleared -- anyone can change levels"));
   EXPECT_EQ(host.games->settings.getLevelChangePassword(), "");
   EXPECT_EQ(savedHostValue(host, "LevelChangePassword"), "");
}

// The other kinds: what each changes, the message, the settings-file value; empty values where
// they are not allowed, non-admins and kind 7 change nothing.
TEST(ServerParams, KindsMessagesAndStoredValues)
{
   HostedLevels host({"-adminpassword", "secret"});
   LogLines log(ServerFilter);
   TestClient *bob = host.join("Bob");
   TestClient *ann = host.join("Ann");
   becomeAdmin(host, bob);
   GameSettings &settings = host.games->settings;

   struct Case {
      U32 kind;
      const char *value;
      const char *message;
      const char *key;
      std::function<std::string()> inEffect;
      std::string expected;  // in effect and in the file
   } cases[] = {
      {2, "door", "Server password changed -- only players with the password can connect", "ServerPassword",
       [&] { return settings.getServerPassword(); }, md5SaltedHash("door")},
      {2, "", "Server password cleared -- anyone can connect", "ServerPassword",
       [&] { return settings.getServerPassword(); }, ""},
      {3, "New name", "Server name changed", "ServerName", [&] { return settings.getHostName(); }, "New name"},
      {4, "A fine server", "Server description changed", "ServerDescription", [&] { return settings.getHostDescr(); },
       "A fine server"},
      {1, "other", "Admin password changed", "AdminPassword", [&] { return settings.getAdminPassword(); },
       md5SaltedHash("other")},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.message);
      size_t before = bob->services.messages.size();
      bob->connection()->c2sSetParam(StringPtr(c.value), GameConnection::ParamKind(c.kind));
      ASSERT_TRUE(host.games->pump([&] { return bob->services.messages.size() > before; }));
      EXPECT_EQ(bob->services.messages.back(), c.message);
      EXPECT_EQ(bob->services.colors.back(), Color(1, 0, 0));
      EXPECT_EQ(c.inEffect(), c.expected);
      EXPECT_EQ(savedHostValue(host, c.key), c.expected);
   }
   EXPECT_TRUE(log.has("User [Bob] changed to [server password]"));
   EXPECT_TRUE(log.has("User [Bob] cleared to [server password]"));
   // Every player learns the new server name.
   ASSERT_TRUE(host.games->pump([&] { return ann->connection()->getServerName() == "New name"; }));

   // Changes nothing: an empty admin password, name or description; kind 7; a non-admin.
   const std::string admin = settings.getAdminPassword();
   bob->connection()->c2sSetParam(StringPtr(""), GameConnection::ParamKind(1));
   bob->connection()->c2sSetParam(StringPtr(""), GameConnection::ParamKind(3));
   bob->connection()->c2sSetParam(StringPtr(""), GameConnection::ParamKind(4));
   bob->connection()->c2sSetParam(StringPtr("seven"), GameConnection::ParamKind(7));
   ann->connection()->c2sSetParam(StringPtr("mine"), GameConnection::ParamKind(3));
   ann->connection()->c2sSetParam(StringPtr("mine"), GameConnection::ParamKind(1));
   size_t before = bob->services.messages.size();
   bob->connection()->c2sSetParam(StringPtr("Last"), GameConnection::ParamKind(4));
   ASSERT_TRUE(host.games->pump([&] { return bob->services.messages.size() > before; }));
   EXPECT_EQ(bob->services.messages.size(), before + 1);
   EXPECT_EQ(settings.getAdminPassword(), admin);
   EXPECT_EQ(settings.getHostName(), "New name");
   EXPECT_EQ(settings.getHostDescr(), "Last");
}

// Kind 6 puts the running level on the skip list and into the settings file; it stays in this run.
TEST(ServerParams, SkipListKeepsTheLevelForThisRun)
{
   HostedLevels host({"-adminpassword", "secret"});
   TestClient *bob = host.join("Bob");
   becomeAdmin(host, bob);
   bob->game->changeServerParam({"deletecurrentlevel"}, GameConnection::ParamSkipLevel);
   EXPECT_TRUE(shows(host, bob, "Level added to skip list; level will stay in rotation until server restarted"));
   EXPECT_EQ(host.games->settings.getLevelSkipList(), std::vector<std::string>{"a.level"});
   EXPECT_NE(readFile(host.dir.file("plaxor.ini")).find("a.level"), std::string::npos);
   EXPECT_EQ(host.games->server->getLevelCount(), 2);
}

// The level folder command takes a folder name, looked up beside the levels; it refuses the current
// folder, a missing one, a path, one without levels and one whose levels cannot be read.
TEST(ServerParams, LevelFolder)
{
   HostedLevels host({"-adminpassword", "secret"}, HostedLevels::twoLevels(), true);
   for(const char *folder : {"other", "empty", "broken", "broken/sub.level"})
      mkdir(host.dir.file(folder).c_str(), 0755);
   host.write("c.level", "GameType 10 8\nLevelName Gamma\nTeam Blue 0 0 1\n", "other");
   TestClient *bob = host.join("Bob");
   TestClient *ann = host.join("Ann");
   becomeAdmin(host, bob);
   const std::string levelDir = host.games->settings.getFolderManager()->levelDir;

   struct Case {
      const char *value;
      const char *error;
   } cases[] = {
      {"levels", "!!! Specified folder is already the current level folder"},
      {"nowhere", "!!! Could not find specified folder"},
      {"../levels", "!!! Could not find specified folder"},
      {"empty", "!!! Specified folder contains no levels"},
      {"broken", "!!! Specified folder contains no valid levels.  See server log for details."},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.value);
      size_t before = bob->services.errors.size();
      bob->game->changeServerParam({"leveldir", c.value}, GameConnection::ParamLevelFolder);
      ASSERT_TRUE(host.games->pump([&] { return bob->services.errors.size() > before; }));
      EXPECT_EQ(bob->services.errors.back(), c.error);
      EXPECT_EQ(host.games->settings.getFolderManager()->levelDir, levelDir);
      EXPECT_EQ(host.games->server->getLevelCount(), 2);
   }

   bob->game->changeServerParam({"leveldir", "other"}, GameConnection::ParamLevelFolder);
   EXPECT_TRUE(shows(host, bob, "Level folder changed"));
   EXPECT_EQ(host.games->settings.getFolderManager()->levelDir, host.dir.file("other"));
   ASSERT_EQ(host.games->server->getLevelCount(), 1);
   EXPECT_STREQ(host.games->server->getLevelInfo(0).levelName.getString(), "Gamma");
   // Level changers get the new list: the marker entry, then Gamma.
   ASSERT_TRUE(host.games->pump([&] {
      const std::vector<LevelInfo> &list = ann->connection()->getLevelInfos();
      return !list.empty() && !strcmp(list.back().levelName.getString(), "Gamma");
   }));
   // The running level goes on.
   EXPECT_STREQ(host.clientGameType(ann)->getLevelName().getString(), "Alpha");
}
