/*
 * Runs the level editor's screen: it turns input into edits of one EditorDocument, moves the view,
 * and starts and ends test games. Key presses pass through the console, an open prompt, the fixed
 * keys and the command table before plugins see them. Scroll and zoom commands only set flags in
 * mHeld, which idle turns into movement and onKeyUp clears. The document, mouse and plugins are
 * made on first use and share the document's state. A test game borrows the client game, so
 * testLevelStart remembers the game type and endTestPlay puts it back.
 */
#include "editor/EditorUserInterface.h"

#include "client/game/OglConsole.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UIManager.h"
#include "client/screen/YesNoUserInterface.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/GameRules.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "editor/EditorAttributeMenuUI.h"
#include "editor/EditorConsole.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorMenuUserInterface.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorSave.h"
#include "editor/GameParamUserInterface.h"
#include "editor/TeamDefUserInterface.h"
#include "editor/LevelValidation.h"
#include "editor/LineEditing.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace Orv {

namespace {

// Both zoom and centreView clamp to this range, so fitting a level to the canvas cannot give a
// scale that zooming could not reach.
constexpr F32 MinScale = 0.05f;
constexpr F32 MaxScale = 2.5f;
// Length limit of the rotation and resize prompts.
constexpr U32 PromptLengthLimit = 10;
// Any nine digits are a number the level's object ids hold.
constexpr U32 ItemIdLengthLimit = 9;

}  // namespace

// The canvas size is remembered from the start because onDisplayModeChange moves the view by the
// difference from it.
EditorUserInterface::EditorUserInterface(UIManager *manager)
   : UserInterface(manager), mRememberedCanvasWidth(canvasWidth()), mRememberedCanvasHeight(canvasHeight())
{
   setScreenId(ScreenId::EditorScreen);
}

EditorUserInterface::~EditorUserInterface()
{
   // Gone mid-test-play: the test game's rules stand in the client game, the editor's own are
   // ours to free.
   if(mWasTesting && mDocument) {
      ClientGame *game = getDocument().getGame();
      if(mGameTypeBeforeTest && game->getGameType() != mGameTypeBeforeTest)
         delete mGameTypeBeforeTest;
      mGameTypeBeforeTest = nullptr;
      // The same clean-up as in endTestPlay, for a screen destroyed before the test game handed
      // control back.
      std::string path = getDocument().levelFolderPath(EditorSave::TestLevelName);
      if(!path.empty())
         std::remove(path.c_str());
   }
   // The mouse was built on the document, so it goes first, while the document still exists.
   mMouse.reset();
   // The console outlives the screens: it must not call the editor's commands any more.
   if(mConsole)
      if(OglConsole *console = OglConsole::getCurrentConsole())
         console->setEnterKeyCallback(nullptr);
   mConsole.reset();
}

EditorPlugins &EditorUserInterface::getPlugins()
{
   // Built on first use; getDocument and getMouse work the same way, so callers need no set-up
   // order among the three.
   if(!mPlugins)
      mPlugins = std::make_unique<EditorPlugins>(getDocument(), getUIManager());
   return *mPlugins;
}

EditorDocument &EditorUserInterface::getDocument()
{
   if(!mDocument) {
      mDocument = std::make_unique<EditorDocument>(getGame());
      // The handlers capture this screen, which owns the document.
      mDocument->setCurrentScreenTest([this] { return UserInterface::current == this; });
      mDocument->setWarnMessageHandler(
         [this](const std::string &line1, const std::string &line2) { mMessages.setWarnMessage(line1, line2); });
      // The console is looked up for each line, not kept; with no current console the line is
      // dropped.
      mDocument->setConsolePrinter([](const std::string &line) {
         if(OglConsole *console = OglConsole::getCurrentConsole())
            OglConsole::printText(console, line);
      });
   }
   return *mDocument;
}

