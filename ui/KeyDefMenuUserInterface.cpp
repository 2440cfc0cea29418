/*
 * Draws and runs a screen where one row of a two-column action list is picked and given a new key
 * or button. Activation rebuilds the rows for the input mode then in force, and the drawing, key
 * and mouse code all index that one list. The index of the row being defined splits key handling
 * in two: at -1 keys move the selection, otherwise the next key is taken as a binding. Bindings
 * are read from and written to the settings' key bindings directly, so a new one shows on the next
 * draw, while the settings file is written on leaving.
 */
#include "ui/KeyDefMenuUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"

#include <algorithm>
#include <cmath>

namespace Orv {

const char *const KeyDefMenuUserInterface::ReservedFunctionKeyText =
   "Keys F1 - F12 are reserved.  You cannot redefine them.  Sorry!";
const char *const KeyDefMenuUserInterface::ReservedControlKeyText =
   "Control key is reserved.  You cannot use it for binding.  Sorry!";

namespace {

// Help lines used by both the keyboard and the joystick table are kept here so that the two modes
// read the same.
const char *const HoldModule1 = "Module 1 will be active while this key/button is held down";
const char *const HoldModule2 = "Module 2 will be active while this key/button is held down";
const char *const Alternative = "Use as an alternative to Advance Weapon";
const char *const Advance = "Toggles your weapons, use as an alternative to Select Weapon commands";
const char *const Scoreboard = "Scoreboard will be visible while this key/button is held down";

}  // namespace

KeyDefMenuUserInterface::KeyDefMenuUserInterface(UIManager *manager) : UserInterface(manager)
{
   // The reset gives the timer its period and the clear then stops it, so no error shows before
   // the first refused key.
   setScreenId(ScreenId::KeyDefMenuScreen);
   mErrorTimer.reset(ErrorMs);
   mErrorTimer.clear();
}

// Fills the list for one input mode. All column 1 rows must come before the column 2 rows, and
// mFirstColumnRows must equal the number of column 1 rows, because the drawing, the mouse and the
// Left and Right keys turn a column position into an index by adding or subtracting it. Adding a
// row to column 1 means raising that number too.
void KeyDefMenuUserInterface::buildRows(S32 inputMode)
{
   using A = BoundAction;
   mMenuItems.clear();
   if(inputMode == InputModeKeyboard) {
      mFirstColumnRows = 10;
      mMenuItems = {
         {"Ship Up", 1, A::ShipUp, ""},
         {"Ship Down", 1, A::ShipDown, ""},
         {"Ship Left", 1, A::ShipLeft, ""},
         {"Ship Right", 1, A::ShipRight, ""},
         {"Fire", 1, A::Fire, "The mouse will always be used to aim your ship"},
         {"Activate Module 1", 1, A::ActivateModule1, HoldModule1},
         {"Activate Module 2", 1, A::ActivateModule2, HoldModule2},
         {"Drop Flag", 1, A::DropItem, "Drop flag when this key is pressed"},
         {"Toggle Map Mode", 1, A::ShowCmdrMap, ""},
         {"Show Scoreboard", 1, A::ShowScoreboard, Scoreboard},
         {"Select Weapon 1", 2, A::SelWeapon1, Alternative},
         {"Select Weapon 2", 2, A::SelWeapon2, Alternative},
         {"Select Weapon 3", 2, A::SelWeapon3, Alternative},
         {"Advance Weapon", 2, A::SelNextWeapon, Advance},
         {"Configure Ship Loadouts", 2, A::ShowLoadoutMenu, ""},
         {"Quick Chat", 2, A::QuickChat, ""},
         {"Team Chat", 2, A::TeamChat, ""},
         {"Global Chat", 2, A::GlobalChat, ""},
         {"Enter Command", 2, A::Command, ""},
         {"Record Voice Msg", 2, A::VoiceChat, ""},
      };
   }
   else {
      // The sticks steer and fire: the movement actions and Fire are not listed.
      mFirstColumnRows = 7;
      // Seven rows on the left and eight on the right: the last row of column 2 has no neighbour
      // in column 1, a case the selection code has to handle.
      mMenuItems = {
         {"Advance Weapon", 1, A::SelNextWeapon, Advance},
         {"Activate Module 1", 1, A::ActivateModule1, HoldModule1},
         {"Activate Module 2", 1, A::ActivateModule2, HoldModule2},
         {"Drop Flag", 1, A::DropItem, ""},
         {"Config. Ship Loadouts", 1, A::ShowLoadoutMenu, ""},
         {"Toggle Map Mode", 1, A::ShowCmdrMap, ""},
         {"Show Scoreboard", 1, A::ShowScoreboard, Scoreboard},
         {"Select Weapon 1", 2, A::SelWeapon1, Alternative},
         {"Select Weapon 2", 2, A::SelWeapon2, Alternative},
         {"Select Weapon 3", 2, A::SelWeapon3, Alternative},
         {"Quick Chat", 2, A::QuickChat, ""},
         {"Team Chat", 2, A::TeamChat, ""},
         {"Global Chat", 2, A::GlobalChat, ""},
         {"Enter Command", 2, A::Command, ""},
         {"Record Voice Msg", 2, A::VoiceChat, ""},
      };
   }
}

void KeyDefMenuUserInterface::onActivate()
{
   mMenuItems.clear();
   mSelectedIndex = 0;
   mChangingItem = -1;
   shipInputBlocked = true;
   mErrorText.clear();
   // The mode is read once here, so the rows and subtitle stay as built until the next activation.
   const S32 mode = getSettings()->getKeyBindings()->inputMode;
   mMenuSubtitle = mode == InputModeJoystick ? "Input Mode: Joystick" : "Input Mode: Keyboard";
   buildRows(mode);
}

void KeyDefMenuUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   mErrorTimer.update(timeDelta);
}

