// A drawing back end for tests that need no window: it records every primitive the drawing layer
// emits (mode, vertices as given and as placed by the current matrix, colour), keeps the matrix
// stack and the frame set-up, and counts calls. Creating one installs it as the current back end;
// destroying it puts the previous one back.
//
//   RecordingDrawBackend rec;
//   drawArc(Point(0, 0), 10, 0, 0.5f);
//   EXPECT_EQ(rec.primitives.size(), 1u);
//   EXPECT_EQ(rec.primitives[0].vertices.size(), 4u);
#pragma once

#include "client/gfx/DrawBackend.h"
#include "core/Color.h"
#include "core/geom/Point.h"

#include <cmath>
#include <vector>

namespace TestSupport {

/// A 2D affine matrix: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix2D {
   float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
   Orv::Point apply(float x, float y) const { return Orv::Point(a * x + c * y + tx, b * x + d * y + ty); }
   bool operator==(const Matrix2D &) const = default;
};

struct RecordedPrimitive {
   Orv::PrimitiveMode mode = Orv::PrimitiveMode::Points;
   std::vector<Orv::Point> vertices;  ///< as the drawing layer gave them
   std::vector<Orv::Point> placed;    ///< through the matrix current at the time
   Orv::Color color;                  ///< the colour current at begin
   float alpha = 1;
   std::vector<Orv::Color> vertexColors;  ///< per vertex: the colour current then (or its array entry)
   std::vector<float> vertexAlphas;
   bool fromArray = false;  ///< drawn from a vertex array rather than between begin and end
   unsigned texture = 0;    ///< the texture of textured quads (0: untextured)
   std::vector<Orv::Point> uvs;  ///< their texture coordinates
   Orv::BlendMode blendMode = Orv::BlendMode::Alpha;  ///< the blend function at the time
   bool blending = false;
   bool inOverlay = false;  ///< drawn between beginOverlay and endOverlay
};

/// A texture the back end was given.
struct RecordedTexture {
   int width = 0, height = 0;
   std::vector<unsigned char> rgb;
   bool deleted = false;
};

class RecordingDrawBackend : public Orv::DrawBackend {
public:
   RecordingDrawBackend() : mPrevious(Orv::getDrawBackend()) { Orv::setDrawBackend(this); }
   ~RecordingDrawBackend() override { Orv::setDrawBackend(mPrevious == this ? nullptr : mPrevious); }
   RecordingDrawBackend(const RecordingDrawBackend &) = delete;
   RecordingDrawBackend &operator=(const RecordingDrawBackend &) = delete;

   // ---- what was recorded ---------------------------------------------------------------------
   std::vector<RecordedPrimitive> primitives;
   Orv::Color color;
   float alpha = 1;
   Matrix2D matrix;
   std::vector<Matrix2D> matrixStack;
   int pushes = 0;  ///< pushMatrix calls
   int colorCalls = 0;
   int coloredArrays = 0;  ///< drawColoredArray calls
   int strayVertices = 0;  ///< vertices outside a begin/end pair
   int unbalanced = 0;     ///< begin inside begin, end without begin, pop of an empty stack
   bool blending = false;
   Orv::BlendMode blendMode = Orv::BlendMode::Alpha;
   int blendModeCalls = 0;
   float lineWidth = 1;
   bool lineSmoothing = false;
   bool polygonSmoothing = false;
   float pointSize = 1;
   int viewport[4] = {0, 0, 0, 0};
   float projection[4] = {0, 0, 0, 0};  ///< left, right, bottom, top
   int scissor[4] = {0, 0, 0, 0};
   bool scissorOn = false;
   float clearColor[4] = {0, 0, 0, 0};
   int clears = 0;
   int scissorOffClears = 0;  ///< clears made while the scissor test was off
   std::vector<RecordedTexture> textures;  ///< texture n is textures[n - 1]
   float overlayProjection[4] = {0, 0, 0, 0};
   int overlayDepth = 0;
   int overlays = 0;

