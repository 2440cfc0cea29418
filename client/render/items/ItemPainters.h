// How the level's items look: repair and energy pick-ups, test and resource items, asteroids and
// the worm's single spot.
#pragma once

#include "core/geom/Point.h"

namespace Orv {

/// A white square (half size 18, or 8 when small) around a red cross.
void renderRepairItem(const Point &pos, bool small);
/// An orange lightning bolt in a white square of half size 18.
void renderEnergyItem(const Point &pos);
/// A yellow heptagon of the radius.
void renderTestItem(const Point &pos, F32 radius);
/// The eight-pointed resource shape in white, at the scale.
void renderResourceItem(const Point &pos, F32 scale);
/// One of the four asteroid outlines (design 0..3) in grey 0.7, at the scale.
void renderAsteroid(S32 design, const Point &pos, F32 scale);
/// A small reddish diamond.
void renderWormSpot(const Point &pos);
/// A white circle.
void renderSoccerBall(const Point &pos, F32 radius);

}  // namespace Orv
