// The drawing back end of the program: OpenGL 1.x immediate mode and client vertex arrays in the
// current context.
#pragma once

#include "client/gfx/DrawBackend.h"

namespace Orv {

class GlDrawBackend : public DrawBackend {
public:
   void setColor(F32 r, F32 g, F32 b, F32 a) override;
   void begin(PrimitiveMode mode) override;
   void vertex(F32 x, F32 y) override;
   void end() override;
   void drawArray(PrimitiveMode mode, const F32 *xy, S32 count) override;
   void drawArray(PrimitiveMode mode, const S16 *xy, S32 count) override;

   void translate(F32 x, F32 y) override;
   void scale(F32 x, F32 y) override;
   void rotate(F32 degrees) override;
   void pushMatrix() override;
   void popMatrix() override;

   void setBlending(bool on) override;
   void setBlendMode(BlendMode mode) override;
   void setLineWidth(F32 width) override;
   void setLineSmoothing(bool on) override;

   void setViewport(S32 x, S32 y, S32 w, S32 h) override;
   void setProjection(F32 left, F32 right, F32 bottom, F32 top) override;
   void setScissor(S32 x, S32 y, S32 w, S32 h) override;
   void setClearColor(F32 r, F32 g, F32 b, F32 a) override;
   void clear() override;
   bool readPixels(S32 x, S32 y, S32 w, S32 h, U8 *rgb) override;
};

}  // namespace Orv
