// The level editor's menu ("EDITOR MENU", EditorMenuScreen): back to the editor, the display
// mode, test play, save, the editor's instructions, the level parameters, the team editor, and
// QUIT, which asks "SAVE YOUR EDITS?" when the level has unsaved edits (Y saves and leaves, N
// leaves without saving, Esc comes back here). Leaving the editor empties its level.
//
// Opening it (the editor's Esc key):
//    manager->getScreen<EditorMenuUserInterface>()->activate();
// or by id once registerEditorMenuScreens(manager) has run (the program does it with the
// editor's own maker): manager->getScreenById(ScreenId::EditorMenuScreen)->activate().
// It works on the editor screen the manager holds (getScreen<EditorUserInterface>). TEST LEVEL
// and SAVE LEVEL run what the editor screen installs with setTestLevelHandler and
// setSaveLevelHandler (its testLevel and saveLevel, which show their own messages); until then
// SAVE LEVEL saves through EditorSave (failures and the "INVALID FILE NAME" box shown, no status
// line) and TEST LEVEL does nothing.
#pragma once

#include "client/screen/MenuUserInterface.h"

#include <functional>

namespace Orv {

class EditorUserInterface;
class UIManager;

/// Makers by id for the editor's menu screens, each the manager's one screen of its class:
/// EditorMenuScreen, GameParamScreen, TeamDefScreen, EditorInstructionsScreen.
void registerEditorMenuScreens(UIManager &manager);

class EditorMenuUserInterface : public MenuUserInterface {
public:
   /// True when the level was saved.
   using SaveLevelHandler = std::function<bool()>;
   using TestLevelHandler = std::function<void()>;

   explicit EditorMenuUserInterface(UIManager *manager);

   /// The menu base's activation, then the items made afresh.
   void onActivate() override;
   /// Back to the editor.
   void onEscape() override;

   void setSaveLevelHandler(SaveLevelHandler handler) { mSaveLevel = std::move(handler); }
   void setTestLevelHandler(TestLevelHandler handler) { mTestLevel = std::move(handler); }

   /// The QUIT item: straight to the main menu (the level emptied) without unsaved edits, else
   /// the question.
   void quitEditor();

   static constexpr const char *QuitQuestionTitle = "SAVE YOUR EDITS?";
   static constexpr const char *QuitQuestionInstructions = "Press [Y] to save, [N] to quit [ESC] to cancel";

private:
   EditorUserInterface *getEditor() const;
   bool saveLevel();
   /// The level emptied and the main menu shown.
   void leaveEditor();

   SaveLevelHandler mSaveLevel;
   TestLevelHandler mTestLevel;
};

}  // namespace Orv
