/*
 * Draws the editor's move arrow directly and connects four kinds of marker drawing to the
 * functions that paint them. The painters ignore the canvas argument and unpack the drawing's
 * fields into calls to the drawing layer. The registration objects at the end pair a drawing type
 * with its painter.
 */
#include "client/render/EditorMarkerPainter.h"

#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "core/Canvas.h"
#include "core/EditorMarkerDrawing.h"

namespace Orv {

void drawFourWayArrow(const Point &pos)
{
   const F32 half = 15, head = 5;
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   // Adds one separate segment, given as offsets from the centre; it is valid only between begin
   // and end.
   auto line = [&](F32 x1, F32 y1, F32 x2, F32 y2) {
      backend->vertex(pos.x + x1, pos.y + y1);
      backend->vertex(pos.x + x2, pos.y + y2);
   };
   line(-half, 0, half, 0);
   line(0, -half, 0, half);
   // The sign s picks the end. For s = 1 the horizontal tip is at (15, 0) and its strokes run back
   // to (10, -5) and (10, 5); s = -1 mirrors them to the left.
   for(F32 s : {-1.0f, 1.0f}) {
      // Heads on the horizontal line's ends ...
      line(s * half, 0, s * (half - head), -head);
      line(s * half, 0, s * (half - head), head);
      // ... and on the vertical line's.
      line(0, s * half, -head, s * (half - head));
      line(0, s * half, head, s * (half - head));
   }
   backend->end();
}

namespace {

void paintVertex(Canvas &, const VertexDrawing &d)
{
   renderVertex(S32(d.style), d.pos, d.number, d.scale);
}

void paintTinyVertex(Canvas &, const TinyVertexDrawing &d)
{
   renderTinyVertex(d.scale, d.pos, d.snapping);
}

void paintLetterSquare(Canvas &, const LetterSquareDrawing &d)
{
   renderLetterSquare(d.color, d.pos, d.letterColor, d.letter);
}

// Draws nothing itself: it sets the alpha factor and does not put the former one back, so the
// order of this drawing among the others matters.
void paintFade(Canvas &, const FadeDrawing &d)
{
   setAlphaFactor(d.factor);
}

// These are namespace-scope constants, so their constructors run during static initialisation,
// without an explicit call.
const PainterRegistration<VertexDrawing> vertexPainter(&paintVertex);
const PainterRegistration<TinyVertexDrawing> tinyVertexPainter(&paintTinyVertex);
const PainterRegistration<LetterSquareDrawing> letterSquarePainter(&paintLetterSquare);
const PainterRegistration<FadeDrawing> fadePainter(&paintFade);

}  // namespace

}  // namespace Orv
