// The menu screen: keys and repeats, wrapping, shortcuts, Enter on items that move on, the mouse
// and its scrolling, the hosting lock, and what a menu draws.
#include "client/screen/FakeScreens.h"

#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/screen/MenuUserInterface.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Orv;
using TestSupport::ScreenWorld;
using Wexor::RefPtr;

namespace {

// A menu of numbered items that note their names in chosen when they run. The callbacks capture
// this object, so it must stay where it was built.
struct MenuWorld : ScreenWorld {
   MenuUserInterface menu{&manager, "TEST MENU:"};
   std::vector<std::string> chosen;

   explicit MenuWorld(int items)
   {
      for(int i = 0; i < items; i++) {
         const std::string name = "ITEM " + std::to_string(i);
         menu.addMenuItem(new MenuItem(i, name, [this, name](ClientGame *, U32) { chosen.push_back(name); }, ""));
      }
      // Held keys from an earlier test would change how the menu reads its input, for example Tab
      // with Shift.
      getKeyState().clear();
      menu.activate(true);
   }
   // The global pointer would otherwise go on naming the menu that is destroyed with this object.
   ~MenuWorld() { UserInterface::current = nullptr; }

   /// A key pressed (and released unless held).
   void press(InputCode code, bool release = true, char ascii = 0)
   {
      // Sends the events to the menu alone and leaves the global key state as it is. Without the
      // release, the next press of the same key counts as a repeat.
      menu.onKeyDown(code, ascii);
      if(release)
         menu.onKeyUp(code);
   }
   /// The pointer at a canvas y.
   void pointAt(S32 y)
   {
      // The position is stored before the event is sent, because the event itself carries no
      // coordinates.
      gScreenInfo.setCanvasMousePos(400, y, 0);
      menu.onMouseMoved();
   }
};

// Starts in phase 1, where the menu is locked. Cancelling sets the phase to 0, which unlocks it,
// so a test can follow both states.
struct FakeHosting : HostingControl {
   S32 phase = 1;
   int cancels = 0;
   S32 getHostingModePhase() const override { return phase; }
   void cancelHosting() override
   {
      cancels++;
      phase = 0;
   }
};

}  // namespace

TEST(Menu, LayoutOfTenRowsCentredOnTheCanvas)
{
   MenuWorld w(12);
   EXPECT_EQ(w.menu.getItemsPerPage(), 10);
   // Rows are 41 high and at most ten count: (600 - 410) / 2 = 95, although there are twelve
   // items.
   EXPECT_EQ(w.menu.getYStart(), (600 - 41 * 10) / 2);
   MenuWorld few(3);
   // Three rows give (600 - 123) / 2 = 238, rounded down. The main menu starts 40 lower, at 278,
   // and the game parameter screen at a fixed 70.
   EXPECT_EQ(few.menu.getYStart(), (600 - 41 * 3) / 2);
   few.menu.setScreenId(ScreenId::MainMenuScreen);
   EXPECT_EQ(few.menu.getYStart(), (600 - 41 * 3) / 2 + 40);
   few.menu.setScreenId(ScreenId::GameParamScreen);
   EXPECT_EQ(few.menu.getYStart(), 70);
}

TEST(Menu, HeldDownStopsAtTheEndOfALongListAndAFreshPressWraps)
{
   MenuWorld w(12);
   // Eleven presses from index 0 reach index 11, the last of twelve, with no wrap on the way.
   for(int i = 0; i < 11; i++)
      w.press(KeyDown, false);  // held: every press after the first repeats
   EXPECT_EQ(w.menu.getSelectedIndex(), 11);
   // The count so far, since the steps above made sounds of their own.
   const int clicks = w.boops;
   w.press(KeyDown, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 11) << "a repeat stays on the last item";
   EXPECT_EQ(w.boops, clicks) << "silently";
   // The release is what makes the next Down a fresh press, and so allowed to wrap.
   w.menu.onKeyUp(KeyDown);
   w.press(KeyDown);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0) << "a fresh press wraps";

   w.press(KeyUp, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 11) << "a fresh Up wraps to the last";
   w.menu.onKeyUp(KeyUp);
   // Up was released after the wrap, so this run starts fresh at 11 and takes eleven steps to
   // reach 0.
   for(int i = 0; i < 11; i++)
      w.press(KeyUp, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0);
   w.press(KeyUp, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0) << "and a repeating Up stays on the first";
}

