// The script host's side of the level-generator seam (core/LevelGeneratorRunner.h): runs a found
// generator script as a LuaLevelGenerator with the game as its line handler.
#pragma once

#include "core/LevelGeneratorRunner.h"

namespace Orv {

class LuaLevelGeneratorRunner : public LevelGeneratorRunner {
public:
   bool runLevelGenerator(const std::string &scriptPath, const std::string &scriptDir,
                          const std::vector<std::string> &arguments, Wexor::F32 gridSize, GridDatabase *database,
                          LevelLoader *handler) override;
};

}  // namespace Orv
