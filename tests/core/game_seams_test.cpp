// What the object bases draw and play through their game's canvas and sinks: nothing without a
// game or without installed ones, the item's square, the collision sound of moving objects, a
// client's wall-bounce sound and sparks, and the editor's vertex markers with the editor state of
// the object's game; painters registered for a kind of looks draw it on the canvas they are given.
#include "GameTestObjects.h"
#include "core/EditorMarkerDrawing.h"
#include "core/EditorScreenState.h"
#include "core/GameSettings.h"
#include "core/ScriptEvents.h"
#include "support/RecordedGame.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;
using TestSupport::RecordingCanvas;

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

/// A game with its recorders installed, and an object of it.
struct RecordedWorld {
   RecordedGame recording;
   GameSettings settings;
   TestGame game{&settings};
   RecordedWorld() { recording.installOn(&game); }
   template <class T> T *adopt(T *object)
   {
      object->setGame(&game);
      return object;
   }
};

struct Marker {
   Point pos;
   int size = 0;
};

void paintMarker(Canvas &canvas, const Marker &marker)
{
   canvas.drawSquare(marker.pos, F32(marker.size), false);
}

}  // namespace

TEST(GameSeams, NothingIsInstalledByDefault)
{
   // The silent bases answer without a client: no sound object, the standard line width, the
   // canvas of play.
   GameSettings settings;
   TestGame game(&settings);
   EXPECT_EQ(game.getSoundSink()->playEffect(SoundProfile::Boop, 1.0f).getPointer(), nullptr);
   EXPECT_EQ(game.getCanvas()->getDefaultLineWidth(), 2);
   EXPECT_EQ(game.getCanvas()->getWidth(), 800);
   EXPECT_EQ(game.getCanvas()->getHeight(), 600);
   EXPECT_EQ(game.getCanvas(), getSilentCanvas());
   EXPECT_EQ(game.getEditorScreenState(), getEditorScreenState());
   EXPECT_FALSE(game.getEditorScreenState()->snapsToWallEdges());
   EXPECT_EQ(game.getScriptEvents(), getScriptEvents());

   // Installed and taken off again.
   RecordedGame recording;
   recording.installOn(&game);
   EXPECT_EQ(game.getCanvas(), &recording.canvas);
   EXPECT_EQ(game.getSoundSink(), &recording.sound);
   EXPECT_EQ(game.getEffects(), &recording.effects);
   game.setCanvas(nullptr);
   game.setSoundSink(nullptr);
   game.setEffects(nullptr);
   EXPECT_EQ(game.getCanvas(), getSilentCanvas());
   EXPECT_EQ(game.getSoundSink(), getSilentSoundSink());
   EXPECT_EQ(game.getEffects(), getSilentEffects());

   // An object of no game draws on the silent canvas.
   FixtureItem item;
   EXPECT_EQ(item.getCanvas(), getSilentCanvas());
}

TEST(GameSeams, ItemDrawsACyanSquare)
{
   RecordedWorld world;
   FixtureItem *item = world.adopt(new FixtureItem);
   item->setPos(Point(3, 4));
   item->render(1);
   item->render(0);  // other layers draw nothing
   EXPECT_EQ(world.recording.calls, (std::vector<std::string>{"color 0 1 1 1", "square 3 4 10 filled"}));
   item->setGame(nullptr);
   delete item;
}

TEST(GameSeams, CollisionSoundAboveAQuarter)
{
   RecordedWorld world;
   FixtureMover mover(Point(7, 8));
   world.adopt(&mover);
   mover.playCollisionSound(MoveObject::ActualState, nullptr, 0.25f);
   EXPECT_TRUE(world.recording.calls.empty());
   mover.playCollisionSound(MoveObject::ActualState, nullptr, 0.3f);
   EXPECT_EQ(world.recording.calls, (std::vector<std::string>{"sound 24 at 7 8"}));
   mover.setGame(nullptr);
}

TEST(GameSeams, OnlyAClientsHardWallBounceSoundsAndSparks)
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
      RecordedWorld world;
      FixtureMover mover(Point(0, 0));
      world.adopt(&mover);
      if(c.ghost)
         mover.markAsGhost();
      mover.getState(MoveObject::ActualState).vel = Point(c.speed, 0);
      mover.bounceOffWall(MoveObject::ActualState, Point(10, 0));
      EXPECT_FLOAT_EQ(mover.getActualVel().x, -0.7f * c.speed);
      const std::vector<std::string> &calls = world.recording.calls;
      mover.setGame(nullptr);
      if(!c.effects) {
         EXPECT_TRUE(calls.empty());
         continue;
      }
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls[0], "sound 23 gain 1 at 10 0");  // e = 7: the gain is capped
      // 4 sqrt(7) = 10.6: eleven rounds of two coin tosses; the sparks start at the contact.
      int sparks = countStartingWith(calls, "particle at 10 0");
      EXPECT_EQ(sparks, int(calls.size()) - 1);
      EXPECT_LE(sparks, 22);
   }
}

