// Turns window-system events into input codes for the current screen: keys, mouse buttons and
// wheel, controller sticks, hat and buttons. It keeps the key-down table up to date and the
// controller's state (axes, stick directions, hat, buttons held), and keeps two key combinations
// for itself: Alt+Enter switches the display mode and Ctrl+Q takes a screenshot; neither reaches
// a screen. Events arrive as plain values (the event pump reads them from SDL); the dispatcher
// itself needs no window.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <array>

namespace Orv {

class ControllerInput;
class GameSettings;
class InputHost;
class KeyState;

class InputDispatcher {
public:
   /// One direction of a controller stick: its bit in the direction set, its code and its
   /// value 0..1. Stick 1 steers, stick 2 aims.
   struct StickDirection {
      U8 mask;
      InputCode code;
      F32 value;
   };
   static constexpr S32 RawAxisCount = 32;

   /// The settings holder gives the display mode and takes the window scale.
   InputDispatcher(InputHost &host, GameSettings *settings, KeyState &keys, ControllerInput &controller);

   /// A key went down: the SDL key symbol, the 16-bit character it typed and whether either
   /// Alt key was held.
   void handleKeyDown(S32 sdlKey, U16 unicode, bool altHeld);
   void handleKeyUp(S32 sdlKey);
   /// The pointer's window position.
   void handleMouseMotion(S32 x, S32 y);
   /// SDL's mouse buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel; others are ignored.
   void handleMouseButton(S32 button, bool down, S32 x, S32 y);
   /// A controller axis moved (value -32768..32767).
   void handleJoystickAxis(S32 axis, S32 value);
   /// A hat's bits (up 1, right 2, down 4, left 8); every hat feeds the same state.
   void handleJoystickHat(U8 hat);
   void handleJoystickButton(S32 button, bool down);
   /// The window was resized to this many pixels: it is rescaled to the canvas's shape.
   void handleWindowResize(S32 width, S32 height);

   /// Marks the code down, then hands it to the current screen.
   void onInputCodeDown(InputCode code, char ascii);
   void onInputCodeUp(InputCode code);
   /// Stores the pointer's position for the display mode (the editor's canvas is the whole
   /// monitor in both full-screen modes).
   void setMousePosition(S32 x, S32 y, S32 displayMode);

   /// The last value of an SDL axis 0..31, -1..1; 0 for other axes.
   F32 getRawAxis(S32 axis) const;
   /// Stick 1 Left, Right, Up, Down, then Stick 2 Left, Right, Up, Down.
   const std::array<StickDirection, 8> &getStickDirections() const { return mSticks; }
   /// The directions whose value is above 0.5 (bit i is direction i).
   U8 getDirectionBits() const { return mDirectionBits; }
   U8 getHatBits() const { return mHatBits; }
   /// Bit n set while SDL button n (modulo 32) is held.
   U32 getRawButtonsDown() const { return mRawButtonsDown; }

private:
   void updateStickDirections(U8 mask, S32 value);
   S32 getDisplayMode() const;

   InputHost &mHost;
   GameSettings *mSettings;
   KeyState &mKeys;
   ControllerInput &mController;

   std::array<F32, RawAxisCount> mRawAxes{};
   std::array<StickDirection, 8> mSticks;
   U8 mDirectionBits = 0;
   U8 mHatBits = 0;
   U32 mRawButtonsDown = 0;
};

}  // namespace Orv
