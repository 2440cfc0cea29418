// The console's fixed bitmap font: 6 x 13 cells for the characters 32 to 199, laid out in a
// 256 x 64 texture of 42 cells a row, four rows (glyph n, character 32 + n, in column n mod 42 and
// row n div 42 counted from the top). The glyphs are compiled in (ConsoleFontData.cpp, made by
// tools/consolefontgen from xfonts-base's public-domain 6x13 font).
#pragma once

#include "core/BasicTypes.h"

#include <vector>

namespace Orv {

constexpr S32 ConsoleFontFirstCode = 32;
constexpr S32 ConsoleFontGlyphCount = 168;
constexpr S32 ConsoleFontCellWidth = 6;
constexpr S32 ConsoleFontCellHeight = 13;
constexpr S32 ConsoleFontTextureWidth = 256;
constexpr S32 ConsoleFontTextureHeight = 64;
constexpr S32 ConsoleFontGlyphsPerRow = 42;

/// Each glyph's 13 rows from the top, the leftmost of its 6 pixels in bit 5.
extern const U8 gConsoleFontRows[ConsoleFontGlyphCount][ConsoleFontCellHeight];

/// The texture's texels, RGB (white ink on black), texture rows from v = 0, the bottom of the
/// image, up.
std::vector<U8> buildConsoleFontTexture();

/// Whether the glyph's pixel (x from the left, y from the top of its cell) is inked.
bool isConsoleGlyphPixelSet(S32 glyph, S32 x, S32 y);

}  // namespace Orv
