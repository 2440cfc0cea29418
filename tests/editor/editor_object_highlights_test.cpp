// How the editor marks what is selected or under the mouse on the objects' own pictures: every
// point object gets a square exactly where the mouse reaches it (yellow selected, white lit up);
// a lit dock template is outlined in white; a teleporter draws its line and arrow to the
// destination (yellow selected, white lit up, else green) over its intake circle. Drawn through
// the real drawing layer into the recording back end.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RecordingDrawBackend.h"

#include "client/gfx/GfxCanvas.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/GridDatabase.h"
#include "editor/EditorDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

using namespace Orv;
using namespace TestSupport;

namespace {

bool sameColor(const Color &a, const Color &b)
{
   return a.r == b.r && a.g == b.g && a.b == b.b;
}

/// An outlined square of the colour with that centre and half-size (within a hundredth).
bool drewSquare(const RecordingDrawBackend &rec, const Color &color, const Point &centre, F32 halfSize)
{
   for(const RecordedPrimitive &p : rec.primitives) {
      if(p.mode != PrimitiveMode::LineLoop || p.placed.size() != 4 || !sameColor(p.color, color))
         continue;
      F32 left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
      for(const Point &v : p.placed) {
         left = std::min(left, v.x), right = std::max(right, v.x);
         top = std::min(top, v.y), bottom = std::max(bottom, v.y);
      }
      if(std::fabs((left + right) / 2 - centre.x) < 0.01f && std::fabs((top + bottom) / 2 - centre.y) < 0.01f &&
         std::fabs((right - left) / 2 - halfSize) < 0.01f && std::fabs((bottom - top) / 2 - halfSize) < 0.01f)
         return true;
   }
   return false;
}

/// Any outlined square of the colour centred on the point.
bool drewSquareAround(const RecordingDrawBackend &rec, const Color &color, const Point &centre)
{
   for(const RecordedPrimitive &p : rec.primitives) {
      if(p.mode != PrimitiveMode::LineLoop || p.placed.size() != 4 || !sameColor(p.color, color))
         continue;
      Point sum(0, 0);
      for(const Point &v : p.placed)
         sum += v;
      if(std::fabs(sum.x / 4 - centre.x) < 0.01f && std::fabs(sum.y / 4 - centre.y) < 0.01f)
         return true;
   }
   return false;
}

class EditorObjectHighlights : public ::testing::Test {
protected:
   EditorObjectHighlights() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      client.game->setCanvas(&canvas);
      document = std::make_unique<EditorDocument>(client.game.get());
   }
   ~EditorObjectHighlights() override
   {
      document.reset();
      client.game->setCanvas(nullptr);
   }
   void open(const std::string &text)
   {
      std::ofstream(dir.file("marks.level"), std::ios::binary) << text;
      document->setLevelFileName("marks");
      ASSERT_TRUE(document->loadLevel(800));
   }
   /// The level's object whose level line starts with the keyword.
   EditorObject *find(const std::string &keyword)
   {
      for(EditorObject *object : document->getObjects())
         if(object->toLevelCode(100).rfind(keyword + " ", 0) == 0)
            return object;
      return nullptr;
   }
   /// True when the mouse at the canvas point finds the object under it.
   bool hits(EditorObject *object, const Point &canvasPoint)
   {
      document->mousePos = canvasPoint;
      document->findHitItemAndEdge();
      return document->hoverItem == object;
   }

   TempDir dir;
   TestClient client;
   GfxCanvas canvas;
   std::unique_ptr<EditorDocument> document;
};

}  // namespace

