/*
 * Implements the rows of a menu: plain actions, messages, option toggles, numeric and time
 * counters, text fields, and player and team rows. A row turns a key into a change of its own
 * state, and returns false for a key it does not use so that the caller can tell. Drawing and
 * width measuring build the same text, which keeps them in agreement. Callbacks are copied before
 * they run. The toggle, yes/no, counter and text rows can also be constructed from Lua, where
 * their arguments are read by stack position and option indices count from 1.
 */
#include "client/screen/MenuItem.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/screen/MenuUserInterface.h"
#include "client/screen/UserInterface.h"
#include "core/Team.h"
#include "net/Log.h"
#include "script/LuaException.h"

#include "script/lua/lua.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

namespace {

const char *const ToggleEditHint = "Use [<-] and [->] keys or mouse wheel to change value.";
const char *const CounterEditHint =
   "Use [<-] and [->] keys or mouse wheel to change value. Hold [Shift] for bigger change.";

// 99 minutes, which the display shows as "99:00".
constexpr S32 MaxTimeCounterSeconds = 5940;

// Shift together with another modifier does not count, so such a key press makes a small step.
bool exactlyShiftHeld()
{
   return isOnlyModifierDown(KeyShift);
}

// Handles A to Z without consulting the locale; other characters come back unchanged.
char lowerAscii(char c)
{
   return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

// ---- MenuItem ----------------------------------------------------------------------------------

MenuItem::MenuItem(const std::string &displayText, MenuItemCallback callback, const std::string &help,
                   InputCode key1, InputCode key2)
   : MenuItem(-1, displayText, std::move(callback), help, key1, key2)
{
}

// The index is the number the callback receives when the row is chosen. The constructor without an
// index passes -1 here.
MenuItem::MenuItem(S32 index, const std::string &displayText, MenuItemCallback callback, const std::string &help,
                   InputCode key1, InputCode key2)
   : mIndex(index), mDisplayText(displayText), mHelp(help), mCallback(std::move(callback)), mKey1(key1), mKey2(key2)
{
}

MenuItem::~MenuItem() = default;

// Puts the shared fields back to their defaults, including the owning menu, the callback and the
// shortcut keys. Derived versions call their parent's first and then set their own fields, since
// this one turns off advancing on Enter.
void MenuItem::initialize()
{
   mIndex = -1;
   mSize = 1;
   mMenu = nullptr;
   mDisplayText.clear();
   mHelp.clear();
   mSelectedColor = Colors::yellow;
   mUnselectedColor = Colors::white;
   mAdvancesOnEnter = false;
   mCallback = nullptr;
   mPromptSuffix = " >";
   mKey1 = KeyUnknown;
   mKey2 = KeyUnknown;
}

ClientGame *MenuItem::getGame() const
{
   // Null until a menu owns the row, so a callback run before then receives a null game.
   return mMenu ? mMenu->getGame() : nullptr;
}

void MenuItem::runCallback(U32 value)
{
   if(mCallback) {
      // A copy: a callback may rebuild the menu, and with it release this item.
      MenuItemCallback callback = mCallback;
      // No member is used after this call, because the item may no longer exist. Callers must keep
      // to the same rule.
      callback(getGame(), value);
   }
}

void MenuItem::render(S32 x, S32 y, S32 textSize, bool selected)
{
   setColor(getTextColor(selected));
   // The suffix is part of the centred string, so getWidth has to format it in the same way.
   UserInterface::drawCenteredStringf(x, y, textSize, "%s%s", mDisplayText.c_str(), mPromptSuffix.c_str());
}

void MenuItem::render(S32 y, S32 textSize, bool selected)
{
   render(gScreenInfo.getGameCanvasWidth() / 2, y, textSize, selected);
}

S32 MenuItem::getWidth(S32 textSize)
{
   return UserInterface::getStringWidthf(textSize, "%s%s", mDisplayText.c_str(), mPromptSuffix.c_str());
}

std::string MenuItem::getOutputValueText() const
{
   return std::to_string(getIntValue());
}

bool MenuItem::handleKey(InputCode code, char ascii)
{
   (void)ascii;
   // Left arrow, right click and the wheel are not taken, as a plain row has no value to step back
   // through.
   if(code != KeyRight && code != KeyEnter && code != KeySpace && code != MouseLeft)
      return false;
   UserInterface::playBoop();
   // An index of -1 reaches the callback as the largest U32 value, 4294967295.
   runCallback(U32(mIndex));
   return true;
}

void MenuItem::activateByShortcut()
{
   // Takes the path of a left click with no character, so a shortcut gives the same sound and
   // callback as the mouse.
   handleKey(MouseLeft, 0);
}

// ---- MessageMenuItem ---------------------------------------------------------------------------

MessageMenuItem::MessageMenuItem(const std::string &text, const Color &color) : MenuItem(text, nullptr, "")
{
   // Without the suffix the row reads as text rather than as something to open.
   mPromptSuffix.clear();
   mUnselectedColor = color;
}

// ---- ValueMenuItem -----------------------------------------------------------------------------

ValueMenuItem::ValueMenuItem(const std::string &displayText, MenuItemCallback callback, const std::string &help,
                             InputCode key1, InputCode key2)
   : MenuItem(displayText, std::move(callback), help, key1, key2)
{
}

void ValueMenuItem::initialize()
{
   MenuItem::initialize();
   mSelectedValueColor = Colors::cyan;
   mUnselectedValueColor = Colors::cyan;
}

Color ValueMenuItem::getValueColor(bool selected) const
{
   // Both colours start as cyan in initialize, so a value looks the same selected or not until one
   // of them is changed.
   return selected ? mSelectedValueColor : mUnselectedValueColor;
}

void ValueMenuItem::render(S32 x, S32 y, S32 textSize, bool selected)
{
   // The value is asked for on each draw, so a change shows without any notification.
   const std::string value = getValueForDisplayingInMenu();
   UserInterface::drawCenteredStringPair(x, y, textSize, getTextColor(selected), getValueColor(selected),
                                         mDisplayText.c_str(), value.c_str());
}

S32 ValueMenuItem::getWidth(S32 textSize)
{
   const std::string value = getValueForDisplayingInMenu();
   return UserInterface::getStringPairWidth(textSize, mDisplayText.c_str(), value.c_str());
}

// ---- ToggleMenuItem ----------------------------------------------------------------------------

const char *const ToggleMenuItem::luaClassName = "ToggleMenuItem";
// Just the terminating entry: the class adds no Lua methods of its own.
const LuaMethodEntry<ToggleMenuItem> ToggleMenuItem::luaMethods[] = {{nullptr, nullptr}};

ToggleMenuItem::ToggleMenuItem(const std::string &displayText, S32 currentIndex, bool wrap, MenuItemCallback callback,
                               const std::string &help, InputCode key1, InputCode key2,
                               const std::vector<std::string> &options)
   : ValueMenuItem(displayText, std::move(callback), help, key1, key2), mOptions(options), mWrap(wrap)
{
   // Brings the start index into the option list: with three options, 7 becomes 2 and -4 becomes
   // 0. An empty list gives 0, which the value getters then treat as out of range.
   if(currentIndex < 0)
      currentIndex = 0;
   else if(currentIndex >= S32(mOptions.size()))
      currentIndex = std::max(S32(mOptions.size()) - 1, 0);
   mIndex = currentIndex;
   mAdvancesOnEnter = true;
}

ToggleMenuItem::ToggleMenuItem(lua_State *L) : ValueMenuItem("", nullptr, "")
{
   const char *const name = "ToggleMenuItem constructor";
   mDisplayText = readString(L, 1, name);
   readStringList(L, 2, name, mOptions);
   S32 current = readIntOrDefault(L, 3, 1);
   // The upper bound is at least 1, because std::clamp needs a lower limit no greater than the
   // upper one even when the list is empty.
   current = std::clamp(current, 1, std::max(S32(mOptions.size()), 1));
   // Scripts count options from 1: a script's 2 selects mOptions[1].
   mIndex = current - 1;
   // The fourth argument may be the wrap flag or, as a string, the help text. The type is tested
   // without conversion, so a number is taken as neither.
   if(lua_type(L, 4) == LUA_TBOOLEAN)
      mWrap = lua_toboolean(L, 4) != 0;
   else if(lua_type(L, 4) == LUA_TSTRING) {
      mHelp = lua_tostring(L, 4);
      mWrap = false;
   }
   mAdvancesOnEnter = false;
}

std::string ToggleMenuItem::getEditHint() const
{
   return ToggleEditHint;
}

std::string ToggleMenuItem::getValue() const
{
   // An index outside the list gives an empty value here, while the menu display shows a visible
   // notice instead.
   return mIndex >= 0 && mIndex < S32(mOptions.size()) ? mOptions[mIndex] : "";
}

std::string ToggleMenuItem::getValueForDisplayingInMenu() const
{
   return mIndex >= 0 && mIndex < S32(mOptions.size()) ? mOptions[mIndex] : "INDEX OUT OF RANGE";
}

// Steps forward, steps back, or jumps to an option by its first letter. The named keys are tested
// before the character, so Space moves forward instead of searching for an option.
bool ToggleMenuItem::handleKey(InputCode code, char ascii)
{
   const S32 count = S32(mOptions.size());
   if(code == KeyRight || code == MouseLeft || code == MouseWheelDown || code == KeyEnter || code == KeySpace) {
      // On the last option without wrapping the index stays put, yet the key still counts as
      // handled and the callback runs with the same index.
      if(mIndex < count - 1)
         mIndex++;
      else if(mWrap)
         mIndex = 0;
   }
   else if(code == KeyLeft || code == MouseRight || code == MouseWheelUp) {
      if(mIndex > 0)
         mIndex--;
      else if(mWrap)
         mIndex = std::max(count - 1, 0);
   }
   else if(ascii != 0) {
      // The next option (after the current one, going round once) whose first letter was typed.
      S32 found = -1;
      // Starts after the current option so that repeated presses walk through those sharing a
      // letter. With three options and index 2 it tries 0, 1, then 2 itself. An empty list skips
      // the loop, and with it the division by zero.
      for(S32 step = 1; step <= count; step++) {
         const S32 i = (mIndex + step) % count;
         if(!mOptions[i].empty() && lowerAscii(mOptions[i][0]) == lowerAscii(ascii)) {
            found = i;
            break;
         }
      }
      // An unmatched letter changes nothing and runs no callback.
      if(found < 0)
         return false;
      mIndex = found;
   }
   else
      return false;

   // The index is passed by value and no member is read afterwards, since the callback may release
   // this item.
   runCallback(U32(mIndex));
   UserInterface::playBoop();
   return true;
}

S32 ToggleMenuItem::push(lua_State *L)
{
   LuaBinder<ToggleMenuItem>::push(L, this, false);
   // The number of results left for Lua: the one object just pushed.
   return 1;
}

// ---- YesNoMenuItem -----------------------------------------------------------------------------

const char *const YesNoMenuItem::luaClassName = "YesNoMenuItem";
const LuaMethodEntry<YesNoMenuItem> YesNoMenuItem::luaMethods[] = {{nullptr, nullptr}};

// The value is a truth flag, not an index to be checked: 0 selects "No" and anything from 1 up
// selects "Yes".
YesNoMenuItem::YesNoMenuItem(const std::string &displayText, U8 currentValue, const std::string &help,
                             InputCode key1, InputCode key2)
   : ToggleMenuItem(displayText, currentValue >= 1 ? 1 : 0, true, nullptr, help, key1, key2, {"No", "Yes"})
{
}

YesNoMenuItem::YesNoMenuItem(lua_State *L) : ToggleMenuItem("", 0, true, nullptr, "", KeyUnknown, KeyUnknown, {})
{
   const char *const name = "YesNoMenuItem constructor";
   logStack(L);
   mDisplayText = readString(L, 1, name);
   mOptions = {"No", "Yes"};
   // Scripts give 1 for "No" and 2 for "Yes"; a missing argument means "No", and 5 is brought down
   // to 2.
   mIndex = std::clamp(readIntOrDefault(L, 2, 1), 1, 2) - 1;
   mHelp = readStringOrEmpty(L, 3);
   mWrap = true;
   mAdvancesOnEnter = true;
}

void YesNoMenuItem::initialize()
{
   // The parent's reset comes first, because it would otherwise undo the flag set below.
   ToggleMenuItem::initialize();
   mOptions.push_back("No");
   mOptions.push_back("Yes");
   mAdvancesOnEnter = true;
}

S32 YesNoMenuItem::push(lua_State *L)
{
   LuaBinder<YesNoMenuItem>::push(L, this, false);
   return 1;
}

// ---- CounterMenuItem ---------------------------------------------------------------------------

const char *const CounterMenuItem::luaClassName = "CounterMenuItem";
const LuaMethodEntry<CounterMenuItem> CounterMenuItem::luaMethods[] = {{nullptr, nullptr}};

CounterMenuItem::CounterMenuItem(const std::string &displayText, S32 value, S32 step, S32 minValue, S32 maxValue,
                                 const std::string &units, const std::string &minText, const std::string &help)
   : ValueMenuItem(displayText, nullptr, help), mValue(value), mStep(step), mMinValue(minValue),
     mMaxValue(maxValue), mUnits(units), mMinText(minText)
{
   // The limits are set by the initialiser list, so the starting value can be clamped at once.
   clampValue();
   mAdvancesOnEnter = true;
}

CounterMenuItem::CounterMenuItem(lua_State *L) : ValueMenuItem("", nullptr, "")
{
   const char *const name = "CounterMenuItem constructor";
   // A failed read logs the usage text and is thrown on, so the script's call still fails and no
   // half-read counter is produced.
   try {
      mDisplayText = readString(L, 1, name);
      // The fraction is cut off toward zero: 7.9 becomes 7.
      mValue = S32(readNumber(L, 2, name));
      mStep = readIntOrDefault(L, 3, 1);
      mMinValue = readIntOrDefault(L, 4, 0);
      mMaxValue = readIntOrDefault(L, 5, 100);
      mUnits = readStringOrEmpty(L, 6);
      mMinText = readStringOrEmpty(L, 7);
      mHelp = readStringOrEmpty(L, 8);
   } catch(const LuaException &) {
      logMessage(LogError, "Error constructing CounterMenuItem -- please see documentation");
      logMessage(LuaScriptError, "Usage: CounterMenuItem(<display val (str)> [step (i)] [min val (i)] [max val (i)] "
                                 "[units (str)] [min msg (str)] [help (str)] <value (int))");
      throw;
   }
   clampValue();
   mAdvancesOnEnter = true;
}

void CounterMenuItem::initialize()
{
   ValueMenuItem::initialize();
   mAdvancesOnEnter = true;
}

// Applies the maximum first and the minimum last, so the minimum wins: value 5 with minimum 10 and
// maximum 3 ends at 10. std::clamp would not do, as it requires the limits in order.
void CounterMenuItem::clampValue()
{
   // Limits given the wrong way round (a script's) keep the value at the minimum.
   mValue = std::max(std::min(mValue, mMaxValue), mMinValue);
}

std::string CounterMenuItem::getEditHint() const
{
   return CounterEditHint;
}

std::string CounterMenuItem::getMenuValueText() const
{
   return std::to_string(mValue);
}

std::string CounterMenuItem::getOutputValueText() const
{
   return std::to_string(mValue);
}

std::string CounterMenuItem::getValue() const
{
   return std::to_string(mValue);
}

void CounterMenuItem::setValue(const std::string &value)
{
   // Text that doesn't start with a number reads as 0, which is then brought within the limits.
   setIntValue(std::atoi(value.c_str()));
}

void CounterMenuItem::setIntValue(S32 value)
{
   mValue = value;
   clampValue();
}

std::string CounterMenuItem::getValueForDisplayingInMenu() const
{
   // At the minimum a given text replaces both number and units, as with a time limit that reads
   // as a word instead of 0.
   if(mValue == mMinValue && !mMinText.empty())
      return mMinText;
   return getMenuValueText() + " " + getUnitsText();
}

void CounterMenuItem::increment(S32 steps)
{
   // Overshoot is cut at the limit, so the value can leave the step grid: 98 with step 5 and
   // maximum 100 becomes 100, and one step down from there gives 95.
   mValue += mStep * steps;
   clampValue();
}

void CounterMenuItem::decrement(S32 steps)
{
   mValue -= mStep * steps;
   clampValue();
}

// Arrows, mouse buttons and the wheel change the value; Enter and Space are left to the caller.
// Wheel down lowers the number here, whereas in a toggle it moves to the next option. No callback
// runs, so the value has to be read from the item.
bool CounterMenuItem::handleKey(InputCode code, char ascii)
{
   (void)ascii;
   const bool down = code == KeyLeft || code == MouseRight || code == MouseWheelDown;
   const bool up = code == KeyRight || code == MouseLeft || code == MouseWheelUp;
   if(!down && !up)
      return false;
   const bool big = exactlyShiftHeld();
   const S32 steps = big ? getBigIncrement() : 1;
   if(up)
      increment(steps);
   else
      decrement(steps);
   if(big) {
      // Snapping follows the big step, and the second clamp is needed because a snapped value may
      // lie outside the limits.
      snap();
      clampValue();
   }
   return true;
}

S32 CounterMenuItem::push(lua_State *L)
{
   LuaBinder<CounterMenuItem>::push(L, this, false);
   return 1;
}

// ---- time counters -----------------------------------------------------------------------------

TimeCounterMenuItem::TimeCounterMenuItem(const std::string &displayText, S32 seconds, const std::string &zeroText,
                                         const std::string &help, S32 step)
   : CounterMenuItem(displayText, seconds, step, 0, MaxTimeCounterSeconds, "", zeroText, help)
{
}

std::string TimeCounterMenuItem::getMenuValueText() const
{
   // Below a minute the bare seconds are shown: 45 gives "45", while 65 gives "1:05" with the
   // seconds padded to two digits.
   if(mValue < 60)
      return std::to_string(mValue);
   char text[32];
   std::snprintf(text, sizeof(text), "%d:%02d", mValue / 60, mValue % 60);
   return text;
}

// Writes minutes as a decimal with trailing zeros removed: 90 seconds give "1.500" and then "1.5",
// and 100 seconds give "1.667".
std::string TimeCounterMenuItem::getOutputValueText() const
{
   char text[32];
   std::snprintf(text, sizeof(text), "%.3f", F64(mValue) / 60);
   std::string minutes = text;
   if(minutes.find('.') != std::string::npos) {
      // The loop stops at the point, which protects the zeros of whole numbers: "10.000" becomes
      // "10." and then "10".
      while(!minutes.empty() && minutes.back() == '0')
         minutes.pop_back();
      if(!minutes.empty() && minutes.back() == '.')
         minutes.pop_back();
   }
   return minutes;
}

void TimeCounterMenuItem::setValue(const std::string &value)
{
   // Reads minutes and rounds to the nearest 5 seconds, which also absorbs the three-decimal
   // rounding of the output text: "1.667" is 100.02 seconds, plus 2.5 and times 0.2 is about 20.5,
   // cut to 20, giving 100.
   mValue = 5 * S32((std::atof(value.c_str()) * 60 + 2.5) * 0.2);
}

void TimeCounterMenuItem::setIntValue(S32 value)
{
   // Keeps the exact second within the limits, without the rounding to 5 that text input gets.
   mValue = std::clamp(value, 0, MaxTimeCounterSeconds);
}

TimeCounterMenuItemSeconds::TimeCounterMenuItemSeconds(const std::string &displayText, S32 seconds,
                                                       const std::string &zeroText, const std::string &help, S32 step)
   : TimeCounterMenuItem(displayText, seconds, zeroText, help, step)
{
}

void TimeCounterMenuItemSeconds::setValue(const std::string &value)
{
   // The text is in whole seconds here, so "90" means 90 seconds and not 90 minutes.
   mValue = std::atoi(value.c_str());
}

// ---- TextEntryMenuItem -------------------------------------------------------------------------

const char *const TextEntryMenuItem::luaClassName = "TextEntryMenuItem";
const LuaMethodEntry<TextEntryMenuItem> TextEntryMenuItem::luaMethods[] = {{nullptr, nullptr}};

TextEntryMenuItem::TextEntryMenuItem(const std::string &displayText, const std::string &initialText,
                                     const std::string &emptyText, const std::string &help, U32 lengthLimit,
                                     InputCode key1, InputCode key2)
   : ValueMenuItem(displayText, nullptr, help, key1, key2), mLineEditor(lengthLimit, initialText),
     mEmptyText(emptyText)
{
   mAdvancesOnEnter = true;
}

TextEntryMenuItem::TextEntryMenuItem(lua_State *L) : ValueMenuItem("", nullptr, "")
{
   const char *const name = "TextEntryMenuItem constructor";
   mDisplayText = readString(L, 1, name);
   const std::string initial = readStringOrEmpty(L, 2).substr(0, 256);
   mEmptyText = readStringOrEmpty(L, 3);
   const S32 limit = readIntOrDefault(L, 4, 32);
   mHelp = readStringOrEmpty(L, 5);
   // A negative limit becomes 0; converted to unsigned directly it would be enormous. Assigning a
   // whole new editor also leaves its filter and masking at their defaults.
   mLineEditor = LineEditor(U32(std::max(limit, 0)), initial);
   mAdvancesOnEnter = true;
}

void TextEntryMenuItem::initialize()
{
   ValueMenuItem::initialize();
   mTextEditedCallback = nullptr;
   mAdvancesOnEnter = true;
}

std::string TextEntryMenuItem::getValueForDisplayingInMenu() const
{
   // The placeholder is shown as it is, even for a masked field, since the asterisks come from the
   // editor's own text.
   return mLineEditor.empty() ? mEmptyText : mLineEditor.getDisplayString();
}

void TextEntryMenuItem::render(S32 x, S32 y, S32 textSize, bool selected)
{
   const std::string value = getValueForDisplayingInMenu();
   // Grey marks the placeholder, whether or not the row is selected.
   const Color valueColor = mLineEditor.empty() ? Colors::gray40 : (selected ? Colors::red : Colors::cyan);
   const S32 valueX = UserInterface::drawCenteredStringPair(x, y, textSize, getTextColor(selected), valueColor,
                                                            mDisplayText.c_str(), value.c_str());
   if(selected) {
      setColor(Colors::red);
      // The cursor is placed by the editor's text, not the placeholder, so in an empty field it
      // stands at the start of the value.
      mLineEditor.drawCursor(valueX, y, textSize);
   }
}

S32 TextEntryMenuItem::getWidth(S32 textSize)
{
   const std::string value = getValueForDisplayingInMenu();
   return UserInterface::getStringPairWidth(textSize, mDisplayText.c_str(), value.c_str());
}

std::string TextEntryMenuItem::getOutputValueText() const
{
   // Gives the real text even when the display is masked, and the placeholder when nothing has
   // been typed.
   return mLineEditor.empty() ? mEmptyText : mLineEditor.getString();
}

bool TextEntryMenuItem::handleKey(InputCode code, char ascii)
{
   // Both keys remove the last character, as there is no cursor position inside the text. They are
   // tested before the character so that neither can be typed into it.
   if(code == KeyDelete || code == KeyBackspace)
      mLineEditor.backspace();
   else if(ascii != 0)
      mLineEditor.addChar(ascii);
   else
      return false;
   if(mTextEditedCallback) {
      // The copy keeps the function alive while it runs, even if it replaces the item's callback.
      TextEditedCallback callback = mTextEditedCallback;
      callback(mLineEditor.getString());
   }
   return true;
}

S32 TextEntryMenuItem::push(lua_State *L)
{
   LuaBinder<TextEntryMenuItem>::push(L, this, false);
   return 1;
}

// ---- player and team rows ----------------------------------------------------------------------

PlayerMenuItem::PlayerMenuItem(S32 index, const std::string &name, MenuItemCallback callback, InputCode key, S32 type,
                               const Color &color)
   : MenuItem(index, name, std::move(callback), "", key, KeyUnknown), mPlayerType(type)
{
   // The selected colour keeps its default, so the highlighted row stands out from the player's
   // own colour.
   mUnselectedColor = color;
}

std::string PlayerMenuItem::getText() const
{
   // The tag is added on each request and mDisplayText keeps the bare name; a type without a case
   // gets no tag.
   switch(mPlayerType) {
      case Player: return "[Player] " + mDisplayText;
      case Admin: return "[Admin] " + mDisplayText;
      case Robot: return "[Robot] " + mDisplayText;
      default: return mDisplayText;
   }
}

void PlayerMenuItem::render(S32 x, S32 y, S32 textSize, bool selected)
{
   setColor(getTextColor(selected));
   UserInterface::drawCenteredString(x, y, textSize, getText().c_str());
}

S32 PlayerMenuItem::getWidth(S32 textSize)
{
   return UserInterface::getStringWidth(textSize, getText().c_str());
}

// A null team is allowed: the row then has an empty name, the default colours, and zeros for
// players and score.
TeamMenuItem::TeamMenuItem(MenuItemCallback callback, const Team *team, S32 index, InputCode key, bool isCurrent)
   : MenuItem(index, team ? team->getName().getString() : "", std::move(callback), "", key, KeyUnknown),
     mTeam(team), mIsCurrent(isCurrent)
{
   if(team) {
      // Both states use the team's colour, so selecting the row does not change its text colour.
      mSelectedColor = team->getColor();
      mUnselectedColor = team->getColor();
   }
}

std::string TeamMenuItem::getText() const
{
   char text[512];
   // Player count and score are read on each call, so the row follows the game; the name was
   // copied at construction. A current team with 3 players and score 12 reads "-> Blue [3 /12]".
   // Text beyond the buffer is cut off.
   std::snprintf(text, sizeof(text), "%s%s [%d /%d]", mIsCurrent ? "-> " : "", mDisplayText.c_str(),
                 mTeam ? mTeam->getPlayerCount() : 0, mTeam ? mTeam->getScore() : 0);
   return text;
}

void TeamMenuItem::render(S32 x, S32 y, S32 textSize, bool selected)
{
   setColor(getTextColor(selected));
   UserInterface::drawCenteredString(x, y, textSize, getText().c_str());
}

S32 TeamMenuItem::getWidth(S32 textSize)
{
   // Measures the text as it is now, so the width can change when a score gains a digit.
   return UserInterface::getStringWidth(textSize, getText().c_str());
}

// ---- scripts -----------------------------------------------------------------------------------

void registerMenuItemClasses(lua_State *L)
{
   // These four classes have a constructor taking the Lua state. They must be registered in a
   // state before its scripts can create them.
   LuaBinder<ToggleMenuItem>::registerClass(L);
   LuaBinder<YesNoMenuItem>::registerClass(L);
   LuaBinder<CounterMenuItem>::registerClass(L);
   LuaBinder<TextEntryMenuItem>::registerClass(L);
}

}  // namespace Orv
