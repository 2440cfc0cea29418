// What the drawing layer asks of the graphics library: colour, vertices between begin and end,
// client vertex arrays, the current matrix, blending, line width, and the frame set-up of the
// display modes (viewport, projection, scissor box, clear). The program draws through
// GlDrawBackend (plain OpenGL 1.x); tests install a recording back end and count exactly what a
// drawing call emits, without a window.
//
// One back end is current for the whole program, as the one OpenGL context is: getDrawBackend
// never returns null.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

/// How vertices are joined, as OpenGL's primitive modes.
enum class PrimitiveMode {
   Points,
   Lines,
   LineLoop,
   LineStrip,
   Triangles,
   TriangleStrip,
   TriangleFan,
   Quads,
   Polygon,
};

/// The blend functions the game uses.
enum class BlendMode {
   Alpha,     ///< source alpha, one minus source alpha
   Additive,  ///< source alpha, one
};

class DrawBackend {
public:
   virtual ~DrawBackend() = default;

   virtual void setColor(F32 r, F32 g, F32 b, F32 a) = 0;
   virtual void begin(PrimitiveMode mode) = 0;
   virtual void vertex(F32 x, F32 y) = 0;
   virtual void end() = 0;
   /// count points from an array of x, y pairs.
   virtual void drawArray(PrimitiveMode mode, const F32 *xy, S32 count) = 0;
   virtual void drawArray(PrimitiveMode mode, const S16 *xy, S32 count) = 0;
   /// count vertices from interleaved records strideBytes long: each record holds its x, y (two
   /// floats at xy) and its colour r, g, b, a (four floats at rgba).
   virtual void drawColoredArray(PrimitiveMode mode, const F32 *xy, const F32 *rgba, S32 strideBytes, S32 count) = 0;

   virtual void translate(F32 x, F32 y) = 0;
   virtual void scale(F32 x, F32 y) = 0;
   /// Turns the current matrix by the angle (degrees) about the z axis.
   virtual void rotate(F32 degrees) = 0;
   virtual void pushMatrix() = 0;
   virtual void popMatrix() = 0;

   virtual void setBlending(bool on) = 0;
   virtual void setBlendMode(BlendMode mode) = 0;
   virtual void setLineWidth(F32 width) = 0;
   virtual void setLineSmoothing(bool on) = 0;
   virtual void setPolygonSmoothing(bool on) = 0;
   /// The diameter of points drawn as Points.
   virtual void setPointSize(F32 size) = 0;

   // ---- frame set-up (display modes) ----------------------------------------------------------
   virtual void setViewport(S32 x, S32 y, S32 w, S32 h) = 0;
   /// Projection: identity then an orthographic projection with the bounds and depth 0..1;
   /// model-view: identity.
   virtual void setProjection(F32 left, F32 right, F32 bottom, F32 top) = 0;
   /// The scissor box in window pixels from the bottom left; the test on.
   virtual void setScissor(S32 x, S32 y, S32 w, S32 h) = 0;
   virtual void setClearColor(F32 r, F32 g, F32 b, F32 a) = 0;
   virtual void clear() = 0;
   /// Reads w x h pixels from (x, y) (bottom-left origin) of the frame being drawn as RGB bytes,
   /// rows bottom up, no padding. False when there is no frame to read (the buffer is zeroed).
   virtual bool readPixels(S32 x, S32 y, S32 w, S32 h, U8 *rgb) = 0;
   /// Whether the scissor test is on; switching it keeps the box.
   virtual bool isScissorEnabled() = 0;
   virtual void setScissorEnabled(bool on) = 0;

   // ---- screens and the console ---------------------------------------------------------------
   /// The x scale of the current model-view matrix (its first element).
   virtual F32 getMatrixScaleX() = 0;
   /// A texture of w x h RGB texels, rows from v = 0 up, sampled nearest-neighbour; 0 when none
   /// could be made.
   virtual U32 createTexture(S32 w, S32 h, const U8 *rgb) = 0;
   virtual void deleteTexture(U32 texture) = 0;
   /// Quads from count vertices (x, y pairs with their u, v texture coordinates, four a quad) in
   /// the current colour, textured.
   virtual void drawTexturedQuads(U32 texture, const F32 *xy, const F32 *uv, S32 count) = 0;
   /// Saves the enable flags, the blending and both matrices, then projects left..right by
   /// bottom..top (depth -1..1) with an identity model-view, depth test and polygon smoothing
   /// off; endOverlay restores what was saved.
   virtual void beginOverlay(F32 left, F32 right, F32 bottom, F32 top) = 0;
   virtual void endOverlay() = 0;
};

/// The current back end: the OpenGL one unless another is installed.
DrawBackend *getDrawBackend();
/// Installs a back end (null restores the OpenGL one); the caller keeps ownership.
void setDrawBackend(DrawBackend *backend);

}  // namespace Orv
