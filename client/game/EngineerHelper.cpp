// The Engineer's menu: its keys, its drawing and the deploy marker.
#include "client/game/EngineerHelper.h"

#include "client/game/GameUserInterface.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "core/KeyBindings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "objects/engineered/EngineeredItem.h"
#include "objects/ship/Ship.h"

namespace Orv {

namespace {

// Null at any missing link: no game, no connection, no control object, or one that is not a ship.
// A non-null result therefore proves that both the game and its connection exist, which handleKey
// relies on.
Ship *controlledShip(ClientGame *game)
{
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}

const Color ItemColor(0.1f, 1, 0.1f);
const Color HelpColor(0.2f, 0.8f, 0.8f);
const Color MenuRed(1, 0, 0);

}  // namespace

EngineerHelper::EngineerHelper(GameUserInterface *screen) : HelperMenu(screen)
{
   // A choice is remembered as an index into this list, and the row's objectType is later cast to
   // the DeployKind sent to the server, so the two enumerations must agree in value.
   mItems.push_back({S32(EngineeredObjectType::EngineeredTurret), Key1, Button1, "Turret", ""});
   mItems.push_back({S32(EngineeredObjectType::EngineeredForceField), Key2, Button2, "Force Field", ""});
}

// Looks at both module slots, since the Engineer may sit in either. The ship must not be null;
// handleKey tests that first.
bool EngineerHelper::isEngineerModuleKey(Ship *ship, InputCode code) const
{
   GameSettings *settings = getSettings();
   return (ship->getModule(0) == ShipModule::ModuleEngineer &&
           UserInterface::checkInputCode(settings, BoundAction::ActivateModule1, code)) ||
      (ship->getModule(1) == ShipModule::ModuleEngineer &&
       UserInterface::checkInputCode(settings, BoundAction::ActivateModule2, code));
}

bool EngineerHelper::handleKey(InputCode code)
{
   // The base menu sees each key first; what it takes never reaches the choosing or building
   // below.
   if(HelperMenu::handleKey(code))
      return true;

   ClientGame *game = getGame();
   Ship *ship = controlledShip(game);
   // The menu has two stages, told apart by the index alone: below 0 the keys choose an item, from
   // 0 up only the module key matters.
   if(mSelectedIndex < 0) {
      if(isPressableCode(code))
         for(size_t i = 0; i < mItems.size(); i++)
            if(mItems[i].key == code || mItems[i].button == code) {
               mSelectedIndex = S32(i);
               return true;
            }
      // The module key again before choosing: nothing is built.
      if(!ship || isEngineerModuleKey(ship, code)) {
         close();
         return true;
      }
      return false;
   }

   // Once an item is chosen, other keys are handed back unhandled and the menu stays open, so the
   // player can go on moving and aiming.
   if(!ship || !isEngineerModuleKey(ship, code))
      return false;
   const S32 type = mItems[size_t(mSelectedIndex)].objectType;
   EngineerModuleDeployer deployer;
   // This check runs on the client's own objects and answers at once; only a spot that passes it
   // leads to a request.
   if(deployer.canCreateObjectAtLocation(game->getGameObjDatabase(), ship, type)) {
      if(GameConnection *connection = game->getConnectionToServer())
         connection->c2sEngineerDeployObject(GameConnection::DeployKind(U32(type)));
   }
   else
      game->displayErrorMessage("%s", deployer.getErrorMessage().c_str());
   // Closes after a refused spot too, so another try starts again from the module key.
   close();
   return true;
}

void EngineerHelper::render()
{
   const S32 margin = UserInterface::horizMargin;
   if(mSelectedIndex >= 0) {
      setColor(0, 1, 0);
      UserInterface::drawStringf(margin, 180, 15, "Placing %s.", mItems[size_t(mSelectedIndex)].text.c_str());
      UserInterface::drawString(margin, 202, 15, "Aim at a spot on the wall, and activate the module again.");
      return;
   }

   drawMenuBorderLine(180, MenuRed);
   setColor(MenuRed);
   UserInterface::drawString(margin, 180, 15, "What do you want to Engineer?");

   const bool joystick = inJoystickMode();
   const bool keys = showsKeys();
   const S32 preset = getControllerInput().getCurrentPresetIndex();
   S32 y = 205;
   for(const EngineerItem &item : mItems) {
      // With both devices shown, the button takes the margin and the key stands 20 to its right; a
      // button alone moves into the key's place. The text begins at 50 either way.
      if(joystick)
         ControllerGlyphs::drawButton(item.button, F32(keys ? margin : margin + 20), F32(y), preset, false);
      if(keys) {
         setColor(Colors::white);
         ControllerGlyphs::drawButton(item.key, F32(margin + 20), F32(y), preset, false);
      }
      setColor(ItemColor);
      const S32 width = UserInterface::drawStringAndGetWidth(margin + 50, y, 15, item.text.c_str());
      if(!item.help.empty()) {
         setColor(HelpColor);
         UserInterface::drawString(margin + 50 + width, y, 15, item.help.c_str());
      }
      y += 22;
   }
   // Two items leave y at 249, so the lower border lies at 234 and the cancel text at 259; more
   // items push both down.
   drawMenuBorderLine(y - 15, MenuRed);
   drawMenuCancelText(y + 10, MenuRed);
}

void EngineerHelper::renderDeployMarker(Ship *ship)
{
   ClientGame *game = getGame();
   if(mSelectedIndex < 0 || !ship || !game)
      return;
   // Runs the same check as handleKey on each drawing, so the colour foretells what the second
   // press will do from the present aim. The deploy point must be found first; without one no
   // marker is drawn.
   EngineerModuleDeployer deployer;
   if(!deployer.findDeployPoint(ship))
      return;
   const bool buildable =
      deployer.canCreateObjectAtLocation(game->getGameObjDatabase(), ship, mItems[size_t(mSelectedIndex)].objectType);
   setColor(buildable ? Color(0, 1, 0) : Color(1, 0, 0));
   drawSquare(deployer.getDeployPosition(), 5, false);
}

}  // namespace Orv
