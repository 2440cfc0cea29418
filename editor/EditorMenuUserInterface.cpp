/*
 * Builds the editor's menu and carries out its choices, working on the document of the editor
 * screen that the manager holds. Each activation makes the items again, and their callbacks reach
 * the other screens through the manager when chosen. Saving goes through one helper, used by both
 * the save item and the quit question, which prefers the installed handler. Quitting looks at the
 * document first and either leaves at once or hands the decision to the manager's yes/no screen.
 */
#include "editor/EditorMenuUserInterface.h"

#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "client/screen/YesNoUserInterface.h"
#include "core/GameSettings.h"
#include "editor/EditorDocument.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorSave.h"
#include "editor/EditorUserInterface.h"
#include "editor/GameParamUserInterface.h"
#include "editor/TeamDefUserInterface.h"
#include "ui/OptionsMenuUserInterface.h"

namespace Orv {

void registerEditorMenuScreens(UIManager &manager)
{
   // The makers run later, so they hold a copy of this pointer; the manager must still exist when
   // one is called.
   UIManager *m = &manager;
   manager.setScreenMaker(ScreenId::EditorMenuScreen, [m] { return m->getScreen<EditorMenuUserInterface>(); });
   manager.setScreenMaker(ScreenId::GameParamScreen, [m] { return m->getScreen<GameParamUserInterface>(); });
   manager.setScreenMaker(ScreenId::TeamDefScreen, [m] { return m->getScreen<TeamDefUserInterface>(); });
   manager.setScreenMaker(ScreenId::EditorInstructionsScreen,
                          [m] { return m->getScreen<EditorInstructionsUserInterface>(); });
}

EditorMenuUserInterface::EditorMenuUserInterface(UIManager *manager) : MenuUserInterface(manager, "EDITOR MENU")
{
   setScreenId(ScreenId::EditorMenuScreen);
}

// Looked up at each use, so the menu keeps no pointer to the editor screen.
EditorUserInterface *EditorMenuUserInterface::getEditor() const
{
   return getUIManager()->getScreen<EditorUserInterface>();
}

bool EditorMenuUserInterface::saveLevel()
{
   if(mSaveLevel)
      return mSaveLevel();
   return EditorSave::saveLevel(getEditor()->getDocument(), true, true, false, getUIManager()).saved;
}

// The old items are cleared before new ones are added, otherwise each visit to the menu would
// append a second set. Rebuilding also picks up the current display mode and help key.
void EditorMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   clearMenuItems();
   UIManager *manager = getUIManager();

   addMenuItem(new MenuItem(
      "RETURN TO EDITOR", [manager](ClientGame *, U32) { manager->returnToPreviousScreen(); }, "", KeyR));

   if(GameSettings *settings = getSettings()) {
      IniSettings *ini = settings->getIniSettings();
      addMenuItem(getDisplayModeMenuItem(ini->displayMode, [manager, ini](ClientGame *, U32 index) {
         // The mode in use is noted before it is overwritten; after the next line it could no
         // longer be read from displayMode.
         ini->oldDisplayMode = ini->displayMode;
         ini->displayMode = S32(index);
         manager->applyDisplayMode();
      }));
   }

   addMenuItem(new MenuItem(
      "TEST LEVEL",
      [this](ClientGame *, U32) {
         // The handler is tested when the item is chosen, so one installed after the menu was
         // built still works.
         if(mTestLevel)
            mTestLevel();
      },
      "", KeyT));

   addMenuItem(new MenuItem(
      "SAVE LEVEL",
      [this, manager](ClientGame *, U32) {
         saveLevel();
         // A save that opened a box of its own ("INVALID FILE NAME") leaves the player on it.
         if(UserInterface::current == this)
            manager->returnToPreviousScreen();
      },
      "", KeyS));

   const InputCode helpKey = getSettings() ? getInputCode(getSettings(), BoundAction::Help) : KeyUnknown;
   addMenuItem(new MenuItem(
      "INSTRUCTIONS",
      [manager](ClientGame *, U32) { manager->getScreen<EditorInstructionsUserInterface>()->activate(true); }, "", KeyI,
      helpKey));

   addMenuItem(new MenuItem(
      "LEVEL PARAMETERS",
      [manager](ClientGame *, U32) { manager->getScreen<GameParamUserInterface>()->activate(true); }, "", KeyL, KeyF3));

   addMenuItem(new MenuItem(
      "MANAGE TEAMS", [manager](ClientGame *, U32) { manager->getScreen<TeamDefUserInterface>()->activate(true); }, "",
      KeyM, KeyF2));

   addMenuItem(new MenuItem(
      "QUIT", [this](ClientGame *, U32) { quitEditor(); }, "", KeyQ));
}

void EditorMenuUserInterface::onEscape()
{
   setCursor(CursorKind::Blank);
   getUIManager()->returnToPreviousScreen();
}

// Runs when there is nothing to save or the player answered No, so the level can be emptied
// without asking again.
void EditorMenuUserInterface::leaveEditor()
{
   getEditor()->getDocument().clearLevel();
   UIManager *manager = getUIManager();
   manager->returnToScreen(manager->getMainMenuUserInterface());
}

void EditorMenuUserInterface::quitEditor()
{
   if(!getEditor()->getDocument().needToSave()) {
      leaveEditor();
      return;
   }
   UIManager *manager = getUIManager();
   YesNoUserInterface *question = manager->getYesNoUserInterface();
   // The question screen is shared through the manager, so what an earlier user set is reset
   // before the new texts and callbacks go in.
   question->reset();
   question->setTitle(QuitQuestionTitle);
   question->setInstructions(QuitQuestionInstructions);
   question->setMessage(1, "You have not saved your edits to the level.");
   question->setMessage(2, "");
   question->setMessage(3, "Do you want to?");
   question->setYesCallback([this, manager](ClientGame *) {
      // Three outcomes: a successful save goes to the main menu; a failure with the question still
      // showing goes to the editor; a failure that opened another screen leaves that screen in
      // front.
      if(saveLevel())
         manager->returnToScreen(manager->getMainMenuUserInterface());
      // The failure shows in the editor; the editor menu is left behind.
      else if(UserInterface::current == manager->getYesNoUserInterface())
         manager->returnToScreen(getEditor());
   });
   question->setNoCallback([this](ClientGame *) { leaveEditor(); });
   question->activate(true);
}

}  // namespace Orv
