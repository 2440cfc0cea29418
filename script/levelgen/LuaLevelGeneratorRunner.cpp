#include "script/levelgen/LuaLevelGeneratorRunner.h"

#include "script/levelgen/LuaLevelGenerator.h"

namespace Orv {

using namespace Wexor;

bool LuaLevelGeneratorRunner::runLevelGenerator(const std::string &scriptPath, const std::string &scriptDir,
                                                const std::vector<std::string> &arguments, F32 gridSize,
                                                GridDatabase *database, LevelLoader *handler)
{
   // The line flag is off on the server: the lines are the level's own.
   LuaLevelGenerator generator(scriptPath, scriptDir, arguments, gridSize, database, handler, false);
   return generator.run();
}

}  // namespace Orv