TEST(Menu, AShortListWrapsEvenOnRepeat)
{
   MenuWorld w(5);
   w.press(KeyUp, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 4);
   // The first Down wraps from 4 to 0 and the other four repeat up to 4 again.
   for(int i = 0; i < 5; i++)
      w.press(KeyDown, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 4);
   w.press(KeyDown, false);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0) << "repeating past the end of a short list wraps";

   // Tab moves down, Shift+Tab up; controller directions act as arrows.
   w.menu.onKeyUp(KeyDown);
   w.press(KeyTab);
   EXPECT_EQ(w.menu.getSelectedIndex(), 1);
   // press does not touch the global key state, where the menu looks for Shift, so it is set by
   // hand and cleared after.
   setKeyDown(KeyShift, true);
   w.press(KeyTab);
   getKeyState().clear();
   EXPECT_EQ(w.menu.getSelectedIndex(), 0);
   w.press(ButtonDPadDown);
   w.press(Stick1Down);
   EXPECT_EQ(w.menu.getSelectedIndex(), 2);
}

TEST(Menu, EnterChoosesAndMovesOnWhereTheItemAdvances)
{
   MenuWorld w(0);
   // Held here as well as in the menu, so the values can be read after the keys have gone through
   // the menu.
   RefPtr<CounterMenuItem> counter = new CounterMenuItem("COUNT:", 3, 1, 0, 10, "", "", "");
   RefPtr<TextEntryMenuItem> text = new TextEntryMenuItem("NAME:", "", "", "", 10);
   w.menu.addMenuItem(counter);
   w.menu.addMenuItem(text);
   bool ran = false;
   w.menu.addMenuItem(new MenuItem("GO", [&](ClientGame *, U32) { ran = true; }, ""));

   // The counter leaves Enter unhandled and says it advances, so the menu does the moving, from 0
   // to 1.
   w.press(KeyEnter);
   EXPECT_EQ(w.menu.getSelectedIndex(), 1) << "a counter moves on after Enter";
   w.press(KeyA, true, 'a');
   EXPECT_EQ(text->getValue(), "a");
   // On a plain item Space would choose; here the selected item gets the key first and adds it to
   // its text.
   w.press(KeySpace, true, ' ');
   EXPECT_EQ(text->getValue(), "a ") << "Space types into a text item";
   w.press(KeyEnter);
   EXPECT_EQ(w.menu.getSelectedIndex(), 2);
   w.press(KeyEnter);
   EXPECT_TRUE(ran);
   EXPECT_EQ(w.menu.getSelectedIndex(), 2) << "a plain item does not advance";
   // Left and Right go to the selected item: on the counter they change its value.
   w.menu.setSelectedIndex(0);
   w.press(KeyRight);
   EXPECT_EQ(counter->getIntValue(), 4);
   w.press(Button1);  // the controller's first button is Enter
   EXPECT_EQ(w.menu.getSelectedIndex(), 1);
}

TEST(Menu, ShortcutsChooseAtOnce)
{
   MenuWorld w(3);
   bool quit = false;
   w.menu.addMenuItem(new MenuItem("QUIT", [&](ClientGame *, U32) { quit = true; }, "", KeyQ));
   w.press(KeyQ, true, 'q');
   EXPECT_TRUE(quit);
   // The shortcut also moves the selection to its item, which was added after the three numbered
   // ones.
   EXPECT_EQ(w.menu.getSelectedIndex(), 3);
   w.press(KeyZ, true, 'z');
   EXPECT_EQ(w.menu.getSelectedIndex(), 3) << "no shortcut: nothing";
   // The items made without a shortcut must not answer to an unknown key.
   w.press(KeyUnknown);
   EXPECT_EQ(w.menu.getSelectedIndex(), 3);
}

