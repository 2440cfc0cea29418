// The menus that open over the game view while playing (quick chat, loadout, engineer, team
// shuffle): small overlays whose entries are picked with single keys or controller buttons while
// the game goes on; each closes itself after the choice. The in-game screen makes each on first
// use and holds at most one as current: it calls onOpen when it switches to the menu, handleKey
// with each pressed key before its own handling, idle every tick and render every frame.
//
// The base takes the cancel keys (Left Arrow, Backspace, Esc, the controller's Back and direction
// pad left, and in keyboard mode the menu's toggle key) and draws what the menus share: the fading
// border line and the "to cancel" footer.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/InputCode.h"

#include <string>

namespace Orv {

class ClientGame;
class GameSettings;
class GameUserInterface;
class Ship;
class UIManager;

class HelperMenu {
public:
   /// A menu of the in-game screen (not owned; it owns the menu).
   explicit HelperMenu(GameUserInterface *screen) : mScreen(screen) {}
   virtual ~HelperMenu() = default;
   HelperMenu(const HelperMenu &) = delete;
   HelperMenu &operator=(const HelperMenu &) = delete;

   /// What the game-message area says when the menu is cancelled (with VerboseHelpMessages on);
   /// nothing when empty.
   virtual std::string getCancelNotice() const { return std::string(); }
   /// The key that also closes the menu in keyboard mode; KeyNone for none.
   virtual InputCode getToggleKey() const { return KeyNone; }

   /// Each menu draws itself.
   virtual void render() {}
   virtual void idle(U32 timeDelta) { (void)timeDelta; }
   /// The menu becomes current (its per-use state starts afresh).
   virtual void onOpen() {}
   /// The cancel keys close the menu; whether the menu took the key.
   virtual bool handleKey(InputCode code);
   /// The help key while the menu is open: the instructions screen, over the in-game screen.
   virtual void showHelp(UIManager *manager);
   /// The game view draws the engineer's deploy marker.
   virtual bool wantsDeployMarker() const { return false; }
   /// The marker where the item would go, drawn in the world's transform.
   virtual void renderDeployMarker(Ship *ship) { (void)ship; }
   /// While true the ship gets no thrust.
   virtual bool freezesShip() const { return false; }

   /// A horizontal line at y + 20 from the left margin (the colour, opaque) to x 400 (clear).
   static void drawMenuBorderLine(S32 y, const Color &color);
   /// "Press [Esc] to cancel" at (left margin, y), size 11; with a controller whose Back button
   /// has a glyph, "Press " + that glyph + "to cancel".
   void drawMenuCancelText(S32 y, const Color &color) const;

protected:
   GameUserInterface *getScreen() const { return mScreen; }
   ClientGame *getGame() const;
   GameSettings *getSettings() const;
   /// Joystick input mode is on.
   bool inJoystickMode() const;
   /// Keys are listed beside the entries: in keyboard mode, or when ShowKeyboardKeysInStickMode
   /// is on.
   bool showsKeys() const;
   /// VerboseHelpMessages is on.
   bool verboseHelp() const;
   /// The menu closes: the screen goes back to play mode.
   void close();
   /// The instructions screen over the in-game screen, at the page.
   static void openInstructions(UIManager *manager, S32 page);

private:
   GameUserInterface *mScreen;
};

}  // namespace Orv
