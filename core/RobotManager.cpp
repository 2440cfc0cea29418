/*
 * Keeps the pointer to the installed robot manager; it starts at, and null returns it to, a base
 * object whose createRobot only reports an error.
 */
#include "core/RobotManager.h"

namespace Orv {

namespace {

RobotManager gNoRobots;
RobotManager *gRobotManager = &gNoRobots;

}  // namespace

ItemCarrier *RobotManager::createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error)
{
   (void)game, (void)arguments;
   error = "Robots cannot run: no script engine in this build";
   return nullptr;
}

RobotManager *getRobotManager()
{
   return gRobotManager;
}

void setRobotManager(RobotManager *manager)
{
   gRobotManager = manager ? manager : &gNoRobots;
}

}  // namespace Orv
