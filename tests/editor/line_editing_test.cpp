// The editor's line commands on real level objects: width steps (the next multiple up or down,
// the objects' own limits, repeated steps undone at once), splitting a line or wall at a selected
// or dragged inner vertex, and joining selected lines of one kind whose ends touch.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/LineEditing.h"
#include "objects/items/LineItem.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

typedef std::vector<Point> Verts;

/// A point of the level lines below in level units (grid size 5).
Point at(F32 x, F32 y)
{
   // Turns the grid coordinates of the level text into the units getVert() returns, so at(20, 5)
   // is Point(100, 25). The factor must stay equal to the GridSize that open() writes.
   return Point(x * 5, y * 5);
}

class LineEditingTest : public ::testing::Test {
protected:
   LineEditingTest() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      document = std::make_unique<EditorDocument>(client.game.get());
   }
   ~LineEditingTest() override { document.reset(); }

   /// Loads the objects' lines (grid size 5, the smallest) and selects every object.
   void open(const std::string &objects)
   {
      // The stream is a temporary, so the file is closed and complete when this statement ends,
      // before loadLevel() reads it. Repeated calls in one test overwrite the same file.
      std::ofstream(dir.file("lines.level"), std::ios::binary) << "GameType 10 8\nGridSize 5\nTeam Red 1 0 0\n"
                                                               << objects;
      document->setLevelFileName("lines");
      ASSERT_TRUE(document->loadLevel(800));
      document->selectAll();
   }
   // Null when the object is not a LineItem; at() throws on an index past the end. Walls pass the
   // cast too, which the width checks on BarrierMaker levels rely on.
   LineItem *line(size_t i) { return dynamic_cast<LineItem *>(document->getObjects().at(i)); }
   static Verts vertsOf(const EditorObject *object)
   {
      Verts verts;
      for(S32 i = 0; i < object->getVertCount(); i++)
         verts.push_back(object->getVert(i));
      return verts;
   }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
};

}  // namespace

TEST(LineWidthStep, NextMultipleUpOrDown)
{
   struct Case {
      S32 width, step, expected;
   };
   // A width between multiples goes to the nearest one in the step's direction (7 by 5 gives 10,
   // 12 by -5 gives 10); one already on a multiple moves a whole step, 10 to 15. A step of 0
   // changes nothing. No object's limits apply here, so 1 by -5 reaches 0.
   const Case cases[] = {{7, 5, 10},  {10, 5, 15}, {7, 1, 8}, {10, -5, 5}, {12, -5, 10},
                         {10, -1, 9}, {1, -5, 0},  {0, 5, 5}, {10, 0, 10}};
   for(const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.step));
      EXPECT_EQ(LineEditing::steppedWidth(c.width, c.step), c.expected);
   }
}

TEST_F(LineEditingTest, RepeatedWidthStepsAreOneUndoStep)
{
   open("LineItem 0 7 0 0 10 0\n");
   for(S32 expected : {10, 15, 20, 25, 30}) {
      EXPECT_TRUE(LineEditing::changeLineWidth(*document, 5));
      EXPECT_EQ(line(0)->getWidth(), expected);
   }
   EXPECT_TRUE(document->needToSave());
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(line(0)->getWidth(), 7);
   EXPECT_FALSE(document->needToSave());
   EXPECT_FALSE(document->undo());

   // Another undo step between width steps parts them.
   document->selectAll();
   LineEditing::changeLineWidth(*document, 5);
   // Turning by 0 degrees leaves the width alone but still records an undo step, so the next width
   // step cannot merge with the one before. The undo below therefore goes from 15 to 10, not to 7.
   document->rotateSelection(0);
   LineEditing::changeLineWidth(*document, 5);
   EXPECT_EQ(line(0)->getWidth(), 15);
   ASSERT_TRUE(document->undo());
   EXPECT_EQ(line(0)->getWidth(), 10);
}

