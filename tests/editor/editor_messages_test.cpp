#include "editor/EditorMessages.h"

#include <gtest/gtest.h>

using namespace Orv;

// The status message and the warning are fully visible for three seconds and fade out during
// the fourth; a new message starts its four seconds afresh.
TEST(EditorMessages, StayThreeSecondsAndFadeDuringTheFourth)
{
   struct Case {
      U32 elapsed;
      float alpha;
      bool shown;
   };
   const Case cases[] = {
      {0, 1, true},       {1000, 1, true},      {3000, 1, true},  {3001, 0.999f, true},
      {3500, 0.5f, true}, {3999, 0.001f, true}, {4000, 0, false}, {4500, 0, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.elapsed);
      EditorMessages messages;
      messages.setSaveMessage("Saved castle", true);
      messages.setWarnMessage("Team 3 is not configured.", "Use F2 to configure teams.");
      // Aged in frame-sized steps, as the screen's idle does.
      for(U32 t = 0; t < c.elapsed; t += 7)
         messages.idle(std::min<U32>(7, c.elapsed - t));
      EXPECT_EQ(c.shown, messages.showsSaveMessage());
      EXPECT_EQ(c.shown, messages.showsWarnMessage());
      EXPECT_NEAR(c.alpha, EditorMessages::fadeAlpha(messages.saveMessageTimer.getCurrent()), 1e-6);
      EXPECT_NEAR(c.alpha, EditorMessages::fadeAlpha(messages.warnMessageTimer.getCurrent()), 1e-6);
   }
}

TEST(EditorMessages, ColoursAndRestart)
{
   EditorMessages messages;
   EXPECT_FALSE(messages.showsSaveMessage());
   EXPECT_FALSE(messages.showsWarnMessage());

   messages.setSaveMessage("Error Saving: Could not open file for writing", false);
   EXPECT_EQ(Colors::red, messages.saveMessageColor);
   messages.idle(3900);
   messages.setSaveMessage("Saved castle", true);
   EXPECT_EQ("Saved castle", messages.saveMessage);
   EXPECT_EQ(Colors::green, messages.saveMessageColor);
   EXPECT_EQ(4000u, messages.saveMessageTimer.getCurrent());
   EXPECT_FALSE(messages.showsWarnMessage()) << "setting one message leaves the other alone";

   messages.setWarnMessage("line 1", "line 2");
   EXPECT_EQ(Color(1, 0.5f, 0.5f), messages.warnMessageColor);
   EXPECT_EQ("line 1", messages.warnMessage1);
   EXPECT_EQ("line 2", messages.warnMessage2);
   // One long frame (a stall) takes the message away at once rather than leaving it stuck.
   messages.idle(60000);
   EXPECT_FALSE(messages.showsWarnMessage());
   EXPECT_FALSE(messages.showsSaveMessage());
}
