// The editor's attribute menu over real level objects: each kind that has attributes gets its
// menu from Enter, the keys change the value, "Save and quit" gives it to the object (and to the
// other selected objects of its kind) as one undo step, and the level text a save writes carries
// it (read back by a fresh editor). Esc applies nothing. The title for one and for several
// objects, and where the box goes near the canvas edge.
#include "EditorStandIn.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RecordingDrawBackend.h"

#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/ObjectTypes.h"
#include "editor/EditorAttributeMenuUI.h"
#include "editor/EditorDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// The members are built in declaration order: the manager takes the client's settings and game,
// and the editor screen takes the manager. The document comes last, in the constructor body, once
// the level folder is set.
struct AttributeWorld {
   TempDir dir;
   TestClient client{"Editor"};
   UIManager manager{&client.settings, client.game.get()};
   EditorStandIn editor{&manager};
   std::unique_ptr<EditorDocument> document;

   AttributeWorld()
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      // A change of the display mode asked for through the manager does nothing here.
      manager.setDisplayModeApplier([] {});
      document = std::make_unique<EditorDocument>(client.game.get());
      // Makes the editor the current screen, so a menu that closes has a screen to go back to, and
      // the tests can compare the current screen with it.
      editor.activate(false);
   }
   // The document goes while the game it was given still lives. The current and previous screen
   // pointers are static and outlive this world, so they are cleared; otherwise the next world
   // would start with pointers to a destroyed editor or menu.
   ~AttributeWorld()
   {
      document.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
   }
   // Goes through a real file because loading takes a file name, not text. The unnamed stream
   // closes at the end of its statement, so the whole text is on disk before loadLevel reads it.
   // The target is a parameter so that a second document can read what the first one wrote.
   void load(const std::string &text, EditorDocument &into)
   {
      std::ofstream(dir.file("t.level"), std::ios::binary) << text;
      into.setLevelFileName("t");
      into.loadLevel(800);
   }
   // Null when another screen is current, for example after the menu has closed.
   EditorAttributeMenuUI *menu() { return dynamic_cast<EditorAttributeMenuUI *>(UserInterface::current); }
   // The current screen is looked up again for the key up, because the key down may change it:
   // after Enter on "Save and quit" the release goes to the editor.
   void press(InputCode code, char ascii = 0)
   {
      UserInterface::current->onKeyDown(code, ascii);
      UserInterface::current->onKeyUp(code);
   }
   /// Down to "Save and quit" and Enter on it.
   void saveAndQuit()
   {
      EditorAttributeMenuUI *m = menu();
      ASSERT_NE(m, nullptr);
      // "Save and quit" is the last item whatever the kind of object, so its index is the count
      // minus one. The assertion above it ends just this helper, not the test that called it.
      m->setSelectedIndex(m->getMenuItemCount() - 1);
      press(KeyEnter);
   }
};

constexpr InputCode KeyRightArrow = KeyRight;

}  // namespace

