// The drawing back end of the program: OpenGL 1.x client vertex arrays in the current context.
//
// Vertices are collected, each with the colour current when it came, and sent in as few draws as
// the order allows: line loops and strips become separate segments, triangle fans and polygons of
// one colour become triangles, and consecutive primitives of the same kind (points, segments,
// triangles) join one array. Segments and triangles are rasterised one by one whichever primitive
// they came in, so the frame is the same as with one draw a primitive; what changes is the cost
// of a draw in the graphics library, which on a software renderer is most of a frame's time.
// Collected vertices are placed where OpenGL would place them (the product of its projection and
// model-view matrices, as OpenGL forms it, applied in the order its vertex stage applies it: the
// same floats) and drawn with both matrices at identity, so moving the matrix (a translate after
// every character of stroke text) sends nothing. A line width takes effect when a line is drawn
// in it. Any other call (blending, the frame set-up, a read) first sends what is collected, so the
// order of drawing and state never changes. Code that calls OpenGL itself calls flush() first;
// swapBuffers does.
#pragma once

#include "client/gfx/DrawBackend.h"

#include <vector>

namespace Orv {

class GlDrawBackend : public DrawBackend {
public:
   void setColor(F32 r, F32 g, F32 b, F32 a) override;
   void begin(PrimitiveMode mode) override;
   void vertex(F32 x, F32 y) override;
   void end() override;
   void drawArray(PrimitiveMode mode, const F32 *xy, S32 count) override;
   void drawArray(PrimitiveMode mode, const S16 *xy, S32 count) override;
   void drawColoredArray(PrimitiveMode mode, const F32 *xy, const F32 *rgba, S32 strideBytes, S32 count) override;

   void translate(F32 x, F32 y) override;
   void scale(F32 x, F32 y) override;
   void rotate(F32 degrees) override;
   void pushMatrix() override;
   void popMatrix() override;

   void setBlending(bool on) override;
   void setBlendMode(BlendMode mode) override;
   void setLineWidth(F32 width) override;
   void setLineSmoothing(bool on) override;
   void setPolygonSmoothing(bool on) override;
   void setPointSize(F32 size) override;

   void setViewport(S32 x, S32 y, S32 w, S32 h) override;
   void setProjection(F32 left, F32 right, F32 bottom, F32 top) override;
   void setScissor(S32 x, S32 y, S32 w, S32 h) override;
   void setClearColor(F32 r, F32 g, F32 b, F32 a) override;
   void clear() override;
   bool readPixels(S32 x, S32 y, S32 w, S32 h, U8 *rgb) override;
   bool isScissorEnabled() override;
   void setScissorEnabled(bool on) override;

   F32 getMatrixScaleX() override;
   /// Reports a GL error after each step on standard output ("GL ERROR: %i", then the step's
   /// own line) and goes on.
   U32 createTexture(S32 w, S32 h, const U8 *rgb) override;
   void deleteTexture(U32 texture) override;
   void drawTexturedQuads(U32 texture, const F32 *xy, const F32 *uv, S32 count) override;
   void beginOverlay(F32 left, F32 right, F32 bottom, F32 top) override;
   void endOverlay() override;

   /// Draws what is collected and sets OpenGL's current colour to the last one given.
   void flush();
   /// Off: every call goes to OpenGL at once, immediate mode (what the collected draws must equal).
   void setBatching(bool on);
   bool isBatching() const { return mBatching; }
   /// A new OpenGL context starts at its defaults (video shut down and started again): what is
   /// collected is dropped and the current colour is white again.
   void resetContext();

private:
   struct Vertex {
      F32 x, y;
      F32 r, g, b, a;
   };
   /// A collected vertex: its clip coordinates and colour.
   struct PlacedVertex {
      F32 x, y, z, w;
      F32 r, g, b, a;
   };
   enum class Batch { None, Points, Segments, Triangles };

   void addPrimitive(PrimitiveMode mode, const Vertex *v, S32 count);
   /// Makes room for a primitive of the kind (sending what is collected when it is of another
   /// kind or full), copies its vertices and returns the index of the first.
   U16 startPrimitive(Batch kind, const Vertex *v, S32 count);
   /// Draws the vertices in the mode through OpenGL's matrices.
   void drawVertices(PrimitiveMode mode, const Vertex *v, S32 count);
   /// Reads OpenGL's matrices and forms the product that places collected vertices.
   void updatePlacement();
   /// OpenGL's line width set to the one asked for.
   void sendLineWidth();
   Vertex at(F32 x, F32 y) const { return {x, y, mColor[0], mColor[1], mColor[2], mColor[3]}; }

   bool mBatching = true;
   F32 mColor[4] = {1, 1, 1, 1};
   bool mColorSent = true;
   bool mInPrimitive = false;
   PrimitiveMode mMode = PrimitiveMode::Points;
   std::vector<Vertex> mPrimitive;
   std::vector<Vertex> mScratch;
   Batch mBatch = Batch::None;
   std::vector<PlacedVertex> mBatchVertices;
   std::vector<U16> mBatchIndices;

   F32 mProjection[16] = {};
   F32 mPlacement[16] = {};  ///< projection x model-view, column by column
   bool mProjectionKnown = false;
   bool mPlacementKnown = false;

   F32 mLineWidth = 1;    ///< the width asked for
   F32 mGlLineWidth = 1;  ///< the width OpenGL has
};

/// The program's OpenGL back end (current unless a test installed another).
GlDrawBackend &getGlDrawBackend();

}  // namespace Orv
