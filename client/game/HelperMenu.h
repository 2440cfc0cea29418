// The menus that open over the game view while playing (quick chat, loadout, engineer, team
// shuffle): what the in-game screen asks of the one that is open. The screen calls onOpen when it
// switches to the menu, handleKey with each pressed key before its own handling, idle every tick
// and render every frame.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

namespace Orv {

class Ship;
class UIManager;

class HelperMenu {
public:
   virtual ~HelperMenu() = default;

   /// Each menu draws itself.
   virtual void render() {}
   virtual void idle(U32 timeDelta) { (void)timeDelta; }
   /// The menu becomes current (its per-use state starts afresh).
   virtual void onOpen() {}
   /// Whether the menu took the key.
   virtual bool handleKey(InputCode code)
   {
      (void)code;
      return false;
   }
   /// The help key while the menu is open.
   virtual void showHelp(UIManager *manager) { (void)manager; }
   /// The game view draws the engineer's deploy marker.
   virtual bool wantsDeployMarker() const { return false; }
   /// The marker where the item would go, drawn in the world's transform.
   virtual void renderDeployMarker(Ship *ship) { (void)ship; }
   /// While true the ship gets no thrust.
   virtual bool freezesShip() const { return false; }
};

}  // namespace Orv
