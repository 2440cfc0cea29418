// The level editor's screen (EditorScreen): one level at a time, held in its EditorDocument.
// Made by the screen manager on first use and kept for the life of the client game. Each
// activation from the main menu or the level-name prompt loads the level named last from the
// level folder; returning from the editor's own menus and prompts does not.
#pragma once

#include "client/screen/EditorEntry.h"
#include "client/screen/UserInterface.h"
#include "editor/EditorDocument.h"

#include <memory>

namespace Orv {

class EditorUserInterface : public UserInterface, public EditorEntry {
public:
   explicit EditorUserInterface(UIManager *manager);
   ~EditorUserInterface() override;

   bool usesEditorScreenMode() const override { return true; }
   /// The editor shows no master-server line.
   void renderMasterStatus() override {}

   /// No level folder: back, and the "HOUSTON, WE HAVE A PROBLEM" box. No level name: the
   /// level-name prompt, which names the level and activates the editor again. Otherwise the
   /// level is loaded and the editing state starts afresh.
   void onActivate() override;
   /// Keeps the view centred when the canvas size changes, and builds the dock again.
   void onDisplayModeChange() override;

   void setLevelFileName(const std::string &name) override { getDocument().setLevelFileName(name); }
   const std::string &getLevelFileName() { return getDocument().getLevelFileName(); }

   /// The document, made for the manager's client game on first use (the manager gets its game
   /// before any screen is shown).
   EditorDocument &getDocument();

   static S32 canvasWidth();
   static S32 canvasHeight();

private:
   std::unique_ptr<EditorDocument> mDocument;
   S32 mRememberedCanvasWidth;
   S32 mRememberedCanvasHeight;
};

}  // namespace Orv
