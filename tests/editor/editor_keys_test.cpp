// The editor's keys on the real screen in the real screen set: every combination of the key
// table reaches its command through onKeyDown (the modifiers held in the program's key-down
// table), the keys tested before the table (team digits, the prompt characters, Space and Tab),
// the releases, scrolling and zooming while keys are held, the prompts, deleting, inserting at
// the mouse, the line commands through their keys, saving with Ctrl+S and the question before
// testing a level with problems.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RecordingDrawBackend.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/screen/MenuItem.h"
#include "client/screen/MenuUserInterface.h"
#include "client/screen/UIManager.h"
#include "client/screen/YesNoUserInterface.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/IniFile.h"
#include "core/ObjectTypes.h"
#include "core/geom/Geometry.h"
#include "editor/EditorKeys.h"
#include "editor/EditorMessages.h"
#include "editor/EditorRenderer.h"
#include "editor/EditorUserInterface.h"
#include "objects/items/LineItem.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Orv;
using namespace TestSupport;

namespace {

/// The modifiers and the key of a combination text ("Ctrl+Shift+Z").
struct Combo {
   std::vector<InputCode> modifiers;
   InputCode key = KeyUnknown;
};

Combo parseCombo(const std::string &text)
{
   Combo combo;
   std::string rest = text;
   for(;;) {
      size_t plus = rest.find('+');
      // "Keypad +" and "Shift+=" keep their own plus signs.
      if(plus == std::string::npos || plus == 0 || rest.compare(0, plus, "Keypad ") == 0)
         break;
      std::string name = rest.substr(0, plus);
      InputCode modifier = findInputCodeByName(name);
      if(!isModifierCode(modifier))
         break;
      combo.modifiers.push_back(modifier);
      rest = rest.substr(plus + 1);
   }
   combo.key = findInputCodeByName(rest);
   return combo;
}

struct EditorKeysTest : public ::testing::Test {
   TempDir dir;
   TestClient client{"Editor"};
   std::unique_ptr<ClientScreens> screens;
   EditorUserInterface *editor = nullptr;

   EditorKeysTest()
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      client.settings.getFolderManager()->levelDir = dir.path();
      screens = std::make_unique<ClientScreens>(&client.settings, client.game.get());
      UIManager &manager = screens->getUIManager();
      manager.setDisplayModeApplier([] {});
      manager.setScreenMaker(ScreenId::EditorScreen, [&manager] { return manager.getScreen<EditorUserInterface>(); });
      screens->getMainMenu()->activate(true);
      editor = dynamic_cast<EditorUserInterface *>(manager.getScreenById(ScreenId::EditorScreen));
      getKeyState().clear();
   }
   ~EditorKeysTest() override
   {
      getKeyState().clear();
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.setPath("");
   }

   /// Writes the level and opens the editor on it.
   void open(const std::string &objects, const std::string &header = "GameType 10 8\nTeam Red 1 0 0\n")
   {
      std::ofstream(dir.file("keys.level"), std::ios::binary) << header << objects;
      editor->setLevelFileName("keys");
      editor->activate(true);
      ASSERT_EQ(UserInterface::current, editor);
   }
   EditorDocument &document() { return editor->getDocument(); }

   /// Presses the key with the modifiers held (and lets them go after, the key stays up).
   void press(InputCode key, std::vector<InputCode> modifiers = {}, char ascii = 0)
   {
      for(InputCode m : modifiers)
         setKeyDown(m, true);
      setKeyDown(key, true);
      editor->onKeyDown(key, ascii);
      setKeyDown(key, false);
      for(InputCode m : modifiers)
         setKeyDown(m, false);
   }
   void hold(InputCode key, char ascii = 0)
   {
      setKeyDown(key, true);
      editor->onKeyDown(key, ascii);
   }
   void release(InputCode key)
   {
      setKeyDown(key, false);
      editor->onKeyUp(key);
   }
   void type(const std::string &text)
   {
      for(char c : text)
         press(c >= '0' && c <= '9' ? InputCode(c - '0') : c == '.' ? KeyPeriod : KeyMinus, {}, c);
   }
   EditorObject *object(size_t i) { return document().getObjects().at(i); }
};

}  // namespace

