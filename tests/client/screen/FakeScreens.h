// Screens for the screen-manager tests: each counts what happened to it and can claim the editor's
// screen mode; a manager whose main menu, diagnostics and chat are such screens.
#pragma once

#include "client/screen/UIManager.h"
#include "client/screen/UserInterface.h"
#include "core/GameSettings.h"

#include <memory>
#include <vector>

namespace TestSupport {

class CountingScreen : public Orv::UserInterface {
public:
   CountingScreen(Orv::UIManager *manager, Orv::ScreenId id, bool editorMode = false)
      : UserInterface(manager), mEditorMode(editorMode)
   {
      setScreenId(id);
   }
   void onActivate() override { activations++; }
   void onReactivate() override { reactivations++; }
   void onDeactivate(bool nextUsesEditorScreenMode) override
   {
      deactivations++;
      UserInterface::onDeactivate(nextUsesEditorScreenMode);
   }
   void render() override { renders++; }
   bool usesEditorScreenMode() const override { return mEditorMode; }

   int activations = 0, reactivations = 0, deactivations = 0, renders = 0;

private:
   bool mEditorMode;
};

/// A manager with counting screens for the main menu, diagnostics and the lobby chat, the display
/// mode applications and the clicks counted.
struct ScreenWorld {
   Orv::GameSettings settings;
   Orv::UIManager manager{&settings};
   std::vector<std::unique_ptr<CountingScreen>> screens;
   CountingScreen *mainMenu = add(Orv::ScreenId::MainMenuScreen);
   CountingScreen *diagnostics = add(Orv::ScreenId::DiagnosticsScreen);
   CountingScreen *chat = add(Orv::ScreenId::GlobalChatScreen);
   int displayModeApplications = 0;
   int boops = 0;

   ScreenWorld()
   {
      manager.setScreenMaker(Orv::ScreenId::MainMenuScreen, [this] { return mainMenu; });
      manager.setScreenMaker(Orv::ScreenId::DiagnosticsScreen, [this] { return diagnostics; });
      manager.setScreenMaker(Orv::ScreenId::GlobalChatScreen, [this] { return chat; });
      manager.setDisplayModeApplier([this] { displayModeApplications++; });
      Orv::UserInterface::setBoopSound([this] { boops++; });
   }
   ~ScreenWorld()
   {
      Orv::UserInterface::setBoopSound(nullptr);
      Orv::UserInterface::current = nullptr;
      Orv::UserInterface::previous = nullptr;
   }
   CountingScreen *add(Orv::ScreenId id, bool editorMode = false)
   {
      screens.push_back(std::make_unique<CountingScreen>(&manager, id, editorMode));
      return screens.back().get();
   }
};

}  // namespace TestSupport
