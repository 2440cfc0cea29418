// The canvas the client installs on the games it shows: the core's drawing seam over the drawing
// layer (client/gfx), so objects, game types and painters draw through the current back end
// (OpenGL in the program, the recording back end in tests). Its size is the game canvas of
// gScreenInfo (800 x 600 in play, larger in the editor's fullscreen).
#pragma once

#include "client/gfx/DrawBackend.h"
#include "core/Canvas.h"

namespace Orv {

class GfxCanvas : public Canvas {
public:
   F32 getWidth() const override;
   F32 getHeight() const override;

   void setColor(const Color &color, F32 alpha = 1) override;
   F32 getDefaultLineWidth() const override;
   void setLineWidth(F32 width) override;
   void pushTransform() override;
   void popTransform() override;
   void translate(const Point &offset) override;
   void rotate(F32 radians) override;
   void scale(F32 factor) override;

   void drawPointVector(const std::vector<Point> &points, DrawMode mode) override;
   void drawOffsetPointVector(const Point &offset, const std::vector<Point> &points, DrawMode mode) override;
   void drawSquare(const Point &centre, F32 halfSize, bool filled) override;
   void drawCircle(const Point &centre, F32 radius) override;
   void drawFilledCircle(const Point &centre, F32 radius) override;
   void drawFilledPolygon(const std::vector<Point> &points) override;
   void drawString(F32 x, F32 y, F32 size, const std::string &text) override;
   void drawCenteredString(F32 x, F32 y, F32 size, const std::string &text) override;
   F32 getStringWidth(F32 size, const std::string &text) const override;
};

/// The drawing layer's primitive mode of a core draw mode.
PrimitiveMode toPrimitiveMode(DrawMode mode);

}  // namespace Orv
