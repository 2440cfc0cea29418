#include "client/gfx/GlDrawBackend.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace Orv {

namespace {

GLenum glMode(PrimitiveMode mode)
{
   switch(mode) {
      case PrimitiveMode::Points: return GL_POINTS;
      case PrimitiveMode::Lines: return GL_LINES;
      case PrimitiveMode::LineLoop: return GL_LINE_LOOP;
      case PrimitiveMode::LineStrip: return GL_LINE_STRIP;
      case PrimitiveMode::Triangles: return GL_TRIANGLES;
      case PrimitiveMode::TriangleStrip: return GL_TRIANGLE_STRIP;
      case PrimitiveMode::TriangleFan: return GL_TRIANGLE_FAN;
      case PrimitiveMode::Quads: return GL_QUADS;
      case PrimitiveMode::Polygon: return GL_POLYGON;
   }
   return GL_POINTS;
}

// Without a context every GL call is undefined; a call made before the window opens (or after it
// closes) does nothing instead.
bool haveContext()
{
   return glGetString(GL_VERSION) != nullptr;
}

// count x, y pairs of the GL type from a client array.
void drawClientArray(PrimitiveMode mode, GLenum type, const void *xy, S32 count)
{
   if(count <= 0)
      return;
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(2, type, 0, xy);
   glDrawArrays(glMode(mode), 0, count);
   glDisableClientState(GL_VERTEX_ARRAY);
}

// A collected draw is sent before it grows past this many vertices.
constexpr std::size_t MaxBatchVertices = 1 << 16;

// p = a b for column-major 4 x 4 matrices, each element summed in this order, as OpenGL forms the
// product of its projection and model-view matrices (the same floats, so a vertex placed here
// lands on the same point as one OpenGL places).
void multiply(F32 *p, const F32 *a, const F32 *b)
{
   F32 r[16];
   for(S32 i = 0; i < 4; i++) {
      const F32 ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
      for(S32 j = 0; j < 4; j++)
         r[4 * j + i] = ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
   }
   std::memcpy(p, r, sizeof r);
}

}  // namespace

GlDrawBackend &getGlDrawBackend()
{
   // Never destroyed: what is shut down from other objects' destructors may still draw or flush.
   static GlDrawBackend *backend = new GlDrawBackend;
   return *backend;
}

void GlDrawBackend::setBatching(bool on)
{
   flush();
   mBatching = on;
}

void GlDrawBackend::resetContext()
{
   mBatchVertices.clear();
   mBatchIndices.clear();
   mBatch = Batch::None;
   mInPrimitive = false;
   mColor[0] = mColor[1] = mColor[2] = mColor[3] = 1;
   mColorSent = true;
   mProjectionKnown = mPlacementKnown = false;
   mLineWidth = mGlLineWidth = 1;
}

void GlDrawBackend::drawVertices(PrimitiveMode mode, const Vertex *v, S32 count)
{
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_COLOR_ARRAY);
   glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
   glColorPointer(4, GL_FLOAT, sizeof(Vertex), &v->r);
   glDrawArrays(glMode(mode), 0, count);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   // After a draw from a colour array the current colour is undefined.
   mColorSent = false;
}

void GlDrawBackend::updatePlacement()
{
   if(!mProjectionKnown) {
      glGetFloatv(GL_PROJECTION_MATRIX, mProjection);
      mProjectionKnown = true;
   }
   F32 modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
   glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
   multiply(mPlacement, mProjection, modelView);
   mPlacementKnown = true;
}

void GlDrawBackend::sendLineWidth()
{
   if(mLineWidth != mGlLineWidth) {
      glLineWidth(mLineWidth);
      mGlLineWidth = mLineWidth;
   }
}

void GlDrawBackend::flush()
{
   if(!mBatchIndices.empty()) {
      PrimitiveMode mode = mBatch == Batch::Points ? PrimitiveMode::Points
         : mBatch == Batch::Segments               ? PrimitiveMode::Lines
                                                   : PrimitiveMode::Triangles;
      // The vertices are placed already: both matrices are identity for the draw, then what they
      // were.
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      const PlacedVertex *v = mBatchVertices.data();
      glVertexPointer(4, GL_FLOAT, sizeof(PlacedVertex), &v->x);
      glColorPointer(4, GL_FLOAT, sizeof(PlacedVertex), &v->r);
      glDrawElements(glMode(mode), S32(mBatchIndices.size()), GL_UNSIGNED_SHORT, mBatchIndices.data());
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      mColorSent = false;
   }
   mBatchVertices.clear();
   mBatchIndices.clear();
   mBatch = Batch::None;
   // Code that calls OpenGL itself flushes first and may move the matrices: read them again.
   mProjectionKnown = mPlacementKnown = false;
   sendLineWidth();
   if(!mColorSent) {
      glColor4f(mColor[0], mColor[1], mColor[2], mColor[3]);
      mColorSent = true;
   }
}

