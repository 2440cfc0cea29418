// What game types and objects ask of the client game they run in: the player records and their
// messages, the mute lists, the level-loading state, the helper menus, voice, the team menus and
// the view. The client game (multiplayer/) derives from this class besides Game and passes each
// call on once, to the listener attached to it; the game type finds it with getClientGameHost.
// The base shows and plays nothing and makes no records (a process without a client game).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/ByteBuffer.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>

namespace Orv {

class ClientRecord;
class Game;
class GameConnectionBase;

class ClientGameHost {
public:
   virtual ~ClientGameHost() = default;

   // ---- player records ------------------------------------------------------------------------
   /// A client's record of a player the server announced (a RemoteClientInfo: team -3, rating 0),
   /// not yet listed; null when the client keeps no records.
   virtual ClientRecord *createRemoteClientInfo(const Wexor::StringTableEntry &name, bool isAuthenticated,
                                                Wexor::U32 badges, bool isRobot, bool isAdmin, bool isSpawnDelayed,
                                                bool isBusy)
   {
      (void)name, (void)isAuthenticated, (void)badges, (void)isRobot, (void)isAdmin, (void)isSpawnDelayed, (void)isBusy;
      return nullptr;
   }
   /// ClientGame::onPlayerJoined: lists the record, greets, plays the alert.
   virtual void onPlayerJoined(ClientRecord *info, bool isLocalClient, bool playAlert)
   {
      (void)info, (void)isLocalClient, (void)playAlert;
   }
   /// ClientGame::onPlayerQuit: takes the player of that name off the list.
   virtual void onPlayerQuit(const Wexor::StringTableEntry &name) { (void)name; }
   /// The local player's name.
   virtual Wexor::StringTableEntry getLocalPlayerName() const { return Wexor::StringTableEntry(); }
   virtual bool isOnMuteList(const Wexor::StringTableEntry &name) const
   {
      (void)name;
      return false;
   }
   virtual bool isOnVoiceMuteList(const Wexor::StringTableEntry &name) const
   {
      (void)name;
      return false;
   }

   // ---- messages ------------------------------------------------------------------------------
   /// ClientGame::displayMessage: a line of the in-game message area (the text is never a format).
   virtual void displayMessage(const Color &color, const std::string &text) { (void)color, (void)text; }
   /// GameUserInterface::displayChatMessagef: a line of the chat area and its history.
   virtual void displayChatMessage(const Color &color, const std::string &text) { (void)color, (void)text; }
   /// GameUserInterface::displayMessagef: a line of the in-game message area in the screen's
   /// standard message colour (the text is never a format).
   virtual void displayStandardMessage(const std::string &text) { (void)text; }
   /// The in-game screen leaves out the "%s selected." notice of a weapon change.
   virtual bool suppressesWeaponSelectedNotice() const { return false; }

   // ---- level loading and the in-game screen --------------------------------------------------
   /// s2cSetLevelInfo arrived: every particle effect is cleared, the in-game screen enters its
   /// level-loading state with its level-information timer at 6000 ms, and the loadout menu is
   /// rebuilt, offering the Engineer module only when allowed.
   virtual void onLevelInfoReceived(bool engineerAllowed) { (void)engineerAllowed; }
   /// s2cSyncMessagesComplete arrived: the in-game screen leaves its level-loading state and starts
   /// its 1000 ms loading timer.
   virtual void onSyncMessagesComplete() {}
   /// ClientGame::closeHelper when the in-game screen shows the helper menu of this kind (5 is
   /// the team-shuffle helper).
   virtual void closeHelperOfKind(Wexor::S32 kind) { (void)kind; }
   /// The in-game screen's robot-removal switch: while on, every announced player is answered with
   /// GameType::c2sKickBots.
   virtual bool isRemovingRobots() const { return false; }
   /// Decodes a player's voice buffer and queues the samples on that player's voice stream.
   virtual void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) { (void)player, (void)voice; }

   // ---- the in-game menu's team items (the game type's choices) -----------------------------
   /// Opens the team-choice menu (TeamMenuUserInterface) for the local player.
   virtual void openTeamMenu() {}
   /// Opens the player menu in its change-team mode (PlayerMenuUserInterface).
   virtual void openChangePlayerTeamMenu() {}
   /// Leaves the menus for the game.
   virtual void returnToGame() {}

   // ---- the view ------------------------------------------------------------------------------
   /// ClientGame::worldToScreenPoint for the current view, in the units of the game's canvas.
   virtual Point worldToScreenPoint(const Point &point) const { return point; }
   /// The commander's-map zoom fraction (0 normal view, 1 the whole map).
   virtual Wexor::F32 getCommanderZoomFraction() const { return 0; }
   /// Ships draw their coordinates under them; the local ship draws its aim line.
   virtual bool showsShipCoordinates() const { return false; }
   virtual bool showsAimLine() const { return false; }

   // ---- the connection ------------------------------------------------------------------------
   /// ClientGame::getConnectionToServer: none while the client is not connected (and in a process
   /// without a client game).
   virtual GameConnectionBase *getConnectionToServer() const { return nullptr; }
};

/// The game's client services: the game itself when it derives from ClientGameHost, else an
/// object that does nothing; never null.
ClientGameHost *getClientGameHost(Game *game);

}  // namespace Orv
