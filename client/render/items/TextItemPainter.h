// How text items look: a text laid along a line of the level, or, when the text is the game's
// name spelt exactly "Plaxor", the logo in its place.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <string>

namespace Orv {

/// The text in the colour at the size, its baseline running from the start toward the end point.
/// The text "Plaxor" draws the whole logo instead, green, at size / 129 of its units.
void renderTextItem(const std::string &text, const Point &start, const Point &end, F32 size, const Color &color);

}  // namespace Orv
