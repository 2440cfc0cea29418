/*
 * Connects the client game to its screens: the constructor gives the UIManager a maker for each
 * screen id it handles, and the remaining methods fetch a screen, hand it data and often activate
 * it. Data from the master, such as chat lines, server lists and high scores, is passed to the
 * screen that holds it, whichever screen is current. Moving forward goes through activate, while
 * returning to a game or editor looks for it on the back stack. Screens that need a value before
 * they appear are given it ahead of activation.
 */
#include "ui/ClientScreens.h"

#include "client/screen/MenuUserInterface.h"
#include "client/screen/MissingScreenUserInterface.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/YesNoUserInterface.h"
#include "multiplayer/ClientGame.h"
#include "ui/ChatUserInterface.h"
#include "ui/CreditsUserInterface.h"
#include "ui/DiagnosticUserInterface.h"
#include "ui/GameMenuUserInterface.h"
#include "ui/HighScoresUserInterface.h"
#include "ui/HostMenuUserInterface.h"
#include "ui/InstructionsUserInterface.h"
#include "ui/KeyDefMenuUserInterface.h"
#include "ui/LevelMenuSelectUserInterface.h"
#include "ui/LevelMenuUserInterface.h"
#include "ui/MainMenuUserInterface.h"
#include "ui/NameEntryUserInterface.h"
#include "ui/OptionsMenuUserInterface.h"
#include "ui/PlayerMenuUserInterface.h"
#include "ui/QueryServersUserInterface.h"
#include "ui/SplashUserInterface.h"
#include "ui/TeamMenuUserInterface.h"

