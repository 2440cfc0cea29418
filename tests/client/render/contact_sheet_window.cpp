// Every object painter and every effect drawn once through OpenGL (Mesa's software renderer) on a
// grid, kept as build/test-output/render_contact_sheet.png to be looked at: each cell must hold
// drawn pixels of its own colour family.
#include "client/fx/EngineTrailPainter.h"
#include "client/fx/FXManager.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/Badges.h"
#include "client/render/EditorMarkerPainter.h"
#include "client/render/EnergyGauge.h"
#include "client/render/HealthBar.h"
#include "client/render/Logo.h"
#include "client/render/PainterShapes.h"
#include "client/render/engineered/ForceFieldPainter.h"
#include "client/render/engineered/TurretPainter.h"
#include "client/render/gametypes/CorePainter.h"
#include "client/render/gametypes/NexusPainter.h"
#include "client/render/items/FlagPainter.h"
#include "client/render/items/ItemPainters.h"
#include "client/render/items/TextItemPainter.h"
#include "client/render/nav/NavMeshZonePainter.h"
#include "client/render/ship/ShipPainter.h"
#include "client/render/weapons/WeaponPainters.h"
#include "client/render/zones/TeleporterPainter.h"
#include "client/render/zones/ZonePainters.h"
#include "support/CanvasImage.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::PixelBox;
using TestSupport::Rgb;

