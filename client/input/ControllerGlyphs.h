// How controller buttons look in help texts and menus: each button of a preset drawn in its
// shape, colour and label (or symbol), lit in red when pressed; keyboard keys, mouse buttons, the
// direction pad's and the sticks' codes as their names in brackets; and the direction pad as four
// arrows. Canvas units, y growing downward; the presets are the program's controller input's.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <string>

namespace Orv {

class ControllerGlyphs {
public:
   /// The width a glyph takes: for codes outside "Button 1".."Start" the width of "[name]" at size
   /// 15; otherwise by the button's shape (Round 18, SmallRect and SmallRoundedRect 19,
   /// HorizEllipse 28, Rect, RoundedRect and RightTriangle 24).
   static F32 getButtonWidth(InputCode code, S32 presetIndex);

   /// The glyph of a code at (x, y): its top edge at y, centred on x. A button the controller does
   /// not have draws nothing.
   static void drawButton(InputCode code, F32 x, F32 y, S32 presetIndex, bool lit);

   /// The direction pad about (x, y): four arrows (red when lit), then the labels in white below
   /// it (size 12 with its top at y + 27, size 10 at y + 42; empty labels are skipped).
   static void drawDPad(bool upLit, bool downLit, bool leftLit, bool rightLit, const std::string &label,
                        const std::string &secondLabel, F32 x, F32 y);
};

}  // namespace Orv
