// What the input dispatcher calls on the current screen; the screen base implements it.
#pragma once

#include "core/InputCode.h"

namespace Orv {

class InputReceiver {
public:
   virtual ~InputReceiver() = default;

   /// A code went down, with the character it typed (32..126; 0 for none). True when handled.
   virtual bool onKeyDown(InputCode code, char ascii) = 0;
   virtual void onKeyUp(InputCode code) = 0;
   /// The pointer moved; its position is in the screen metrics.
   virtual void onMouseMoved() = 0;
   /// True for the level editor, whose canvas is the whole monitor in both full-screen modes.
   virtual bool usesEditorScreenMode() const { return false; }
};

}  // namespace Orv
