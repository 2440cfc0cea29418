/*
 * Turns the editor's document, mouse state and messages into one drawn picture; render fixes the
 * order, and whatever is drawn later covers what came before. The grid and the preview ranges
 * convert level positions to canvas pixels themselves, the level's objects and walls are drawn
 * under a matrix holding the view's offset and zoom, and the panels and messages follow in plain
 * canvas pixels once that matrix is popped. Line width, colour, blend mode and matrix are shared
 * drawing state, so a part that changes the width, blending or matrix puts it back for the next
 * one. The panel texts are first built as values by infoPanel and itemPanel and then drawn by
 * separate methods. While a pass over wall objects runs, the game's canvas is swapped for a
 * wrapper that batches vertex marks.
 */
#include "editor/EditorRenderer.h"

#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/EditorMarkerPainter.h"
#include "client/render/LineWidths.h"
#include "client/render/ship/ShipPainter.h"
#include "client/screen/LineEditor.h"
#include "client/screen/UserInterface.h"
#include "core/Canvas.h"
#include "core/EditorMarkerDrawing.h"
#include "core/EditorObject.h"
#include "core/Game.h"
#include "core/ObjectTypes.h"
#include "editor/EditorDocument.h"
#include "editor/EditorMessages.h"
#include "editor/EditorMouse.h"
#include "editor/EditorObjectDatabase.h"
#include "multiplayer/ClientGame.h"
#include "objects/walls/WallSegmentManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeindex>
#include <typeinfo>

namespace Orv {

namespace {

constexpr S32 HorizMargin = UserInterface::horizMargin;
constexpr S32 VertMargin = UserInterface::vertMargin;

constexpr Color ErrorColor(1, 0.5f, 0.5f);
constexpr Color PanelFill(0, 0.35f, 0);
constexpr Color PromptFill(0.3f, 0.6f, 0.3f);
constexpr Color PromptText(0.9f, 0.9f, 0.9f);

/// The text of a panel line, formatted the way the panel shows it (a 512-character buffer).
template <typename... Args> std::string formatted(const char *format, Args... args)
{
   // Longer text is cut to 511 characters plus the terminator, since snprintf gets the buffer's
   // size. The arguments go through a C variable argument list, so strings must be passed as
   // c_str().
   char buffer[512];
   std::snprintf(buffer, sizeof buffer, format, args...);
   return buffer;
}

Canvas &canvasOf(const EditorRenderer::Frame &frame)
{
   // Without a game, or with a game that has no canvas, the silent canvas stands in, so callers
   // get a usable reference and need no null check.
   Game *game = frame.document.getGame();
   Canvas *canvas = game ? game->getCanvas() : nullptr;
   return canvas ? *canvas : *getSilentCanvas();
}

/// The lines across the canvas every spacing pixels from the offset on, in one draw.
void drawGridLines(F32 spacing, const Point &offset, S32 width, S32 height)
{
   // A spacing under a pixel would only fill the canvas, one line a pixel.
   if(!(spacing >= 1))
      return;
   // The offset is where level point 0 falls on the canvas, and fmod reduces it to the first line
   // near the edge. With spacing 25.5 an offset of 60 starts at 9, then 34.5. fmod keeps the sign,
   // so an offset of -30 starts at -4.5, just off the canvas, and goes on at 21; no line is missed
   // either way.
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   for(F32 y = std::fmod(offset.y, spacing); y < F32(height); y += spacing) {
      backend->vertex(0, y);
      backend->vertex(F32(width), y);
   }
   for(F32 x = std::fmod(offset.x, spacing); x < F32(width); x += spacing) {
      backend->vertex(x, 0);
      backend->vertex(x, F32(height));
   }
   backend->end();
}

/// The union of axis-aligned squares as rectangles that do not overlap: the squares' edges cut
/// the plane into cells, and each row of cells inside some square gives its runs.
void fillUnionOfSquares(const std::vector<Point> &centres, F32 half)
{
   // Example: half 10 with centres (0,0) and (10,0) gives the x edges -10, 0, 10, 20 and the y
   // edges -10, 10. The one row has three covered cells, which join into a single rectangle from
   // -10 to 20. The overlap between 0 and 10 is filled once, which matters under additive
   // blending, where a second fill would brighten it.
   std::vector<F32> xs, ys;
   for(const Point &c : centres) {
      xs.push_back(c.x - half), xs.push_back(c.x + half);
      ys.push_back(c.y - half), ys.push_back(c.y + half);
   }
   // unique removes only neighbouring equals, so the edges must be sorted first. Squares sharing
   // an edge would otherwise leave cells of no width.
   std::sort(xs.begin(), xs.end());
   xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
   std::sort(ys.begin(), ys.end());
   ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
   // Called with cell midpoints. No square's edge runs through the inside of a cell, so one point
   // decides for the whole cell.
   auto covered = [&](F32 x, F32 y) {
      for(const Point &c : centres)
         if(x > c.x - half && x < c.x + half && y > c.y - half && y < c.y + half)
            return true;
      return false;
   };
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Quads);
   // With no centres both lists are empty; writing the test as j + 1 < size avoids the unsigned
   // wrap that size() - 1 would give.
   for(size_t j = 0; j + 1 < ys.size(); j++) {
      const F32 midY = (ys[j] + ys[j + 1]) / 2;
      size_t i = 0;
      while(i + 1 < xs.size()) {
         if(!covered((xs[i] + xs[i + 1]) / 2, midY)) {
            i++;
            continue;
         }
         // Extends the run over covered cells; xs[end] is then its right edge. The search resumes
         // at end, which is either an uncovered cell or the last edge.
         size_t end = i + 1;
         while(end + 1 < xs.size() && covered((xs[end] + xs[end + 1]) / 2, midY))
            end++;
         backend->vertex(xs[i], ys[j]);
         backend->vertex(xs[end], ys[j]);
         backend->vertex(xs[end], ys[j + 1]);
         backend->vertex(xs[i], ys[j + 1]);
         i = end;
      }
   }
   backend->end();
}

/// The installed canvas with the tiny vertex marks held back until drawDeferred (marks drawn
/// under a moved transform, or before the transform moves, are not held back).
class VertexDeferringCanvas : public Canvas {
public:
   // The list belongs to the caller and outlives this canvas. Clearing it here drops leftovers but
   // keeps its allocated room.
   VertexDeferringCanvas(Canvas &inner, std::vector<TinyVertexDrawing> &deferred) : mInner(inner), mDeferred(deferred)
   {
      mDeferred.clear();
   }
   // Paints straight onto the inner canvas, under whatever transform is in force at the call. The
   // list is emptied afterwards, so calling it again with nothing new held back draws nothing.
   void drawDeferred()
   {
      for(const TinyVertexDrawing &d : mDeferred)
         mInner.paint(d);
      mDeferred.clear();
   }

