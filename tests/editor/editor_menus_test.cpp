// The level editor's menus over the real screen set, a client game and level files in a
// temporary level folder: the editor menu (its items, QUIT with and without edits, saving with no
// file name), the game-parameters menu (each game type's items with the level's values, changing
// the game type, what Esc marks), the team screen (presets, insert and remove limits, the rows,
// what Esc applies) and the editor's help pages (page count with and without plug-ins, turning,
// the wall demonstration's steps).
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RecordingDrawBackend.h"

#include "client/input/KeyState.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "client/screen/YesNoUserInterface.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/Team.h"
#include "editor/EditorHelpTables.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorMenuUserInterface.h"
#include "editor/EditorUserInterface.h"
#include "editor/GameParamUserInterface.h"
#include "editor/TeamDefUserInterface.h"
#include "gametypes/GameType.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// Times are in minutes except the third number: 10 gives a game time of 600 seconds, 2 a closed
// time of 120, while 30 is already seconds and 500 is the score. Tests below compare with these
// exact values, so changing the text here means changing them too.
const char *const NexusLevel = "NexusGameType 10 2 30 500\nLevelName Nexy\nLevelDescription \"A test level\"\n"
                               "LevelCredits Me\nGridSize 200\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                               "MinPlayers 2\nMaxPlayers 6\nSpawn 0 1 1\nSpawn 1 3 3\n";

// Each test gets its own folder, client and set of screens. Keys go to whichever screen is
// current, so a test walks through the menus by activating one and pressing keys.
class EditorMenusTest : public ::testing::Test {
protected:
   EditorMenusTest() : client("Editor")
   {
      // The settings file and the level folder are pointed into the temporary folder before the
      // screens are built, so that nothing built here works on the user's own files.
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      client.settings.getFolderManager()->levelDir = dir.path();
      screens = std::make_unique<ClientScreens>(&client.settings, client.game.get());
      // Applying a display mode does nothing in these tests, since no window exists to change.
      manager().setDisplayModeApplier([] {});
      // The editor asked for by id must be the same object that editor() returns by class, or a
      // test would look at one document while the menus work on another.
      manager().setScreenMaker(ScreenId::EditorScreen, [this] { return manager().getScreen<EditorUserInterface>(); });
      registerEditorMenuScreens(manager());
      // The main menu is the screen beneath the editor, and the QUIT tests expect to land on it.
      screens->getMainMenu()->activate(true);
   }
   ~EditorMenusTest() override
   {
      // The key state is shared by all tests. A test that stops at a failed assertion between
      // setting Alt or Shift down and releasing it would otherwise leave the key held for the next
      // one.
      getKeyState().clear();
      screens.reset();
      // These pointers are static and may still name screens that were just destroyed, so they are
      // cleared before another test reads them.
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.setPath("");
   }

   UIManager &manager() { return screens->getUIManager(); }
   EditorUserInterface *editor() { return manager().getScreen<EditorUserInterface>(); }
   EditorDocument &document() { return editor()->getDocument(); }
   template <class T> T *screen() { return manager().getScreen<T>(); }

   void write(const std::string &name, const std::string &text)
   {
      std::ofstream out(dir.file(name), std::ios::binary);
      out << text;
   }
   /// The level written and opened in the editor, as the main menu opens it.
   void open(const std::string &text, const std::string &name = "t")
   {
      // The extension is added here only: the editor is given the bare name, and its document then
      // reports the name with ".level", as in "old" and "old.level".
      write(name + ".level", text);
      editor()->setLevelFileName(name);
      editor()->activate(true);
      ASSERT_EQ(UserInterface::current, editor());
   }
   // The current screen is read again for the key's release. When the press opens another screen,
   // the old screen gets the key down and the new one the key up, as with a real keyboard.
   void press(InputCode code, char ascii = 0)
   {
      UserInterface::current->onKeyDown(code, ascii);
      UserInterface::current->onKeyUp(code);
   }
   // Every character is sent with the code of A, so only the character argument carries the text.
   // This suits text entry, but not shortcuts that look at the key code.
   void type(const std::string &text)
   {
      for(char c : text)
         press(KeyA, c);
   }
   std::vector<std::string> itemTexts(MenuUserInterface *menu)
   {
      std::vector<std::string> texts;
      for(S32 i = 0; i < menu->getMenuItemCount(); i++)
         texts.push_back(menu->getMenuItem(i)->getDisplayText());
      return texts;
   }
   /// A change the level's undo ring records (a new object), as the editor makes one.
   void makeAnEdit()
   {
      // The quit tests rest on the unsaved mark checked at the end: without it QUIT leaves at once
      // and never asks. A failed check returns from this helper only, and the calling test runs
      // on.
      document().pushUndoSnapshot();
      document().selectAll();
      document().onDatabaseChanged(document().getLevelDatabase());
      ASSERT_TRUE(document().needToSave());
   }

   // The order matters: members are destroyed from last to first, so the screens go before the
   // client whose settings and game they point to, and the folder goes last.
   TempDir dir;
   TestClient client;
   std::unique_ptr<ClientScreens> screens;
};

}  // namespace

