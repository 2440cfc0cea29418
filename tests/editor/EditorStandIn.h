// Stands for the editor's screen under its quick menus in the menu and plug-in tests: a screen
// with the editor's id that counts how often it was drawn and brought back.
#pragma once

#include "client/screen/UserInterface.h"

namespace TestSupport {

class EditorStandIn : public Orv::UserInterface {
public:
   explicit EditorStandIn(Orv::UIManager *manager) : UserInterface(manager)
   {
      setScreenId(Orv::ScreenId::EditorScreen);
   }
   void render() override { renders++; }
   void onReactivate() override { reactivations++; }
   int renders = 0, reactivations = 0;
};

}  // namespace TestSupport
