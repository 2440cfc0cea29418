// The screen base and the screen manager: activation and the back-stack, returning, the default
// keys, the editor's display mode, the frame with its key overlay and the master-server status.
#include "client/screen/FakeScreens.h"

#include "client/input/KeyState.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/MissingScreenUserInterface.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "net/platform/Platform.h"
#include "support/LoopbackUdpPort.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

using namespace Orv;
using TestSupport::CountingScreen;
using TestSupport::ScreenWorld;

namespace {

// Lists the stack from the bottom up, the oldest screen first, so a test can compare both its
// content and its order with a plain list of ids.
std::vector<ScreenId> stackIds(const UIManager &manager)
{
   std::vector<ScreenId> ids;
   for(UserInterface *screen : manager.getBackStack())
      ids.push_back(screen->getScreenId());
   return ids;
}

}  // namespace

TEST(ScreenManager, ActivationPushesAndReturningPops)
{
   ScreenWorld w;
   CountingScreen *options = w.add(ScreenId::OptionsMenuScreen);
   CountingScreen *keyDef = w.add(ScreenId::KeyDefMenuScreen);

   w.mainMenu->activate(true);  // nothing current: nothing pushed
   EXPECT_TRUE(w.manager.getBackStack().empty());
   options->activate(true);
   keyDef->activate(true);
   // activate(true) pushes the screen being left, not the one being opened: options pushed the
   // main menu and keyDef pushed options. The current screen is therefore missing from the list.
   EXPECT_EQ(stackIds(w.manager), (std::vector<ScreenId>{ScreenId::MainMenuScreen, ScreenId::OptionsMenuScreen}));
   EXPECT_EQ(UserInterface::current, keyDef);
   EXPECT_EQ(UserInterface::previous, options);
   EXPECT_EQ(options->deactivations, 1);
   EXPECT_EQ(keyDef->activations, 1);

   w.manager.returnToPreviousScreen();
   EXPECT_EQ(UserInterface::current, options);
   // The previous pointer names the screen just left, whichever way the move went, so after a
   // return the two pointers have changed places.
   EXPECT_EQ(UserInterface::previous, keyDef);
   EXPECT_EQ(options->reactivations, 1);
   EXPECT_EQ(keyDef->deactivations, 0) << "returning never deactivates";
   EXPECT_EQ(stackIds(w.manager), std::vector<ScreenId>{ScreenId::MainMenuScreen});

   // Without pushing, the old screen is left behind.
   keyDef->activate(false);
   // Options was current and is now neither current nor on the stack, so a return from here would
   // lead to the main menu.
   EXPECT_EQ(stackIds(w.manager), std::vector<ScreenId>{ScreenId::MainMenuScreen});
}

TEST(ScreenManager, ReturnToScreenMatchesById)
{
   // The stack field lists the screens in the order they are opened, and left is what must remain
   // after the return. The entry that matches is taken off too, since it becomes the current
   // screen.
   struct Case {
      const char *name;
      std::vector<ScreenId> stack;
      ScreenId target;
      std::vector<ScreenId> left;
      ScreenId current;
   };
   // In the second case GameMenuScreen is dropped, GameScreen is taken off and made current, and
   // MainMenuScreen stays. The last two cases find no match, run out of entries and end at the
   // main menu.
   const Case cases[] = {
      {"main menu under options and key definition",
       {ScreenId::MainMenuScreen, ScreenId::OptionsMenuScreen, ScreenId::KeyDefMenuScreen},
       ScreenId::MainMenuScreen,
       {},
       ScreenId::MainMenuScreen},
      {"a screen in the middle", {ScreenId::MainMenuScreen, ScreenId::GameScreen, ScreenId::GameMenuScreen},
       ScreenId::GameScreen, {ScreenId::MainMenuScreen}, ScreenId::GameScreen},
      {"no match empties the stack", {ScreenId::OptionsMenuScreen, ScreenId::KeyDefMenuScreen},
       ScreenId::EditorScreen, {}, ScreenId::MainMenuScreen},
      {"an empty stack", {}, ScreenId::GameScreen, {}, ScreenId::MainMenuScreen},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      ScreenWorld w;
      std::vector<CountingScreen *> pushed;
      for(ScreenId id : c.stack) {
         CountingScreen *screen = id == ScreenId::MainMenuScreen ? w.mainMenu : w.add(id);
         screen->activate(true);
      }
      CountingScreen *top = w.add(ScreenId::PlayerMenuScreen);
      // Opening one more screen pushes the last one listed, so the whole of c.stack is on the
      // back-stack when the return starts. With an empty list nothing is current yet, so the stack
      // stays empty.
      top->activate(true);
      // Matching is by id: another object with the target's id finds the entry.
      CountingScreen *target = w.add(c.target);
      w.manager.returnToScreen(target);
      EXPECT_EQ(stackIds(w.manager), c.left);
      // The next line dereferences the pointer, so a null one has to end the test here.
      ASSERT_NE(UserInterface::current, nullptr);
      EXPECT_EQ(UserInterface::current->getScreenId(), c.current);
   }
}