TEST(EditorKeyTable, EveryCombinationOfTheTableSpellsAKeyThatExists)
{
   for(const EditorKeyRow &row : EditorKeys::table())
      for(const std::string &text : row.combos) {
         SCOPED_TRACE(text);
         Combo combo = parseCombo(text);
         EXPECT_NE(combo.key, KeyUnknown);
         // The combination the key handler builds from it is the row's text.
         KeyState keys;
         for(InputCode m : combo.modifiers)
            keys.setKeyDown(m, true);
         EXPECT_EQ(keys.getKeyComboText(combo.key), text);
      }
}

TEST_F(EditorKeysTest, EveryCombinationOfTheTableReachesItsCommand)
{
   open("Spawn 0 1 1\n");
   UIManager &manager = screens->getUIManager();
   for(const EditorKeyRow &row : EditorKeys::table())
      for(const std::string &text : row.combos) {
         SCOPED_TRACE(text + " -> " + EditorKeys::name(row.command));
         // Each key on an editor just opened; what the last one left (a prompt, another screen)
         // does not stand in the way.
         if(UserInterface::current != editor)
            manager.returnToScreen(editor);
         ASSERT_EQ(UserInterface::current, editor);
         Combo combo = parseCombo(text);
         press(combo.key, combo.modifiers);
         ASSERT_TRUE(editor->getLastCommand().has_value());
         EXPECT_EQ(EditorKeys::name(*editor->getLastCommand()), std::string(EditorKeys::name(row.command)));
         release(combo.key);
         if(editor->getEntryMode() != EditorUserInterface::NoEntry)
            editor->onKeyDown(KeyEscape, 0);  // closes the prompt the command opened
         if(UserInterface::current != editor)
            manager.returnToScreen(editor);
      }
}

TEST_F(EditorKeysTest, KeysBeforeTheTable)
{
   open("Spawn 0 1 1\n", "GameType 10 8\nTeam Red 1 0 0\nTeam Blue 0 0 1\n");
   press(Key2, {}, '2');
   EXPECT_EQ(document().getCurrentTeam(), 1);
   press(Key0, {}, '0');
   EXPECT_EQ(document().getCurrentTeam(), -1);
   press(Key0, {KeyShift}, ')');
   EXPECT_EQ(document().getCurrentTeam(), -2);
   // A digit with Ctrl held is not a team key.
   press(Key1, {KeyCtrl}, '1');
   EXPECT_EQ(document().getCurrentTeam(), -2);

   hold(KeySpace);
   EXPECT_EQ(editor->getMouse().snapMode, 1);
   release(KeySpace);
   EXPECT_EQ(editor->getMouse().snapMode, 0);
   press(KeySpace, {KeyShift});
   EXPECT_EQ(editor->getMouse().snapMode, 2);

   hold(KeyTab);
   EXPECT_TRUE(editor->isPreviewMode());
   release(KeyTab);
   EXPECT_FALSE(editor->isPreviewMode());

   // "!" with nothing selected opens no prompt; with two selected only the first stays selected.
   press(Key1, {KeyShift}, '!');
   EXPECT_EQ(editor->getEntryMode(), EditorUserInterface::NoEntry);
}

TEST_F(EditorKeysTest, TheItemIdPromptKeepsOnlyTheFirstSelected)
{
   open("Spawn 0 1 1\nSpawn 0 3 3\n");
   document().selectAll();
   press(Key3, {KeyShift}, '#');
   EXPECT_EQ(editor->getEntryMode(), EditorUserInterface::ItemIdEntry);
   EXPECT_EQ(editor->getEntryEditor().getPrompt(), "Item ID:");
   EXPECT_TRUE(object(0)->isSelected());
   EXPECT_FALSE(object(1)->isSelected());
   // Only digits, at most nine (any nine digits are an id).
   type("12a3456789012");
   EXPECT_EQ(editor->getEntryEditor().getString(), "123456789");
   press(KeyEscape);
   EXPECT_EQ(editor->getEntryMode(), EditorUserInterface::NoEntry);
}

