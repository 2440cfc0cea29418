// The robot list and the robot operations behind the core seam (core/RobotManager.h), for the game
// type and the server game: the script host installs it (ScriptHost::install).
#pragma once

#include "core/RobotManager.h"

namespace Orv {

class ScriptRobotManager : public RobotManager {
public:
   Wexor::S32 getRobotCount() const override;
   ItemCarrier *getRobot(Wexor::S32 index) const override;
   /// A new Robot with the arguments; null (deleted) with the reason when they are refused.
   ItemCarrier *createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error) override;
   bool startAndJoin(ItemCarrier *robot) override;
   bool spawnAt(ItemCarrier *robot, const Point &pos) override;
   void deleteRobotAt(Wexor::S32 index) override;
   void deleteRobotsNamed(const Wexor::StringTableEntry &name) override;
   void removeFromList(Wexor::S32 index) override;
   /// Thrust, fire and modules cleared; the aim and the time stay.
   void clearRobotMoves() override;
};

}  // namespace Orv
