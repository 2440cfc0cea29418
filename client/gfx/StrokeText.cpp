/*
 * Turns text into line strips by drawing each byte's glyph and letting the matrix carry the pen
 * from one character to the next. The string form sets position, scale and flip, then leaves the
 * glyphs to drawStrokeCharacter.
 */
#include "client/gfx/StrokeText.h"

#include "client/gfx/DrawBackend.h"
#include "client/gfx/StrokeFontGlyph.h"
#include "core/StrokeFont.h"

namespace Orv {

void drawStrokeCharacter(S32 code)
{
   if(code < 0 || code > 127)
      return;
   const StrokeFontGlyph *glyph = gStrokeFontGlyphs[code];
   if(!glyph)
      return;
   DrawBackend *b = getDrawBackend();
   for(S32 i = 0; i < glyph->strokeCount; i++)
      b->drawArray(PrimitiveMode::LineStrip, glyph->strokes[i].points, glyph->strokes[i].pointCount);
   b->translate(glyph->advanceWidth, 0);
}

void drawStrokeString(F32 x, F32 y, F32 size, const char *text)
{
   if(!text || !text[0])
      return;
   DrawBackend *b = getDrawBackend();
   F32 scale = size / StrokeFont::FontHeight;
   b->pushMatrix();
   // Moves to the baseline before the flip, while y still runs down the canvas. At size 60 the
   // scale is 0.5, so a point 120 font units up lands 60 above the baseline, at y.
   b->translate(x, y + size);
   b->scale(scale, -scale);
   for(const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
      drawStrokeCharacter(*c);
   b->popMatrix();
}

void drawStrokeString(F32 x, F32 y, F32 size, const std::string &text)
{
   drawStrokeString(x, y, size, text.c_str());
}

S32 getStrokeStringWidth(const char *text)
{
   return StrokeFont::getStringWidth(text);
}

S32 getStrokeStringWidth(const std::string &text)
{
   return StrokeFont::getStringWidth(text.c_str());
}

F32 getStrokeStringWidth(F32 size, const std::string &text)
{
   return StrokeFont::getStringWidth(size, text);
}

}  // namespace Orv
