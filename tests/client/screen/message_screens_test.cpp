// The error-message and yes/no screens: their texts, where the lines go, and their keys.
#include "client/screen/FakeScreens.h"

#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/YesNoUserInterface.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Orv;
using TestSupport::ScreenWorld;

namespace {

// Reduces each primitive to its points, so two drawings are compared by where their parts land and
// color plays no part.
std::vector<std::vector<Point>> placed(const std::vector<TestSupport::RecordedPrimitive> &primitives)
{
   std::vector<std::vector<Point>> out;
   for(const TestSupport::RecordedPrimitive &p : primitives)
      out.push_back(p.placed);
   return out;
}

// Whether the drawing holds the other one's primitives in a row.
bool containsDrawing(const std::vector<TestSupport::RecordedPrimitive> &drawing,
                     const std::vector<TestSupport::RecordedPrimitive> &part)
{
   // The part must appear as one unbroken run in the same order; the same primitives scattered
   // through the drawing do not count.
   const auto a = placed(drawing), b = placed(part);
   // std::search finds an empty sequence at the very start, so without the empty check a part that
   // drew nothing would count as found in a non-empty drawing.
   return !b.empty() && std::search(a.begin(), a.end(), b.begin(), b.end()) != a.end();
}

}  // namespace

TEST(MessageScreens, ResetGivesEachScreenItsTexts)
{
   ScreenWorld w;
   ErrorMessageUserInterface *error = w.manager.getErrorMessageUserInterface();
   // A message and a style other than the defaults are set first, so the checks after reset() show
   // that it cleared them and not that they were never set.
   error->setMessage(4, "old");
   error->setStyle(1);
   error->reset();
   EXPECT_EQ(error->getScreenId(), ScreenId::ErrorMessageScreen);
   EXPECT_EQ(error->getTitle(), "WE HAVE A PROBLEM");
   EXPECT_EQ(error->getInstructions(), "Hit any key to continue");
   EXPECT_EQ(error->getMessage(4), "");
   EXPECT_EQ(error->getStyle(), 0);

   YesNoUserInterface *question = w.manager.getYesNoUserInterface();
   EXPECT_EQ(question->getScreenId(), ScreenId::YesNoScreen);
   EXPECT_EQ(question->getTitle(), "YES OR NO");
   EXPECT_EQ(question->getInstructions(), "Press [Y] or [N]");

   // Lines outside 1..9 are ignored.
   error->setMessage(0, "zero");
   error->setMessage(10, "ten");
   // Reading 0 and 10 as well shows that the getter gives empty text outside the range, and
   // reading 1 to 9 shows that neither ignored write landed on a neighboring line.
   for(S32 line = 0; line <= 10; line++)
      EXPECT_EQ(error->getMessage(line), "");
}

TEST(MessageScreens, OnlyLineThreeLeavesTheFirstTwoBlank)
{
   ScreenWorld w;
   ErrorMessageUserInterface *error = w.manager.getErrorMessageUserInterface();
   error->reset();
   error->setMessage(3, "Line three");
   TestSupport::RecordingDrawBackend rec;
   error->render();
   // The copy is taken before the reference strings are drawn, so they cannot become part of the
   // drawing that is searched.
   const auto drawing = rec.primitives;

   // The style-1 box of nine lines: step 24, height 24 x 10 + 30 + 55, so line 3 is two steps
   // below the first line.
   const S32 height = 24 * 10 + 2 * UserInterface::vertMargin + 55;
   const S32 top = (600 - height) / 2;
   TestSupport::RecordingDrawBackend expected;
   UserInterface::drawCenteredString(400, top + UserInterface::vertMargin + 40 + 2 * 24, 18, "Line three");
   EXPECT_TRUE(containsDrawing(drawing, expected.primitives));
   TestSupport::RecordingDrawBackend higher;
   // The same text at 192, the place of the first line, must be absent. It would be found there if
   // blank leading lines were skipped instead of keeping their space.
   UserInterface::drawCenteredString(400, top + UserInterface::vertMargin + 40, 18, "Line three");
   EXPECT_FALSE(containsDrawing(drawing, higher.primitives));
}