EditorMouse &EditorUserInterface::getMouse()
{
   if(!mMouse)
      mMouse = std::make_unique<EditorMouse>(getDocument());
   return *mMouse;
}

S32 EditorUserInterface::canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 EditorUserInterface::canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

// ---- the screen's life -------------------------------------------------------------------------

void EditorUserInterface::onActivate()
{
   UIManager *manager = getUIManager();
   GameSettings *settings = getSettings();
   // Without settings or a level folder there is nowhere to load from or save to, so the editor
   // does not open.
   if(!settings || settings->getFolderManager()->levelDir.empty()) {
      // Leaving the editor comes before opening the box, so the box stands over the screen the
      // player came from.
      manager->returnToPreviousScreen();
      ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
      box->reset();
      box->setTitle("HOUSTON, WE HAVE A PROBLEM");
      box->setMessage(1, "No valid level folder was found...");
      box->setMessage(2, "cannot start the level editor");
      box->setMessage(4, "Check the LevelDir parameter in your INI file,");
      box->setMessage(5, "or your command-line parameters to make sure");
      box->setMessage(6, "you have correctly specified a valid folder.");
      box->activate(true);
      return;
   }
   // Without a file name nothing is loaded; the name entry screen takes over instead.
   if(getDocument().getLevelFileName().empty()) {
      manager->getLevelNameEntryUserInterface()->activate(false);
      return;
   }

   EditorDocument &document = getDocument();
   if(mWasTesting)
      endTestPlay();  // the test game ended without coming back here
   mMessages.saveMessageTimer.clear();
   // Reset before the load, as the Reload command does, so that no gesture begun on the old level
   // carries on into the new one.
   getMouse().reset();
   document.loadLevel(canvasWidth());
   document.setCurrentTeam(0);
   resetInteraction();
   mMessages.saveMessageTimer.clear();
   connectHelpers();
   manager->applyDisplayMode();
   // Has to follow loadLevel, since the view is fitted to the extents of the loaded objects.
   centreView();
}

void EditorUserInterface::connectHelpers()
{
   // The console helper is made once, but its callback is set again on each activation and
   // reactivation.
   if(!mConsole)
      mConsole = std::make_unique<EditorConsole>(getDocument());
   if(OglConsole *console = OglConsole::getCurrentConsole())
      console->setEnterKeyCallback(mConsole->enterKeyCallback());
   EditorMenuUserInterface *menu = getUIManager()->getScreen<EditorMenuUserInterface>();
   menu->setTestLevelHandler([this] { testLevel(); });
   // The menu gets saveLevel's result back, so it can tell a written level from a failed save.
   menu->setSaveLevelHandler([this] { return saveLevel(true, true, false); });
}

// Drops half-finished gestures, held keys and an open prompt, whose text is discarded without
// being applied.
void EditorUserInterface::resetInteraction()
{
   EditorDocument &document = getDocument();
   EditorMouse &mouse = getMouse();
   mouse.snapMode = 0;
   mouse.dragSelecting = false;
   mHeld = HeldKeys();
   mouse.creatingWall = mouse.creatingLine = false;
   document.dragging = false;
   document.dragItem = nullptr;
   document.dockHoverItem = nullptr;
   mouse.dockItemGrabbed = nullptr;
   mPreviewMode = false;
   mouse.copiesMadeThisDrag = mouse.vertexInsertedThisClick = false;
   mEntryMode = NoEntry;
   setCursor(CursorKind::Arrow);
}

