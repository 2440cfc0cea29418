// A text item's size in the editor, through the real document and mouse on a real level file: the
// line is the text's size handle, so the size is fitted to the line when the item comes from the
// dock, when a vertex of its line is dragged and when its text is edited, and kept through every
// other change (moves, copies, pastes, transforms, undo, copying a level generator's results in).
// The level's text item has a line much shorter than its size would fit (as a hand-written level
// may have), so a refit shows at once.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "core/StrokeFont.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMouse.h"
#include "objects/items/TextItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace Orv;
using namespace TestSupport;

namespace {

const char *const Level = "GameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                          "TextItem 0 -16 -8.5 -13 -8.5 30 \"BLUE BASTION\"\nSpawn 0 -16 -4\n";

/// What fitting gives for the item's line and text.
F32 fittedSize(const TextItem *item)
{
   F32 width = StrokeFont::getStringWidth(120, item->getText()) * 0.008333334f;
   F32 size = item->getVert(0).distanceTo(item->getVert(1)) / width;
   return size < TextItem::MinTextSize ? TextItem::MinTextSize : size > TextItem::MaxTextSize ? TextItem::MaxTextSize : size;
}

class TextItemSizeTest : public ::testing::Test {
protected:
   TextItemSizeTest() { client.settings.getFolderManager()->levelDir = dir.path(); }

   /// The level at a scale that shows the item's line at canvas (180, 258) - (371.25, 258).
   void open(const std::string &text = Level)
   {
      std::ofstream(dir.file("t.level"), std::ios::binary) << text;
      document.setLevelFileName("t");
      ASSERT_TRUE(document.loadLevel(800));
      mouse.reset();
      document.scale = 0.25f;
      document.offset = Point(1200, 800);
   }
   /// The mouse through the points, the left button held from the first to the last.
   void drag(const std::vector<Point> &path)
   {
      for(size_t i = 0; i < path.size(); i++) {
         screen.setCanvasMousePos(S32(path[i].x), S32(path[i].y), 0);
         mouse.mouseMoveHandled = false;
         mouse.onMouseMoved();
         if(i == 0) {
            keys.setKeyDown(MouseLeft, true);
            mouse.onKeyDown(MouseLeft);
         }
      }
      keys.setKeyDown(MouseLeft, false);
      mouse.onKeyUp(MouseLeft);
   }
   std::vector<TextItem *> textItems()
   {
      std::vector<TextItem *> found;
      for(EditorObject *object : document.getObjects())
         if(TextItem *item = dynamic_cast<TextItem *>(object))
            found.push_back(item);
      return found;
   }
   /// The size word (the seventh) of every TextItem line a save would write.
   std::vector<std::string> savedSizes()
   {
      std::vector<std::string> sizes;
      std::istringstream lines(document.levelText());
      for(std::string line; std::getline(lines, line);) {
         std::istringstream words(line);
         std::vector<std::string> w;
         for(std::string word; words >> word;)
            w.push_back(word);
         if(w.size() >= 7 && w[0] == "TextItem")
            sizes.push_back(w[6]);
      }
      return sizes;
   }

   TempDir dir;
   TestClient client{"Editor"};
   KeyState keys;
   ScreenInfo screen;
   EditorDocument document{client.game.get()};
   EditorMouse mouse{document, keys, screen};
};

}  // namespace