// ---- the editor menu ---------------------------------------------------------------------------

TEST_F(EditorMenusTest, TheEditorMenusItemsAndWhereTheyLead)
{
   open(NexusLevel);
   EditorMenuUserInterface *menu = screen<EditorMenuUserInterface>();
   // By id the same screens as by class.
   EXPECT_EQ(manager().getScreenById(ScreenId::EditorMenuScreen), menu);
   // The ids must be registered by registerEditorMenuScreens() in the fixture, because the menu's
   // items are checked below by the id of the screen they open.
   EXPECT_EQ(manager().getScreenById(ScreenId::GameParamScreen), screen<GameParamUserInterface>());
   EXPECT_EQ(manager().getScreenById(ScreenId::TeamDefScreen), screen<TeamDefUserInterface>());
   EXPECT_EQ(manager().getScreenById(ScreenId::EditorInstructionsScreen), screen<EditorInstructionsUserInterface>());
   menu->activate(true);
   EXPECT_EQ(menu->getTitle(), "EDITOR MENU");
   EXPECT_EQ(itemTexts(menu),
             (std::vector<std::string>{"RETURN TO EDITOR", "DISPLAY MODE:", "TEST LEVEL", "SAVE LEVEL", "INSTRUCTIONS",
                                       "LEVEL PARAMETERS", "MANAGE TEAMS", "QUIT"}));
   struct Case {
      InputCode key;
      ScreenId opens;
   };
   // The parameters and the teams each have a letter and a function key. The help key is looked up
   // in the settings, since it is a binding and not a fixed key.
   const Case cases[] = {
      {KeyI, ScreenId::EditorInstructionsScreen},
      {KeyF3, ScreenId::GameParamScreen},
      {KeyL, ScreenId::GameParamScreen},
      {KeyM, ScreenId::TeamDefScreen},
      {KeyF2, ScreenId::TeamDefScreen},
      {UserInterface::getInputCode(&client.settings, BoundAction::Help), ScreenId::EditorInstructionsScreen},
   };
   // Each round must begin on the editor menu, which the Esc of the round before brings back. The
   // assertion stops the test if a wrong screen opens, as that Esc would then go astray.
   for(const Case &c : cases) {
      SCOPED_TRACE(getInputCodeName(c.key));
      press(c.key);
      ASSERT_EQ(UserInterface::current->getScreenId(), c.opens);
      press(KeyEscape);
      EXPECT_EQ(UserInterface::current, menu) << "Esc comes back to the editor menu";
   }
   bool tested = false;
   // The handler only sets a flag, so T is checked without starting a game, and the editor menu
   // stays current for the R that follows.
   menu->setTestLevelHandler([&] { tested = true; });
   press(KeyT);
   EXPECT_TRUE(tested);
   press(KeyR);
   EXPECT_EQ(UserInterface::current, editor());
   // R has left the menu, so it is activated again to try Esc as the second way back to the
   // editor.
   menu->activate(true);
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
   EXPECT_FALSE(document().needToSave()) << "nothing of this changed the level";
}

TEST_F(EditorMenusTest, QuitWithoutEditsLeavesAtOnceWithTheLevelEmptied)
{
   open(NexusLevel);
   ASSERT_FALSE(document().getObjects().empty());
   screen<EditorMenuUserInterface>()->activate(true);
   press(KeyQ);
   EXPECT_EQ(UserInterface::current, screens->getMainMenu());
   // Leaving also drops the level: its objects are gone from the document and the game no longer
   // has a game type.
   EXPECT_TRUE(document().getObjects().empty());
   EXPECT_EQ(client.game->getGameType(), nullptr);
}

TEST_F(EditorMenusTest, QuitWithEditsAsksAndNoLeavesWithoutSaving)
{
   open(NexusLevel);
   // The file's bytes are kept from before the edit, so the last check can show that answering N
   // left them untouched.
   const std::string onDisk = readFile(dir.file("t.level"));
   makeAnEdit();
   EditorMenuUserInterface *menu = screen<EditorMenuUserInterface>();
   menu->activate(true);
   press(KeyQ);
   YesNoUserInterface *question = manager().getYesNoUserInterface();
   ASSERT_EQ(UserInterface::current, question);
   EXPECT_EQ(question->getTitle(), "SAVE YOUR EDITS?");
   EXPECT_EQ(question->getInstructions(), "Press [Y] to save, [N] to quit [ESC] to cancel");
   // The message lines are numbered from 1, and the empty second one leaves a gap before the
   // question.
   EXPECT_EQ(question->getMessage(1), "You have not saved your edits to the level.");
   EXPECT_EQ(question->getMessage(2), "");
   EXPECT_EQ(question->getMessage(3), "Do you want to?");

   // Cancelling keeps the edits and their unsaved mark, which is why the next Q asks again and
   // does not leave at once.
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu) << "Esc: back to the editor menu";
   press(KeyQ);
   press(KeyN, 'n');
   EXPECT_EQ(UserInterface::current, screens->getMainMenu());
   EXPECT_TRUE(document().getObjects().empty());
   // Nothing of the editor remains on the back stack, so going back from the main menu cannot
   // reach the level just dropped.
   EXPECT_FALSE(manager().hasPreviousScreen());
   EXPECT_EQ(readFile(dir.file("t.level")), onDisk) << "nothing written";
}