TEST(ScreenManager, StackQueries)
{
   ScreenWorld w;
   w.mainMenu->activate(true);
   CountingScreen *game = w.add(ScreenId::GameScreen);
   game->activate(true);
   CountingScreen *menu = w.add(ScreenId::GameMenuScreen);
   menu->activate(true);
   EXPECT_TRUE(w.manager.hasPreviousScreen());
   EXPECT_TRUE(w.manager.isOnBackStack(ScreenId::GameScreen));
   EXPECT_FALSE(w.manager.isOnBackStack(ScreenId::GameMenuScreen)) << "the current screen is not on the stack";
   EXPECT_TRUE(w.manager.isCurrentOrOnBackStack(ScreenId::GameMenuScreen));
   EXPECT_FALSE(w.manager.isCurrentOrOnBackStack(ScreenId::EditorScreen));
   EXPECT_EQ(w.manager.findOnBackStack(ScreenId::GameScreen), game);

   // The screen below an entry is drawn for it.
   CountingScreen *message = w.add(ScreenId::ErrorMessageScreen);
   // This pushes the menu, giving the stack main menu, game, menu. The screen below the menu is
   // then the game.
   message->activate(true);
   w.manager.renderScreenBelow(menu);
   EXPECT_EQ(game->renders, 1);
   EXPECT_EQ(menu->renders, 0);
   w.manager.renderScreenBelow(w.mainMenu);  // the bottom entry has nothing below it
   // The sum is still 1, so neither call drew the main menu and the second one did not draw the
   // game again. Just one level is drawn for each call.
   EXPECT_EQ(game->renders + w.mainMenu->renders, 1);
}

TEST(ScreenManager, DefaultKeysOpenDiagnosticsAndChatOnce)
{
   ScreenWorld w;
   const InputCode diagnosticsKey = UserInterface::getInputCode(&w.settings, BoundAction::Diagnostics);
   const InputCode chatKey = UserInterface::getInputCode(&w.settings, BoundAction::OutOfGameChat);
   // If both actions shared a key, the checks below could not tell which of them had answered.
   ASSERT_NE(diagnosticsKey, chatKey);

   w.mainMenu->activate(true);
   EXPECT_TRUE(w.mainMenu->onKeyDown(chatKey, 0));
   EXPECT_EQ(UserInterface::current, w.chat);
   EXPECT_EQ(w.boops, 1);

   // Diagnostics opens above chat ...
   EXPECT_TRUE(w.chat->onKeyDown(diagnosticsKey, 0));
   EXPECT_EQ(UserInterface::current, w.diagnostics);
   // ... but not above itself, and chat not again while it is on the stack.
   EXPECT_FALSE(w.diagnostics->onKeyDown(diagnosticsKey, 0));
   // Chat is neither current nor the screen below by accident: its entry on the stack is what
   // refuses the key. Opening it again would put the same screen into the chain twice.
   EXPECT_FALSE(w.diagnostics->onKeyDown(chatKey, 0));
   EXPECT_EQ(UserInterface::current, w.diagnostics);
   // The count rises by one for each screen opened, chat and then diagnostics, and the two refused
   // presses leave it alone.
   EXPECT_EQ(w.boops, 2);
   EXPECT_EQ(stackIds(w.manager), (std::vector<ScreenId>{ScreenId::MainMenuScreen, ScreenId::GlobalChatScreen}));

   // Leaving diagnostics returns to chat.
   w.manager.returnToPreviousScreen();
   EXPECT_EQ(UserInterface::current, w.chat);

   // Other keys are not the base's.
   EXPECT_FALSE(w.chat->onKeyDown(KeyA, 'a'));
}

