// The key definition menu and the instruction pages over the real screen set and settings file:
// defining keys in both input modes, the reserved keys, duplicates drawn red, leaving and
// writing; turning the instruction pages and the controls page's rows for the bindings.
#include "client/screen/UserInterface.h"
#include "config/SecretStore.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "support/ChildProcess.h"
#include "support/RecordingDrawBackend.h"
#include "ui/ClientScreens.h"
#include "ui/InstructionsUserInterface.h"
#include "ui/KeyDefMenuUserInterface.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orv;

namespace {

struct Screens {
   TestSupport::TempDir dir;
   GameSettings settings;
   std::unique_ptr<ClientScreens> screens;

   Screens()
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      Wexor::setUserSecretStorePath(dir.file("secret.key"));
      screens = std::make_unique<ClientScreens>(&settings);
      screens->getMainMenu()->activate(false);
   }
   ~Screens()
   {
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.clear();
      settingsIniFile.setPath("");
      Wexor::setUserSecretStorePath("");
   }
   template <class T> T *screen() { return screens->getUIManager().getScreen<T>(); }
   void press(InputCode code, char ascii = 0)
   {
      UserInterface::current->onKeyDown(code, ascii);
      UserInterface::current->onKeyUp(code);
   }
   KeyBindings *bindings() { return settings.getKeyBindings(); }
   /// The row of the key definition menu with the text.
   S32 row(const std::string &text)
   {
      const auto &rows = screen<KeyDefMenuUserInterface>()->getRows();
      for(S32 i = 0; i < S32(rows.size()); i++)
         if(rows[size_t(i)].text == text)
            return i;
      return -1;
   }
};

}  // namespace

