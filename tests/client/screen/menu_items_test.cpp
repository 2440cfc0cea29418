// Menu items: their keys, values and texts by kind, their drawing, and the four kinds scripts make.
#include "client/gfx/DrawPrimitives.h"
#include "client/input/KeyState.h"
#include "client/screen/MenuItem.h"
#include "client/screen/UserInterface.h"
#include "net/Log.h"
#include "support/RecordingDrawBackend.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"
#include "script/lua/lualib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;
using Wexor::RefPtr;

namespace {

// Counts menu clicks through the global boop hook. The hook captures this object, so the
// destructor must clear it, or a later click would write to a counter that is gone.
struct Clicks {
   int count = 0;
   Clicks() { UserInterface::setBoopSound([this] { count++; }); }
   ~Clicks() { UserInterface::setBoopSound(nullptr); }
};

// Holds Shift (alone) while it lives.
struct ShiftHeld {
   // Key state is global, so everything is cleared first: another modifier still held would stop
   // Shift from counting as a big step.
   ShiftHeld()
   {
      getKeyState().clear();
      setKeyDown(KeyShift, true);
   }
   // Clears the whole key state, not just Shift, so keys a test sets while this lives are released
   // too.
   ~ShiftHeld() { getKeyState().clear(); }
};

class CapturedLog : public Wexor::LogConsumer {
public:
   void output(const char *text) override { lines.push_back(text); }
   // Matches part of a single line, so a test can leave out what surrounds the text. A message
   // spread over two output calls would not be found.
   bool has(const std::string &part) const
   {
      for(const std::string &line : lines)
         if(line.find(part) != std::string::npos)
            return true;
      return false;
   }
   std::vector<std::string> lines;
};

}  // namespace

TEST(MenuItems, PlainItemsRunTheirCallbackOnChoosingKeys)
{
   Clicks clicks;
   std::vector<U32> calls;
   RefPtr<MenuItem> item = new MenuItem(7, "HOST GAME", [&](ClientGame *, U32 v) { calls.push_back(v); }, "", KeyH);
   // Each of these four keys must run the callback once, with the number 7 given to the
   // constructor.
   for(InputCode code : {KeyRight, KeyEnter, KeySpace, MouseLeft})
      EXPECT_TRUE(item->handleKey(code, 0));
   // All four pass the letter 'a' as well, so neither the code nor the character may trigger a
   // plain item. Left and the right mouse button do step a toggle, but not this item.
   for(InputCode code : {KeyLeft, KeyUp, KeyA, MouseRight})
      EXPECT_FALSE(item->handleKey(code, 'a'));
   // Parentheses give four elements of value 7; braces would give the two elements 4 and 7.
   EXPECT_EQ(calls, std::vector<U32>(4, 7));
   EXPECT_EQ(clicks.count, 4);
   // Goes past handleKey, so this is the fifth call on top of the four keys above.
   item->activateByShortcut();
   EXPECT_EQ(calls.size(), 5u) << "a shortcut clicks a plain item";
   EXPECT_EQ(item->getValue(), "HOST GAME");
   // The number handed to the callback is 7, yet the output text is "0": the two are not the same
   // value.
   EXPECT_EQ(item->getOutputValueText(), "0");
   EXPECT_EQ(item->getKind(), MenuItemKind::Plain);
}

