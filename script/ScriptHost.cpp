#include "script/ScriptHost.h"

#include "script/LuaScriptEvents.h"
#include "script/levelgen/LuaLevelGeneratorRunner.h"

namespace Orv {

namespace {

LuaLevelGeneratorRunner gLevelGeneratorRunner;
LuaScriptEvents gScriptEvents;

}  // namespace

void ScriptHost::install()
{
   setLevelGeneratorRunner(&gLevelGeneratorRunner);
   setScriptEvents(&gScriptEvents);
}

void ScriptHost::uninstall()
{
   setLevelGeneratorRunner(nullptr);
   setScriptEvents(nullptr);
}

}  // namespace Orv