namespace Orv {

// The makers capture this, so they may run only while this object exists at the same address.
// GameScreen gets no maker here, which is why activateGameScreen has a fallback. The name entry
// screen gets none either and is fetched by type through getNameEntry.
ClientScreens::ClientScreens(GameSettings *settings, ClientGame *game) : mManager(settings, game)
{
   mManager.setScreenMaker(ScreenId::MainMenuScreen, [this] { return getMainMenu(); });
   mManager.setScreenMaker(ScreenId::OptionsMenuScreen, [this] { return getOptionsMenu(); });
   mManager.setScreenMaker(ScreenId::ErrorMessageScreen, [this] { return mManager.getErrorMessageUserInterface(); });
   mManager.setScreenMaker(ScreenId::YesNoScreen, [this] { return mManager.getYesNoUserInterface(); });
   mManager.setScreenMaker(ScreenId::ServerPasswordScreen,
                           [this] { return mManager.getServerPasswordEntryUserInterface(); });
   mManager.setScreenMaker(ScreenId::LevelChangePasswordScreen,
                           [this] { return mManager.getLevelChangeOrAdminPasswordEntryUserInterface(); });
   mManager.setScreenMaker(ScreenId::LevelNameEntryScreen,
                           [this] { return mManager.getLevelNameEntryUserInterface(); });
   mManager.setScreenMaker(ScreenId::QueryServersScreen, [this] { return getQueryServers(); });
   mManager.setScreenMaker(ScreenId::GlobalChatScreen, [this] { return getGlobalChat(); });
   mManager.setScreenMaker(ScreenId::SuspendedScreen,
                           [this] { return mManager.getScreen<SuspendedUserInterface>(); });
   mManager.setScreenMaker(ScreenId::HighScoresScreen, [this] { return getHighScores(); });
   registerScreen<HostMenuUserInterface>(ScreenId::HostMenuScreen);
   registerScreen<GameMenuUserInterface>(ScreenId::GameMenuScreen);
   registerScreen<LevelMenuUserInterface>(ScreenId::LevelMenuScreen);
   registerScreen<LevelMenuSelectUserInterface>(ScreenId::LevelMenuSelectScreen);
   registerScreen<PlayerMenuUserInterface>(ScreenId::PlayerMenuScreen);
   registerScreen<TeamMenuUserInterface>(ScreenId::TeamMenuScreen);
   registerScreen<KeyDefMenuUserInterface>(ScreenId::KeyDefMenuScreen);
   registerScreen<InstructionsUserInterface>(ScreenId::InstructionsScreen);
   registerScreen<DiagnosticUserInterface>(ScreenId::DiagnosticsScreen);
   registerScreen<CreditsUserInterface>(ScreenId::CreditsScreen);
   registerScreen<SplashUserInterface>(ScreenId::SplashScreen);

   // The screens of later versions, each a message saying it is not there yet.
   standIn(ScreenId::EditorScreen, "The level editor");
}

// The lambda needs the complete type T to convert its pointer to a screen pointer, so each
// registered class must have its header included above. The body is in this source file, so other
// files cannot instantiate it.
template <class T> void ClientScreens::registerScreen(ScreenId id)
{
   mManager.setScreenMaker(id, [this] { return mManager.getScreen<T>(); });
}

void ClientScreens::standIn(ScreenId id, const std::string &what)
{
   // The text is captured by value because the parameter may refer to a temporary: the literal
   // passed by the constructor becomes a string that is gone once the call returns. The id goes
   // along because one class can stand in for several screens.
   mManager.setScreenMaker(id, [this, id, what] { return mManager.makeScreen<MissingScreenUserInterface>(id, what); });
}

MainMenuUserInterface *ClientScreens::getMainMenu()
{
   return mManager.getScreen<MainMenuUserInterface>();
}

OptionsMenuUserInterface *ClientScreens::getOptionsMenu()
{
   return mManager.getScreen<OptionsMenuUserInterface>();
}

NameEntryUserInterface *ClientScreens::getNameEntry()
{
   return mManager.getScreen<NameEntryUserInterface>();
}

// The type asked for decides which screen comes back, so the maker for this id and the methods
// below that feed the browser must name the same class.
QueryServersUserInterface *ClientScreens::getQueryServers()
{
   return mManager.getScreen<QueryServersUserInterface>();
}

// Fetches the plain lobby chat, not the suspended-game variant, which has its own type and id.
// Lines added through either reach both, since the ring is static.
ChatUserInterface *ClientScreens::getGlobalChat()
{
   return mManager.getScreen<ChatUserInterface>();
}

HighScoresUserInterface *ClientScreens::getHighScores()
{
   return mManager.getScreen<HighScoresUserInterface>();
}

void ClientScreens::open(ScreenId id)
{
   // An id for which the manager yields no screen is ignored without a message.
   if(UserInterface *screen = mManager.getScreenById(id))
      screen->activate(true);
}

void ClientScreens::activateStartScreen(bool needsNameEntry, const std::string &lastEditorName)
{
   // Filled in on both paths, so the last level name is in the entry screen whether the player
   // starts at name entry or at the main menu.
   mManager.getLevelNameEntryUserInterface()->setText(lastEditorName);
   if(needsNameEntry)
      getNameEntry()->activate(true);
   else
      getMainMenu()->activate(true);
}

// ---- the navigator -----------------------------------------------------------------------------

void ClientScreens::showMessageBox(const std::string &title, const std::string &instruction,
                                   const std::vector<std::string> &lines)
{
   mManager.showMessageBox(title, instruction, lines);
}

void ClientScreens::activateGameScreen()
{
   // Null when the manager has no game screen to give. The player then gets a message box instead
   // of a key press that seems to do nothing.
   if(UserInterface *game = mManager.getScreenById(ScreenId::GameScreen))
      game->activate(true);
   else
      mManager.showMessageBox("NOT AVAILABLE YET", "Hit any key to continue",
                              {"", "Playing on a server is not part of this version of the game yet.", "",
                               "It will come with a later version."});
}

void ClientScreens::activateNameEntryScreen()
{
   getNameEntry()->activate(true);
}

void ClientScreens::activateServerPasswordScreen(const Wexor::Address &address)
{
   ServerPasswordEntryUserInterface *screen = mManager.getServerPasswordEntryUserInterface();
   // Set before activation, so the screen already has the address when it appears.
   screen->setConnectAddress(address);
   screen->activate(true);
}

void ClientScreens::openTeamMenu()
{
   ClientGame *game = mManager.getGame();
   TeamMenuUserInterface *teams = mManager.getScreen<TeamMenuUserInterface>();
   // The menu is told whose team to change before it opens: the local player, or an empty name
   // without a game.
   teams->setNameToChange(game ? game->getLocalPlayerName().getString() : "");
   teams->activate(true);
}

void ClientScreens::openChangePlayerTeamMenu()
{
   PlayerMenuUserInterface *players = mManager.getScreen<PlayerMenuUserInterface>();
   // Set on every opening, so an action left from an earlier use of the same menu does not carry
   // over.
   players->setAction(PlayerMenuUserInterface::ChangeTeam);
   players->activate(true);
}

// Activates the main menu as a new step instead of searching the back stack, so it works even when
// the menu is not on it.
void ClientScreens::returnToMainMenu()
{
   getMainMenu()->activate(true);
}

void ClientScreens::returnToGame()
{
   // Goes back to the game screen already on the stack rather than activating it again. When there
   // is none, the current screen stays.
   if(UserInterface *game = mManager.findOnBackStack(ScreenId::GameScreen))
      mManager.returnToScreen(game);
}

bool ClientScreens::isEditorOnScreenStack() const
{
   return mManager.isOnBackStack(ScreenId::EditorScreen);
}

void ClientScreens::returnToEditor()
{
   // Same rule as returnToGame: without an editor on the stack nothing changes.
   if(UserInterface *editor = mManager.findOnBackStack(ScreenId::EditorScreen))
      mManager.returnToScreen(editor);
}

bool ClientScreens::isGameMenuCurrent() const
{
   // current is tested first because it can be null when no screen is active.
   return UserInterface::current && UserInterface::current->getScreenId() == ScreenId::GameMenuScreen;
}

void ClientScreens::setGameMenuStatus(const std::string &text)
{
   // The cast gives null both for an absent screen and for one that is not a menu; in either case
   // the text is dropped.
   if(MenuUserInterface *menu = dynamic_cast<MenuUserInterface *>(mManager.getScreenById(ScreenId::GameMenuScreen)))
      menu->setSubtitle(text);
}

void ClientScreens::setHostingProgressShown(bool shown)
{
   // Works on the same host menu object as addLoadedLevelName, so the loading state and the level
   // lines show up together.
   mManager.getScreen<HostMenuUserInterface>()->setLoadingInProgress(shown);
}

void ClientScreens::addLoadedLevelName(const std::string &name)
{
   // For a level called Maze the entry reads "Loaded level Maze...".
   mManager.getScreen<HostMenuUserInterface>()->addProgressListItem("Loaded level " + name + "...");
}

std::string ClientScreens::getServerPasswordText() const
{
   // mManager is const inside this const method; the cast lets it use the manager's screen
   // getters. This requires that the ClientScreens object itself was not declared const.
   UIManager &manager = const_cast<UIManager &>(mManager);
   return manager.getServerPasswordEntryUserInterface()->getText();
}

std::string ClientScreens::getRequestedServerName() const
{
   UIManager &manager = const_cast<UIManager &>(mManager);
   // Asked first so that this query does not fetch the browser screen when there is none yet; the
   // answer is then an empty name.
   if(!manager.hasScreen<QueryServersUserInterface>())
      return "";
   return manager.getScreen<QueryServersUserInterface>()->getLastSelectedServerName();
}

// ---- the lobby ---------------------------------------------------------------------------------

void ClientScreens::setMessageOfTheDay(const std::string &message)
{
   // Goes to the main menu object even while another screen is current, so the text is there when
   // the player returns to it.
   getMainMenu()->setMOTD(message);
}

void ClientScreens::setNeedToUpgrade(bool needsUpgrade)
{
   getMainMenu()->setNeedToUpgrade(needsUpgrade);
}

void ClientScreens::gotServerListFromMaster(const std::vector<Wexor::Address> &servers)
{
   getQueryServers()->gotServerListFromMaster(servers);
}

void ClientScreens::onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message)
{
   // The two false flags mark the line as neither system nor local, so it shows its sender in that
   // sender's colour, and a private one can also raise the in-game notice.
   getGlobalChat()->addMessage(sender, message, isPrivate, false, false);
}

void ClientScreens::setPlayersInGlobalChat(const std::vector<std::string> &names)
{
   // Needs no chat screen, because the list is static. The join and leave calls below go through a
   // screen object since they also add a line and play a sound.
   AbstractChat::setPlayersInGlobalChat(names);
}

void ClientScreens::onPlayerJoinedGlobalChat(const std::string &name)
{
   getGlobalChat()->onPlayerJoinedChat(name);
}

void ClientScreens::onPlayerLeftGlobalChat(const std::string &name)
{
   // The name must match the listed one exactly, as the chat compares whole strings.
   getGlobalChat()->onPlayerLeftChat(name);
}

void ClientScreens::gotHighScores(const std::vector<std::string> &groupNames, const std::vector<std::string> &names,
                                  const std::vector<std::string> &scores)
{
   // The three lists are handed on unchanged and without comparing their lengths, so their order
   // has to be right when they arrive.
   getHighScores()->setHighScores(groupNames, names, scores);
}

}  // namespace Orv