TEST(MenuItems, TogglesStepWrapAndTakeFirstLetters)
{
   Clicks clicks;
   std::vector<U32> calls;
   auto record = [&](ClientGame *, U32 v) { calls.push_back(v); };
   // Starts on index 2, the last of three options, so the first step to the right has nowhere to
   // go.
   RefPtr<ToggleMenuItem> noWrap =
      new ToggleMenuItem("MODE:", 2, false, record, "", KeyUnknown, KeyUnknown, {"ONE", "TWO", "THREE"});
   // At the last option without wrapping: it stays, the callback still runs and it clicks.
   EXPECT_TRUE(noWrap->handleKey(KeyRight, 0));
   EXPECT_EQ(noWrap->getValueIndex(), 2);
   EXPECT_EQ(calls, std::vector<U32>{2});
   EXPECT_EQ(clicks.count, 1);
   EXPECT_TRUE(noWrap->handleKey(MouseWheelUp, 0));
   EXPECT_EQ(noWrap->getValueIndex(), 1);

   RefPtr<ToggleMenuItem> wraps =
      new ToggleMenuItem("MODE:", 9, true, nullptr, "", KeyUnknown, KeyUnknown, {"ONE", "TWO", "THREE"});
   EXPECT_EQ(wraps->getValueIndex(), 2) << "an index past the list gives the last option";
   // One key press and what must hold after it. The steps share one item, so each index depends on
   // the rows before it.
   struct Step {
      InputCode code;
      char ascii;
      bool handled;
      S32 index;
   };
   // Starting at 2: Right wraps to 0, wheel down gives 1, Left 0, and the right button wraps back
   // to 2. The letter search begins after the current option and wraps, so 't' goes from THREE to
   // TWO, then from TWO to THREE. 'x' matches nothing and Up is left for the menu, so neither
   // moves the index.
   const Step steps[] = {
      {KeyRight, 0, true, 0},  {MouseWheelDown, 0, true, 1}, {KeyLeft, 0, true, 0}, {MouseRight, 0, true, 2},
      {KeyT, 't', true, 1},    {KeyT, 't', true, 2},         {KeyO, 'o', true, 0},  {KeyX, 'x', false, 0},
      {KeyUp, 0, false, 0},
   };
   for(const Step &s : steps) {
      // Keys without a character show as '-', which keeps a zero byte out of the trace text.
      SCOPED_TRACE(std::string(1, s.ascii ? s.ascii : '-') + " " + std::to_string(s.code));
      EXPECT_EQ(wraps->handleKey(s.code, s.ascii), s.handled);
      EXPECT_EQ(wraps->getValueIndex(), s.index);
   }
   // A negative start gives the first option, as an index past the end gives the last.
   RefPtr<ToggleMenuItem> negative = new ToggleMenuItem("X", -4, true, nullptr, "", KeyUnknown, KeyUnknown, {"A"});
   EXPECT_EQ(negative->getValueIndex(), 0);
   EXPECT_EQ(negative->getEditHint(), "Use [<-] and [->] keys or mouse wheel to change value.");
   // The constructor limits its index but this setter does not: 5 in a list of one option is kept,
   // and the display text reports it.
   negative->setValueIndex(5);
   EXPECT_EQ(negative->getValueForDisplayingInMenu(), "INDEX OUT OF RANGE");
}

TEST(MenuItems, YesNoTakesYAndN)
{
   Clicks clicks;
   RefPtr<YesNoMenuItem> item = new YesNoMenuItem("SAVE PASSWORD:", 0, "");
   EXPECT_EQ(item->getValue(), "No");
   // The letter picks the answer directly, whatever the current one is, unlike Right, which steps
   // to the next option.
   EXPECT_TRUE(item->handleKey(KeyY, 'y'));
   EXPECT_EQ(item->getValue(), "Yes");
   EXPECT_EQ(item->getIntValue(), 1);
   EXPECT_EQ(item->getOutputValueText(), "yes");
   EXPECT_TRUE(item->handleKey(KeyN, 'n'));
   EXPECT_EQ(item->getValue(), "No");
   // A letter that starts neither answer is refused and leaves the value alone, so the menu may
   // still use it.
   EXPECT_FALSE(item->handleKey(KeyX, 'x'));
   EXPECT_EQ(item->getValue(), "No");
   EXPECT_TRUE(item->handleKey(KeyY, 'Y')) << "letters without case";

   RefPtr<YesNoMenuItem> two = new YesNoMenuItem("X", 2, "");
   EXPECT_EQ(two->getIntValue(), 1) << "2 and more give Yes";
   // Text is matched without case as well: "no" selects the option that getValue returns as "No".
   two->setValue("no");
   EXPECT_EQ(two->getIntValue(), 0);
   // Negative numbers give Yes here, while a plain toggle made with -4 starts at its first option.
   two->setIntValue(-3);
   EXPECT_EQ(two->getIntValue(), 1);
   EXPECT_TRUE(two->advancesOnEnter());
   EXPECT_EQ(two->getKind(), MenuItemKind::Toggle);
}

