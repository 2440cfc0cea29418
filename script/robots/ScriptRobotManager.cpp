/*
 * Lets callers that hold robots as ItemCarrier pointers create, start, spawn and remove them,
 * forwarding the work to Robot. All index calls share Robot::robots, which a robot enters when
 * added to a game, not in createRobot. A new robot is therefore added to its game before
 * startAndJoin and spawnAt.
 */
#include "script/robots/ScriptRobotManager.h"

#include "script/robots/Robot.h"

#include "core/Move.h"

namespace Orv {

using namespace Wexor;

S32 ScriptRobotManager::getRobotCount() const
{
   return S32(Robot::robots.size());
}

ItemCarrier *ScriptRobotManager::getRobot(S32 index) const
{
   if(index < 0 || size_t(index) >= Robot::robots.size())
      return nullptr;
   return Robot::robots[size_t(index)];
}

ItemCarrier *ScriptRobotManager::createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error)
{
   // These pointers borrow the strings in arguments, which must stay unchanged until
   // processArguments returns.
   std::vector<const char *> words;
   for(const std::string &argument : arguments)
      words.push_back(argument.c_str());
   Robot *robot = new Robot();
   if(!robot->processArguments(S32(words.size()), words.data(), game, error)) {
      delete robot;
      return nullptr;
   }
   return robot;
}

bool ScriptRobotManager::startAndJoin(ItemCarrier *robot)
{
   Robot *r = dynamic_cast<Robot *>(robot);
   return r && r->startAndJoin();
}

bool ScriptRobotManager::spawnAt(ItemCarrier *robot, const Point &pos)
{
   Robot *r = dynamic_cast<Robot *>(robot);
   return r && r->spawnAt(pos);
}

void ScriptRobotManager::deleteRobotAt(S32 index)
{
   Robot::deleteRobotAt(index);
}

void ScriptRobotManager::deleteRobotsNamed(const StringTableEntry &name)
{
   Robot::deleteRobotsNamed(name);
}

void ScriptRobotManager::removeFromList(S32 index)
{
   std::vector<Robot *> &robots = Robot::robots;
   if(index < 0 || size_t(index) >= robots.size())
      return;
   // Order is not kept: removing index 0 of A, B, C leaves C, B. The robot itself is not deleted.
   robots[size_t(index)] = robots.back();
   robots.pop_back();
}

void ScriptRobotManager::clearRobotMoves()
{
   for(Robot *robot : Robot::robots) {
      const Move &current = robot->getCurrentMove();
      // Angle and time carry over; every other field returns to a new Move's defaults.
      Move move;
      move.angle = current.angle;
      move.time = current.time;
      robot->setCurrentMove(move);
   }
}

}  // namespace Orv
