// The main menu, the options and the name entry over the real screen set: their items, what each
// entry opens, the settings they change and write, and the display-mode switch.
#include "client/screen/MissingScreenUserInterface.h"
#include "client/screen/UserInterface.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "config/SecretStore.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "support/ChildProcess.h"
#include "support/RecordingDrawBackend.h"
#include "ui/ClientScreens.h"
#include "ui/HighScoresUserInterface.h"
#include "ui/MainMenuUserInterface.h"
#include "ui/NameEntryUserInterface.h"
#include "ui/OptionsMenuUserInterface.h"
#include "ui/QueryServersUserInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orv;

namespace {

// The screens over settings whose file lies in a folder of its own; display-mode changes counted.
struct Front {
   // Members are destroyed in reverse order, so the folder goes last, after the settings and the
   // screens whose files lie in it.
   TestSupport::TempDir dir;
   GameSettings settings;
   std::unique_ptr<ClientScreens> screens;
   // Raised by the handlers set in the constructor, so a test can check how often the mode was
   // applied or the program asked to leave.
   int displayModes = 0;
   int quits = 0;

   // Both paths are process-wide, so they are pointed into the folder before a screen can read or
   // write them, and the destructor empties them again. The handlers capture this object, which
   // therefore has to stay where it was built.
   Front()
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      Wexor::setUserSecretStorePath(dir.file("secret.key"));
      screens = std::make_unique<ClientScreens>(&settings);
      manager().setDisplayModeApplier([this] { displayModes++; });
      manager().setQuitHandler([this] { quits++; });
   }
   ~Front()
   {
      // The screens go before the settings they point to. The two static pointers outlive each
      // test and would otherwise still point at the deleted screens when the next test starts.
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.setPath("");
      Wexor::setUserSecretStorePath("");
   }
   UIManager &manager() { return screens->getUIManager(); }
   IniSettings *ini() { return settings.getIniSettings(); }
   std::string file() { return TestSupport::readFile(dir.file("plaxor.ini")); }
   // The first item whose display text matches exactly, or nullptr. Callers that use the result
   // directly rely on the text being in the menu.
   MenuItem *item(MenuUserInterface *menu, const std::string &text)
   {
      for(S32 i = 0; i < menu->getMenuItemCount(); i++)
         if(menu->getMenuItem(i)->getDisplayText() == text)
            return menu->getMenuItem(i);
      return nullptr;
   }
   /// What a value item shows on its right ("" for other items).
   std::string shown(MenuUserInterface *menu, const std::string &text)
   {
      // The cast of a null pointer gives null, so a text that is not in the menu also comes out as
      // "".
      ValueMenuItem *value = dynamic_cast<ValueMenuItem *>(item(menu, text));
      return value ? value->getValueForDisplayingInMenu() : "";
   }
   /// The splash the main menu opens the first time plays to its end (2450 ms).
   void passSplash()
   {
      // Two steps of 1500 ms make 3000 and pass the 2450 ms. The limit of ten steps turns a splash
      // that never ends into a failed check later instead of a hang. With another screen current
      // this does nothing, so tests may call it whether or not the splash came up.
      for(int i = 0; i < 10 && UserInterface::current && UserInterface::current->getScreenId() == ScreenId::SplashScreen;
          i++)
         UserInterface::current->idle(1500);
   }
   // The current screen is read again for the release: when the press opens another screen, that
   // screen gets the key-up.
   void press(InputCode code, char ascii = 0)
   {
      UserInterface::current->onKeyDown(code, ascii);
      UserInterface::current->onKeyUp(code);
   }
};

}  // namespace

