// What the editor's panels say, over a real level read from a level file: the information panel
// (cursor, zoom, teams, file name) and the item panel (what the dock or the selection shows),
// and where the frame puts the selection box, the wall being drawn and the prompt (through the
// recording back end, no window).
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RecordingDrawBackend.h"

#include "client/gfx/GfxCanvas.h"
#include "client/screen/LineEditor.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/ObjectTypes.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMessages.h"
#include "editor/EditorMouse.h"
#include "editor/EditorRenderer.h"
#include "objects/engineered/Turret.h"
#include "objects/walls/WallItem.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// Loads one small level into an editor document and checks the texts, colours and draw order that
// EditorRenderer derives from it. The fixture writes the level to a temporary folder, loads it and
// picks out the turrets and the first wall. The tests then set selection, mouse, zoom or drag
// state directly on the document and ask for a new frame after each change. The panel tests
// compare returned text and need no canvas; the drawing test installs one and records the
// primitives. Level coordinates are in units of 255, and a turret's last figure is its heal time,
// where 0 reads as "Disabled".
const char *const Level = "GameType 10 8\n"
                          "Team Blue 0 0 1\n"
                          "BarrierMaker 40 -2 -1 2 -1\n"
                          "BarrierMaker 20 -2 1 2 1\n"
                          "Turret 0 0 -0.9 10\n"
                          "Turret 0 1 -0.9 0\n";

class EditorRendererTest : public ::testing::Test {
protected:
   EditorRendererTest() : client("Editor")
   {
      // The folder must be set before loading, because the document is given only the bare name
      // "keep" and finds the file through the folder manager.
      client.settings.getFolderManager()->levelDir = dir.path();
      std::ofstream(dir.file("keep.level"), std::ios::binary) << Level;
      document = std::make_unique<EditorDocument>(client.game.get());
      document->setLevelFileName("keep");
      document->loadLevel(800);
      mouse = std::make_unique<EditorMouse>(*document);
      document->scale = 1;
      // Puts the level's origin at the middle of the 800 by 600 canvas that frame() passes. A
      // screen point maps to the level as (point - offset) / scale.
      document->offset = Point(400, 300);
      for(EditorObject *object : document->getObjects()) {
         if(auto *t = dynamic_cast<Turret *>(object))
            turrets.push_back(t);
         // Keeps the first wall found. The tests rely on it being the one of width 40 that ends at
         // 2 -1.
         if(auto *w = dynamic_cast<WallItem *>(object))
            wall = wall ? wall : w;
      }
   }
   ~EditorRendererTest() override
   {
      // The mouse holds a reference to the document, and the document a pointer to the client's
      // game, so they go in this order while the client still lives.
      mouse.reset();
      document.reset();
   }
   EditorRenderer::Frame frame() { return EditorRenderer::Frame{*document, *mouse, messages, false, {}, 800, 600, {}}; }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
   std::unique_ptr<EditorMouse> mouse;
   EditorMessages messages;
   // Borrowed from the document, like wall: loading the level again would leave both pointing at
   // old objects.
   std::vector<Turret *> turrets;
   WallItem *wall = nullptr;
};

}  // namespace