U16 GlDrawBackend::startPrimitive(Batch kind, const Vertex *v, S32 count)
{
   // Lines collected so far are drawn in the width OpenGL has; a line in another width starts a
   // draw of its own.
   if(kind != mBatch || mBatchVertices.size() + std::size_t(count) > MaxBatchVertices ||
      (kind == Batch::Segments && mLineWidth != mGlLineWidth)) {
      flush();
      mBatch = kind;
   }
   if(!mPlacementKnown)
      updatePlacement();
   U16 first = U16(mBatchVertices.size());
   // Each clip coordinate as OpenGL's vertex stage forms it from (x, y, 0, 1): a row of the
   // product times the vertex, summed left to right (no fused multiply-add: the same floats).
   const F32 *m = mPlacement;
   for(S32 i = 0; i < count; i++) {
      const F32 x = v[i].x, y = v[i].y;
      PlacedVertex p;
      p.x = m[0] * x + m[4] * y + m[8] * 0.0f + m[12];
      p.y = m[1] * x + m[5] * y + m[9] * 0.0f + m[13];
      p.z = m[2] * x + m[6] * y + m[10] * 0.0f + m[14];
      p.w = m[3] * x + m[7] * y + m[11] * 0.0f + m[15];
      p.r = v[i].r;
      p.g = v[i].g;
      p.b = v[i].b;
      p.a = v[i].a;
      mBatchVertices.push_back(p);
   }
   return first;
}

// OpenGL's primitives taken apart into what the rasteriser draws anyway: single points, single
// segments (a strip's segment i joins vertices i and i + 1, a loop's last joins the last vertex to
// the first; a loop of two is that segment twice), single triangles (a fan's triangle i is
// vertices 0, i + 1, i + 2; a polygon is drawn as a fan). The vertices are kept once and the
// segments and triangles name them, so each is transformed once as in its own draw. A fan or
// polygon whose colour changes along its vertices, a triangle strip and quads keep their own
// draw: how they are cut into triangles decides the colours in between.
void GlDrawBackend::addPrimitive(PrimitiveMode mode, const Vertex *v, S32 n)
{
   if(n <= 0)
      return;
   bool own = n > S32(MaxBatchVertices);
   switch(mode) {
      case PrimitiveMode::Points: {
         if(own)
            break;
         U16 b = startPrimitive(Batch::Points, v, n);
         for(S32 i = 0; i < n; i++)
            mBatchIndices.push_back(U16(b + i));
         return;
      }
      case PrimitiveMode::Lines: {
         if(own)
            break;
         U16 b = startPrimitive(Batch::Segments, v, n);
         for(S32 i = 0; i + 1 < n; i += 2) {
            mBatchIndices.push_back(U16(b + i));
            mBatchIndices.push_back(U16(b + i + 1));
         }
         return;
      }
      case PrimitiveMode::LineStrip:
      case PrimitiveMode::LineLoop: {
         if(own)
            break;
         if(n < 2)
            return;
         U16 b = startPrimitive(Batch::Segments, v, n);
         for(S32 i = 0; i + 1 < n; i++) {
            mBatchIndices.push_back(U16(b + i));
            mBatchIndices.push_back(U16(b + i + 1));
         }
         if(mode == PrimitiveMode::LineLoop) {
            mBatchIndices.push_back(U16(b + n - 1));
            mBatchIndices.push_back(b);
         }
         return;
      }
      case PrimitiveMode::Triangles: {
         if(own)
            break;
         if(n < 3)
            return;
         U16 b = startPrimitive(Batch::Triangles, v, n);
         for(S32 i = 0; i + 2 < n; i += 3)
            for(S32 k = 0; k < 3; k++)
               mBatchIndices.push_back(U16(b + i + k));
         return;
      }
      case PrimitiveMode::TriangleFan:
      case PrimitiveMode::Polygon: {
         if(n < 3)
            return;
         bool oneColor = !own;
         for(S32 i = 1; i < n && oneColor; i++)
            oneColor = v[i].r == v[0].r && v[i].g == v[0].g && v[i].b == v[0].b && v[i].a == v[0].a;
         if(!oneColor)
            break;
         U16 b = startPrimitive(Batch::Triangles, v, n);
         for(S32 i = 1; i + 1 < n; i++) {
            mBatchIndices.push_back(b);
            mBatchIndices.push_back(U16(b + i));
            mBatchIndices.push_back(U16(b + i + 1));
         }
         return;
      }
      case PrimitiveMode::TriangleStrip:
      case PrimitiveMode::Quads: break;
   }
   flush();
   drawVertices(mode, v, n);
}