// Every kind of point object, selected, lit up (the mouse on it), with its vertex selected, and
// none of these, at two zooms: the square's size and place are checked against where the mouse
// picks the object, a turret's and a projector's out along their wall's normal.
TEST_F(EditorObjectHighlights, APointObjectIsSquaredWhereTheMouseReachesIt)
{
   open("GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\n"
        "PolyWall 0 0 4 0 4 1 0 1\nTurret 0 2 1\nForceFieldProjector 0 3 1\n"
        "Spawn 0 6 0\nFlagSpawn 0 7 0 30\nAsteroidSpawn 8 0 30\nCircleSpawn 9 0 20\n"
        "SpyBug 0 6 2\nMine 7 2\nRepairItem 8 2 20\nEnergyItem 9 2 20\n"
        "FlagItem 0 6 4\nAsteroid 7 4\nCircle 8 4\nTestItem 9 4\nResourceItem 10 4\nWorm 11 4\n"
        "SoccerBallItem 6 7\nCoreItem 0 10 30 30\n");
   struct Case {
      const char *keyword;
      Point handle;  // where the square stands (level units): the object or, on a wall, out from it
   } cases[] = {
      {"Turret", Point(200, 120)},    {"ForceFieldProjector", Point(300, 105)}, {"Spawn", Point(600, 0)},
      {"FlagSpawn", Point(700, 0)},   {"AsteroidSpawn", Point(800, 0)},        {"CircleSpawn", Point(900, 0)},
      {"SpyBug", Point(600, 200)},    {"Mine", Point(700, 200)},               {"RepairItem", Point(800, 200)},
      {"EnergyItem", Point(900, 200)}, {"FlagItem", Point(600, 400)},           {"Asteroid", Point(700, 400)},
      {"Circle", Point(800, 400)},    {"TestItem", Point(900, 400)},           {"ResourceItem", Point(1000, 400)},
      {"Worm", Point(1100, 400)},     {"SoccerBallItem", Point(600, 700)},     {"CoreItem", Point(3000, 3000)},
   };
   enum class State { Plain, Selected, LitUp, VertexSelected, SelectedAndLitUp };
   for(const F32 scale : {0.5f, 2.0f}) {
      document->scale = scale;
      document->offset = Point(10, 10);
      for(const Case &c : cases) {
         SCOPED_TRACE(std::string(c.keyword) + " at scale " + std::to_string(scale));
         EditorObject *object = find(c.keyword);
         ASSERT_NE(object, nullptr);
         ASSERT_EQ(object->getVertCount(), 1);

         // The mouse's reach around the handle, in level units: found just inside it, not outside.
         const F32 half = object->getEditorRadius(scale) / scale;
         const Point centre = document->levelToCanvas(c.handle);
         const F32 reach = half * scale;
         EXPECT_TRUE(hits(object, centre + Point(reach - 0.5f, reach - 0.5f)));
         EXPECT_FALSE(hits(object, centre + Point(reach + 0.5f, 0)));
         EXPECT_FALSE(hits(object, centre + Point(0, -reach - 0.5f)));

         for(State state : {State::Plain, State::Selected, State::LitUp, State::VertexSelected, State::SelectedAndLitUp}) {
            SCOPED_TRACE(int(state));
            object->unselect();
            if(state == State::Selected || state == State::SelectedAndLitUp)
               object->setSelected(true);
            if(state == State::LitUp || state == State::SelectedAndLitUp) {
               object->setLitUp(true);
               object->setHighlightedVert(0);
            }
            if(state == State::VertexSelected)
               object->selectVert(0);
            RecordingDrawBackend rec;
            object->renderInEditor(scale, false, false);
            const bool yellow = state != State::Plain && state != State::LitUp;
            EXPECT_FALSE(rec.primitives.empty()) << "its picture";
            EXPECT_EQ(drewSquare(rec, Colors::yellow, c.handle, half), yellow) << "the yellow square";
            EXPECT_EQ(drewSquare(rec, Colors::white, c.handle, half), state == State::LitUp) << "the white square";
            // The mark comes after the picture, so that the picture never hides it.
            if(yellow) {
               EXPECT_TRUE(rec.primitives.back().mode == PrimitiveMode::LineLoop &&
                           sameColor(rec.primitives.back().color, Colors::yellow));
            }
         }
         object->unselect();
      }
   }
}

// Lines and polygons keep their vertex marks: a square only around the vertex that is selected
// (yellow) or under the mouse (white), none for the whole selected object.
TEST_F(EditorObjectHighlights, ALineOrPolygonSquaresOnlyItsMarkedVertices)
{
   open("GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\nBarrierMaker 40 0 0 2 0 2 2\nGoalZone 0 5 0 6 0 6 1\n");
   const F32 scale = 1;
   for(const char *keyword : {"BarrierMaker", "GoalZone"}) {
      SCOPED_TRACE(keyword);
      EditorObject *object = find(keyword);
      ASSERT_NE(object, nullptr);
      const F32 half = object->getEditorRadius(scale) / scale;
      object->setSelected(true);
      {
         RecordingDrawBackend rec;
         object->renderInEditor(scale, false, false);
         for(S32 i = 0; i < object->getVertCount(); i++) {
            EXPECT_FALSE(drewSquare(rec, Colors::yellow, object->getVert(i), half)) << i;
            EXPECT_FALSE(drewSquare(rec, Colors::white, object->getVert(i), half)) << i;
         }
      }
      object->unselect();
      object->selectVert(1);
      object->setLitUp(true);
      object->setHighlightedVert(2);
      RecordingDrawBackend rec;
      object->renderInEditor(scale, false, false);
      EXPECT_TRUE(drewSquare(rec, Colors::yellow, object->getVert(1), half));
      EXPECT_TRUE(drewSquare(rec, Colors::white, object->getVert(2), half));
      EXPECT_FALSE(drewSquareAround(rec, Colors::yellow, object->getVert(0)));
      EXPECT_FALSE(drewSquareAround(rec, Colors::white, object->getVert(0)));
      object->unselect();
   }
}

