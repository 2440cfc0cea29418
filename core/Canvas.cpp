/*
 * Paints a drawing by looking up its type in a shared table and passing the canvas and the untyped
 * drawing to the painter found.
 */
#include "core/Canvas.h"

#include <map>

namespace Orv {

namespace {

// Built on first use, so static initializers elsewhere can register painters safely.
std::map<std::type_index, PainterRegistry::Painter> &painters()
{
   static std::map<std::type_index, PainterRegistry::Painter> table;
   return table;
}

/// Draws nothing and runs no painter.
class SilentCanvas : public Canvas {
public:
   void paintKind(std::type_index, const void *) override {}
};

}  // namespace

void Canvas::paintKind(std::type_index kind, const void *drawing)
{
   runPainter(kind, drawing);
}

bool Canvas::runPainter(std::type_index kind, const void *drawing)
{
   const PainterRegistry::Painter *painter = PainterRegistry::find(kind);
   // An unregistered kind draws nothing; paintKind drops this false.
   if(!painter)
      return false;
   (*painter)(*this, drawing);
   return true;
}

void PainterRegistry::add(std::type_index kind, Painter painter)
{
   // Adding a kind again replaces its painter.
   painters()[kind] = std::move(painter);
}

void PainterRegistry::remove(std::type_index kind)
{
   painters().erase(kind);
}

const PainterRegistry::Painter *PainterRegistry::find(std::type_index kind)
{
   auto found = painters().find(kind);
   // Points into the map: adding other kinds keeps it valid, removing this one doesn't.
   return found == painters().end() ? nullptr : &found->second;
}

Canvas *getSilentCanvas()
{
   static SilentCanvas silent;
   return &silent;
}

}  // namespace Orv
