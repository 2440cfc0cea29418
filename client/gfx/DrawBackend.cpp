#include "client/gfx/DrawBackend.h"

#include "client/gfx/GlDrawBackend.h"

namespace Orv {

namespace {

GlDrawBackend gGlBackend;
DrawBackend *gBackend = &gGlBackend;

}  // namespace

DrawBackend *getDrawBackend()
{
   return gBackend;
}

void setDrawBackend(DrawBackend *backend)
{
   gBackend = backend ? backend : &gGlBackend;
}

}  // namespace Orv
