/*
 * Points three global seams at one file-level object apiece, or back at null. The setters receive
 * bare addresses, so the objects have static storage and outlive every install and uninstall pair.
 */
#include "script/ScriptHost.h"

#include "script/LuaScriptEvents.h"
#include "script/levelgen/LuaLevelGeneratorRunner.h"
#include "script/robots/ScriptRobotManager.h"

namespace Orv {

namespace {

LuaLevelGeneratorRunner gLevelGeneratorRunner;
LuaScriptEvents gScriptEvents;
ScriptRobotManager gRobotManager;

}  // namespace

void ScriptHost::install()
{
   setLevelGeneratorRunner(&gLevelGeneratorRunner);
   setScriptEvents(&gScriptEvents);
   setRobotManager(&gRobotManager);
}

void ScriptHost::uninstall()
{
   setLevelGeneratorRunner(nullptr);
   setScriptEvents(nullptr);
   setRobotManager(nullptr);
}

}  // namespace Orv
