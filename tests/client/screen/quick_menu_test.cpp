// The floating quick menu: its box around the anchor kept on the canvas at every edge, the help
// text kept on the canvas and moved above the box near the bottom, the first item under the mouse
// until the first frame, the screen below drawn first, "Save and quit" applying once and going
// back, Esc going back without applying, and the anchor following a change of canvas size.
#include "client/screen/FakeScreens.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/screen/QuickMenuUI.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orv;
using TestSupport::ScreenWorld;

namespace {

class TestQuickMenu : public QuickMenuUI {
public:
   explicit TestQuickMenu(UIManager *manager) : QuickMenuUI(manager) {}
   std::string getTitle() const override { return title; }
   void applyChanges() override { applied++; }
   std::string title = "Attributes for Turret";
   int applied = 0;
};

struct QuickWorld : ScreenWorld {
   TestSupport::CountingScreen *editor = add(ScreenId::EditorScreen);
   TestQuickMenu menu{&manager};
   TestSupport::RecordingDrawBackend rec;

   QuickWorld()
   {
      menu.addMenuItem(
         new CounterMenuItem("10% Heal:", 10, 1, 0, 100, "secs", "Disabled", "Time for this item to heal itself 10%"));
      menu.addMenuItem(new YesNoMenuItem("Snapping:", 0, "short"));
      QuickMenuUI::addSaveAndQuitMenuItem(&menu);
      getKeyState().clear();
      editor->activate(false);
   }
   void open(F32 x, F32 y)
   {
      menu.setAnchor(x, y);
      menu.activate(true);
   }
   void press(InputCode code)
   {
      UserInterface::current->onKeyDown(code, 0);
      UserInterface::current->onKeyUp(code);
   }
};

}  // namespace

TEST(QuickMenu, TheBoxStaysOnTheCanvasAtEveryEdge)
{
   QuickWorld w;
   const F32 width = F32(gScreenInfo.getGameCanvasWidth());
   const F32 height = F32(gScreenInfo.getGameCanvasHeight());
   w.open(400, 300);
   w.menu.render();
   const auto free = w.menu.getLastLayout();
   const F32 boxWidth = free.right - free.left;
   const F32 boxHeight = free.bottom - free.top;
   EXPECT_FLOAT_EQ(free.bottom, 310);
   EXPECT_FLOAT_EQ(free.left + boxWidth / 2, 400);
   // Title 12 + gap 6 + two rows of 20 + 6 and the small row of 12 + 6, + 4 above the anchor.
   EXPECT_FLOAT_EQ(free.top, 300 - 6 - 12 - (26 + 26 + 18) - 4);

   struct Case {
      const char *name;
      F32 x, y;
      F32 left, top;  ///< expected, or -1 for "as without an edge"
   };
   const Case cases[] = {
      {"right edge", width - 5, 300, width - boxWidth, -1},
      {"left edge", 5, 300, 0, -1},
      {"top edge", 400, 20, -1, 0},
      {"bottom edge", 400, height - 2, -1, height - boxHeight},
      {"corner", width, height, width - boxWidth, height - boxHeight},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      w.press(KeyEscape);
      w.open(c.x, c.y);
      w.menu.render();
      const auto box = w.menu.getLastLayout();
      EXPECT_FLOAT_EQ(box.right - box.left, boxWidth);
      EXPECT_FLOAT_EQ(box.bottom - box.top, boxHeight);
      EXPECT_GE(box.left, 0);
      EXPECT_LE(box.right, width);
      EXPECT_GE(box.top, 0);
      EXPECT_LE(box.bottom, height);
      if(c.left >= 0) {
         EXPECT_FLOAT_EQ(box.left, c.left);
      }
      if(c.top >= 0) {
         EXPECT_FLOAT_EQ(box.top, c.top);
      }
      EXPECT_FLOAT_EQ(box.titleY, box.top + 4);
   }
}