// Runs when another screen gives control back. Unlike onActivate it does not load the level, so
// unsaved edits and the view stay as they were.
void EditorUserInterface::onReactivate()
{
   EditorDocument &document = getDocument();
   document.dragging = false;
   setCursor(CursorKind::Arrow);
   if(mWasTesting) {
      mMessages.saveMessageTimer.clear();
      // Must come before the teams are installed below, so that they are installed with the
      // editor's own game type back in place.
      endTestPlay();
   }
   ClientGame *game = getGame();
   document.installTeams();
   // Teams may have been removed meanwhile: with 2 teams left, a current team of 2 or more falls
   // back to 0.
   if(document.getCurrentTeam() >= game->getTeamCount())
      document.setCurrentTeam(0);
   connectHelpers();
   // The display mode is applied again only after a screen that does not use the editor's mode;
   // otherwise it already fits.
   if(UserInterface::previous && !UserInterface::previous->usesEditorScreenMode())
      getUIManager()->applyDisplayMode();
   document.dockHoverItem = nullptr;
}

// Undoes what testLevelStart set up. It is reached from onReactivate, from onActivate when the
// test ended elsewhere, and from testLevelStart itself when the game could not be started.
void EditorUserInterface::endTestPlay()
{
   // Cleared first, so that a later activation does not end the same test twice.
   mWasTesting = false;
   EditorDocument &document = getDocument();
   ClientGame *game = document.getGame();
   // The test game's rules went with its connection (or go now): the editor's are the game's
   // again.
   if(mGameTypeBeforeTest)
      game->setGameType(mGameTypeBeforeTest);
   // The pointer is only remembered for the length of a test; from here on the game holds the
   // rules.
   mGameTypeBeforeTest = nullptr;
   std::string path = document.levelFolderPath(EditorSave::TestLevelName);
   // The result of the removal is ignored, so a file that is already gone does no harm.
   if(!path.empty())
      std::remove(path.c_str());
}

void EditorUserInterface::onDisplayModeChange()
{
   S32 width = canvasWidth();
   S32 height = canvasHeight();
   // Moving the offset by half the change keeps the level point at the canvas centre where it was:
   // from width 800 to 1000 the offset grows by 500 - 400 = 100.
   if(width != mRememberedCanvasWidth || height != mRememberedCanvasHeight)
      getDocument().offset +=
         Point(F32(width / 2 - mRememberedCanvasWidth / 2), F32(height / 2 - mRememberedCanvasHeight / 2));
   // The dock is filled again for the new width, but only once there is a game type.
   if(getGame() && getGame()->getGameType())
      getDocument().populateDock(width);
   // Updated last, because the shift above needs the old size.
   mRememberedCanvasWidth = width;
   mRememberedCanvasHeight = height;
}

void EditorUserInterface::render()
{
   // The renderer gets everything it draws in one frame value. The entry editor is null unless a
   // prompt is open, and the console is passed as a function so the renderer chooses when to draw
   // it.
   EditorRenderer::Frame frame{getDocument(),
                               getMouse(),
                               mMessages,
                               mPreviewMode,
                               {mEntryMode != NoEntry ? &mEntryEditor : nullptr, mEntryMode},
                               canvasWidth(),
                               canvasHeight(),
                               [] { OglConsole::draw(); }};
   mRenderer.render(frame);
}

void EditorUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   EditorDocument &document = getDocument();
   // Distance to scroll in this step, in canvas pixels: a timeDelta of 20 gives 10, or 20 with
   // Shift held.
   const F32 px = F32(timeDelta) * (isKeyDown(KeyShift) ? 1.0f : 0.5f);
   // Scrolling left moves the level to the right, hence the plus. Opposite keys held together
   // cancel out, here and for the other directions and the zoom.
   if(mHeld.scrollLeft && !mHeld.scrollRight)
      document.offset.x += px;
   else if(mHeld.scrollRight && !mHeld.scrollLeft)
      document.offset.x -= px;
   if(mHeld.scrollUp && !mHeld.scrollDown)
      document.offset.y += px;
   else if(mHeld.scrollDown && !mHeld.scrollUp)
      document.offset.y -= px;

   EditorMouse &mouse = getMouse();
   if(mouse.showPanArrow) {
      // The pan speed grows with the distance from the anchor. The factor is 1/128, so a mouse 128
      // pixels away pans as fast as a held scroll key.
      document.offset += (mouse.panAnchor - document.mousePos) * (px * 0.0078125f);
      // The level has moved under a mouse that stayed still, so the mouse state has to be worked
      // out again.
      onMouseMoved();
   }

   // A timeDelta of 20 changes the scale by 4 percent.
   if(mHeld.zoomingIn && !mHeld.zoomingOut)
      zoom(F32(timeDelta) * 0.002f);
   else if(mHeld.zoomingOut && !mHeld.zoomingIn)
      zoom(-F32(timeDelta) * 0.002f);

   mMessages.idle(timeDelta);
}

