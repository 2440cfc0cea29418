// The four line widths the game's drawing uses, all derived from the standard width (the client's
// "LineWidth" setting, see getDefaultLineWidth): narrow is half of it, wide one and a half times,
// extra wide twice. A drawing that changes the width puts the standard width back before it
// returns.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

enum class LineWidth {
   Narrow,
   Standard,
   Wide,
   ExtraWide,
};

F32 getLineWidth(LineWidth width);
/// Makes the width current on the drawing back end.
void useLineWidth(LineWidth width);

}  // namespace Orv
