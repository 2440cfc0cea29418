// The key definition menu (from the options): the bindable actions of the current input mode in
// two columns with the key or button bound to each, red where one key serves two listed actions.
// Enter starts defining the selected row, the next key or button pressed becomes its binding
// (F1 - F12 and Ctrl are refused, Esc cancels), and leaving with Esc writes the settings file.
#pragma once

#include "client/screen/UserInterface.h"
#include "core/KeyBindings.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Orv {

struct KeyDefMenuItem {
   std::string text;
   S32 column;  ///< 1 or 2
   BoundAction action;
   std::string help;
};

class KeyDefMenuUserInterface : public UserInterface {
public:
   static constexpr U32 ErrorMs = 6000;
   static constexpr S32 RowHeight = 30;

   explicit KeyDefMenuUserInterface(UIManager *manager);

   void render() override;
   void idle(U32 timeDelta) override;
   void onActivate() override;
   bool onKeyDown(InputCode code, char ascii) override;
   void onMouseMoved() override;

   /// Two or more listed rows (the row itself included) are bound to the row's code.
   bool isDuplicate(S32 row) const;

   const std::vector<KeyDefMenuItem> &getRows() const { return mMenuItems; }
   S32 getSelectedIndex() const { return mSelectedIndex; }
   void setSelectedIndex(S32 index) { mSelectedIndex = index; }
   /// The row being defined, -1 when none.
   S32 getChangingItem() const { return mChangingItem; }
   S32 getFirstColumnRows() const { return mFirstColumnRows; }
   const std::string &getErrorText() const { return mErrorText; }
   const Timer &getErrorTimer() const { return mErrorTimer; }
   const std::string &getModeLine() const { return mMenuSubtitle; }

   static const char *const ReservedFunctionKeyText;
   static const char *const ReservedControlKeyText;

private:
   void buildRows(S32 inputMode);
   void showError(const char *text);
   /// The code bound to the row's action in the current input mode.
   InputCode getBoundCode(S32 row) const;
   /// The row's position in its column.
   S32 getColumnPosition(S32 row) const;

   std::vector<KeyDefMenuItem> mMenuItems;
   S32 mSelectedIndex = 0;
   S32 mChangingItem = -1;
   S32 mFirstColumnRows = 10;
   std::string mMenuTitle = "Define Keys";
   std::string mMenuSubtitle;
   std::string mMenuFooter = "UP, DOWN, LEFT, RIGHT to choose | ENTER to select | ESC exits menu";
   std::string mErrorText;
   Timer mErrorTimer;
};

}  // namespace Orv