TEST_F(EditorRendererTest, TheItemPanelNamesTheSelectionOrTheDockTemplate)
{
   // The case table indexes both turrets, so a short list has to stop the test here.
   ASSERT_EQ(2u, turrets.size());
   ASSERT_NE(nullptr, wall);
   EditorObject *dockTurret = nullptr;
   // The dock's turret is a template apart from the level's turrets, so the hover case needs this
   // pointer and not one from the level.
   for(const EditorDocument::ObjectPtr &item : document->getDockItems())
      if(dynamic_cast<Turret *>(item.get()))
         dockTurret = item.get();
   ASSERT_NE(nullptr, dockTurret);

   struct Case {
      const char *name;
      std::vector<EditorObject *> selected;
      EditorObject *litUp;
      bool dragging;
      bool dockHover;
      // Fields in order: instruction, help, name, hover, color. The help is empty with nothing
      // selected but a single space when several objects are.
      EditorRenderer::ItemPanel expected;
   };
   // The last case sets everything at once to show precedence: the dock's item replaces the
   // selection's texts, suppresses the "Hover:" line for the lit turret and turns the panel green.
   const Case cases[] = {
      {"nothing", {}, nullptr, false, false, {"", "", "", "", Colors::yellow}},
      {"one turret",
       {turrets[0]},
       nullptr,
       false,
       false,
       {"", "Attributes -> 10% Heal: 10 secs", "Selected Turret", "", Colors::yellow}},
      {"a turret without healing",
       {turrets[1]},
       nullptr,
       false,
       false,
       {"", "Attributes -> 10% Heal: Disabled", "Selected Turret", "", Colors::yellow}},
      {"two turrets",
       {turrets[0], turrets[1]},
       nullptr,
       false,
       false,
       {"", " ", "Selected Turret (2)", "", Colors::yellow}},
      {"a turret and a wall",
       {turrets[0], wall},
       nullptr,
       false,
       false,
       {"", " ", "Multiple objects selected", "", Colors::yellow}},
      {"a wall being dragged",
       {wall},
       nullptr,
       true,
       false,
       {"[+] and [-] to change", "Attributes -> Width: 40", "Dragging Wall", "", Colors::yellow}},
      {"a wall selected, a turret under the mouse",
       {wall},
       turrets[1],
       false,
       false,
       {"[+] and [-] to change", "Attributes -> Width: 40", "Selected Wall", "Hover: Turret", Colors::yellow}},
      {"the dock's turret over a selection",
       {turrets[0], wall},
       turrets[1],
       false,
       true,
       {"", "Creates shooting turret.  Can be on a team, neutral, or \"hostile to all\". [Y]", "Turret", "",
        Colors::green}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      document->unselectAll();
      // The cases share the level's objects, so a lit flag left by one case would show up as hover
      // text in the next.
      for(EditorObject *object : document->getObjects())
         object->setLitUp(false);
      for(EditorObject *object : c.selected)
         object->setSelected(true);
      if(c.litUp)
         c.litUp->setLitUp(true);
      document->dragging = c.dragging;
      document->dockHoverItem = c.dockHover ? dockTurret : nullptr;

      const EditorRenderer::ItemPanel panel = EditorRenderer::itemPanel(frame());
      EXPECT_EQ(c.expected.instruction, panel.instruction);
      EXPECT_EQ(c.expected.help, panel.help);
      EXPECT_EQ(c.expected.name, panel.name);
      EXPECT_EQ(c.expected.hover, panel.hover);
      EXPECT_EQ(c.expected.color, panel.color);
   }
   document->dragging = false;
   document->dockHoverItem = nullptr;
}

TEST_F(EditorRendererTest, TheInfoPanelShowsTheSnappedCursorZoomTeamsAndFile)
{
   // The mouse 30 right of and 40 below the origin at scale 1: shown where a click would place,
   // on the grid of tenths of 255 (25.5); with snapping off as it is.
   document->mousePos = Point(430, 340);
   EditorRenderer::InfoPanel panel = EditorRenderer::infoPanel(frame());
   // 30 / 25.5 is about 1.18 and rounds to 1 step, 25.5; 40 / 25.5 is about 1.57 and rounds to 2
   // steps, 51.0.
   EXPECT_EQ("Cursor X,Y: 25.5,51.0", panel.lines[0].text);
   // This stays set for the rest of the test, so the zoomed cursor below is unsnapped too.
   mouse->snapMode = 2;
   panel = EditorRenderer::infoPanel(frame());
   EXPECT_EQ("Cursor X,Y: 30.0,40.0", panel.lines[0].text);
   EXPECT_EQ(Colors::white, panel.lines[0].color);
   EXPECT_EQ("Zoom Scale: 1.00", panel.lines[1].text);
   EXPECT_EQ("Team Count: 1", panel.lines[2].text);
   // The panel leaves out the ".level" ending.
   EXPECT_EQ("Filename: keep", panel.lines[3].text);
   EXPECT_EQ(Colors::green, panel.lines[3].color);

   // Zoomed out; a dragged vertex shows where it is.
   document->scale = 0.25f;
   panel = EditorRenderer::infoPanel(frame());
   // The same mouse point at a quarter scale: 30 / 0.25 = 120 and 40 / 0.25 = 160.
   EXPECT_EQ("Cursor X,Y: 120.0,160.0", panel.lines[0].text);
   EXPECT_EQ("Zoom Scale: 0.25", panel.lines[1].text);
   document->dragItem = wall;
   // Vertex 1 is the wall's end, 2 -1 in the file, so 2 * 255 = 510 and -1 * 255 = -255. The mouse
   // position no longer counts.
   document->dragVertex = 1;
   panel = EditorRenderer::infoPanel(frame());
   EXPECT_EQ("Cursor X,Y: 510.0,-255.0", panel.lines[0].text);
   document->dragItem = nullptr;
   document->dragVertex = -1;

   // An unsaved change: "*" and red.
   document->markChangedNotUndoable();
   panel = EditorRenderer::infoPanel(frame());
   EXPECT_EQ("Filename: *keep", panel.lines[3].text);
   EXPECT_EQ(Colors::red, panel.lines[3].color);
   document->markSaved();
   EXPECT_EQ("Filename: keep", EditorRenderer::infoPanel(frame()).lines[3].text);
}

// The walls' vertex marks are drawn after all the walls of a pass (two draws instead of two a
// wall), each one at its vertex in the mark's colour, and none is lost.
TEST_F(EditorRendererTest, WallVertexMarksAreDrawnAfterTheWallsEveryOne)
{
   GfxCanvas canvas;
   client.game->setCanvas(&canvas);
   std::vector<Point> vertices;
   // Collected in object order, which is also the order in which the marks are expected.
   for(EditorObject *object : document->getObjects())
      if(isWallType(object->getObjectTypeNumber()))
         for(S32 i = 0; i < object->getVertCount(); i++)
            vertices.push_back(object->getVert(i));
   ASSERT_EQ(4u, vertices.size());

   // The recording is never passed to the renderer; it only has to exist while the objects are
   // drawn.
   RecordingDrawBackend recording;
   EditorRenderer::renderObjects(frame(), document->getLevelDatabase(), 2, false);
   // The canvas is local to this test, so the game must let go of it before it is destroyed.
   client.game->setCanvas(nullptr);
   EXPECT_EQ(client.game->getCanvas(), getSilentCanvas()) << "the canvas installed before is back";

   // The walls' centre lines first, then one filled red square (a tiny vertex) per vertex.
   ASSERT_EQ(2 + vertices.size(), recording.primitives.size());
   EXPECT_EQ(PrimitiveMode::LineStrip, recording.primitives[0].mode);
   EXPECT_EQ(PrimitiveMode::LineStrip, recording.primitives[1].mode);
   for(size_t i = 0; i < vertices.size(); i++) {
      // The two centre lines take places 0 and 1, so the mark of vertex i is at 2 + i, up to place
      // 5 for four vertices.
      const RecordedPrimitive &mark = recording.primitives[2 + i];
      SCOPED_TRACE(i);
      EXPECT_EQ(PrimitiveMode::Polygon, mark.mode);
      EXPECT_EQ(Colors::red, mark.color);
      ASSERT_EQ(4u, mark.vertices.size());
      // Corners 0 and 2 of the square lie opposite each other, so their midpoint is its centre
      // whatever the mark's size.
      const Point centre = (mark.vertices[0] + mark.vertices[2]) * 0.5f;
      EXPECT_NEAR(vertices[i].x, centre.x, 1e-3);
      EXPECT_NEAR(vertices[i].y, centre.y, 1e-3);
   }
}
