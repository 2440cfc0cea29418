// The editor's checks of a level that cannot be played as it stands: errors (a team without a
// spawn point, a Nexus game without a Nexus) and warnings (objects the game type does not use).
// The editor lists them under its panel and asks before test-playing a level that has any.
#pragma once

#include "core/BasicTypes.h"

#include <string>
#include <vector>

namespace Orv {

class EditorObject;
class GameType;

struct LevelProblems {
   std::vector<std::string> errors;
   std::vector<std::string> warnings;

   bool empty() const { return errors.empty() && warnings.empty(); }
};

class LevelValidation {
public:
   /// The title of the question asked before test-playing a level with problems.
   static constexpr const char *ProblemsTitle = "LEVEL HAS PROBLEMS";
   static constexpr const char *ProblemsInstructions = "Press [Y] to start, [ESC] to cancel";

   /// The level's problems, errors and warnings each in the order they are checked. Without a
   /// game type only the objects' teams are looked at (nothing can be said about the rest).
   static LevelProblems check(const GameType *gameType, S32 teamCount, const std::vector<EditorObject *> &objects);

   /// "ERROR: Need spawn point for team 3", or "... for teams 1, 3" for several; the numbers
   /// count from 1. Empty for no teams.
   static std::string missingSpawnError(const std::vector<S32> &teamNumbers);

   /// The lines of the test-play question: every error, every warning, then, without a valid
   /// game type, how to mend that.
   static std::vector<std::string> problemLines(const LevelProblems &problems, bool gameTypeValid);
};

}  // namespace Orv
