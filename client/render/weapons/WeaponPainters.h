// How the things ships fire and plant look: bullets, grenades, mines and spy bugs.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

namespace Orv {

/// A bullet of the projectile style (0..3; its colours and scale from the projectile table): an
/// inner star turning one way and an outer star the other, by the time (ms).
void renderProjectile(S32 style, const Point &pos, U32 time);

/// A mine: its 50-unit trigger ring when visible (else drawn faint and narrow), its body and, when
/// armed, a red core.
void renderMine(const Point &pos, bool armed, bool visible);

/// Whether a grenade's mark is lit at a fuse fraction (1 just thrown, 0 exploding): it blinks
/// faster as the fuse runs down and stays lit at the end.
bool isGrenadeMarkLit(F32 fuseFraction);

/// A grenade of style 1..4: a white ring with a mark of radius 6 inside, orange turning yellow
/// (styles 1 and 3) or red; filled while lit (styles 1 and 2) or always (styles 3 and 4).
void renderGrenade(S32 style, const Point &pos, F32 fuseFraction);

/// A spy bug: a filled team-coloured disc with an "S" when visible, else a faint small ring.
void renderSpyBug(const Color &teamColor, const Point &pos, bool visible);

}  // namespace Orv