   F32 getWidth() const override { return mInner.getWidth(); }
   F32 getHeight() const override { return mInner.getHeight(); }
   void setColor(const Color &color, F32 alpha) override { mInner.setColor(color, alpha); }
   F32 getDefaultLineWidth() const override { return mInner.getDefaultLineWidth(); }
   void setLineWidth(F32 width) override { mInner.setLineWidth(width); }
   void pushTransform() override
   {
      // Depth 0 means the transform is the one this canvas started with. Pushing does not flush
      // the marks: moves made at a greater depth are undone by the matching pop, so the held-back
      // marks still land in the right place.
      mDepth++;
      mInner.pushTransform();
   }
   void popTransform() override
   {
      mDepth--;
      mInner.popTransform();
   }
   void translate(const Point &offset) override
   {
      moving();
      mInner.translate(offset);
   }
   void rotate(F32 radians) override
   {
      moving();
      mInner.rotate(radians);
   }
   void scale(F32 factor) override
   {
      moving();
      mInner.scale(factor);
   }
   // This and the other shape and text calls go through at once, so they come out beneath marks
   // that were requested earlier but are still held back.
   void drawPointVector(const std::vector<Point> &points, DrawMode mode) override
   {
      mInner.drawPointVector(points, mode);
   }
   void drawOffsetPointVector(const Point &offset, const std::vector<Point> &points, DrawMode mode) override
   {
      mInner.drawOffsetPointVector(offset, points, mode);
   }
   void drawSquare(const Point &centre, F32 halfSize, bool filled) override
   {
      mInner.drawSquare(centre, halfSize, filled);
   }
   void drawCircle(const Point &centre, F32 radius) override { mInner.drawCircle(centre, radius); }
   void drawFilledCircle(const Point &centre, F32 radius) override { mInner.drawFilledCircle(centre, radius); }
   void drawFilledPolygon(const std::vector<Point> &points) override { mInner.drawFilledPolygon(points); }
   void drawString(F32 x, F32 y, F32 size, const std::string &text) override { mInner.drawString(x, y, size, text); }
   void drawCenteredString(F32 x, F32 y, F32 size, const std::string &text) override
   {
      mInner.drawCenteredString(x, y, size, text);
   }
   F32 getStringWidth(F32 size, const std::string &text) const override { return mInner.getStringWidth(size, text); }
   void paintKind(std::type_index kind, const void *drawing) override
   {
      // The type check is what makes the cast from void valid. The mark is copied into the list,
      // so it does not depend on the caller's object still existing when it is painted.
      if(kind == std::type_index(typeid(TinyVertexDrawing)) && mDepth == 0)
         mDeferred.push_back(*static_cast<const TinyVertexDrawing *>(drawing));
      else
         mInner.paintKind(kind, drawing);
   }

private:
   /// The held-back marks are drawn where they were meant before the transform moves.
   void moving()
   {
      // Only a move at depth 0 shifts the transform that the held-back marks rely on. Deeper moves
      // end with their pop and need no flush.
      if(mDepth == 0)
         drawDeferred();
   }

