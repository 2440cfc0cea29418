// A robot: a computer player, a ship flown by a Lua script. The server makes it from a level's
// "Robot" line or from an add-robot request; it enters the game dead, gets a player record of its
// own (a full record with no connection), runs its script once to learn its name (startAndJoin),
// and runs the script file and its main function again every time the game type spawns it
// (spawnAt). Each server tick the script's _tickTimer steers by writing the robot's current move,
// which the ship then processes like a human player's move. A script failure reports itself and
// ends the robot: through the game's delete list when it happens inside the robot's own tick or an
// event, so a robot is never deleted while its own code runs.
//
// Its share of the server's tick: the calls into its interpreter during one tick may take 4 ms of
// processor time together (LuaInterpreterState::RobotTickAllowanceUs; its spawn is outside it). A
// call past it is stopped and its move of that tick is not flown; a robot that runs past it in
// OverrunsToShutDown ticks within OverrunWindowMs of game time is shut down, with a log line.
//
// On a client a robot is an ordinary ship ghost. Main thread only.
#pragma once

#include "script/LuaScriptRunner.h"
#include "script/nav/BotNavMeshZone.h"

#include "core/BasicTypes.h"
#include "net/Object.h"
#include "objects/ship/Ship.h"

#include <string>
#include <vector>

namespace Orv {

class FullClientInfo;
class LuaRobot;
class RobotPlayerInfo;

class Robot : public Ship, public LuaScriptRunner, public NavZoneTraveller {
   typedef Ship Parent;

public:
   static constexpr U16 NoZone = BotNavMeshZone::NoZone;
   /// The dirty bits of a spawn (everything a fresh ship must send again).
   static constexpr U32 SpawnMask = 1006;
   /// The name counter's names, used when a script gives none.
   static const char *const DefaultNames[];
   static constexpr S32 DefaultNameCount = 23;
   static constexpr size_t OverrunsToShutDown = 3;
   static constexpr U32 OverrunWindowMs = 5000;

   /// A dead ship without a client at (0, 0), team -1, marked as a robot; zones none.
   Robot();
   ~Robot() override;

   /// Every robot of the running server game, in order of arrival; a robot leaves it in its
   /// destructor (the last entry moves into its place).
   static std::vector<Robot *> robots;

   // ---- creation ------------------------------------------------------------------------------
   /// The words after the keyword: team (an integer; -3 without words), script name (a bare file
   /// name; [Host] DefaultRobotScript when missing), then the script's arguments. The script is
   /// looked up in the robots folder; false with the reason in errorMessage when a word is refused
   /// or the script is not found.
   bool processArguments(S32 argc, const char **argv, Game *game, std::string &errorMessage);
   /// The level line's form: the same, dropping the reason.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// On a server: the player record, the ship's own steps, then dead, collisions off, listed in
   /// robots, and PlayerJoined for every other script.
   void onAddedToGame(Game *game) override;
   /// Runs the script for its name and joins the game's client list; false when the script fails.
   bool startAndJoin();
   /// The interpreter, the script file and the name.
   bool startScript();
   /// The script's getName(), or the next built-in name (reported) when it gives none.
   std::string askScriptForName();
   /// A (re)spawn at the point: the ship reset there and alive, the script file and main run
   /// again, pending subscriptions applied; false (reported) when the script fails.
   bool spawnAt(const Point &pos);
   bool isStarted() const { return mStarted; }

   // ---- the runner's operations ---------------------------------------------------------------
   /// The global Robot: this robot as a light userdata (LuaRobot binds to the interpreter's own
   /// robot whatever it is handed).
   void setScriptGlobals() override;
   void registerClasses() override;
   /// "***ROBOT ERROR*** in PATH ::: message" to the error log and the console.
   void reportMessage(const char *message) override;
   /// Reports and goes to the delete list; a handler stopped at the tick's allowance counts as an
   /// overrun instead (the robot goes only at the last one).
   bool handleEventFailure(const char *eventName, const char *message) override;

   // ---- the tick and death ----------------------------------------------------------------------
   /// Nothing while dead. On the server's tick: the script's tick, then the ship processes the
   /// move the script set; elsewhere as a ship.
   void idle(IdleCallPath path) override;
   /// _tickTimer(robot, ms); a failure is reported and the robot goes to the delete list at once.
   /// An overrun of the tick's allowance is reported and counted; false when the move is not to
   /// be flown.
   bool callTickTimer(U32 ms);
   /// Counts an overrun of the tick's allowance (one a tick) and shuts the robot down at the last
   /// one (reported, delete list); true when it did.
   bool countOverrun();
   /// Explodes but stays in the game, waiting to be spawned again: collisions off, loadout kept in
   /// the record, items dropped.
   void kill() override;
   using Ship::kill;
   /// A ghost draws as a ship; the server's robot draws its flight plan on layer 1.
   void render(S32 layerIndex) override;
   using Ship::render;

   // ---- the global list -------------------------------------------------------------------------
   static void deleteRobotAt(S32 index);
   /// Every robot of that player name; the entry moved into an examined place is examined too.
   static void deleteRobotsNamed(const Wexor::StringTableEntry &name);
   /// The next built-in name: one counter for the program, the first use gives "Addison".
   static std::string nextDefaultName();
   /// Restarts the name counter (tests).
   static void resetDefaultNameCounter();

   // ---- navigation state ----------------------------------------------------------------------
   void setCurrentZone(U16 zoneId) override { mCurrentZone = zoneId; }
   U16 getCurrentZone() const { return mCurrentZone; }
   U16 getTargetZone() const { return mTargetZone; }
   void setTargetZone(U16 zoneId) { mTargetZone = zoneId; }
   /// Waypoints in reverse order: the destination at index 0, the next waypoint last.
   std::vector<Point> &getFlightPlan() { return mFlightPlan; }

   // ---- script objects --------------------------------------------------------------------------
   LuaRobot *getLuaRobot() const { return mLuaRobot; }
   /// The LuaRobot the script made (it clears this when it goes).
   void setLuaRobot(LuaRobot *luaRobot) { mLuaRobot = luaRobot; }
   RobotPlayerInfo *getPlayerInfo() const;
   FullClientInfo *getRobotRecord() const;
   /// The game the robot joined (kept after it left the database, for the destructor).
   Game *getServerGame() const { return mServerGame; }
   /// The robot's own score and games counters (nothing changes them after creation).
   S32 getScore() const { return mScore; }
   S32 getGamesPlayed() const { return mGames; }

   WEXOR_DECLARE_CLASS(Robot)

private:
   Wexor::RefPtr<Wexor::Object> mPlayerInfo;    ///< the RobotPlayerInfo
   Wexor::RefPtr<Wexor::Object> mClientRecord;  ///< the FullClientInfo
   LuaRobot *mLuaRobot = nullptr;
   U16 mCurrentZone = NoZone;
   U16 mTargetZone = NoZone;
   std::vector<Point> mFlightPlan;
   bool mStarted = false;
   std::vector<U32> mOverrunTicks;   ///< the game times of the recent overruns
   S32 mScore = 0;
   S32 mGames = 0;
   Game *mServerGame = nullptr;
};

}  // namespace Orv