TEST_F(LineEditingTest, WidthStepsDownAndWithinTheLimits)
{
   struct Case {
      const char *level;
      S32 step, expected;
   };
   // Walls stay within 1 to 2500 and lines at or below 255: 2500 by 5 would give 2505 and 1 by -5
   // would give 0, so both keep their width.
   const Case cases[] = {
      {"BarrierMaker 10 0 0 10 0\n", -5, 5},     {"BarrierMaker 10 0 0 10 0\n", -1, 9},
      {"BarrierMaker 2500 0 0 10 0\n", 5, 2500}, {"BarrierMaker 1 0 0 10 0\n", -5, 1},
      {"LineItem 0 255 0 0 10 0\n", 5, 255},     {"LineItem 0 254 0 0 10 0\n", 1, 255},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.level) + " by " + std::to_string(c.step));
      open(c.level);
      // True is expected even where a limit leaves the width as it was, so the result does not
      // tell whether the width changed.
      EXPECT_TRUE(LineEditing::changeLineWidth(*document, c.step));
      EXPECT_EQ(line(0)->getWidth(), c.expected);
   }

   // Nothing selected: nothing changes and there is nothing to undo.
   open("BarrierMaker 10 0 0 10 0\nSpawn 0 1 1\n");
   document->unselectAll();
   EXPECT_FALSE(LineEditing::changeLineWidth(*document, 5));
   ASSERT_NE(line(1), nullptr);  // walls are drawn last
   EXPECT_EQ(line(1)->getWidth(), 10);
   EXPECT_FALSE(document->needToSave());
   EXPECT_FALSE(document->undo());
}

TEST_F(LineEditingTest, SplittingAtAnInnerVertexGivesTwoLinesSharingIt)
{
   for(const char *level : {"LineItem 0 3 0 0 10 0 20 5 30 0\n", "BarrierMaker 40 0 0 10 0 20 5 30 0\n"}) {
      SCOPED_TRACE(level);
      open(level);
      document->unselectAll();
      // Vertex 2 of 0 to 3 is the point (20, 5). The first object keeps vertices 0 to 2 and the
      // second gets 2 and 3, so four vertices become five.
      document->getObjects()[0]->selectVert(2);
      ASSERT_TRUE(LineEditing::splitSelectedLine(*document));

      ASSERT_EQ(document->getObjects().size(), 2u);
      EditorObject *a = document->getObjects()[0];
      EditorObject *b = document->getObjects()[1];
      EXPECT_EQ(a->getObjectTypeNumber(), b->getObjectTypeNumber());
      EXPECT_NE(a->getSerialId(), b->getSerialId());
      EXPECT_EQ(vertsOf(a), (Verts{at(0, 0), at(10, 0), at(20, 5)}));
      EXPECT_EQ(vertsOf(b), (Verts{at(20, 5), at(30, 0)}));
      EXPECT_EQ(line(1)->getWidth(), line(0)->getWidth());
      EXPECT_EQ(document->countSelectedItems(), 0);
      EXPECT_TRUE(document->needToSave());

      ASSERT_TRUE(document->undo());
      ASSERT_EQ(document->getObjects().size(), 1u);
      EXPECT_EQ(document->getObjects()[0]->getVertCount(), 4);
   }

   // An end vertex does not split; an inner vertex being dragged does.
   open("LineItem 0 3 0 0 10 0 20 5 30 0\n");
   document->unselectAll();
   document->getObjects()[0]->selectVert(3);
   EXPECT_FALSE(LineEditing::splitSelectedLine(*document));
   EXPECT_FALSE(document->needToSave());
   document->unselectAll();
   document->getObjects()[0]->setSelected(true);
   // The object is selected as a whole with no single vertex picked, so the split point comes from
   // dragItem and dragVertex. Splitting at vertex 1 of four leaves two vertices in the first line
   // and three in the second.
   document->dragItem = document->getObjects()[0];
   document->dragVertex = 1;
   ASSERT_TRUE(LineEditing::splitSelectedLine(*document));
   ASSERT_EQ(document->getObjects().size(), 2u);
   EXPECT_EQ(document->getObjects()[0]->getVertCount(), 2);
   EXPECT_EQ(document->getObjects()[1]->getVertCount(), 3);
}

