/*
 * Measures text in the stroke font from a fixed table of advance widths, with no state and no
 * required call order. The string measure adds up character widths line by line and keeps the
 * widest line. The sized overload scales that whole-number result.
 */
#include "core/StrokeFont.h"

namespace Orv {

namespace {

// Advance widths of the glyphs of codes 32 to 127, in font units.
const Wexor::F32 gGlyphWidths[96] = {
   104.7620f, 26.6238f, 51.4352f, 79.4886f, 76.2067f, 96.5743f, 101.7580f, 13.6200f,   // 32..39
   47.1733f, 47.5333f, 59.4390f, 97.2543f, 26.0638f, 100.7540f, 26.4838f, 82.1067f,   // 40..47
   77.0667f, 66.5295f, 77.6467f, 77.0467f, 80.1686f, 77.6867f, 73.8048f, 77.2267f,   // 48..55
   77.6667f, 74.0648f, 26.2238f, 26.3038f, 81.6105f, 97.2543f, 81.6105f, 73.9029f,   // 56..63
   74.3648f, 80.4905f, 83.6267f, 84.4886f, 85.2867f, 78.1848f, 78.7448f, 89.7686f,   // 64..71
   89.0867f, 21.3000f, 59.9990f, 79.3267f, 71.3229f, 97.2105f, 88.8067f, 88.8305f,   // 72..79
   85.6667f, 88.0905f, 82.3667f, 80.8267f, 71.9467f, 89.4867f, 81.6105f, 100.5180f,   // 80..87
   72.3667f, 79.6505f, 73.7467f, 46.1133f, 78.2067f, 46.3933f, 90.2305f, 104.0620f,   // 88..95
   83.5714f, 66.6029f, 70.4629f, 68.9229f, 70.2629f, 68.5229f, 38.6552f, 70.9829f,   // 96..103
   71.0210f, 28.8638f, 36.2314f, 62.5210f, 19.3400f, 123.9620f, 70.8810f, 71.7448f,   // 104..111
   70.8029f, 70.7429f, 49.4952f, 62.3210f, 39.3152f, 71.1610f, 60.6029f, 80.4905f,   // 112..119
   56.4010f, 66.0648f, 61.8210f, 41.6295f, 23.7800f, 41.4695f, 91.2743f, 66.6667f,   // 120..127
};

}  // namespace

Wexor::F32 StrokeFont::getCharacterWidth(int code)
{
   // The guard also stops negative codes from indexing before the table.
   if(code < 32 || code > 127)
      return 0;
   return gGlyphWidths[code - 32];
}

Wexor::S32 StrokeFont::getStringWidth(const char *text)
{
   if(!text)
      return 0;
   Wexor::F32 widest = 0;
   Wexor::F32 line = 0;
   // Reading bytes as unsigned turns those above 127 into codes 128 to 255, which add 0.
   for(const unsigned char *c = (const unsigned char *)text; *c; c++) {
      if(*c == '\n') {
         if(line > widest)
            widest = line;
         line = 0;
         continue;
      }
      line += getCharacterWidth(*c);
   }
   // The last line has no newline to close it, so it is compared here.
   if(line > widest)
      widest = line;
   // "Hi" gives 89.0867 + 28.8638 = 117.9505, which becomes 118.
   return Wexor::S32(widest + 0.5f);
}

Wexor::F32 StrokeFont::getStringWidth(Wexor::F32 size, const std::string &text)
{
   // Rounding comes before scaling: "Hi" at size 60 gives 118 * 60 / 120 = 59.
   return Wexor::F32(getStringWidth(text.c_str())) * size / FontHeight;
}

}  // namespace Orv
