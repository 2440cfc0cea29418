// The client's screens as the program shell holds them: the screen manager with every screen
// registered (the main menu, the options, the name entry, and stand-ins for the screens this
// version does not have yet), the navigator the client game moves between screens through, and
// the lobby answers the main menu shows (the message of the day, the outdated-version notice).
#pragma once

#include "client/screen/UIManager.h"
#include "multiplayer/LobbyListener.h"
#include "multiplayer/ScreenNavigator.h"

#include <string>

namespace Orv {

class ClientGame;
class GameSettings;
class MainMenuUserInterface;
class NameEntryUserInterface;
class OptionsMenuUserInterface;

class ClientScreens : public ScreenNavigator, public LobbyListener {
public:
   explicit ClientScreens(GameSettings *settings, ClientGame *game = nullptr);

   UIManager &getUIManager() { return mManager; }
   MainMenuUserInterface *getMainMenu();
   OptionsMenuUserInterface *getOptionsMenu();
   NameEntryUserInterface *getNameEntry();

   /// The first screen: the name entry when a name is needed, else the main menu; the level-name
   /// prompt starts with the level edited last.
   void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName);

   // ---- the navigator -------------------------------------------------------------------------
   void showMessageBox(const std::string &title, const std::string &instruction,
                       const std::vector<std::string> &lines) override;
   void activateGameScreen() override;
   void activateNameEntryScreen() override;
   void activateServerPasswordScreen(const Wexor::Address &address) override;
   void openTeamMenu() override;
   void openChangePlayerTeamMenu() override;
   void returnToMainMenu() override;
   void returnToGame() override;
   bool isEditorOnScreenStack() const override;
   void returnToEditor() override;
   bool isGameMenuCurrent() const override;
   void setGameMenuStatus(const std::string &text) override;
   std::string getServerPasswordText() const override;

   // ---- the lobby -----------------------------------------------------------------------------
   void setMessageOfTheDay(const std::string &message) override;
   void setNeedToUpgrade(bool needsUpgrade) override;

private:
   /// A stand-in for the screen with the id, saying what it is.
   void standIn(ScreenId id, const std::string &what);
   /// Opens the screen with the id above the current one, when there is one.
   void open(ScreenId id);

   UIManager mManager;
};

}  // namespace Orv
