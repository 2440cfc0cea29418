/*
 * Goes through the objects once, noting which kinds are present and which teams have a spawn
 * point, then holds those notes against what the game type allows or needs. The results are
 * finished texts, which problemLines() puts in order for the test-play question. Team indices
 * count from 0 in the objects and from 1 in the messages.
 */
#include "editor/LevelValidation.h"

#include "core/EditorObject.h"
#include "core/ObjectTypes.h"
#include "gametypes/GameType.h"

namespace Orv {

LevelProblems LevelValidation::check(const GameType *gameType, S32 teamCount,
                                     const std::vector<EditorObject *> &objects)
{
   LevelProblems problems;

   // A negative team count is taken as 0, since the cast to size_t would turn it into a huge size.
   std::vector<bool> teamHasSpawn(size_t(teamCount > 0 ? teamCount : 0), false);
   bool neutralSpawn = false;
   bool soccerBall = false, nexus = false, flags = false, teamFlags = false, teamFlagSpawns = false;
   for(const EditorObject *object : objects) {
      S32 team = object->getTeam();
      switch(object->getObjectTypeNumber()) {
         case ShipSpawnType:
            // Only -1 marks a neutral spawn. Any other index outside 0 .. teamCount - 1 counts for
            // no team, which also keeps the write within the vector.
            if(team == -1)
               neutralSpawn = true;
            else if(team >= 0 && team < teamCount)
               teamHasSpawn[size_t(team)] = true;
            break;
         case SoccerBallItemType: soccerBall = true; break;
         case NexusType: nexus = true; break;
         case FlagType:
            flags = true;
            if(team >= 0)
               teamFlags = true;
            break;
         case FlagSpawnType:
            if(team >= 0)
               teamFlagSpawns = true;
            break;
         default: break;
      }
   }
   if(!gameType)
      return problems;

   GameTypeId id = gameType->getGameTypeId();
   if(soccerBall && id != GameTypeId::SoccerGame)
      problems.warnings.push_back("WARNING: Soccer ball can only be used in soccer game.");
   if(nexus && id != GameTypeId::NexusGame)
      problems.warnings.push_back("WARNING: Nexus object can only be used in Nexus game.");
   if(!nexus && id == GameTypeId::NexusGame)
      problems.errors.push_back("ERROR: Nexus game must have a Nexus.");
   // A type without flags gets this one warning, even when the flags belong to teams; the
   // team-flag warning is for types that do use flags.
   if(flags && !gameType->isFlagGame())
      problems.warnings.push_back("WARNING: This game type does not use flags.");
   else if(teamFlags && !gameType->flagsHaveTeams())
      problems.warnings.push_back("WARNING: This game type does not use team flags.");
   if(teamFlagSpawns && !teamFlags)
      problems.warnings.push_back("WARNING: Found team flag spawns but no team flags.");

   // A level generator may make the spawns, and a neutral spawn serves every team.
   if(gameType->getScriptName().empty() && !neutralSpawn) {
      std::vector<S32> missing;
      // With three teams and a spawn only for index 1, missing becomes {1, 3}.
      for(size_t i = 0; i < teamHasSpawn.size(); i++)
         if(!teamHasSpawn[i])
            missing.push_back(S32(i) + 1);
      if(!missing.empty())
         problems.errors.push_back(missingSpawnError(missing));
   }
   return problems;
}

std::string LevelValidation::missingSpawnError(const std::vector<S32> &teamNumbers)
{
   if(teamNumbers.empty())
      return std::string();
   std::string text = "ERROR: Need spawn point for ";
   text += teamNumbers.size() == 1 ? "team " : "teams ";
   for(size_t i = 0; i < teamNumbers.size(); i++) {
      if(i > 0)
         text += ", ";
      text += std::to_string(teamNumbers[i]);
   }
   return text;
}

std::vector<std::string> LevelValidation::problemLines(const LevelProblems &problems, bool gameTypeValid)
{
   std::vector<std::string> lines = problems.errors;
   lines.insert(lines.end(), problems.warnings.begin(), problems.warnings.end());
   // check() returns no problems when it has no game type, so an invalid one has to be reported
   // here.
   if(!gameTypeValid) {
      lines.push_back("ERROR: GameType is invalid.");
      lines.push_back("(Fix in Level Parameters screen [F3])");
   }
   return lines;
}

}  // namespace Orv
