// The stroke font's metrics as data: the advance width of every glyph of the Roman Simplex
// (Hershey) stroke font, in font units (the font is 120 units high). The server measures level
// texts with them (text items fit their size and extent to their line), and the client's drawing
// uses the same table, so both agree.
#pragma once

#include "net/Types.h"

#include <string>

namespace Orv {

class StrokeFont {
public:
   static constexpr Wexor::F32 FontHeight = 120;

   /// The advance width of a character code; 0 for codes without a glyph (below 32, above 127).
   static Wexor::F32 getCharacterWidth(int code);
   /// The widest line's sum of advance widths (lines split at the newline byte; bytes without a
   /// glyph add nothing), plus 0.5 and truncated; 0 for a null or empty text.
   static Wexor::S32 getStringWidth(const char *text);
   static Wexor::S32 getStringWidth(const std::string &text) { return getStringWidth(text.c_str()); }
   /// The width at a text size: the stroke width x size / 120.
   static Wexor::F32 getStringWidth(Wexor::F32 size, const std::string &text);
};

}  // namespace Orv