   // Held by reference: the wrapped canvas must live at least as long as this one.
   Canvas &mInner;
   std::vector<TinyVertexDrawing> &mDeferred;
   // Pushes not yet popped. Pushes and pops have to balance, or later marks would no longer be
   // recognised as drawn at the starting transform.
   S32 mDepth = 0;
};

// itemPanel sets the help to a single space when the first selected object has no attributes or
// when several objects are selected; that counts as nothing to show.
bool isShownHelp(const std::string &help)
{
   return !help.empty() && help != " ";
}

}  // namespace

// ---- the frame ---------------------------------------------------------------------------------

void EditorRenderer::render(const Frame &frame)
{
   EditorDocument &document = frame.document;
   EditorMouse &mouse = frame.mouse;

   mouse.mouseMoveHandled = false;

   // Both backgrounds are drawn before the matrix is set, because they work out canvas positions
   // and apply the zoom on their own.
   if(frame.previewMode)
      renderSpyBugAndTurretRanges(frame);
   else
      renderGrid(frame);

   getDrawBackend()->pushMatrix();
   // Translation comes before scaling, so a level point lands at point * scale + offset. With
   // offset (100,50) and scale 2, level point (10,10) appears at (120,70). Swapping the two calls
   // would scale the offset too.
   translateBy(document.offset);
   scaleUniform(document.scale);

   // What the walls are drawn displaced by: the drag's offset while a drag goes on.
   if(!document.dragging)
      document.setDragOffset(Point(0, 0));

   // Either database may be null; renderWalls and renderObjects return at once then, so no check
   // is needed here.
   EditorObjectDatabase *level = document.getLevelDatabase();
   EditorObjectDatabase *scripts = document.getScriptResults();
   // Selected and lit-up items of the level come last so that they lie over everything unselected,
   // with selected walls on top. Script results are drawn with kind 0 only, and their walls come
   // from the wall manager alone.
   renderWalls(frame, scripts, false, true);
   renderWalls(frame, level, false, false);
   renderObjects(frame, level, 0, false);
   renderObjects(frame, scripts, 0, true);
   renderObjects(frame, level, 1, false);
   renderWalls(frame, level, true, false);

   if(mouse.creatingWall || mouse.creatingLine)
      renderWallInProgress(frame);

   // Marks the vertex being dragged unless it is already highlighted or selected. The range check
   // guards against an index that no longer fits the item, and point items are left out.
   EditorObject *dragItem = document.dragItem;
   const S32 dragVertex = document.dragVertex;
   if(!frame.previewMode && dragItem && dragItem->isSelected() && dragVertex >= 0 &&
      dragVertex < dragItem->getVertCount() && dragItem->getGeomType() != GeomPoint &&
      dragVertex != dragItem->getHighlightedVert() && !dragItem->vertSelected(dragVertex))
      renderVertex(0, dragItem->getVert(dragVertex), -1, document.scale);

   // From here on coordinates are canvas pixels; anything placed by level position has to be
   // converted first.
   getDrawBackend()->popMatrix();

   if(frame.previewMode)
      renderReferenceShip(frame);
   else {
      renderDock(frame);
      renderInfoPanel(frame);
      renderItemInfoPanel(frame);
   }

   renderSelectionBox(frame);

   if(mouse.showPanArrow) {
      setColor(Colors::white);
      drawFourWayArrow(mouse.panAnchor);
   }

   // Must follow renderDock, which clears this flag on the dock templates. The highlight therefore
   // lasts for one dock drawing and goes out by itself when the mouse leaves.
   if(!frame.previewMode && document.dockHoverItem && document.isMouseOnDock(frame.canvasWidth, frame.canvasHeight))
      document.dockHoverItem->setLitUp(true);

   renderSaveMessage(frame);
   renderWarnings(frame);
   renderTextEntryOverlay(frame);
   // Calling an empty std::function throws, hence the test.
   if(frame.renderConsole)
      frame.renderConsole();
}

