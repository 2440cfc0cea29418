// Turrets and force-field projectors in the editor stay where they stand and keep facing out of
// their wall through everything that rebuilds the walls (undo, redo, selection changes, width
// keys) and through saving and loading the level again: the level text comes back the same.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/LineEditing.h"
#include "objects/engineered/EngineeredItem.h"
#include "objects/walls/WallItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace Orv;
using namespace TestSupport;

namespace {

struct Stand {
   Point pos;
   Point normal;
   bool operator==(const Stand &other) const { return pos == other.pos && normal == other.normal; }
};

std::ostream &operator<<(std::ostream &out, const Stand &stand)
{
   char buffer[96];
   snprintf(buffer, sizeof buffer, "(%.9g, %.9g) facing (%.9g, %.9g)", double(stand.pos.x), double(stand.pos.y),
            double(stand.normal.x), double(stand.normal.y));
   return out << buffer;
}

class EngineeredMountTest : public ::testing::Test {
protected:
   EngineeredMountTest() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      document = std::make_unique<EditorDocument>(client.game.get());
   }
   ~EngineeredMountTest() override { document.reset(); }

   void load(const std::string &text, const std::string &name)
   {
      std::ofstream(dir.file(name + ".level"), std::ios::binary) << text;
      document->setLevelFileName(name);
      ASSERT_TRUE(document->loadLevel(800));
   }
   /// Every turret and projector, in drawing order.
   std::vector<Stand> stands() const
   {
      std::vector<Stand> result;
      for(EditorObject *object : document->getObjects())
         if(EngineeredItem *item = dynamic_cast<EngineeredItem *>(object))
            result.push_back({item->getPos(), item->getAnchorNormal()});
      return result;
   }
   EditorObject *firstOfType(U8 type) const
   {
      for(EditorObject *object : document->getObjects())
         if(object->getObjectTypeNumber() == type)
            return object;
      return nullptr;
   }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
};

const char *const Header = "GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\n";

}  // namespace

TEST_F(EngineeredMountTest, ItemsKeepTheirPlaceAndNormalThroughEveryRebuild)
{
   // The square's left side is x = 100, its right side x = 300; the line wall (width 40) runs
   // upright from x 980 to 1020.
   load(std::string(Header) +
           "PolyWall 1 1 3 1 3 3 1 3\n"
           "BarrierMaker 40 10 0 10 10\n"
           "Turret 0 0.9 2\n"
           "ForceFieldProjector 0 3.05 2.5\n"
           "Turret 0 10 5\n",
        "square");
   const std::vector<Stand> loaded = stands();
   ASSERT_EQ(loaded.size(), 3u);
   EXPECT_EQ(loaded[0], (Stand{Point(100, 200), Point(-1, 0)}));
   EXPECT_EQ(loaded[1], (Stand{Point(300, 250), Point(1, 0)}));
   EXPECT_EQ(loaded[2], (Stand{Point(1020, 500), Point(1, 0)}));

   struct Step {
      const char *what;
      std::function<void()> run;
   } steps[] = {
      {"walls rebuilt", [&] { document->rebuildWalls(document->getLevelDatabase()); }},
      {"walls rebuilt again", [&] { document->rebuildWalls(document->getLevelDatabase()); }},
      {"selection inverted", [&] { document->invertSelection(); }},
      {"selection inverted back", [&] { document->invertSelection(); }},
      {"a change undone",
       [&] {
          document->pushUndoSnapshot();
          document->onDatabaseChanged(document->getLevelDatabase());
          document->undo();
       }},
      {"and redone", [&] { document->redo(); }},
      {"the line wall widened and narrowed back",
       [&] {
          document->unselectAll();
          firstOfType(WallItemType)->setSelected(true);
          LineEditing::changeLineWidth(*document, 5);
          LineEditing::changeLineWidth(*document, -5);
          document->unselectAll();
       }},
   };
   for(const Step &step : steps) {
      step.run();
      EXPECT_EQ(stands(), loaded) << step.what;
   }
}

TEST_F(EngineeredMountTest, ASavedLevelLoadsToTheSameTextAndPlaces)
{
   struct Case {
      const char *what;
      const char *objects;
   } cases[] = {
      {"beside a square", "PolyWall 1 1 3 1 3 3 1 3\nTurret 0 0.9 2\nForceFieldProjector 1 3.05 2.5 5\n"},
      {"on a line wall's middle line", "BarrierMaker 40 0 0 10 0 10 10\nTurret 1 10 2 0 W=Phaser\n"},
      {"beside a slanting side", "PolyWall 0 0 4 0 4 4\nTurret 0 1.5 2.5\nForceFieldProjector 0 2.05 2\n"},
      {"off grid", "PolyWall 0.37 0.11 2.93 0.4 2.5 3.3\nTurret 0 3.01 2.2\nForceFieldProjector 0 1.1 0.05\n"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      load(std::string(Header) + c.objects, "first");
      const std::vector<Stand> first = stands();
      ASSERT_FALSE(first.empty());
      const std::string written = document->levelText();

      // Read back, each item is where the text puts it (grid units: within rounding of where
      // it stood), facing the same way, and the text it writes is the same.
      load(written, "second");
      const std::vector<Stand> second = stands();
      ASSERT_EQ(second.size(), first.size());
      for(size_t i = 0; i < first.size(); i++) {
         EXPECT_LT(second[i].pos.distanceTo(first[i].pos), 1e-4f) << second[i] << " " << first[i];
         EXPECT_EQ(second[i].normal, first[i].normal);
      }
      EXPECT_EQ(document->levelText(), written);

      // And from then on nothing changes at all.
      load(document->levelText(), "third");
      EXPECT_EQ(stands(), second);
      EXPECT_EQ(document->levelText(), written);
   }
}