TEST(MenuItems, CountersStepWithinTheirLimits)
{
   // Each case owns a fresh counter, so no result depends on an earlier case. The table is const,
   // but the items it points to can still change.
   struct Case {
      const char *name;
      RefPtr<CounterMenuItem> item;
      InputCode code;
      bool shift;
      S32 expected;
   };
   // With Shift, 95 reaches the limit of 100, and 23 seconds goes to 25, the next multiple of 5,
   // where a plain Right gives 24. The minutes counter holds seconds: Shift adds a whole minute,
   // 60 to 120, and from 5930 the step is cut at 5940, which is 99 minutes.
   const Case cases[] = {
      {"95 + Shift+Right", new CounterMenuItem("N:", 95, 1, 0, 100, "", "", ""), KeyRight, true, 100},
      {"95 + Right", new CounterMenuItem("N:", 95, 1, 0, 100, "", "", ""), KeyRight, false, 96},
      {"5 + Shift+Left", new CounterMenuItem("N:", 5, 1, 0, 100, "", "", ""), KeyLeft, true, 0},
      {"step 3, wheel down", new CounterMenuItem("N:", 50, 3, 0, 100, "", "", ""), MouseWheelDown, false, 47},
      {"a click raises", new CounterMenuItem("N:", 50, 3, 0, 100, "", "", ""), MouseLeft, false, 53},
      {"seconds 23 + Shift+Right", new TimeCounterMenuItemSeconds("T:", 23, "", ""), KeyRight, true, 25},
      {"seconds 23 + Right", new TimeCounterMenuItemSeconds("T:", 23, "", ""), KeyRight, false, 24},
      {"minutes 60 + Shift+Right", new TimeCounterMenuItem("T:", 60, "", "", 5), KeyRight, true, 120},
      {"minutes at the top", new TimeCounterMenuItem("T:", 5930, "", "", 5), KeyRight, true, 5940},
   };
   Clicks clicks;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      if(c.shift) {
         // Lives just for this branch, so Shift is released again before the next case runs.
         ShiftHeld shift;
         EXPECT_TRUE(c.item->handleKey(c.code, 0));
      }
      else {
         // A modifier left held by earlier code would turn this into a different step.
         getKeyState().clear();
         EXPECT_TRUE(c.item->handleKey(c.code, 0));
      }
      EXPECT_EQ(c.item->getIntValue(), c.expected);
   }
   EXPECT_EQ(clicks.count, 0) << "counters change silently";

   // Shift with another modifier is no big step.
   RefPtr<CounterMenuItem> item = new CounterMenuItem("N:", 50, 1, 0, 100, "", "", "");
   getKeyState().clear();
   // Set by hand because ShiftHeld is meant for Shift alone. With Ctrl also down, 50 rises by the
   // ordinary step to 51.
   setKeyDown(KeyShift, true);
   setKeyDown(KeyCtrl, true);
   item->handleKey(KeyRight, 0);
   getKeyState().clear();
   EXPECT_EQ(item->getIntValue(), 51);
   EXPECT_FALSE(item->handleKey(KeyEnter, 0)) << "Enter reaches the menu, which moves on";
   EXPECT_TRUE(item->advancesOnEnter());
}