TEST_F(EditorMenusTest, QuitWithEditsAndYesSavesOrComesBackToTheEditor)
{
   open(NexusLevel);
   makeAnEdit();
   screen<EditorMenuUserInterface>()->activate(true);
   press(KeyQ);
   press(KeyY, 'y');
   EXPECT_EQ(UserInterface::current, screens->getMainMenu());
   // Finding a Spawn first rules out that the next comparison passes with two empty texts.
   // Together they also show that the document still holds the level after a saving quit, whereas
   // quitting with N empties it.
   EXPECT_NE(readFile(dir.file("t.level")).find("Spawn"), std::string::npos);
   EXPECT_EQ(readFile(dir.file("t.level")), document().levelText());

   // A save that fails (the level file's place is taken by a folder): the editor again.
   open(NexusLevel, "u");
   makeAnEdit();
   // The file has to be removed first, because a folder cannot be made where a file of that name
   // exists. Opening the folder for writing then fails, whatever rights the user running the test
   // has.
   std::remove(dir.file("u.level").c_str());
   ASSERT_EQ(::mkdir(dir.file("u.level").c_str(), 0755), 0);
   screen<EditorMenuUserInterface>()->activate(true);
   press(KeyQ);
   press(KeyY, 'y');
   EXPECT_EQ(UserInterface::current, editor());
   // After a failed save the level must still be there and still count as unsaved, or the user's
   // work would be lost or a later QUIT would drop it without asking.
   EXPECT_TRUE(document().needToSave());
   EXPECT_FALSE(document().getObjects().empty());
   // The menu that asked for the save is taken off the back stack, so the editor does not sit on
   // top of it.
   EXPECT_FALSE(manager().isOnBackStack(ScreenId::EditorMenuScreen));
}

TEST_F(EditorMenusTest, AnEmptyFileNameThenSaveShowsInvalidFileName)
{
   open(NexusLevel);
   EditorMenuUserInterface *menu = screen<EditorMenuUserInterface>();
   menu->activate(true);
   press(KeyL);
   GameParamUserInterface *params = screen<GameParamUserInterface>();
   ASSERT_EQ(UserInterface::current, params);
   // Row 1 is the file name, just below the game type.
   params->setSelectedIndex(1);
   // The name "t" needs a single Backspace; the other two fall on an empty item and must do no
   // harm.
   for(int i = 0; i < 3; i++)
      press(KeyBackspace);
   EXPECT_EQ(params->getMenuItem(1)->getValue(), "");
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu);
   // An empty name is accepted when the menu closes and stays empty, without becoming ".level". It
   // is refused only when the level is saved.
   EXPECT_EQ(document().getLevelFileName(), "");

   press(KeyS);
   // The cast gives null if some other screen is current, so the assertion also catches a box that
   // was covered or closed at once by the menu.
   auto *box = dynamic_cast<ErrorMessageUserInterface *>(UserInterface::current);
   ASSERT_NE(box, nullptr) << "the box stays up";
   EXPECT_EQ(box->getTitle(), "INVALID FILE NAME");
   press(KeyA, 'a');
   EXPECT_EQ(UserInterface::current, menu);
}

// ---- the game parameters -----------------------------------------------------------------------

TEST_F(EditorMenusTest, ANexusLevelsParametersInOrderWithItsValues)
{
   open(NexusLevel);
   GameParamUserInterface *params = screen<GameParamUserInterface>();
   params->activate(true);
   EXPECT_EQ(params->getTitle(), "Game Parameters Menu");
   struct Row {
      const char *label;
      const char *value;
   };
   // The first two rows belong to the menu itself, and the rest follow the game type's keys. Times
   // are shown in seconds: 10 minutes become 600 and 2 become 120. The script, engineer and robot
   // rows are not in the level text and show their defaults.
   const Row rows[] = {
      {"Game Type:", "Nexus"},
      {"Filename:", "t"},
      {"Level Name:", "Nexy"},
      {"Level Descr:", "A test level"},
      {"Level By:", "Me"},
      {"Levelgen Script:", ""},
      {"Game Time:", "600"},
      {"Time for Nexus to Open:", "120"},
      {"Time Nexus Remains Open:", "30"},
      {"Score to Win:", "500"},
      {"Grid Size:", "200"},
      {"Min Players:", "2"},
      {"Max Players:", "6"},
      {"Allow Engineer Module:", "No"},
      {"Allow Robots:", "Yes"},
   };
   // The count is asserted before the loop, so that no row is read beyond the end of the menu.
   ASSERT_EQ(params->getMenuItemCount(), S32(std::size(rows)));
   for(S32 i = 0; i < S32(std::size(rows)); i++) {
      SCOPED_TRACE(rows[i].label);
      EXPECT_EQ(params->getMenuItem(i)->getDisplayText(), rows[i].label);
      EXPECT_EQ(params->getMenuItem(i)->getValue(), rows[i].value);
   }
   // The help under the first row comes from the loaded game type, so it changes with the choice
   // of game.
   EXPECT_EQ(params->getMenuItem(0)->getHelp(), Orv::getGameType(client.game.get())->getInstructionString());
}