// ---- the mouse ---------------------------------------------------------------------------------

void EditorUserInterface::onMouseMoved()
{
   UserInterface::onMouseMoved();
   getMouse().onMouseMoved();
}

void EditorUserInterface::onMouseDragged()
{
   getMouse().onMouseDragged();
}

// ---- keys --------------------------------------------------------------------------------------

bool EditorUserInterface::onKeyDown(InputCode code, char ascii)
{
   // The order decides who gets a key: the base class, then the console, then an open prompt, and
   // only then the editor.
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   if(OglConsole::takeKey(code, ascii))
      return true;
   const std::string combo = getKeyComboText(code);
   // An open prompt takes every remaining input, mouse buttons and the wheel included, so nothing
   // can change the selection it is about to act on.
   if(mEntryMode != NoEntry) {
      handleTextEntryKey(code, ascii);
      return true;
   }

   EditorDocument &document = getDocument();
   EditorMouse &mouse = getMouse();
   switch(code) {
      case KeyEnter:
      case KeyKeypadEnter: EditorAttributeMenuUI::openForSelection(getUIManager(), document); return true;
      case MouseMiddle: mouse.onMiddleMouseDown(); return true;
      case MouseWheelUp: zoom(0.2f); return true;
      case MouseWheelDown: zoom(-0.2f); return true;
      default: break;
   }
   // Shift+0 picks hostile, team -2. The key code is tested because the character typed with Shift
   // depends on the keyboard layout.
   if(code == Key0 && isOnlyModifierDown(KeyShift) && isKeyDown(KeyShift)) {
      document.setCurrentTeam(-2);
      return true;
   }
   // Tested by character, so the prompt opens wherever the layout puts these signs.
   if(ascii == '!' || ascii == '#') {
      openItemIdPrompt();
      return true;
   }
   // Digit 1 is team 0 and digit 9 is team 8, while digit 0 gives '0' - '1' = -1, the neutral
   // team.
   if(ascii >= '0' && ascii <= '9' && isOnlyModifierDown(KeyNone)) {
      document.setCurrentTeam(S32(ascii - '1'));
      return true;
   }
   if(code == MouseRight) {
      mouse.onRightMouseDown();
      return true;
   }
   if(code == MouseLeft) {
      mouse.onLeftMouseDown();
      return true;
   }

   // The command table comes after the fixed keys above, so a combination they handle never
   // reaches it.
   if(std::optional<EditorCommand> command = EditorKeys::find(combo)) {
      mLastCommand = command;
      runCommand(*command);
      return true;
   }

   UIManager *manager = getUIManager();
   // The help key is a binding from the settings, so it is compared by action; a command on the
   // same combination would win.
   if(checkInputCode(getSettings(), BoundAction::Help, code)) {
      manager->getScreen<EditorInstructionsUserInterface>()->activate(true);
      playBoop();
   }
   else if(code == KeyEscape) {
      playBoop();
      manager->getScreen<EditorMenuUserInterface>()->activate(true);
   }
   else if(combo == "Space")
      mouse.snapMode = 1;
   else if(combo == "Shift+Space")
      mouse.snapMode = 2;
   else if(combo == "Tab")
      mPreviewMode = true;
   else
      getPlugins().runPluginForKey(combo);
   // Everything that gets this far counts as handled, whether or not a plugin answered to it.
   return true;
}