TEST(ScreenManager, DefaultKeysUseTheCurrentBindings)
{
   ScreenWorld w;
   w.mainMenu->activate(true);
   // Rebound to a keypad key: the keypad code matches as pressed, the main key does not.
   w.settings.getKeyBindings()->setBinding(InputModeKeyboard, S32(BoundAction::Diagnostics), KeyKeypad7);
   EXPECT_FALSE(w.mainMenu->onKeyDown(Key7, '7'));
   EXPECT_TRUE(w.mainMenu->onKeyDown(KeyKeypad7, '7'));
   EXPECT_EQ(UserInterface::current, w.diagnostics);

   // An action bound to no key never matches, whatever the code.
   w.manager.returnToPreviousScreen();
   // A plain comparison would find KeyUnknown equal to KeyUnknown and open diagnostics for any key
   // without a code, so the unbound case needs its own check.
   w.settings.getKeyBindings()->setBinding(InputModeKeyboard, S32(BoundAction::Diagnostics), KeyUnknown);
   EXPECT_FALSE(w.mainMenu->onKeyDown(KeyUnknown, 0));
   EXPECT_EQ(UserInterface::current, w.mainMenu);
}

TEST(ScreenManager, MissingScreensStandInUnderTheirIds)
{
   ScreenWorld w;
   MissingScreenUserInterface stand(&w.manager, ScreenId::DiagnosticsScreen, "The diagnostics");
   w.manager.setScreenMaker(ScreenId::DiagnosticsScreen, [&stand] { return &stand; });

   w.mainMenu->activate(true);
   const InputCode key = UserInterface::getInputCode(&w.settings, BoundAction::Diagnostics);
   EXPECT_TRUE(w.mainMenu->onKeyDown(key, 0));
   EXPECT_EQ(UserInterface::current, &stand);
   EXPECT_EQ(stand.getTitle(), "NOT AVAILABLE YET");
   // The sentence is built around the name given to the constructor, so that name has to read well
   // as its subject.
   EXPECT_EQ(stand.getMessage(2), "The diagnostics is not part of this version of the game yet.");
   // For navigation the stand-in is the diagnostics screen: from chat above it the key is refused.
   const InputCode chatKey = UserInterface::getInputCode(&w.settings, BoundAction::OutOfGameChat);
   EXPECT_TRUE(stand.onKeyDown(chatKey, 0));
   EXPECT_EQ(UserInterface::current, w.chat);
   EXPECT_FALSE(w.chat->onKeyDown(key, 0));
   w.manager.returnToPreviousScreen();
   // Any other key leaves it.
   EXPECT_TRUE(stand.onKeyDown(KeyA, 'a'));
   EXPECT_EQ(UserInterface::current, w.mainMenu);
}

// The display mode is applied when just one side of a switch is the editor. The count goes 0 for
// menu to menu, 1 on entering, 2 on leaving, and stays at 2 on the return.
TEST(ScreenManager, EditorScreenModeReappliesTheDisplayModeOnce)
{
   ScreenWorld w;
   CountingScreen *options = w.add(ScreenId::OptionsMenuScreen);
   CountingScreen *editor = w.add(ScreenId::EditorScreen, true);
   CountingScreen *editorMenu = w.add(ScreenId::EditorMenuScreen);

   w.mainMenu->activate(true);
   options->activate(true);
   EXPECT_EQ(w.displayModeApplications, 0) << "menu to menu";
   editor->activate(true);
   EXPECT_EQ(w.displayModeApplications, 1) << "into the editor";
   editorMenu->activate(true);
   EXPECT_EQ(w.displayModeApplications, 2) << "out of the editor, in its onDeactivate";
   EXPECT_EQ(editor->deactivations, 1);
   // Returning never deactivates: the editor that comes back applies the mode itself.
   w.manager.returnToPreviousScreen();
   EXPECT_EQ(w.displayModeApplications, 2);
}

