// The rows of a menu. Each item draws one row, answers the keys sent to it while it is selected,
// and, for value items, holds a value its owner reads back (the options, host and game-parameter
// menus, the editor's attribute menus, and the menus that editor plug-in scripts build).
//
// Items are shared by reference count: the menu holds one share of each, and an item a script
// made is also held by its script value, so it lives as long as either needs it. Four kinds can be
// made by scripts (ToggleMenuItem, YesNoMenuItem, CounterMenuItem, TextEntryMenuItem): register
// them in an interpreter with registerMenuItemClasses.
//
//   MenuItem                  plain row with a prompt suffix " >"; Right, Enter, Space or a click
//                             runs its callback
//   MessageMenuItem           a plain row without the suffix, in its own colour
//   ValueMenuItem             display text and value text side by side (value colours cyan)
//     ToggleMenuItem          one of a list of options; YesNoMenuItem over "No" and "Yes"
//     CounterMenuItem         a number within limits; TimeCounterMenuItem (minutes:seconds),
//                             TimeCounterMenuItemSeconds (whole seconds)
//     TextEntryMenuItem       typed text through a LineEditor
//   PlayerMenuItem, TeamMenuItem   the player and team menus' rows
#pragma once

#include "client/screen/LineEditor.h"
#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/InputCode.h"
#include "net/Object.h"
#include "script/LuaBinder.h"
#include "script/LuaObject.h"

#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace Orv {

class ClientGame;
class MenuUserInterface;
class Team;

/// What getKind answers.
enum class MenuItemKind {
   Plain = 0,  ///< MenuItem, MessageMenuItem, ValueMenuItem
   Toggle = 1,  ///< ToggleMenuItem, YesNoMenuItem
   Counter = 2,
   TimeCounter = 3,  ///< both time counters
   TextEntry = 4,
   Player = 5,
   Team = 6,
};

/// Run when an item is chosen or its value changes: the client game of the item's menu (null in
/// a menu without one) and the item's index or its new value.
using MenuItemCallback = std::function<void(ClientGame *game, U32 value)>;

class MenuItem : public LuaObject, public Wexor::RefPtrData {
public:
   MenuItem(const std::string &displayText, MenuItemCallback callback, const std::string &help,
            InputCode key1 = KeyUnknown, InputCode key2 = KeyUnknown);
   MenuItem(S32 index, const std::string &displayText, MenuItemCallback callback, const std::string &help,
            InputCode key1 = KeyUnknown, InputCode key2 = KeyUnknown);
   ~MenuItem() override;

   /// Every field of a plain item back to its default.
   virtual void initialize();
   virtual MenuItemKind getKind() const { return MenuItemKind::Plain; }
   /// The row centred on x with its top at y.
   virtual void render(S32 x, S32 y, S32 textSize, bool selected);
   /// The row centred on the canvas.
   void render(S32 y, S32 textSize, bool selected);
   /// The width of what render draws.
   virtual S32 getWidth(S32 textSize);
   virtual std::string getUnits() const { return ""; }
   virtual void setMasked(bool masked) { (void)masked; }
   virtual void setAdvancesOnEnter(bool advances) { mAdvancesOnEnter = advances; }
   virtual std::string getEditHint() const { return ""; }
   virtual std::string getMenuValueText() const { return ""; }
   virtual S32 getIntValue() const { return 0; }
   virtual std::string getOutputValueText() const;
   virtual std::string getValue() const { return mDisplayText; }
   virtual void setValue(const std::string &value) { (void)value; }
   virtual void setIntValue(S32 value) { (void)value; }
   /// True when the item used the key.
   virtual bool handleKey(InputCode code, char ascii);
   virtual void setCharFilter(LineEditorFilter filter) { (void)filter; }
   /// Plain items: a click (the callback); the other kinds do nothing.
   virtual void activateByShortcut();
   virtual bool advancesOnEnter() const { return mAdvancesOnEnter; }
   virtual void setSelectedValueColor(const Color &color) { (void)color; }
   virtual void setUnselectedValueColor(const Color &color) { (void)color; }