TEST(MainMenu, ItemsAndWhereTheyLead)
{
   Front f;
   // With false the start leads to the main menu. With true it leads to the name entry, as
   // AcceptTakesTheNameAndThePassword uses it.
   f.screens->activateStartScreen(false, "");
   f.passSplash();
   MainMenuUserInterface *menu = f.screens->getMainMenu();
   ASSERT_EQ(UserInterface::current, menu);
   EXPECT_EQ(menu->getScreenId(), ScreenId::MainMenuScreen);
   EXPECT_EQ(menu->getTitle(), "");
   const char *texts[] = {"JOIN LAN/INTERNET GAME", "HOST GAME", "INSTRUCTIONS", "OPTIONS", "HIGH SCORES",
                          "LEVEL EDITOR", "CREDITS", "QUIT"};
   // Fatal, because the loop below indexes both the menu and the eight texts up to 7.
   ASSERT_EQ(menu->getMenuItemCount(), 8);
   for(S32 i = 0; i < 8; i++)
      EXPECT_EQ(menu->getMenuItem(i)->getDisplayText(), texts[i]);
   // Eight items of 41 pixels take 328 of the 600, the 272 left are halved to 136, and 40 more
   // give 176.
   EXPECT_EQ(menu->getYStart(), (600 - 41 * 8) / 2 + 40);

   // Screens of later versions: a message under the screen's own id, and back.
   struct Case {
      InputCode key;
      char ascii;
      ScreenId id;
      const char *what;
   };
   // Read from the settings instead of written as a fixed key, because help is a binding that can
   // be changed.
   const InputCode help = UserInterface::getInputCode(&f.settings, BoundAction::Help);
   const Case cases[] = {
      {KeyL, 'l', ScreenId::EditorScreen, "The level editor"},
      {KeyE, 'e', ScreenId::EditorScreen, "The level editor"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      f.press(c.key, c.ascii);
      // The id alone cannot tell the message screen from a real one, since it answers with the id
      // of the screen it speaks for. The class settles it, here and, the other way round, in the
      // loop over the built screens.
      auto *stand = dynamic_cast<MissingScreenUserInterface *>(UserInterface::current);
      ASSERT_NE(stand, nullptr);
      EXPECT_EQ(stand->getScreenId(), c.id);
      EXPECT_EQ(stand->getMessage(2), std::string(c.what) + " is not part of this version of the game yet.");
      f.press(KeyEscape);
      EXPECT_EQ(UserInterface::current, menu);
   }

   // The lobby screens: the server browser (Esc comes back) and the high scores (any key does).
   f.press(KeyJ, 'j');
   EXPECT_EQ(UserInterface::current, f.screens->getQueryServers());
   // The entry joined names the server for the connection (its saved passwords' key).
   EXPECT_EQ(f.screens->getRequestedServerName(), "");
   // The list is handed in directly, so no master server is needed. It holds one server, which
   // Enter then joins.
   f.screens->getQueryServers()->gotServerListFromMaster({Wexor::Address("IP:10.0.0.1:28000")});
   f.press(KeyEnter);
   EXPECT_EQ(f.screens->getRequestedServerName(), "Internet Server");
   f.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu);
   // S and not H, because H opens the host menu, as the table below shows.
   f.press(KeyS, 's');
   EXPECT_EQ(UserInterface::current, f.screens->getHighScores());
   f.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu);
   // The screens that are there: their own id, and back.
   const Case built[] = {
      {KeyH, 'h', ScreenId::HostMenuScreen, "the host menu"},
      {KeyI, 'i', ScreenId::InstructionsScreen, "the instructions"},
      {help, 0, ScreenId::InstructionsScreen, "the instructions"},
      {KeyC, 'c', ScreenId::SplashScreen, "the credits, the splash first (Esc leaves both)"},
   };
   for(const Case &c : built) {
      SCOPED_TRACE(c.what);
      f.press(c.key, c.ascii);
      // Fatal for a reason: if the key opened nothing, the Esc below would reach the main menu
      // itself and count as a quit, and the exact quit counts at the end would be off.
      ASSERT_NE(UserInterface::current, menu);
      EXPECT_EQ(dynamic_cast<MissingScreenUserInterface *>(UserInterface::current), nullptr);
      EXPECT_EQ(UserInterface::current->getScreenId(), c.id);
      f.press(KeyEscape);
      EXPECT_EQ(UserInterface::current, menu);
   }

   f.press(KeyO, 'o');
   EXPECT_EQ(UserInterface::current, f.screens->getOptionsMenu());
   f.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu);

   // The handler only counts, so the menu is still current after Q and can take the Esc that
   // follows.
   f.press(KeyQ, 'q');
   EXPECT_EQ(f.quits, 1);
   f.press(KeyEscape);
   EXPECT_EQ(f.quits, 2) << "Esc on the main menu leaves too";
}

TEST(MainMenu, ActivationEmptiesTheBackStack)
{
   Front f;
   // Two screens opened one over the other leave something to go back to, which the first check
   // confirms before the main menu has to clear it.
   f.screens->getOptionsMenu()->activate(true);
   f.manager().getErrorMessageUserInterface()->activate(true);
   EXPECT_TRUE(f.manager().hasPreviousScreen());
   f.screens->returnToMainMenu();
   // The first return to the main menu may show the splash, which has to finish before the current
   // screen is compared.
   f.passSplash();
   EXPECT_FALSE(f.manager().hasPreviousScreen());
   EXPECT_EQ(UserInterface::current, f.screens->getMainMenu());
}