// ---- what the panels say -----------------------------------------------------------------------

EditorRenderer::InfoPanel EditorRenderer::infoPanel(const Frame &frame)
{
   const EditorDocument &document = frame.document;
   InfoPanel panel;

   // A valid dragged vertex takes precedence over the mouse. Otherwise the position is the snapped
   // one, the same calculation renderWallInProgress uses for its loose end, so the two agree.
   Point cursor;
   if(document.dragItem && document.dragVertex >= 0 && document.dragVertex < document.dragItem->getVertCount())
      cursor = document.dragItem->getVert(document.dragVertex);
   else
      cursor = frame.mouse.snapPoint(document.canvasToLevel(document.mousePos));
   panel.lines[0] = {formatted("Cursor X,Y: %2.1f,%2.1f", double(cursor.x), double(cursor.y)), Colors::white};
   panel.lines[1] = {formatted("Zoom Scale: %2.2f", double(document.scale)), Colors::white};
   const Game *game = document.getGame();
   panel.lines[2] = {formatted("Team Count: %d", game ? game->getTeamCount() : 0), Colors::white};

   const std::string &fileName = document.getLevelFileName();
   // Only the last extension is dropped: "arena.v2.level" shows as "arena.v2", and a name without
   // a dot is shown whole.
   const size_t dot = fileName.rfind('.');
   const std::string shown = dot == std::string::npos ? fileName : fileName.substr(0, dot);
   const bool unsaved = document.needToSave();
   panel.lines[3] = {formatted("Filename: %s%s", unsaved ? "*" : "", shown.c_str()),
                     unsaved ? Colors::red : Colors::green};
   return panel;
}

EditorRenderer::ItemPanel EditorRenderer::itemPanel(const Frame &frame)
{
   const EditorDocument &document = frame.document;
   ItemPanel panel;

   // A hovered dock template takes over the whole panel; the selection is not looked at, and the
   // instruction and hover texts stay empty.
   if(EditorObject *dock = document.dockHoverItem) {
      panel.name = dock->getOnScreenName();
      panel.help = dock->getEditorHelpString();
      panel.color = Colors::green;
      return panel;
   }

   panel.color = Colors::yellow;
   S32 count = 0;
   bool multiple = false;
   // The first selected object supplies name, help and instruction; a later one blanks the help,
   // and a different name makes the panel generic. Two selected turrets while nothing is dragged
   // end as "Selected Turret (2)"; a turret and a wall end as "Multiple objects selected" with
   // neither prefix nor count.
   for(EditorObject *object : document.getObjects()) {
      if(object->isSelected()) {
         const std::string name = object->getOnScreenName();
         if(count == 0) {
            panel.name = name;
            const std::string attributes = object->getAttributeString();
            if(!attributes.empty()) {
               panel.help = "Attributes -> " + attributes;
               panel.instruction = object->getInstructionMsg();
            }
            else
               panel.help = " ";
         }
         else {
            // The first object's instruction stays in the panel, but renderItemInfoPanel draws it
            // only together with a shown help text, so this space hides both.
            panel.help = " ";
            if(name != panel.name) {
               panel.name = "Multiple objects selected";
               multiple = true;
            }
         }
         count++;
      }
      else if(object->isLitUp())
         panel.hover = std::string("Hover: ") + object->getOnScreenName();
   }

   if(!panel.name.empty() && !multiple) {
      panel.name = (document.dragging ? "Dragging " : "Selected ") + panel.name;
      if(count >= 2)
         panel.name += " (" + std::to_string(count) + ")";
   }
   return panel;
}

