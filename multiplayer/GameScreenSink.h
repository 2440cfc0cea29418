// What the client game tells the in-game screen and asks of it: message lines, the level's
// loading states, the helper menus, voice, the scoreboard and team-shuffle states, shutdown
// notices, and the move of each tick. The in-game screen (client/game/) implements it and the
// client shell attaches it to its client game (ClientGame::setGameScreen); a client game without
// one shows nothing and builds empty moves (a test, a probe).
#pragma once

#include "core/Color.h"
#include "net/ByteBuffer.h"
#include "net/Types.h"

#include <string>

namespace Orv {

class ClientRecord;
struct Move;

class GameScreenSink {
public:
   virtual ~GameScreenSink() = default;

   // ---- messages ------------------------------------------------------------------------------
   /// A line of the game-message area (the text is never a format).
   virtual void displayMessage(const Color &color, const std::string &text) { (void)color, (void)text; }
   /// A line in the standard message colour (refusals) or in light green (confirmations).
   virtual void displayErrorMessage(const std::string &text) { (void)text; }
   virtual void displaySuccessMessage(const std::string &text) { (void)text; }
   /// A line of the chat area and its history.
   virtual void displayChatMessage(const Color &color, const std::string &text) { (void)color, (void)text; }
   /// The screen leaves out the "%s selected." notice of a weapon change.
   virtual bool suppressesWeaponSelectedNotice() const { return false; }

   // ---- level loading -------------------------------------------------------------------------
   /// The level information arrived: the level-loading state with its 6000 ms level-info timer,
   /// the loadout menu rebuilt (offering the Engineer module only when allowed). The client game
   /// clears its effects itself.
   virtual void onLevelInfoReceived(bool engineerAllowed) { (void)engineerAllowed; }
   /// The join sequence completed: the loading state ends and its 1000 ms fade starts.
   virtual void onSyncMessagesComplete() {}

   // ---- helper menus and switches -------------------------------------------------------------
   /// Back to plain play mode (the helper menu closes).
   virtual void closeHelper() {}
   /// Closes the helper menu when it is of this kind (5 the team shuffle).
   virtual void closeHelperOfKind(Wexor::S32 kind) { (void)kind; }
   /// The robot-removal switch: while on, every announced player is answered with a kick of the
   /// robots.
   virtual bool isRemovingRobots() const { return false; }
   virtual bool isShowingScoreboard() const { return false; }
   /// The team-shuffle helper is open; reshuffleTeams deals it again.
   virtual bool isShowingTeamShuffle() const { return false; }
   virtual void reshuffleTeams() {}
   /// The aim point is recomputed from the mouse (the commander-map zoom changed).
   virtual void onCommanderZoomChanged() {}

   // ---- voice and shutdown --------------------------------------------------------------------
   /// Decodes a player's voice block and queues it on the player's voice stream.
   virtual void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) { (void)player, (void)voice; }
   /// The shutdown notice: initiated (requester, reason, whether this player started it, the
   /// countdown) or canceled.
   virtual void showShutdownNotice(const std::string &requester, const std::string &reason, bool originator,
                                   Wexor::U32 countdownMs)
   {
      (void)requester, (void)reason, (void)originator, (void)countdownMs;
   }
   virtual void cancelShutdownNotice() {}

   // ---- input ---------------------------------------------------------------------------------
   /// The move of this tick from the keys and mouse; the base leaves it as it is.
   virtual void buildMove(Move &move) { (void)move; }
   /// The joystick's eight directional axis values (0..1 each) when the move of this tick takes
   /// its aim from the joystick (joystick input mode, or the options menu on screen); else false.
   virtual bool getJoystickAim(Wexor::F32 axes[8])
   {
      (void)axes;
      return false;
   }
};

}  // namespace Orv
