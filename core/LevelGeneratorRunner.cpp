/*
 * Holds one replaceable runner pointer, which starts at a built-in fallback whose run logs an
 * error and returns false. Callers can therefore use the getter's result without a null check.
 */
#include "core/LevelGeneratorRunner.h"

#include "net/Log.h"

namespace Orv {

namespace {

LevelGeneratorRunner gNoRunner;
LevelGeneratorRunner *gRunner = &gNoRunner;

}  // namespace

bool LevelGeneratorRunner::runLevelGenerator(const std::string &scriptPath, const std::string &scriptDir,
                                             const std::vector<std::string> &arguments, Wexor::F32 gridSize,
                                             GridDatabase *database, LevelLoader *handler)
{
   (void)scriptDir, (void)arguments, (void)gridSize, (void)database, (void)handler;
   Wexor::logMessage(Wexor::LogLevelError, "Level generator \"%s\" cannot run: no script engine in this build",
                     scriptPath.c_str());
   return false;
}

LevelGeneratorRunner *getLevelGeneratorRunner()
{
   return gRunner;
}

void setLevelGeneratorRunner(LevelGeneratorRunner *runner)
{
   // Only the pointer is stored, so an installed runner must outlive its use or be replaced by
   // null first.
   gRunner = runner ? runner : &gNoRunner;
}

}  // namespace Orv