TEST(KeyDefMenu, DefinesARowRefusesReservedKeysAndWritesTheFileOnLeaving)
{
   Screens s;
   KeyDefMenuUserInterface *menu = s.screen<KeyDefMenuUserInterface>();
   menu->activate(true);
   EXPECT_EQ(menu->getModeLine(), "Input Mode: Keyboard");
   ASSERT_EQ(menu->getRows().size(), 20u);
   EXPECT_EQ(menu->getFirstColumnRows(), 10);

   // An F key (and Ctrl) while defining: the message, the row still waiting, the binding kept.
   const InputCode fire = s.bindings()->getBinding(BoundAction::Fire);
   menu->setSelectedIndex(s.row("Fire"));
   s.press(KeyEnter);
   ASSERT_EQ(menu->getChangingItem(), s.row("Fire"));
   s.press(KeyF3);
   EXPECT_EQ(menu->getErrorText(), "Keys F1 - F12 are reserved.  You cannot redefine them.  Sorry!");
   EXPECT_EQ(menu->getErrorTimer().getCurrent(), 6000u);
   EXPECT_EQ(menu->getChangingItem(), s.row("Fire"));
   EXPECT_EQ(s.bindings()->getBinding(BoundAction::Fire), fire);
   menu->idle(2000);
   s.press(KeyCtrl);
   EXPECT_EQ(menu->getErrorText(), "Control key is reserved.  You cannot use it for binding.  Sorry!");
   EXPECT_EQ(menu->getErrorTimer().getCurrent(), 6000u) << "restarted";
   s.press(Stick1Left);
   EXPECT_EQ(menu->getChangingItem(), s.row("Fire")) << "a stick direction is ignored";

   // The key pressed now becomes the binding; the same key on Drop Flag marks both.
   s.press(KeyX, 'x');
   EXPECT_EQ(menu->getChangingItem(), -1);
   EXPECT_EQ(s.bindings()->getBinding(BoundAction::Fire), KeyX);
   EXPECT_FALSE(menu->isDuplicate(s.row("Fire")));
   menu->setSelectedIndex(s.row("Drop Flag"));
   s.press(KeySpace);
   s.press(KeyX, 'x');
   EXPECT_TRUE(menu->isDuplicate(s.row("Fire")));
   EXPECT_TRUE(menu->isDuplicate(s.row("Drop Flag")));
   EXPECT_FALSE(menu->isDuplicate(s.row("Ship Up")));
   {
      // Both glyphs red, the others white: the glyph of a key is its name in brackets at
      // x = W / 4 + m, its row's top at v + 115 + 30 x position + 5.
      TestSupport::RecordingDrawBackend rec;
      menu->render();
      auto colorsInRow = [&](S32 position) {
         std::vector<Color> colors;
         for(const TestSupport::RecordedPrimitive &p : rec.primitives) {
            if(p.placed.empty())
               continue;
            const Point at = p.placed[0];
            const F32 top = F32(UserInterface::vertMargin + 115 + 30 * position);
            if(at.x >= 215 && at.x < 385 && at.y > top + 2 && at.y < top + 28)
               colors.push_back(p.color);
         }
         return colors;
      };
      for(S32 position : {4, 7}) {
         SCOPED_TRACE(position);
         const std::vector<Color> colors = colorsInRow(position);
         ASSERT_FALSE(colors.empty());
         for(const Color &c : colors)
            EXPECT_EQ(c, Colors::red);
      }
      for(const Color &c : colorsInRow(0))
         EXPECT_EQ(c, Colors::white) << "Ship Up is bound once";
   }

   // F5 is the lobby chat's key: the default handling opens the chat even while a row waits
   // (with the key bound elsewhere it is refused as the other F keys are).
   s.press(KeyEnter);
   s.press(KeyF5);
   EXPECT_EQ(UserInterface::current->getScreenId(), ScreenId::GlobalChatScreen);
   s.press(KeyEscape);
   ASSERT_EQ(UserInterface::current, menu);
   s.bindings()->setBinding(InputModeKeyboard, S32(BoundAction::OutOfGameChat), KeyF4);
   s.press(KeyF5);
   EXPECT_EQ(UserInterface::current, menu);
   EXPECT_EQ(menu->getErrorText(), "Keys F1 - F12 are reserved.  You cannot redefine them.  Sorry!");
   EXPECT_EQ(s.bindings()->getBinding(BoundAction::DropItem), KeyX);
   s.press(KeyEscape);

   // Esc while defining only cancels; a second Esc leaves and writes the settings file.
   s.press(KeyEnter);
   ASSERT_NE(menu->getChangingItem(), -1);
   s.press(KeyEscape);
   EXPECT_EQ(menu->getChangingItem(), -1);
   EXPECT_EQ(UserInterface::current, menu);
   EXPECT_EQ(TestSupport::readFile(s.dir.file("plaxor.ini")), "") << "nothing written yet";
   s.press(KeyEscape);
   EXPECT_NE(UserInterface::current, menu);
   const std::string ini = TestSupport::readFile(s.dir.file("plaxor.ini"));
   EXPECT_NE(ini.find("\nFire=X\n"), std::string::npos) << ini;
   EXPECT_NE(ini.find("\nDropItem=X\n"), std::string::npos);
}