TEST(QuickMenu, TheHelpTextStaysOnTheCanvas)
{
   QuickWorld w;
   const F32 width = F32(gScreenInfo.getGameCanvasWidth());
   const F32 height = F32(gScreenInfo.getGameCanvasHeight());
   // A help text much wider than the box, the box at the left edge.
   w.open(30, 300);
   w.menu.render();
   auto box = w.menu.getLastLayout();
   const F32 helpWidth =
      F32(UserInterface::getStringWidth(QuickMenuUI::HelpSize, "Time for this item to heal itself 10%"));
   ASSERT_GT(helpWidth, box.right - box.left);
   EXPECT_FLOAT_EQ(box.helpX - helpWidth / 2, 0);
   EXPECT_FLOAT_EQ(box.helpY, box.bottom + 4);
   w.press(KeyEscape);
   w.open(width - 1, 300);
   w.menu.render();
   box = w.menu.getLastLayout();
   EXPECT_FLOAT_EQ(box.helpX + helpWidth / 2, width);
   // No room below: above the box.
   w.press(KeyEscape);
   w.open(400, height - 12);
   w.menu.render();
   box = w.menu.getLastLayout();
   EXPECT_FLOAT_EQ(box.helpY, box.top - 20 - 6 - 4);
   EXPECT_GE(box.helpY, 0);
}

TEST(QuickMenu, TheMousePicksTheFirstItemUntilTheMenuIsDrawn)
{
   QuickWorld w;
   w.open(400, 300);
   gScreenInfo.setCanvasMousePos(400, 595, 0);
   w.menu.onMouseMoved();
   EXPECT_EQ(w.menu.getSelectedIndex(), 0);
   EXPECT_EQ(w.menu.getYStart(), -1);
   w.menu.render();
   const S32 first = w.menu.getYStart();
   EXPECT_EQ(first, S32(w.menu.getLastLayout().titleY) + 12 + 6 + 2);
   // The second row, now that the rows have places.
   gScreenInfo.setCanvasMousePos(400, first + 26 + 10, 0);
   w.menu.onMouseMoved();
   EXPECT_EQ(w.menu.getSelectedIndex(), 1);
   // Opened again: laid out afresh.
   w.press(KeyEscape);
   w.open(100, 100);
   w.menu.onMouseMoved();
   EXPECT_EQ(w.menu.getSelectedIndex(), 0);
}

TEST(QuickMenu, TheScreenBelowIsDrawnFirst)
{
   QuickWorld w;
   w.open(400, 300);
   w.rec.clearPrimitives();
   const int before = w.editor->renders;
   w.menu.render();
   EXPECT_EQ(w.editor->renders, before + 1);
   EXPECT_FALSE(w.rec.primitives.empty());
}

TEST(QuickMenu, SaveAndQuitAppliesOnceAndEscAppliesNothing)
{
   QuickWorld w;
   w.open(400, 300);
   MenuItem *save = w.menu.getMenuItem(2);
   EXPECT_EQ(save->getDisplayText(), "Save and quit");
   EXPECT_EQ(save->getHelp(), "Saves and quits");
   EXPECT_NE(save->getSize(), 1);
   EXPECT_EQ(save->getShortcutKey1(), KeyUnknown);
   EXPECT_EQ(save->getShortcutKey2(), KeyUnknown);
   w.press(KeyEscape);
   EXPECT_EQ(w.menu.applied, 0);
   EXPECT_EQ(UserInterface::current, w.editor);

   w.open(400, 300);
   w.press(KeyUp);  // round to the last item
   EXPECT_EQ(w.menu.getSelectedIndex(), 2);
   w.press(KeyEnter);
   EXPECT_EQ(w.menu.applied, 1);
   EXPECT_EQ(UserInterface::current, w.editor);
   EXPECT_FALSE(w.manager.hasPreviousScreen());
}

TEST(QuickMenu, TheAnchorFollowsTheCanvasSize)
{
   QuickWorld w;
   w.open(400, 300);
   const S32 width = gScreenInfo.getGameCanvasWidth(), height = gScreenInfo.getGameCanvasHeight();
   gScreenInfo.setGameCanvasSize(width * 2, height);
   w.menu.onDisplayModeChange();
   EXPECT_FLOAT_EQ(w.menu.getAnchorX(), 800);
   EXPECT_FLOAT_EQ(w.menu.getAnchorY(), 300);
   gScreenInfo.setGameCanvasSize(width, height);
}
