// The host menu over the real settings file, and the in-game, level, player and team menus of a
// client joined to a real server over UDP on 127.0.0.1: what they list, what they send and what
// the server does with it.
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UserInterface.h"
#include "config/SecretStore.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientInfo.h"
#include "support/HostedLevels.h"
#include "ui/ClientScreens.h"
#include "ui/FirstLetterKey.h"
#include "ui/GameMenuUserInterface.h"
#include "ui/HostMenuUserInterface.h"
#include "ui/LevelMenuSelectUserInterface.h"
#include "ui/LevelMenuUserInterface.h"
#include "ui/PlayerMenuUserInterface.h"
#include "ui/TeamMenuUserInterface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

using namespace Orv;
using namespace TestSupport;

namespace {

// The texts in menu order, so one comparison checks the wording, the order and that nothing else
// is listed.
std::vector<std::string> itemTexts(MenuUserInterface *menu)
{
   std::vector<std::string> texts;
   for(S32 i = 0; i < menu->getMenuItemCount(); i++)
      texts.push_back(menu->getMenuItem(i)->getDisplayText());
   return texts;
}

// The first item with exactly this text, or nullptr, which the tests also use to check that an
// item is not offered.
MenuItem *findItem(MenuUserInterface *menu, const std::string &text)
{
   for(S32 i = 0; i < menu->getMenuItemCount(); i++)
      if(menu->getMenuItem(i)->getDisplayText() == text)
         return menu->getMenuItem(i);
   return nullptr;
}

// The screen is looked up twice, so a screen opened by the press receives the release.
void press(InputCode code, char ascii = 0)
{
   UserInterface::current->onKeyDown(code, ascii);
   UserInterface::current->onKeyUp(code);
}

/// Selects the item with the text and chooses it with Enter.
void choose(MenuUserInterface *menu, const std::string &text)
{
   for(S32 i = 0; i < menu->getMenuItemCount(); i++)
      if(menu->getMenuItem(i)->getDisplayText() == text) {
         menu->setSelectedIndex(i);
         // A fatal check leaves only this function, not the test that called it, so callers check
         // the current screen again where it matters.
         ASSERT_EQ(UserInterface::current, menu);
         press(KeyEnter);
         // The Enter may have refilled the menu, so the loop must not go on over its items.
         return;
      }
   ADD_FAILURE() << "no item " << text;
}

// Both pointers are static. Clear them before the next test, or they keep pointing at screens that
// no longer exist.
void resetScreens()
{
   UserInterface::current = nullptr;
   UserInterface::previous = nullptr;
}

// Castle and Cove differ in name only, which gives two levels of one type that start with the same
// letter. Their two teams are what the team menu needs.
const char *const castle =
   "CTFGameType 10 8\nLevelName Castle\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 2 2\n";
const char *const cove =
   "CTFGameType 10 8\nLevelName Cove\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 2 2\n";
const char *const drift = "NexusGameType 10 1 45 5000\nLevelName Drift\nTeam Blue 0 0 1\nSpawn 0 1 1\n";

/// A server with two Capture the Flag levels and a Nexus level, one client joined to it with the
/// client's screens over its game.
struct JoinedMenus {
   // Declared first and so destroyed last, because the client belongs to the games in it and is
   // only pointed to below.
   HostedLevels host;
   TempDir clientLevels;
   TestClient *client = nullptr;
   std::unique_ptr<ClientScreens> screens;

