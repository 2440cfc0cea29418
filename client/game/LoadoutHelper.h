// The loadout menu: the player picks two power modules and then three weapons with number keys
// or controller buttons; the fifth pick sends the new loadout to the server, which applies it by
// the game's rules (in a loadout zone, or at the next spawn).
#pragma once

#include "client/game/HelperMenu.h"

#include <vector>

namespace Orv {

/// One entry of a pick list.
struct LoadoutItem {
   InputCode key = KeyUnknown;     ///< picks it in keyboard mode
   InputCode button = KeyUnknown;  ///< picks it with a controller
   S32 index = 0;                  ///< module or weapon number
   std::string text;
   std::string help;         ///< shown after the name
   S32 requiredModule = -1;  ///< a module that must be picked first; -1 for none
};

class LoadoutHelper : public HelperMenu {
public:
   enum { ModulePicks = 2, WeaponPicks = 3, PickCount = ModulePicks + WeaponPicks };

   explicit LoadoutHelper(GameUserInterface *screen) : HelperMenu(screen) {}

   /// Rebuilds both pick lists; the Engineer module is offered only when the level allows it.
   static void initialize(bool engineerAllowed);
   static const std::vector<LoadoutItem> &getModules();
   static const std::vector<LoadoutItem> &getWeapons();

   std::string getCancelNotice() const override { return "Modifications canceled -- ship design unchanged."; }
   /// The key bound to ShowLoadoutMenu in the current input mode.
   InputCode getToggleKey() const override;
   void render() override;
   void onOpen() override { mPickCount = 0; }
   bool handleKey(InputCode code) override;
   /// The instructions screen (its modules or its weapons page).
   void showHelp(UIManager *manager) override;

   S32 getPickCount() const { return mPickCount; }

private:
   /// The list being picked from: modules for the first two picks, then weapons.
   const std::vector<LoadoutItem> &currentList() const;
   bool isOffered(const LoadoutItem &item) const;
   /// Whether list index i is among the picks of the current phase.
   bool isPicked(S32 listIndex) const;

   S32 mPicks[PickCount] = {};
   S32 mPickCount = 0;
};

}  // namespace Orv
