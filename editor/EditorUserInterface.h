// The level editor's screen (EditorScreen): one level at a time, held in its EditorDocument.
// Made by the screen manager on first use and kept for the life of the client game. Each
// activation from the main menu or the level-name prompt loads the level named last from the
// level folder; returning from the editor's own menus and prompts, or from a test game, does
// not.
//
// The screen turns input into editing: the mouse goes to its EditorMouse, keys to the key table
// (EditorKeys) and the few keys tested by code or typed character; it scrolls and zooms while
// keys are held, shows the prompt for an item id, a rotation angle or a resize factor, saves
// (EditorSave) with the level checks (LevelValidation), and test-plays the level in a game
// hosted by this process. EditorRenderer draws it.
#pragma once

#include "client/screen/EditorEntry.h"
#include "client/screen/LineEditor.h"
#include "client/screen/UserInterface.h"
#include "editor/EditorDocument.h"
#include "editor/EditorKeys.h"
#include "editor/EditorMessages.h"
#include "editor/EditorMouse.h"
#include "editor/EditorRenderer.h"

#include <memory>
#include <optional>

namespace Orv {

class EditorConsole;
class EditorPlugins;
class GameRules;

class EditorUserInterface : public UserInterface, public EditorEntry {
public:
   /// The prompt's purpose (entryMode).
   static constexpr S32 ItemIdEntry = 0;
   static constexpr S32 RotationEntry = 1;
   static constexpr S32 ResizeEntry = 2;
   static constexpr S32 NoEntry = 3;

   explicit EditorUserInterface(UIManager *manager);
   /// Mid-test-play the editor's own game type is freed and editor.tmp removed; the document
   /// gives the game its own team list back.
   ~EditorUserInterface() override;

   bool usesEditorScreenMode() const override { return true; }
   /// The editor shows no master-server line.
   void renderMasterStatus() override {}

   void render() override;
   /// Scrolling and zooming while their keys are held, panning with the pan arrow, and the
   /// messages' timers.
   void idle(U32 timeDelta) override;
   /// No level folder: back, and the "HOUSTON, WE HAVE A PROBLEM" box. No level name: the
   /// level-name prompt, which names the level and activates the editor again. Otherwise the
   /// level is loaded and the editing state starts afresh.
   void onActivate() override;
   /// Back from a menu, a prompt or a test game: a test game's game type and editor.tmp go, the
   /// editor's teams are the game's again.
   void onReactivate() override;
   /// Keeps the view centred when the canvas size changes, and builds the dock again.
   void onDisplayModeChange() override;
   /// Always handled.
   bool onKeyDown(InputCode code, char ascii) override;
   void onKeyUp(InputCode code) override;
   void onMouseMoved() override;
   void onMouseDragged() override;

   void setLevelFileName(const std::string &name) override { getDocument().setLevelFileName(name); }
   const std::string &getLevelFileName() { return getDocument().getLevelFileName(); }

   /// The document, made for the manager's client game on first use (the manager gets its game
   /// before any screen is shown).
   EditorDocument &getDocument();
   EditorMouse &getMouse();
   EditorMessages &getMessages() { return mMessages; }
   /// The [EditorPlugins] keys' plug-ins, their menus and remembered values (made on first use).
   EditorPlugins &getPlugins();

   // ---- commands ------------------------------------------------------------------------------
   /// What a row of the key table does.
   void runCommand(EditorCommand command);
   /// The command the last key ran through the key table (none: no key did yet).
   std::optional<EditorCommand> getLastCommand() const { return mLastCommand; }

   /// The level under its name (or "auto.save"); the outcome as the status message when asked
   /// for. False when nothing was saved.
   bool saveLevel(bool showFailures, bool showSuccess, bool autosave);
   /// The editor menu's TEST LEVEL: a level with problems asks first ("LEVEL HAS PROBLEMS").
   void testLevel();
   /// Saves editor.tmp and hosts a test game of it on 127.0.0.1 that the client joins. A file
   /// that cannot be written or a server that cannot start leaves the editor as it was, with a
   /// red status message.
   void testLevelStart();
   /// From the start of a test game until the editor is current again.
   bool isTesting() const { return mWasTesting; }

   void setSaveMessage(const std::string &text, bool success) { mMessages.setSaveMessage(text, success); }
   void setWarnMessage(const std::string &line1, const std::string &line2) { mMessages.setWarnMessage(line1, line2); }

   /// The scale grows by the factor (1 + amount), within 0.05 .. 2.5, keeping the level point
   /// under the mouse where it is.
   void zoom(F32 amount);
   /// The whole level (and the script results) in view, or scale 0.5 for an empty level.
   void centreView();
   void deleteSelection(bool objectsOnly);
   void insertDockItemAtMouse(U8 typeNumber);

   // ---- the prompt ----------------------------------------------------------------------------
   S32 getEntryMode() const { return mEntryMode; }
   const LineEditor &getEntryEditor() const { return mEntryEditor; }

   // ---- held keys -----------------------------------------------------------------------------
   struct HeldKeys {
      bool scrollUp = false, scrollDown = false, scrollLeft = false, scrollRight = false;
      bool zoomingIn = false, zoomingOut = false;
   };
   const HeldKeys &getHeldKeys() const { return mHeld; }
   bool isPreviewMode() const { return mPreviewMode; }

   static S32 canvasWidth();
   static S32 canvasHeight();

private:
   void handleTextEntryKey(InputCode code, char ascii);
   void openItemIdPrompt();
   void openPrompt(S32 mode, const std::string &prompt, const std::string &text, U32 lengthLimit,
                   LineEditorFilter filter);
   /// The first selected object in drawing order (none when nothing is selected).
   EditorObject *selectedObject();
   /// Enter on the item-id prompt: the first selected object's id from the typed digits.
   void setSelectedItemId(const std::string &text);
   void afterObjectsDeleted();
   bool canUndoNow();
   void endTestPlay();
   void resetInteraction();
   /// The console's lines to the editor's commands, the editor menu's TEST LEVEL and SAVE LEVEL
   /// to this screen.
   void connectHelpers();

   std::unique_ptr<EditorDocument> mDocument;
   std::unique_ptr<EditorMouse> mMouse;
   std::unique_ptr<EditorConsole> mConsole;
   std::unique_ptr<EditorPlugins> mPlugins;  ///< after the document: goes before it
   EditorMessages mMessages;
   EditorRenderer mRenderer;
   LineEditor mEntryEditor;
   S32 mEntryMode = NoEntry;
   HeldKeys mHeld;
   bool mPreviewMode = false;
   std::optional<EditorCommand> mLastCommand;

   bool mWasTesting = false;
   /// The editor's own game type while a test game's stands in the client game (owned then).
   GameRules *mGameTypeBeforeTest = nullptr;

   S32 mRememberedCanvasWidth;
   S32 mRememberedCanvasHeight;
};

}  // namespace Orv