TEST(MainMenu, FadesInUntilAKeyIsPressed)
{
   Front f;
   MainMenuUserInterface *menu = f.screens->getMainMenu();
   menu->activate(true);
   EXPECT_TRUE(f.manager().isFirstMainMenuFadePending());
   // Draws one frame into a fresh recorder and looks for the black quad whose third corner is the
   // canvas corner at 800, 600, the cover over the whole screen. It returns that quad's alpha, or
   // -1 when none was drawn, so a cover that is fully transparent (0) differs from no cover at
   // all.
   auto fade = [&]() -> float {
      TestSupport::RecordingDrawBackend rec;
      menu->render();
      for(const TestSupport::RecordedPrimitive &p : rec.primitives)
         if(p.color == Colors::black && p.mode == PrimitiveMode::Quads && p.placed.size() == 4 &&
            p.placed[2] == Point(800, 600))
            return p.alpha;
      return -1;
   };
   EXPECT_FLOAT_EQ(fade(), 1.0f);
   // Time is given to the menu itself, not to the current screen. After 200 ms half the black is
   // left. After 500 ms in all the alpha rests at 0 and does not go negative, though the quad is
   // still drawn.
   menu->idle(200);
   EXPECT_FLOAT_EQ(fade(), 0.5f);
   menu->idle(300);
   EXPECT_FLOAT_EQ(fade(), 0.0f);
   f.press(KeyDown);
   EXPECT_FALSE(f.manager().isFirstMainMenuFadePending());
   // Here the quad is gone altogether, which is why -1 is expected and not 0.
   EXPECT_EQ(fade(), -1) << "no fade after a key";
}

TEST(MainMenu, MessageOfTheDayScrollsRightToLeft)
{
   Front f;
   MainMenuUserInterface *menu = f.screens->getMainMenu();
   // Longer than the menu keeps: the 300 characters are cut to 255.
   f.screens->setMessageOfTheDay(std::string(300, 'm'));
   EXPECT_EQ(menu->getMOTD().size(), 255u);
   const S32 width = UserInterface::getStringWidth(20, menu->getMOTD().c_str());
   ASSERT_GT(width, 800) << "longer than the canvas";
   EXPECT_EQ(menu->getMotdX(0), 800);
   // One pixel takes 10 ms, so 1005 ms are 100 whole pixels and 800 becomes 700. The extra 5 ms
   // aim at the middle of a pixel's time, away from the moment it changes.
   EXPECT_EQ(menu->getMotdX(1005), 700) << "100 pixels a second";
   // It scrolls fully through before it comes back at the right edge.
   const U32 span = U32(800 + width);
   EXPECT_EQ(menu->getMotdX((span - 1) * 10 + 5), 800 - S32(span - 1));
   EXPECT_EQ(menu->getMotdX((span + 5) * 10 + 5), 795);
}

TEST(MainMenu, OutdatedVersionNoticeOnce)
{
   Front f;
   f.screens->activateStartScreen(false, "");
   f.passSplash();
   // A current version opens nothing and must not use up the one notice that the next call is to
   // show.
   f.screens->setNeedToUpgrade(false);
   EXPECT_EQ(UserInterface::current, f.screens->getMainMenu());
   f.screens->setNeedToUpgrade(true);
   ErrorMessageUserInterface *notice = f.manager().getErrorMessageUserInterface();
   ASSERT_EQ(UserInterface::current, notice);
   EXPECT_EQ(notice->getTitle(), "OUTDATED VERSION");
   EXPECT_EQ(notice->getMessage(1), "You are running an older version of Plaxor.");
   EXPECT_EQ(notice->getMessage(3), "have the same outdated version.");
   f.press(KeyEnter);
   f.screens->setNeedToUpgrade(true);
   EXPECT_EQ(UserInterface::current, f.screens->getMainMenu()) << "only once";
}