   /// Forgets the primitives (state and matrix are kept).
   void clearPrimitives() { primitives.clear(); }
   size_t vertexCount() const
   {
      size_t n = 0;
      for(const RecordedPrimitive &p : primitives)
         n += p.vertices.size();
      return n;
   }
   /// The box around every placed vertex (min, max); an empty recording gives two zero points.
   std::pair<Orv::Point, Orv::Point> placedBounds() const
   {
      bool first = true;
      Orv::Point lo, hi;
      for(const RecordedPrimitive &p : primitives)
         for(const Orv::Point &v : p.placed) {
            if(first) {
               lo = hi = v;
               first = false;
            }
            lo.x = std::fmin(lo.x, v.x);
            lo.y = std::fmin(lo.y, v.y);
            hi.x = std::fmax(hi.x, v.x);
            hi.y = std::fmax(hi.y, v.y);
         }
      return {lo, hi};
   }

   // ---- the back end --------------------------------------------------------------------------
   void setColor(float r, float g, float b, float a) override
   {
      color = Orv::Color(r, g, b);
      alpha = a;
      colorCalls++;
   }
   void begin(Orv::PrimitiveMode mode) override
   {
      if(mOpen)
         unbalanced++;
      mOpen = true;
      primitives.push_back(newPrimitive(mode, false));
   }
   void vertex(float x, float y) override
   {
      if(!mOpen) {
         strayVertices++;
         return;
      }
      primitives.back().vertices.push_back(Orv::Point(x, y));
      primitives.back().placed.push_back(matrix.apply(x, y));
      primitives.back().vertexColors.push_back(color);
      primitives.back().vertexAlphas.push_back(alpha);
   }
   void end() override
   {
      if(!mOpen)
         unbalanced++;
      mOpen = false;
   }
   void drawArray(Orv::PrimitiveMode mode, const float *xy, int count) override { addArray(mode, xy, count); }
   void drawArray(Orv::PrimitiveMode mode, const short *xy, int count) override { addArray(mode, xy, count); }
   void drawColoredArray(Orv::PrimitiveMode mode, const float *xy, const float *rgba, int strideBytes,
                         int count) override
   {
      if(mOpen)
         unbalanced++;
      primitives.push_back(newPrimitive(mode, true));
      RecordedPrimitive &p = primitives.back();
      for(int i = 0; i < count; i++) {
         const float *v = reinterpret_cast<const float *>(reinterpret_cast<const char *>(xy) + long(i) * strideBytes);
         const float *c = reinterpret_cast<const float *>(reinterpret_cast<const char *>(rgba) + long(i) * strideBytes);
         p.vertices.push_back(Orv::Point(v[0], v[1]));
         p.placed.push_back(matrix.apply(v[0], v[1]));
         p.vertexColors.push_back(Orv::Color(c[0], c[1], c[2]));
         p.vertexAlphas.push_back(c[3]);
      }
      coloredArrays++;
   }

   void translate(float x, float y) override
   {
      matrix.tx += matrix.a * x + matrix.c * y;
      matrix.ty += matrix.b * x + matrix.d * y;
   }
   void scale(float x, float y) override
   {
      matrix.a *= x;
      matrix.b *= x;
      matrix.c *= y;
      matrix.d *= y;
   }
   void rotate(float degrees) override
   {
      float r = degrees * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
      Matrix2D m = matrix;
      matrix.a = m.a * cs + m.c * sn;
      matrix.b = m.b * cs + m.d * sn;
      matrix.c = -m.a * sn + m.c * cs;
      matrix.d = -m.b * sn + m.d * cs;
   }
   void pushMatrix() override
   {
      matrixStack.push_back(matrix);
      pushes++;
   }
   void popMatrix() override
   {
      if(matrixStack.empty()) {
         unbalanced++;
         return;
      }
      matrix = matrixStack.back();
      matrixStack.pop_back();
   }

   void setBlending(bool on) override { blending = on; }
   void setBlendMode(Orv::BlendMode mode) override
   {
      blendMode = mode;
      blendModeCalls++;
   }
   void setLineWidth(float width) override { lineWidth = width; }
   void setLineSmoothing(bool on) override { lineSmoothing = on; }
   void setPolygonSmoothing(bool on) override { polygonSmoothing = on; }
   void setPointSize(float size) override { pointSize = size; }

