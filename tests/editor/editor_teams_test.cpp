/*
 * Checks how an object's team index is repaired, when a team key acts on an object, and what is
 * said about a team that is not set up. Indexes from 0 up are real teams, -1 is neutral and -2 is
 * hostile. The TeamRules constants stand for kinds of object and feed both case tables.
 */
#include "editor/EditorTeams.h"

#include <gtest/gtest.h>

using namespace Orv;

namespace {
// The flags go by position: real teams, neutral, hostile.
const TeamRules teamed{true, true, true};        // a spawn: every team, neutral and hostile
const TeamRules teamedOnly{true, false, false};  // a flag spawn that needs a real team
const TeamRules neutralOnly{false, true, false};
const TeamRules hostileOnly{false, false, true};
const TeamRules noTeams{false, false, false};
}  // namespace

// An index the rules allow is kept. Otherwise the result is 0 if real teams are allowed, else -1
// or -2, whichever the rules permit; with no teams at all it is -1. Valid indexes end at teamCount
// - 1, so team 1 of one team becomes 0.
TEST(EditorTeams, FixTeamIndex)
{
   struct Case {
      const char *name;
      int team;
      int teamCount;
      TeamRules rules;
      int fixed;
   };
   const Case cases[] = {
      {"team 5 of two teams", 5, 2, teamed, 0},
      {"last team kept", 1, 2, teamed, 1},
      {"neutral kept by a team user", -1, 2, teamed, -1},
      {"hostile kept by a team user", -2, 2, teamed, -2},
      {"below hostile", -3, 2, teamed, 0},
      {"neutral-only with hostile", -2, 2, neutralOnly, -1},
      {"neutral-only keeps neutral", -1, 2, neutralOnly, -1},
      {"neutral-only with a team", 0, 2, neutralOnly, -1},
      {"hostile-only with neutral", -1, 2, hostileOnly, -2},
      {"hostile-only keeps hostile", -2, 2, hostileOnly, -2},
      {"no teams at all", 3, 2, noTeams, -1},
      {"team user of one team", 1, 1, teamedOnly, 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.fixed, EditorTeams::fixTeamIndex(c.team, c.teamCount, c.rules));
   }
}

// Number keys are one above the index: key 1 gives 0, while key 0 gives -1 and Shift+0 gives -2.
// Whether the team exists plays no part here.
TEST(EditorTeams, TeamKeys)
{
   struct Case {
      const char *name;
      int team;
      TeamRules rules;
      bool applies;
   };
   const Case cases[] = {
      {"key 0 on a spawn", -1, teamed, true},
      {"Shift+0 on a spawn", -2, teamed, true},
      {"Shift+0 on a team-only object", -2, teamedOnly, false},
      {"key 0 on a team-only object", -1, teamedOnly, false},
      {"key 1 on a team-only object", 0, teamedOnly, true},
      {"key 1 on an object without teams", 0, neutralOnly, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.applies, EditorTeams::teamKeyApplies(c.team, c.rules));
   }
}

TEST(EditorTeams, UnconfiguredTeamWarning)
{
   // Key 3 names team 2.
   EXPECT_TRUE(EditorTeams::isUnconfigured(2, 2));
   // Index 1 is the last of two teams; negative indexes need no configuring.
   EXPECT_FALSE(EditorTeams::isUnconfigured(1, 2));
   EXPECT_FALSE(EditorTeams::isUnconfigured(-2, 2));
   EXPECT_EQ("Only 2 teams have been configured.", EditorTeams::unconfiguredWarning(2));
   EXPECT_EQ("Only 1 team has been configured.", EditorTeams::unconfiguredWarning(1));
   EXPECT_EQ("Hit [F2] to configure teams.", EditorTeams::unconfiguredHint());
}