TEST(Menu, EscapeGoesToTheMenusOwnHandler)
{
   // Counts calls in place of leaving the menu, so both keys can be sent to one live screen.
   struct EscMenu : MenuUserInterface {
      using MenuUserInterface::MenuUserInterface;
      int escapes = 0;
      void onEscape() override { escapes++; }
   };
   ScreenWorld w;
   EscMenu menu(&w.manager);
   menu.activate(true);
   menu.onKeyDown(KeyEscape, 0);
   menu.onKeyDown(ButtonBack, 0);
   EXPECT_EQ(menu.escapes, 2);
   // Reset by hand, because this test does not use MenuWorld, whose destructor does it.
   UserInterface::current = nullptr;
}

TEST(Menu, WheelOnAShortListGoesToTheItem)
{
   MenuWorld w(0);
   RefPtr<ToggleMenuItem> toggle =
      new ToggleMenuItem("VOLUME:", 0, true, nullptr, "", KeyUnknown, KeyUnknown, {"0", "1", "2"});
   w.menu.addMenuItem(toggle);
   for(int i = 0; i < 4; i++)
      w.menu.addMenuItem(new MenuItem("X", nullptr, ""));
   // All five rows fit, so there is nothing to scroll and the wheel steps the selected toggle from
   // 0 to 1.
   w.press(MouseWheelDown);
   EXPECT_EQ(toggle->getValueIndex(), 1);
   EXPECT_EQ(w.menu.getFirstVisible(), 0);
}

TEST(Menu, WheelScrollsALongList)
{
   MenuWorld w(30);
   // In the middle of the page (the top row would scroll back up at once, as resting there does).
   w.pointAt(w.menu.getYStart() + 41 * 5 + 5);
   // The pointer stays on the sixth visible row. With the page one row down, that row is item 1 +
   // 5 = 6.
   w.press(MouseWheelDown);
   EXPECT_EQ(w.menu.getFirstVisible(), 1);
   EXPECT_EQ(w.menu.getSelectedIndex(), 6) << "the selection follows the pointer";
   // The first notch undoes the scroll and the second has to stop at 0.
   w.press(MouseWheelUp);
   w.press(MouseWheelUp);
   EXPECT_EQ(w.menu.getFirstVisible(), 0) << "clamped";
   // Wheel keys go through the same press as Enter, but must not choose an item.
   EXPECT_TRUE(w.chosen.empty());
}

TEST(Menu, PointerBelowTheLastRowScrollsTenRowsASecond)
{
   MenuWorld w(30);
   const S32 top = w.menu.getYStart();
   w.pointAt(top + 41 * 10 + 20);  // on the down arrow, below the page
   EXPECT_EQ(w.menu.getFirstVisible(), 1) << "the first step at once";
   // The page now shows items 1 to 10, and the pointer below it selects the last of them.
   EXPECT_EQ(w.menu.getSelectedIndex(), 10);
   // Nine ticks of 10 ms make 90 ms, just short of the next step; the tenth completes it.
   for(int t = 0; t < 9; t++)
      w.menu.idle(10);
   EXPECT_EQ(w.menu.getFirstVisible(), 1) << "no second step before 100 ms";
   w.menu.idle(10);
   EXPECT_EQ(w.menu.getFirstVisible(), 2);
   // Ten seconds, far more than the 18 rows left need. The page stops at 30 - 10 = 20, which shows
   // item 29 last.
   for(int t = 0; t < 1000; t++)
      w.menu.idle(10);
   EXPECT_EQ(w.menu.getFirstVisible(), 20) << "until the end";
   EXPECT_EQ(w.menu.getSelectedIndex(), 29);

   // Resting on the last visible row only selects it; on the top row it scrolls up.
   MenuWorld rest(30);
   // Uses top from the first menu, which holds here because both have 30 items and so the same
   // layout.
   rest.pointAt(top + 41 * 9 + 10);
   for(int t = 0; t < 100; t++)
      rest.menu.idle(10);
   EXPECT_EQ(rest.menu.getFirstVisible(), 0);
   EXPECT_EQ(rest.menu.getSelectedIndex(), 9);
   rest.menu.setFirstVisible(5);
   rest.pointAt(top + 10);
   // The first step up comes with the mouse move itself, from 5 to 4; the second of idle time then
   // has room for the other four.
   EXPECT_EQ(rest.menu.getFirstVisible(), 4);
   for(int t = 0; t < 100; t++)
      rest.menu.idle(10);
   EXPECT_EQ(rest.menu.getFirstVisible(), 0) << "up until the first item shows";
   EXPECT_EQ(rest.menu.getSelectedIndex(), 0);
}

