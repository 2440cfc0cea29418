// The chat line of real in-game screens, between client games and a server game over UDP on
// 127.0.0.1: Tab completion of commands, players and teams, what Enter sends (chat, private
// messages with their spacing, commands relayed to the server), the length limit, the prompt
// modes, and the refusals without a connection.
#include "InGameScreens.h"

#include "core/StringUtils.h"
#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;
using namespace TestSupport;

namespace {

HostedLevels::Levels teamLevel()
{
   return {{"a.level", "GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 9 9\n"}};
}

/// Opens the line in the mode, types the text and presses Tab n times; the line after each Tab.
std::vector<std::string> tabs(ScreenedClient *player, ChatMode mode, const std::string &text, int n)
{
   GameUserInterface *ui = player->ui;
   ui->cancelChat();
   ui->openChat(mode);
   player->type(text);
   std::vector<std::string> lines;
   for(int i = 0; i < n; i++) {
      ui->processChatModeKey(KeyTab, 0);
      lines.push_back(ui->getLineEditor().getString());
   }
   return lines;
}

bool hasChat(ScreenedClient *player, const std::string &text)
{
   for(int i = 0; i < GameUserInterface::ChatLineCount; i++)
      if(player->ui->getChatLine(i) == text)
         return true;
   return false;
}

}  // namespace

TEST(ChatLine, TabCompletesCommandsPlayersAndTeams)
{
   InGameHost host({}, teamLevel());
   ScreenedClient *ann = host.play("Ann");
   host.play("Bob Smith");
   host.play("Bill");
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getClientCount() == 3; }));

   struct Case {
      ChatMode mode;
      const char *typed;
      std::vector<std::string> afterEachTab;
   } cases[] = {
      {ChatMode::GlobalChatMode, "/ki", {"/kick", "/kickbot", "/kickbots", "/kick"}},
      {ChatMode::CmdChatMode, "ki", {"kick", "kickbot"}},
      {ChatMode::GlobalChatMode, "/kick B", {"/kick \"Bob Smith\"", "/kick Bill", "/kick \"Bob Smith\""}},
      {ChatMode::GlobalChatMode, "/KICK b", {"/KICK b"}},  // names start with capitals: none begins with "b"
      {ChatMode::GlobalChatMode, "/settime ", {"/settime "}},  // an integer: nothing to offer
      {ChatMode::GlobalChatMode, "/addbot scout ", {"/addbot scout Blue", "/addbot scout Red"}},
      {ChatMode::GlobalChatMode, "/pm Bill hi ", {"/pm Bill hi "}},  // past the arguments
      {ChatMode::GlobalChatMode, "/nosuch ", {"/nosuch "}},
      {ChatMode::GlobalChatMode, "/", {"/add", "/addbot"}},
      {ChatMode::CmdChatMode, "mute A", {"mute Ann"}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.typed);
      EXPECT_EQ(tabs(ann, c.mode, c.typed, int(c.afterEachTab.size())), c.afterEachTab);
   }

   // Tab on a chat line (no slash, not command mode) completes nothing.
   EXPECT_EQ(tabs(ann, ChatMode::GlobalChatMode, "ki", 1), std::vector<std::string>{"ki"});
   // Typing after a completion starts a new one.
   tabs(ann, ChatMode::GlobalChatMode, "/kickb", 1);
   ann->type(" ");
   ann->ui->getLineEditor().backspace();
   ann->ui->getLineEditor().backspace();
   ann->ui->processChatModeKey(KeyTab, 0);
   EXPECT_EQ(ann->ui->getLineEditor().getString(), "/kickbot");
}