TEST(MenuItems, CounterValuesAndTexts)
{
   RefPtr<CounterMenuItem> counter = new CounterMenuItem("ROBOTS:", 150, 1, 0, 100, "bots", "None", "");
   EXPECT_EQ(counter->getIntValue(), 100) << "clamped when made";
   EXPECT_EQ(counter->getValueForDisplayingInMenu(), "100 bots");
   // Leading spaces and the sign are read and the words after the number are ignored. The -7 is
   // then limited to the minimum, 0.
   counter->setValue("  -7 apples");
   EXPECT_EQ(counter->getIntValue(), 0);
   // At the minimum the special text replaces both number and units, so this is not "0 bots".
   EXPECT_EQ(counter->getValueForDisplayingInMenu(), "None");
   counter->setValue("42");
   // The output text is the bare number, without the units shown in the menu.
   EXPECT_EQ(counter->getOutputValueText(), "42");
   EXPECT_EQ(counter->getValue(), "42");
   EXPECT_EQ(counter->getEditHint(),
             "Use [<-] and [->] keys or mouse wheel to change value. Hold [Shift] for bigger change.");

   struct Case {
      S32 seconds;
      const char *shown;
   };
   // From 60 seconds up the text is minutes and two-digit seconds, 125 = 2 * 60 + 5 giving "2:05";
   // below that it is plain seconds.
   const Case shown[] = {{125, "2:05 mins"}, {45, "45 secs"}, {60, "1:00 mins"}, {5940, "99:00 mins"}};
   for(const Case &c : shown) {
      SCOPED_TRACE(c.shown);
      // This item sits on the stack and must not be deleted by its reference count. The count is
      // raised by hand and lowered again with the call that leaves the object in place.
      TimeCounterMenuItem item("TIME:", c.seconds, "Unlimited", "", 5);
      item.incRef();
      EXPECT_EQ(item.getValueForDisplayingInMenu(), c.shown);
      item.decRefKeepingObject();
   }
   RefPtr<TimeCounterMenuItem> zero = new TimeCounterMenuItem("TIME:", 0, "Unlimited", "", 5);
   EXPECT_EQ(zero->getValueForDisplayingInMenu(), "Unlimited");

   // Minutes as text: the nearest multiple of 5 seconds, and back.
   RefPtr<TimeCounterMenuItem> minutes = new TimeCounterMenuItem("TIME:", 0, "", "", 5);
   // 2.5 minutes * 60 = 150 seconds, already a multiple of 5, so the same text comes back.
   minutes->setValue("2.5");
   EXPECT_EQ(minutes->getIntValue(), 150);
   EXPECT_EQ(minutes->getOutputValueText(), "2.5");
   // 62.4 lies 2.4 from 60 and 2.6 from 65, so it goes down to 60.
   minutes->setValue("1.04");  // 62.4 s
   EXPECT_EQ(minutes->getIntValue(), 60);
   minutes->setValue("200");   // not clamped from text
   EXPECT_EQ(minutes->getIntValue(), 12000);
   // The same 12000 that was kept when set as text is limited to 5940 when set as a number.
   minutes->setIntValue(12000);
   EXPECT_EQ(minutes->getIntValue(), 5940);
   // 125 / 60 = 2.0833..., written with three decimals. The 2.5 above shows that trailing zeros
   // are dropped.
   minutes->setIntValue(125);
   EXPECT_EQ(minutes->getOutputValueText(), "2.083");
   EXPECT_EQ(minutes->getKind(), MenuItemKind::TimeCounter);

   RefPtr<TimeCounterMenuItemSeconds> seconds = new TimeCounterMenuItemSeconds("T:", 0, "", "");
   // This kind reads its text as seconds, not minutes, and keeps 93 without moving it to a
   // multiple of 5.
   seconds->setValue("93");
   EXPECT_EQ(seconds->getOutputValueText(), "93");
   EXPECT_EQ(seconds->getValue(), "93");
}

