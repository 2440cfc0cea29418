// The stroke font's glyphs: the Roman Simplex (Hershey) font as line strips in font units, the
// baseline at y = 0 and y growing upward; capitals stand 100 high, the tallest glyphs reach
// 119.05 and the descenders -33.33, so the font is 120 units high for sizing. The table is
// generated (tools/strokefontgen) and its advance widths are the core's StrokeFont widths, which
// the server measures with.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

/// One line strip: pointCount points, x and y in turn.
struct StrokeFontStroke {
   S32 pointCount;
   const F32 *points;
};

struct StrokeFontGlyph {
   F32 advanceWidth;
   S32 strokeCount;
   const StrokeFontStroke *strokes;
};

/// The 128 glyph slots by character code: null for 0..31, a glyph for 32..127.
extern const StrokeFontGlyph *const gStrokeFontGlyphs[128];

}  // namespace Orv