// The template under the mouse in the dock is outlined in white: a square of its dock radius
// around a point or line template, the box of a polygon template; the others are not.
TEST_F(EditorObjectHighlights, ALitDockTemplateIsOutlinedInWhite)
{
   open("GameType 10 8\nTeam Blue 0 0 1\n");
   document->populateDock(800);
   ASSERT_GT(document->getDockItems().size(), 15u);
   for(const auto &item : document->getDockItems()) {
      EditorObject *dockItem = item.get();
      SCOPED_TRACE(dockItem->getOnDockName());
      for(bool lit : {false, true}) {
         dockItem->setLitUp(lit);
         RecordingDrawBackend rec;
         dockItem->renderInEditor(1, false, false);
         bool outlined = false;
         if(dockItem->getGeomType() == GeomPolygon) {
            const std::vector<Point> &box = *dockItem->getGeometry()->getOutline();
            for(const RecordedPrimitive &p : rec.primitives)
               outlined = outlined ||
                  (p.mode == PrimitiveMode::LineLoop && sameColor(p.color, Colors::white) && p.placed == box);
         }
         else
            outlined = drewSquare(rec, Colors::white, dockItem->getVert(0), F32(dockItem->getDockRadius()));
         EXPECT_EQ(outlined, lit);
      }
      dockItem->setLitUp(false);
   }
}

// A teleporter's line runs from its intake to its destination with an arrow head there: a wide
// faint pass in green, then the sharp one in the state colour; the intake circle stays green.
TEST_F(EditorObjectHighlights, ATeleporterDrawsItsLineAndArrowToItsDestination)
{
   open("GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\nTeleporter 1 8 5 5\n");
   EditorObject *teleporter = find("Teleporter");
   ASSERT_NE(teleporter, nullptr);
   const Point intake(100, 800), destination(500, 500);
   ASSERT_EQ(teleporter->getVert(0), intake);
   ASSERT_EQ(teleporter->getVert(1), destination);
   // The arrow's strokes: 15 back from the destination, half a radian either side of the line.
   const F32 angle = std::atan2(destination.y - intake.y, destination.x - intake.x);
   const Point barbs[2] = {destination - Point(std::cos(angle + 0.5f), std::sin(angle + 0.5f)) * 15,
                           destination - Point(std::cos(angle - 0.5f), std::sin(angle - 0.5f)) * 15};
   auto hasSegment = [](const RecordedPrimitive &p, const Point &a, const Point &b) {
      for(size_t i = 0; i + 1 < p.placed.size(); i += 2)
         if((p.placed[i] - a).len() < 0.01f && (p.placed[i + 1] - b).len() < 0.01f)
            return true;
      return false;
   };

   struct Case {
      const char *state;
      bool selected, lit;
      Color sharp;
   } cases[] = {
      {"plain", false, false, Colors::green},
      {"selected", true, false, Colors::yellow},
      {"lit up", false, true, Colors::white},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.state);
      teleporter->unselect();
      teleporter->setSelected(c.selected);
      teleporter->setLitUp(c.lit);
      RecordingDrawBackend rec;
      teleporter->renderInEditor(0.5f, false, false);
      int faintPasses = 0, sharpPasses = 0;
      for(const RecordedPrimitive &p : rec.primitives) {
         if(p.mode != PrimitiveMode::Lines || !hasSegment(p, intake, destination))
            continue;
         EXPECT_TRUE(hasSegment(p, destination, barbs[0]) && hasSegment(p, destination, barbs[1])) << "the arrow";
         if(sameColor(p.color, Colors::green) && std::fabs(p.alpha - 0.35f) < 0.001f)
            faintPasses++;
         else if(sameColor(p.color, c.sharp) && p.alpha == 1)
            sharpPasses++;
         else
            ADD_FAILURE() << "a line in " << p.color.r << " " << p.color.g << " " << p.color.b << " / " << p.alpha;
      }
      EXPECT_EQ(faintPasses, 1);
      EXPECT_EQ(sharpPasses, 1);
      // The intake circle: a loop of points 75 from the intake, in green.
      bool circle = false;
      for(const RecordedPrimitive &p : rec.primitives)
         if(p.mode == PrimitiveMode::LineLoop && p.placed.size() > 8 && sameColor(p.color, Colors::green)) {
            circle = true;
            for(const Point &v : p.placed)
               EXPECT_NEAR((v - intake).len(), 75, 0.01f);
         }
      EXPECT_TRUE(circle);
   }
}