// ---- the parts ---------------------------------------------------------------------------------

void EditorRenderer::renderGrid(const Frame &frame)
{
   const EditorDocument &document = frame.document;
   const Game *game = document.getGame();
   // Without a game the grid falls back to 255 level units.
   const F32 gridSize = game ? game->getGridSize() : 255;
   const F32 brightness = frame.mouse.snapMode != 0 ? 0.5f : 1;

   // The fine grid has ten steps to each main one. At scale 0.5 and grid size 255 its lines are
   // 12.75 pixels apart; further out they would crowd together, so they are dropped. The brighter
   // main grid is drawn afterwards and covers the fine lines it coincides with.
   if(document.scale >= 0.5f) {
      const F32 grey = 0.2f * brightness;
      setColor(grey, grey, grey);
      drawGridLines(0.1f * gridSize * document.scale, document.offset, frame.canvasWidth, frame.canvasHeight);
   }
   const F32 grey = 0.4f * brightness;
   setColor(grey, grey, grey);
   drawGridLines(gridSize * document.scale, document.offset, frame.canvasWidth, frame.canvasHeight);

   const F32 axis = 0.7f * brightness;
   setColor(axis, axis, axis);
   // The width persists in the drawing layer, so it is set back to Standard after the two axis
   // lines through the level's origin.
   useLineWidth(LineWidth::Wide);
   const Point origin = document.levelToCanvas(Point(0, 0));
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   backend->vertex(0, origin.y);
   backend->vertex(F32(frame.canvasWidth), origin.y);
   backend->vertex(origin.x, 0);
   backend->vertex(origin.x, F32(frame.canvasHeight));
   backend->end();
   useLineWidth(LineWidth::Standard);
}

void EditorRenderer::renderSpyBugAndTurretRanges(const Frame &frame)
{
   const EditorDocument &document = frame.document;
   const Game *game = document.getGame();
   // Magenta stands in for the team colours when there is no game.
   auto teamColor = [game](S32 team) { return game ? game->getTeamColor(team) : Color(1, 0, 1); };

   // Spy bugs' ranges, one layer a team from the highest team down: where ranges of one team
   // overlap the area is filled once.
   std::vector<const EditorObject *> bugs;
   for(const EditorObject *object : document.getObjects())
      if(object->getObjectTypeNumber() == SpyBugType)
         bugs.push_back(object);
   if(!bugs.empty()) {
      // Sorting puts each team's bugs next to each other, which the grouping below depends on: a
      // group is closed when the next bug has another team.
      std::stable_sort(bugs.begin(), bugs.end(),
                       [](const EditorObject *a, const EditorObject *b) { return a->getTeam() > b->getTeam(); });
      DrawBackend *backend = getDrawBackend();
      // Under additive blending different teams' areas mix where they overlap: a red team adds
      // (0.45,0,0) and a blue one (0,0,0.45), together a purple. The scaled colour takes the place
      // of an alpha value.
      backend->setBlendMode(BlendMode::Additive);
      std::vector<Point> centres;
      for(size_t i = 0; i < bugs.size(); i++) {
         centres.push_back(document.levelToCanvas(bugs[i]->getVert(0)));
         // The test for the last bug comes first, so bugs[i + 1] is not read past the end.
         if(i + 1 == bugs.size() || bugs[i + 1]->getTeam() != bugs[i]->getTeam()) {
            const Color c = teamColor(bugs[i]->getTeam());
            setColor(Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f));
            // The centres are already canvas pixels, so the range of 300 level units has to be
            // scaled as well; at scale 0.5 each square reaches 150 pixels to every side.
            fillUnionOfSquares(centres, 300 * document.scale);
            centres.clear();
         }
      }
      // The turret ranges below, and what is drawn after them, rely on alpha blending.
      setAlphaBlending();
   }

   // What a selected or lit-up turret reaches.
   for(const EditorObject *object : document.getObjects()) {
      if(object->getObjectTypeNumber() != TurretType || !(object->isSelected() || object->isLitUp()))
         continue;
      // Each turret gets its own translucent square, so overlapping ranges look denser, unlike
      // those of the spy bugs.
      setColor(teamColor(object->getTeam()), 0.25f);
      const Point p = document.levelToCanvas(object->getVert(0));
      const F32 half = 800 * document.scale;
      UserInterface::drawRect(p.x - half, p.y - half, p.x + half, p.y + half, PrimitiveMode::Polygon);
   }
}