namespace {

// Colour families a cell is checked for, on 0..255 channels.
enum class Family { Red, Green, Blue, Yellow, Cyan, Magenta, Orange, White };

// The families overlap, so this is a membership test and not a classification: (200, 80, 0) counts
// as both red and orange. Blue is measured against the pixel's own blue channel, which lets darker
// shades pass. White takes in any grey brighter than 90 whose neighbouring channels differ by less
// than 30.
bool inFamily(const Rgb &p, Family f)
{
   switch(f) {
      case Family::Red: return p.r > 150 && p.g < 110 && p.b < 110;
      case Family::Green: return p.g > 120 && p.r < 110 && p.b < 150;
      case Family::Blue: return p.b > 100 && p.r < p.b * 0.65f && p.g < p.b * 0.65f;
      case Family::Yellow: return p.r > 150 && p.g > 150 && p.b < 100;
      case Family::Cyan: return p.g > 150 && p.b > 150 && p.r < 110;
      case Family::Magenta: return p.r > 100 && p.b > 100 && p.g < 80;
      case Family::Orange: return p.r > 180 && p.g > 60 && p.g < 200 && p.b < 80;
      case Family::White: return p.r > 90 && std::abs(p.r - p.g) < 30 && std::abs(p.g - p.b) < 30;
   }
   // Reached just for a value outside the enum, since each family returns from its own case.
   return false;
}

const char *familyName(Family f)
{
   // The enum value is the index, so the names must stay in the order of Family, and a new family
   // needs its name at the same position.
   const char *names[] = {"red", "green", "blue", "yellow", "cyan", "magenta", "orange", "white"};
   return names[int(f)];
}

// The grid fills the 800x600 canvas: 8 columns of 100, and 7 rows of about 85.7 whose lowest 12
// units hold the label. That makes 56 places, of which the list below uses 52.
constexpr int Columns = 8;
constexpr int Rows = 7;
constexpr F32 CellW = 100;
constexpr F32 CellH = 600.0f / Rows;
constexpr F32 LabelH = 12;

// The closures run after the function that builds them has returned, so they must not hold
// references to its local variables.
struct Cell {
   std::string label;
   Family family;
   std::function<void()> draw;  // drawn about (0, 0), the cell's centre above its label
};

const Color Blue(0, 0, 1), Red(1, 0, 0), Green(0, 1, 0), Neutral(0.8f, 0.8f, 0.8f);

// The outline as four corners in order around the square. Zone painters take it together with the
// triangles from boxFill, so both must be given the same half size.
std::vector<Point> box(F32 half)
{
   return {Point(-half, -half), Point(half, -half), Point(half, half), Point(-half, half)};
}

// The same square as two triangles that share the diagonal from (-half, -half) to (half, half).
std::vector<Point> boxFill(F32 half)
{
   return {Point(-half, -half), Point(half, -half), Point(half, half),
           Point(-half, -half), Point(half, half),  Point(-half, half)};
}

// The angle is lowered by a quarter turn before the ship is drawn, so the blue ship's -FloatHalfPi
// becomes a half turn. The saved matrix undoes the rotation on return.
void shipAt(const F32 thrust[4], const Color &color, F32 angle, bool shield, bool sensor, bool repair, bool armor,
            U32 time)
{
   SavedMatrix saved;
   rotateBy(angle - FloatHalfPi);
   renderShip(thrust, color, 1, 0.8f, 24, time, shield, sensor, repair, armor);
}

// Points lie a tenth of a turn apart, so ten of them close the circle: with radius 100, point 0 is
// at (100, 0) and point 5 at (-100, 0).
std::vector<Point> corePanels(F32 radius)
{
   std::vector<Point> points;
   for(S32 i = 0; i < CorePanelCount; i++)
      points.push_back(Point(radius * std::cos(F32(i) * FloatTau / 10), radius * std::sin(F32(i) * FloatTau / 10)));
   return points;
}

// Draws what the canvas-placed call draws, moved so that the canvas point lands on the cell's
// centre and scaled.
void canvasPlaced(const Point &canvasPoint, F32 scale, const std::function<void()> &draw)
{
   // The matrix call made last acts on a point first, so a point is shifted and then scaled. With
   // (400, 73) and 0.16, the canvas point (500, 73) lands at (16, 0). In the other order the shift
   // would stay unscaled and throw the drawing far outside its cell.
   SavedMatrix saved;
   scaleUniform(scale);
   translateBy(Point(-canvasPoint.x, -canvasPoint.y));
   draw();
}

// Both effect managers are still empty when this runs. The closures hold references to them, so
// they draw what is added later, and the managers must outlive the returned list.
std::vector<Cell> cells(const FXManager &fx, const FXManager &whirl)
{
   // These arrays are static so that lambdas without a capture can name them and still find them
   // when they run after the return.
   static const F32 noThrust[4] = {0, 0, 0, 0};
   static const F32 forward[4] = {0.8f, 0, 0, 0};
   static const F32 sideways[4] = {0, 0.7f, 0.6f, 0};
   // Ten entries to go with the ten panel points, mixing full, partial and zero health so that the
   // core is not drawn just in its undamaged state.
   static const F32 health[10] = {1, 1, 0.5f, 0, 1, 1, 1, 0.2f, 1, 1};
   std::vector<Cell> c;
   c.push_back({"ship blue", Family::Blue, [] { shipAt(forward, Blue, -FloatHalfPi, true, false, false, false, 0); }});
   c.push_back({"ship red", Family::Red, [] { shipAt(sideways, Red, 0.5f, false, true, false, false, 300); }});
   c.push_back({"ship green", Family::Green, [] { shipAt(noThrust, Green, 2, false, false, true, true, 0); }});
   c.push_back({"ship neutral", Family::White, [] { shipAt(noThrust, Neutral, 1, false, false, false, false, 0); }});
   c.push_back({"spawn shield", Family::Green, [] {
                   // The painter takes no colour argument, so the colour is set first.
                   setColor(Color(0, 0.65f, 0));
                   renderSpawnShield(Point(0, 0), FloatPi / 12, 0.3f);
                }});
   c.push_back({"repair beams", Family::Red, [] {
                   renderShipRepairBeams(Point(-30, 0), {Point(30, -25), Point(30, 25)}, 1);
                }});
   c.push_back({"coords", Family::White,
                [] { canvasPlaced(Point(0, 60), 1, [] { renderShipCoords(Point(-12.7f, -8), true, 1); }); }});
   c.push_back({"aim line", Family::Green, [] {
                   SavedMatrix saved;
                   // Here the shift comes before the scale, so it stays 35 cell units; after the
                   // scale it would shrink to about 2.5.
                   translateBy(Point(0, -35));
                   scaleUniform(0.07f);
                   renderAimLine();
                }});
   c.push_back({"scope", Family::Blue, [] { renderScopeRange(Blue, Point(0, 0), 0.1f); }});
   c.push_back({"health bar", Family::Yellow, [] {
                   setColor(Colors::yellow);
                   renderHealthBar(Point(1, 0), Point(0, 0), 0.7f, 60, 10);
                }});
   c.push_back({"flag blue", Family::Blue, [] { renderFlag(Point(0, 0), Blue); }});
   c.push_back({"flag red", Family::Red, [] { renderFlag(Point(0, 0), Red); }});
   c.push_back({"loadout", Family::Red, [] {
                   SavedMatrix saved;
                   // Some painters are drawn larger than a cell and shrunk to fit: this box of 120
                   // units becomes 60, within the roughly 73 units above the label.
                   scaleUniform(0.5f);
                   renderLoadoutZone(Red, box(60), boxFill(60), Point(0, 0), 0.3f);
                }});
   c.push_back(
      {"goal", Family::Blue, [] { renderGoalZone(Blue, box(30), boxFill(30), Point(0, 0), 0, false, 0, 0, false); }});
   // The zone is blue as in the cell before, but yellow is looked for. The cell therefore fails if
   // the two changed arguments have no visible effect.
   c.push_back({"goal glow", Family::Yellow,
                [] { renderGoalZone(Blue, box(30), boxFill(30), Point(0, 0), 0, false, 1, 0, true); }});
   c.push_back({"nexus", Family::Green, [] { renderNexus(box(30), boxFill(30), true, 0.2f, Point(0, 0), 0); }});
   c.push_back({"slip zone", Family::Cyan, [] {
                   SavedMatrix saved;
                   scaleUniform(0.35f);
                   renderSlipZone(box(100), boxFill(100), Point(0, 0));
                }});
   c.push_back({"speed zone", Family::Red, [] {
                   renderSpeedZone(
                      {Point(-30, -10), Point(0, -25), Point(30, -10), Point(-30, 10), Point(0, -5), Point(30, 10)});
                }});
   c.push_back({"teleporter", Family::Blue, [] { renderTeleporter(Point(0, 0), 0, false, 1234, 0, 1, 35, 1, {}); }});
   c.push_back({"teleporter 1", Family::Magenta,
                [] { renderTeleporter(Point(0, 0), 1, true, 4321, 0.8f, 0.6f, 35, 1, {Point(45, 30)}); }});
   c.push_back({"nav zone", Family::Green, [] { renderNavMeshZone(Point(0, 0), box(30), boxFill(30), 17); }});
   c.push_back({"nav borders", Family::Cyan, [] {
                   renderNavMeshBorders({Point(-35, -20), Point(35, -20), Point(-30, 15), Point(30, 25)});
                }});
   c.push_back(
      {"turret blue", Family::Blue, [] { renderTurret(Blue, true, 0.9f, -1.2f, Point(0, 20), Point(0, -1)); }});
   c.push_back({"turret red", Family::Red, [] { renderTurret(Red, false, 0.4f, -2, Point(0, 20), Point(0, -1)); }});
   c.push_back({"force field", Family::Blue, [] {
                   renderForceFieldProjector(Blue, Point(0, 30), Point(0, -1), true);
                   renderForceField(Point(0, 15), Point(0, -35), Blue, true);
                }});
   // Same geometry as the cell before with the last flag off for projector and field alike, so the
   // two states can be compared side by side.
   c.push_back({"field down", Family::Red, [] {
                   renderForceFieldProjector(Red, Point(0, 30), Point(0, -1), false);
                   renderForceField(Point(0, 15), Point(0, -35), Red, false);
                }});
   // The closure copies the style because the loop variable is gone by the time it runs. The style
   // also picks the expected family, so the order of that array is part of the check.
   for(S32 style = 0; style < 4; style++) {
      const Family families[4] = {Family::Magenta, Family::Yellow, Family::Cyan, Family::Green};
      c.push_back({"bullet " + std::to_string(style), families[style], [style] {
                      SavedMatrix saved;
                      scaleUniform(3);
                      renderProjectile(style, Point(0, 0), 100);
                   }});
   }
   c.push_back({"mine", Family::White, [] { renderMine(Point(0, 0), true, true); }});
   c.push_back({"spy bug", Family::Blue, [] { renderSpyBug(Blue, Point(0, 0), true); }});
   c.push_back({"grenade", Family::Yellow, [] { renderGrenade(1, Point(0, 0), 0.02f); }});
   c.push_back({"repair item", Family::Red, [] { renderRepairItem(Point(0, 0), false); }});
   c.push_back({"energy item", Family::Orange, [] { renderEnergyItem(Point(0, 0)); }});
   c.push_back({"test item", Family::Yellow, [] { renderTestItem(Point(0, 0), 30); }});
   c.push_back({"resource", Family::White, [] { renderResourceItem(Point(0, 0), 1.5f); }});
   c.push_back({"asteroid", Family::White, [] { renderAsteroid(1, Point(0, 0), 0.4f); }});
   c.push_back({"worm spot", Family::Red, [] {
                   SavedMatrix saved;
                   scaleUniform(6);
                   renderWormSpot(Point(0, 0));
                }});
   c.push_back({"soccer ball", Family::White, [] { renderSoccerBall(Point(0, 0), 20); }});
   c.push_back({"core", Family::Red, [] { renderCore(Point(0, 0), 35, Red, 3000, corePanels(100), health, 1); }});
   c.push_back({"core simple", Family::Blue, [] { renderCoreSimple(Point(0, 0), Blue, 60); }});
   c.push_back({"text item", Family::Blue, [] { renderTextItem("Text", Point(-35, 10), Point(35, -10), 22, Blue); }});
   // Blue is passed here as in the cell before, yet green is looked for: the game's name is drawn
   // as the logo and not as plain text.
   c.push_back({"text logo", Family::Green, [] { renderTextItem("Plaxor", Point(-30, 0), Point(30, 0), 2.3f, Blue); }});
   // The title is centred on (400, 73) and about 541 units wide, so at 0.16 it takes about 87 of
   // the cell's 100 units.
   c.push_back({"logo", Family::Green, [] { canvasPlaced(Point(400, 73), 0.16f, [] { renderMainMenuLogo(); }); }});
   c.push_back({"badges", Family::Yellow, [] {
                   renderBadge(0, -25, -5, 16);
                   renderBadge(2, 10, -10, 22);
                }});
   c.push_back(
      {"energy gauge", Family::Cyan, [] { canvasPlaced(Point(115, 575), 0.4f, [] { renderEnergyGauge(70000); }); }});
   c.push_back({"4-way arrow", Family::White, [] {
                   setColor(Colors::white);
                   SavedMatrix saved;
                   scaleUniform(2);
                   drawFourWayArrow(Point(0, 0));
                }});
   c.push_back({"vertex", Family::Magenta, [] {
                   renderVertex(0, Point(-15, 0), 3, 0.5f);
                   renderTinyVertex(0.2f, Point(25, 0), true);
                }});
   c.push_back({"engine trail", Family::Yellow, [] {
                   // Twelve nodes 6 units apart run from x = -35 to 31 along a wave. The first six
                   // are boosted, so both kinds of node and the change between them are drawn.
                   std::vector<EngineTrail::Node> nodes(12);
                   for(size_t i = 0; i < nodes.size(); i++) {
                      nodes[i].pos = Point(-35 + F32(i) * 6, 15 * std::sin(F32(i) * 0.6f));
                      nodes[i].boosted = i < 6;
                   }
                   // Line width is state of the backend and is not tied to the matrix. It is set
                   // back afterwards, or the cells that follow would be drawn with thick lines.
                   getDrawBackend()->setLineWidth(4);
                   renderEngineTrail(nodes);
                   getDrawBackend()->setLineWidth(getDefaultLineWidth());
                }});
   // Effects, in the effects' own pass, placed by where they were added.
   c.push_back({"sparks", Family::Orange, [&fx] {
                   // The blast rings out 50 units and more: the whole effect shrunk into its cell.
                   SavedMatrix saved;
                   scaleUniform(0.45f);
                   fx.render(1);
                }});
   c.push_back({"teleport in", Family::Magenta, [&whirl] {
                   SavedMatrix saved;
                   scaleUniform(0.5f);
                   whirl.render(0);
                }});
   return c;
}

}  // namespace