   // ---- fields --------------------------------------------------------------------------------
   S32 getIndex() const { return mIndex; }
   void setIndex(S32 index) { mIndex = index; }
   /// 1 normal text; any other value small text.
   S32 getSize() const { return mSize; }
   void setSize(S32 size) { mSize = size; }
   MenuUserInterface *getMenu() const { return mMenu; }
   void setMenu(MenuUserInterface *menu) { mMenu = menu; }
   const std::string &getDisplayText() const { return mDisplayText; }
   void setDisplayText(const std::string &text) { mDisplayText = text; }
   const std::string &getHelp() const { return mHelp; }
   void setHelp(const std::string &help) { mHelp = help; }
   const Color &getSelectedColor() const { return mSelectedColor; }
   const Color &getUnselectedColor() const { return mUnselectedColor; }
   void setSelectedColor(const Color &color) { mSelectedColor = color; }
   void setUnselectedColor(const Color &color) { mUnselectedColor = color; }
   const std::string &getPromptSuffix() const { return mPromptSuffix; }
   void setPromptSuffix(const std::string &suffix) { mPromptSuffix = suffix; }
   InputCode getShortcutKey1() const { return mKey1; }
   InputCode getShortcutKey2() const { return mKey2; }
   void setShortcutKeys(InputCode key1, InputCode key2)
   {
      mKey1 = key1;
      mKey2 = key2;
   }
   void setCallback(MenuItemCallback callback) { mCallback = std::move(callback); }
   bool hasCallback() const { return bool(mCallback); }

protected:
   /// The callback with the menu's client game, when there is one.
   void runCallback(U32 value);
   /// The client game of the item's menu, or null.
   ClientGame *getGame() const;
   /// The colour of the row's text.
   const Color &getTextColor(bool selected) const { return selected ? mSelectedColor : mUnselectedColor; }

   S32 mIndex = -1;
   S32 mSize = 1;
   MenuUserInterface *mMenu = nullptr;
   std::string mDisplayText;
   std::string mHelp;
   Color mSelectedColor = Colors::yellow;
   Color mUnselectedColor = Colors::white;
   bool mAdvancesOnEnter = false;
   MenuItemCallback mCallback;
   std::string mPromptSuffix = " >";
   InputCode mKey1 = KeyUnknown;
   InputCode mKey2 = KeyUnknown;
};

class MessageMenuItem : public MenuItem {
public:
   MessageMenuItem(const std::string &text, const Color &color);
};

class ValueMenuItem : public MenuItem {
public:
   ValueMenuItem(const std::string &displayText, MenuItemCallback callback, const std::string &help,
                 InputCode key1 = KeyUnknown, InputCode key2 = KeyUnknown);

   using MenuItem::render;
   void initialize() override;
   /// The display text and the value text as a centred pair.
   void render(S32 x, S32 y, S32 textSize, bool selected) override;
   S32 getWidth(S32 textSize) override;
   void setSelectedValueColor(const Color &color) override { mSelectedValueColor = color; }
   void setUnselectedValueColor(const Color &color) override { mUnselectedValueColor = color; }

   /// What the pair shows on the right.
   virtual std::string getValueForDisplayingInMenu() const { return ""; }

protected:
   virtual Color getValueColor(bool selected) const;

   Color mSelectedValueColor = Colors::cyan;
   Color mUnselectedValueColor = Colors::cyan;
};

class ToggleMenuItem : public ValueMenuItem {
public:
   /// A negative index gives the first option, one past the list the last. Advances on Enter.
   ToggleMenuItem(const std::string &displayText, S32 currentIndex, bool wrap, MenuItemCallback callback,
                  const std::string &help, InputCode key1, InputCode key2, const std::vector<std::string> &options);
   /// Script form: display text, table of options, current option from 1, then the wrap flag
   /// (a boolean) or the help text (a string; no wrapping then). Does not advance on Enter.
   explicit ToggleMenuItem(lua_State *L);

   MenuItemKind getKind() const override { return MenuItemKind::Toggle; }
   std::string getEditHint() const override;
   std::string getValue() const override;
   bool handleKey(InputCode code, char ascii) override;
   void activateByShortcut() override {}

   S32 getValueIndex() const { return mIndex; }
   void setValueIndex(S32 index) { mIndex = index; }
   virtual S32 push(lua_State *L);