// A new world for each case starts the undo ring and the save state afresh, so no case depends on
// the one before it.
TEST(AttributeMenu, EveryKindEditsItsAttributeAndTheSavedLevelCarriesIt)
{
   // The before and after texts are what getAttributeString gives for the object, not what the
   // menu shows; the labels are the menu's own.
   struct Case {
      const char *line;
      std::vector<std::string> labels;
      std::vector<std::pair<InputCode, char>> keys;  ///< from the first item
      const char *before;
      const char *after;
   };
   // The values cover the step and the low end. Two presses take a turret from 10 to 12 seconds, a
   // speed goes up by 100 from 1200 to 1300, and zero has a word of its own: "Disabled" for a
   // projector, "None" for an energy item one step below 1 second. The speed zone moves down to
   // its second item, so both values must arrive in one save.
   const std::vector<Case> cases = {
      {"Turret 0 10 10 10",
       {"10% Heal:"},
       {{KeyRightArrow, 0}, {KeyRightArrow, 0}},
       "10% Heal: 10 secs",
       "10% Heal: 12 secs"},
      {"ForceFieldProjector 0 10 10 0", {"10% Heal:"}, {{KeyRightArrow, 0}}, "10% Heal: Disabled", "10% Heal: 1 sec"},
      {"RepairItem 0 6 25", {"Regen Time:"}, {{KeyLeft, 0}}, "Regen: 25 secs", "Regen: 24 secs"},
      {"EnergyItem 0 6 1", {"Regen Time:"}, {{KeyLeft, 0}}, "Regen: 1 sec", "Regen: None"},
      {"Asteroid 3 2.5 Size=2", {"Size:"}, {{KeyRightArrow, 0}}, "Size: 2", "Size: 3"},
      {"FlagSpawn -1 0 0 10", {"Spawn Timer:"}, {{KeyRightArrow, 0}}, "Spawn time: 10 secs", "Spawn time: 11 secs"},
      {"AsteroidSpawn 0 -4 25", {"Spawn Timer:"}, {{KeyLeft, 0}}, "Spawn time: 25 secs", "Spawn time: 24 secs"},
      {"SpeedZone -13 10.5 -3 10.5 1200",
       {"Speed:", "Snapping:"},
       {{KeyRightArrow, 0}, {KeyDown, 0}, {KeyRightArrow, 0}},
       "Speed: 1200; Snap: No",
       "Speed: 1300; Snap: Yes"},
      {"CoreItem 0 40 -16 -4", {"Hit points:"}, {{KeyRightArrow, 0}}, "Health: 40", "Health: 41"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      AttributeWorld w;
      // A core item is loaded under the core game type, the others under the plain one. The single
      // team makes team index 0 valid.
      const std::string header =
         std::string(strstr(c.line, "CoreItem") ? "CoreGameType 10 3\n" : "GameType 10 8\n") + "Team Blue 0 0 1\n";
      w.load(header + c.line + "\n", *w.document);
      ASSERT_EQ(w.document->getObjects().size(), 1u);
      EditorObject *object = w.document->getObjects().front();
      EXPECT_EQ(object->getAttributeString(), c.before);
      // The menu works on the selection, so the object must be selected before openForSelection.
      object->setSelected(true);
      const int undoBefore = w.document->getUndoRing().getLastSnapshotIndex();

      ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
      EditorAttributeMenuUI *menu = w.menu();
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(object->isBeingEdited());
      // One item for each attribute, plus "Save and quit".
      ASSERT_EQ(menu->getMenuItemCount(), S32(c.labels.size()) + 1);
      for(size_t i = 0; i < c.labels.size(); i++)
         EXPECT_EQ(menu->getMenuItem(S32(i))->getDisplayText(), c.labels[i]);
      EXPECT_EQ(menu->getMenuItem(S32(c.labels.size()))->getDisplayText(), "Save and quit");
      EXPECT_EQ(menu->getMenuItem(S32(c.labels.size()))->getHelp(), "Saves and quits");
      for(auto [code, ascii] : c.keys)
         w.press(code, ascii);
      EXPECT_EQ(object->getAttributeString(), c.before) << "nothing is applied before Save and quit";
      w.saveAndQuit();

      EXPECT_EQ(UserInterface::current, &w.editor);
      EXPECT_FALSE(object->isBeingEdited());
      EXPECT_EQ(object->getAttributeString(), c.after);
      EXPECT_TRUE(w.document->needToSave());
      // Exactly one step, also for the speed zone, where two values changed.
      EXPECT_EQ(w.document->getUndoRing().getLastSnapshotIndex(), undoBefore + 1);

      // What a save writes, read by a fresh editor.
      const std::string saved = w.document->levelText();
      // The text is taken before the first document is destroyed, and that document is gone before
      // the second one loads into the same game.
      EditorDocument reread(w.client.game.get());
      w.document.reset();
      w.load(saved, reread);
      ASSERT_EQ(reread.getObjects().size(), 1u);
      EXPECT_EQ(reread.getObjects().front()->getAttributeString(), c.after) << saved;
   }
}

// Unlike the numbers in the test above, typed text reaches the object at once, without waiting for
// "Save and quit".
TEST(AttributeMenu, ATextItemShowsTheTextWhileItIsTyped)
{
   AttributeWorld w;
   w.load("GameType 10 8\nTeam Blue 0 0 1\nTextItem -1 -2 3 2 3 24 HELLO\n", *w.document);
   auto *text = w.document->getObjects().front();
   text->setSelected(true);
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   // For a text item the display text is just the prompt; the typed text is the item's value.
   EXPECT_EQ(w.menu()->getMenuItem(0)->getDisplayText(), "Text: ");
   EXPECT_EQ(w.menu()->getMenuItem(0)->getValue(), "HELLO");
   // The letter is added at the end: HELLO becomes HELLOW.
   w.press(KeyW, 'W');
   EXPECT_NE(w.document->levelText().find("HELLOW"), std::string::npos);
   w.saveAndQuit();
   // The team and both points must come through the edit unchanged; the number before the text is
   // not compared.
   EXPECT_NE(w.document->levelText().find("TextItem -1 -2 3 2 3"), std::string::npos);
   EXPECT_NE(w.document->levelText().find("HELLOW"), std::string::npos);
}

TEST(AttributeMenu, ThreeTurretsShareTheMenuAndTheValues)
{
   AttributeWorld w;
   w.load("GameType 10 8\nTeam Blue 0 0 1\nTurret 0 1 1 10\nTurret 0 5 1 10\nTurret 0 9 1 10\nRepairItem 3 3\n",
          *w.document);
   // Takes in the repair item too, so opening the menu has to narrow the selection itself.
   w.document->selectAll();
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   // The repair item is of another kind: left out.
   EXPECT_EQ(w.document->countSelectedItems(), 3);
   EXPECT_EQ(w.menu()->getTitle(), "Attributes for 3 Turrets");
   // One press in the one menu, 10 to 11 seconds, which the save then gives to all three turrets.
   w.press(KeyRight);
   w.saveAndQuit();
   int turrets = 0;
   for(EditorObject *object : w.document->getObjects())
      if(object->getObjectTypeNumber() == TurretType) {
         turrets++;
         EXPECT_EQ(object->getAttributeString(), "10% Heal: 11 secs");
      }
   // Without the count the checks in the loop would also pass on a level that had lost its
   // turrets.
   EXPECT_EQ(turrets, 3);
   // A single undo must bring back all three turrets. The loop after it asks the document for its
   // objects again, since undo puts a stored copy of the level in place.
   EXPECT_TRUE(w.document->undo());
   for(EditorObject *object : w.document->getObjects())
      if(object->getObjectTypeNumber() == TurretType) {
         EXPECT_EQ(object->getAttributeString(), "10% Heal: 10 secs");
      }

   w.document->unselectAll();
   w.document->getObjects().front()->setSelected(true);
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   // For one object the title has neither a number nor a plural.
   EXPECT_EQ(w.menu()->getTitle(), "Attributes for Turret");
}

TEST(AttributeMenu, EscAppliesNothingAndLeavesNoUndoStep)
{
   AttributeWorld w;
   w.load("GameType 10 8\nTeam Blue 0 0 1\nRepairItem 0 6 25\n", *w.document);
   EditorObject *item = w.document->getObjects().front();
   item->setSelected(true);
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   // The menu now holds 26 seconds while the object still has 25; Esc throws the 26 away.
   w.press(KeyRight);
   w.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, &w.editor);
   EXPECT_FALSE(item->isBeingEdited());
   EXPECT_EQ(item->getAttributeString(), "Regen: 25 secs");
   EXPECT_FALSE(w.document->needToSave());
   // Opening the menu must not leave a step behind either.
   EXPECT_FALSE(w.document->getUndoRing().canUndo());
}

