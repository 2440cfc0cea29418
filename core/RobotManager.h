// The robots of a server: the global robot list and the Robot class's operations that the game
// rules call. Robots live in the script host (script/): it derives from this class and installs its
// object with setRobotManager. A robot is a ship (the carrier seam) whose owner is its player
// record. Without an installed manager there are no robots and none can be made.
#pragma once

#include "core/geom/Point.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class Game;
class ItemCarrier;

class RobotManager {
public:
   virtual ~RobotManager() = default;

   /// The global robot list, in order of addition.
   virtual Wexor::S32 getRobotCount() const { return 0; }
   virtual ItemCarrier *getRobot(Wexor::S32 index) const
   {
      (void)index;
      return nullptr;
   }
   /// A new robot of the game with the arguments (team, script file, script arguments;
   /// Robot::processArguments), not yet added to the game; when the arguments are refused, the
   /// robot is deleted, null is returned and error holds the reason.
   virtual ItemCarrier *createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error);
   /// Robot::startAndJoin: adds the robot to the list, runs its script and makes it a player.
   virtual bool startAndJoin(ItemCarrier *robot)
   {
      (void)robot;
      return false;
   }
   /// Robot::spawnAt.
   virtual bool spawnAt(ItemCarrier *robot, const Point &pos)
   {
      (void)robot, (void)pos;
      return false;
   }
   /// Robot::deleteRobotAt: deletes the robot at the list index.
   virtual void deleteRobotAt(Wexor::S32 index) { (void)index; }
   /// Robot::deleteRobotsNamed: deletes every robot of that player name.
   virtual void deleteRobotsNamed(const Wexor::StringTableEntry &name) { (void)name; }
   /// Takes the entry off the list without deleting the robot: the list's last entry moves into
   /// its place.
   virtual void removeFromList(Wexor::S32 index) { (void)index; }
   /// Every robot's move input is reset at the start of each server tick, before the scripts run.
   virtual void clearRobotMoves() {}
};

/// The installed manager; never null.
RobotManager *getRobotManager();
/// Installs the manager (null restores the base); the caller keeps ownership.
void setRobotManager(RobotManager *manager);

}  // namespace Orv