   explicit JoinedMenus(bool uploads = false, const std::string &levelChangePassword = "")
      : host({}, {{"castle.level", castle}, {"cove.level", cove}, {"drift.level", drift}})
   {
      // The server's settings are made before the client joins, so the client meets them from the
      // start.
      host.games->settings.getIniSettings()->allowMapUpload = uploads;
      if(!levelChangePassword.empty())
         host.games->settings.setLevelChangePassword(levelChangePassword, false);
      // A level folder of its own means that the upload list shows just the files a test puts
      // there.
      client = host.games->addClient("Pilot", {"-leveldir", clientLevels.path()});
      // Expectations that do not stop, since a fatal check cannot be used in a constructor.
      EXPECT_TRUE(host.games->join(client));
      // Waits until the level has arrived at the client, both teams of Castle included, before
      // screens are built over its game.
      EXPECT_TRUE(pump([&] { return host.clientGameType(client) && client->game->getTeamCount() == 2; }));
      screens = std::make_unique<ClientScreens>(&client->settings, client->game.get());
      screens->getUIManager().getMainMenuUserInterface()->activate(false);
      // Only players who may change levels receive the server's level list.
      if(levelChangePassword.empty()) {
         EXPECT_TRUE(pump([&] { return connection()->getLevelInfos().size() == 3; }));
      }
   }
   ~JoinedMenus()
   {
      // The screens point to the client's settings and game, so they go while the host is still
      // alive.
      screens.reset();
      resetScreens();
   }
   GameConnection *connection() { return client->connection(); }
   // Answers cross a real socket and take time, so the tests wait for a condition instead of
   // checking straight after sending.
   bool pump(const std::function<bool()> &done) { return host.games->pump(done); }
   UIManager &manager() { return screens->getUIManager(); }
   template <class T> T *screen() { return manager().getScreen<T>(); }
   ServerGame &server() { return *host.games->server; }
};

}  // namespace

TEST(LevelMenus, GameTypesSortedAndLevelsOfTheChosenType)
{
   JoinedMenus m;
   LevelMenuUserInterface *types = m.screen<LevelMenuUserInterface>();
   types->activate(true);
   EXPECT_EQ(types->getTitle(), "CHOOSE LEVEL TYPE:");
   EXPECT_EQ(itemTexts(types), (std::vector<std::string>{"All Levels", "Capture the Flag", "Nexus"}))
      << "one line per type, the dummy first entry of the list skipped; no uploads on this server";

   choose(types, "Capture the Flag");
   LevelMenuSelectUserInterface *levels = m.screen<LevelMenuSelectUserInterface>();
   ASSERT_EQ(UserInterface::current, levels);
   EXPECT_EQ(levels->getTitle(), "CHOOSE LEVEL: [Capture the Flag]");
   EXPECT_EQ(itemTexts(levels), (std::vector<std::string>{"Castle", "Cove"}));

   // C selects the next level starting with C, round the list, and never chooses it.
   EXPECT_EQ(levels->getSelectedIndex(), 0);
   press(KeyC, 'c');
   EXPECT_EQ(levels->getSelectedIndex(), 1);
   press(KeyC, 'c');
   EXPECT_EQ(levels->getSelectedIndex(), 0);
   press(KeyC, 'c');
   EXPECT_EQ(levels->getSelectedIndex(), 1);
   EXPECT_EQ(UserInterface::current, levels) << "a shortcut only selects";
   // Gives a request sent by mistake the time to reach the server, without which the check below
   // would prove nothing.
   m.host.games->run(30);
   EXPECT_STREQ(m.server().getCurrentLevelName().getString(), "Castle") << "nothing was sent";

   // Enter changes the level on the server.
   press(KeyEnter);
   // The last C left the selection at 1, Cove, and choosing it closes the list.
   EXPECT_NE(UserInterface::current, levels);
   EXPECT_TRUE(m.pump([&] { return std::string(m.server().getCurrentLevelName().getString()) == "Cove"; }));

   m.screen<LevelMenuUserInterface>()->activate(true);
   choose(m.screen<LevelMenuUserInterface>(), "All Levels");
   // The same screen object as before, filled anew for the type chosen, so the old pointer still
   // serves.
   EXPECT_EQ(itemTexts(levels), (std::vector<std::string>{"Castle", "Cove", "Drift"}));
}

