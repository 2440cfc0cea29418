// What the helper menus share: the cancel keys and their notice, the help key, the border line
// and the cancel footer.
#include "client/game/HelperMenu.h"

#include "client/game/GameUserInterface.h"
#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"

namespace Orv {

// Null when the menu has no screen, so callers must test the result.
ClientGame *HelperMenu::getGame() const
{
   return mScreen ? mScreen->getGame() : nullptr;
}

GameSettings *HelperMenu::getSettings() const
{
   return mScreen ? mScreen->getSettings() : nullptr;
}

// Missing settings count as keyboard mode, which makes showsKeys true as well.
bool HelperMenu::inJoystickMode() const
{
   GameSettings *settings = getSettings();
   return settings && settings->getKeyBindings()->inputMode == InputModeJoystick;
}

bool HelperMenu::showsKeys() const
{
   GameSettings *settings = getSettings();
   return !inJoystickMode() || (settings && settings->getIniSettings()->showKeyboardKeysInStickMode);
}

bool HelperMenu::verboseHelp() const
{
   GameSettings *settings = getSettings();
   return settings && settings->getIniSettings()->verboseHelpMessages;
}

void HelperMenu::close()
{
   if(mScreen)
      mScreen->closeHelper();
}

bool HelperMenu::handleKey(InputCode code)
{
   // The fixed cancel keys work in both input modes. The toggle key counts in keyboard mode alone,
   // and the code must be pressable before it is compared, as getToggleKey may return KeyNone.
   const bool cancel = code == KeyLeft || code == KeyBackspace || code == KeyEscape || code == ButtonBack ||
      code == ButtonDPadLeft || (!inJoystickMode() && isPressableCode(code) && code == getToggleKey());
   if(!cancel)
      return false;
   // The notice is read before closing: closing may be what ends the menu's state.
   const std::string notice = getCancelNotice();
   close();
   // The key counts as taken even when no message is shown.
   if(verboseHelp() && mScreen)
      mScreen->displayMessage(Color(1, 0.5f, 0.5f), notice);
   return true;
}

void HelperMenu::showHelp(UIManager *manager)
{
   openInstructions(manager, 0);
}

void HelperMenu::openInstructions(UIManager *manager, S32 page)
{
   if(!manager)
      return;
   // The screen is activated before its page is chosen; if the manager has no such screen, nothing
   // happens.
   if(UserInterface *screen = manager->getScreenById(ScreenId::InstructionsScreen)) {
      screen->activate(true);
      screen->showPage(page);
   }
}

void HelperMenu::drawMenuBorderLine(S32 y, const Color &color)
{
   // Position and colour share one array, so both pointers below start in the first vertex and
   // step by the size of a whole Vertex. Only alpha differs between the ends, so the fade needs
   // blending to be on.
   struct Vertex {
      F32 x, y, r, g, b, a;
   };
   const F32 lineY = F32(y + 20);
   const Vertex line[2] = {{F32(UserInterface::horizMargin), lineY, color.r, color.g, color.b, 1},
                           {400, lineY, color.r, color.g, color.b, 0}};
   getDrawBackend()->drawColoredArray(PrimitiveMode::Lines, &line[0].x, &line[0].r, sizeof(Vertex), 2);
}

void HelperMenu::drawMenuCancelText(S32 y, const Color &color) const
{
   const S32 x = UserInterface::horizMargin;
   setColor(color);
   if(inJoystickMode()) {
      const ControllerInput &controllers = getControllerInput();
      const S32 preset = controllers.getCurrentPresetIndex();
      const ControllerButtonInfo &back = controllers.getPreset(preset).buttons[ControllerButtonBack];
      // A preset without a Back button falls through to the Esc text below, so the footer still
      // names a way to cancel.
      if(back.rawButton != ControllerButtonInfo::Absent) {
         // The glyph is placed by its centre: its left edge 8 px after "Press ".
         const F32 glyphLeft = F32(x + UserInterface::drawStringAndGetWidth(x, y, 11, "Press ") + 8);
         // The width depends on the preset's glyph. With glyphLeft 100 and a width of 20, the
         // centre is at 110 and the text starts at 124.
         const F32 glyphWidth = ControllerGlyphs::getButtonWidth(ButtonBack, preset);
         ControllerGlyphs::drawButton(ButtonBack, glyphLeft + glyphWidth / 2, F32(y), preset, false);
         // Set again so that the text does not depend on the colour left by drawing the glyph.
         setColor(color);
         UserInterface::drawString(glyphLeft + glyphWidth + 4, F32(y), 11, "to cancel");
         return;
      }
   }
   UserInterface::drawStringf(x, y, 11, "Press [%s] to cancel", getInputCodeName(KeyEscape).c_str());
}

}  // namespace Orv
