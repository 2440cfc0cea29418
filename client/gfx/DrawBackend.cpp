/*
 * Each lookup reads one shared pointer, so an installed back end must outlive its stay there.
 */
#include "client/gfx/DrawBackend.h"

#include "client/gfx/GlDrawBackend.h"

namespace Orv {

namespace {

DrawBackend *gBackend = nullptr;  // the OpenGL one

}  // namespace

DrawBackend *getDrawBackend()
{
   return gBackend ? gBackend : &getGlDrawBackend();
}

void setDrawBackend(DrawBackend *backend)
{
   gBackend = backend;
}

}  // namespace Orv