void GlDrawBackend::setColor(F32 r, F32 g, F32 b, F32 a)
{
   if(!mBatching) {
      glColor4f(r, g, b, a);
      return;
   }
   mColor[0] = r;
   mColor[1] = g;
   mColor[2] = b;
   mColor[3] = a;
   mColorSent = false;
}

void GlDrawBackend::begin(PrimitiveMode mode)
{
   if(!mBatching) {
      glBegin(glMode(mode));
      return;
   }
   mMode = mode;
   mPrimitive.clear();
   mInPrimitive = true;
}

void GlDrawBackend::vertex(F32 x, F32 y)
{
   if(!mBatching) {
      glVertex2f(x, y);
      return;
   }
   // Outside begin and end a vertex draws nothing.
   if(mInPrimitive)
      mPrimitive.push_back(at(x, y));
}

void GlDrawBackend::end()
{
   if(!mBatching) {
      glEnd();
      return;
   }
   if(!mInPrimitive)
      return;
   mInPrimitive = false;
   addPrimitive(mMode, mPrimitive.data(), S32(mPrimitive.size()));
}

void GlDrawBackend::drawArray(PrimitiveMode mode, const F32 *xy, S32 count)
{
   if(!mBatching) {
      drawClientArray(mode, GL_FLOAT, xy, count);
      return;
   }
   if(count <= 0)
      return;
   mScratch.clear();
   for(S32 i = 0; i < count; i++)
      mScratch.push_back(at(xy[2 * i], xy[2 * i + 1]));
   addPrimitive(mode, mScratch.data(), count);
}

void GlDrawBackend::drawArray(PrimitiveMode mode, const S16 *xy, S32 count)
{
   if(!mBatching) {
      drawClientArray(mode, GL_SHORT, xy, count);
      return;
   }
   if(count <= 0)
      return;
   mScratch.clear();
   for(S32 i = 0; i < count; i++)
      mScratch.push_back(at(F32(xy[2 * i]), F32(xy[2 * i + 1])));
   addPrimitive(mode, mScratch.data(), count);
}

void GlDrawBackend::drawColoredArray(PrimitiveMode mode, const F32 *xy, const F32 *rgba, S32 strideBytes, S32 count)
{
   if(count <= 0)
      return;
   // The caller's records are drawn where they lie: one draw of its own, after what was collected.
   flush();
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_COLOR_ARRAY);
   glVertexPointer(2, GL_FLOAT, strideBytes, xy);
   glColorPointer(4, GL_FLOAT, strideBytes, rgba);
   glDrawArrays(glMode(mode), 0, count);
   glDisableClientState(GL_COLOR_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   // After a draw from a colour array the current colour is undefined.
   mColorSent = false;
}

// The matrix calls need not send what is collected: it is placed already.
void GlDrawBackend::translate(F32 x, F32 y)
{
   glTranslatef(x, y, 0);
   mPlacementKnown = false;
}

void GlDrawBackend::scale(F32 x, F32 y)
{
   glScalef(x, y, 1);
   mPlacementKnown = false;
}

void GlDrawBackend::rotate(F32 degrees)
{
   glRotatef(degrees, 0, 0, 1);
   mPlacementKnown = false;
}

void GlDrawBackend::pushMatrix()
{
   glPushMatrix();
}

void GlDrawBackend::popMatrix()
{
   glPopMatrix();
   mPlacementKnown = false;
}

void GlDrawBackend::setBlending(bool on)
{
   flush();
   if(on)
      glEnable(GL_BLEND);
   else
      glDisable(GL_BLEND);
}