// Neither a spawn nor a wall has a menu. The second half asks with nothing selected, which is
// refused in the same way.
TEST(AttributeMenu, ObjectsWithoutAttributesOpenNothing)
{
   AttributeWorld w;
   w.load("GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 1 1\nBarrierMaker 40 0 0 2 0\n", *w.document);
   w.document->selectAll();
   EXPECT_FALSE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   EXPECT_EQ(UserInterface::current, &w.editor);
   EXPECT_FALSE(w.document->getUndoRing().canUndo());
   w.document->unselectAll();
   EXPECT_FALSE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
}

TEST(AttributeMenu, TheBoxStandsAtTheObjectAndEndsAtTheCanvasEdge)
{
   AttributeWorld w;
   w.load("GameType 10 8\nTeam Blue 0 0 1\nRepairItem 0 0 25\n", *w.document);
   EditorObject *item = w.document->getObjects().front();
   item->setSelected(true);
   RecordingDrawBackend rec;
   const S32 width = gScreenInfo.getGameCanvasWidth();

   // Level origin in the middle of the canvas: the anchor is the item's centre on the canvas.
   w.document->scale = 0.5f;
   // The item lies at level (0, 0), so its place on the canvas is the offset itself, whatever the
   // scale.
   w.document->offset = Point(400, 300);
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   EXPECT_FLOAT_EQ(w.menu()->getAnchorX(), 400);
   EXPECT_FLOAT_EQ(w.menu()->getAnchorY(), 300);
   // Rendering works out the layout, so getLastLayout is read after it.
   w.menu()->render();
   EXPECT_EQ(w.editor.renders, 1) << "the editor is drawn under the menu";
   const auto centred = w.menu()->getLastLayout();
   // The box ends 10 pixels below the anchor, 300 + 10, and is centred on it sideways.
   EXPECT_FLOAT_EQ(centred.bottom, 310);
   EXPECT_FLOAT_EQ((centred.left + centred.right) / 2, 400);
   // Closes the menu so that the next one opens from the editor again.
   w.press(KeyEscape);

   // The item near the right edge: the box ends at the canvas edge, as wide as before.
   w.document->offset = Point(F32(width) - 3, 300);
   // The anchor is now 3 pixels from the right edge, so a centred box would run past it. The box
   // must be moved left, not squeezed.
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&w.manager, *w.document));
   w.menu()->render();
   const auto edge = w.menu()->getLastLayout();
   EXPECT_FLOAT_EQ(edge.right, F32(width));
   EXPECT_FLOAT_EQ(edge.right - edge.left, centred.right - centred.left);
   // Moving the box must not push the start of the help text off the left side.
   EXPECT_GE(edge.helpX, 0);
}
