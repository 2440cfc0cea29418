// The level editor's frame, back to front: the grid (in preview the spy bugs' and selected
// turrets' ranges instead), the level's objects under the view's zoom and pan (walls from their
// wall-segment manager, the script results faintly), the wall or line being drawn, the dragged
// vertex, the dock with its templates and the two information panels (in preview the reference
// ship with what a player sees around it instead), the selection box, the pan arrow, the status
// message, the warning, the level's errors and warnings, the prompt, and last the console.
//
// The screen (EditorUserInterface) owns one renderer and calls render from its own render with
// everything the frame shows:
//
//    EditorRenderer::Frame frame{getDocument(), mMouse, mMessages, previewMode,
//                                {entryMode != 3 ? &entryEditor : nullptr, entryMode},
//                                canvasWidth(), canvasHeight(), [] { OglConsole::draw(); }};
//    mRenderer.render(frame);
//
// A frame also does the frame's bookkeeping: the mouse's mouseMoveHandled is cleared (movement is
// handled at most once a frame), the document's drag offset (what the walls are drawn displaced
// by) is (0, 0) unless the document is dragging, the dock templates lose their lit vertex and lit-up flag
// after they are drawn, and the dock template under the mouse is lit up (it shows lit from the
// next frame). Everything is drawn through the drawing layer (client/gfx) and the objects'
// own editor drawing through the canvas installed on the document's game.
//
// The text of the two panels is also given as values (infoPanel, itemPanel) for tests.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/geom/Point.h"

#include <functional>
#include <string>
#include <vector>

namespace Orv {

class EditorDocument;
class EditorMessages;
class EditorMouse;
class EditorObjectDatabase;
class LineEditor;

class EditorRenderer {
public:
   /// The prompt for an item id (mode 0), a rotation angle (1) or a resize factor (2); no prompt
   /// when editor is null or the mode is 3. The editor holds the prompt's text ("Item ID:"), its
   /// length limit and the typed text.
   struct Prompt {
      const LineEditor *editor = nullptr;
      S32 entryMode = 3;
   };

   /// Everything one frame shows. The document and the mouse are not const: see the class
   /// comment for the little a frame changes in them.
   struct Frame {
      EditorDocument &document;
      EditorMouse &mouse;
      const EditorMessages &messages;
      /// Tab held: the level as in the game, the ranges and the reference ship.
      bool previewMode = false;
      Prompt prompt;
      S32 canvasWidth = 800;
      S32 canvasHeight = 600;
      /// Drawn last (the console); none: nothing.
      std::function<void()> renderConsole;
   };

   /// One line of text of a panel.
   struct PanelLine {
      std::string text;
      Color color;
   };
   /// The information panel's four lines, top to bottom: the cursor (or dragged vertex)
   /// position, the zoom, the team count, the file name ("*" and red while unsaved).
   struct InfoPanel {
      PanelLine lines[4];
   };
   /// The item panel: what is under the mouse on the dock, or what is selected. Empty texts are
   /// not drawn (help " " counts as empty).
   struct ItemPanel {
      std::string instruction;
      std::string help;
      std::string name;   ///< "Selected Turret (2)", "Dragging Wall", "Multiple objects selected"
      std::string hover;  ///< "Hover: ..." (white)
      Color color;        ///< green for a dock template, else yellow
   };

   EditorRenderer() = default;

   /// One frame of the editor (see the class comment).
   void render(const Frame &frame);

   static InfoPanel infoPanel(const Frame &frame);
   static ItemPanel itemPanel(const Frame &frame);

   // ---- the parts of the frame, in drawing order ----------------------------------------------
   static void renderGrid(const Frame &frame);
   static void renderSpyBugAndTurretRanges(const Frame &frame);
   /// kind 0: unselected objects that are not walls, 1: selected or lit-up ones, 2: unselected
   /// walls, 3: selected or lit-up walls.
   static void renderObjects(const Frame &frame, EditorObjectDatabase *database, S32 kind, bool faint);
   static void renderWalls(const Frame &frame, EditorObjectDatabase *database, bool selectedPass, bool faint);
   static void renderWallInProgress(const Frame &frame);
   static void renderReferenceShip(const Frame &frame);
   static void renderDock(const Frame &frame);
   static void renderInfoPanel(const Frame &frame);
   static void renderItemInfoPanel(const Frame &frame);
   static void renderSelectionBox(const Frame &frame);
   static void renderSaveMessage(const Frame &frame);
   static void renderWarnings(const Frame &frame);
   static void renderTextEntryOverlay(const Frame &frame);
};

}  // namespace Orv