   const std::vector<std::string> &getOptions() const { return mOptions; }
   void setOptions(const std::vector<std::string> &options) { mOptions = options; }
   bool wraps() const { return mWrap; }

   static const char *const luaClassName;
   static const LuaMethodEntry<ToggleMenuItem> luaMethods[];

   std::string getValueForDisplayingInMenu() const override;

protected:
   std::vector<std::string> mOptions;
   bool mWrap = false;
};

class YesNoMenuItem : public ToggleMenuItem {
public:
   /// Values of 2 and more give Yes. Wraps; no callback (the owner reads the value back).
   YesNoMenuItem(const std::string &displayText, U8 currentValue, const std::string &help,
                 InputCode key1 = KeyUnknown, InputCode key2 = KeyUnknown);
   /// Script form: display text, value from 1 (1 No, 2 Yes), help text.
   explicit YesNoMenuItem(lua_State *L);

   void initialize() override;
   S32 getIntValue() const override { return mIndex; }
   std::string getOutputValueText() const override { return mIndex ? "yes" : "no"; }
   void setValue(const std::string &value) override { mIndex = value == "yes" ? 1 : 0; }
   void setIntValue(S32 value) override { mIndex = value != 0 ? 1 : 0; }
   S32 push(lua_State *L) override;

   static const char *const luaClassName;
   static const LuaMethodEntry<YesNoMenuItem> luaMethods[];
};

class CounterMenuItem : public ValueMenuItem {
public:
   /// No callback, no shortcut keys, advances on Enter; the value is clamped.
   CounterMenuItem(const std::string &displayText, S32 value, S32 step, S32 minValue, S32 maxValue,
                   const std::string &units, const std::string &minText, const std::string &help);
   /// Script form: display text, value, step (1), minimum (0), maximum (100), units, minimum text,
   /// help text.
   explicit CounterMenuItem(lua_State *L);

   void initialize() override;
   MenuItemKind getKind() const override { return MenuItemKind::Counter; }
   std::string getUnits() const override { return mUnits; }
   std::string getEditHint() const override;
   std::string getMenuValueText() const override;
   S32 getIntValue() const override { return mValue; }
   std::string getOutputValueText() const override;
   std::string getValue() const override;
   void setValue(const std::string &value) override;
   void setIntValue(S32 value) override;
   bool handleKey(InputCode code, char ascii) override;
   void activateByShortcut() override {}

   virtual void increment(S32 steps);
   virtual void decrement(S32 steps);
   virtual S32 getBigIncrement() const { return 10; }
   virtual std::string getUnitsText() const { return mUnits; }
   virtual void snap() {}
   virtual S32 push(lua_State *L);

   S32 getStep() const { return mStep; }
   S32 getMinValue() const { return mMinValue; }
   S32 getMaxValue() const { return mMaxValue; }
   const std::string &getMinText() const { return mMinText; }

   static const char *const luaClassName;
   static const LuaMethodEntry<CounterMenuItem> luaMethods[];

   std::string getValueForDisplayingInMenu() const override;

protected:
   void clampValue();

   S32 mValue = 0;
   S32 mStep = 1;
   S32 mMinValue = 0;
   S32 mMaxValue = 100;
   std::string mUnits;
   std::string mMinText;
};

/// A counter of seconds from 0 to 5940 (99 minutes), shown as m:ss from a minute up; its value as
/// text is in minutes.
class TimeCounterMenuItem : public CounterMenuItem {
public:
   TimeCounterMenuItem(const std::string &displayText, S32 seconds, const std::string &zeroText,
                       const std::string &help, S32 step = 5);

   MenuItemKind getKind() const override { return MenuItemKind::TimeCounter; }
   std::string getMenuValueText() const override;
   std::string getOutputValueText() const override;
   std::string getValue() const override { return std::to_string(mValue); }
   /// Minutes: the nearest multiple of 5 seconds, not clamped.
   void setValue(const std::string &value) override;
   /// Clamped to 0..5940.
   void setIntValue(S32 value) override;
   S32 getBigIncrement() const override { return 12; }
   std::string getUnitsText() const override { return mValue >= 60 ? "mins" : "secs"; }
};

