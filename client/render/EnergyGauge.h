// The HUD's energy gauge at the lower left of the canvas.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

/// The HUD's margins from the canvas edges, in canvas units.
constexpr S32 HudHorizontalMargin = 15;
constexpr S32 HudVerticalMargin = 15;

/// A bar 20 high from blue to cyan, 200 units long for a full ship (energy 100000), between white
/// end ticks, with a yellow tick 30 units in.
void renderEnergyGauge(S32 energy);

}  // namespace Orv