InputCode KeyDefMenuUserInterface::getBoundCode(S32 row) const
{
   // The row is not range checked: callers must pass an index within the list.
   return getSettings()->getKeyBindings()->getBinding(mMenuItems[size_t(row)].action);
}

bool KeyDefMenuUserInterface::isDuplicate(S32 row) const
{
   // The row always matches itself, so one match means the code is unique and two or more mean it
   // is shared. Only listed rows are compared, not actions missing from the current mode's table.
   const InputCode code = getBoundCode(row);
   S32 matches = 0;
   for(S32 i = 0; i < S32(mMenuItems.size()); i++)
      if(getBoundCode(i) == code)
         matches++;
   return matches >= 2;
}

S32 KeyDefMenuUserInterface::getColumnPosition(S32 row) const
{
   // In keyboard mode, with ten rows on the left, index 13 gives position 3, the fourth line of
   // column 2.
   return mMenuItems[size_t(row)].column == 1 ? row : row - mFirstColumnRows;
}

void KeyDefMenuUserInterface::showError(const char *text)
{
   mErrorText = text;
   mErrorTimer.reset(ErrorMs);
}

bool KeyDefMenuUserInterface::onKeyDown(InputCode code, char ascii)
{
   const bool baseHandled = UserInterface::onKeyDown(code, ascii);
   const S32 rows = S32(mMenuItems.size());
   // With no rows the wrapping and clamping below would produce index -1, so the key is swallowed
   // first.
   if(rows == 0)
      return true;

   if(baseHandled || mChangingItem == -1) {
      if(code == KeyLeft || code == KeyRight || code == ButtonDPadLeft || code == ButtonDPadRight) {
         playBoop();
         // Moving right keeps the position in the column, capped at the last row: in keyboard mode
         // index 3 becomes 13.
         if(mMenuItems[size_t(mSelectedIndex)].column == 1)
            mSelectedIndex = std::min(mSelectedIndex + mFirstColumnRows, rows - 1);
         else {
            // In joystick mode index 14 minus 7 is 7, which is still in column 2, so the loop
            // steps back to 6, the last row on the left.
            mSelectedIndex -= mFirstColumnRows;
            while(mSelectedIndex > 0 && mMenuItems[size_t(mSelectedIndex)].column == 2)
               mSelectedIndex--;
         }
      }
      else if(code == KeyUp || code == ButtonDPadUp) {
         playBoop();
         // Up and Down run through the list as a whole: Down from the end of column 1 enters the
         // top of column 2, and both ends wrap round.
         mSelectedIndex = mSelectedIndex == 0 ? rows - 1 : mSelectedIndex - 1;
      }
      else if(code == KeyDown || code == ButtonDPadDown) {
         playBoop();
         mSelectedIndex = mSelectedIndex == rows - 1 ? 0 : mSelectedIndex + 1;
      }
      else if(code == KeyEnter || code == KeySpace || code == MouseLeft || code == ButtonStart) {
         playBoop();
         // From the next call on, keys go to the defining branch, so even Enter or the left mouse
         // button can then become the binding.
         mChangingItem = mSelectedIndex;
      }
      else if(code == KeyEscape || code == ButtonBack) {
         playBoop();
         writeSettingsFile(getSettings());
         getUIManager()->returnToPreviousScreen();
      }
      else
         return baseHandled;
      setCursor(CursorKind::Arrow);
      return true;
   }

   // A row is being defined: the key pressed becomes its binding, unless it is reserved.
   playBoop();
   // A refused key leaves mChangingItem set, so the row goes on waiting. The two range tests need
   // the function keys, and the stick codes, to stay contiguous in InputCode.
   if(code >= KeyF1 && code <= KeyF12)
      showError(ReservedFunctionKeyText);
   else if(code == KeyCtrl)
      showError(ReservedControlKeyText);
   else if(code == KeyEscape || code == ButtonBack)
      mChangingItem = -1;
   else if(code >= Stick1Left && code <= Stick2Down)
      ;  // the sticks steer and aim: the row waits for another key
   else {
      KeyBindings *bindings = getSettings()->getKeyBindings();
      // The binding is stored under the current input mode, leaving the other mode's set alone. A
      // code already used by another row is accepted; both rows are then drawn in red.
      bindings->setBinding(bindings->inputMode, S32(mMenuItems[size_t(mChangingItem)].action), code);
      mChangingItem = -1;
   }
   return true;
}