TEST(LevelMenus, UploadsOfferedWhereTheServerTakesThemAndAnUnreadableFileSendsNothing)
{
   JoinedMenus m(true);
   LevelMenuUserInterface *types = m.screen<LevelMenuUserInterface>();
   types->activate(true);
   EXPECT_EQ(itemTexts(types), (std::vector<std::string>{"All Levels", "Capture the Flag", "Nexus", "UPLOAD LEVELS"}))
      << "UPLOAD LEVELS comes after the sorted types";

   // The file chosen vanishes, or becomes a folder (it opens, but cannot be read), after the list
   // was made.
   for(bool vanishes : {true, false}) {
      SCOPED_TRACE(vanishes ? "vanished" : "a folder");
      // Each round starts with a readable file, since the list is made from what is in the folder
      // when UPLOAD LEVELS is chosen. Only then is the file taken away.
      writeFile(m.clientLevels.file("mine.level"), castle);
      types->activate(true);
      choose(types, "UPLOAD LEVELS");
      LevelMenuSelectUserInterface *levels = m.screen<LevelMenuSelectUserInterface>();
      ASSERT_EQ(UserInterface::current, levels);
      EXPECT_EQ(levels->getTitle(), "CHOOSE LEVEL: [UPLOAD LEVELS]");
      EXPECT_EQ(itemTexts(levels), (std::vector<std::string>{"mine.level"}));
      ASSERT_EQ(unlink(m.clientLevels.file("mine.level").c_str()), 0);
      if(!vanishes) {
         ASSERT_EQ(mkdir(m.clientLevels.file("mine.level").c_str(), 0755), 0);
      }
      // Emptied so that the count of one below belongs to this attempt alone.
      m.client->services.errors.clear();
      choose(levels, "mine.level");
      ASSERT_EQ(m.client->services.errors.size(), 1u);
      EXPECT_EQ(m.client->services.errors[0], "!!! Can't upload level: unable to read file");
      // Removes the folder of the second round. In the first there is nothing to remove, and the
      // result is ignored.
      rmdir(m.clientLevels.file("mine.level").c_str());
   }
   // Collects the log from here on while the games run, so an upload request still on its way
   // would arrive and leave a line with the word in it.
   LogLines log(Wexor::LogConnection | Wexor::LogError | Wexor::LogWarning | Wexor::ServerFilter);
   m.host.games->run(50);
   for(const std::string &line : log.lines)
      EXPECT_EQ(line.find("upload"), std::string::npos) << "the server heard of no upload: " << line;
}

TEST(GameMenu, ItemsFollowTheRightsAndARightGrantedShowsAtOnce)
{
   // With a level change password set, the client joins without the right to change levels, so the
   // menu starts short.
   JoinedMenus m(false, "secret");
   GameMenuUserInterface *menu = m.screen<GameMenuUserInterface>();
   menu->activate(true);
   EXPECT_EQ(menu->getTitle(), "GAME MENU:");
   EXPECT_EQ(itemTexts(menu),
             (std::vector<std::string>{"OPTIONS", "INSTRUCTIONS", "SWITCH TEAMS", "ENTER PASSWORD", "QUIT GAME"}));

   // The password prompt sends the password; the answer rebuilds the menu with the new rights.
   choose(menu, "ENTER PASSWORD");
   TextEntryUserInterface *prompt = m.manager().getLevelChangeOrAdminPasswordEntryUserInterface();
   ASSERT_EQ(UserInterface::current, prompt);
   for(char c : std::string("secret"))
      press(getFirstLetterKey(std::string(1, c)), c);
   press(KeyEnter);
   ASSERT_EQ(UserInterface::current, menu);
   EXPECT_EQ(menu->getSubtitle(), "** checking password **");
   // The menu stays open and is not activated again: it has to notice the new right by itself
   // while it idles.
   EXPECT_TRUE(m.pump([&] {
      menu->idle(10);
      return findItem(menu, "PLAY DIFFERENT LEVEL") != nullptr;
   }));
   // The three level items appear, and ENTER PASSWORD stays because the player is not yet an
   // administrator.
   EXPECT_EQ(itemTexts(menu),
             (std::vector<std::string>{"OPTIONS", "INSTRUCTIONS", "SWITCH TEAMS", "PLAY DIFFERENT LEVEL",
                                       "ADD TIME (2 MINS)", "RESTART LEVEL", "ENTER PASSWORD", "QUIT GAME"}));

   // An administrator kicks and changes players' teams, and needs no password.
   m.host.server(m.client)->getClientInfo()->setIsAdmin(true);
   m.host.server(m.client)->s2cSetIsAdmin(true);
   EXPECT_TRUE(m.pump([&] { return m.client->game->getLocalClientInfo()->isAdmin(); }));
   menu->activate(true);
   EXPECT_NE(findItem(menu, "KICK A PLAYER"), nullptr);
   EXPECT_NE(findItem(menu, "CHANGE A PLAYER'S TEAM"), nullptr);
   EXPECT_EQ(findItem(menu, "ENTER PASSWORD"), nullptr);

   // Restart: the server replays the level.
   choose(menu, "RESTART LEVEL");
   EXPECT_TRUE(m.client->services.hasMessage("Pilot restarted the current level.") ||
               m.pump([&] { return m.client->services.hasMessage("Pilot restarted the current level."); }));

   // Quit: the connection ends and the client is back at the main menu.
   menu->activate(true);
   choose(menu, "QUIT GAME");
   // The connection may be gone or merely no longer established. Either counts as ended, and the
   // null check has to come first.
   EXPECT_TRUE(m.pump([&] { return !m.client->connection() || !m.client->connection()->isEstablished(); }));
}