   void setViewport(int x, int y, int w, int h) override
   {
      viewport[0] = x, viewport[1] = y, viewport[2] = w, viewport[3] = h;
   }
   void setProjection(float left, float right, float bottom, float top) override
   {
      projection[0] = left, projection[1] = right, projection[2] = bottom, projection[3] = top;
      matrix = Matrix2D();
   }
   void setScissor(int x, int y, int w, int h) override
   {
      scissor[0] = x, scissor[1] = y, scissor[2] = w, scissor[3] = h;
      scissorOn = true;
   }
   void setClearColor(float r, float g, float b, float a) override
   {
      clearColor[0] = r, clearColor[1] = g, clearColor[2] = b, clearColor[3] = a;
   }
   void clear() override
   {
      clears++;
      if(!scissorOn)
         scissorOffClears++;
   }
   bool readPixels(int, int, int w, int h, unsigned char *rgb) override
   {
      for(long i = 0; i < long(w) * long(h) * 3; i++)
         rgb[i] = 0;
      return false;
   }

   bool isScissorEnabled() override { return scissorOn; }
   void setScissorEnabled(bool on) override { scissorOn = on; }

   float getMatrixScaleX() override { return matrix.a; }
   unsigned createTexture(int w, int h, const unsigned char *rgb) override
   {
      RecordedTexture t;
      t.width = w;
      t.height = h;
      t.rgb.assign(rgb, rgb + long(w) * long(h) * 3);
      textures.push_back(t);
      return unsigned(textures.size());
   }
   void deleteTexture(unsigned texture) override
   {
      if(texture >= 1 && texture <= textures.size())
         textures[texture - 1].deleted = true;
   }
   void drawTexturedQuads(unsigned texture, const float *xy, const float *uv, int count) override
   {
      addArray(Orv::PrimitiveMode::Quads, xy, count);
      primitives.back().texture = texture;
      for(int i = 0; i < count; i++)
         primitives.back().uvs.push_back(Orv::Point(uv[2 * i], uv[2 * i + 1]));
   }
   void beginOverlay(float left, float right, float bottom, float top) override
   {
      overlayProjection[0] = left, overlayProjection[1] = right;
      overlayProjection[2] = bottom, overlayProjection[3] = top;
      mSavedOverlay.push_back({matrix, blending, blendMode, scissorOn});
      matrix = Matrix2D();
      overlayDepth++;
      overlays++;
   }
   void endOverlay() override
   {
      if(mSavedOverlay.empty()) {
         unbalanced++;
         return;
      }
      matrix = mSavedOverlay.back().matrix;
      blending = mSavedOverlay.back().blending;
      blendMode = mSavedOverlay.back().blendMode;
      scissorOn = mSavedOverlay.back().scissorOn;
      mSavedOverlay.pop_back();
      overlayDepth--;
   }

private:
   struct SavedOverlay {
      Matrix2D matrix;
      bool blending;
      Orv::BlendMode blendMode;
      bool scissorOn;
   };

   RecordedPrimitive newPrimitive(Orv::PrimitiveMode mode, bool fromArray) const
   {
      RecordedPrimitive p;
      p.mode = mode;
      p.color = color;
      p.alpha = alpha;
      p.fromArray = fromArray;
      p.blendMode = blendMode;
      p.blending = blending;
      p.inOverlay = overlayDepth > 0;
      return p;
   }
   template <typename T>
   void addArray(Orv::PrimitiveMode mode, const T *xy, int count)
   {
      if(mOpen)
         unbalanced++;
      primitives.push_back(newPrimitive(mode, true));
      for(int i = 0; i < count; i++) {
         primitives.back().vertices.push_back(Orv::Point(float(xy[2 * i]), float(xy[2 * i + 1])));
         primitives.back().placed.push_back(matrix.apply(float(xy[2 * i]), float(xy[2 * i + 1])));
         primitives.back().vertexColors.push_back(color);
         primitives.back().vertexAlphas.push_back(alpha);
      }
   }

   Orv::DrawBackend *mPrevious;
   bool mOpen = false;
   std::vector<SavedOverlay> mSavedOverlay;
};

}  // namespace TestSupport