TEST(MenuItems, TextEntryTakesCharactersAndShowsItsPlaceholder)
{
   RefPtr<TextEntryMenuItem> item = new TextEntryMenuItem("DESCRIPTION:", "", "<Empty>", "", 5);
   std::vector<std::string> edits;
   item->setTextEditedCallback([&](const std::string &text) { edits.push_back(text); });
   EXPECT_EQ(item->getOutputValueText(), "<Empty>");
   EXPECT_EQ(item->getValue(), "");

   // All seven characters count as handled although the text is full after five; otherwise the
   // last two could reach the menu as shortcuts.
   for(char c : std::string("abcdefg"))
      EXPECT_TRUE(item->handleKey(KeyA, c));
   EXPECT_EQ(item->getValue(), "abcde") << "the limit";
   EXPECT_TRUE(item->handleKey(KeyBackspace, 0));
   EXPECT_EQ(item->getValue(), "abcd");
   // Enter and Left are left to the menu and must not count as edits.
   EXPECT_FALSE(item->handleKey(KeyEnter, 0));
   EXPECT_FALSE(item->handleKey(KeyLeft, 0));
   EXPECT_EQ(edits.back(), "abcd");
   // Seven typed characters plus one Backspace: the callback also runs for the two characters that
   // did not fit.
   EXPECT_EQ(edits.size(), 8u);

   // Text set from code is cut to the same limit of five as typed text.
   item->setValue("0123456789");
   EXPECT_EQ(item->getValue(), "01234");
   item->setCharFilter(LineEditorFilter::DigitsOnly);
   item->setValue("");
   EXPECT_TRUE(item->handleKey(KeyA, 'a')) << "a refused character is still taken";
   EXPECT_EQ(item->getValue(), "");

   // The placeholder is grey; typed text red when selected, cyan when not; masked as asterisks.
   auto valueColors = [&](bool selected) {
      TestSupport::RecordingDrawBackend rec;
      item->render(400, 100, 23, selected);
      std::vector<Color> colors;
      for(const TestSupport::RecordedPrimitive &p : rec.primitives)
         if(colors.empty() || colors.back() != p.color)
            colors.push_back(p.color);
      return colors;
   };
   EXPECT_EQ(valueColors(false), (std::vector<Color>{Colors::white, Colors::gray40}));
   item->setValue("12");
   EXPECT_EQ(valueColors(false), (std::vector<Color>{Colors::white, Colors::cyan}));
   item->setMasked(true);
   EXPECT_EQ(item->getValueForDisplayingInMenu(), "**");
   EXPECT_EQ(item->getOutputValueText(), "12");
   const std::vector<Color> selected = valueColors(true);
   // A selected item may draw in more colours than these two, so the size is checked as a minimum,
   // before the first two are read.
   ASSERT_GE(selected.size(), 2u);
   EXPECT_EQ(selected[0], Colors::yellow);
   EXPECT_EQ(selected[1], Colors::red);
}

TEST(MenuItems, RowsDrawCentredWithTheirTexts)
{
   // The reference text is drawn before the second recorder is made, so that each recorder holds
   // one drawing and the two can be compared point by point.
   TestSupport::RecordingDrawBackend expected;
   setColor(Colors::yellow);
   UserInterface::drawCenteredString(400, 100, 23, "OPTIONS >");
   TestSupport::RecordingDrawBackend rec;
   RefPtr<MenuItem> item = new MenuItem("OPTIONS", nullptr, "");
   // Without an x, the row is centred at 400, as the reference is. The label "OPTIONS" is drawn
   // with " >" added, and getWidth counts that too.
   item->render(100, 23, true);
   // Stops the test on a mismatch, since the loop indexes both lists by one length.
   ASSERT_EQ(rec.primitives.size(), expected.primitives.size());
   for(std::size_t i = 0; i < rec.primitives.size(); i++)
      EXPECT_EQ(rec.primitives[i].placed, expected.primitives[i].placed);
   EXPECT_EQ(rec.primitives[0].color, Colors::yellow);
   EXPECT_EQ(item->getWidth(23), UserInterface::getStringWidth(23, "OPTIONS >"));

   // A message gets no " >", and a robot's name gets its prefix, both in the measured width.
   RefPtr<MessageMenuItem> message = new MessageMenuItem("Loading...", Colors::red);
   EXPECT_EQ(message->getWidth(23), UserInterface::getStringWidth(23, "Loading..."));
   RefPtr<PlayerMenuItem> robot = new PlayerMenuItem(3, "S_bot", nullptr, KeyS, PlayerMenuItem::Robot, Colors::blue);
   EXPECT_EQ(robot->getWidth(23), UserInterface::getStringWidth(23, "[Robot] S_bot"));
   EXPECT_EQ(robot->getKind(), MenuItemKind::Player);
}

// ---- items made by scripts ---------------------------------------------------------------------

