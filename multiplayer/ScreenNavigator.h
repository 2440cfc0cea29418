// How the client game moves between the screens and what it reads of them: the screen manager's
// side of joining, leaving, refused connections, permission replies and the team menus. The
// client shell implements it over its screen stack (client/screen/) and attaches it to its client
// game (ClientGame::setNavigator); a client game without one stays where it is (a test, a probe).
#pragma once

#include "net/Address.h"

#include <string>
#include <vector>

namespace Orv {

class ScreenNavigator {
public:
   virtual ~ScreenNavigator() = default;

   // ---- showing screens -----------------------------------------------------------------------
   /// The error-message screen, reset: its title (an empty title keeps the screen's own), its
   /// instruction and numbered lines (lines[0] is line 1, an empty text leaves its line blank);
   /// made current with the previous screen pushed.
   virtual void showMessageBox(const std::string &title, const std::string &instruction,
                               const std::vector<std::string> &lines)
   {
      (void)title, (void)instruction, (void)lines;
   }
   /// The in-game screen becomes current (the previous screen pushed); it shows the connection
   /// progress until the connection is established.
   virtual void activateGameScreen() {}
   virtual void activateNameEntryScreen() {}
   /// The server-password screen receives the address and becomes current.
   virtual void activateServerPasswordScreen(const Wexor::Address &address) { (void)address; }
   /// The team-choice menu for the local player; the player menu in its change-team mode.
   virtual void openTeamMenu() {}
   virtual void openChangePlayerTeamMenu() {}

   // ---- going back ----------------------------------------------------------------------------
   virtual void returnToMainMenu() {}
   /// Leaves the menus for the game.
   virtual void returnToGame() {}
   /// The level editor is on the screen stack; returnToEditor makes it current again.
   virtual bool isEditorOnScreenStack() const { return false; }
   virtual void returnToEditor() {}

   // ---- what the screens hold -----------------------------------------------------------------
   /// The in-game menu is current: the permission replies then set its status line.
   virtual bool isGameMenuCurrent() const { return false; }
   virtual void setGameMenuStatus(const std::string &text) { (void)text; }
   /// The host menu's level-loading display (shown while a hosted game reads its levels; ending
   /// the connection to the game server ends it).
   virtual void setHostingProgressShown(bool shown) { (void)shown; }
   /// A level header the hosted game read, added to that display's list.
   virtual void addLoadedLevelName(const std::string &name) { (void)name; }
   /// The server entry the player last chose in the server browser ("" when none), and the text
   /// typed on the server-password screen.
   virtual std::string getRequestedServerName() const { return std::string(); }
   virtual std::string getServerPasswordText() const { return std::string(); }
};

}  // namespace Orv