TEST(Menu, PointerPicksTheRowUnderIt)
{
   MenuWorld w(5);
   const S32 top = w.menu.getYStart();
   struct Case {
      S32 y;
      S32 index;
   };
   // Row i ends at top + 41 i + 9 + 23.
   const Case cases[] = {{top - 50, 0}, {top + 31, 0}, {top + 32, 1}, {top + 41 * 3 + 31, 3}, {590, 4}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.y);
      w.pointAt(c.y);
      EXPECT_EQ(w.menu.getSelectedIndex(), c.index);
      EXPECT_TRUE(w.menu.isSelectedWithMouse());
   }
   w.press(KeyDown);
   EXPECT_FALSE(w.menu.isSelectedWithMouse());
   // A move the menu made itself is not the player's.
   w.menu.setIgnoreNextMouseMove(true);
   w.pointAt(top);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0) << "Down wrapped from 4";
   EXPECT_FALSE(w.menu.isSelectedWithMouse());
}

TEST(Menu, WhileHostingStartsOnlyEscapeWorks)
{
   MenuWorld w(3);
   FakeHosting hosting;
   w.manager.setHostingControl(&hosting);
   // Both keys would have an effect on an unlocked menu: Down would select item 1 and Enter would
   // run it.
   w.press(KeyDown);
   w.press(KeyEnter);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0);
   EXPECT_TRUE(w.chosen.empty());
   w.pointAt(500);
   EXPECT_EQ(w.menu.getSelectedIndex(), 0) << "the pointer is ignored too while levels load";
   w.press(KeyEscape);
   EXPECT_EQ(hosting.cancels, 1);
   // The cancel put the phase back to 0, so the same key that was ignored above now works.
   w.press(KeyDown);
   EXPECT_EQ(w.menu.getSelectedIndex(), 1);
   // The fake is destroyed before the manager, so the manager's pointer to it has to be cleared
   // first.
   w.manager.setHostingControl(nullptr);
}

TEST(Menu, ACallbackMayRebuildTheMenu)
{
   MenuWorld w(0);
   // Clearing drops the menu's reference to the very item whose callback is running, so the menu
   // must keep that item alive until the call returns.
   auto rebuild = [&w](ClientGame *, U32) {
      w.menu.clearMenuItems();
      w.menu.addMenuItem(new MenuItem("NEW", nullptr, ""));
   };
   w.menu.addMenuItem(new MenuItem("REBUILD", rebuild, "", KeyR));
   w.press(KeyEnter);  // the item goes while its callback runs
   ASSERT_EQ(w.menu.getMenuItemCount(), 1);
   EXPECT_EQ(w.menu.getMenuItem(0)->getDisplayText(), "NEW");
   // The same rebuild again through the shortcut, which reaches the callback by another path than
   // Enter.
   w.menu.clearMenuItems();
   w.menu.addMenuItem(new MenuItem("REBUILD", rebuild, "", KeyR));
   w.press(KeyR, true, 'r');
   EXPECT_EQ(w.menu.getMenuItem(0)->getDisplayText(), "NEW");
}