TEST(MessageScreens, AnyKeyLeavesTheErrorScreenButTheDefaultKeysWork)
{
   ScreenWorld w;
   w.mainMenu->activate(true);
   ErrorMessageUserInterface *error = w.manager.getErrorMessageUserInterface();
   w.manager.showMessageBox("", "", {"", "", "Could not connect"});
   EXPECT_EQ(UserInterface::current, error);
   EXPECT_EQ(error->getTitle(), "WE HAVE A PROBLEM") << "an empty title keeps the screen's own";
   EXPECT_EQ(error->getMessage(3), "Could not connect");

   // Diagnostics opens above it; leaving diagnostics shows the message again.
   const InputCode diagnostics = UserInterface::getInputCode(&w.settings, BoundAction::Diagnostics);
   // The default keys have to be tried before the any-key rule; otherwise this press would close
   // the message instead of opening diagnostics over it.
   EXPECT_TRUE(error->onKeyDown(diagnostics, 0));
   EXPECT_EQ(UserInterface::current, w.diagnostics);
   w.manager.returnToPreviousScreen();
   EXPECT_EQ(UserInterface::current, error);

   EXPECT_TRUE(error->onKeyDown(KeySpace, ' '));
   EXPECT_EQ(UserInterface::current, w.mainMenu);
}

TEST(MessageScreens, YesNoWithoutCallbacksReturnsOnBothAnswers)
{
   // Each answer gets a fresh world, because the one before it has already left the question and
   // changed the current screen.
   for(InputCode answer : {KeyY, KeyN, KeyEscape}) {
      SCOPED_TRACE(answer);
      ScreenWorld w;
      w.mainMenu->activate(true);
      YesNoUserInterface *question = w.manager.getYesNoUserInterface();
      question->reset();
      question->activate(true);
      // The key is reported as handled although it does nothing, so the question swallows keys
      // that are not answers.
      EXPECT_TRUE(question->onKeyDown(KeyA, 'a'));
      EXPECT_EQ(UserInterface::current, question) << "other keys are ignored";
      EXPECT_TRUE(question->onKeyDown(answer, 0));
      EXPECT_EQ(UserInterface::current, w.mainMenu);
   }
}

TEST(MessageScreens, YesNoCallbacksDecideWhereToGo)
{
   ScreenWorld w;
   w.mainMenu->activate(true);
   YesNoUserInterface *question = w.manager.getYesNoUserInterface();
   question->reset();
   int yes = 0, no = 0;
   question->setYesCallback([&](ClientGame *) { yes++; });
   question->setNoCallback([&](ClientGame *) {
      no++;
      // This clears the stored callbacks while one of them is still running. The count is raised
      // first, and the next KeyN finds no callback.
      question->reset();  // a callback may reset the screen it runs from
   });
   question->activate(true);
   question->onKeyDown(KeyY, 'y');
   EXPECT_EQ(yes, 1);
   EXPECT_EQ(UserInterface::current, question) << "the screen does not leave by itself";
   question->onKeyDown(KeyN, 'n');
   EXPECT_EQ(no, 1);
   // With no callback left, N falls back to the plain behavior and returns to the main menu, so
   // the count stays at 1.
   question->onKeyDown(KeyN, 'n');
   EXPECT_EQ(no, 1) << "the reset cleared the callbacks";
   EXPECT_EQ(UserInterface::current, w.mainMenu);
}

TEST(MessageScreens, TheMessageIsDrawnOverTheScreenBelowIt)
{
   ScreenWorld w;
   TestSupport::CountingScreen *below = w.add(ScreenId::GameScreen);
   below->activate(true);
   ErrorMessageUserInterface *error = w.manager.getErrorMessageUserInterface();
   error->activate(true);
   TestSupport::CountingScreen *top = w.add(ScreenId::DiagnosticsScreen);
   // The stack now holds the game and the message, with diagnostics current.
   top->activate(true);
   {
      // The last entry is the message itself: nothing below it is drawn for it.
      TestSupport::RecordingDrawBackend rec;
      error->render();
      EXPECT_EQ(below->renders, 0);
   }
   TestSupport::CountingScreen *higher = w.add(ScreenId::GlobalChatScreen);
   // The stack is now game, message, diagnostics, and chat is current. The same render() call that
   // left the game's count at 0 must now raise it to 1.
   higher->activate(true);  // the message now lies inside the stack, the game below it
   TestSupport::RecordingDrawBackend rec;
   error->render();
   EXPECT_EQ(below->renders, 1);
}