/// The same counter whose values are whole seconds; a big step snaps down to a multiple of 5.
class TimeCounterMenuItemSeconds : public TimeCounterMenuItem {
public:
   TimeCounterMenuItemSeconds(const std::string &displayText, S32 seconds, const std::string &zeroText,
                              const std::string &help, S32 step = 1);

   std::string getOutputValueText() const override { return std::to_string(mValue); }
   /// Whole seconds, not clamped.
   void setValue(const std::string &value) override;
   S32 getBigIncrement() const override { return 5; }
   void snap() override { mValue = mValue / 5 * 5; }
};

class TextEntryMenuItem : public ValueMenuItem {
public:
   using TextEditedCallback = std::function<void(const std::string &text)>;

   /// Owns a LineEditor with the limit; advances on Enter.
   TextEntryMenuItem(const std::string &displayText, const std::string &initialText, const std::string &emptyText,
                     const std::string &help, U32 lengthLimit, InputCode key1 = KeyUnknown,
                     InputCode key2 = KeyUnknown);
   /// Script form: display text, initial text (cut to 256 characters), empty text, length limit
   /// for typing (32), help text.
   explicit TextEntryMenuItem(lua_State *L);

   using ValueMenuItem::render;
   void initialize() override;
   MenuItemKind getKind() const override { return MenuItemKind::TextEntry; }
   /// The editor's text (asterisks when masked), or the empty text in grey while there is none;
   /// red when selected, with the cursor.
   void render(S32 x, S32 y, S32 textSize, bool selected) override;
   S32 getWidth(S32 textSize) override;
   void setMasked(bool masked) override { mLineEditor.setMasked(masked); }
   std::string getOutputValueText() const override;
   std::string getValue() const override { return mLineEditor.getString(); }
   /// Cut to the editor's limit.
   void setValue(const std::string &value) override { mLineEditor.setString(value); }
   /// Del and Backspace remove the last character, any other key with a character goes to the
   /// editor; the text-edited callback hears of both. Keys without a character are not taken.
   bool handleKey(InputCode code, char ascii) override;
   void setCharFilter(LineEditorFilter filter) override { mLineEditor.setFilter(filter); }
   void activateByShortcut() override {}

   void setTextEditedCallback(TextEditedCallback callback) { mTextEditedCallback = std::move(callback); }
   virtual S32 push(lua_State *L);

   LineEditor &getLineEditor() { return mLineEditor; }
   const std::string &getEmptyText() const { return mEmptyText; }

   static const char *const luaClassName;
   static const LuaMethodEntry<TextEntryMenuItem> luaMethods[];

   std::string getValueForDisplayingInMenu() const override;

private:
   LineEditor mLineEditor;
   std::string mEmptyText;
   TextEditedCallback mTextEditedCallback;
};

/// A player of the player menu: "[Player] ", "[Admin] " or "[Robot] " before the name.
class PlayerMenuItem : public MenuItem {
public:
   enum PlayerType { Player = 0, Admin = 1, Robot = 2 };

   PlayerMenuItem(S32 index, const std::string &name, MenuItemCallback callback, InputCode key, S32 type,
                  const Color &color);

   using MenuItem::render;
   MenuItemKind getKind() const override { return MenuItemKind::Player; }
   void render(S32 x, S32 y, S32 textSize, bool selected) override;
   S32 getWidth(S32 textSize) override;
   S32 getPlayerType() const { return mPlayerType; }

private:
   std::string getText() const;
   S32 mPlayerType;
};

/// A team of the team menu: "-> " for the current team, its name, players and score, in its
/// colour.
class TeamMenuItem : public MenuItem {
public:
   TeamMenuItem(MenuItemCallback callback, const Team *team, S32 index, InputCode key, bool isCurrent);

   using MenuItem::render;
   MenuItemKind getKind() const override { return MenuItemKind::Team; }
   void render(S32 x, S32 y, S32 textSize, bool selected) override;
   S32 getWidth(S32 textSize) override;

private:
   std::string getText() const;
   const Team *mTeam;
   bool mIsCurrent;
};

/// Makes the four script item classes known to the interpreter.
void registerMenuItemClasses(lua_State *L);

}  // namespace Orv