void GlDrawBackend::setBlendMode(BlendMode mode)
{
   flush();
   glBlendFunc(GL_SRC_ALPHA, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void GlDrawBackend::setLineWidth(F32 width)
{
   mLineWidth = width;
   if(!mBatching)
      sendLineWidth();
}

void GlDrawBackend::setLineSmoothing(bool on)
{
   flush();
   if(on)
      glEnable(GL_LINE_SMOOTH);
   else
      glDisable(GL_LINE_SMOOTH);
}

void GlDrawBackend::setPolygonSmoothing(bool on)
{
   flush();
   if(on)
      glEnable(GL_POLYGON_SMOOTH);
   else
      glDisable(GL_POLYGON_SMOOTH);
}

void GlDrawBackend::setPointSize(F32 size)
{
   flush();
   glPointSize(size);
}

void GlDrawBackend::setViewport(S32 x, S32 y, S32 w, S32 h)
{
   flush();
   glViewport(x, y, w, h);
}

void GlDrawBackend::setProjection(F32 left, F32 right, F32 bottom, F32 top)
{
   flush();
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glOrtho(left, right, bottom, top, 0, 1);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   mProjectionKnown = mPlacementKnown = false;
}

void GlDrawBackend::setScissor(S32 x, S32 y, S32 w, S32 h)
{
   flush();
   glScissor(x, y, w, h);
   glEnable(GL_SCISSOR_TEST);
}

void GlDrawBackend::setClearColor(F32 r, F32 g, F32 b, F32 a)
{
   flush();
   glClearColor(r, g, b, a);
}

void GlDrawBackend::clear()
{
   flush();
   glClear(GL_COLOR_BUFFER_BIT);
}

bool GlDrawBackend::readPixels(S32 x, S32 y, S32 w, S32 h, U8 *rgb)
{
   if(w <= 0 || h <= 0)
      return false;
   if(!haveContext()) {
      std::memset(rgb, 0, std::size_t(w) * std::size_t(h) * 3);
      return false;
   }
   flush();
   // The frame being drawn is in the back buffer until the swap; after it the buffer's contents
   // are undefined, so callers read before they swap.
   glReadBuffer(GL_BACK);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb);
   return true;
}

bool GlDrawBackend::isScissorEnabled()
{
   return haveContext() && glIsEnabled(GL_SCISSOR_TEST);
}

void GlDrawBackend::setScissorEnabled(bool on)
{
   flush();
   if(on)
      glEnable(GL_SCISSOR_TEST);
   else
      glDisable(GL_SCISSOR_TEST);
}

F32 GlDrawBackend::getMatrixScaleX()
{
   if(!haveContext())
      return 1;
   GLfloat m[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, m);
   return m[0];
}

U32 GlDrawBackend::createTexture(S32 w, S32 h, const U8 *rgb)
{
   if(!haveContext() || w <= 0 || h <= 0)
      return 0;
   flush();
   GLenum error = glGetError();
   if(error != GL_NO_ERROR)
      std::printf("GL ERROR: %i\n", int(error));
   GLuint texture = 0;
   glGenTextures(1, &texture);
   if((error = glGetError()) != GL_NO_ERROR)
      std::printf("glGenTextures() error: %i\n", int(error));
   glBindTexture(GL_TEXTURE_2D, texture);
   if((error = glGetError()) != GL_NO_ERROR)
      std::printf("glBindTexture() error: %i\n", int(error));
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
   if((error = glGetError()) != GL_NO_ERROR)
      std::printf("glTexImage2D() error: %i\n", int(error));
   glBindTexture(GL_TEXTURE_2D, 0);
   return texture;
}

void GlDrawBackend::deleteTexture(U32 texture)
{
   if(texture && haveContext()) {
      flush();
      GLuint t = texture;
      glDeleteTextures(1, &t);
   }
}

void GlDrawBackend::drawTexturedQuads(U32 texture, const F32 *xy, const F32 *uv, S32 count)
{
   if(count <= 0)
      return;
   // What was collected goes first, and the current colour is the one the quads take.
   flush();
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glVertexPointer(2, GL_FLOAT, 0, xy);
   glTexCoordPointer(2, GL_FLOAT, 0, uv);
   glDrawArrays(GL_QUADS, 0, count);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   glBindTexture(GL_TEXTURE_2D, 0);
   glDisable(GL_TEXTURE_2D);
}

void GlDrawBackend::beginOverlay(F32 left, F32 right, F32 bottom, F32 top)
{
   flush();
   glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   glOrtho(left, right, bottom, top, -1, 1);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
   mProjectionKnown = mPlacementKnown = false;
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_POLYGON_SMOOTH);
}

void GlDrawBackend::endOverlay()
{
   flush();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   mProjectionKnown = mPlacementKnown = false;
   glPopAttrib();
   // The current colour came back with the attributes: the next flush sends the one last given.
   mColorSent = false;
}

}  // namespace Orv
