/*
 * Collects a nickname and a password in items built from the settings and, on OK, passes them to
 * the places that use them. onActivate marks the name as unconfirmed, and accept confirms it
 * again. In between, accept reads the items, changes the screen, updates the local client and the
 * settings, writes the settings file and releases the master-server login. A server already
 * connected is told of the new name last.
 */
#include "ui/NameEntryUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <string>

namespace Orv {

using namespace Wexor;

const char *const NameEntryUserInterface::SkipText =
   "You can skip this screen by editing the [Settings] section of Plaxor.ini";
const char *const NameEntryUserInterface::PasswordText =
   "A password is only needed if you are using a reserved name.  You can reserve your";
const char *const NameEntryUserInterface::ReserveText =
   "nickname by registering, free of charge, on the Plaxor forums at plaxor.example.net";

NameEntryUserInterface::NameEntryUserInterface(UIManager *manager)
   : MenuUserInterface(manager, "ENTER YOUR NICKNAME:")
{
   setScreenId(ScreenId::OptionsMenuScreen);
   setShowEditHints(false);
}

void NameEntryUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   if(ClientGame *game = getGame())
      game->setNameConfirmed(false);

   GameSettings *settings = getSettings();
   const IniSettings *ini = settings->getIniSettings();
   // The items below must be added in the order of the private enum, because accept fetches them
   // by those positions.
   clearMenuItems();
   addMenuItem(new MenuItem("OK", [this](ClientGame *, U32) { accept(); }, ""));

   TextEntryMenuItem *nickname = new TextEntryMenuItem("NICKNAME:", ini->lastName, ini->defaultName, "", 32);
   nickname->setCharFilter(LineEditorFilter::NoQuotes);
   addMenuItem(nickname);

   TextEntryMenuItem *password = new TextEntryMenuItem("PASSWORD:", settings->getPlayerPassword(), "", "", 32);
   password->setMasked(true);
   addMenuItem(password);

   // Starts on yes exactly when a password is stored, so pressing OK without touching the item
   // keeps the earlier choice.
   YesNoMenuItem *save = new YesNoMenuItem("SAVE PASSWORD:", ini->lastPassword.empty() ? 0 : 1, "");
   save->setSize(0);
   addMenuItem(save);
}

void NameEntryUserInterface::renderExtras()
{
   const S32 bottom = gScreenInfo.getGameCanvasHeight() - vertMargin;
   setColor(Colors::green);
   drawCenteredString(bottom - 90, 15, SkipText);
   drawCenteredString(bottom - 70, 15, PasswordText);
   drawCenteredString(bottom - 50, 15, ReserveText);
}

void NameEntryUserInterface::onEscape()
{
   getUIManager()->quitProgram();
}

void NameEntryUserInterface::accept()
{
   UIManager *manager = getUIManager();
   // The values are read before the screen changes (the items belong to this screen).
   const std::string name = getMenuItem(NicknameItem)->getOutputValueText();
   // Taken exactly as typed; whether it is stored is decided separately below.
   const std::string password = getMenuItem(PasswordItem)->getValue();
   const bool savePassword = getMenuItem(SavePasswordItem)->getIntValue() != 0;

   if(manager->hasPreviousScreen())
      manager->returnToPreviousScreen();
   else if(UserInterface *mainMenu = manager->getMainMenuUserInterface())
      mainMenu->activate(true);

   ClientGame *game = getGame();
   // The game may be absent here and further down; the settings are still updated and written in
   // that case.
   if(game && game->getLocalClientInfo())
      game->getLocalClientInfo()->setName(StringTableEntry(name));

   // The master-server login sends the password as typed; the settings file keeps it only when
   // the player asks for it.
   GameSettings *settings = getSettings();
   // Answering no also removes a password saved earlier, and with lastPassword empty the item
   // starts on no the next time.
   settings->setPlayerPassword(savePassword ? password : "");
   settings->getIniSettings()->lastPassword = savePassword ? password : "";
   settings->setPlayerName(name, true);
   // Written after the name and both password fields are set, so that the file gets all three.
   writeSettingsFile(settings);

   if(game) {
      // The password and the confirmed name are in place before the game is allowed to connect to
      // the master server, so a login started from then on finds them.
      game->setLoginPassword(password);
      game->setNameConfirmed(true);
      // With a name known the client may log in to the master server.
      game->setReadyToConnectToMaster(true);
   }

   // The moment of pressing OK differs from run to run, so even an unchanged name contributes
   // different bytes to the random generator.
   const std::string entropy = name + std::to_string(getRealMilliseconds());
   addRandomEntropy(reinterpret_cast<const U8 *>(entropy.data()), U32(entropy.size()));

   // This matters for a rename in the middle of a game; without a connection there is no server to
   // tell.
   if(game && game->isConnectedToServer())
      if(GameConnection *connection = game->getConnectionToServer())
         connection->c2sRenameClient(StringTableEntry(name));
}

}  // namespace Orv