TEST_F(LineEditingTest, TouchingLinesOfOneKindJoin)
{
   struct Case {
      const char *name;
      const char *level;
      Verts joined;  ///< empty: no join
   };
   // The first object keeps its direction: when its first vertex touches, the other's points go
   // ahead of it, reversed if needed. Ends may lie slightly apart: 0.001 grid units is 0.005 level
   // units and joins, 0.003 is 0.015 and does not. The last case would have 17 + 17 - 1 = 33
   // vertices.
   const Case cases[] = {
      {"first to first",
       "BarrierMaker 40 10 0 0 0\nBarrierMaker 40 10 0 20 0 20 10\n",
       {at(20, 10), at(20, 0), at(10, 0), at(0, 0)}},
      {"first to last", "BarrierMaker 40 10 0 0 0\nBarrierMaker 40 20 0 10 0.001\n", {at(20, 0), at(10, 0), at(0, 0)}},
      {"last to first", "BarrierMaker 40 0 0 10 0\nBarrierMaker 40 10 0 20 0\n", {at(0, 0), at(10, 0), at(20, 0)}},
      {"last to last", "BarrierMaker 40 0 0 10 0\nBarrierMaker 40 20 0 10 0\n", {at(0, 0), at(10, 0), at(20, 0)}},
      {"a line grown to touch one it passed",
       "LineItem 0 3 0 0 10 0\nLineItem 0 3 20 0 30 0\nLineItem 0 3 10 0 20 0\n",
       {at(0, 0), at(10, 0), at(20, 0), at(30, 0)}},
      {"ends 0.015 apart", "BarrierMaker 40 0 0 10 0\nBarrierMaker 40 10.003 0 20 0\n", {}},
      {"a wall and a line", "BarrierMaker 40 0 0 10 0\nLineItem 0 3 10 0 20 0\n", {}},
      {"more than 32 vertices",
       "LineItem 0 3 0 0 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0 10 0 11 0 12 0 13 0 14 0 15 0 16 0\n"
       "LineItem 0 3 16 0 17 0 18 0 19 0 20 0 21 0 22 0 23 0 24 0 25 0 26 0 27 0 28 0 29 0 30 0 31 0 32 1\n",
       {}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      open(c.level);
      size_t before = document->getObjects().size();
      // In the three-line case the first line touches the second only after taking in the third,
      // so lines already passed over must be tried again once it has grown.
      bool joined = LineEditing::joinSelectedLines(*document);
      EXPECT_EQ(joined, !c.joined.empty());
      if(c.joined.empty()) {
         EXPECT_EQ(document->getObjects().size(), before);
         EXPECT_FALSE(document->needToSave());
         EXPECT_FALSE(document->undo());
         continue;
      }
      ASSERT_EQ(document->getObjects().size(), 1u);
      EditorObject *line = document->getObjects()[0];
      Verts verts = vertsOf(line);
      ASSERT_EQ(verts.size(), c.joined.size());
      // The tolerance lets the joint be either of two ends that lie 0.005 apart.
      for(size_t i = 0; i < verts.size(); i++)
         EXPECT_LT(verts[i].distanceTo(c.joined[i]), 0.01f) << i;
      EXPECT_TRUE(line->isSelected());
      EXPECT_TRUE(document->needToSave());

      ASSERT_TRUE(document->undo());
      EXPECT_EQ(document->getObjects().size(), before);
      EXPECT_FALSE(document->undo());
   }

   // Unselected lines do not join.
   open("BarrierMaker 40 0 0 10 0\nBarrierMaker 40 10 0 20 0\n");
   // open() selected everything, so this leaves a single wall selected although its end still
   // touches the other.
   document->getObjects()[1]->setSelected(false);
   EXPECT_FALSE(LineEditing::joinSelectedLines(*document));
   EXPECT_EQ(document->getObjects().size(), 2u);
}