// All cells are drawn into a single frame, which is read back and saved before any of them is
// checked, so the picture is there to look at even when a cell fails.
TEST(ContactSheetWindow, EveryPainterAndEffectDrawsInItsColours)
{
   TestSupport::VirtualScreen screen(1024, 768);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   // The window needs the virtual screen's display, so it is created after it and, as the later
   // local, destroyed before it.
   TestSupport::TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();
   // The checks below use canvas units as pixel positions, which holds just while the window has
   // the canvas's own size of 800x600.
   ASSERT_EQ(gScreenInfo.getWindowWidth(), 800);
   ASSERT_EQ(gScreenInfo.getWindowHeight(), 600);

   // The effects are added about (0, 0) and aged a little; their cells move them into place.
   FXManager fx, whirl;
   std::vector<Cell> list = cells(fx, whirl);
   // A 57th cell would begin at y = 600, below the canvas, and could not be checked.
   ASSERT_LE(list.size(), size_t(Columns * Rows));
   // Cell 10 is in column 2, row 1: x = 2.5 * 100 = 250, and y = 85.7 + 73.7 / 2, about 122.6. The
   // label strip is left out of the height, so the drawing sits centred above it.
   auto centreOf = [](size_t i) {
      return Point((F32(i % Columns) + 0.5f) * CellW, F32(i / Columns) * CellH + (CellH - LabelH) / 2);
   };
   fx.addExplosion(Point(0, 0), 0.3f, {Colors::orange, Color(1, 0.6f, 0)});
   fx.addBlast(Point(0, 0), 250);
   fx.addBurst(Point(0, 0), Point(0.03f, 0.03f), Colors::orange, Colors::yellow);
   fx.addParticle(Point(-20, 20), Point(10, 0), Colors::orange, 1, ParticleKind::Line);
   fx.addDebrisPiece({Point(0, 0), Point(0, 12), Point(5, 6)}, Colors::orange, Point(25, 20), Point(0, 0), 100, 1, 2);
   fx.addTextEffect("+5", Colors::orange, Point(-25, -10));
   fx.idle(40);
   // The teleport effect has a manager of its own so that it can be aged by 450 while the sparks
   // are aged by just 40.
   whirl.addTeleportInEffect(Point(0, 0), 1);
   whirl.idle(450);

   window.clear();
   for(size_t i = 0; i < list.size(); i++) {
      const Point centre = centreOf(i);
      // The matrix is restored at the end of each pass; otherwise the shifts would add up and the
      // second cell would already be misplaced.
      SavedMatrix saved;
      translateBy(centre);
      list[i].draw();
   }
   // Labels in dark grey under each cell, clear of the checked area.
   for(size_t i = 0; i < list.size(); i++) {
      const F32 left = F32(i % Columns) * CellW, top = F32(i / Columns + 1) * CellH - LabelH;
      // This grey is 102 on the 0..255 scale and would count as White, so the text has to stay out
      // of the checked area. The frame's grey is about 38, too dark for any family.
      setColor(0.4f, 0.4f, 0.4f);
      drawStrokeString(left + 3, top + 1, 9, list[i].label);
      setColor(0.15f, 0.15f, 0.15f);
      emitShape(PrimitiveMode::LineLoop,
                {Point(left, top - (CellH - LabelH)), Point(left + CellW, top - (CellH - LabelH)),
                 Point(left + CellW, top + LabelH), Point(left, top + LabelH)});
   }

   // The picture is read before the swap, because the back buffer's contents are undefined
   // afterwards.
   CanvasImage image = CanvasImage::read();
   const std::string path = image.save("render_contact_sheet");
   window.swap();

   for(size_t i = 0; i < list.size(); i++) {
      SCOPED_TRACE(list[i].label);
      // The area keeps clear of frame and label. In the first cell it covers x from 2 to 97 and y
      // from 2 to 70, both ends included, while the label strip begins at about 73.7.
      const int left = int(F32(i % Columns) * CellW) + 2;
      const int top = int(F32(i / Columns) * CellH) + 2;
      const PixelBox area{left, top, left + int(CellW) - 5, top + int(CellH - LabelH) - 5};
      int inFamilyCount = 0;
      for(int y = area.top; y <= area.bottom; y++)
         for(int x = area.left; x <= area.right; x++)
            inFamilyCount += inFamily(image.at(x, y), list[i].family);
      // The limit is low so that painters made of thin lines pass. It shows that something was
      // drawn in the right colour, not that the shape is right; that is what the saved picture is
      // for.
      EXPECT_GE(inFamilyCount, 12) << "too few " << familyName(list[i].family) << " pixels in the cell (" << path
                                   << ")";
   }
}