void EditorUserInterface::onKeyUp(InputCode code)
{
   // Releases are matched by plain key code, not by combination, so letting go of a modifier first
   // does not leave a scroll or zoom running.
   switch(code) {
      case KeyA:
      case KeyLeft: mHeld.scrollLeft = false; break;
      case KeyD:
      case KeyRight: mHeld.scrollRight = false; break;
      case KeyW: mHeld.scrollUp = false; break;
      case KeyS: mHeld.scrollDown = false; break;
      // The up and down arrows clear both flags, whichever of the two the press had set.
      case KeyUp: mHeld.zoomingIn = mHeld.scrollUp = false; break;
      case KeyDown: mHeld.zoomingOut = mHeld.scrollDown = false; break;
      case KeyE: mHeld.zoomingIn = false; break;
      case KeyC: mHeld.zoomingOut = false; break;
      case KeyTab: mPreviewMode = false; break;
      // Ends both snap modes, the one set by Space and the one set by Shift+Space.
      case KeySpace: getMouse().snapMode = 0; break;
      case MouseLeft:
      case MouseRight:
      case MouseMiddle: getMouse().onKeyUp(code); break;
      default: break;
   }
}

// Undo and redo wait until no wall or line is being drawn and nothing is being dragged, because
// those gestures work on objects that a step through the history could replace.
bool EditorUserInterface::canUndoNow()
{
   EditorMouse &mouse = getMouse();
   return !mouse.creatingWall && !mouse.creatingLine && !getDocument().dragging && !mouse.dockItemGrabbed;
}

void EditorUserInterface::runCommand(EditorCommand command)
{
   typedef EditorCommand C;
   EditorDocument &document = getDocument();
   EditorMouse &mouse = getMouse();
   UIManager *manager = getUIManager();
   switch(command) {
      // The scroll and zoom cases only raise a flag; idle does the moving until onKeyUp lowers it.
      case C::ScrollRight: mHeld.scrollRight = true; break;
      case C::FlipHorizontal: document.flipHorizontal(); break;
      // The paste goes to the level point under the mouse, after snapping.
      case C::Paste: document.pasteSelection(mouse.snapPoint(document.canvasToLevel(document.mousePos))); break;
      case C::FlipVertical: document.flipVertical(); break;
      case C::OpenConsole: OglConsole::slideIn(); break;
      case C::Reload:
         // The mouse lets go of the old level before its objects are replaced.
         mouse.reset();
         document.loadLevel(canvasWidth());
         setSaveMessage("Reloaded " + document.getLevelFileName(), true);
         break;
      case C::Redo:
         if(canUndoNow())
            document.redo();
         break;
      case C::Undo:
         if(canUndoNow())
            document.undo();
         break;
      case C::CentreView: centreView(); break;
      case C::RotationPrompt:
         // Without a selection the prompt would have nothing to act on, so it does not open; the
         // resize prompt follows the same rule.
         if(document.anythingSelected())
            openPrompt(RotationEntry, "Rotation angle:", "", PromptLengthLimit, LineEditorFilter::Numeric);
         break;
      case C::RunLevelGenerator:
         // Works as a switch: if script items are present they are removed, otherwise the script
         // runs and makes them.
         if(document.getScriptResults()->getObjectCount() > 0)
            document.getScriptResults()->deleteEverything();
         else
            document.runLevelGenScript();
         break;
      // Negative angles turn clockwise; the rotation prompt relies on the same sign.
      case C::RotateClockwise: document.rotateSelection(-15); break;
      case C::RotateAnticlockwise: document.rotateSelection(15); break;
      case C::CopyScriptItems: document.copyScriptItemsToLevel(); break;
      case C::ScrollUp: mHeld.scrollUp = true; break;
      case C::ZoomIn: mHeld.zoomingIn = true; break;
      case C::ZoomOut: mHeld.zoomingOut = true; break;
      case C::ScrollDown: mHeld.scrollDown = true; break;
      case C::Save: saveLevel(true, true, false); break;
      case C::ScrollLeft: mHeld.scrollLeft = true; break;
      case C::WidenByOne: LineEditing::changeLineWidth(document, 1); break;
      case C::WidenByFive: LineEditing::changeLineWidth(document, 5); break;
      case C::NarrowByOne: LineEditing::changeLineWidth(document, -1); break;
      case C::NarrowByFive: LineEditing::changeLineWidth(document, -5); break;
      case C::SplitLine: LineEditing::splitSelectedLine(document); break;
      case C::JoinLines: LineEditing::joinSelectedLines(document); break;
      case C::SelectAll: document.selectAll(); break;
      case C::ResizePrompt:
         if(document.anythingSelected())
            openPrompt(ResizeEntry, "Resize factor:", "", PromptLengthLimit, LineEditorFilter::Numeric);
         break;
      case C::Cut:
         // The copy must come before the delete, which empties the selection. Cut passes true for
         // objectsOnly, where the plain delete command passes false.
         document.copySelection();
         deleteSelection(true);
         break;
      case C::Copy: document.copySelection(); break;
      case C::GameParameters:
         playBoop();
         manager->getScreen<GameParamUserInterface>()->activate(true);
         break;
      case C::TeamDefinition:
         manager->getScreen<TeamDefUserInterface>()->activate(true);
         playBoop();
         break;
      case C::InsertTeleporter:
      case C::InsertSpeedZone:
      case C::InsertSpawn:
      case C::InsertSpyBug:
      case C::InsertRepairItem:
      case C::InsertTurret:
      case C::InsertMine:
      // These commands share one path: insertedType maps each to the type number of the object to
      // insert.
      case C::InsertForceFieldProjector: insertDockItemAtMouse(U8(EditorKeys::insertedType(command))); break;
      case C::DeleteSelection: deleteSelection(false); break;
   }
}

