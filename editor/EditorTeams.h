// The editor's rules for object teams: which team an object keeps after loading or after the
// teams were changed, which objects a team key changes, and the warning for a team that is not
// configured.
#pragma once

#include <string>

namespace Orv {

/// What an object says about teams (EditorObject::usesTeam, allowsNeutralTeam, allowsHostileTeam).
struct TeamRules {
   bool usesTeam;
   bool allowsNeutral;
   bool allowsHostile;
};

class EditorTeams {
public:
   static const int NeutralTeam = -1;
   static const int HostileTeam = -2;

   /// The team an object of team t keeps in a level of teamCount teams: a team-using object keeps
   /// a real team, neutral or hostile, and otherwise goes to team 0; another keeps neutral or
   /// hostile where allowed and otherwise gets hostile when that is all it allows, else neutral.
   static int fixTeamIndex(int t, int teamCount, const TeamRules &rules);

   /// True when a team key giving team t changes an object with these rules.
   static bool teamKeyApplies(int t, const TeamRules &rules);

   /// True when team t is not configured (t at or above the number of teams).
   static bool isUnconfigured(int t, int teamCount) { return t >= teamCount; }
   /// The two warning lines shown when a team key names a team that is not configured.
   static std::string unconfiguredWarning(int teamCount);
   static std::string unconfiguredHint() { return "Hit [F2] to configure teams."; }
};

}  // namespace Orv
