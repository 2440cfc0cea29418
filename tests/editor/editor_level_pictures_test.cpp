// Every kind of object a level can hold shows in the editor's level view: read a level with one
// of each, draw each object as the editor's frame does (through the real drawing layer into the
// recording back end) and check that something reached the screen, at two zooms.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RecordingDrawBackend.h"

#include "client/gfx/GfxCanvas.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

using namespace Orv;
using namespace TestSupport;

TEST(EditorLevelPictures, EveryObjectOfALevelDrawsSomething)
{
   TempDir dir;
   TestClient client("Editor");
   client.settings.getFolderManager()->levelDir = dir.path();
   {
      std::ifstream in(std::string(PLAXOR_SOURCE_DIR) + "/tests/objects/levels/every_item.level", std::ios::binary);
      ASSERT_TRUE(in) << "the fixture level";
      std::ostringstream text;
      text << in.rdbuf()
           << "Spawn 0 30 30\nFlagSpawn 1 31 30\nAsteroidSpawn 32 30\nCircleSpawn 33 30\n";
      std::ofstream(dir.file("every.level"), std::ios::binary) << text.str();
   }
   EditorDocument document(client.game.get());
   document.setLevelFileName("every");
   ASSERT_TRUE(document.loadLevel(800));
   ASSERT_GT(document.getObjects().size(), 30u);

   GfxCanvas canvas;
   client.game->setCanvas(&canvas);
   for(float scale : {1.0f, 0.25f}) {
      for(EditorObject *object : document.getObjects()) {
         SCOPED_TRACE(std::string(object->getOnScreenName()) + " at zoom " + std::to_string(scale));
         RecordingDrawBackend recording;
         object->renderInEditor(scale, false, false);
         size_t vertices = 0;
         for(const RecordedPrimitive &p : recording.primitives)
            vertices += p.vertices.size();
         EXPECT_GT(vertices, 0u) << "nothing drawn";
         if(std::string(object->getOnScreenName()) == "Spawn" && !recording.primitives.empty()) {
            // The lettered square keeps its size on screen (16 pixels across) at every zoom.
            const std::vector<Point> &square = recording.primitives.front().placed;
            float minX = 1e9f, maxX = -1e9f;
            for(const Point &p : square) {
               minX = std::min(minX, p.x);
               maxX = std::max(maxX, p.x);
            }
            EXPECT_NEAR(16, (maxX - minX) * scale, 0.01);
            EXPECT_NEAR(object->getPos().x, (minX + maxX) / 2, 0.01);
         }
      }
   }
   client.game->setCanvas(nullptr);
}

// Zones show their area in the level as in the game (not only their corners), and a selected
// zone's outline is drawn over it in yellow.
TEST(EditorLevelPictures, ZonesAreFilledAndASelectedOneIsOutlined)
{
   TempDir dir;
   TestClient client("Editor");
   client.settings.getFolderManager()->levelDir = dir.path();
   std::ofstream(dir.file("zones.level"), std::ios::binary)
      << "GameType 3 8\nGridSize 100\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
         "GoalZone 0 0 0 1 0 1 1\nLoadoutZone 1 2 0 3 0 3 1\nSlipZone 4 0 5 0 5 1\n";
   EditorDocument document(client.game.get());
   document.setLevelFileName("zones");
   ASSERT_TRUE(document.loadLevel(800));
   ASSERT_EQ(3u, document.getObjects().size());

   GfxCanvas canvas;
   client.game->setCanvas(&canvas);
   auto isFill = [](PrimitiveMode m) {
      return m == PrimitiveMode::Triangles || m == PrimitiveMode::Polygon || m == PrimitiveMode::TriangleFan ||
         m == PrimitiveMode::TriangleStrip;
   };
   for(EditorObject *zone : document.getObjects()) {
      SCOPED_TRACE(zone->getOnScreenName());
      for(bool selected : {false, true}) {
         zone->setSelected(selected);
         RecordingDrawBackend recording;
         zone->renderInEditor(0.5f, false, false);
         bool filled = false, yellowOutline = false;
         for(const RecordedPrimitive &p : recording.primitives) {
            // A fill across the zone (100 units wide), not a vertex's square mark.
            float minX = 1e9f, maxX = -1e9f;
            for(const Point &v : p.vertices) {
               minX = std::min(minX, v.x);
               maxX = std::max(maxX, v.x);
            }
            filled = filled || (isFill(p.mode) && p.vertices.size() >= 3 && maxX - minX > 80);
            yellowOutline = yellowOutline ||
               (p.mode == PrimitiveMode::LineLoop && p.color.r == 1 && p.color.g == 1 && p.color.b == 0);
         }
         EXPECT_TRUE(filled) << "its area";
         EXPECT_EQ(selected, yellowOutline) << "the selection outline";
      }
      // As a dock template the zone stays inside its box of the dock's narrow column (the game
      // picture's label would run out of it).
      zone->setSelected(false);
      std::unique_ptr<EditorObject> dockItem(zone->newCopy());
      dockItem->prepareForDock(client.game.get(), Point(760, 470), zone->getTeam());
      RecordingDrawBackend dock;
      dockItem->renderDockIcon();
      EXPECT_FALSE(dock.primitives.empty());
      for(const RecordedPrimitive &p : dock.primitives)
         for(const Point &v : p.placed) {
            EXPECT_GE(v.x, 760 - 20 - 2) << "the dock picture";
            EXPECT_LE(v.x, 760 + 20 + 2) << "the dock picture";
            EXPECT_GE(v.y, 470 - 2) << "the dock picture";
            EXPECT_LE(v.y, 470 + 16 + 2) << "the dock picture";
         }
   }
   client.game->setCanvas(nullptr);
}