namespace {

// Gives each test its own Lua state with the item classes registered, so scripts cannot affect one
// another.
class ScriptItems : public ::testing::Test {
protected:
   void SetUp() override
   {
      L = luaL_newstate();
      luaL_openlibs(L);
      registerMenuItemClasses(L);
   }
   void TearDown() override { lua_close(L); }

   /// Runs the chunk; its first result is the item (or nil).
   template <class T> T *make(const std::string &chunk)
   {
      // Empties the stack, which drops the script value from the previous call. A pointer returned
      // earlier may be collected from here on, so tests finish with one item before making the
      // next, or hold a RefPtr.
      lua_settop(L, 0);
      if(luaL_dostring(L, chunk.c_str()) != 0) {
         error = lua_tostring(L, -1);
         return nullptr;
      }
      // A chunk that returns nothing leaves an empty stack and gives null without looking for an
      // object.
      return lua_gettop(L) ? LuaBinder<T>::toObject(L, 1) : nullptr;
   }

   lua_State *L = nullptr;
   std::string error;
};

}  // namespace

TEST_F(ScriptItems, TogglesFromScripts)
{
   // Index 5 in a list of three ends at 2, and the fourth argument turns wrapping on.
   ToggleMenuItem *wrapping = make<ToggleMenuItem>("return ToggleMenuItem('MODE', {'a', 'b', 'c'}, 5, true)");
   ASSERT_NE(wrapping, nullptr) << error;
   EXPECT_EQ(wrapping->getDisplayText(), "MODE");
   EXPECT_EQ(wrapping->getOptions(), (std::vector<std::string>{"a", "b", "c"}));
   EXPECT_EQ(wrapping->getValueIndex(), 2) << "clamped to the list";
   EXPECT_TRUE(wrapping->wraps());
   EXPECT_FALSE(wrapping->advancesOnEnter()) << "a script's toggle stays on Enter";

   // A string in fourth place is taken as the help text, and wrapping stays off.
   ToggleMenuItem *helped = make<ToggleMenuItem>("return ToggleMenuItem('MODE', {'a', 'b'}, -1, 'Pick one')");
   ASSERT_NE(helped, nullptr) << error;
   EXPECT_EQ(helped->getValueIndex(), 0);
   EXPECT_EQ(helped->getHelp(), "Pick one");
   EXPECT_FALSE(helped->wraps());

   ToggleMenuItem *first = make<ToggleMenuItem>("return ToggleMenuItem('MODE', {'a', 'b'})");
   ASSERT_NE(first, nullptr) << error;
   EXPECT_EQ(first->getValueIndex(), 0) << "the first option by default";
}

TEST_F(ScriptItems, YesNoFromScripts)
{
   CapturedLog log;
   log.setTypeMask(Wexor::LogError);
   YesNoMenuItem *item = make<YesNoMenuItem>("return YesNoMenuItem('SAVE:', 2, 'Keep it?')");
   ASSERT_NE(item, nullptr) << error;
   EXPECT_EQ(item->getValue(), "Yes");
   EXPECT_EQ(item->getHelp(), "Keep it?");
   EXPECT_TRUE(item->wraps());
   EXPECT_TRUE(item->advancesOnEnter());
   // Three arguments were passed: the label, the 2 and the help text.
   EXPECT_TRUE(log.has("Total in stack: 3")) << "the arguments are logged first";

   YesNoMenuItem *clamped = make<YesNoMenuItem>("return YesNoMenuItem('SAVE:', 7)");
   ASSERT_NE(clamped, nullptr) << error;
   EXPECT_EQ(clamped->getValue(), "Yes");
}

