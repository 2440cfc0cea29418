#include "editor/UndoRing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Orv;

namespace {
// A level reduced to what the ring must keep apart: each edit makes a version never seen before.
struct Level {
   int version;
};
typedef UndoRing<Level> Ring;

// The editor's side of the ring: the level being edited and the operations the keys run.
struct Editor {
   Ring ring;
   std::shared_ptr<Level> level = std::make_shared<Level>(Level{0});
   int nextVersion = 1;

   Editor() { ring.loaded(); }
   std::shared_ptr<Level> copy() const { return std::make_shared<Level>(*level); }
   void edit()
   {
      ring.push(copy());
      level = std::make_shared<Level>(Level{nextVersion++});
   }
   bool undo()
   {
      std::shared_ptr<Level> s = ring.undo([this] { return copy(); });
      if(s)
         level = s;
      return s != nullptr;
   }
   bool redo()
   {
      std::shared_ptr<Level> s = ring.redo();
      if(s)
         level = s;
      return s != nullptr;
   }
   void dragThatMovedNothing()
   {
      ring.push(copy());
      ring.takeBackPush();
   }
   std::string star() const { return ring.needToSave() ? "*" : ""; }
};

// What undo promises, without counters: a line of versions, the one shown, and the version in the
// file. The first undo after a change stores the present state, which on a full ring pushes the
// oldest state out.
struct Model {
   std::vector<int> states{0};
   size_t shown = 0;
   bool presentStored = false;
   int savedVersion = 0;
   int nextVersion = 1;

   void edit()
   {
      states.resize(shown + 1);
      states.push_back(nextVersion++);
      shown++;
      presentStored = false;
      if(states.size() > 127) {
         states.erase(states.begin());
         shown--;
      }
   }
   bool undo()
   {
      if(shown == 0)
         return false;
      if(!presentStored && shown + 1 == states.size()) {
         presentStored = true;
         if(states.size() == 127) {
            states.erase(states.begin());
            shown--;
         }
      }
      shown--;
      return true;
   }
   bool redo()
   {
      if(shown + 1 == states.size())
         return false;
      shown++;
      return true;
   }
   void save() { savedVersion = states[shown]; }
   std::string star() const { return states[shown] == savedVersion ? "" : "*"; }
};
}  // namespace

TEST(UndoRing, AfterLoadingThereIsNothingToUndoOrRedo)
{
   Editor e;
   EXPECT_FALSE(e.undo());
   EXPECT_FALSE(e.redo());
   EXPECT_EQ("", e.star());
   EXPECT_EQ(0, e.level->version);
}

TEST(UndoRing, OneChangeUndoneAndRedone)
{
   Editor e;
   e.edit();
   EXPECT_EQ("*", e.star());
   ASSERT_TRUE(e.undo());
   EXPECT_EQ(0, e.level->version);
   EXPECT_FALSE(e.ring.needToSave());
   EXPECT_FALSE(e.undo()) << "a second undo has nothing older";
   ASSERT_TRUE(e.redo());
   EXPECT_EQ(1, e.level->version);
   EXPECT_TRUE(e.ring.needToSave());
   EXPECT_FALSE(e.redo()) << "a second redo has nothing newer";
}

TEST(UndoRing, AfterTwoHundredChangesUndoWorks125Times)
{
   Editor e;
   for(int i = 0; i < 200; i++)
      e.edit();
   int undos = 0;
   while(e.undo())
      undos++;
   EXPECT_EQ(125, undos);
   EXPECT_EQ(200 - 125, e.level->version);
   // Every state undo passed is there again on the way back.
   for(int v = 200 - 124; v <= 200; v++) {
      ASSERT_TRUE(e.redo());
      EXPECT_EQ(v, e.level->version);
   }
   EXPECT_FALSE(e.redo());
}

TEST(UndoRing, SavedMarkerSurvivesAFullRing)
{
   // More than 127 edits, save, edit, undo: the level equals its file again.
   Editor e;
   for(int i = 0; i < 150; i++)
      e.edit();
   e.ring.markSaved();
   e.edit();
   ASSERT_TRUE(e.undo());
   EXPECT_EQ(150, e.level->version);
   EXPECT_EQ("", e.star());
   // Two undos further the level holds no longer the file's state: quitting must ask.
   ASSERT_TRUE(e.undo());
   ASSERT_TRUE(e.undo());
   EXPECT_EQ("*", e.star());
   ASSERT_TRUE(e.redo());
   ASSERT_TRUE(e.redo());
   EXPECT_EQ("", e.star());
}

