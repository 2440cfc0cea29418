// The Engineer's menu: opened by the Engineer module's key, it asks what to build (a turret or a
// force-field projector), then tells the player to aim at a wall and press the module key again.
// Meanwhile the game view shows a marker where the item would go, green where it can be built
// and red where not; the second press sends the request to the server.
#pragma once

#include "client/game/HelperMenu.h"

#include <vector>

namespace Orv {

/// One thing the Engineer can build.
struct EngineerItem {
   S32 objectType = 0;  ///< EngineeredObjectType: 0 turret, 1 force field
   InputCode key = KeyUnknown;
   InputCode button = KeyUnknown;
   std::string text;
   std::string help;
};

class EngineerHelper : public HelperMenu {
public:
   explicit EngineerHelper(GameUserInterface *screen);

   std::string getCancelNotice() const override { return "Engineered item not deployed"; }
   void render() override;
   void onOpen() override { mSelectedIndex = -1; }
   bool handleKey(InputCode code) override;
   bool wantsDeployMarker() const override { return true; }
   void renderDeployMarker(Ship *ship) override;

   /// The chosen item's index, -1 while nothing is chosen.
   S32 getSelectedIndex() const { return mSelectedIndex; }
   const std::vector<EngineerItem> &getItems() const { return mItems; }

private:
   /// The key bound to the module slot that holds the Engineer module.
   bool isEngineerModuleKey(Ship *ship, InputCode code) const;

   std::vector<EngineerItem> mItems;
   S32 mSelectedIndex = -1;
};

}  // namespace Orv