void EditorRenderer::renderObjects(const Frame &frame, EditorObjectDatabase *database, S32 kind, bool faint)
{
   if(!database)
      return;
   // Kind works as two flags: 1 for selected or lit-up, 2 for walls. Kind 3 is both.
   const bool wantSelected = kind == 1 || kind == 3;
   const bool wantWalls = kind == 2 || kind == 3;

   // Walls come in hundreds: their vertex marks are drawn after all of the pass's walls rather
   // than after each one, so the lines and the marks go to the graphics library in two draws
   // instead of two a wall.
   Game *game = frame.document.getGame();
   Canvas *installed = game ? game->getCanvas() : nullptr;
   // Nothing is gained by deferring when there is no visible canvas, so the swap is skipped then.
   const bool defer = wantWalls && installed && installed != getSilentCanvas();
   static std::vector<TinyVertexDrawing> deferred;  // keeps its room from frame to frame
   // The wrapper needs some canvas to refer to even when it is not used. Its constructor clears
   // the shared static list, so one call of this method must not run inside another.
   VertexDeferringCanvas deferring(defer ? *installed : *getSilentCanvas(), deferred);
   if(defer)
      game->setCanvas(&deferring);

   for(EditorObject *object : database->getObjectList()) {
      // Being lit up counts as selected here, so an object under the mouse moves to the later pass
      // and is drawn over its neighbours.
      const bool selected = object->isSelected() || object->isLitUp();
      const bool wall = isWallType(object->getObjectTypeNumber());
      if(selected == wantSelected && wall == wantWalls)
         object->renderInEditor(frame.document.scale, faint, frame.previewMode);
   }

   if(defer) {
      // The game must get its own canvas back before this method returns, since the wrapper is a
      // local object. The marks are then painted on the real canvas, over all the lines of the
      // pass.
      game->setCanvas(installed);
      deferring.drawDeferred();
   }
}

void EditorRenderer::renderWalls(const Frame &frame, EditorObjectDatabase *database, bool selectedPass, bool faint)
{
   if(!database)
      return;
   const EditorDocument &document = frame.document;
   // A database without a wall manager skips this part, but its wall objects are still drawn
   // below.
   if(WallSegmentManager *walls = WallSegmentManager::of(database)) {
      const Game *game = document.getGame();
      walls->renderWalls(canvasOf(frame), game ? game->getSettings() : nullptr, document.scale, document.dragging,
                         selectedPass, frame.previewMode, document.snapsToWallEdges(), faint ? 0.4f : 1);
   }
   // For faint walls the wall objects themselves are not drawn, so script results show the
   // manager's walls without the objects' own marks.
   if(!faint)
      renderObjects(frame, database, selectedPass ? 3 : 2, false);
}