TEST_F(EditorKeysTest, EnterOnTheItemIdPromptGivesTheObjectItsIdWithoutAnUndoStep)
{
   // The ids glued to the level lines' first words are the objects' ids in the editor.
   open("Spawn!12 0 1 1\nRepairItem 2 2\nBarrierMaker!5 20 0 0 1 0\n");
   // The first object whose level line starts with the class name.
   auto find = [&](const std::string &kind) -> EditorObject * {
      for(EditorObject *object : document().getObjects())
         if(object->toLevelCode(255).rfind(kind + " ", 0) == 0)
            return object;
      return nullptr;
   };
   EditorObject *spawn = find("Spawn");
   EditorObject *repair = find("RepairItem");
   EditorObject *wall = find("BarrierMaker");
   ASSERT_TRUE(spawn && repair && wall);
   EXPECT_EQ(spawn->getUserItemId(), 12);
   EXPECT_EQ(repair->getUserItemId(), 0);
   EXPECT_EQ(wall->getUserItemId(), 5);

   // The prompt starts with the object's id; Enter on the same id changes nothing.
   spawn->setSelected(true);
   press(Key3, {KeyShift}, '#');
   EXPECT_EQ(editor->getEntryEditor().getString(), "12");
   press(KeyEnter);
   EXPECT_EQ(editor->getEntryMode(), EditorUserInterface::NoEntry);
   EXPECT_FALSE(document().needToSave());

   // A new id: the level needs saving, no undo position equals the file any more, and there is
   // no undo step and no autosave.
   const int last = document().getUndoRing().getLastSnapshotIndex();
   std::remove(dir.file("auto.save").c_str());
   press(Key1, {KeyShift}, '!');
   press(KeyBackspace);
   press(KeyBackspace);
   type("345");
   press(KeyEnter);
   EXPECT_EQ(spawn->getUserItemId(), 345);
   EXPECT_TRUE(document().needToSave());
   EXPECT_EQ(document().getUndoRing().getSavedSnapshotIndex(), -1);
   EXPECT_EQ(document().getUndoRing().getLastSnapshotIndex(), last);
   EXPECT_FALSE(document().getUndoRing().canUndo());
   EXPECT_NE(access(dir.file("auto.save").c_str(), F_OK), 0);

   // Undo copies keep it: a rotation undone gives the spawn back with its id.
   press(KeyR, {}, 'r');
   press(KeyZ, {KeyCtrl});
   spawn = find("Spawn");
   ASSERT_NE(spawn, nullptr);
   EXPECT_EQ(spawn->getUserItemId(), 345);

   // Saved glued to the class name, read back the same; an object without one has none.
   press(KeyS, {KeyCtrl});
   const std::string saved = readFile(dir.file("keys.level"));
   EXPECT_NE(saved.find("\nSpawn!345 0 1 1\n"), std::string::npos) << saved;
   EXPECT_NE(saved.find("\nBarrierMaker!5 20 "), std::string::npos) << saved;
   EXPECT_NE(saved.find("\nRepairItem 2 2 "), std::string::npos) << saved;
   press(KeyL, {KeyCtrl, KeyShift});
   EXPECT_EQ(find("Spawn")->getUserItemId(), 345);
   EXPECT_EQ(find("RepairItem")->getUserItemId(), 0);

   // An empty field gives 0, and the line is written without an id again.
   find("Spawn")->setSelected(true);
   press(Key3, {KeyShift}, '#');
   for(int i = 0; i < 3; i++)
      press(KeyBackspace);
   press(KeyEnter);
   EXPECT_EQ(find("Spawn")->getUserItemId(), 0);
   EXPECT_NE(document().levelText().find("\nSpawn 0 1 1\n"), std::string::npos);
}

