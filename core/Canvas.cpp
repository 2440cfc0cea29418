#include "core/Canvas.h"

#include <map>

namespace Orv {

namespace {

std::map<std::type_index, PainterRegistry::Painter> &painters()
{
   static std::map<std::type_index, PainterRegistry::Painter> table;
   return table;
}

}  // namespace

void Canvas::paint(const Drawing &drawing)
{
   PainterRegistry::paint(*this, drawing);
}

void PainterRegistry::add(std::type_index kind, Painter painter)
{
   painters()[kind] = std::move(painter);
}

void PainterRegistry::remove(std::type_index kind)
{
   painters().erase(kind);
}

const PainterRegistry::Painter *PainterRegistry::find(const Drawing &drawing)
{
   auto found = painters().find(std::type_index(typeid(drawing)));
   return found == painters().end() ? nullptr : &found->second;
}

bool PainterRegistry::paint(Canvas &canvas, const Drawing &drawing)
{
   const Painter *painter = find(drawing);
   if(!painter)
      return false;
   (*painter)(canvas, drawing);
   return true;
}

Canvas *getSilentCanvas()
{
   static Canvas silent;
   return &silent;
}

}  // namespace Orv