TEST(OptionsMenu, ShowsTheSettingsAndChangesThem)
{
   Front f;
   // Set before the menu is activated, so that it shows them. 0.349 lies just below the border
   // between two steps: ten times it is 3.49, which shows as 3.
   f.ini()->effectsVolume = 0.349f;
   f.ini()->musicVolume = 0;
   f.ini()->displayMode = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
   f.ini()->controlsRelative = true;
   // The main menu comes first so that Esc in the options has it to go back to at the end.
   f.screens->getMainMenu()->activate(true);
   f.passSplash();
   OptionsMenuUserInterface *options = f.screens->getOptionsMenu();
   options->activate(true);
   EXPECT_EQ(options->getTitle(), "OPTIONS MENU:");

   struct Shown {
      const char *item;
      const char *value;
   };
   const Shown shown[] = {{"CONTROLS:", "RELATIVE"},       {"DISPLAY MODE:", "FULLSCREEN"},
                          {"PRIMARY INPUT:", "KEYBOARD"},  {"SFX VOLUME:", "3"},
                          {"MUSIC VOLUME:", "0 [MUTE]"},   {"VOICE CHAT VOLUME:", "10"},
                          {"VOICE ECHO:", "DISABLED"}};
   for(const Shown &s : shown) {
      SCOPED_TRACE(s.item);
      MenuItem *item = f.item(options, s.item);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->getValue(), s.value);
   }
   ASSERT_NE(f.item(options, "DEFINE KEYS / BUTTONS"), nullptr);
   ASSERT_NE(f.item(options, "JOYSTICK:"), nullptr);

   // Changes take effect at once.
   f.press(KeyS, 's');  // selects SFX VOLUME
   f.press(KeyRight);
   // The step goes from the shown 3 to 4 and stores 4 tenths. It does not add 0.1 to the old
   // 0.349, which would give 0.449.
   EXPECT_FLOAT_EQ(f.ini()->effectsVolume, 0.4f);
   // Six presses reach 10 from 4, and the other four must change nothing.
   for(int i = 0; i < 10; i++)
      f.press(KeyRight);
   EXPECT_FLOAT_EQ(f.ini()->effectsVolume, 1.0f) << "no wrapping past 10";
   f.press(KeyC, 'c');
   f.press(KeyRight);
   EXPECT_FALSE(f.ini()->controlsRelative);
   f.press(KeyE, 'e');
   f.press(KeyRight);
   EXPECT_TRUE(f.ini()->voiceEcho);
   f.press(KeyG, 'g');
   f.press(KeyRight);
   // Full screen unstretched is the last mode, so one step right comes round to windowed, where a
   // volume would stop. The applier ran once: selecting the item with G did not apply anything.
   EXPECT_EQ(f.ini()->displayMode, DISPLAY_MODE_WINDOWED) << "the display mode wraps";
   EXPECT_EQ(f.displayModes, 1);

   // Leaving writes the settings file.
   f.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, f.screens->getMainMenu());
   const std::string file = f.file();
   // The line breaks on both sides make these whole-line matches, so EffectsVolume=1 or a longer
   // key ending in the same word would not pass. The file holds the volume as the step, 10, not as
   // 1.0.
   EXPECT_NE(file.find("\nEffectsVolume=10\n"), std::string::npos) << file;
   EXPECT_NE(file.find("\nWindowMode=Window\n"), std::string::npos);
   EXPECT_NE(file.find("\nVoiceEcho=Yes\n"), std::string::npos);
   EXPECT_NE(file.find("\nControlMode=Absolute\n"), std::string::npos);
}

TEST(OptionsMenu, VolumesAndTheirTexts)
{
   EXPECT_EQ(OptionsMenuUserInterface::getVolumeOptions().front(), "0 [MUTE]");
   EXPECT_EQ(OptionsMenuUserInterface::getVolumeOptions().size(), 11u);
   struct Case {
      F32 volume;
      S32 index;
   };
   // The volume goes to the nearest tenth and halves go up: 0.349 gives 3, 0.35 gives 4 and 0.05
   // gives 1. The ends 0 and 1 give the first and last of the 11 texts.
   for(const Case &c : {Case{0.349f, 3}, Case{0.35f, 4}, Case{0, 0}, Case{1, 10}, Case{0.05f, 1}, Case{0.7f, 7}})
      EXPECT_EQ(OptionsMenuUserInterface::volumeToIndex(c.volume), c.index) << c.volume;
   // The keyboard comes first and the joysticks count from 1, so the place in the list equals the
   // joystick's number.
   EXPECT_EQ(OptionsMenuUserInterface::getPrimaryInputOptions(2),
             (std::vector<std::string>{"KEYBOARD", "JOYSTICK 1", "JOYSTICK 2"}));
}

