// What the object bases draw and play through the installed presentation: the item's square, the
// collision sound of moving objects, a client's wall-bounce sound and sparks, and the editor's
// vertex markers with the editor's snapping state.
#include "GameTestObjects.h"
#include "core/EditorScreenState.h"
#include "core/fakes/RecordingPresentation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;

namespace {

int countStartingWith(const std::vector<std::string> &calls, const std::string &prefix)
{
   return int(
      std::count_if(calls.begin(), calls.end(), [&](const std::string &call) { return call.rfind(prefix, 0) == 0; }));
}

class SnappingEditor : public EditorScreenState {
public:
   bool snapsToWallEdges() const override { return true; }
};

}  // namespace

TEST(ObjectPresentation, NothingIsInstalledByDefault)
{
   // The silent base answers without a client: no sound object, the standard line width.
   ObjectPresentation *base = getObjectPresentation();
   EXPECT_EQ(base->playEffect(SoundProfile::Boop, 1.0f).getPointer(), nullptr);
   EXPECT_EQ(base->getDefaultLineWidth(), 2);
   {
      RecordingPresentation recording;
      EXPECT_EQ(getObjectPresentation(), &recording);
   }
   EXPECT_EQ(getObjectPresentation(), base);
   EXPECT_FALSE(getEditorScreenState()->snapsToWallEdges());
}

TEST(ObjectPresentation, ItemDrawsACyanSquare)
{
   RecordingPresentation recording;
   FixtureItem item;
   item.setPos(Point(3, 4));
   item.render(1);
   item.render(0);  // other layers draw nothing
   EXPECT_EQ(recording.calls, (std::vector<std::string>{"color 0 1 1 1", "square 3 4 10 filled"}));
}

TEST(ObjectPresentation, CollisionSoundAboveAQuarter)
{
   RecordingPresentation recording;
   FixtureMover mover(Point(7, 8));
   mover.playCollisionSound(MoveObject::ActualState, nullptr, 0.25f);
   EXPECT_TRUE(recording.calls.empty());
   mover.playCollisionSound(MoveObject::ActualState, nullptr, 0.3f);
   EXPECT_EQ(recording.calls, (std::vector<std::string>{"sound 24 at 7 8"}));
}

TEST(ObjectPresentation, OnlyAClientsHardWallBounceSoundsAndSparks)
{
   struct Case {
      const char *name;
      bool ghost;
      F32 speed;  // towards the wall
      bool effects;
   } cases[] = {
      {"server", false, 1000, false},
      {"client, soft", true, 70, false},  // 0.7 x 70 x 0.01 = 0.49
      {"client, hard", true, 1000, true},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      RecordingPresentation recording;
      FixtureMover mover(Point(0, 0));
      if(c.ghost)
         mover.markAsGhost();
      mover.getState(MoveObject::ActualState).vel = Point(c.speed, 0);
      mover.bounceOffWall(MoveObject::ActualState, Point(10, 0));
      EXPECT_FLOAT_EQ(mover.getActualVel().x, -0.7f * c.speed);
      if(!c.effects) {
         EXPECT_TRUE(recording.calls.empty());
         continue;
      }
      ASSERT_FALSE(recording.calls.empty());
      EXPECT_EQ(recording.calls[0], "sound 23 gain 1 at 10 0");  // e = 7: the gain is capped
      // 4 sqrt(7) = 10.6: eleven rounds of two coin tosses; the sparks start at the contact.
      int sparks = countStartingWith(recording.calls, "particle at 10 0");
      EXPECT_EQ(sparks, int(recording.calls.size()) - 1);
      EXPECT_LE(sparks, 22);
   }
}

// Whatever speed a peer sent, a bounce throws at most 40 rounds of sparks (two coin tosses each):
// 1e13 units a second once took seven seconds a bounce, and past 3e19 the round counter overflowed.
TEST(ObjectPresentation, TheFastestBounceThrowsABoundedNumberOfSparks)
{
   for(F32 speed : {2.0e4f, 1.0e13f, 6.0e16f, 3.0e20f}) {
      SCOPED_TRACE(speed);
      RecordingPresentation recording;
      FixtureMover mover(Point(0, 0));
      mover.markAsGhost();
      mover.getState(MoveObject::ActualState).vel = Point(speed, 0);
      mover.bounceOffWall(MoveObject::ActualState, Point(10, 0));
      ASSERT_FALSE(recording.calls.empty());
      EXPECT_EQ(recording.calls[0], "sound 23 gain 1 at 10 0");
      EXPECT_LE(countStartingWith(recording.calls, "particle at 10 0"), 80);
   }
}

TEST(ObjectPresentation, EditorVertexMarkers)
{
   RecordingPresentation recording;
   FixtureWall *wall = FixtureWall::makeBox(Point(0, 0), Point(10, 10));

   wall->renderLinePolyVertices(1);
   EXPECT_EQ(recording.calls, (std::vector<std::string>{"tiny 0 0", "tiny 10 0", "tiny 10 10", "tiny 0 10"}));

   recording.calls.clear();
   SnappingEditor editor;
   setEditorScreenState(&editor);
   wall->renderLinePolyVertices(1);
   setEditorScreenState(nullptr);
   EXPECT_EQ(recording.calls[0], "tiny 0 0 snapping");

   recording.calls.clear();
   wall->selectVert(2);
   wall->setLitUp(true);
   wall->setHighlightedVert(1);
   wall->renderLinePolyVertices(1);
   EXPECT_EQ(
      recording.calls,
      (std::vector<std::string>{"vertex 3 0 0 #0", "vertex 1 10 0 #1", "vertex 2 10 10 #2", "vertex 3 0 10 #3"}));
   delete wall;
}