TEST_F(EditorMenusTest, EveryGameTypesParametersFollowItsKeysWithTheLevelsValues)
{
   const std::vector<const char *> &classes = GameParamUserInterface::getGameTypeClassNames();
   ASSERT_EQ(classes.size(), 9u);
   EXPECT_EQ(GameParamUserInterface::getGameTypeDisplayNames(),
             (std::vector<std::string>{"Vexmatch", "Capture the Flag", "Core", "Hold the Flag", "Nexus", "Rabbit",
                                       "Retrieve", "Soccer", "Zone Control"}));
   // The index is the class's place in the menu's list, here 3 for "Hold the Flag". The match is
   // exact to the letter case, and an unknown name gives -1.
   EXPECT_EQ(GameParamUserInterface::getGameTypeIndex("HTFGameType"), 3);
   EXPECT_EQ(GameParamUserInterface::getGameTypeIndex("htfgametype"), -1);
   EXPECT_EQ(GameParamUserInterface::getGameTypeIndex("NoGameType"), -1);

   // The parameters each game type offers, in the order the menu lists them: the common list,
   // Core without a score, Nexus with its two times in the score's place, Rabbit with the flag
   // return time before the game time and the points a minute after the score.
   const std::vector<std::string> common = {"Level Name",  "Level Descr", "Level Credits", "Levelgen Script",
                                            "Game Time",   "Win Score",   "Grid Size",     "Min Players",
                                            "Max Players", "Allow Engr",  "Allow Robots"};
   // Builds a variant of a key list: finds "at", removes "drop" entries from there on and puts the
   // new ones in the gap. With drop 0 nothing goes and the new keys land before "at". The list is
   // taken by value, so "common" stays whole; "at" must be in it.
   auto edited = [&](std::vector<std::string> keys, const char *at, std::vector<std::string> put, int drop) {
      auto where = std::find(keys.begin(), keys.end(), at);
      where = keys.erase(where, where + drop);
      keys.insert(where, put.begin(), put.end());
      return keys;
   };
   // In the same order as the class names, since both are read with one index. For Rabbit the
   // inner call puts the points before "Grid Size", which is right after the score, and the outer
   // one puts the flag time before "Game Time".
   const std::vector<std::vector<std::string>> expectedKeys = {
      common,
      common,
      edited(common, "Win Score", {}, 1),
      common,
      edited(common, "Win Score", {"Nexus Time to Open", "Nexus Time Remain Open", "Nexus Win Score"}, 1),
      edited(edited(common, "Grid Size", {"Point Earn Rate"}, 0), "Game Time", {"Flag Return Time"}, 0),
      common,
      common,
      common,
   };
   ASSERT_EQ(expectedKeys.size(), classes.size());

   for(size_t i = 0; i < classes.size(); i++) {
      SCOPED_TRACE(classes[i]);
      // Rabbit's line has four words (time, score, flag return, points a minute), Nexus's four
      // (time, closed minutes, open seconds, score); the others read the first two.
      open(std::string(classes[i]) + " 7 4 30 " + (i == 4 ? "300" : "3") + "\nLevelName \"Level " + std::to_string(i) +
           "\"\nGridSize 150\nTeam Blue 0 0 1\nTeam Red 1 0 0\nMaxPlayers 9\n");
      // Fetched anew in each round, as opening a level brings in its own game type and a pointer
      // from the round before must not be used.
      GameType *gameType = Orv::getGameType(client.game.get());
      ASSERT_NE(gameType, nullptr);
      GameParamUserInterface *params = screen<GameParamUserInterface>();
      params->activate(true);
      EXPECT_EQ(params->getMenuItem(0)->getValue(), GameParamUserInterface::getGameTypeDisplayNames()[i]);
      const std::vector<std::string> keys = gameType->getGameParameterKeys();
      EXPECT_EQ(keys, expectedKeys[i]);
      // The two extra rows are the game type and the file name, so key k is found at row k + 2.
      ASSERT_EQ(params->getMenuItemCount(), S32(keys.size()) + 2);
      for(size_t k = 0; k < keys.size(); k++) {
         SCOPED_TRACE(keys[k]);
         // The expected row is made by the game type itself, which checks that the menu passes it
         // on unchanged. Text rows are compared by their text and all others by their number.
         GameParameterItem expected;
         ASSERT_TRUE(gameType->makeParameterMenuItem(keys[k], expected));
         MenuItem *item = params->getMenuItem(S32(k) + 2);
         EXPECT_EQ(item->getDisplayText(), expected.label);
         if(expected.kind == GameParameterItem::Kind::TextEntry)
            EXPECT_EQ(item->getValue(), expected.text);
         else
            EXPECT_EQ(item->getIntValue(), expected.value);
         // From here on fixed numbers are used. Menu and expected row both come from the game
         // type, so they could agree on a wrong value; these checks tie them to the level text.
         if(keys[k] == "Level Name") {
            EXPECT_EQ(item->getValue(), "Level " + std::to_string(i));
         }
         if(keys[k] == "Game Time") {
            // 7 minutes in the level line are 7 * 60 = 420 seconds in the menu.
            EXPECT_EQ(item->getIntValue(), 420);
         }
         if(keys[k] == "Grid Size") {
            EXPECT_EQ(item->getIntValue(), 150);
         }
         if(keys[k] == "Max Players") {
            EXPECT_EQ(item->getIntValue(), 9);
         }
      }
      // Closing the menu unchanged must leave the level unmarked for every game type. A value that
      // came back different from how it was read would show here.
      press(KeyEscape);
      EXPECT_FALSE(document().needToSave()) << "nothing changed";
   }
}