TEST_F(EditorKeysTest, AnIdAnotherUnselectedObjectHasShowsRed)
{
   open("Spawn!12 0 1 1\nSpawn 0 3 3\n");
   EditorMessages messages;
   // The colour the typed text is drawn in (the last thing the prompt draws).
   auto textColor = [&] {
      RecordingDrawBackend recording;
      EditorRenderer::Frame frame{document(), editor->getMouse(), messages, false,
                                  {&editor->getEntryEditor(), editor->getEntryMode()}, 800, 600, {}};
      EditorRenderer::renderTextEntryOverlay(frame);
      return recording.primitives.empty() ? Color() : recording.primitives.back().color;
   };
   object(1)->setSelected(true);
   press(Key3, {KeyShift}, '#');
   type("1");
   EXPECT_EQ(textColor(), Color(0.9f, 0.9f, 0.9f));
   type("2");
   EXPECT_EQ(textColor(), Colors::red) << "12 is the other spawn's";
   type("3");
   EXPECT_EQ(textColor(), Color(0.9f, 0.9f, 0.9f));
   press(KeyEscape);

   // The selected object's own id is no conflict.
   document().unselectAll();
   object(0)->setSelected(true);
   press(Key3, {KeyShift}, '#');
   EXPECT_EQ(editor->getEntryEditor().getString(), "12");
   EXPECT_EQ(textColor(), Color(0.9f, 0.9f, 0.9f));
}

TEST_F(EditorKeysTest, FiveEqualsOnWidthSevenAndOneUndo)
{
   open("LineItem 0 7 0 0 10 0\n");
   document().selectAll();
   auto width = [&] { return dynamic_cast<LineItem *>(object(0))->getWidth(); };
   for(S32 expected : {10, 15, 20, 25, 30}) {
      press(KeyEquals, {}, '=');
      EXPECT_EQ(width(), expected);
   }
   press(KeyZ, {KeyCtrl});
   EXPECT_EQ(width(), 7);
   document().selectAll();
   press(KeyEquals, {KeyShift}, '+');
   EXPECT_EQ(width(), 8);
   press(KeyMinus, {}, '-');
   EXPECT_EQ(width(), 5);
   press(KeyKeypadMinus, {KeyShift});
   EXPECT_EQ(width(), 4);
}

TEST_F(EditorKeysTest, ScrollingWithHeldKeys)
{
   open("Spawn 0 1 1\n");
   const Point start = document().offset;
   // A and D together: no movement in x.
   hold(KeyA, 'a');
   hold(KeyD, 'd');
   editor->idle(100);
   EXPECT_EQ(document().offset, start);
   release(KeyD);
   editor->idle(100);
   EXPECT_FLOAT_EQ(document().offset.x, start.x + 50);  // 0.5 px/ms
   setKeyDown(KeyShift, true);
   editor->idle(100);
   EXPECT_FLOAT_EQ(document().offset.x, start.x + 150);  // 1 px/ms with Shift
   setKeyDown(KeyShift, false);
   release(KeyA);
   editor->idle(100);
   EXPECT_FLOAT_EQ(document().offset.x, start.x + 150);

   // W with Ctrl let go still stops: releases go by code.
   hold(KeyW, 'w');
   setKeyDown(KeyCtrl, true);
   release(KeyW);
   setKeyDown(KeyCtrl, false);
   editor->idle(100);
   EXPECT_FLOAT_EQ(document().offset.y, start.y);

   // Up Arrow scrolls, and its release also ends Ctrl+Up Arrow's zoom.
   hold(KeyUp);
   editor->idle(100);
   EXPECT_FLOAT_EQ(document().offset.y, start.y + 50);
   release(KeyUp);
   EXPECT_FALSE(editor->getHeldKeys().scrollUp);
}

TEST_F(EditorKeysTest, ZoomKeepsThePointUnderTheMouseAndStaysInItsLimits)
{
   open("Spawn 0 1 1\nSpawn 0 9 5\n");
   document().mousePos = Point(300, 200);
   const Point under = document().canvasToLevel(document().mousePos);
   const F32 scale = document().scale;
   press(MouseWheelUp);
   EXPECT_FLOAT_EQ(document().scale, scale * 1.2f);
   EXPECT_NEAR(document().levelToCanvas(under).x, 300, 1e-3);
   EXPECT_NEAR(document().levelToCanvas(under).y, 200, 1e-3);

   hold(KeyE, 'e');
   for(int i = 0; i < 100; i++)
      editor->idle(100);
   EXPECT_FLOAT_EQ(document().scale, 2.5f);
   release(KeyE);
   hold(KeyC, 'c');
   for(int i = 0; i < 200; i++)
      editor->idle(100);
   EXPECT_FLOAT_EQ(document().scale, 0.05f);
   release(KeyC);
}