TEST(ScreenManager, EmptyStackFallsBackToTheMainMenu)
{
   ScreenWorld w;
   CountingScreen *options = w.add(ScreenId::OptionsMenuScreen);
   // Nothing was current before, so the stack is empty and the return has only the main menu to
   // fall back on.
   options->activate(false);
   w.manager.returnToPreviousScreen();
   EXPECT_EQ(UserInterface::current, w.mainMenu);
   EXPECT_EQ(w.mainMenu->reactivations, 1);

   // A manager without a main menu keeps the screen it has.
   UserInterface::current = nullptr;
   TestSupport::ScreenWorld bare;
   // A null maker leaves this manager unable to produce a main menu, so both the stack and the
   // fallback come up empty.
   bare.manager.setScreenMaker(ScreenId::MainMenuScreen, nullptr);
   CountingScreen *lone = bare.add(ScreenId::OptionsMenuScreen);
   lone->activate(true);
   bare.manager.returnToPreviousScreen();
   EXPECT_EQ(UserInterface::current, lone);
}

TEST(ScreenManager, ScreensAreMadeOnceAndOwned)
{
   GameSettings settings;
   // The pointer lets the test end the manager at a chosen moment, while the settings, declared
   // first, outlive it.
   auto manager = std::make_unique<UIManager>(&settings);
   ErrorMessageUserInterface *first = manager->getErrorMessageUserInterface();
   EXPECT_EQ(manager->getErrorMessageUserInterface(), first);
   EXPECT_EQ(first->getScreenId(), ScreenId::ErrorMessageScreen);
   EXPECT_EQ(manager->getScreenById(ScreenId::HostMenuScreen), nullptr) << "no maker";
   int made = 0;
   // The maker may return a screen that exists already and carries another id. The manager keeps
   // the result under the requested id, so two requests run the maker once.
   manager->setScreenMaker(ScreenId::HostMenuScreen, [&] {
      made++;
      return manager->getScreen<ErrorMessageUserInterface>();
   });
   EXPECT_EQ(manager->getScreenById(ScreenId::HostMenuScreen), first);
   manager->getScreenById(ScreenId::HostMenuScreen);
   EXPECT_EQ(made, 1);

   // The manager going takes its screens, and the current pointer with them.
   first->activate(true);
   manager.reset();
   EXPECT_EQ(UserInterface::current, nullptr);
}

TEST(ScreenManager, FrameClearsTheWholeWindowAndDrawsTheScreen)
{
   ScreenWorld w;
   TestSupport::RecordingDrawBackend rec;
   // A scissor area smaller than the window is switched on first, so a clear that left it on would
   // be told apart from one that covers everything.
   rec.setScissor(0, 0, 100, 100);
   UserInterface::renderCurrent(w.mainMenu);
   EXPECT_EQ(rec.clears, 1);
   EXPECT_EQ(rec.scissorOffClears, 1) << "the letterbox bars are cleared too";
   EXPECT_TRUE(rec.scissorOn) << "and the scissor test comes back";
   EXPECT_EQ(w.mainMenu->renders, 1);
   // Without a screen the frame is skipped altogether, so the number of clears stays at 1.
   UserInterface::renderCurrent(nullptr);
   EXPECT_EQ(rec.clears, 1);
}