void EditorRenderer::renderWallInProgress(const Frame &frame)
{
   const EditorDocument &document = frame.document;
   EditorMouse &mouse = frame.mouse;
   EditorObject *wall = mouse.newWallItem.get();
   if(!wall)
      return;

   // The wall as it would be with the mouse point added.
   std::vector<Point> points;
   // The points are copied so that the loose end can be added for drawing; the item itself keeps
   // only its placed vertices.
   points.reserve(size_t(wall->getVertCount()) + 1);
   for(S32 i = 0; i < wall->getVertCount(); i++)
      points.push_back(wall->getVert(i));
   points.push_back(mouse.snapPoint(document.canvasToLevel(document.mousePos)));

   useLineWidth(LineWidth::Wide);
   // A wall in progress is yellow, a line takes the colour of its team.
   if(mouse.creatingWall)
      setColor(Colors::yellow);
   else
      setColor(wall->getTeamColor(wall->getTeam()));
   drawPointVector(points, PrimitiveMode::LineStrip);
   useLineWidth(LineWidth::Standard);

   // Runs from the last point to the first, so earlier vertices lie on top where marks overlap.
   // With two placed vertices the mouse point is index 2 and passes -1 instead of a number, while
   // the others pass 1 and 0.
   for(S32 i = S32(points.size()) - 1; i >= 0; i--) {
      if(i == S32(points.size()) - 1)
         renderVertex(1, points[size_t(i)], -1, document.scale);
      else
         renderVertex(3, points[size_t(i)], i, document.scale);
   }
}

void EditorRenderer::renderReferenceShip(const Frame &frame)
{
   const EditorDocument &document = frame.document;
   getDrawBackend()->pushMatrix();
   translateBy(document.mousePos);
   scaleUniform(document.scale);
   // The backend's angle is in degrees. Only the ship is turned; the opposite turn afterwards
   // keeps the position and zoom but sets the rectangle straight, so it stays 1200 wide and 900
   // high in level units.
   getDrawBackend()->rotate(90);
   const F32 thrust[4] = {1, 0, 0, 0};
   renderShip(thrust, Colors::red, 1, 1, 5, 0, false, false, false, false);
   getDrawBackend()->rotate(-90);
   setColor(Color(0.5f, 0.5f, 1), 0.35f);
   UserInterface::drawFilledRect(-600.0f, -450.0f, 600.0f, 450.0f);
   getDrawBackend()->popMatrix();
}

void EditorRenderer::renderDock(const Frame &frame)
{
   EditorDocument &document = frame.document;
   const S32 w = frame.canvasWidth, h = frame.canvasHeight;
   const bool onDock = document.isMouseOnDock(w, h);
   UserInterface::drawFilledRect(w - HorizMargin - 50, h - VertMargin, w - HorizMargin, VertMargin, Colors::black,
                                 onDock ? Colors::yellow : Colors::white);
   for(const EditorDocument::ObjectPtr &item : document.getDockItems()) {
      // The level's matrix has been popped by now, so the templates are not shifted by the view's
      // pan; the zoom is still passed to their drawing.
      item->renderInEditor(document.scale, false, false);
      item->setHighlightedVert(-1);
      item->setLitUp(false);
   }
}

void EditorRenderer::renderInfoPanel(const Frame &frame)
{
   const S32 h = frame.canvasHeight;
   UserInterface::drawFilledRect(HorizMargin, h - VertMargin, HorizMargin + 180, h - VertMargin - 61, PanelFill, 0.7f,
                                 Colors::white);
   const InfoPanel panel = infoPanel(frame);
   for(S32 line = 1; line <= 4; line++) {
      const PanelLine &text = panel.lines[line - 1];
      setColor(text.color);
      UserInterface::drawString(HorizMargin + 4, h - VertMargin - 4 - 13 * line, 10, text.text.c_str());
   }
}

void EditorRenderer::renderItemInfoPanel(const Frame &frame)
{
   const ItemPanel panel = itemPanel(frame);
   // Starts 9 pixels to the right of the information panel, which is 180 wide.
   const S32 x = HorizMargin + 189;
   const S32 y0 = frame.canvasHeight - VertMargin - 17;
   if(isShownHelp(panel.help)) {
      setColor(panel.color);
      UserInterface::drawString(x, y0, 10, panel.instruction.c_str());
      UserInterface::drawString(x, y0 - 13, 10, panel.help.c_str());
   }
   if(!panel.name.empty()) {
      setColor(panel.color);
      UserInterface::drawString(x, y0 - 31, 14, panel.name.c_str());
   }
   if(!panel.hover.empty()) {
      setColor(Colors::white);
      UserInterface::drawString(x, y0 - 49, 14, panel.hover.c_str());
   }
}

