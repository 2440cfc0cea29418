/*
 * Turns keyboard, mouse and joystick events into input codes, records them in the key state and
 * passes them to the current screen. Keys, buttons, hat and sticks all end in onInputCodeDown or
 * onInputCodeUp, so a screen handles one kind of press whatever the device. Hat and sticks report
 * positions rather than presses, so their last bits are kept and only changes are sent on. Axis
 * and button numbers get their meaning from the controller's current preset. Window resizing
 * stands apart and keeps the canvas proportions.
 */
#include "client/input/InputDispatcher.h"

#include "client/input/ControllerInput.h"
#include "client/input/InputHost.h"
#include "client/input/InputReceiver.h"
#include "client/input/KeyState.h"
#include "client/input/SdlKeyMap.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/ScreenMetrics.h"

#include <SDL/SDL_keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Orv {

namespace {

constexpr U8 NegativeHalf = 0x55;  // the Left and Up directions
constexpr U8 PositiveHalf = 0xAA;  // Right and Down
constexpr U8 AimingStick = 0xF0;

// The movement stick's dead zone: nothing below, full deflection above.
constexpr F32 DeadZoneLow = 4900;
constexpr F32 DeadZoneHigh = 30000;

}  // namespace

InputDispatcher::InputDispatcher(InputHost &host, GameSettings *settings, KeyState &keys, ControllerInput &controller)
   : mHost(host), mSettings(settings), mKeys(keys), mController(controller)
{
   const InputCode codes[8] = {Stick1Left, Stick1Right, Stick1Up, Stick1Down,
                               Stick2Left, Stick2Right, Stick2Up, Stick2Down};
   // Bit i belongs to codes[i]: bit 0 is Stick1Left and bit 7 Stick2Down. The half masks above and
   // the axis masks in handleJoystickAxis depend on this order.
   for(S32 i = 0; i < 8; i++)
      mSticks[i] = StickDirection{U8(1 << i), codes[i], 0};
}

S32 InputDispatcher::getDisplayMode() const
{
   return mSettings->getIniSettings()->displayMode;
}

void InputDispatcher::onInputCodeDown(InputCode code, char ascii)
{
   // The key state changes before the screen is told, so a handler that checks it finds the key
   // down. It changes even when there is no screen.
   mKeys.setKeyDown(code, true);
   if(InputReceiver *screen = mHost.getCurrentScreen())
      screen->onKeyDown(code, ascii);
}

void InputDispatcher::onInputCodeUp(InputCode code)
{
   mKeys.setKeyDown(code, false);
   if(InputReceiver *screen = mHost.getCurrentScreen())
      screen->onKeyUp(code);
}

void InputDispatcher::setMousePosition(S32 x, S32 y, S32 displayMode)
{
   InputReceiver *screen = mHost.getCurrentScreen();
   if(screen && screen->usesEditorScreenMode() && displayMode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)
      displayMode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
   mHost.setMousePosition(x, y, displayMode);
}

void InputDispatcher::handleKeyDown(S32 sdlKey, U16 unicode, bool altHeld)
{
   // Both shortcuts return before the key is recorded, so neither the key state nor the screen
   // gets a press for it.
   if(sdlKey == SDLK_RETURN && altHeld) {
      mHost.toggleDisplayMode();
      mHost.restoreMousePosition(getDisplayMode());
      return;
   }
   if(sdlKey == SDLK_q && mKeys.isKeyDown(KeyCtrl)) {
      mHost.takeScreenshot();
      return;
   }
   // Only printable ASCII passes as a character: 65 gives 'A', while 233 gives 0 and the key code
   // is still sent.
   const char ascii = unicode >= 32 && unicode <= 126 ? char(unicode) : 0;
   onInputCodeDown(sdlKeyToInputCode(sdlKey), ascii);
}

void InputDispatcher::handleKeyUp(S32 sdlKey)
{
   onInputCodeUp(sdlKeyToInputCode(sdlKey));
}

void InputDispatcher::handleMouseMotion(S32 x, S32 y)
{
   setMousePosition(x, y, getDisplayMode());
   if(InputReceiver *screen = mHost.getCurrentScreen())
      screen->onMouseMoved();
}

void InputDispatcher::handleMouseButton(S32 button, bool down, S32 x, S32 y)
{
   if(button >= 1 && button <= 3) {
      const InputCode code = MouseLeft + (button - 1);
      // The position is updated first, so the screen handles the click at the place where it
      // happened.
      setMousePosition(x, y, getDisplayMode());
      if(down)
         onInputCodeDown(code, 0);
      else
         onInputCodeUp(code);
   }
   else if((button == 4 || button == 5) && down) {
      // A wheel step is a press and a release at once.
      const InputCode code = button == 4 ? MouseWheelUp : MouseWheelDown;
      onInputCodeDown(code, 0);
      onInputCodeUp(code);
   }
}

