// The high-scores screen: the master's lists made into groups and laid out two a row, answers that
// hold no usable tables, the box shown while waiting or without a master, and the keys.
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "support/RecordingDrawBackend.h"
#include "ui/HighScoresUserInterface.h"

#include <gtest/gtest.h>

using namespace Orv;

namespace {

// Members are built in declaration order: the manager takes the address of settings, and scores is
// fetched from the manager, so these three lines can't be reordered.
struct ScoresFixture {
   GameSettings settings;
   UIManager manager{&settings};
   HighScoresUserInterface *scores = manager.getScreen<HighScoresUserInterface>();

   // UserInterface::current and previous are static and outlive the fixture. This body runs before
   // the members are destroyed, so both are null by the time the manager goes and the next test
   // starts without a stale screen.
   ~ScoresFixture()
   {
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
   }
};

// Counts from 1, and an empty prefix leaves the bare numbers: numbered("", 3) gives "1", "2", "3".
// A count of 0 gives an empty list.
std::vector<std::string> numbered(const std::string &prefix, int count)
{
   std::vector<std::string> texts;
   for(int i = 1; i <= count; i++)
      texts.push_back(prefix + std::to_string(i));
   return texts;
}

}  // namespace

TEST(HighScores, GroupsAreLaidOutTwoARow)
{
   ScoresFixture f;
   // The lists arrive flat, with no group sizes: nine names under three titles make three to a
   // group, and a score belongs to the name at the same index.
   f.scores->setHighScores({"Points", "Kills", "Flags"}, numbered("name", 9), numbered("", 9));
   ASSERT_TRUE(f.scores->hasScores());
   const std::vector<HighScoreGroup> &groups = f.scores->getGroups();
   ASSERT_EQ(groups.size(), 3u);
   for(int g = 0; g < 3; g++) {
      SCOPED_TRACE(g);
      ASSERT_EQ(groups[g].names.size(), 3u);
      // For g = 1 the group starts at name4 and its last score is 6, so a slip of one entry
      // between groups shows up here.
      EXPECT_EQ(groups[g].names[0], "name" + std::to_string(3 * g + 1));
      EXPECT_EQ(groups[g].scores[2], std::to_string(3 * g + 3));
   }
   EXPECT_EQ(groups[2].title, "Flags");

   const auto placed = f.scores->layOutGroups();
   ASSERT_EQ(placed.size(), 3u);
   EXPECT_EQ(placed[0].x, UserInterface::horizMargin);
   EXPECT_EQ(placed[0].y, UserInterface::vertMargin + 80);
   EXPECT_EQ(placed[1].x, 400);
   EXPECT_EQ(placed[1].y, placed[0].y);
   // The third starts a new row at the left margin, 40 pixels below the second group's last row.
   const int secondLastRow = placed[1].y + 30 + 21 * 2;
   EXPECT_EQ(placed[2].x, UserInterface::horizMargin);
   // With three rows in the second group this comes to vertMargin + 80 + 30 + 42 + 40 = vertMargin
   // + 192.
   EXPECT_EQ(placed[2].y, secondLastRow + 40);

   TestSupport::RecordingDrawBackend rec;
   f.scores->render();
   auto [lo, hi] = rec.placedBounds();
   EXPECT_GE(lo.y, UserInterface::vertMargin - 1.0f);
   EXPECT_GE(hi.y, placed[2].y + 30.0f) << "the third group's rows are drawn";
}

TEST(HighScores, AnswersWithoutUsableTablesKeepTheWaitingBox)
{
   // Without titles there is no group to put the two names in; with three names and two scores,
   // the last name has no score.
   struct Case {
      const char *name;
      std::vector<std::string> titles, names, scores;
   } cases[] = {
      {"no titles", {}, {"a", "b"}, {"1", "2"}},
      {"fewer scores than names", {"Points"}, {"a", "b", "c"}, {"1", "2"}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      ScoresFixture f;
      // A usable answer goes in first, so the check after onActivate() covers dropping old scores,
      // not merely a screen that never had any.
      f.scores->setHighScores({"Points"}, {"x"}, {"9"});
      f.scores->onActivate();  // a new visit waits for the new answer
      EXPECT_FALSE(f.scores->hasScores());
      f.scores->setHighScores(c.titles, c.names, c.scores);
      EXPECT_FALSE(f.scores->hasScores());
      EXPECT_TRUE(f.scores->getGroups().empty());
      TestSupport::RecordingDrawBackend rec;
      f.scores->render();  // the box, and nothing read past a list
      EXPECT_FALSE(rec.primitives.empty());
   }
   // More scores than names are fine: each name has its score.
   ScoresFixture f;
   f.scores->setHighScores({"Points"}, {"a"}, {"1", "2"});
   EXPECT_TRUE(f.scores->hasScores());
}

TEST(HighScores, WithoutAMasterTheBoxNamesTheMissingConnection)
{
   ScoresFixture f;
   f.scores->activate(false);
   TestSupport::RecordingDrawBackend rec;
   f.scores->render();
   // The screen shows its notice through the manager's error box, so the texts are read from
   // there, after render().
   ErrorMessageUserInterface *box = f.manager.getErrorMessageUserInterface();
   EXPECT_EQ(box->getTitle(), "NO CONNECTION TO MASTER");
   EXPECT_EQ(box->getStyle(), 0);
   EXPECT_EQ(box->getInstructions(), "");
   const char *lines[9] = {"",
                           "High Scores are currently unavailable",
                           "because there is no connection",
                           "to the Plaxor Master Server.",
                           "",
                           "",
                           "Firewall issues?  Do you have the latest version?",
                           "",
                           ""};
   // Messages are numbered from 1 and the array from 0: lines[1] is compared with getMessage(2).
   // Blank lines are compared too, since they set the vertical spacing.
   for(int i = 0; i < 9; i++)
      EXPECT_EQ(box->getMessage(i + 1), lines[i]) << "line " << i + 1;
   EXPECT_EQ(UserInterface::current, f.scores) << "the box is drawn, never made current";
}

TEST(HighScores, AnyKeyReturns)
{
   ScoresFixture f;
   // A plain screen is made current first, so that the scores screen, activated over it, has
   // somewhere to return to.
   UserInterface *below = f.manager.makeScreen<UserInterface>();
   below->activate(false);
   f.scores->activate(true);
   // X stands in for any key; the handler must also report it as handled by returning true.
   EXPECT_TRUE(f.scores->onKeyDown(KeyX, 'x'));
   EXPECT_EQ(UserInterface::current, below);
}
