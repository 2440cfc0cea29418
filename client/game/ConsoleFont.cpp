/*
 * Reads single pixels out of the compiled-in glyph rows and paints every glyph in white into one
 * black RGB image, flipping it so that the texture starts at the bottom row.
 */
#include "client/game/ConsoleFont.h"

namespace Orv {

bool isConsoleGlyphPixelSet(S32 glyph, S32 x, S32 y)
{
   if(glyph < 0 || glyph >= ConsoleFontGlyphCount || x < 0 || x >= ConsoleFontCellWidth || y < 0 ||
      y >= ConsoleFontCellHeight)
      return false;
   // The leftmost pixel is the highest used bit: x = 0 shifts by 5, x = 5 by 0.
   return (gConsoleFontRows[glyph][y] >> (ConsoleFontCellWidth - 1 - x)) & 1;
}

std::vector<U8> buildConsoleFontTexture()
{
   std::vector<U8> texels(ConsoleFontTextureWidth * ConsoleFontTextureHeight * 3, 0);
   for(S32 glyph = 0; glyph < ConsoleFontGlyphCount; glyph++) {
      const S32 left = ConsoleFontCellWidth * (glyph % ConsoleFontGlyphsPerRow);
      const S32 top = ConsoleFontCellHeight * (glyph / ConsoleFontGlyphsPerRow);
      for(S32 y = 0; y < ConsoleFontCellHeight; y++)
         for(S32 x = 0; x < ConsoleFontCellWidth; x++)
            if(isConsoleGlyphPixelSet(glyph, x, y)) {
               // Image row top + y from the top is texture row (height - 1 - that) from v = 0.
               const S32 row = ConsoleFontTextureHeight - 1 - (top + y);
               // For glyph 43, left is 6 and top is 13, so its first pixel lies in row 50, at byte
               // (50 * 256 + 6) * 3 = 38418.
               U8 *texel = &texels[(row * ConsoleFontTextureWidth + left + x) * 3];
               texel[0] = texel[1] = texel[2] = 255;
            }
   }
   return texels;
}

}  // namespace Orv