TEST_F(EditorMenusTest, ChangingTheGameTypeMarksTheLevelUnsavedAndNoChangeLeavesIt)
{
   open(NexusLevel);
   const std::string autoSavedBefore = readFile(dir.file("auto.save"));
   // Kept to show that a visit without changes does not move the undo ring's note of which
   // snapshot was saved.
   const S32 savedIndex = document().getUndoRing().getSavedSnapshotIndex();
   GameParamUserInterface *params = screen<GameParamUserInterface>();

   // No change: nothing marked.
   params->activate(true);
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
   EXPECT_FALSE(document().needToSave());
   EXPECT_EQ(document().getUndoRing().getSavedSnapshotIndex(), savedIndex);

   // Nexus -> Capture the Flag (one step back round the list: CTF is the second class).
   params->activate(true);
   params->setSelectedIndex(0);
   // Nexus stands at index 4, so three steps left pass Hold the Flag (3) and Core (2) and stop at
   // Capture the Flag (1).
   for(int i = 0; i < 3; i++)
      press(KeyLeft);
   EXPECT_EQ(params->getMenuItem(0)->getValue(), "Capture the Flag");
   EXPECT_EQ(Orv::getGameType(client.game.get())->getGameTypeId(), GameTypeId::CTFGame);
   // The rows are rebuilt for the new game type. Those above the game time keep their places,
   // while row 7, which was Nexus's opening time, is now the score.
   EXPECT_EQ(params->getMenuItem(3)->getDisplayText(), "Level Descr:");
   EXPECT_EQ(params->getMenuItem(7)->getDisplayText(), "Score to Win:") << "CTF's score in Nexus's three";
   press(KeyEscape);
   EXPECT_TRUE(document().needToSave());
   // -1 means that no snapshot counts as the saved one. The change made no snapshot, so the
   // unsaved mark cannot come from comparing snapshots.
   EXPECT_EQ(document().getUndoRing().getSavedSnapshotIndex(), -1);
   EXPECT_FALSE(document().undo()) << "not undoable";
   const std::string header = client.game->toLevelCode();
   // rfind() with position 0 can match only at the start, so this asks whether the text begins
   // with the new class and the 10 minutes carried over from Nexus.
   EXPECT_EQ(header.rfind("CTFGameType 10 ", 0), 0u) << header;
   EXPECT_NE(header.find("LevelName Nexy"), std::string::npos) << "the items' values went to the new game type";
   EXPECT_NE(header.find("GridSize 200"), std::string::npos);
   EXPECT_EQ(autoSavedBefore, readFile(dir.file("auto.save"))) << "no autosave for parameters";
}

TEST_F(EditorMenusTest, AnEditedValueSurvivesAGameTypeChangeAndBack)
{
   open(NexusLevel);
   GameParamUserInterface *params = screen<GameParamUserInterface>();
   params->activate(true);
   params->setSelectedIndex(2);  // Level Name
   type("X");
   params->setSelectedIndex(9);  // Score to Win: 500
   // One step to the right adds 100 to this score.
   press(KeyRight);
   EXPECT_EQ(params->getMenuItem(9)->getIntValue(), 600);
   params->setSelectedIndex(0);
   press(KeyRight);
   EXPECT_EQ(params->getMenuItem(0)->getValue(), "Rabbit");
   // The typed X was not applied by Esc yet, so the change of game type itself must carry the
   // menu's values over.
   EXPECT_EQ(params->getMenuItem(2)->getValue(), "NexyX");
   press(KeyLeft);
   EXPECT_EQ(params->getMenuItem(0)->getValue(), "Nexus");
   EXPECT_EQ(params->getMenuItem(2)->getValue(), "NexyX");
   // Rabbit has no "Nexus Win Score" row, so 600 could not be seen while Rabbit was chosen. The
   // menu must remember values that the present game type does not show.
   EXPECT_EQ(params->getMenuItem(9)->getIntValue(), 600);
   press(KeyEscape);
   const std::string header = client.game->toLevelCode();
   EXPECT_EQ(header.rfind("NexusGameType 10 2 30 600", 0), 0u) << header;
   EXPECT_NE(header.find("LevelName NexyX"), std::string::npos) << header;
   EXPECT_TRUE(document().needToSave());

   // Opened again: the items show the level's present values.
   params->activate(true);
   EXPECT_EQ(params->getMenuItem(2)->getValue(), "NexyX");
}