TEST(UndoRing, SavedStateOutOfReachIsForgotten)
{
   Editor e;
   e.ring.markSaved();
   for(int i = 0; i < 300; i++)
      e.edit();
   EXPECT_EQ(-1, e.ring.getSavedSnapshotIndex());
   while(e.undo())
      EXPECT_EQ("*", e.star());
}

TEST(UndoRing, ChangeAfterUndoDropsASavedRedoState)
{
   Editor e;
   e.edit();
   e.edit();
   e.ring.markSaved();
   ASSERT_TRUE(e.undo());
   EXPECT_EQ("*", e.star());
   e.edit();
   EXPECT_EQ("*", e.star()) << "the saved state was on the redo side the change threw away";
   EXPECT_FALSE(e.redo());
   while(e.undo())
      EXPECT_EQ("*", e.star());
}

TEST(UndoRing, DragThatMovedNothingLeavesTheCountersAsTheyWere)
{
   struct Case {
      const char *name;
      int editsBefore;
      int undosBefore;
   };
   const Case cases[] = {
      {"after loading", 0, 0},    {"after one change", 1, 0},       {"after an undo", 3, 1},
      {"on a full ring", 127, 0}, {"full ring after undo", 140, 2},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      Editor e;
      for(int i = 0; i < c.editsBefore; i++)
         e.edit();
      e.ring.markSaved();
      for(int i = 0; i < c.undosBefore; i++)
         e.undo();
      const int first = e.ring.getFirstSnapshotIndex(), last = e.ring.getLastSnapshotIndex(),
                redo = e.ring.getLastRedoIndex(), saved = e.ring.getSavedSnapshotIndex();
      const std::string star = e.star();
      e.dragThatMovedNothing();
      EXPECT_EQ(first, e.ring.getFirstSnapshotIndex());
      EXPECT_EQ(last, e.ring.getLastSnapshotIndex());
      EXPECT_EQ(redo, e.ring.getLastRedoIndex());
      EXPECT_EQ(saved, e.ring.getSavedSnapshotIndex());
      EXPECT_EQ(star, e.star());
      e.ring.takeBackPush();  // a second take-back has nothing to take
      EXPECT_EQ(last, e.ring.getLastSnapshotIndex());
   }
}

TEST(UndoRing, ClearedLevelEqualsNoFile)
{
   Editor e;
   e.edit();
   e.ring.clear();
   EXPECT_FALSE(e.ring.needToSave());
   EXPECT_FALSE(e.undo());
   e.edit();
   ASSERT_TRUE(e.undo());
   EXPECT_EQ("*", e.star()) << "no state of a cleared level was ever written";
}

// Random runs of edit, undo, redo, save and idle drags against the model; the shown level, what
// undo and redo answer and the "*" are compared after every step.
TEST(UndoRing, MatchesTheModelOverRandomRuns)
{
   for(unsigned seed = 1; seed <= 60; seed++) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(seed);
      // Each run leans another way: long edit streaks fill the ring, undo-heavy runs reach its end.
      const int editWeight = 2 + seed % 7, undoWeight = 1 + seed % 5;
      std::discrete_distribution<int> pick({double(editWeight), double(undoWeight), 2.0, 0.5, 0.5});
      Editor e;
      Model m;
      for(int step = 0; step < 1500; step++) {
         const int op = pick(random);
         std::string what;
         switch(op) {
            case 0:
               what = "edit";
               e.edit();
               m.edit();
               break;
            case 1:
               what = "undo";
               ASSERT_EQ(m.undo(), e.undo()) << "step " << step << " undo";
               break;
            case 2:
               what = "redo";
               ASSERT_EQ(m.redo(), e.redo()) << "step " << step << " redo";
               break;
            case 3:
               what = "save";
               e.ring.markSaved();
               m.save();
               break;
            default:
               what = "drag";
               e.dragThatMovedNothing();
               break;
         }
         ASSERT_EQ(m.states[m.shown], e.level->version) << "step " << step << " " << what;
         ASSERT_EQ(m.star(), e.star()) << "step " << step << " " << what;
         ASSERT_EQ(m.shown > 0, e.ring.canUndo()) << "step " << step << " " << what;
      }
   }
}
