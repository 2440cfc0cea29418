/*
 * Builds the in-game menu at each activation, because its items depend on the running game: the
 * game type, the connection to the server and the local player's rights. The actions look up the
 * screen, connection or game type when an item is chosen, so they cope with one that has gone
 * since the build. While the menu runs, idle() waits for the server's answer on permissions and
 * then has the items built again. On the way out, onEscape() compares the input mode with the one
 * noted by buildItems().
 */
#include "ui/GameMenuUserInterface.h"

#include "client/game/GameUserInterface.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "ui/FirstLetterKey.h"
#include "ui/OptionsMenuUserInterface.h"
#include "ui/PlayerMenuUserInterface.h"

namespace Orv {

namespace {

/// The line's shortcut keys (letters and digits) as input codes.
void shortcutKeysOf(const std::string &keys, InputCode &key1, InputCode &key2)
{
   // Characters after the second are ignored, and a missing one gives KeyUnknown: "T2" yields KeyT
   // and Key2, "T" yields KeyT and KeyUnknown.
   key1 = keys.size() > 0 ? getFirstLetterKey(keys.substr(0, 1)) : KeyUnknown;
   key2 = keys.size() > 1 ? getFirstLetterKey(keys.substr(1, 1)) : KeyUnknown;
}

/// Items for the game type's own lines: an active line runs the action, an inactive one is only
/// shown.
void addGameTypeLines(MenuUserInterface *menu, const std::vector<GameMenuLine> &lines,
                      const std::function<void()> &action)
{
   for(const GameMenuLine &line : lines) {
      if(!line.active) {
         menu->addMenuItem(new MessageMenuItem(line.text, Colors::gray50));
         continue;
      }
      InputCode key1, key2;
      shortcutKeysOf(line.keys, key1, key2);
      // The item's callback holds its own copy of the action, since it runs long after this
      // function and its reference parameter have ended.
      menu->addMenuItem(new MenuItem(
         line.text, [action](ClientGame *, U32) { action(); }, "", key1, key2));
   }
}

}  // namespace

GameMenuUserInterface::GameMenuUserInterface(UIManager *manager) : MenuUserInterface(manager, "GAME MENU:")
{
   setScreenId(ScreenId::GameMenuScreen);
}

void GameMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   setSubtitle("");
   setSubtitleColor(Colors::cyan);
   buildItems();
}

void GameMenuUserInterface::onReactivate()
{
   // The items are not rebuilt here; after the password prompt they change once idle() sees the
   // server's answer.
   MenuUserInterface::onReactivate();
   setSubtitle("");
}