// ---- the prompt --------------------------------------------------------------------------------

void EditorUserInterface::openPrompt(S32 mode, const std::string &prompt, const std::string &text, U32 lengthLimit,
                                     LineEditorFilter filter)
{
   // A fresh editor replaces the last one, so no text or filter is left over from an earlier
   // prompt.
   mEntryEditor = LineEditor(lengthLimit, text);
   mEntryEditor.setPrompt(prompt);
   mEntryEditor.setFilter(filter);
   // Setting the mode is what opens the prompt: from now on onKeyDown sends keys to it and render
   // passes it on for drawing.
   mEntryMode = mode;
}

// An item ID belongs to one object, so the selection is first cut down to the first selected
// object in the list.
void EditorUserInterface::openItemIdPrompt()
{
   EditorDocument &document = getDocument();
   bool first = true;
   for(EditorObject *object : document.getObjects())
      if(object->isSelected()) {
         if(!first)
            object->setSelected(false);
         first = false;
      }
   // Selection flags were changed directly on the objects, so the walls' selection has to be
   // brought into line.
   document.rebuildWallSelection();
   if(first)
      return;  // nothing selected
   // Not null here: first is false only when a selected object was found, and that one stayed
   // selected.
   const S32 id = selectedObject()->getUserItemId();
   // An ID of 0 is shown as an empty field, and confirming an empty field gives 0 again, so the
   // round trip changes nothing.
   openPrompt(ItemIdEntry, "Item ID:", id > 0 ? intToString(id) : "", ItemIdLengthLimit, LineEditorFilter::DigitsOnly);
}

EditorObject *EditorUserInterface::selectedObject()
{
   // With several objects selected, the first in list order is returned.
   for(EditorObject *object : getDocument().getObjects())
      if(object->isSelected())
         return object;
   return nullptr;
}