TEST_F(ScriptItems, CountersFromScripts)
{
   // The label and value alone leave the rest to defaults: 150 is cut to the default maximum of
   // 100.
   CounterMenuItem *plain = make<CounterMenuItem>("return CounterMenuItem('N:', 150)");
   ASSERT_NE(plain, nullptr) << error;
   EXPECT_EQ(plain->getIntValue(), 100) << "max 100 by default";
   EXPECT_EQ(plain->getStep(), 1);
   EXPECT_EQ(plain->getMinValue(), 0);
   EXPECT_TRUE(plain->advancesOnEnter());

   // Values follow the label in the order value, step, minimum, maximum, units, minimum text,
   // help. The 4 is kept although steps of 2 from 3 would skip it: just the limits apply.
   CounterMenuItem *full =
      make<CounterMenuItem>("return CounterMenuItem('N:', 4, 2, 3, 9, 'pts', 'Off', 'How many')");
   ASSERT_NE(full, nullptr) << error;
   EXPECT_EQ(full->getIntValue(), 4);
   EXPECT_EQ(full->getStep(), 2);
   EXPECT_EQ(full->getMaxValue(), 9);
   EXPECT_EQ(full->getUnits(), "pts");
   EXPECT_EQ(full->getMinText(), "Off");
   EXPECT_EQ(full->getHelp(), "How many");

   // A string where the value belongs: both error lines, and no item.
   CapturedLog log;
   EXPECT_EQ(make<CounterMenuItem>("return CounterMenuItem('a', 'x')"), nullptr);
   EXPECT_TRUE(log.has("CounterMenuItem constructor expected numeric arg at position 2"));
   EXPECT_TRUE(log.has("Error constructing CounterMenuItem -- please see documentation"));
   // Compared word for word, brackets included, so a change to the usage text has to be made here
   // too.
   EXPECT_TRUE(log.has("Usage: CounterMenuItem(<display val (str)> [step (i)] [min val (i)] [max val (i)] "
                       "[units (str)] [min msg (str)] [help (str)] <value (int))"));
   // With no arguments the complaint is about position 1: checking starts with the label.
   EXPECT_EQ(make<CounterMenuItem>("return CounterMenuItem()"), nullptr);
   EXPECT_TRUE(log.has("CounterMenuItem constructor expected string arg at position 1"));
}

TEST_F(ScriptItems, TextEntriesFromScripts)
{
   // The limit of 4 does not shorten the initial text, which keeps 256 of its 300 characters; it
   // applies to typing.
   TextEntryMenuItem *item =
      make<TextEntryMenuItem>("return TextEntryMenuItem('NAME:', string.rep('x', 300), '<none>', 4, 'Your name')");
   ASSERT_NE(item, nullptr) << error;
   EXPECT_EQ(item->getValue().size(), 256u) << "the initial text is cut to 256";
   EXPECT_EQ(item->getEmptyText(), "<none>");
   EXPECT_EQ(item->getHelp(), "Your name");
   // Emptied first, since text already past the limit would leave no room to type.
   item->setValue("");
   for(char c : std::string("abcdef"))
      item->handleKey(KeyA, c);
   EXPECT_EQ(item->getValue(), "abcd") << "typing stops at the limit";

   TextEntryMenuItem *defaults = make<TextEntryMenuItem>("return TextEntryMenuItem('NAME:')");
   ASSERT_NE(defaults, nullptr) << error;
   EXPECT_EQ(defaults->getLineEditor().getLengthLimit(), 32u);
   EXPECT_TRUE(defaults->advancesOnEnter());
}

TEST_F(ScriptItems, AnItemTheGameTookOutlivesItsScriptValue)
{
   // The RefPtr adds the game's own reference beside the script's.
   RefPtr<MenuItem> kept = make<CounterMenuItem>("return CounterMenuItem('KEPT:', 3)");
   ASSERT_TRUE(kept);
   make<CounterMenuItem>("return CounterMenuItem('DROPPED:', 3)");
   lua_settop(L, 0);
   // A full collection with nothing on the stack, so Lua lets go of both items; KEPT lives on
   // through the RefPtr.
   lua_gc(L, LUA_GCCOLLECT, 0);
   lua_close(L);
   // TearDown closes L, so it needs a valid state again. No classes are registered, as no script
   // runs in this one.
   L = luaL_newstate();
   EXPECT_EQ(kept->getDisplayText(), "KEPT:");
   // One reference is left, the RefPtr's: Lua gave up its own exactly once.
   EXPECT_EQ(kept->getRefCount(), 1);
}