void KeyDefMenuUserInterface::onMouseMoved()
{
   UserInterface::onMouseMoved();
   setCursor(CursorKind::Arrow);
   const S32 rows = S32(mMenuItems.size());
   if(rows == 0)
      return;
   const Point mouse = gScreenInfo.getMousePos();
   // This must equal the top used in render(), or the highlight drifts away from the pointer.
   const S32 top = vertMargin + 115;
   // A pointer 95 below the top gives 95 / 30, floored to 3. Positions above or below the list are
   // clamped to its first or last index, so some row is always selected.
   S32 row = S32(std::floor((mouse.y - F32(top)) / F32(RowHeight)));
   row = std::clamp(row, 0, rows - 1);
   const bool secondColumn = mouse.x >= F32(gScreenInfo.getGameCanvasWidth() - horizMargin) / 2;
   if(secondColumn) {
      // In keyboard mode, position 3 in the right half becomes index 13.
      row = std::min(row + mFirstColumnRows, rows - 1);
      while(row < rows - 1 && mMenuItems[size_t(row)].column == 1)
         row++;
   }
   else
      while(row > 0 && mMenuItems[size_t(row)].column == 2)
         row--;
   // In the left half, an index reaching into column 2 has been walked back to the last column 1
   // row, so pointing below the short column selects its end.
   mSelectedIndex = row;
}

void KeyDefMenuUserInterface::render()
{
   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 h = gScreenInfo.getGameCanvasHeight();
   const S32 m = horizMargin, v = vertMargin;
   const S32 top = v + 115;
   UIManager *manager = getUIManager();
   ClientGame *game = getGame();

   // When connected, the game is drawn first and dimmed, so that the menu's text lands on top of
   // it.
   if(game && game->isConnectedToServer())
      if(UserInterface *gameScreen = manager->findOnBackStack(ScreenId::GameScreen)) {
         gameScreen->render();
         dimUnderlyingScreen();
      }

   setColor(Colors::white);
   drawCenteredString(v, 30, mMenuTitle.c_str());
   drawCenteredString(v + 35, 18, mMenuSubtitle.c_str());
   setColor(Colors::green);
   drawCenteredString(v + 63, 14,
                      "You can define different keys for keyboard or joystick mode.  Switch in Options menu.");
   setColor(Colors::white);
   drawCenteredString(h - v - 20, 18, mMenuFooter.c_str());

   const S32 rows = S32(mMenuItems.size());
   // setSelectedIndex() takes any number, so an index past the end goes back to the first row
   // before it is used below.
   if(mSelectedIndex >= rows)
      mSelectedIndex = 0;
   const S32 presetIndex = getControllerInput().getCurrentPresetIndex();
   for(S32 i = 0; i < rows; i++) {
      const bool first = mMenuItems[size_t(i)].column == 1;
      const S32 y = top + RowHeight * getColumnPosition(i);
      if(i == mSelectedIndex) {
         if(first)
            drawMenuItemHighlight(m, y, w / 2 - m, y + RowHeight + 1);
         else
            drawMenuItemHighlight(w / 2, y, w - m, y + RowHeight + 1);
      }
      setColor(Colors::cyan);
      drawString(first ? 2 * m : w / 2 + m, y + 5, 15, mMenuItems[size_t(i)].text.c_str());

      // The bindings start a quarter and three quarters of the way across, plus the margin: on a
      // canvas 800 wide, at 200 and 600 plus m.
      const S32 x = first ? w / 4 + m : 3 * w / 4 + m;
      if(i == mChangingItem) {
         setColor(Colors::red);
         drawString(x, y + 6, 13, "Press Key or Button");
      }
      else {
         setColor(isDuplicate(i) ? Colors::red : Colors::white);
         ControllerGlyphs::drawButton(getBoundCode(i), F32(x), F32(y + 5), presetIndex, false);
      }
   }

   const bool joystick = getSettings()->getKeyBindings()->inputMode == InputModeJoystick;
   setColor(Colors::yellow);
   drawCenteredString(h - v - 90, 15,
                      joystick ? "HINT: You will be using the left joystick to steer, the right to fire"
                               : "HINT: You will be using the mouse to aim, so make good use of your mouse buttons");
   if(rows > 0) {
      setColor(Colors::green);
      drawCenteredString(h - v - 110, 15, mMenuItems[size_t(mSelectedIndex)].help.c_str());
   }

   if(mErrorTimer.getCurrent() > 0) {
      const U32 left = mErrorTimer.getCurrent();
      // The message is opaque until its last second, then fades in step with the time left: 400 ms
      // remaining gives an alpha of 0.4.
      setColor(Colors::red, left > 1000 ? 1.0f : F32(left) / 1000.0f);
      drawCenteredString(h - v - 65, 15, mErrorText.c_str());
   }
}

}  // namespace Orv
