/*
 * Decides which team numbers an object may hold, with real teams from 0 up and neutral and hostile
 * as negative numbers.
 */
#include "editor/EditorTeams.h"

namespace Orv {

int EditorTeams::fixTeamIndex(int t, int teamCount, const TeamRules &rules)
{
   // With teamCount 2, such an object keeps -2, -1, 0 and 1 even where the allow flags are false;
   // 2 becomes 0.
   if(rules.usesTeam && ((t >= 0 && t < teamCount) || t == NeutralTeam || t == HostileTeam))
      return t;
   if((t == NeutralTeam && rules.allowsNeutral) || (t == HostileTeam && rules.allowsHostile))
      return t;
   if(rules.usesTeam)
      return 0;
   if(rules.allowsHostile && !rules.allowsNeutral)
      return HostileTeam;
   return NeutralTeam;
}

bool EditorTeams::teamKeyApplies(int t, const TeamRules &rules)
{
   if(!rules.usesTeam)
      return false;
   if(t == NeutralTeam && !rules.allowsNeutral)
      return false;
   if(t == HostileTeam && !rules.allowsHostile)
      return false;
   return true;
}

std::string EditorTeams::unconfiguredWarning(int teamCount)
{
   if(teamCount == 1)
      return "Only 1 team has been configured.";
   return "Only " + std::to_string(teamCount) + " teams have been configured.";
}

}  // namespace Orv