TEST_F(EditorKeysTest, CentringShowsTheWholeLevel)
{
   open("");
   EXPECT_FLOAT_EQ(document().scale, 0.5f);  // an empty level
   // A single item is not blown up beyond the largest zoom.
   open("Spawn 0 1 1\n");
   EXPECT_FLOAT_EQ(document().scale, 2.5f);
   // Two spawns 1300 by 650 units apart (grid 255): the wider side fits into 1/1.3 of the canvas.
   open("Spawn 0 0 0\nSpawn 0 5.0980392 2.5490196\n");
   const F32 w = 1300, h = 650;
   const S32 cw = EditorUserInterface::canvasWidth(), ch = EditorUserInterface::canvasHeight();
   const F32 expected = std::min(cw / w, ch / h) / 1.3f;
   EXPECT_NEAR(document().scale, expected, expected * 0.03);  // a spawn's extent is a little box
   const Point centre = document().levelToCanvas(Point(650, 325));
   EXPECT_NEAR(centre.x, cw / 2, 1);
   EXPECT_NEAR(centre.y, ch / 2, 1);
}

TEST_F(EditorKeysTest, RotationAndResizePrompts)
{
   open("Spawn 0 1 0\n");
   // Nothing selected: no prompt.
   press(KeyR, {KeyCtrl, KeyShift});
   EXPECT_EQ(editor->getEntryMode(), EditorUserInterface::NoEntry);
   document().selectAll();
   press(KeyR, {KeyCtrl, KeyShift});
   ASSERT_EQ(editor->getEntryMode(), EditorUserInterface::RotationEntry);
   EXPECT_EQ(editor->getEntryEditor().getPrompt(), "Rotation angle:");
   type("90");
   press(KeyEnter);
   EXPECT_EQ(editor->getEntryMode(), EditorUserInterface::NoEntry);
   // -90 degrees about the origin: (255, 0) -> (0, 255) by x cos a + y sin a, y cos a - x sin a.
   EXPECT_NEAR(object(0)->getVert(0).x, 0, 1e-3);
   EXPECT_NEAR(object(0)->getVert(0).y, 255, 1e-3);

   press(KeyX, {KeyCtrl, KeyShift});
   ASSERT_EQ(editor->getEntryMode(), EditorUserInterface::ResizeEntry);
   EXPECT_EQ(editor->getEntryEditor().getPrompt(), "Resize factor:");
   type("2");
   press(KeyBackspace);
   type("x");  // not numeric: refused
   press(KeyEnter);
   EXPECT_NEAR(object(0)->getVert(0).y, 255, 1e-3);  // an empty factor is 0, which scaling ignores
}

TEST_F(EditorKeysTest, DeletingObjectsAndVertices)
{
   struct Case {
      const char *name;
      std::vector<S32> selectedVerts;
      S32 vertsLeft;  ///< -1: the wall is gone
   } cases[] = {
      {"one of three", {1}, 2},
      {"two of three", {0, 1}, -1},
      {"two adjacent of five", {1, 2}, 3},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      open(std::string(std::string(c.name) == "two adjacent of five" ? "BarrierMaker 40 0 0 2 0 4 0 4 2 6 2\n"
                                                                     : "BarrierMaker 40 0 0 2 0 4 0\n") +
           "Spawn 0 1 1\n");
      EditorObject *wall = nullptr;
      for(EditorObject *o : document().getObjects())
         if(isWallType(o->getObjectTypeNumber()))
            wall = o;
      ASSERT_NE(wall, nullptr);
      for(S32 v : c.selectedVerts)
         wall->getGeometry()->aselectVert(v);
      press(KeyDelete);
      EXPECT_TRUE(document().needToSave());
      wall = nullptr;
      for(EditorObject *o : document().getObjects())
         if(isWallType(o->getObjectTypeNumber()))
            wall = o;
      if(c.vertsLeft < 0)
         EXPECT_EQ(wall, nullptr);
      else {
         ASSERT_NE(wall, nullptr);
         EXPECT_EQ(wall->getVertCount(), c.vertsLeft);
      }
      EXPECT_EQ(document().getObjects().size(), c.vertsLeft < 0 ? 1u : 2u);  // the spawn stays
      press(KeyZ, {KeyCtrl});
      EXPECT_EQ(document().getObjects().size(), 2u);
   }
}