TEST(Menu, SortingIgnoresCase)
{
   MenuWorld w(0);
   for(const char *name : {"beta", "Alpha", "gamma", "ALPINE"})
      w.menu.addMenuItem(new MenuItem(name, nullptr, ""));
   w.menu.sortMenuItems();
   std::vector<std::string> names;
   for(S32 i = 0; i < w.menu.getMenuItemCount(); i++)
      names.push_back(w.menu.getMenuItem(i)->getDisplayText());
   // Without case, "Alpha" comes before "ALPINE" because h comes before i. Comparing by character
   // code would put "ALPINE" first.
   EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "ALPINE", "beta", "gamma"}));
}

TEST(Menu, DrawsTitleRowsHighlightFooterAndArrows)
{
   MenuWorld w(12);
   w.menu.getMenuItem(0)->setHelp("The first item");
   // Each call draws into a recorder of its own and returns a copy of the list, so the drawings
   // can be compared afterwards.
   auto record = [&] {
      TestSupport::RecordingDrawBackend rec;
      w.menu.render();
      return rec.primitives;
   };
   const auto withFooter = record();
   w.menu.setShowFooter(false);
   const auto withoutFooter = record();
   w.menu.setShowFooter(true);

   TestSupport::RecordingDrawBackend footer;
   UserInterface::drawCenteredString(600 - 15 - 20, 18, "UP, DOWN to choose | ENTER to select | ESC exits menu");
   // The footer's share is found by difference: the menu drawn with it, less the menu drawn
   // without it, must equal that text drawn alone.
   EXPECT_EQ(withFooter.size() - withoutFooter.size(), footer.primitives.size());

   // The selected row's highlight spans the canvas: dark blue, outlined in blue.
   bool highlight = false, downArrow = false, upArrow = false, help = false;
   const S32 top = w.menu.getYStart();
   for(const TestSupport::RecordedPrimitive &p : withFooter) {
      // The bar starts at the left edge, reaches x 800, and begins 8 above the row's text
      // position: 95 - 9 + 1 = 87.
      if(p.mode == PrimitiveMode::Quads && p.color == Color(0, 0, 0.4f) && p.placed[0].x == 0 &&
         p.placed[1].x == 800 && p.placed[0].y == top - 9 + 1)
         highlight = true;
      // y grows downwards, so a triangle whose third point is below its first points down.
      if(p.mode == PrimitiveMode::Polygon && p.placed.size() == 3 && p.placed[2].y > p.placed[0].y)
         downArrow = true;
      if(p.mode == PrimitiveMode::Polygon && p.placed.size() == 3 && p.placed[2].y < p.placed[0].y)
         upArrow = true;
      // The selected row is yellow too, so the height is tested: help lies between 515 and 535,
      // far below the first row.
      if(p.color == Colors::yellow && p.placed[0].y > 600 - 15 - 70 && p.placed[0].y < 600 - 15 - 50)
         help = true;
   }
   EXPECT_TRUE(highlight);
   EXPECT_TRUE(downArrow) << "more below";
   EXPECT_FALSE(upArrow) << "nothing above";
   EXPECT_TRUE(help) << "the selected item's help in yellow";

   // Item 11 is the last of twelve, so the ten-row page has to start at 12 - 10 = 2, with rows
   // hidden above and none below.
   w.menu.setSelectedIndex(11);
   bool up = false, down = false;
   for(const TestSupport::RecordedPrimitive &p : record())
      if(p.mode == PrimitiveMode::Polygon && p.placed.size() == 3) {
         up |= p.placed[2].y < p.placed[0].y;
         down |= p.placed[2].y > p.placed[0].y;
      }
   EXPECT_EQ(w.menu.getFirstVisible(), 2) << "the page follows the selection";
   EXPECT_TRUE(up);
   EXPECT_FALSE(down);
}
