// The cursor bitmaps: sizes, hot spots, and the shapes in SDL's data/mask convention with the
// leftmost pixel of each byte in its lowest bit.
#include "client/platform/Cursor.h"

#include <gtest/gtest.h>

using namespace Orv;

namespace {

// 'X' black (data and mask), '.' white (mask only), ' ' transparent.
char pixel(const CursorBitmap &b, int x, int y)
{
   int byte = y * 4 + x / 8;
   unsigned bit = 1u << (x % 8);
   bool data = b.data[byte] & bit, mask = b.mask[byte] & bit;
   return data && mask ? 'X' : mask ? '.' : data ? '?' : ' ';
}

}  // namespace

TEST(Cursor, FourBitmapsOfTheirShapes)
{
   struct Case {
      CursorKind kind;
      int hotX, hotY;
      int rows;  // rows with any pixel
      char atHotSpot;
   };
   const Case cases[] = {
      {CursorKind::Arrow, 0, 0, 18, 'X'},
      {CursorKind::MoveCross, 16, 16, 23, '.'},
      {CursorKind::VerticalArrow, 16, 16, 22, '.'},
      {CursorKind::Blank, 0, 0, 0, ' '},
   };
   for(const Case &k : cases) {
      SCOPED_TRACE(int(k.kind));
      const CursorBitmap &b = getCursorBitmap(k.kind);
      EXPECT_EQ(b.width, 32);
      EXPECT_EQ(b.height, 32);
      EXPECT_EQ(b.hotX, k.hotX);
      EXPECT_EQ(b.hotY, k.hotY);
      int rows = 0;
      for(int y = 0; y < 32; y++) {
         bool any = false;
         for(int x = 0; x < 32; x++) {
            EXPECT_NE(pixel(b, x, y), '?') << "data without mask at " << x << ", " << y;
            any |= pixel(b, x, y) != ' ';
         }
         rows += any;
      }
      EXPECT_EQ(rows, k.rows);
      EXPECT_EQ(pixel(b, k.hotX, k.hotY), k.atHotSpot);
   }
   // The arrow: black outline, white inside; its tip the first pixel of the first byte's lowest bit.
   const CursorBitmap &arrow = getCursorBitmap(CursorKind::Arrow);
   EXPECT_EQ(arrow.data[0] & 1, 1);
   EXPECT_EQ(pixel(arrow, 0, 10), 'X');
   EXPECT_EQ(pixel(arrow, 1, 10), '.');
   EXPECT_EQ(pixel(arrow, 10, 10), 'X');
   EXPECT_EQ(pixel(arrow, 11, 10), ' ');
   // The cross and the vertical arrow are symmetric about their hot spot's column.
   for(CursorKind kind : {CursorKind::MoveCross, CursorKind::VerticalArrow}) {
      const CursorBitmap &b = getCursorBitmap(kind);
      for(int y = 0; y < 32; y++)
         for(int dx = 1; dx < 16; dx++)
            EXPECT_EQ(pixel(b, 16 - dx, y), pixel(b, 16 + dx, y)) << int(kind) << " at " << dx << ", " << y;
   }
}