TEST(OptionsMenu, AltEnterCyclesTheDisplayModes)
{
   Front f;
   f.screens->getMainMenu()->activate(true);
   f.passSplash();
   OptionsMenuUserInterface *options = f.screens->getOptionsMenu();
   f.ini()->displayMode = DISPLAY_MODE_WINDOWED;
   // Starting from windowed, each toggle goes one mode on, and the fourth shows that the round
   // begins again.
   const S32 menus[] = {DISPLAY_MODE_FULL_SCREEN_STRETCHED, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED,
                        DISPLAY_MODE_WINDOWED, DISPLAY_MODE_FULL_SCREEN_STRETCHED};
   for(S32 expected : menus) {
      options->toggleDisplayMode();
      EXPECT_EQ(f.ini()->displayMode, expected);
   }
   // One call of the applier for each toggle.
   EXPECT_EQ(f.displayModes, 4);

   // In the level editor: between windowed and the full-screen mode it had.
   struct Editor : UserInterface {
      using UserInterface::UserInterface;
      bool usesEditorScreenMode() const override { return true; }
   };
   Editor editor(&f.manager());
   editor.setScreenId(ScreenId::EditorScreen);
   // Set directly, without activating it, so nothing but the current pointer changes.
   UserInterface::current = &editor;
   f.ini()->displayMode = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
   // The stretched mode is passed over: from unstretched it goes to windowed and back to
   // unstretched, so the mode left behind has to be remembered.
   const S32 inEditor[] = {DISPLAY_MODE_WINDOWED, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, DISPLAY_MODE_WINDOWED,
                           DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED};
   for(S32 expected : inEditor) {
      options->toggleDisplayMode();
      EXPECT_EQ(f.ini()->displayMode, expected);
   }
   // The editor lives on this function's stack and is destroyed before the fixture, whose
   // destructor must not find the current pointer on it.
   UserInterface::current = nullptr;
}

TEST(OptionsMenu, PrimaryInputWithoutJoysticksStaysOnTheKeyboard)
{
   Front f;
   // The count is static and keeps its value from one test to the next, so it is set before the
   // menu is used.
   OptionsMenuUserInterface::setLastSeenJoystickCount(0);
   f.screens->getMainMenu()->activate(true);
   f.passSplash();
   OptionsMenuUserInterface *options = f.screens->getOptionsMenu();
   options->activate(true);
   f.press(KeyP, 'p');
   f.press(KeyRight);
   MenuItem *input = f.item(options, "PRIMARY INPUT:");
   EXPECT_EQ(input->getValue(), "KEYBOARD");
   EXPECT_EQ(f.settings.getKeyBindings()->inputMode, InputModeKeyboard);

   // The only joystick gone since the last change: the list shrinks to the keyboard.
   OptionsMenuUserInterface::setLastSeenJoystickCount(1);
   options->activate(true);
   auto *toggle = dynamic_cast<ToggleMenuItem *>(f.item(options, "PRIMARY INPUT:"));
   // Puts back the list as it was with one joystick, so that stepping right has an entry to go to.
   // The step counts the joysticks afresh, finds none, and cuts both the list and the stored
   // count. This holds on a machine without a joystick.
   toggle->setOptions(OptionsMenuUserInterface::getPrimaryInputOptions(1));
   f.press(KeyP, 'p');
   f.press(KeyRight);
   EXPECT_EQ(toggle->getOptions(), std::vector<std::string>{"KEYBOARD"});
   EXPECT_EQ(toggle->getValue(), "KEYBOARD");
   EXPECT_EQ(f.settings.getKeyBindings()->inputMode, InputModeKeyboard);
   EXPECT_EQ(OptionsMenuUserInterface::getLastSeenJoystickCount(), 0);
}