TEST(TeamMenu, OwnTeamSendsNothingAnotherTeamMovesThePlayer)
{
   JoinedMenus m;
   // This is the server's record of the player, so later checks on it show what the server did,
   // not what the client believes.
   ClientInfo *pilot = m.host.server(m.client)->getClientInfo();
   // Waits until the client's copy names the same team as the server and the team is a real one,
   // not below 0. The menu could not know one's own team before that.
   ASSERT_TRUE(m.pump([&] {
      ClientRecord *seen = m.client->game->findClientInfo(Wexor::StringTableEntry("Pilot"));
      return seen && seen->getTeamIndex() == pilot->getTeamIndex() && pilot->getTeamIndex() >= 0;
   }));
   const S32 team = pilot->getTeamIndex();

   m.screens->openTeamMenu();
   TeamMenuUserInterface *menu = m.screen<TeamMenuUserInterface>();
   ASSERT_EQ(UserInterface::current, menu);
   EXPECT_EQ(menu->getTitle(), "TEAM TO SWITCH TO:") << "one's own team: the two texts joined";
   ASSERT_EQ(menu->getMenuItemCount(), 2);

   // The rows follow the team numbers, so the team's index is also the row.
   menu->setSelectedIndex(team);
   press(KeyEnter);
   EXPECT_NE(UserInterface::current, menu);
   // Time for a wrongly sent change to arrive before the team is compared.
   m.host.games->run(50);
   EXPECT_EQ(pilot->getTeamIndex(), team) << "the own team: nothing sent";

   m.screens->openTeamMenu();
   // With two teams, 1 - team is the other one: 0 gives 1 and 1 gives 0. The menu was opened again
   // because the first choice had closed it.
   menu->setSelectedIndex(1 - team);
   press(KeyEnter);
   EXPECT_TRUE(m.pump([&] { return pilot->getTeamIndex() == 1 - team; }));
}

TEST(PlayerMenu, ListsThePlayersSortedAndKicksTheChosenOne)
{
   JoinedMenus m;
   TestClient *other = m.host.join("Bystander");
   ASSERT_TRUE(m.pump([&] { return m.client->game->getClientCount() == 2; }));
   // Set on the server alone, which is enough here: the menu is opened directly, not through the
   // game menu's items, and the server does the kicking.
   m.host.server(m.client)->getClientInfo()->setIsAdmin(true);

   PlayerMenuUserInterface *menu = m.screen<PlayerMenuUserInterface>();
   // The action comes before the activation, because the title and what choosing a player does
   // depend on it.
   menu->setAction(PlayerMenuUserInterface::Kick);
   menu->activate(true);
   EXPECT_EQ(menu->getTitle(), "CHOOSE PLAYER TO KICK:");
   EXPECT_EQ(itemTexts(menu), (std::vector<std::string>{"Bystander", "Pilot"}));
   // Unlike in the level list, where a letter only moves the selection, no Enter is needed here.
   press(KeyB, 'b');  // a player's first letter chooses the player
   EXPECT_TRUE(m.pump([&] { return !other->connection() || !other->connection()->isEstablished(); }))
      << "the server kicked Bystander";

   // The same menu object with another action, as its changed title shows.
   m.screens->openChangePlayerTeamMenu();
   EXPECT_EQ(menu->getTitle(), "CHOOSE WHOSE TEAM TO CHANGE:");
}

