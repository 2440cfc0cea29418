// Running a level generator: the script runner (script/) derives from this class and installs its
// object with setLevelGeneratorRunner. Game::runLevelGenScript finds the script and hands it here.
// Without an installed runner every run fails and says so in the log.
#pragma once

#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class GridDatabase;
class LevelLoader;

class LevelGeneratorRunner {
public:
   virtual ~LevelGeneratorRunner() = default;

   /// Runs the script at the path (scripts folder, argument words, the level's grid size), which
   /// hands its level lines to the handler (the game loading the level) for the database. False
   /// when it could not load or run (logged).
   virtual bool runLevelGenerator(const std::string &scriptPath, const std::string &scriptDir,
                                  const std::vector<std::string> &arguments, Wexor::F32 gridSize,
                                  GridDatabase *database, LevelLoader *handler);
};

/// The installed runner; never null.
LevelGeneratorRunner *getLevelGeneratorRunner();
/// Installs the runner (null restores the base); the caller keeps ownership.
void setLevelGeneratorRunner(LevelGeneratorRunner *runner);

}  // namespace Orv
