// The in-game screen's keys: the order in which a pressed key is offered around, the play-mode
// keys, key releases, the move built from the held keys each tick, and the aim from the pointer.
#include "client/game/GameUserInterface.h"

#include "client/game/HelperMenu.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "objects/engineered/EngineeredItem.h"
#include "objects/ship/Ship.h"
#include "script/LuaEventManager.h"

#include <algorithm>
#include <cmath>

namespace Orv {

using namespace Wexor;

namespace {

// Gives null without a game, without a connection, or while the controlled object is not a ship,
// so callers test this one result instead of the whole chain.
Ship *controlledShip(ClientGame *game)
{
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}

F32 clampUnit(F32 value)
{
   return value < -1 ? -1 : value > 1 ? 1 : value;
}

}  // namespace

bool GameUserInterface::matches(BoundAction action, InputCode code) const
{
   return checkInputCode(getSettings(), action, code);
}

// Does nothing when offline. The connection pointer is used without a test of its own, relying on
// isConnectedToServer to imply that there is one.
void GameUserInterface::reportBusy()
{
   ClientGame *game = getGame();
   if(game && game->isConnectedToServer())
      game->getConnectionToServer()->c2sSetIsBusy(true);
}

// ---- key presses -------------------------------------------------------------------------------

bool GameUserInterface::onKeyDown(InputCode code, char ascii)
{
   // Without a game only the base class can act on a key; everything below needs the game.
   ClientGame *game = getGame();
   if(!game)
      return UserInterface::onKeyDown(code, ascii);

   // Any key respawns a player whose respawn waits, and does nothing else.
   if(!mHelper && mChatMode == ChatMode::NoChatMode && (game->isSuspendedByMe() || game->isSpawnDelayed())) {
      // An open helper or chat line is excluded above, because its keys still have to reach it;
      // for those the end of this method decides about the respawn.
      game->undelaySpawn();
      return true;
   }

   if(code == KeyK && isKeyDown(KeyCtrl) && isOnlyModifierDown(KeyCtrl)) {
      // The request is sent only on the press that turns the flag on; the next press just turns it
      // off again.
      removingRobots = !removingRobots;
      if(removingRobots)
         if(GameType *gameType = getGameType(game))
            gameType->c2sKickBot();
      return true;
   }

   // The report comes before the base class is asked, since that may consume the same key and end
   // this method.
   if(matches(BoundAction::OutOfGameChat, code))
      reportBusy();

   if(UserInterface::onKeyDown(code, ascii))
      return true;

   // The console is asked before the game's own keys, so text typed into it does not trigger them.
   if(consoleTakesKey(code, ascii))
      return true;

   if(matches(BoundAction::Help, code)) {
      playBoop();
      reportBusy();
      // An open helper explains itself. Otherwise the instructions open, and they are told whether
      // a command was being typed.
      if(mHelper)
         mHelper->showHelp(getUIManager());
      else
         showInstructions(mChatMode == ChatMode::CmdChatMode);
      return true;
   }

   if(code == KeySlash && !mHelper && isKeyDown(KeyCtrl) && isOnlyModifierDown(KeyCtrl)) {
      toggleConsole();
      return true;
   }

   if(matches(BoundAction::Mission, code)) {
      // The overlay now depends on the held key alone. With the timer cleared, onKeyUp can hide it
      // immediately.
      mMissionOverlayHeld = true;
      mLevelInfoTimer.clear();
      return true;
   }

   if(code == KeyM && isKeyDown(KeyCtrl) && isOnlyModifierDown(KeyCtrl)) {
      // Steps through the three display modes and wraps around: 0, 1, 2, then 0 again.
      mMessageDisplayMode = MessageDisplayMode((S32(mMessageDisplayMode) + 1) % 3);
      return true;
   }

   // A helper that declines the key lets it fall through, so the player can still fire or switch
   // weapons with a menu open.
   if(mHelper && mHelper->handleKey(code)) {
      setKeyDown(code, false);  // taken: it does not act as held as well
      return true;
   }

   // Taken before the key is processed, because the key may open or close a line or helper, and
   // the end of this method compares both states.
   const bool lineOrHelperWasOpen = mHelper || mChatMode != ChatMode::NoChatMode;

   Ship *ship = controlledShip(game);
   if(!mHelper && mChatMode == ChatMode::NoChatMode && ship) {
      // Slot -1 stands for any other key and is ruled out before getModule is called with it.
      S32 slot = matches(BoundAction::ActivateModule1, code) ? 0 : matches(BoundAction::ActivateModule2, code) ? 1 : -1;
      // An engineer module opens its menu instead of acting as a held module. Returning here keeps
      // the key from pressModuleKey, so the module's held flag stays off.
      if(slot >= 0 && ship->getModule(slot) == ShipModule::ModuleEngineer) {
         std::string error = EngineerModuleDeployer::canDeploy(ship);
         if(!error.empty())
            displayMessagef("%s", error.c_str());
         else
            switchMode(HelperMode::EngineerMode);
         return true;
      }
   }

   if(mChatMode == ChatMode::NoChatMode)
      processPlayModeKey(code);
   else
      processChatModeKey(code, ascii);

   const bool lineOrHelperIsOpen = mHelper || mChatMode != ChatMode::NoChatMode;
   // A waiting respawn is released unless a line or helper was open before the key and is still
   // open after it. Typing in the middle of a message therefore does not respawn the player, but
   // the key that sends or closes it does.
   if(!lineOrHelperWasOpen || !lineOrHelperIsOpen)
      game->undelaySpawn();
   return true;
}

// Turns presses into the flags that buildMove sends. The first press sets the primary flag and
// starts the double-tap timer; a second press before it runs out sets the secondary flag too.
// onKeyUp clears both flags but leaves the timer running, which is what makes the second tap
// count.
void GameUserInterface::pressModuleKey(S32 slot)
{
   // Key repeat neither re-arms nor extends anything.
   if(mModulePrimary[size_t(slot)])
      return;
   mModulePrimary[size_t(slot)] = true;
   if(mModuleDoubleTapTimers[size_t(slot)].getCurrent() > 0)
      mModuleSecondary[size_t(slot)] = true;
   // Each new press restarts the period, so a third quick tap is a double tap as well.
   mModuleDoubleTapTimers[size_t(slot)].reset(DoubleTapPeriod);
}

// The first match wins and returns, so order matters: combinations with Ctrl or Alt are tested
// before the plain bindings that may use the same key.
void GameUserInterface::processPlayModeKey(InputCode code)
{
   ClientGame *game = getGame();
   GameType *gameType = getGameType(game);

   // Alt-] grants one step and Ctrl-] ten. Both are consumed even when the scripts are not paused.
   if(code == KeyCloseBracket && isKeyDown(KeyAlt) && isOnlyModifierDown(KeyAlt)) {
      if(getLuaEventManager().getPausedFlag())
         getLuaEventManager().setStepsLeft(1);
      return;
   }
   if(code == KeyCloseBracket && isKeyDown(KeyCtrl) && isOnlyModifierDown(KeyCtrl)) {
      if(getLuaEventManager().getPausedFlag())
         getLuaEventManager().setStepsLeft(10);
      return;
   }
   if(code == Key1 || code == Key2 || code == Key3) {
      // Relies on the three key codes being consecutive, which gives presets 0 to 2. Without a
      // modifier the key goes on to the bindings below, where it may select a weapon.
      const S32 preset = code - Key1;
      if(isKeyDown(KeyCtrl) && isOnlyModifierDown(KeyCtrl)) {
         saveLoadoutPreset(preset);
         return;
      }
      if(isKeyDown(KeyAlt) && isOnlyModifierDown(KeyAlt)) {
         loadLoadoutPreset(preset);
         return;
      }
   }

   if(matches(BoundAction::ActivateModule1, code)) {
      pressModuleKey(0);
      return;
   }
   if(matches(BoundAction::ActivateModule2, code)) {
      pressModuleKey(1);
      return;
   }
   if(matches(BoundAction::Fire, code)) {
      // Only a flag is set here; buildMove copies it into each move until the key is released.
      mFiring = true;
      return;
   }

   const BoundAction weaponKeys[3] = {BoundAction::SelWeapon1, BoundAction::SelWeapon2, BoundAction::SelWeapon3};
   // The position in weaponKeys is the slot number sent to the server, so the order of that array
   // matters.
   for(U32 slot = 0; slot < 3; slot++)
      if(matches(weaponKeys[slot], code)) {
         if(gameType)
            gameType->c2sSelectWeapon(slot);
         return;
      }

   if(matches(BoundAction::FPS, code)) {
      mFpsShown = !mFpsShown;
      return;
   }

   // The wheel changes weapons only without a modifier; a key bound to the next weapon works
   // regardless.
   const bool noModifier = isOnlyModifierDown(KeyNone);
   if(matches(BoundAction::SelNextWeapon, code) || (code == MouseWheelUp && noModifier)) {
      if(gameType)
         gameType->c2sChooseNextWeapon();
      return;
   }
   if(code == MouseWheelDown && noModifier) {
      if(gameType)
         gameType->c2sChoosePrevWeapon();
      return;
   }

   // Escape first deals with a shutdown notice. The originator's press asks the server to cancel
   // and switches to the "canceled" notice, which another press removes; anyone else only
   // dismisses the notice. Without a notice the key leaves for a menu.
   if(code == KeyEscape || code == ButtonBack) {
      if(mShutdownState == ShutdownState::ShuttingDown) {
         if(mShutdownOriginator) {
            if(GameConnection *connection = game->getConnectionToServer())
               connection->c2sRequestCancelShutdown();
            mShutdownState = ShutdownState::Canceled;
         }
         else
            mShutdownState = ShutdownState::None;
         return;
      }
      if(mShutdownState == ShutdownState::Canceled) {
         mShutdownState = ShutdownState::None;
         return;
      }
      playBoop();
      UIManager *manager = getUIManager();
      // While still connecting, Escape gives up the attempt and returns to the main menu. In a
      // running game the connection stays open beneath the game menu, and the server is told that
      // the player is busy.
      if(!game->isConnectedToServer()) {
         game->closeConnectionToGameServer();
         if(UserInterface *menu = manager ? manager->getMainMenuUserInterface() : nullptr)
            menu->activate(true);
      }
      else {
         reportBusy();
         if(UserInterface *menu = manager ? manager->getScreenById(ScreenId::GameMenuScreen) : nullptr)
            menu->activate(true);
      }
      return;
   }

   if(matches(BoundAction::ShowCmdrMap, code)) {
      game->toggleCommanderMap();
      return;
   }
   if(matches(BoundAction::ShowScoreboard, code)) {
      // Key repeat would otherwise ask the server again and again; the flag limits it to one
      // request per hold, which onKeyUp ends with the matching one.
      if(!mScoreboardShown) {
         mScoreboardShown = true;
         if(gameType)
            gameType->c2sRequestScoreboardUpdates(true);
      }
      return;
   }
   if(matches(BoundAction::VoiceChat, code)) {
      startVoice();
      return;
   }

   // The keys above work beside an open helper. Those below would open a chat line or another
   // helper, or drop an item, so they wait until it is closed.
   if(mHelper)
      return;

   if(matches(BoundAction::TeamChat, code)) {
      openChat(ChatMode::TeamChatMode);
      return;
   }
   if(matches(BoundAction::GlobalChat, code)) {
      openChat(ChatMode::GlobalChatMode);
      return;
   }
   if(matches(BoundAction::Command, code)) {
      openChat(ChatMode::CmdChatMode);
      return;
   }
   if(matches(BoundAction::QuickChat, code)) {
      switchMode(HelperMode::QuickChatMode);
      return;
   }
   if(matches(BoundAction::ShowLoadoutMenu, code)) {
      switchMode(HelperMode::LoadoutMode);
      return;
   }
   if(matches(BoundAction::DropItem, code)) {
      if(Ship *ship = controlledShip(game)) {
         if(!gameType)
            return;
         // Tested on the client first, so the player gets an explanation instead of a request with
         // nothing to drop.
         if(!gameType->isCarryingItems(ship))
            displayMessage(Color(1, 0.5f, 0.5f), "You don't have any items to drop!");
         else
            gameType->c2sDropItem();
      }
      return;
   }

   // Reached only by keys that matched nothing above. Pressing a movement key in joystick mode
   // starts the notice that renderJoystickNotice shows while this timer runs.
   GameSettings *settings = getSettings();
   if(settings && settings->getKeyBindings()->inputMode == InputModeJoystick &&
      (matches(BoundAction::ShipUp, code) || matches(BoundAction::ShipDown, code) ||
       matches(BoundAction::ShipLeft, code) || matches(BoundAction::ShipRight, code)))
      mJoystickAlertTimer.reset(JoystickAlertPeriod);
}

// ---- loadout presets ---------------------------------------------------------------------------

void GameUserInterface::saveLoadoutPreset(S32 index)
{
   ClientGame *game = getGame();
   Ship *ship = controlledShip(game);
   GameSettings *settings = getSettings();
   // A ship can only come from an existing game, so this test also covers the use of game below.
   if(!ship || !settings)
      return;
   std::vector<U8> loadout;
   ship->getLoadout(loadout);
   settings->setLoadoutPreset(index, loadout);
   // Presets are numbered from 0 inside and from 1 for the player, so index 0 is reported as
   // preset 1.
   game->displaySuccessMessage("Current loadout saved as preset %d", index + 1);
}

void GameUserInterface::loadLoadoutPreset(S32 index)
{
   ClientGame *game = getGame();
   GameSettings *settings = getSettings();
   if(!game || !settings)
      return;
   std::vector<U8> loadout;
   // A stored but empty loadout is treated like a missing one, and the message names the key that
   // would define it: index 1 gives "Ctrl-2".
   if(!settings->getLoadoutPreset(index, loadout) || loadout.empty()) {
      game->displayErrorMessage("Preset %d is undefined -- to define it, try Ctrl-%d", index + 1, index + 1);
      return;
   }
   if(GameType *gameType = getGameType(game)) {
      // A loadout the current game type rejects is reported and not sent. Without a game type this
      // check is skipped.
      const std::string error = gameType->validateLoadout(loadout);
      if(!error.empty()) {
         game->displayErrorMessage("%s; loadout not set", error.c_str());
         return;
      }
   }
   GameConnection *connection = game->getConnectionToServer();
   if(!connection || !game->isConnectedToServer())
      return;
   if(settings->getIniSettings()->verboseHelpMessages)
      game->displayShipDesignChangedMessage(loadout, "Preset same as the current design");
   // The remote call takes the library's Vector, so the bytes are copied over one by one.
   Vector<U8> sent;
   for(U8 value : loadout)
      sent.push_back(value);
   connection->c2sRequestLoadout(sent);
}

// ---- key releases ------------------------------------------------------------------------------

void GameUserInterface::onKeyUp(InputCode code)
{
   // Releases are handled whatever chat line or helper is open. A key pressed in play and let go
   // while typing thus still clears its flag and does not stay stuck.
   if(matches(BoundAction::Mission, code))
      mMissionOverlayHeld = false;
   else if(matches(BoundAction::ActivateModule1, code))
      mModulePrimary[0] = mModuleSecondary[0] = false;
   else if(matches(BoundAction::ActivateModule2, code))
      mModulePrimary[1] = mModuleSecondary[1] = false;
   else if(matches(BoundAction::Fire, code))
      mFiring = false;
   else if(matches(BoundAction::ShowScoreboard, code)) {
      // Updates are stopped only if a press had started them.
      if(mScoreboardShown) {
         mScoreboardShown = false;
         if(GameType *gameType = getGameType(getGame()))
            gameType->c2sRequestScoreboardUpdates(false);
      }
   }
   else if(matches(BoundAction::VoiceChat, code))
      stopVoice();
}

// ---- the move ----------------------------------------------------------------------------------

void GameUserInterface::buildMove(Move &move)
{
   GameSettings *settings = getSettings();
   // Movement is read from the keys' present state on each call, unlike fire and modules, which
   // use flags kept by the press and release handlers.
   auto held = [&](BoundAction action) { return isKeyDown(getInputCode(settings, action)); };

   if(mChatMode == ChatMode::NoChatMode && !shipInputBlocked && !isConsoleShown()) {
      // A freezing helper stops thrust only; fire and modules still follow their flags below.
      if(mHelper && mHelper->freezesShip())
         mCurrentMove.x = mCurrentMove.y = 0;
      else {
         // Opposite keys cancel: right and left together give 1 - 1 = 0. Positive x is right and
         // positive y is down, as on the screen.
         mCurrentMove.x = F32((held(BoundAction::ShipRight) ? 1 : 0) - (held(BoundAction::ShipLeft) ? 1 : 0));
         mCurrentMove.y = F32((held(BoundAction::ShipDown) ? 1 : 0) - (held(BoundAction::ShipUp) ? 1 : 0));
      }
      mCurrentMove.fire = mFiring;
      for(size_t slot = 0; slot < 2; slot++) {
         mCurrentMove.modulePrimary[slot] = mModulePrimary[slot];
         mCurrentMove.moduleSecondary[slot] = mModuleSecondary[slot];
      }
   }
   else {
      // With a chat line or the console open, or input blocked, movement keys are ignored and
      // modules switch off. The aim angle is left as it was, and fire still follows its flag.
      mCurrentMove.x = mCurrentMove.y = 0;
      mCurrentMove.fire = mFiring;
      for(size_t slot = 0; slot < 2; slot++)
         mCurrentMove.modulePrimary[slot] = mCurrentMove.moduleSecondary[slot] = false;
   }

   if(settings && settings->getIniSettings()->controlsRelative) {
      // Thrust along the aim: "up" is forward, "right" is to the ship's right.
      mRelativeMove = mCurrentMove;
      // The rotated thrust goes into a separate move, so mCurrentMove stays in screen axes. Aiming
      // right (angle 0), "up" is y = -1 and becomes x = 1, y = 0, which is forward; "right"
      // becomes y = 1, the ship's right-hand side.
      const F32 a = mCurrentMove.angle;
      const F32 x = mCurrentMove.x, y = mCurrentMove.y;
      // Two keys together can exceed the unit range. At 45 degrees, up and right give y = 0.707 +
      // 0.707 = 1.414, which is cut to 1.
      mRelativeMove.x = clampUnit(-x * std::sin(a) - y * std::cos(a));
      mRelativeMove.y = clampUnit(x * std::cos(a) - y * std::sin(a));
      move = mRelativeMove;
   }
   else
      move = mCurrentMove;
}

void GameUserInterface::onMouseMoved()
{
   UserInterface::onMouseMoved();
   const Point &mouse = gScreenInfo.getMousePos();
   // The aim is stored as an offset from the canvas centre; renderReticle adds half the canvas
   // back to place the cross.
   mAimX = mouse.x - F32(gScreenInfo.getGameCanvasWidth()) / 2;
   mAimY = mouse.y - F32(gScreenInfo.getGameCanvasHeight()) / 2;

   ClientGame *game = getGame();
   if(game && game->isInCommanderMap()) {
      // On the map the aim points from the ship's place on the map to the pointer.
      if(Ship *ship = controlledShip(game)) {
         Point shipPos = game->worldToScreenPoint(ship->getRenderPos());
         mCurrentMove.angle = std::atan2(mouse.y - shipPos.y, mouse.x - shipPos.x);
      }
      // Without a ship on the map, the last angle is kept.
      return;
   }
   // As y grows downwards, a pointer 100 pixels right of and 100 below the centre gives a quarter
   // of pi.
   mCurrentMove.angle = std::atan2(mAimY, mAimX);
}

}  // namespace Orv
