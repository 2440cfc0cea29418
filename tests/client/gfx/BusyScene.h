// A frame that goes through every path of the drawing layer: many small shapes in changing
// colours with alpha, outlines and fills interleaved, stroke text, matrix changes inside and
// between shapes, vertex arrays of floats and shorts, every primitive mode by begin/end, points,
// additive blending, blending and line smoothing off, other line widths. Window tests draw it to
// compare ways of sending the same drawing to the graphics library.
#pragma once

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"

#include <cmath>
#include <string>
#include <vector>

namespace TestSupport {

inline void drawBusyScene()
{
   using namespace Orv;
   DrawBackend *b = getDrawBackend();
   b->setLineWidth(2);
   b->setLineSmoothing(true);
   b->setBlending(true);
   setAlphaBlending();

   // Overlapping shapes: where they cross, the order of drawing shows in the blend.
   for(int i = 0; i < 300; i++) {
      Point c(F32(20 + i * 37 % 760), F32(20 + i * 53 % 400));
      setColor(F32(i % 3) / 2, F32(i % 5) / 4, F32(i % 7) / 6, 0.6f + F32(i % 4) / 10);
      switch(i % 8) {
         case 0: drawCircle(c, 12); break;
         case 1: drawSquare(c, 6, true); break;
         case 2: drawPolygon(c, 6, 10, 0.3f); break;
         case 3: drawArc(c, 15, 0, 2.5f); break;
         case 4: drawRoundedRect(c, 30.0f, 16.0f, 4.0f); break;
         case 5: drawFilledCircle(c, 7); break;
         case 6: drawFilledRoundedRect(Color(0.2f, 0.1f, 0.5f), c, 24, 14, Colors::yellow, 3); break;
         case 7: drawDashedCircle(c, 11, 0.2f, 0.1f); break;
      }
   }

   setColor(Colors::white);
   for(int i = 0; i < 6; i++)
      drawStrokeString(20, 420 + F32(i) * 22, 16, "Player " + std::to_string(i * 37) + " gj! {[()]} ~`_|@#");
   drawCenteredLetter(Point(700, 440), 'g', Colors::green);
   renderLetterSquare(Colors::blue, Point(730, 440), Colors::white, 'K');
   renderVertex(0, Point(760, 440), 12, 1.5f);
   renderVertex(5, Point(780, 440), -1, 1);
   renderTinyVertex(1.5f, Point(790, 460), true);

   // Transforms between and around shapes.
   b->pushMatrix();
   translateBy(Point(650, 520));
   for(int k = 0; k < 12; k++) {
      b->rotate(30);
      b->pushMatrix();
      translateBy(Point(40, 0));
      scaleUniform(1.5f);
      setColor(F32(k) / 12, 1 - F32(k) / 12, 0.5f, 0.9f);
      drawSquare(Point(0, 0), 5, k % 2 == 0);
      drawStrokeString(-4, -4, 8, std::to_string(k));
      b->popMatrix();
   }
   b->popMatrix();

   // Vertex lists and every mode.
   std::vector<Point> zigzag;
   for(int k = 0; k < 20; k++)
      zigzag.push_back(Point(F32(300 + k * 9), F32(560 + (k % 2) * 25)));
   setColor(Colors::cyan, 0.7f);
   drawPointVector(zigzag, PrimitiveMode::LineStrip);
   drawOffsetPointVector(Point(0, -20), zigzag, PrimitiveMode::Lines);
   setColor(Colors::magenta, 0.5f);
   drawPointVector(zigzag, PrimitiveMode::TriangleStrip);
   const S16 diamond[] = {500, 560, 520, 540, 540, 560, 520, 580};
   setColor(Colors::orange);
   drawShortLineLoop(diamond, 4);
   const F32 tri[] = {560, 590, 580, 540, 600, 590, 570, 560, 590, 560, 580, 595, 0, 0};
   drawFloatVertexArray(tri, 7, PrimitiveMode::Triangles);  // the last point is left over
   setColor(Colors::red, 0.8f);
   drawHorizontalLine(20, 280, 590);
   drawVerticalLine(285, 480, 595);

   b->begin(PrimitiveMode::Quads);
   for(int k = 0; k < 3; k++) {
      setColor(1, F32(k) / 3, 0, 0.7f);
      emitVertex(F32(150 + k * 30), 540);
      emitVertex(F32(175 + k * 30), 545);
      emitVertex(F32(170 + k * 30), 575);
      emitVertex(F32(150 + k * 30), 570);
   }
   b->end();
   b->begin(PrimitiveMode::TriangleFan);
   emitVertex(250, 560);
   for(int k = 0; k <= 8; k++)
      emitVertex(250 + 25 * std::cos(F32(k) * 0.6f), 560 + 25 * std::sin(F32(k) * 0.6f));
   b->end();
   b->begin(PrimitiveMode::Points);
   for(int k = 0; k < 40; k++) {
      setColor(Colors::white, F32(k) / 40);
      emitVertex(F32(20 + k * 3), F32(470 + k % 5));
   }
   b->end();
   b->begin(PrimitiveMode::LineLoop);
   emitVertexY(500);
   emitVertex(5, 590);
   emitVertex(15, 500);
   b->end();
   b->begin(PrimitiveMode::LineLoop);  // a loop of two is the segment there and back
   emitVertex(30, 575);
   emitVertex(90, 585);
   b->end();
   b->begin(PrimitiveMode::LineStrip);  // a strip of one point draws nothing
   emitVertex(60, 560);
   b->end();
   emitVertex(70, 560);               // outside begin and end: nothing
   b->begin(PrimitiveMode::Polygon);  // a colour on each corner
   for(int k = 0; k < 6; k++) {
      setColor(F32(k % 2), F32(k % 3) / 2, F32(k) / 5, 0.9f);
      emitVertex(350 + 22 * std::cos(F32(k) * 1.05f), 450 + 22 * std::sin(F32(k) * 1.05f));
   }
   b->end();
   setColor(Colors::red, 0.8f);
   b->begin(PrimitiveMode::Lines);  // an odd vertex is dropped
   emitVertex(100, 480);
   emitVertex(130, 500);
   emitVertex(140, 480);
   b->end();

   // Additive glow, then the blend and the smoothing switched off, then other widths.
   b->setBlendMode(BlendMode::Additive);
   for(int k = 0; k < 10; k++) {
      setColor(0.3f, 0.2f, 0.1f, 0.5f);
      drawFilledCircle(Point(F32(400 + k * 6), 500), 20);
   }
   setAlphaBlending();
   b->setBlending(false);
   setColor(Colors::green, 0.3f);
   drawSquare(Point(120, 450), 8, true);
   b->setBlending(true);
   b->setLineSmoothing(false);
   setColor(Colors::white);
   drawCircle(Point(200, 450), 15);
   b->setLineSmoothing(true);
   b->setLineWidth(1);
   drawCircle(Point(240, 450), 15);
   b->setLineWidth(3.5f);
   setColor(Colors::yellow, 0.8f);
   drawArc(Point(280, 450), 15, 1, 5);
   b->setLineWidth(2);

   // Widths changed between fills, and changed and set back between lines, as small text does:
   // each line keeps the width it was drawn in.
   for(S32 k = 0; k < 6; k++) {
      const Point c(F32(330 + k * 30), 450);
      b->setLineWidth(k % 2 ? 1 : 3);
      setColor(Colors::cyan, 0.5f);
      drawSquare(c, 9, true);
      b->setLineWidth(k % 3 ? 2.5f : 1.5f);
      b->setLineWidth(1);
      setColor(Colors::red, 0.7f);
      drawSquare(c, 12, false);
      b->setLineWidth(k % 2 ? 1 : 3);
      drawStrokeString(c.x - 8, 470, 7, "w" + std::to_string(k));
   }
   b->setLineWidth(2);
}

}  // namespace TestSupport