TEST_F(EditorKeysTest, CutDeletesOnlyWholeObjects)
{
   open("BarrierMaker 40 0 0 2 0 4 0\nSpawn 0 1 1\n");
   for(EditorObject *o : document().getObjects())
      if(isWallType(o->getObjectTypeNumber()))
         o->selectVert(1);
      else
         o->setSelected(true);
   press(KeyX, {KeyCtrl});
   ASSERT_EQ(document().getObjects().size(), 1u);
   EXPECT_EQ(document().getObjects()[0]->getVertCount(), 3);  // the vertex was not cut
   EXPECT_EQ(document().getClipboard().size(), 1u);
   // Nothing while dragging.
   document().selectAll();
   document().dragging = true;
   press(KeyDelete);
   EXPECT_EQ(document().getObjects().size(), 1u);
   document().dragging = false;
}

TEST_F(EditorKeysTest, InsertingAtTheMouse)
{
   open("");
   document().mousePos = document().levelToCanvas(Point(510, 255));
   press(KeyG, {}, 'g');
   ASSERT_EQ(document().getObjects().size(), 1u);
   EXPECT_EQ(object(0)->getObjectTypeNumber(), ShipSpawnType);
   EXPECT_FALSE(object(0)->isSelected());
   EXPECT_NEAR(object(0)->getVert(0).x, 510, 0.5);
   EXPECT_NEAR(object(0)->getVert(0).y, 255, 0.5);
   EXPECT_TRUE(document().needToSave());
   press(KeyB, {KeyCtrl});
   press(KeyT, {}, 't');
   ASSERT_EQ(document().getObjects().size(), 3u);
   bool spyBug = false, teleporter = false;
   for(EditorObject *o : document().getObjects()) {
      spyBug |= o->getObjectTypeNumber() == SpyBugType;
      teleporter |= o->getObjectTypeNumber() == TeleportType;
   }
   EXPECT_TRUE(spyBug);
   EXPECT_TRUE(teleporter);
   press(KeyZ, {KeyCtrl});
   EXPECT_EQ(document().getObjects().size(), 2u);
}

TEST_F(EditorKeysTest, UndoWaitsWhileAWallIsDrawnOrAnItemDragged)
{
   open("");
   press(KeyG, {}, 'g');
   ASSERT_EQ(document().getObjects().size(), 1u);
   editor->getMouse().creatingWall = true;
   press(KeyZ, {KeyCtrl});
   EXPECT_EQ(document().getObjects().size(), 1u);
   editor->getMouse().creatingWall = false;
   document().dragging = true;
   press(KeyZ, {KeyCtrl});
   EXPECT_EQ(document().getObjects().size(), 1u);
   document().dragging = false;
   press(KeyZ, {KeyCtrl});
   EXPECT_EQ(document().getObjects().size(), 0u);
   press(KeyZ, {KeyCtrl, KeyShift});
   EXPECT_EQ(document().getObjects().size(), 1u);
}