void EditorRenderer::renderSelectionBox(const Frame &frame)
{
   if(!frame.mouse.dragSelecting)
      return;
   const EditorDocument &document = frame.document;
   // The press position is kept in level coordinates and converted each frame, so that corner
   // stays on its spot in the level if the view moves meanwhile. The mouse position is already in
   // canvas pixels.
   const Point from = document.levelToCanvas(frame.mouse.mouseDownPos);
   setColor(Colors::white);
   UserInterface::drawHollowRect(S32(from.x), S32(from.y), S32(document.mousePos.x), S32(document.mousePos.y));
}

void EditorRenderer::renderSaveMessage(const Frame &frame)
{
   const EditorMessages &messages = frame.messages;
   if(!messages.showsSaveMessage())
      return;
   setColor(messages.saveMessageColor, EditorMessages::fadeAlpha(messages.saveMessageTimer.getCurrent()));
   // The offset of 65 pixels puts the text just beyond the 61 pixel information panel.
   UserInterface::drawCenteredString(frame.canvasWidth / 2, frame.canvasHeight - VertMargin - 65, 25,
                                     messages.saveMessage.c_str());
}

void EditorRenderer::renderWarnings(const Frame &frame)
{
   const EditorMessages &messages = frame.messages;
   if(messages.showsWarnMessage()) {
      setColor(messages.warnMessageColor, EditorMessages::fadeAlpha(messages.warnMessageTimer.getCurrent()));
      UserInterface::drawCenteredString(frame.canvasWidth / 2, frame.canvasHeight / 4, 25,
                                        messages.warnMessage1.c_str());
      UserInterface::drawCenteredString(frame.canvasWidth / 2, frame.canvasHeight / 4 + 30, 25,
                                        messages.warnMessage2.c_str());
   }

   const LevelProblems &problems = frame.document.getLevelProblems();
   // Errors and warnings share one running position: with two errors at 50 and 75 pixels below the
   // margin, the first warning comes at 100. Unlike the timed message above, they are drawn in
   // every frame while the document reports them.
   S32 y = VertMargin + 50;
   setColor(ErrorColor);
   for(const std::string &error : problems.errors) {
      UserInterface::drawCenteredString(frame.canvasWidth / 2, y, 20, error.c_str());
      y += 25;
   }
   setColor(Colors::yellow);
   for(const std::string &warning : problems.warnings) {
      UserInterface::drawCenteredString(frame.canvasWidth / 2, y, 20, warning.c_str());
      y += 25;
   }
}

void EditorRenderer::renderTextEntryOverlay(const Frame &frame)
{
   const LineEditor *editor = frame.prompt.editor;
   if(!editor || frame.prompt.entryMode == 3)
      return;

   // An item id already carried by another (unselected) object shows in red.
   bool error = false;
   if(frame.prompt.entryMode == 0) {
      // atol gives 0 for empty or non-numeric text. Zero is exempt from the check, so it does not
      // clash with objects whose id is 0.
      const long id = std::atol(editor->getString().c_str());
      if(id != 0)
         for(EditorObject *object : frame.document.getObjects())
            if(!object->isSelected() && long(object->getUserItemId()) == id) {
               error = true;
               break;
            }
   }

   const std::string &prompt = editor->getPrompt();
   // The width follows the length limit, not the typed text, so the box keeps its size during
   // typing. Each allowed character is reckoned as one dash at size 16: a dash of 60 font units
   // gives 8 pixels, and a limit of 10 reserves 80.
   const S32 w = (getStrokeStringWidth("-") * 16 / 120) * S32(editor->getLengthLimit()) +
      (getStrokeStringWidth(prompt) * 16 / 120) + 43;
   const S32 x = (frame.canvasWidth - w) / 2;
   const S32 y = (frame.canvasHeight - 34) / 2;
   UserInterface::drawFilledRect(x, y, x + w, y + 34, PromptFill, 0.85f, PromptFill);

   setColor(error ? Colors::red : PromptText);
   const std::string label = prompt + " ";
   // The label's drawn width, including its trailing space, decides where the typed text begins.
   // The cursor is given that same starting point, not the end of the text.
   const S32 d = UserInterface::drawStringAndGetWidth(x + 9, y + 9, 16, label.c_str());
   UserInterface::drawString(x + 9 + d, y + 9, 16, editor->getString().c_str());
   editor->drawCursor(x + 9 + d, y + 9, 16);
}

}  // namespace Orv