TEST_F(TextItemSizeTest, MovingCopyingAndTransformingKeepTheSize)
{
   const Point middle(220, 258);  // on the item's line, within its text
   struct Case {
      const char *name;
      std::function<void()> change;
      size_t items;
   };
   const Case cases[] = {
      {"dragged whole", [&] { drag({middle, Point(300, 270), Point(310, 290)}); }, 1},
      {"pressed once to select it, then dragged whole",
       [&] {
          drag({middle, middle});
          drag({middle, Point(240, 300)});
       },
       1},
      {"Ctrl-dragged copy",
       [&] {
          document.selectAll();
          keys.setKeyDown(KeyCtrl, true);
          drag({middle, Point(300, 330), Point(320, 360)});
          keys.setKeyDown(KeyCtrl, false);
       },
       2},
      {"copied and pasted",
       [&] {
          document.selectAll();
          document.copySelection();
          document.pasteSelection(Point(500, 500));
       },
       2},
      {"rotated",
       [&] {
          document.selectAll();
          document.rotateSelection(90);
       },
       1},
      {"mirrored in x",
       [&] {
          document.selectAll();
          document.flipHorizontal();
       },
       1},
      {"mirrored in y",
       [&] {
          document.selectAll();
          document.flipVertical();
       },
       1},
      {"scaled",
       [&] {
          document.selectAll();
          document.scaleSelection(2);
       },
       1},
      {"moved, then the move undone and redone",
       [&] {
          drag({middle, Point(300, 300)});
          document.undo();
          document.redo();
       },
       1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      open();
      const Point before = textItems().at(0)->getVert(0);
      const Rect extentBefore = textItems().at(0)->getExtent();
      c.change();
      std::vector<TextItem *> items = textItems();
      ASSERT_EQ(items.size(), c.items);
      EXPECT_NE(items.back()->getVert(0), before) << "the change did not reach the item";
      for(TextItem *item : items)
         EXPECT_EQ(item->getSize(), 30);
      EXPECT_EQ(savedSizes(), std::vector<std::string>(c.items, "30"));
      EXPECT_TRUE(document.needToSave());
      // The box the database holds follows the points at the same size (its corner keeps its
      // place against the start point when the line keeps its direction).
      TextItem *moved = items.back();
      if(moved->getVert(1).y == moved->getVert(0).y && moved->getVert(1).x > moved->getVert(0).x) {
         EXPECT_NEAR(moved->getExtent().min.x - moved->getVert(0).x, extentBefore.min.x - before.x, 0.01);
         EXPECT_NEAR(moved->getExtent().max.y - moved->getVert(0).y, extentBefore.max.y - before.y, 0.01);
      }
      else
         EXPECT_TRUE(moved->getExtent().contains(moved->getVert(0)));
   }
}

TEST_F(TextItemSizeTest, CopyingAGeneratorsTextInKeepsItsSize)
{
   std::ofstream(dir.file("banner.levelgen"), std::ios::binary)
      << "levelgen:addLevelLine(\"TextItem -1 0.6 -0.8 6 -0.8 30 LABYRINTH\")\n";
   client.settings.getFolderManager()->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
   open(std::string(Level) + "Script banner\n");
   document.runLevelGenScript();
   ASSERT_EQ(document.getScriptResults()->getEditorObjectCount(), 1);
   document.copyScriptItemsToLevel();
   std::vector<TextItem *> items = textItems();
   ASSERT_EQ(items.size(), 2u);
   EXPECT_EQ(items[1]->getText(), "LABYRINTH");
   EXPECT_EQ(items[1]->getSize(), 30);
   EXPECT_EQ(savedSizes(), (std::vector<std::string>{"30", "30"}));
}

TEST_F(TextItemSizeTest, TheDockAVertexDragAndEditingTheTextFitTheSize)
{
   struct Case {
      const char *name;
      std::function<TextItem *()> change;
   };
   const Case cases[] = {
      {"a vertex of the line dragged",
       [&] {
          drag({Point(371, 258), Point(420, 258), Point(500, 258)});
          return textItems().at(0);
       }},
      {"the line's end dragged after scaling left it far past the text",
       [&] {
          textItems().at(0)->setSelected(true);
          document.scaleSelection(3);
          document.unselectAll();
          Point end = document.levelToCanvas(textItems().at(0)->getVert(1));
          drag({end, end + Point(-30, 0), end + Point(-60, 0)});
          return textItems().at(0);
       }},
      {"the text edited",
       [&] {
          document.selectAll();
          EditorAttributeList items;
          EditorObject *edited = document.editSelectionAttributes(items);
          EXPECT_NE(edited, nullptr);
          items.at(0).text = "BASTION";
          edited->doneEditingAttrs(items);
          document.applyAttributesToSelection(edited, items);
          return textItems().at(0);
       }},
      {"placed from the dock",
       [&] {
          drag({Point(760, 245), Point(500, 400), Point(450, 420)});
          return textItems().at(1);
       }},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      open();
      TextItem *item = c.change();
      ASSERT_NE(item, nullptr);
      EXPECT_NEAR(item->getSize(), fittedSize(item), 0.001);
      EXPECT_GT(std::abs(item->getSize() - 30), 0.5) << "the line was not the size handle";
      // What is saved reads back as the same item.
      std::vector<std::string> sizes = savedSizes();
      EXPECT_EQ(sizes.back(), floatToString(item->getSize(), 3));
   }
}
