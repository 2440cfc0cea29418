// Scenes the helper-menu tests share: the default quick-chat messages and the Engineer's workshop (a level with a wall, a ship with the module, a resource item and
// energy, aiming at the wall).
#pragma once

#include "InGameScreens.h"
#include "support/RecordingDrawBackend.h"

#include "client/game/HelperMenu.h"
#include "client/gfx/ScreenInfo.h"
#include "config/QuickChatEntry.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/KeyBindings.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "objects/engineered/Turret.h"
#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"

#include <vector>

namespace TestSupport {

const char *const EngineerLevel = "GameType 10 8\nGridSize 10\nLevelName Works\nSpecials Engineer\n"
                                  "Team Blue 0 0 1\nSpawn 0 0 0\nBarrierMaker 10 20 -30 20 30\n";

/// The settings file's default quick-chat messages, as a first start has them.
struct DefaultQuickChat {
   DefaultQuickChat()
   {
      Orv::settingsIniFile.clear();
      Orv::writeDefaultQuickChatSections();
      Orv::readQuickChatSections();
   }
   ~DefaultQuickChat() { Orv::quickChatEntries.clear(); }
};

/// Ann on the Engineer level with the module, a resource item and energy, 50 units before the
/// wall's face at x 195 and aiming at it.
struct Workshop {
   InGameHost host{{}, {{"e.level", EngineerLevel}}};
   ScreenedClient *ann = host.play("Ann");

   Workshop()
   {
      host.settle();
      ann->ui->activate(false);
      Orv::Ship *ship = serverShip();
      EXPECT_NE(ship, nullptr);
      if(!ship)
         return;
      ship->setLoadout({Wexor::U8(Orv::ShipModule::ModuleEngineer), Wexor::U8(Orv::ShipModule::ModuleShield), 0, 1, 2},
                       true);
      ship->setActualPos(Orv::Point(145, 0));
      ship->setEnergy(100000);
      Orv::ResourceItem *item = new Orv::ResourceItem;
      item->addToGame(host.games->server.get(), host.games->server->getGameObjDatabase());
      item->mountToShip(ship);
      // The pointer right of the canvas centre: the aim is angle 0, toward the wall.
      Orv::gScreenInfo.setCanvasMousePos(700, 300, 0);
      ann->ui->onMouseMoved();
      EXPECT_TRUE(host.games->pump([&] {
         Orv::Ship *mine = clientShip();
         return mine && mine->getModule(0) == Orv::ShipModule::ModuleEngineer &&
            mine->isCarryingItem(Orv::ResourceItemType) && mine->getActualPos().distanceTo(Orv::Point(145, 0)) < 2 &&
            mine->getEnergy() > 90000;
      }));
   }
   Orv::Ship *serverShip()
   {
      Orv::ClientInfo *record = serverRecord(host, ann);
      return record ? dynamic_cast<Orv::Ship *>(record->getShip()) : nullptr;
   }
   Orv::Ship *clientShip()
   {
      return dynamic_cast<Orv::Ship *>(ann->game()->getConnectionToServer()->getControlObject());
   }
   Orv::InputCode moduleKey() { return bound(ann, Orv::BoundAction::ActivateModule1); }
   size_t turrets(Orv::Game *game)
   {
      Wexor::Vector<Orv::DatabaseObject *> found;
      game->getGameObjDatabase()->findObjects(Orv::TurretType, found);
      return found.size();
   }
   /// The marker's colour as the game view would draw it (none: no marker).
   std::vector<Orv::Color> markerColors()
   {
      RecordingDrawBackend rec;
      ann->ui->getCurrentHelper()->renderDeployMarker(clientShip());
      std::vector<Orv::Color> colors;
      for(const RecordedPrimitive &p : rec.primitives)
         colors.push_back(p.color);
      return colors;
   }
};

}  // namespace TestSupport