TEST_F(EditorMenusTest, TheFileNameTakesFileNameCharactersAndRefusesADot)
{
   open(NexusLevel, "old");
   GameParamUserInterface *params = screen<GameParamUserInterface>();
   params->activate(true);
   params->setSelectedIndex(1);
   EXPECT_EQ(params->getMenuItem(1)->getValue(), "old");
   // Of these seven characters only the 2 and the x get through, turning "old" into "old2x".
   type("/.-2 x:");
   EXPECT_EQ(params->getMenuItem(1)->getValue(), "old2x") << "only letters, digits and _ are typed";

   // A name with a dot that reached the item some other way is refused, not dropped unseen.
   params->getMenuItem(1)->setValue("old.map");
   // setValue() goes past the filter on typed characters, so this check when leaving is what stops
   // the name. It keeps the document's old name and selects the row to be mended.
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, params) << "the menu stays";
   EXPECT_EQ(params->getErrorText(), GameParamUserInterface::DotInFileName);
   EXPECT_EQ(params->getSelectedIndex(), 1);
   EXPECT_EQ(document().getLevelFileName(), "old.level");
   // Four Backspaces take off ".map" and leave "old", to which the new text is added.
   for(int i = 0; i < 4; i++)
      press(KeyBackspace);
   type("new_1");
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
   EXPECT_EQ(document().getLevelFileName(), "oldnew_1.level");
   EXPECT_FALSE(document().needToSave()) << "a new name alone is not an edit of the level";
}

// ---- the team screen ---------------------------------------------------------------------------

TEST_F(EditorMenusTest, TeamPresetsInsertRemoveAndTheRows)
{
   open("GameType 10 8\nTeam A 0 0 1\nTeam B 1 0 0\nTeam C 1 1 0\nTeam D 0 1 0\nTeam E 1 0 1\n");
   TeamDefUserInterface *teams = screen<TeamDefUserInterface>();
   teams->activate(true);
   ASSERT_EQ(client.game->getTeamCount(), 5);
   teams->setSelectedIndex(4);

   // The screen reads Alt from the shared key state and not from the key press, so it has to be
   // set and released around it. With Alt the digit replaces the whole list by that many presets.
   getKeyState().setKeyDown(KeyAlt, true);
   press(Key3, '3');
   getKeyState().setKeyDown(KeyAlt, false);
   ASSERT_EQ(client.game->getTeamCount(), 3);
   EXPECT_STREQ(client.game->getTeam(0)->getName().getString(), "Blue");
   EXPECT_STREQ(client.game->getTeam(1)->getName().getString(), "Red");
   EXPECT_STREQ(client.game->getTeam(2)->getName().getString(), "Yellow");
   EXPECT_EQ(teams->getRowText(0), "Team 1: Blue  (0, 0, 100)");
   EXPECT_EQ(teams->getRowText(2), "Team 3: Yellow  (100, 100, 0)");
   // The selection was at index 4, which three teams no longer have, so it falls back to the
   // first.
   EXPECT_EQ(teams->getSelectedIndex(), 0) << "the fifth team went";

   // A digit alone: the selected team takes the preset.
   teams->setSelectedIndex(1);
   // Without Alt the team count stays the same and only the selected row changes.
   press(Key5, '5');
   EXPECT_EQ(teams->getRowText(1), "Team 2: Pink  (100, 45, 88)");

   // Colour steps: B up from 0.875, Shift+B down, and never below 0.
   press(KeyB, 'b');
   // Rows show colours as whole percentages: 0.875 is 87.5 and appears as 88, and one step up
   // appears as 89.
   EXPECT_EQ(teams->getRowText(1), "Team 2: Pink  (100, 45, 89)");
   teams->setSelectedIndex(0);
   // Blue has no red to begin with, so a step down must stop at 0 and not go negative.
   getKeyState().setKeyDown(KeyShift, true);
   press(KeyR, 'R');
   getKeyState().setKeyDown(KeyShift, false);
   EXPECT_EQ(client.game->getTeam(0)->getColor().r, 0);

   while(client.game->getTeamCount() < 8)
      press(KeyEquals, '=');
   // Insert puts the new team after the selected one and selects it: from index 7 the ninth team
   // arrives at index 8 with the ninth preset's name.
   teams->setSelectedIndex(7);
   press(KeyInsert);
   ASSERT_EQ(client.game->getTeamCount(), 9);
   EXPECT_STREQ(client.game->getTeam(8)->getName().getString(), "Ruby");
   EXPECT_EQ(teams->getSelectedIndex(), 8);
   EXPECT_EQ(teams->getErrorText(), "");
   // Nine teams are the limit. The tenth is refused with a message and the list stays as it was.
   press(KeyInsert);
   EXPECT_EQ(client.game->getTeamCount(), 9);
   EXPECT_EQ(teams->getErrorText(), "Too many teams for this interface");
   EXPECT_EQ(teams->getErrorTimer().getCurrent(), 4000u);
   teams->idle(4000);
   EXPECT_EQ(teams->getErrorText(), "") << "the error goes after four seconds";

   // Removing: the selection stays on the last team; the only team cannot go.
   press(KeyDelete);
   // The selection was at 8, past the end of the eight teams left, so it moves to 7. This differs
   // from the preset case above, where it goes to the first.
   EXPECT_EQ(client.game->getTeamCount(), 8);
   EXPECT_EQ(teams->getSelectedIndex(), 7);
   while(client.game->getTeamCount() > 1)
      press(KeyMinus, '-');
   press(KeyMinus, '-');
   EXPECT_EQ(client.game->getTeamCount(), 1);
   EXPECT_EQ(teams->getErrorText(), "There must be at least one team");

   // Up from the first goes to the last and back.
   press(KeyEquals, '=');
   // Two teams are enough to see the wrap: Up from index 0 goes to 1, and Down from 1 goes to 0.
   teams->setSelectedIndex(0);
   press(KeyUp);
   EXPECT_EQ(teams->getSelectedIndex(), 1);
   press(KeyDown);
   EXPECT_EQ(teams->getSelectedIndex(), 0);
}