TEST(ChatLine, EnterSendsChatToAllOrTheTeamAndClosesTheLine)
{
   InGameHost host({}, teamLevel());
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob");
   ScreenedClient *cal = host.play("Cal");
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getClientCount() == 3; }));
   GameConnection *annOnServer = host.server(ann->client);
   ASSERT_NE(annOnServer, nullptr);

   ann->ui->openChat(ChatMode::GlobalChatMode);
   EXPECT_TRUE(host.games->pump([&] { return annOnServer->getClientInfo()->isBusy(); })) << "typing is busy";
   ann->type("hello %Fire% all");
   ann->ui->processChatModeKey(KeyEnter, 0);
   EXPECT_EQ(ann->ui->getChatMode(), ChatMode::NoChatMode);
   EXPECT_EQ(ann->ui->getLineEditor().getString(), "");
   EXPECT_TRUE(host.games->pump([&] { return hasChat(bob, "Ann: hello [Left-mouse] all") && hasChat(cal, "Ann: hello [Left-mouse] all"); }));
   EXPECT_TRUE(host.games->pump([&] { return !annOnServer->getClientInfo()->isBusy(); }));

   // Team chat reaches the team only.
   S32 annTeam = ann->game()->getLocalPlayerEntry()->getTeamIndex();
   ScreenedClient *mate = bob->game()->getLocalPlayerEntry()->getTeamIndex() == annTeam ? bob : cal;
   ScreenedClient *other = mate == bob ? cal : bob;
   ASSERT_NE(other->game()->getLocalPlayerEntry()->getTeamIndex(), annTeam) << "three players on two teams";
   ann->ui->openChat(ChatMode::TeamChatMode);
   ann->type("team only");
   ann->ui->processChatModeKey(KeyKeypadEnter, 0);
   EXPECT_TRUE(host.games->pump([&] { return hasChat(mate, "Ann: team only"); }));
   host.settle();
   EXPECT_FALSE(hasChat(other, "Ann: team only"));

   // Esc throws the line away.
   ann->ui->openChat(ChatMode::GlobalChatMode);
   ann->type("never sent");
   ann->ui->processChatModeKey(KeyEscape, 0);
   EXPECT_EQ(ann->ui->getChatMode(), ChatMode::NoChatMode);
   host.settle();
   EXPECT_FALSE(hasChat(bob, "Ann: never sent"));
}

TEST(ChatLine, PrivateMessagesKeepTheirSpacingAndNamesTheirOwnSpelling)
{
   InGameHost host;
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob Smith");
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getClientCount() == 2; }));

   ann->ui->runCommand("/pm \"bob smith\"   two  blanks ");
   EXPECT_TRUE(host.games->pump([&] {
      for(int i = 0; i < GameUserInterface::ChatLineCount; i++)
         if(bob->ui->getChatLine(i).find("  two  blanks ") != std::string::npos)
            return true;
      return false;
   })) << bob->ui->getChatLine(0);

   ann->ui->runCommand("/pm Nobody hi");
   EXPECT_EQ(ann->newestMessage(), "!!! Unknown name: Nobody");
   ann->ui->runCommand("/pm Bob");
   EXPECT_EQ(ann->newestMessage(), "!!! Usage: /pm <player name> <message>");
}

TEST(ChatLine, UnknownCommandsGoToTheServerAsTheyAreSpelled)
{
   InGameHost host;
   ScreenedClient *ann = host.play("Ann");
   // "Kick" is not the command "kick": the server hears it and answers that it knows no such thing.
   ann->ui->openChat(ChatMode::CmdChatMode);
   ann->type("Kick x");
   ann->ui->processChatModeKey(KeyEnter, 0);
   EXPECT_TRUE(host.shows(ann, "!!! Invalid Command"));
   EXPECT_FALSE(ann->shows("!!! You don't have permission to kick players")) << "not the local command";
}

TEST(ChatLine, TheLineHoldsTwoHundredCharacters)
{
   InGameHost host;
   ScreenedClient *ann = host.play("Ann");
   ann->ui->openChat(ChatMode::GlobalChatMode);
   ann->type(std::string(201, 'x'));
   EXPECT_EQ(ann->ui->getLineEditor().getString(), std::string(200, 'x'));
   ann->ui->processChatModeKey(KeyBackspace, 0);
   EXPECT_EQ(ann->ui->getLineEditor().length(), 199u);
   ann->ui->processChatModeKey(KeyDelete, 0);
   EXPECT_EQ(ann->ui->getLineEditor().length(), 198u);
}

TEST(ChatLine, WithoutAConnectionNothingIsTypedOrRun)
{
   InGameHost host;
   ScreenedClient *ann = host.play("Ann");
   ann->game()->closeConnectionToGameServer();
   host.settle(5);
   ann->ui->openChat(ChatMode::GlobalChatMode);
   ann->type("lost");
   EXPECT_EQ(ann->ui->getLineEditor().getString(), "");
   ann->ui->runCommand("/kick Bob");
   EXPECT_EQ(ann->newestMessage(), "!!! Not connected to server");
   ann->ui->runCommand("   ");
   EXPECT_EQ(ann->newestMessage(), "!!! Not connected to server") << "an empty line runs nothing";
}