TEST(HostMenu, PasswordsShowMaskedAndChangeOnlyWhenTyped)
{
   TempDir dir;
   // These paths are process-wide. The inner block lets the settings and screens go before the
   // paths are emptied at the end.
   settingsIniFile.setPath(dir.file("plaxor.ini"));
   Wexor::setUserSecretStorePath(dir.file("secret.key"));
   {
      GameSettings settings;
      settings.setServerPassword("letmein", true);
      const std::string stored = settings.getServerPassword();
      // The stored text is a digest of 32 characters, not the seven that were set.
      ASSERT_EQ(stored.size(), 32u);
      ClientScreens screens(&settings);
      HostMenuUserInterface *menu = screens.getUIManager().getScreen<HostMenuUserInterface>();
      menu->activate(true);
      EXPECT_EQ(menu->getTitle(), "HOST A GAME:");
      EXPECT_EQ(itemTexts(menu),
                (std::vector<std::string>{"START HOSTING", "SERVER NAME:", "DESCRIPTION:", "LEVEL CHANGE PASSWORD:",
                                          "ADMIN PASSWORD:", "CONNECTION PASSWORD:", "ALLOW MAP DOWNLOADS:"}));
      auto shown = [&](const char *text) {
         return dynamic_cast<ValueMenuItem *>(findItem(menu, text))->getValueForDisplayingInMenu();
      };
      // One star for each character of the digest, so the length of the real password does not
      // show.
      EXPECT_EQ(shown("CONNECTION PASSWORD:"), std::string(32, '*'));
      EXPECT_EQ(shown("ADMIN PASSWORD:"), "<No remote admin access>");
      EXPECT_EQ(shown("LEVEL CHANGE PASSWORD:"), "<Anyone can change levels>");

      // Leaving untouched keeps the digest (it is not digested again).
      press(KeyEscape);
      EXPECT_EQ(settings.getServerPassword(), stored);
      EXPECT_NE(readFile(dir.file("plaxor.ini")).find("ServerPassword=" + stored), std::string::npos);

      // Every character deleted: no password. Typed anew: the digest of the new one.
      menu->activate(true);
      // Row 5 is CONNECTION PASSWORD, counted from START HOSTING as 0.
      menu->setSelectedIndex(5);
      // One Backspace for each of the 32 characters the field holds.
      for(int i = 0; i < 32; i++)
         press(KeyBackspace);
      press(KeyEscape);
      EXPECT_EQ(settings.getServerPassword(), "");
      menu->activate(true);
      menu->setSelectedIndex(5);
      for(char c : std::string("abc"))
         press(getFirstLetterKey(std::string(1, c)), c);
      // Saved without leaving, so the menu is still open and its field can be read below.
      menu->saveSettings();
      // Digesting the same text in separate settings gives the same result, so the digest need not
      // be written out here.
      GameSettings reference;
      reference.setServerPassword("abc", false);
      EXPECT_EQ(settings.getServerPassword(), reference.getServerPassword());
      EXPECT_EQ(shown("CONNECTION PASSWORD:"), std::string(32, '*')) << "what is stored shows, never the password";

      // The loading display keeps the 15 newest lines.
      for(int i = 1; i <= 20; i++)
         menu->addProgressListItem("Loaded level " + std::to_string(i) + "...");
      ASSERT_EQ(menu->getLoadingLines().size(), 15u);
      EXPECT_EQ(menu->getLoadingLines().front(), "Loaded level 6...");
      EXPECT_EQ(menu->getLoadingLines().back(), "Loaded level 20...");
      // Done while the screens still exist, since they are destroyed at the end of this block.
      resetScreens();
   }
   // The settings file object is shared by the whole program, so its entries are emptied along
   // with its path.
   settingsIniFile.clear();
   settingsIniFile.setPath("");
   Wexor::setUserSecretStorePath("");
}