TEST_F(EditorMenusTest, EditingATeamNameAndEscWhileEditing)
{
   open("GameType 10 8\nTeam Blue 0 0 1\n");
   TeamDefUserInterface *teams = screen<TeamDefUserInterface>();
   teams->activate(true);
   press(KeyEnter);
   EXPECT_TRUE(teams->isEditing());
   // Backspace makes "Blue" into "Blu", and the typed text completes "Bluish 9". The game's team
   // changes with each key, so Esc has to put the old name back.
   press(KeyBackspace);
   type("ish 9");
   EXPECT_STREQ(client.game->getTeam(0)->getName().getString(), "Bluish 9") << "digits are text while editing";
   press(KeyEscape);
   EXPECT_FALSE(teams->isEditing());
   EXPECT_EQ(UserInterface::current, teams) << "Esc while editing stays";
   EXPECT_STREQ(client.game->getTeam(0)->getName().getString(), "Blue");

   press(KeyEnter);
   // A name holds at most 32 characters: 4 of "Blue" and 28 of the 40 typed. The rest are dropped,
   // and Enter keeps the result.
   type(std::string(40, 'x'));
   press(KeyEnter);
   EXPECT_EQ(std::string(client.game->getTeam(0)->getName().getString()), "Blue" + std::string(28, 'x'));
}

TEST_F(EditorMenusTest, EscFromTheTeamScreenAppliesOnlyAChange)
{
   open("GameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 1 1 1\n");
   const std::string autoSaved = readFile(dir.file("auto.save"));
   // Reads all four indexes of the undo ring, so comparing two lists shows any snapshot taken,
   // undone or marked as saved in between.
   const auto counters = [&] {
      const auto &ring = document().getUndoRing();
      return std::vector<S32>{ring.getSavedSnapshotIndex(), ring.getLastSnapshotIndex(), ring.getFirstSnapshotIndex(),
                              ring.getLastRedoIndex()};
   };
   const std::vector<S32> before = counters();
   TeamDefUserInterface *teams = screen<TeamDefUserInterface>();

   // Colour up and down again: the same teams.
   teams->activate(true);
   // Keys that change the teams are pressed, yet the result equals the start. Esc must therefore
   // compare the teams themselves, not note that something was pressed.
   press(KeyG, 'g');
   getKeyState().setKeyDown(KeyShift, true);
   press(KeyG, 'G');
   getKeyState().setKeyDown(KeyShift, false);
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
   EXPECT_FALSE(document().needToSave());
   EXPECT_EQ(counters(), before);
   EXPECT_EQ(readFile(dir.file("auto.save")), autoSaved);

   // One team fewer: the spawn of team 2 becomes neutral... and the level is unsaved.
   teams->activate(true);
   teams->setSelectedIndex(1);
   press(KeyDelete);
   press(KeyEscape);
   EXPECT_TRUE(document().needToSave());
   EXPECT_EQ(document().getUndoRing().getSavedSnapshotIndex(), -1);
   // Unlike the game parameters, a change of teams does write the autosave. It must hold the level
   // as it is after the change, without the removed team.
   const std::string now = readFile(dir.file("auto.save"));
   EXPECT_NE(now, autoSaved);
   EXPECT_EQ(now, document().levelText());
   EXPECT_EQ(now.find("Team Red"), std::string::npos) << now;
}

// ---- the help pages ----------------------------------------------------------------------------

