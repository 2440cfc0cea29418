#include "script/ScriptHost.h"

#include "script/levelgen/LuaLevelGeneratorRunner.h"

namespace Orv {

namespace {

LuaLevelGeneratorRunner gLevelGeneratorRunner;

}  // namespace

void ScriptHost::install()
{
   setLevelGeneratorRunner(&gLevelGeneratorRunner);
}

void ScriptHost::uninstall()
{
   setLevelGeneratorRunner(nullptr);
}

}  // namespace Orv
