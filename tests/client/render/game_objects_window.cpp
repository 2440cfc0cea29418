// Real game objects of a client game drawn on the window through the canvas the client installs:
// each object describes its looks, the painter registered for them draws them with OpenGL, and
// the pixels show up where the object is. Kept as build/test-output/render_game_objects.png.
#include "client/gfx/GfxCanvas.h"
#include "objects/items/Asteroid.h"
#include "objects/items/PickupItem.h"
#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"
#include "support/CanvasImage.h"
#include "support/ObjectFixture.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::PixelBox;
using TestSupport::Rgb;

TEST(GameObjectsWindow, ObjectsPaintTheirLooksThroughTheInstalledCanvas)
{
   TestSupport::VirtualScreen screen(1024, 768);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   TestSupport::TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();

   GameSettings settings;
   FixtureGame client(&settings, false);
   client.installRules();
   GfxCanvas canvas;
   client.setCanvas(&canvas);

   Ship *ship = client.add(new Ship(nullptr, 0, Point(150, 300)));
   ship->markAsGhost();
   RepairItem *repair = client.add(new RepairItem(Point(330, 300)));
   Asteroid *asteroid = client.add(new Asteroid);
   asteroid->setPos(Point(500, 300));
   TestItem *testItem = client.add(new TestItem);
   testItem->setPos(Point(670, 300));

   struct Expectation {
      const char *what;
      Point pos;
      std::function<bool(const Rgb &)> color;
   } expected[] = {
      {"ship's grey outer hull", ship->getActualPos(),
       [](const Rgb &p) { return p.r > 120 && p.r == p.g && p.g == p.b; }},
      {"repair cross", repair->getPos(), [](const Rgb &p) { return p.r > 200 && p.g < 60 && p.b < 60; }},
      {"asteroid", asteroid->getActualPos(), [](const Rgb &p) { return p.r > 120 && p.r == p.g && p.g == p.b; }},
      {"test item", testItem->getActualPos(), [](const Rgb &p) { return p.r > 200 && p.g > 200 && p.b < 60; }},
   };

   window.clear();
   for(S32 layer = -1; layer <= 2; layer++)
      for(GameObject *object : client.objects())
         object->render(layer);
   CanvasImage image = CanvasImage::read();
   const std::string path = image.save("render_game_objects");
   window.swap();
   client.setCanvas(nullptr);

   for(const Expectation &e : expected) {
      SCOPED_TRACE(e.what);
      // Window pixels, y down as on the canvas (the window is the 800 x 600 canvas).
      int hits = 0;
      for(int y = int(e.pos.y) - 60; y <= int(e.pos.y) + 60; y++)
         for(int x = int(e.pos.x) - 60; x <= int(e.pos.x) + 60; x++)
            hits += e.color(image.at(x, y));
      EXPECT_GE(hits, 20) << path;
   }
   // Nothing is drawn far from the objects.
   EXPECT_TRUE(image.isBlank(PixelBox{0, 0, 799, 200})) << path;
   EXPECT_TRUE(image.isBlank(PixelBox{0, 420, 799, 599})) << path;
}
