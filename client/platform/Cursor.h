// The program's four mouse cursors: 32 x 32 one-bit bitmaps in SDL's data/mask convention (data
// and mask set: black; mask only: white; neither: transparent). A record holds the leftmost pixel
// of each group of 8 in the lowest bit; createCursorFromBitmap reverses every byte for SDL.
// The cursors are made once after video start (createCursors) and live as long as the program.
#pragma once

#include "core/BasicTypes.h"

struct SDL_Cursor;

namespace Orv {

struct CursorBitmap {
   S32 width;
   S32 height;
   S32 hotX;
   S32 hotY;
   U8 data[128];
   U8 mask[128];
};

enum class CursorKind {
   Arrow,          ///< the standard pointer (hot spot at its tip, 0, 0)
   MoveCross,      ///< four arrows: dragging in the editor (hot spot 16, 16)
   VerticalArrow,  ///< an up-and-down arrow: dragging a divider (hot spot 16, 16)
   Blank,          ///< nothing: the pointer hidden (hot spot 0, 0)
};

/// The bitmap of a cursor.
const CursorBitmap &getCursorBitmap(CursorKind kind);
/// An SDL cursor from a record (bytes reversed); null when SDL cannot make it.
SDL_Cursor *createCursorFromBitmap(const CursorBitmap &bitmap);
/// Makes the four cursors (once; video must be started) and makes the arrow current.
void createCursors();
/// Makes a cursor current (nothing before createCursors).
void setCursor(CursorKind kind);
/// The cursor made current last.
CursorKind getCurrentCursor();
/// Frees the cursors (before video shuts down).
void freeCursors();

}  // namespace Orv
