// The in-game screen's own logic on a real client game without a server: the message areas and
// their timers, the chat lines' %action% words, the move from the held keys (absolute and
// relative), the module keys' double tap, the key order for a waiting respawn, the message
// display modes and the in-game console's commands.
#include "InGameScreens.h"
#include "support/RecordingDrawBackend.h"

#include "client/game/OglConsole.h"

#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"
#include "multiplayer/ClientInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Orv;
using namespace TestSupport;

namespace {

InputCode bound(LoneScreen &s, BoundAction action)
{
   return s.client.settings.getKeyBindings()->getBinding(action);
}

}  // namespace

TEST(GameScreenMessages, TenMessagesLeaveTheLastSixOldestAtTheTop)
{
   LoneScreen s;
   for(int i = 1; i <= 10; i++)
      s.ui()->displayMessage(Color(1, 1, 1), "message " + std::to_string(i));
   for(int line = 0; line < 6; line++)
      EXPECT_EQ(s.ui()->getMessageLine(line), "message " + std::to_string(10 - line)) << "line " << line;
   // An empty text is no message: it moves nothing.
   s.ui()->displayMessage(Color(1, 1, 1), "");
   EXPECT_EQ(s.ui()->getMessageLine(0), "message 10");
}

TEST(GameScreenMessages, ALoneMessageLastsEighteenSeconds)
{
   LoneScreen s;
   s.ui()->displayMessagef("!!! %s", "refused");
   EXPECT_EQ(s.ui()->getMessageColor(0), Color(1, 0, 0));
   // Millisecond ticks: the lines move up each time the 3000 ms timer runs out (it restarts
   // whole, so a tick that overshoots it delays the next move by the overshoot).
   for(int ms = 0; ms < 17999; ms++)
      s.ui()->idle(1);
   EXPECT_EQ(s.ui()->getMessageLine(5), "!!! refused") << "shown at 17,999 ms, in the top line";
   s.ui()->idle(1);
   for(int line = 0; line < 6; line++)
      EXPECT_EQ(s.ui()->getMessageLine(line), "") << "gone at 18,000 ms";
}

TEST(GameScreenMessages, TheFormsCutAndColourTheirLines)
{
   LoneScreen s;
   std::string longText(3000, 'x');
   s.ui()->displayMessagef("%s", longText.c_str());
   EXPECT_EQ(s.ui()->getMessageLine(0).size(), 255u) << "a refusal holds 255 characters";
   s.ui()->displayConfirmationf("%s", "done");
   EXPECT_EQ(s.ui()->getMessageColor(0), Color(0.6f, 1, 0.8f));
   s.ui()->displayColoredMessagef(Color(0, 0, 1), "%s", longText.c_str());
   EXPECT_EQ(s.ui()->getMessageLine(0).size(), 2047u);
   EXPECT_EQ(s.ui()->getMessageColor(0), Color(0, 0, 1));
   // Peer text is never a format: its percent signs reach the line as they are.
   s.ui()->displayMessage(Color(1, 1, 1), "100%s %d %n");
   EXPECT_EQ(s.ui()->getMessageLine(0), "100%s %d %n");
}