TEST(NameEntry, AcceptTakesTheNameAndThePassword)
{
   Front f;
   // Without a last name the entry falls back on the default one, which shows in the field
   // although its own value stays empty.
   f.ini()->lastName = "";
   f.ini()->defaultName = "Pilot";
   // Declared after the fixture and so destroyed before it, which is why the manager is given
   // nullptr on the last line: it outlives the game it points to.
   ClientGame game(Wexor::Address("IP:127.0.0.1:0"), &f.settings);
   f.manager().setGame(&game);
   f.screens->activateStartScreen(true, "");
   NameEntryUserInterface *entry = f.screens->getNameEntry();
   ASSERT_EQ(UserInterface::current, entry);
   EXPECT_EQ(entry->getTitle(), "ENTER YOUR NICKNAME:");
   EXPECT_EQ(entry->getScreenId(), ScreenId::OptionsMenuScreen);
   EXPECT_FALSE(game.isNameConfirmed());
   EXPECT_EQ(f.item(entry, "NICKNAME:")->getOutputValueText(), "Pilot") << "the default name shows";
   EXPECT_EQ(f.item(entry, "SAVE PASSWORD:")->getSize(), 0);

   // Password typed, SAVE PASSWORD left at No, the nickname left empty.
   f.press(KeyDown);
   f.press(KeyDown);
   // The field takes the character, not the key code, so one key serves for all letters and
   // digits.
   for(char c : std::string("hunter2"))
      f.press(KeyA, c);
   EXPECT_EQ(f.shown(entry, "PASSWORD:"), "*******");
   f.manager().getScreen<NameEntryUserInterface>()->accept();
   f.passSplash();

   EXPECT_EQ(UserInterface::current, f.screens->getMainMenu());
   // The empty nickname is replaced by the default when accepted, and that name goes to the
   // settings, to the game and into the file.
   EXPECT_EQ(f.settings.getPlayerName(), "Pilot");
   EXPECT_EQ(std::string(game.getLocalClientInfo()->getName().getString()), "Pilot");
   EXPECT_EQ(game.getLoginPassword(), "hunter2") << "the login uses the typed password";
   EXPECT_TRUE(game.isNameConfirmed());
   EXPECT_TRUE(game.isReadyToConnectToMaster());
   // With SAVE PASSWORD at No the password lives in the game alone. The settings stay empty, and
   // the file gets the key with nothing after it.
   EXPECT_EQ(f.settings.getPlayerPassword(), "");
   const std::string file = f.file();
   EXPECT_NE(file.find("\nLastName=Pilot\n"), std::string::npos) << file;
   EXPECT_NE(file.find("\nLastPassword=\n"), std::string::npos) << "no password kept";
   EXPECT_EQ(file.find("hunter2"), std::string::npos);
   f.manager().setGame(nullptr);
}

TEST(NameEntry, SavePasswordKeepsItProtectedInTheFile)
{
   Front f;
   f.ini()->lastName = "Ann";
   // No game is set here, so accepting has to work with the settings alone.
   f.screens->activateNameEntryScreen();
   NameEntryUserInterface *entry = f.screens->getNameEntry();
   f.item(entry, "PASSWORD:")->setValue("s3cret");
   f.item(entry, "SAVE PASSWORD:")->setIntValue(1);
   entry->accept();
   EXPECT_EQ(f.settings.getPlayerName(), "Ann");
   // The settings in memory hold the plain text. The protection applies to what is written.
   EXPECT_EQ(f.ini()->lastPassword, "s3cret");
   EXPECT_EQ(f.settings.getPlayerPassword(), "s3cret");
   const std::string file = f.file();
   const std::size_t at = file.find("\nLastPassword=");
   ASSERT_NE(at, std::string::npos);
   // The key with its line break and equals sign is 14 characters long, so the fifteenth is the
   // first of the value. A line break there would mean that nothing was stored.
   EXPECT_NE(file.substr(at, 15), "\nLastPassword=\n") << "a value is kept";
   EXPECT_EQ(file.find("s3cret"), std::string::npos) << "never in the clear";

   // Shown again, the password field holds it masked and SAVE PASSWORD says Yes.
   entry->activate(true);
   EXPECT_EQ(f.shown(entry, "PASSWORD:"), "******");
   EXPECT_EQ(f.item(entry, "SAVE PASSWORD:")->getValue(), "Yes");
   f.press(KeyEscape);
   EXPECT_EQ(f.quits, 1) << "Esc on the name entry leaves the program";
}

TEST(NameEntry, QuotesAndPercentSignsStayOutOfTheName)
{
   Front f;
   f.ini()->lastName = "";
   f.screens->activateNameEntryScreen();
   NameEntryUserInterface *entry = f.screens->getNameEntry();
   f.press(KeyDown);
   // The two characters are dropped while typing: of the five typed, three reach the field.
   for(char c : std::string("a\"b%c"))
      f.press(KeyA, c);
   EXPECT_EQ(f.item(entry, "NICKNAME:")->getValue(), "abc");
}