void InputDispatcher::handleJoystickAxis(S32 axis, S32 value)
{
   if(axis >= 0 && axis < RawAxisCount)
      mRawAxes[axis] = F32(value) / 32767.0f;

   const ControllerPreset &preset = mController.getCurrentPreset();
   // Separate tests rather than an else chain, so a preset may give one axis two roles. Each mask
   // holds the two opposite directions of that axis.
   if(axis == preset.moveAxisLeftRight)
      updateStickDirections(0x03, value);
   if(axis == preset.moveAxisUpDown)
      updateStickDirections(0x0C, value);
   if(axis == preset.shootAxisLeftRight)
      updateStickDirections(0x30, value);
   if(axis == preset.shootAxisUpDown)
      updateStickDirections(0xC0, value);
}

// Turns one axis value into two opposite directions, each down above 0.5. For mask 0x03 and value
// -20000 the magnitude is 15100 / 25100, about 0.6, so Left goes down and Right is set to 0. The
// movement stick thus switches beyond 17450, the aiming stick, which has no dead zone, beyond
// 16383.
void InputDispatcher::updateStickDirections(U8 mask, S32 value)
{
   const F32 m = F32(std::abs(value));
   F32 magnitude;
   if(mask & AimingStick)
      magnitude = m / 32767.0f;
   else if(m < DeadZoneLow)
      magnitude = 0;
   else if(m > DeadZoneHigh)
      magnitude = 1;
   else
      magnitude = (m - DeadZoneLow) / (DeadZoneHigh - DeadZoneLow);

   const U8 pushed = value < 0 ? U8(mask & NegativeHalf) : U8(mask & PositiveHalf);
   const U8 released = U8(mask & ~pushed);
   U8 bits = 0;
   for(StickDirection &d : mSticks) {
      if(d.mask & pushed)
         d.value = magnitude;
      else if(d.mask & released)
         d.value = 0;
      // Directions outside the mask keep their value but are counted again, so moving one axis
      // does not release those held by another.
      if(std::fabs(d.value) > 0.5f)
         bits |= d.mask;
   }

   // Releases go first, so that swinging a stick across lets go of one side before the other
   // goes down.
   const U8 before = mDirectionBits;
   mDirectionBits = bits;
   for(const StickDirection &d : mSticks)
      if((before & d.mask) && !(bits & d.mask))
         onInputCodeUp(d.code);
   for(const StickDirection &d : mSticks)
      if(!(before & d.mask) && (bits & d.mask))
         onInputCodeDown(d.code, 0);
}

void InputDispatcher::handleJoystickHat(U8 hat)
{
   const struct {
      U8 bit;
      InputCode code;
   } hatCodes[4] = {{1, ButtonDPadUp}, {2, ButtonDPadRight}, {4, ButtonDPadDown}, {8, ButtonDPadLeft}};

   const U8 before = mHatBits;
   mHatBits = hat;
   // Compares each bit with the last hat state: going from 1 to 3 sends only a press of
   // ButtonDPadRight, and ButtonDPadUp stays down.
   for(const auto &h : hatCodes) {
      if((hat & h.bit) && !(before & h.bit))
         onInputCodeDown(h.code, 0);
      else if(!(hat & h.bit) && (before & h.bit))
         onInputCodeUp(h.code);
   }
}

void InputDispatcher::handleJoystickButton(S32 button, bool down)
{
   const InputCode code = controllerButtonToInputCode(mController.rawButtonToLogical(button));
   // The remainder keeps the shift within 32 bits, so button 33 shares bit 1 with button 1.
   const U32 bit = U32(1) << (U32(button) % 32);
   if(down) {
      onInputCodeDown(code, 0);
      mRawButtonsDown |= bit;
   }
   else {
      onInputCodeUp(code);
      mRawButtonsDown &= ~bit;
   }
}

void InputDispatcher::handleWindowResize(S32 width, S32 height)
{
   const F32 canvasWidth = F32(mHost.getCanvasWidth());
   const F32 canvasHeight = F32(mHost.getCanvasHeight());
   // Takes the scale from the side with the smaller pixel gain. An 800 x 600 canvas in a 1000 x
   // 700 window gains 200 and 100, so the height decides: 700 / 600, about 1.167, and the window
   // becomes 933 x 700.
   const F32 ratio =
      (width - canvasWidth > height - canvasHeight) ? F32(height) / canvasHeight : F32(width) / canvasWidth;
   const F32 scale = std::max(ratio, getMinWindowScale());

   mSettings->getIniSettings()->windowScalingFactor = scale;
   mHost.setWindowSize(S32(std::floor(canvasWidth * scale + 0.5f)), S32(std::floor(canvasHeight * scale + 0.5f)));
   settingsIniFile.setFloatValue("Settings", "WindowScalingFactor", scale);
}

F32 InputDispatcher::getRawAxis(S32 axis) const
{
   return axis >= 0 && axis < RawAxisCount ? mRawAxes[axis] : 0;
}

}  // namespace Orv