TEST(ScreenManager, KeyOverlayShowsHeldKeysOnlyWhenAsked)
{
   ScreenWorld w;
   TestSupport::RecordingDrawBackend rec;
   // The key state is shared by the whole program, so keys left down by an earlier test would
   // otherwise show in the overlay.
   getKeyState().clear();
   UserInterface::renderCurrent(w.mainMenu);
   // The counting screen draws nothing of its own here, so whatever the recorder holds later comes
   // from the overlay.
   EXPECT_TRUE(rec.primitives.empty()) << "DumpKeys off";

   w.settings.getIniSettings()->dumpKeys = true;
   UserInterface::renderCurrent(w.mainMenu);
   EXPECT_TRUE(rec.primitives.empty()) << "no key held: nothing of the overlay";

   setKeyDown(KeyA, true);
   U32 buttons = 0x5;
   // The source is called for its value during the frame. 0x5 has bits 0 and 2 set, so there is
   // something to show on the second line.
   w.manager.setRawButtonsSource([&] { return buttons; });
   UserInterface::renderCurrent(w.mainMenu);
   // The keys are released before the assertion, which leaves the test on failure and would
   // otherwise leave KeyA down for later tests.
   getKeyState().clear();
   ASSERT_FALSE(rec.primitives.empty());
   bool white = false, magenta = false;
   for(const TestSupport::RecordedPrimitive &p : rec.primitives) {
      // One matching primitive is enough for each flag. The second band is the first moved down by
      // 23, from 290..320 to 313..343; they overlap, so the color has to tell the lines apart.
      white |= p.color == Colors::white && p.placed[0].y > 290 && p.placed[0].y < 320;
      magenta |= p.color == Colors::magenta && p.placed[0].y > 313 && p.placed[0].y < 343;
   }
   EXPECT_TRUE(white) << "the key's name on the middle line";
   EXPECT_TRUE(magenta) << "the raw buttons 23 pixels lower";
}

TEST(ScreenManager, MasterStatusWhileTheMasterIsNotConnected)
{
   // A master address where nothing answers: the connection stays in its handshake.
   TestSupport::LoopbackUdpPort silent;
   GameSettings settings;
   settings.setMasterServerList({silent.address()});
   // Port 0 lets the system choose a free port, so the test does not collide with a running game.
   ClientGame game(Wexor::Address("IP:127.0.0.1:0"), &settings);
   UIManager manager(&settings, &game);
   TestSupport::CountingScreen screen(&manager, ScreenId::MainMenuScreen);

   {
      TestSupport::RecordingDrawBackend rec;
      screen.renderMasterStatus();
      EXPECT_TRUE(rec.primitives.empty()) << "no master connection: nothing";
   }

   game.setReadyToConnectToMaster(true);
   const U32 start = Wexor::getRealMilliseconds();
   // The loop waits for a connection object to exist, not for it to be connected, because the
   // status is wanted during the handshake. The limit of 5000 milliseconds turns a failure into a
   // failed assertion instead of a hang.
   while(!game.getConnectionToMaster() && Wexor::getRealMilliseconds() - start < 5000) {
      game.checkConnectionToMaster(10);
      Wexor::sleepMilliseconds(2);
   }
   ASSERT_NE(game.getConnectionToMaster(), nullptr);
   // The state is read instead of written out, because the handshake may have reached different
   // steps by now. The test does not run checkConnectionToMaster() again before drawing, so the
   // text should still match.
   const std::string state =
      Wexor::NetConnection::getConnectionStateString(game.getConnectionToMaster()->getConnectionState());
   ASSERT_FALSE(state.empty());

   TestSupport::RecordingDrawBackend expected;
   // Drawing the expected string through the same function makes the comparison cover text,
   // position and size without listing any coordinates.
   UserInterface::drawString(10, 550, 15, ("Master Server - " + state).c_str());
   TestSupport::RecordingDrawBackend rec;
   screen.renderMasterStatus();
   // The sizes must agree before the loop, which uses one index for both lists.
   ASSERT_EQ(rec.primitives.size(), expected.primitives.size());
   for(std::size_t i = 0; i < rec.primitives.size(); i++) {
      EXPECT_EQ(rec.primitives[i].placed, expected.primitives[i].placed);
      // The points say nothing about color, so it is checked separately for every primitive.
      EXPECT_EQ(rec.primitives[i].color, Colors::white);
   }
}