TEST(ContactSheetWindow, TheLogoSpellsTheNameLetterByLetter)
{
   TestSupport::VirtualScreen screen(1024, 768);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   TestSupport::TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();

   // The main menu's title, then each letter alone on a line of its own, all at scale 1.4.
   window.clear();
   renderMainMenuLogo();
   // renderLogo takes a letter mask, a height and a scale but no colour, so the colour is set
   // beforehand.
   setColor(Colors::green);
   // Integer division puts letters 0 to 2 at height 250 and letters 3 to 5 at 420. A letter drawn
   // alone keeps its place in the whole word, so separate calls can build up one line.
   for(S32 letter = 0; letter < LogoLetterCount; letter++)
      renderLogo(1u << letter, 250 + F32(letter / 3) * 170, 1.4f);
   // Clearing the lowest three bits takes out P, l and a, which the loop has already put on this
   // line.
   renderLogo(LogoAllLetters & ~0x7u, 250, 1.4f);
   CanvasImage image = CanvasImage::read();
   image.save("render_logo");
   window.swap();

   // The search stops at row 118 because the release text below it is found with the same green
   // and would stretch the box.
   PixelBox title = image.boxOfColor(Colors::green, 60, PixelBox{0, 0, 799, 118});
   EXPECT_NEAR((title.left + title.right) / 2.0, 400, 2);
   // The whole word is 3609 font units wide and the title's scale is 0.15, which gives about 541
   // pixels, from about 129 to 671 on the canvas.
   EXPECT_NEAR(title.width(), 3609 * 0.15, 3);
   EXPECT_NEAR(title.top, 73 - 304 * 0.15, 2);
   // This comes to about 116.5, just inside the rows that were searched.
   EXPECT_NEAR(title.bottom, 73 + 290 * 0.15, 2);
   EXPECT_FALSE(image.boxOfColor(Colors::green, 60, PixelBox{300, 118, 500, 132}).empty()) << "Release 017b";

   // Line one holds the whole name (P, l, a alone, then x, o, r from the full mask minus those),
   // line two x, o and r again: the halves of each line meet in the middle.
   const F32 s = 0.15f * 1.4f, left = (800 - 3609 * s) / 2;
   // At this scale the word is about 758 pixels wide and starts at about 21, which puts the split
   // at column 357. Just the outer edges are compared below, so it does not matter that the rows
   // may trim the tallest letters.
   PixelBox firstHalf = image.boxOfColor(Colors::green, 60, PixelBox{0, 190, int(left + 1600 * s), 320});
   PixelBox secondHalf = image.boxOfColor(Colors::green, 60, PixelBox{int(left + 1600 * s), 190, 799, 320});
   PixelBox lineTwo = image.boxOfColor(Colors::green, 60, PixelBox{0, 360, 799, 490});
   EXPECT_NEAR(firstHalf.left, left, 2);
   EXPECT_NEAR(secondHalf.right, left + 3609 * s, 2);
   // 21 + 1650 * 0.21 is about 367.6. Had the letter been moved to the start of its line, the box
   // would begin near 21.
   EXPECT_NEAR(lineTwo.left, left + 1650 * s, 2) << "the x begins line two";
   // The right edge is the same as on line one, about 779, so the last letter stands in the same
   // column whether drawn alone or with others.
   EXPECT_NEAR(lineTwo.right, left + 3609 * s, 2);
}