void GameMenuUserInterface::buildItems()
{
   // A rebuild from idle() must replace the old items, not append a second set to them.
   clearMenuItems();
   UIManager *manager = getUIManager();
   GameSettings *settings = getSettings();
   ClientGame *game = getGame();
   // The mark onEscape() compares with; each build takes it anew.
   mLastInputMode = settings->getKeyBindings()->inputMode;

   addMenuItem(new MenuItem(
      "OPTIONS", [manager](ClientGame *, U32) { manager->getScreen<OptionsMenuUserInterface>()->activate(true); }, "",
      KeyO));
   addMenuItem(new MenuItem(
      "INSTRUCTIONS",
      [manager](ClientGame *, U32) {
         // A null screen makes the choice do nothing.
         if(UserInterface *instructions = manager->getScreenById(ScreenId::InstructionsScreen))
            instructions->activate(true);
      },
      "", KeyI, getInputCode(settings, BoundAction::Help)));

   GameType *gameType = game ? dynamic_cast<GameType *>(game->getGameType()) : nullptr;
   // The game type can be deleted while the menu is open, which empties the safe pointer. The
   // actions therefore cast it again when chosen and do nothing if it is null.
   mGameType = gameType;
   if(gameType)
      addGameTypeLines(this, gameType->addSwitchTeamsMenuItem(), [this] {
         if(GameType *type = dynamic_cast<GameType *>(mGameType.getPointer()))
            type->switchTeamsChosen();
      });

   // Without a connection or local client info the player's rights are unknown, so the level, kick
   // and password items are all left out.
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   FullClientInfo *local = game ? game->getLocalClientInfo() : nullptr;
   if(connection && local) {
      if(local->isLevelChanger()) {
         addMenuItem(new MenuItem(
            "PLAY DIFFERENT LEVEL",
            [manager](ClientGame *, U32) {
               if(UserInterface *levels = manager->getScreenById(ScreenId::LevelMenuScreen))
                  levels->activate(true);
            },
            "", KeyL, KeyP));
         addMenuItem(new MenuItem(
            "ADD TIME (2 MINS)",
            [this, manager](ClientGame *, U32) {
               // The time goes out in milliseconds: 2 minutes are 120000.
               if(GameType *type = dynamic_cast<GameType *>(mGameType.getPointer()))
                  type->c2sAddTime(120000);
               manager->returnToPreviousScreen();
            },
            "", KeyT, Key2));
         addMenuItem(new MenuItem(
            "RESTART LEVEL",
            [manager](ClientGame *game, U32) {
               // Looked up at the moment of choice, as the connection seen during the build may
               // have closed by then.
               if(GameConnection *connection = game ? game->getConnectionToServer() : nullptr)
                  connection->c2sRequestLevelChange(-2, false);
               manager->returnToPreviousScreen();
            },
            "", KeyR));
      }

      // Tested apart from the level changer right: a player who may change levels but is no
      // administrator gets the level items and the password prompt.
      if(local->isAdmin()) {
         if(gameType)
            addGameTypeLines(this, gameType->addChangePlayerTeamMenuItem(), [this] {
               if(GameType *type = dynamic_cast<GameType *>(mGameType.getPointer()))
                  type->changePlayerTeamChosen();
            });
         addMenuItem(new MenuItem(
            "KICK A PLAYER",
            [manager](ClientGame *, U32) {
               PlayerMenuUserInterface *players = manager->getScreen<PlayerMenuUserInterface>();
               // Set before the activation, so the player list already has its purpose when it
               // opens.
               players->setAction(PlayerMenuUserInterface::Kick);
               players->activate(true);
            },
            "", KeyK));
      }
      else
         addMenuItem(new MenuItem(
            "ENTER PASSWORD",
            [manager](ClientGame *, U32) {
               manager->getLevelChangeOrAdminPasswordEntryUserInterface()->activate(true);
            },
            "", KeyA, KeyE));
   }

   // Both items run leaveGame() and differ in label and keys.
   if(manager->isOnBackStack(ScreenId::EditorScreen))
      addMenuItem(new MenuItem(
         "RETURN TO EDITOR", [this](ClientGame *, U32) { leaveGame(); }, "", KeyQ, KeyR));
   else
      addMenuItem(new MenuItem(
         "QUIT GAME", [this](ClientGame *, U32) { leaveGame(); }, "", KeyQ));
}

void GameMenuUserInterface::leaveGame()
{
   // The client leaves first, while a server game hosted in this process still exists.
   if(ClientGame *game = getGame())
      game->closeConnectionToGameServer();
   getUIManager()->getHostingControl()->deleteHostedGame();
}

void GameMenuUserInterface::idle(U32 timeDelta)
{
   MenuUserInterface::idle(timeDelta);
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   // A reply counts only while one is awaited. Clearing the waiting flag before the rebuild keeps
   // this from running again on the next call.
   if(connection && connection->isWaitingForPermissionsReply() && connection->gotPermissionsReply()) {
      connection->setWaitingForPermissionsReply(false);
      buildItems();
   }
}

void GameMenuUserInterface::onEscape()
{
   UIManager *manager = getUIManager();
   const bool modeChanged = getSettings()->getKeyBindings()->inputMode != mLastInputMode;
   // The time is set in either case: 2800 ms after a change of mode, otherwise 0, which ends a
   // notice still left from before.
   if(GameUserInterface *gameScreen = dynamic_cast<GameUserInterface *>(manager->findOnBackStack(ScreenId::GameScreen)))
      gameScreen->setInputModeChangeAlertTime(modeChanged ? InputModeNoticeMs : 0);
   manager->returnToPreviousScreen();
}

}  // namespace Orv
