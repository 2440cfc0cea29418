// Text in the stroke font: one character at the current matrix, a line at a canvas position and
// size, and the width of a text. A glyph is drawn in font units (120 high) with y up; size s draws
// at scale s / 120 with y flipped.
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

/// Each stroke of the glyph as one line strip, then the matrix moves right by its advance width.
/// Codes outside 0..127 and codes without a glyph draw nothing and leave the matrix alone.
void drawStrokeCharacter(S32 code);
/// The text's characters at size s from (x, y), its top at y: the baseline lies at y + s.
void drawStrokeString(F32 x, F32 y, F32 size, const char *text);
void drawStrokeString(F32 x, F32 y, F32 size, const std::string &text);
/// The widest line's sum of advance widths (lines split at the newline byte; bytes without a glyph
/// add nothing), plus 0.5 and truncated; 0 for a null or empty text.
S32 getStrokeStringWidth(const char *text);
S32 getStrokeStringWidth(const std::string &text);
/// The width at size s: the stroke width x s / 120.
F32 getStrokeStringWidth(F32 size, const std::string &text);

}  // namespace Orv