TEST_F(EditorKeysTest, CtrlSSavesAndSaysSo)
{
   open("Spawn 0 1 1\n");
   press(KeyG, {}, 'g');
   ASSERT_TRUE(document().needToSave());
   press(KeyS, {KeyCtrl});
   EXPECT_FALSE(document().needToSave());
   EXPECT_EQ(editor->getMessages().saveMessage, "Saved keys.level");
   EXPECT_EQ(editor->getMessages().saveMessageColor, Colors::green);
   std::ifstream in(dir.file("keys.level"));
   std::stringstream text;
   text << in.rdbuf();
   EXPECT_EQ(text.str(), document().levelText());
   // Ctrl+S is not S: no scrolling started.
   EXPECT_FALSE(editor->getHeldKeys().scrollDown);

   // The message ages with the screen's idle.
   editor->idle(3999);
   EXPECT_TRUE(editor->getMessages().showsSaveMessage());
   editor->idle(1);
   EXPECT_FALSE(editor->getMessages().showsSaveMessage());

   // Ctrl+Shift+L reloads from the file.
   press(KeyG, {}, 'g');
   press(KeyL, {KeyCtrl, KeyShift});
   EXPECT_EQ(document().getObjects().size(), 2u);
   EXPECT_EQ(editor->getMessages().saveMessage, "Reloaded keys.level");
}

TEST_F(EditorKeysTest, ALevelWithProblemsAsksBeforeItIsTested)
{
   open("Spawn 0 1 1\n", "NexusGameType 10 1 45 5000\nTeam Red 1 0 0\n");  // no Nexus
   editor->testLevel();
   auto *question = dynamic_cast<YesNoUserInterface *>(UserInterface::current);
   ASSERT_NE(question, nullptr);
   EXPECT_EQ(question->getTitle(), "LEVEL HAS PROBLEMS");
   EXPECT_EQ(question->getMessage(1), "ERROR: Nexus game must have a Nexus.");
   EXPECT_EQ(question->getInstructions(), "Press [Y] to start, [ESC] to cancel");
   question->onKeyDown(KeyEscape, 0);
   EXPECT_EQ(UserInterface::current, editor);
   EXPECT_FALSE(editor->isTesting());

   // Y tries to start: this screen set cannot host, so the editor stays with the reason, and
   // editor.tmp is gone again.
   editor->testLevel();
   UserInterface::current->onKeyDown(KeyY, 'y');
   EXPECT_EQ(UserInterface::current, editor);
   EXPECT_FALSE(editor->isTesting());
   EXPECT_EQ(editor->getMessages().saveMessage, "Could not start the test game: this program cannot host games");
   EXPECT_EQ(editor->getMessages().saveMessageColor, Colors::red);
   EXPECT_NE(access(dir.file("editor.tmp").c_str(), F_OK), 0);
   EXPECT_FALSE(document().needToSave());
}

TEST_F(EditorKeysTest, TheEditorsScreensOpenOverIt)
{
   open("Spawn 0 1 1\n");
   UIManager &manager = screens->getUIManager();
   struct Case {
      InputCode key;
      ScreenId screen;
   } cases[] = {
      {KeyEscape, ScreenId::EditorMenuScreen},
      {KeyF3, ScreenId::GameParamScreen},
      {KeyF2, ScreenId::TeamDefScreen},
      {UserInterface::getInputCode(&client.settings, BoundAction::Help), ScreenId::EditorInstructionsScreen},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(getInputCodeName(c.key));
      press(c.key);
      ASSERT_NE(UserInterface::current, nullptr);
      EXPECT_EQ(UserInterface::current->getScreenId(), c.screen);
      EXPECT_TRUE(manager.isOnBackStack(ScreenId::EditorScreen));
      manager.returnToScreen(editor);
      ASSERT_EQ(UserInterface::current, editor);
   }
}

TEST_F(EditorKeysTest, TheEditorMenusTestLevelAndSaveAreTheEditors)
{
   open("Spawn 0 1 1\n");
   press(KeyG, {}, 'g');
   press(KeyEscape);
   auto *menu = dynamic_cast<MenuUserInterface *>(UserInterface::current);
   ASSERT_NE(menu, nullptr);
   // SAVE LEVEL: the editor's own save, with its message.
   bool found = false;
   for(S32 i = 0; i < menu->getMenuItemCount(); i++)
      if(menu->getMenuItem(i)->getDisplayText() == "SAVE LEVEL") {
         menu->getMenuItem(i)->activateByShortcut();
         found = true;
      }
   ASSERT_TRUE(found);
   EXPECT_FALSE(document().needToSave());
   EXPECT_EQ(editor->getMessages().saveMessage, "Saved keys.level");
}
