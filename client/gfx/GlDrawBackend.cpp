#include "client/gfx/GlDrawBackend.h"

#include <GL/gl.h>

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

}  // namespace

void GlDrawBackend::setColor(F32 r, F32 g, F32 b, F32 a)
{
   glColor4f(r, g, b, a);
}

void GlDrawBackend::begin(PrimitiveMode mode)
{
   glBegin(glMode(mode));
}

void GlDrawBackend::vertex(F32 x, F32 y)
{
   glVertex2f(x, y);
}

void GlDrawBackend::end()
{
   glEnd();
}

void GlDrawBackend::drawArray(PrimitiveMode mode, const F32 *xy, S32 count)
{
   drawClientArray(mode, GL_FLOAT, xy, count);
}

void GlDrawBackend::drawArray(PrimitiveMode mode, const S16 *xy, S32 count)
{
   drawClientArray(mode, GL_SHORT, xy, count);
}

void GlDrawBackend::translate(F32 x, F32 y)
{
   glTranslatef(x, y, 0);
}

void GlDrawBackend::scale(F32 x, F32 y)
{
   glScalef(x, y, 1);
}

void GlDrawBackend::rotate(F32 degrees)
{
   glRotatef(degrees, 0, 0, 1);
}

void GlDrawBackend::pushMatrix()
{
   glPushMatrix();
}

void GlDrawBackend::popMatrix()
{
   glPopMatrix();
}

void GlDrawBackend::setBlending(bool on)
{
   if(on)
      glEnable(GL_BLEND);
   else
      glDisable(GL_BLEND);
}

void GlDrawBackend::setBlendMode(BlendMode mode)
{
   glBlendFunc(GL_SRC_ALPHA, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void GlDrawBackend::setLineWidth(F32 width)
{
   glLineWidth(width);
}

void GlDrawBackend::setLineSmoothing(bool on)
{
   if(on)
      glEnable(GL_LINE_SMOOTH);
   else
      glDisable(GL_LINE_SMOOTH);
}

void GlDrawBackend::setViewport(S32 x, S32 y, S32 w, S32 h)
{
   glViewport(x, y, w, h);
}

void GlDrawBackend::setProjection(F32 left, F32 right, F32 bottom, F32 top)
{
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glOrtho(left, right, bottom, top, 0, 1);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
}

void GlDrawBackend::setScissor(S32 x, S32 y, S32 w, S32 h)
{
   glScissor(x, y, w, h);
   glEnable(GL_SCISSOR_TEST);
}

void GlDrawBackend::setClearColor(F32 r, F32 g, F32 b, F32 a)
{
   glClearColor(r, g, b, a);
}

void GlDrawBackend::clear()
{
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
   // The frame being drawn is in the back buffer until the swap; after it the buffer's contents
   // are undefined, so callers read before they swap.
   glReadBuffer(GL_BACK);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb);
   return true;
}

}  // namespace Orv