TEST(KeyDefMenu, MovesBetweenColumnsInBothInputModes)
{
   Screens s;
   KeyDefMenuUserInterface *menu = s.screen<KeyDefMenuUserInterface>();
   struct Case {
      S32 mode;
      const char *from;
      InputCode key;
      const char *to;
   };
   const Case cases[] = {
      {InputModeKeyboard, "Ship Up", KeyRight, "Select Weapon 1"},
      {InputModeKeyboard, "Record Voice Msg", KeyLeft, "Show Scoreboard"},
      {InputModeKeyboard, "Ship Up", KeyUp, "Record Voice Msg"},
      {InputModeKeyboard, "Record Voice Msg", KeyDown, "Ship Up"},
      {InputModeJoystick, "Record Voice Msg", KeyLeft, "Show Scoreboard"},
      {InputModeJoystick, "Show Scoreboard", KeyRight, "Enter Command"},
      {InputModeJoystick, "Advance Weapon", ButtonDPadRight, "Select Weapon 1"},
      {InputModeJoystick, "Global Chat", ButtonDPadLeft, "Toggle Map Mode"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
      s.bindings()->inputMode = c.mode;
      menu->activate(true);
      EXPECT_EQ(menu->getModeLine(), c.mode == InputModeJoystick ? "Input Mode: Joystick" : "Input Mode: Keyboard");
      EXPECT_EQ(menu->getRows().size(), c.mode == InputModeJoystick ? 15u : 20u);
      ASSERT_GE(s.row(c.from), 0);
      menu->setSelectedIndex(s.row(c.from));
      s.press(c.key);
      EXPECT_EQ(menu->getSelectedIndex(), s.row(c.to));
      s.press(KeyEscape);
   }
   EXPECT_EQ(s.row("Fire"), -1) << "the sticks fire in joystick mode";
}

TEST(Instructions, PagesTurnRoundAndLeaveWithEsc)
{
   Screens s;
   InstructionsUserInterface *help = s.screen<InstructionsUserInterface>();
   help->activate(true);
   EXPECT_EQ(help->getPage(), 0);
   s.press(KeyLeft);
   EXPECT_EQ(help->getPage(), 13);
   EXPECT_STREQ(InstructionsUserInterface::getPageName(help->getPage()), "SCRIPTING CONSOLE");
   s.press(KeyRight);
   EXPECT_EQ(help->getPage(), 0);
   EXPECT_STREQ(InstructionsUserInterface::getPageName(0), "CONTROLS");
   for(InputCode next : {KeyDown, KeyEnter, KeySpace, ButtonDPadDown, ButtonDPadRight})
      s.press(next);
   EXPECT_EQ(help->getPage(), 5);
   for(InputCode back : {KeyUp, ButtonDPadUp, ButtonDPadLeft})
      s.press(back);
   EXPECT_EQ(help->getPage(), 2);
   s.press(KeyEscape);
   EXPECT_NE(UserInterface::current, help);
   help->activate(true);
   EXPECT_EQ(help->getPage(), 0) << "every visit starts at the controls";
   s.press(UserInterface::getInputCode(&s.settings, BoundAction::Help));
   EXPECT_NE(UserInterface::current, help) << "the help key leaves too";

   // Every page draws, balanced, in the canvas.
   help->activate(true);
   for(S32 page = 0; page < InstructionsUserInterface::PageCount; page++) {
      SCOPED_TRACE(page);
      help->setPage(page);
      TestSupport::RecordingDrawBackend rec;
      help->render();
      EXPECT_GT(rec.primitives.size(), 20u);
      EXPECT_TRUE(rec.matrixStack.empty());
   }
}

TEST(Instructions, ArrowKeysTakeOneRow)
{
   Screens s;
   InstructionsUserInterface *help = s.screen<InstructionsUserInterface>();
   help->activate(true);
   const S32 withLetters = help->getControlRowCount();
   KeyBindings *bindings = s.bindings();
   bindings->setBinding(InputModeKeyboard, S32(BoundAction::ShipUp), KeyUp);
   bindings->setBinding(InputModeKeyboard, S32(BoundAction::ShipDown), KeyDown);
   bindings->setBinding(InputModeKeyboard, S32(BoundAction::ShipLeft), KeyLeft);
   bindings->setBinding(InputModeKeyboard, S32(BoundAction::ShipRight), KeyRight);
   EXPECT_EQ(help->getControlRowCount(), withLetters - 1);
   bindings->inputMode = InputModeJoystick;
   EXPECT_EQ(help->getControlRowCount(), 18) << "the joystick list, separators included";
}

// The pages the in-game screen and the loadout menu open the instructions at, found through the
// screen manager as they find it; a page number without a page leaves the page as it was.
TEST(Instructions, OpenAtTheModulesWeaponsAndCommandsPages)
{
   Screens s;
   UserInterface *help = s.screens->getUIManager().getScreenById(ScreenId::InstructionsScreen);
   ASSERT_NE(help, nullptr);
   InstructionsUserInterface *pages = s.screen<InstructionsUserInterface>();
   const struct {
      S32 page;
      const char *name;
   } cases[] = {{ModulesHelpPage, "MODULES"},
                {WeaponsHelpPage, "WEAPON PROJECTILES"},
                {ChatCommandsHelpPage, "ADVANCED COMMANDS"}};
   for(const auto &c : cases) {
      help->activate(true);
      help->showPage(c.page);
      EXPECT_STREQ(InstructionsUserInterface::getPageName(pages->getPage()), c.name);
      s.press(KeyEscape);
   }
   help->activate(true);
   help->showPage(InstructionsUserInterface::PageCount);
   help->showPage(-1);
   EXPECT_EQ(pages->getPage(), 0);
}