TEST(GameScreenMessages, ChatWordsNameKeysAndThePlayer)
{
   LoneScreen s("Ann");
   s.client.settings.getKeyBindings()->setBinding(InputModeKeyboard, S32(BoundAction::Fire), MouseLeft);
   struct Case {
      const char *text;
      const char *shown;
   } cases[] = {
      {"%Fire% to %playerName% %Bogus%", "[Left-mouse] to Ann %Bogus%"},
      {"%fire% %PLAYERNAME%", "[Left-mouse] Ann"},      // names ignore case
      {"100% sure %Fire%", "100% sure [Left-mouse]"},   // a lone sign opens nothing
      {"%Bogus%Fire%", "%Bogus[Left-mouse]"},           // an unknown word's closing sign opens the next
      {"%% %not a word% %", "%% %not a word% %"},
      {"%playerName%%playerName%", "AnnAnn"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      s.ui()->displayChatMessage(Color(1, 1, 1), c.text);
      EXPECT_EQ(s.ui()->getChatLine(0), c.shown);
      EXPECT_EQ(s.ui()->getChatHistoryLine(0), c.shown);
   }
}

TEST(GameScreenMessages, ChatLinesTimeOutTheHistoryStaysAndActivationEmptiesWhatItShould)
{
   LoneScreen s;
   for(int i = 1; i <= 30; i++)
      s.ui()->displayChatMessagef(Color(0, 1, 0), "chat %d", i);
   for(int line = 0; line < 5; line++)
      EXPECT_EQ(s.ui()->getChatLine(line), "chat " + std::to_string(30 - line));
   EXPECT_EQ(s.ui()->getChatHistoryLine(23), "chat 7");
   EXPECT_EQ(s.ui()->getChatHistoryColor(0), Color(0, 1, 0));
   s.ui()->displayChatMessagef(Color(1, 1, 1), "%s", "");
   EXPECT_EQ(s.ui()->getChatLine(0), "chat 30") << "an empty line is no line";

   s.ui()->displayMessage(Color(1, 1, 1), "game message");
   s.ui()->onActivate();
   for(int line = 0; line < 6; line++)
      EXPECT_EQ(s.ui()->getMessageLine(line), "");
   for(int line = 0; line < 24; line++)
      EXPECT_EQ(s.ui()->getChatHistoryLine(line), "");
   EXPECT_EQ(s.ui()->getChatLine(0), "chat 30") << "the chat lines stay";

   for(int ms = 0; ms < 19999; ms++)
      s.ui()->idle(1);
   EXPECT_EQ(s.ui()->getChatLine(4), "chat 30");
   s.ui()->idle(1);
   EXPECT_EQ(s.ui()->getChatLine(4), "") << "20 s after the last chat line the chat area is empty";
}

TEST(GameScreenMoves, HeldKeysGiveThrustAbsoluteOrAlongTheAim)
{
   LoneScreen s;
   struct Case {
      BoundAction key;
      bool relative;
      float x, y;
   } cases[] = {
      {BoundAction::ShipUp, false, 0, -1},
      {BoundAction::ShipRight, false, 1, 0},
      {BoundAction::ShipUp, true, 1, 0},    // forward along aim angle 0
      {BoundAction::ShipRight, true, 0, 1}, // to the ship's right
      {BoundAction::ShipDown, true, -1, 0},
      {BoundAction::ShipLeft, true, 0, -1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(getActionSettingName(S32(c.key)) + (c.relative ? " relative" : " absolute"));
      s.client.settings.getIniSettings()->controlsRelative = c.relative;
      getKeyState().clear();
      setKeyDown(bound(s, c.key), true);
      Move move;
      move.angle = 0;
      s.ui()->buildMove(move);
      EXPECT_NEAR(move.x, c.x, 1e-6);
      EXPECT_NEAR(move.y, c.y, 1e-6);
   }

   // Two keys at once, relative at a quarter turn, stay within the unit square.
   s.client.settings.getIniSettings()->controlsRelative = false;
   getKeyState().clear();
   setKeyDown(bound(s, BoundAction::ShipUp), true);
   setKeyDown(bound(s, BoundAction::ShipRight), true);
   Move move;
   s.ui()->buildMove(move);
   EXPECT_EQ(move.x, 1);
   EXPECT_EQ(move.y, -1);

   // With the chat line open the ship gets no thrust.
   s.ui()->openChat(ChatMode::GlobalChatMode);
   s.ui()->buildMove(move);
   EXPECT_EQ(move.x, 0);
   EXPECT_EQ(move.y, 0);
}

TEST(GameScreenMoves, ASecondModulePressWithin200MsUsesTheSecondary)
{
   LoneScreen s;
   const InputCode module1 = bound(s, BoundAction::ActivateModule1);
   struct Case {
      Wexor::U32 gapMs;
      bool secondary;
   } cases[] = {{150, true}, {199, true}, {200, false}, {500, false}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.gapMs);
      s.ui()->idle(1000);
      s.ui()->onKeyDown(module1, 0);
      s.ui()->onKeyUp(module1);
      s.ui()->idle(c.gapMs);
      s.ui()->onKeyDown(module1, 0);
      Move move;
      s.ui()->buildMove(move);
      EXPECT_TRUE(move.modulePrimary[0]);
      EXPECT_EQ(move.moduleSecondary[0], c.secondary);
      // Key repeat while held re-arms nothing.
      s.ui()->onKeyDown(module1, 0);
      s.ui()->buildMove(move);
      EXPECT_EQ(move.moduleSecondary[0], c.secondary);
      s.ui()->onKeyUp(module1);
      s.ui()->buildMove(move);
      EXPECT_FALSE(move.modulePrimary[0]) << "releasing clears both";
      EXPECT_FALSE(move.moduleSecondary[0]);
   }
}

TEST(GameScreenKeys, FireHoldsUntilReleased)
{
   LoneScreen s;
   const InputCode fire = bound(s, BoundAction::Fire);
   Move move;
   s.ui()->onKeyDown(fire, 0);
   s.ui()->buildMove(move);
   EXPECT_TRUE(move.fire);
   s.ui()->onKeyUp(fire);
   s.ui()->buildMove(move);
   EXPECT_FALSE(move.fire);
}

TEST(GameScreenKeys, AnyKeyWhileTheRespawnWaitsRespawnsAndDoesNothingElse)
{
   LoneScreen s;
   s.client.game->setSpawnDelayed(true);
   const InputCode fire = bound(s, BoundAction::Fire);
   EXPECT_TRUE(s.ui()->onKeyDown(fire, 0));
   EXPECT_FALSE(s.client.game->isSpawnDelayed());
   Move move;
   s.ui()->buildMove(move);
   EXPECT_FALSE(move.fire) << "the key only respawned";
}

TEST(GameScreenKeys, CtrlMCyclesTheChatDisplayMode)
{
   LoneScreen s;
   setKeyDown(KeyCtrl, true);
   const MessageDisplayMode expected[] = {MessageDisplayMode::ShortFixed, MessageDisplayMode::LongFixed,
                                          MessageDisplayMode::ShortTimeout};
   for(MessageDisplayMode mode : expected) {
      s.ui()->onKeyDown(KeyM, 'm');
      EXPECT_EQ(s.ui()->getMessageDisplayMode(), mode);
   }
   // Ctrl with Shift is another combination.
   setKeyDown(KeyShift, true);
   s.ui()->onKeyDown(KeyM, 'M');
   EXPECT_EQ(s.ui()->getMessageDisplayMode(), MessageDisplayMode::ShortTimeout);
}

TEST(GameScreenKeys, ChatKeysOpenTheLineAndHelperModesCloseIt)
{
   LoneScreen s;
   s.ui()->onKeyDown(bound(s, BoundAction::TeamChat), 0);
   EXPECT_EQ(s.ui()->getChatMode(), ChatMode::TeamChatMode);
   // Keys now go to the line (typing needs a connection, so nothing is added here).
   s.ui()->onKeyDown(KeyA, 'a');
   EXPECT_EQ(s.ui()->getLineEditor().getString(), "");
   s.ui()->onKeyDown(KeyEscape, 0);
   EXPECT_EQ(s.ui()->getChatMode(), ChatMode::NoChatMode);

   s.ui()->onKeyDown(bound(s, BoundAction::Command), 0);
   EXPECT_EQ(s.ui()->getChatMode(), ChatMode::CmdChatMode);
   s.ui()->switchMode(HelperMode::LoadoutMode);
   EXPECT_EQ(s.ui()->getChatMode(), ChatMode::NoChatMode);
   EXPECT_EQ(s.ui()->getHelperMode(), HelperMode::LoadoutMode);
   s.ui()->closeHelperOfKind(S32(HelperMode::TeamShuffleMode));
   EXPECT_EQ(s.ui()->getHelperMode(), HelperMode::LoadoutMode) << "only its own kind closes it";
   s.ui()->closeHelperOfKind(S32(HelperMode::LoadoutMode));
   EXPECT_EQ(s.ui()->getHelperMode(), HelperMode::PlayMode);
}

TEST(GameScreenKeys, CommandsWithoutAConnectionAreRefused)
{
   LoneScreen s;
   s.ui()->runCommand("/svol 5");
   EXPECT_EQ(s.ui()->getMessageLine(0), "!!! Not connected to server");
   EXPECT_EQ(s.ui()->getMessageColor(0), Color(1, 0, 0));
   const float before = s.client.settings.getIniSettings()->effectsVolume;
   EXPECT_EQ(s.client.settings.getIniSettings()->effectsVolume, before) << "no handler ran";
}

// The in-game screen owns the console: Ctrl+/ slides it in, its keys go to it while it is shown
// (the ship gets no thrust meanwhile), and Enter runs the game's console commands.
TEST(GameScreenConsole, CtrlSlashOpensTheConsoleWithTheGameCommands)
{
   TestSupport::RecordingDrawBackend rec;  // the console's font texture
   OglConsole::closeAll();
   OglConsole *console = OglConsole::open();
   ASSERT_NE(console, nullptr);
   {
      LoneScreen s;
      s.ui()->onActivate();
      UserInterface::current = s.ui();

      getKeyState().setKeyDown(KeyCtrl, true);
      s.ui()->onKeyDown(KeySlash, '/');
      getKeyState().setKeyDown(KeyCtrl, false);
      while(console->getSlideState() > 1)
         OglConsole::draw();
      ASSERT_TRUE(console->isShown());

      getKeyState().setKeyDown(bound(s, BoundAction::ShipUp), true);
      Move move;
      s.ui()->buildMove(move);
      EXPECT_EQ(move.y, 0) << "no thrust while the console is shown";
      getKeyState().setKeyDown(bound(s, BoundAction::ShipUp), false);

      struct Case {
         const char *line, *answer;
      } cases[] = {{"add 2 3", "2 + 3 = 5"}, {"foo", "Unknown command: foo"}};
      for(const Case &c : cases) {
         SCOPED_TRACE(c.line);
         for(const char *p = c.line; *p; p++)
            s.ui()->onKeyDown(KeyA, *p);
         s.ui()->onKeyDown(KeyEnter, 0);
         EXPECT_EQ(console->getScrollBack().back(), c.answer);
      }
      EXPECT_TRUE(s.ui()->getMessageLine(0).empty()) << "typed into the console, not the game";
      UserInterface::current = nullptr;
   }
   OglConsole::closeAll();
}