void EditorUserInterface::setSelectedItemId(const std::string &text)
{
   EditorObject *object = selectedObject();
   if(!object)
      return;
   // The leading digits (the prompt takes nothing else); none give 0.
   const S32 id = S32(std::strtol(text.c_str(), nullptr, 10));
   // Confirming the old number leaves the level unmarked, so it does not ask to be saved for
   // nothing.
   if(id == object->getUserItemId())
      return;
   // Not an undo step, and no autosave: the level only needs saving.
   object->setUserItemId(id);
   getDocument().markChangedNotUndoable();
}

void EditorUserInterface::handleTextEntryKey(InputCode code, char ascii)
{
   EditorDocument &document = getDocument();
   if(code == KeyEnter || code == KeyKeypadEnter) {
      // A typed rotation is negated, so 90 becomes rotateSelection(-90) and turns clockwise like
      // the command that passes -15.
      const std::string &text = mEntryEditor.getString();
      if(mEntryMode == ItemIdEntry)
         setSelectedItemId(text);
      else if(mEntryMode == RotationEntry)
         document.rotateSelection(-F32(std::atof(text.c_str())));
      else if(mEntryMode == ResizeEntry)
         document.scaleSelection(F32(std::atof(text.c_str())));
      // Enter closes the prompt whichever entry was applied; Escape below closes it and applies
      // nothing.
      mEntryMode = NoEntry;
   }
   else if(code == KeyEscape)
      mEntryMode = NoEntry;
   else if(code == KeyBackspace || code == KeyDelete)
      mEntryEditor.backspace();
   else if(ascii)
      mEntryEditor.addChar(ascii);
}

// ---- the view ----------------------------------------------------------------------------------

void EditorUserInterface::zoom(F32 amount)
{
   EditorDocument &document = getDocument();
   // The level point under the mouse is noted before the scale changes, so that it can be put back
   // there.
   Point p = document.canvasToLevel(document.mousePos);
   // The step is relative: 0.2 takes a scale of 1 to 1.2, and 2.4 would give 2.88 but stops at
   // 2.5. Zooming in and out by 0.2 ends at 0.96, not at 1.
   document.scale = std::clamp(document.scale * (1 + amount), MinScale, MaxScale);
   // With the new scale the noted point lands elsewhere; shifting by the difference brings it back
   // under the mouse, even when the scale was clamped.
   document.offset += document.mousePos - document.levelToCanvas(p);
}

void EditorUserInterface::centreView()
{
   EditorDocument &document = getDocument();
   Rect extents = document.getLevelDatabase()->computeExtents();
   // Script items count towards the view too. When the level itself is empty their extents are
   // used alone, so the empty database's rectangle does not stretch the result.
   if(document.getScriptResults()->getObjectCount() > 0) {
      if(document.getLevelDatabase()->getObjectCount() > 0)
         extents.unionRect(document.getScriptResults()->computeExtents());
      else
         extents = document.getScriptResults()->computeExtents();
   }
   const F32 w = extents.getWidth();
   const F32 h = extents.getHeight();
   const Point c = extents.getCenter();
   const S32 width = canvasWidth();
   const S32 height = canvasHeight();
   // An empty or point-sized level has no size to fit, so it gets a fixed scale. Otherwise the
   // tighter direction decides, with a margin: a 400 by 400 level on an 800 by 600 canvas gives
   // min(2, 1.5) * 0.7692308, about 1.15.
   if(w < 1 && h < 1)
      document.scale = 0.5f;
   else
      // Within the zoom's own limits: a level of one small item is not blown up past them.
      document.scale = std::clamp(std::min(F32(width) / w, F32(height) / h) * 0.7692308f, MinScale, MaxScale);
   // Canvas position is level position times scale plus offset, so this puts the centre of the
   // extents at the centre of the canvas.
   document.offset = Point(F32(width / 2), F32(height / 2)) - c * document.scale;
}

// ---- editing -----------------------------------------------------------------------------------

void EditorUserInterface::deleteSelection(bool objectsOnly)
{
   // The clean-up runs only when the document reports a deletion.
   if(getDocument().deleteSelection(objectsOnly))
      afterObjectsDeleted();
}

