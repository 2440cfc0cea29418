/*
 * Builds four cursor bitmaps from text pictures at program start and turns them into SDL cursors
 * once video runs. makeBitmap packs each picture into data and mask bits, and
 * createCursorFromBitmap reverses the bits of each byte on the way to SDL. The bitmaps, the SDL
 * cursors and CursorKind share one index order. createCursors must come before setCursor can have
 * a visible effect, and freeCursors empties the slots again.
 */
#include "client/platform/Cursor.h"

#include <SDL/SDL.h>

namespace Orv {

namespace {

// The shapes as pictures, a row a line: 'X' black, '.' white, anything else transparent. Rows
// and columns not drawn are transparent.
const char *const ArrowArt[] = {
   "X",
   "XX",
   "X.X",
   "X..X",
   "X...X",
   "X....X",
   "X.....X",
   "X......X",
   "X.......X",
   "X........X",
   "X.........X",
   "X......XXXXX",
   "X...X..X",
   "X..XX..X",
   "X.X  X..X",
   "XX   X..X",
   "X     X..X",
   "      XXXX",
   nullptr,
};

const char *const MoveCrossArt[] = {
   "",
   "",
   "",
   "",
   "               X",
   "              X.X",
   "             X...X",
   "            X.....X",
   "           XXXX.XXXX",
   "              X.X",
   "              X.X",
   "       XX     X.X     XX",
   "      X.X     X.X     X.X",
   "     X..X     X.X     X..X",
   "    X...XXXXXXX.XXXXXXX...X",
   "   X.......................X",
   "    X...XXXXXXX.XXXXXXX...X",
   "     X..X     X.X     X..X",
   "      X.X     X.X     X.X",
   "       XX     X.X     XX",
   "              X.X",
   "              X.X",
   "           XXXX.XXXX",
   "            X.....X",
   "             X...X",
   "              X.X",
   "               X",
   nullptr,
};

const char *const VerticalArrowArt[] = {
   "",
   "",
   "",
   "",
   "",
   "               X",
   "              X.X",
   "             X...X",
   "            X.....X",
   "           X.......X",
   "          XXXXX.XXXXX",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "              X.X",
   "          XXXXX.XXXXX",
   "           X.......X",
   "            X.....X",
   "             X...X",
   "              X.X",
   "               X",
   nullptr,
};

// The end marker alone: no row is read, the mask stays zero and the whole cursor is transparent.
const char *const BlankArt[] = {nullptr};

// The pictures of the cross and the vertical arrow are drawn one row and one column up and left
// of their place: shifted by one, their centres sit on the hot spot (16, 16).
CursorBitmap makeBitmap(const char *const *art, S32 hotX, S32 hotY, S32 shift)
{
   // Zeroed first, because the loops below only set bits; whatever the picture leaves out stays
   // transparent.
   CursorBitmap b{};
   b.width = 32;
   b.height = 32;
   b.hotX = hotX;
   b.hotY = hotY;
   for(S32 row = 0; row + shift < 32 && art[row]; row++)
      for(S32 col = 0; art[row][col] && col + shift < 32; col++) {
         S32 x = col + shift;
         // Each row takes 4 bytes. The top pixel of the cross, row 4 and column 15 with shift 1,
         // lands at x 16 in row 5: byte 5 * 4 + 2 = 22, lowest bit.
         S32 byte = (row + shift) * 4 + x / 8;
         U8 bit = U8(1u << (x % 8));  // the leftmost pixel of a byte in its lowest bit
         char c = art[row][col];
         if(c == 'X' || c == '.')
            b.mask[byte] |= bit;
         if(c == 'X')
            b.data[byte] |= bit;
      }
   return b;
}

// Indexed by CursorKind, so the order here must follow the enum.
const CursorBitmap gBitmaps[4] = {
   makeBitmap(ArrowArt, 0, 0, 0),
   makeBitmap(MoveCrossArt, 16, 16, 1),
   makeBitmap(VerticalArrowArt, 16, 16, 1),
   makeBitmap(BlankArt, 0, 0, 0),
};

SDL_Cursor *gCursors[4] = {nullptr, nullptr, nullptr, nullptr};
CursorKind gCurrent = CursorKind::Arrow;

U8 reverseBits(U8 b)
{
   // Swaps the halves, then the pairs, then the neighbouring bits: 0x01 becomes 0x10, 0x40 and
   // finally 0x80.
   b = U8((b & 0xF0) >> 4 | (b & 0x0F) << 4);
   b = U8((b & 0xCC) >> 2 | (b & 0x33) << 2);
   b = U8((b & 0xAA) >> 1 | (b & 0x55) << 1);
   return b;
}

}  // namespace

const CursorBitmap &getCursorBitmap(CursorKind kind)
{
   return gBitmaps[S32(kind)];
}

SDL_Cursor *createCursorFromBitmap(const CursorBitmap &bitmap)
{
   // 32 x 32 pixels at one bit each make 128 bytes.
   U8 data[128], mask[128];
   for(S32 i = 0; i < 128; i++) {
      data[i] = reverseBits(bitmap.data[i]);
      mask[i] = reverseBits(bitmap.mask[i]);
   }
   return SDL_CreateCursor(data, mask, bitmap.width, bitmap.height, bitmap.hotX, bitmap.hotY);
}

void createCursors()
{
   if(!SDL_WasInit(SDL_INIT_VIDEO))
      return;
   // Only empty slots are filled, so a repeated call leaks no cursor and tries again where SDL
   // failed before.
   for(S32 i = 0; i < 4; i++)
      if(!gCursors[i])
         gCursors[i] = createCursorFromBitmap(gBitmaps[i]);
   setCursor(CursorKind::Arrow);
}

void setCursor(CursorKind kind)
{
   // Recorded even when the slot is empty, so getCurrentCursor reports the last request, not what
   // SDL shows.
   gCurrent = kind;
   if(SDL_Cursor *c = gCursors[S32(kind)])
      SDL_SetCursor(c);
}

CursorKind getCurrentCursor()
{
   return gCurrent;
}

void freeCursors()
{
   // Taken by reference so that the slot itself is cleared: setCursor then skips the freed cursor
   // and createCursors can make a new one.
   for(SDL_Cursor *&c : gCursors)
      if(c) {
         SDL_FreeCursor(c);
         c = nullptr;
      }
}

}  // namespace Orv