// Whatever speed a peer sent, a bounce throws at most 40 rounds of sparks (two coin tosses each):
// 1e13 units a second once took seven seconds a bounce, and past 3e19 the round counter overflowed.
TEST(GameSeams, TheFastestBounceThrowsABoundedNumberOfSparks)
{
   for(F32 speed : {2.0e4f, 1.0e13f, 6.0e16f, 3.0e20f}) {
      SCOPED_TRACE(speed);
      RecordedWorld world;
      FixtureMover mover(Point(0, 0));
      world.adopt(&mover);
      mover.markAsGhost();
      mover.getState(MoveObject::ActualState).vel = Point(speed, 0);
      mover.bounceOffWall(MoveObject::ActualState, Point(10, 0));
      mover.setGame(nullptr);
      const std::vector<std::string> &calls = world.recording.calls;
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(calls[0], "sound 23 gain 1 at 10 0");
      EXPECT_LE(countStartingWith(calls, "particle at 10 0"), 80);
   }
}

// The markers of a wall's vertices: tiny dots (in the snapping form while the editor of the
// wall's game snaps to wall edges), numbered markers once the wall is selected or lit.
TEST(GameSeams, EditorVertexMarkers)
{
   RecordedWorld world;
   RecordingCanvas &canvas = world.recording.canvas;
   canvas.capture<TinyVertexDrawing>();
   canvas.capture<VertexDrawing>();
   FixtureWall *wall = world.adopt(FixtureWall::makeBox(Point(0, 0), Point(10, 10)));

   wall->renderLinePolyVertices(1);
   std::vector<TinyVertexDrawing> tiny = canvas.painted<TinyVertexDrawing>();
   ASSERT_EQ(tiny.size(), 4u);
   const Point corners[] = {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)};
   for(int i = 0; i < 4; i++) {
      EXPECT_EQ(tiny[i].pos, corners[i]);
      EXPECT_FALSE(tiny[i].snapping);
   }

   // Another game's editor state does not reach this wall; its own game's does.
   SnappingEditor editor;
   GameSettings otherSettings;
   TestGame other(&otherSettings);
   other.setEditorScreenState(&editor);
   wall->renderLinePolyVertices(1);
   EXPECT_FALSE(canvas.painted<TinyVertexDrawing>().back().snapping);
   world.game.setEditorScreenState(&editor);
   wall->renderLinePolyVertices(1);
   world.game.setEditorScreenState(nullptr);
   EXPECT_TRUE(canvas.painted<TinyVertexDrawing>().back().snapping);

   wall->selectVert(2);
   wall->setLitUp(true);
   wall->setHighlightedVert(1);
   wall->renderLinePolyVertices(1);
   std::vector<VertexDrawing> markers = canvas.painted<VertexDrawing>();
   ASSERT_EQ(markers.size(), 4u);
   const VertexStyle styles[] = {VertexStyle::Plain, VertexStyle::Highlighted, VertexStyle::Selected,
                                 VertexStyle::Plain};
   for(int i = 0; i < 4; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(markers[i].style, styles[i]);
      EXPECT_EQ(markers[i].pos, corners[i]);
      EXPECT_EQ(markers[i].number, i);
   }
   wall->setGame(nullptr);
   delete wall;
}

// A painter registered for a kind of looks draws every record of that kind on the canvas it is
// given; without one (or on the silent canvas) nothing is drawn.
TEST(GameSeams, PaintersDrawTheirKindOnTheCanvasGiven)
{
   RecordedWorld world;
   world.game.getCanvas()->paint(Marker{Point(1, 2), 3});
   EXPECT_EQ(world.recording.calls, (std::vector<std::string>{"paint Marker"}));
   world.recording.clear();
   {
      PainterRegistration<Marker> registration(&paintMarker);
      world.game.getCanvas()->paint(Marker{Point(1, 2), 3});
      EXPECT_EQ(world.recording.calls, (std::vector<std::string>{"paint Marker", "square 1 2 3"}));
      getSilentCanvas()->paint(Marker{Point(1, 2), 3});  // draws nothing, runs nothing
      EXPECT_EQ(world.recording.calls.size(), 2u);
   }
   world.recording.clear();
   world.game.getCanvas()->paint(Marker{Point(1, 2), 3});
   EXPECT_EQ(world.recording.calls, (std::vector<std::string>{"paint Marker"})) << "the painter is gone";
}