void EditorUserInterface::afterObjectsDeleted()
{
   EditorDocument &document = getDocument();
   // The dragged item may be among the deleted objects, so the pointer and its vertex index are
   // dropped before the mouse state is refreshed.
   document.dragItem = nullptr;
   document.dragVertex = -1;
   onMouseMoved();
}

void EditorUserInterface::insertDockItemAtMouse(U8 typeNumber)
{
   EditorDocument &document = getDocument();
   // The new object goes to the snapped level point under the mouse, the same point Paste uses.
   document.insertDockItem(typeNumber, getMouse().snapPoint(document.canvasToLevel(document.mousePos)));
}

// ---- saving and test play ----------------------------------------------------------------------

bool EditorUserInterface::saveLevel(bool showFailures, bool showSuccess, bool autosave)
{
   EditorSave::Outcome outcome =
      EditorSave::saveLevel(getDocument(), showFailures, showSuccess, autosave, getUIManager());
   // An empty message leaves the status line as it is, which keeps autosaves silent.
   if(!outcome.message.empty())
      setSaveMessage(outcome.message, outcome.success);
   return outcome.saved;
}

void EditorUserInterface::testLevel()
{
   // From the editor menu: the editor is current again first (the question, a failure message
   // or the test game then stand over it).
   if(UserInterface::current != this)
      getUIManager()->returnToScreen(this);
   EditorDocument &document = getDocument();
   const bool gameTypeValid = getGame() && getGame()->getGameType();
   // Validation fills the problem list read next, so it has to run first.
   document.validateLevel();
   const LevelProblems &problems = document.getLevelProblems();
   // Only a level with no errors, no warnings and a game type starts at once; otherwise the player
   // is asked, and Yes starts the test despite the problems.
   if(problems.errors.empty() && problems.warnings.empty() && gameTypeValid) {
      testLevelStart();
      return;
   }
   YesNoUserInterface *question = getUIManager()->getYesNoUserInterface();
   question->reset();
   question->setTitle(LevelValidation::ProblemsTitle);
   std::vector<std::string> lines = LevelValidation::problemLines(problems, gameTypeValid);
   // Message rows count from 1, so lines[0] goes to row 1.
   for(size_t i = 0; i < lines.size(); i++)
      question->setMessage(S32(i) + 1, lines[i]);
   question->setInstructions(LevelValidation::ProblemsInstructions);
   question->setYesCallback([this](ClientGame *) {
      // The editor becomes current again before the test starts, so the question is gone from
      // under the test game.
      getUIManager()->returnToScreen(this);
      testLevelStart();
   });
   question->activate(true);
}

void EditorUserInterface::testLevelStart()
{
   EditorDocument &document = getDocument();
   ClientGame *game = getGame();
   // Both failure paths below bring the arrow back; after a successful start onReactivate does it.
   setCursor(CursorKind::Blank);
   // editor.tmp leaves the level's own name and its saved state alone.
   EditorSave::Outcome outcome = EditorSave::saveTestLevel(document);
   if(!outcome.saved) {
      if(!outcome.message.empty())
         setSaveMessage(outcome.message, false);
      setCursor(CursorKind::Arrow);
      return;
   }
   // The game type and the flag are recorded before the start, because hosting the test game may
   // replace the game's rules and endTestPlay needs both, even after a failed start.
   mGameTypeBeforeTest = game->getGameType();
   mWasTesting = true;
   std::string failure;
   if(!getUIManager()->getHostingControl()->startTestGame(EditorSave::TestLevelName, failure)) {
      // Restores the game type and removes the test file that was just written, leaving the editor
      // as it was before the attempt.
      endTestPlay();
      setSaveMessage("Could not start the test game: " + failure, false);
      setCursor(CursorKind::Arrow);
   }
}

}  // namespace Orv