TEST_F(EditorMenusTest, HelpPagesWithAndWithoutPlugins)
{
   open(NexusLevel);
   EditorInstructionsUserInterface *help = screen<EditorInstructionsUserInterface>();
   // A reference into the client's own settings, so changes to the list here are what the help
   // screen sees at its next activation.
   std::vector<EditorPluginEntry> &plugins = client.settings.getIniSettings()->editorPlugins;
   plugins.clear();
   help->activate(true);
   EXPECT_EQ(help->getPage(), 1);
   EXPECT_EQ(help->getPageCount(), 4);
   press(KeyLeft);
   EXPECT_EQ(help->getPage(), 4) << "Left on page 1: the last page";
   press(KeyRight);
   EXPECT_EQ(help->getPage(), 1);
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());

   plugins.push_back(EditorPluginEntry("Ctrl+;", "draw_arcs.lua", "Make curves!"));
   help->activate(true);
   // A single plug-in is enough to add the fifth page, and Left from page 1 now wraps to it.
   EXPECT_EQ(help->getPageCount(), 5);
   press(KeyLeft);
   EXPECT_EQ(help->getPage(), 5);
   EXPECT_STREQ(EditorInstructionsUserInterface::getPageName(5), "PLUGINS");
   ASSERT_EQ(help->getPluginRows().size(), 2u);
   EXPECT_STREQ(help->getPluginRows()[0].command, "Ctrl+;");
   EXPECT_STREQ(help->getPluginRows()[0].description, "Make curves!");
   {
      // Every page draws (the pictures are in the window test).
      RecordingDrawBackend rec;
      for(S32 page = 1; page <= 5; page++) {
         help->showPage(page);
         // Cleared before each page, so the count below belongs to that page alone and an empty
         // page cannot pass on the drawing of the one before.
         rec.primitives.clear();
         help->render();
         EXPECT_GT(rec.primitives.size(), 20u) << page;
      }
      // Back to the last page, so that the Right which follows tests the wrap to page 1.
      help->showPage(5);
   }
   press(KeyRight);
   EXPECT_EQ(help->getPage(), 1);
   press(UserInterface::getInputCode(&client.settings, BoundAction::Help));
   EXPECT_EQ(UserInterface::current, editor());
}

TEST_F(EditorMenusTest, TheWallDemonstrationStepsThroughEighteenStates)
{
   EditorInstructionsUserInterface *help = screen<EditorInstructionsUserInterface>();
   help->activate(true);
   help->showPage(3);
   std::vector<S32> steps;
   for(int i = 0; i < 19; i++) {
      // The step is noted before time passes, so the list begins with 0. The nineteenth entry
      // shows the wrap from 17 back to 0.
      steps.push_back(help->getAnimationStep());
      help->idle(1000);
   }
   EXPECT_EQ(steps, (std::vector<S32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0}));
   // The loop's last second has already moved on to step 1. Another 999 milliseconds are one short
   // of a full second, so the step stays.
   help->idle(999);
   EXPECT_EQ(help->getAnimationStep(), 1);
   help->activate(true);
   EXPECT_EQ(help->getAnimationStep(), 0) << "each visit starts again";
   EXPECT_EQ(help->getPage(), 1);

   using P = std::vector<Point>;
   EXPECT_EQ(EditorInstructionsUserInterface::wallPoints(0), (P{Point(150, 120), Point(220, 210)}));
   EXPECT_EQ(EditorInstructionsUserInterface::wallPoints(4),
             (P{Point(150, 120), Point(220, 210), Point(350, 100), Point(470, 160), Point(550, 140), Point(650, 120)}));
   // The third point is the one being moved: (350, 100) at step 4, then 170 and 220 in y at steps
   // 10 and 11. The sixth is checked in the same way at steps 5 and 17.
   EXPECT_EQ(EditorInstructionsUserInterface::wallPoints(10)[2], Point(350, 170));
   EXPECT_EQ(EditorInstructionsUserInterface::wallPoints(11)[2], Point(350, 220));
   EXPECT_EQ(EditorInstructionsUserInterface::wallPoints(5)[5], Point(690, 150));
   EXPECT_EQ(EditorInstructionsUserInterface::wallPoints(17)[5], Point(650, 190));
}

TEST(EditorHelpTables, TheTablesEndWhereTheirPagesExpect)
{
   // Two ending rows each: the first switches to the second column pair, the second ends.
   const struct {
      // The table, its length with the ending rows counted in, and the index at which the first
      // ending row must stand.
      const HelpTableRow *rows;
      int count;
      int firstEnd;
   } tables[] = {{editorControls, EditorControlsRowCount, 14},
                 {editorAdvancedControls, EditorAdvancedControlsRowCount, 9}};
   for(const auto &t : tables) {
      int ends = 0, firstEnd = -1;
      // A row with an empty command is an ending row. The count goes up only for those, as the
      // second condition is not reached otherwise, and the index is kept for the first alone.
      for(int i = 0; i < t.count; i++)
         if(!t.rows[i].command[0] && ends++ == 0)
            firstEnd = i;
      EXPECT_EQ(ends, 2);
      EXPECT_EQ(firstEnd, t.firstEnd);
      // With exactly two ending rows, this places the second at the very end, so a reader that
      // stops there has seen the whole table.
      EXPECT_EQ(t.rows[t.count - 1].command[0], '\0');
   }
   // A command of one space is not empty, so this row leaves a gap on the page without ending the
   // column.
   EXPECT_STREQ(editorControls[2].command, " ");
   EXPECT_STREQ(editorControls[29].command, "Reload from file");
   EXPECT_STREQ(editorConsoleCommands[3].command, "exit, quit");
   EXPECT_STREQ(editorConsoleCommands[4].command, "");
}
