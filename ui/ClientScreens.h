// The client's screens as the program shell holds them: the screen manager with every screen
// registered (the main menu, the options, the name entry, the lobby screens, and stand-ins for the
// screens this version does not have yet), the navigator the client game moves between screens
// through, and the master's answers for the main menu (the message of the day, the
// outdated-version notice), the server browser, the lobby chat and the high scores.
#pragma once

#include "client/screen/UIManager.h"
#include "multiplayer/LobbyListener.h"
#include "multiplayer/ScreenNavigator.h"

#include <string>

namespace Orv {

class ChatUserInterface;
class ClientGame;
class GameSettings;
class HighScoresUserInterface;
class MainMenuUserInterface;
class NameEntryUserInterface;
class OptionsMenuUserInterface;
class QueryServersUserInterface;

class ClientScreens : public ScreenNavigator, public LobbyListener {
public:
   explicit ClientScreens(GameSettings *settings, ClientGame *game = nullptr);

   UIManager &getUIManager() { return mManager; }
   MainMenuUserInterface *getMainMenu();
   OptionsMenuUserInterface *getOptionsMenu();
   NameEntryUserInterface *getNameEntry();
   /// The server browser (also the client game's LAN listener), the lobby chat, the high scores.
   QueryServersUserInterface *getQueryServers();
   ChatUserInterface *getGlobalChat();
   HighScoresUserInterface *getHighScores();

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
   void setHostingProgressShown(bool shown) override;
   void addLoadedLevelName(const std::string &name) override;
   std::string getServerPasswordText() const override;
   /// The name of the server last joined from the browser (the key of its saved passwords).
   std::string getRequestedServerName() const override;

   // ---- the lobby -----------------------------------------------------------------------------
   void setMessageOfTheDay(const std::string &message) override;
   void setNeedToUpgrade(bool needsUpgrade) override;
   void gotServerListFromMaster(const std::vector<Wexor::Address> &servers) override;
   void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message) override;
   void setPlayersInGlobalChat(const std::vector<std::string> &names) override;
   void onPlayerJoinedGlobalChat(const std::string &name) override;
   void onPlayerLeftGlobalChat(const std::string &name) override;
   void gotHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                      const std::vector<std::string> &scores) override;

private:
   /// A stand-in for the screen with the id, saying what it is.
   void standIn(ScreenId id, const std::string &what);
   /// The screen of class T is the one with the id.
   template <class T> void registerScreen(ScreenId id);
   /// Opens the screen with the id above the current one, when there is one.
   void open(ScreenId id);

   UIManager mManager;
};

}  // namespace Orv
