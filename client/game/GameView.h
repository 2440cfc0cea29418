// The client game's view of the world, drawn on the game's canvas: the normal view centred on the
// player's ship, and the commander map blending from it to the whole level as the zoom runs. The
// objects of the view are drawn in their layers, sorted by draw order, with the wall outlines
// before the top layer and the effects after each layer.
#pragma once

#include "client/render/Starfield.h"
#include "core/BasicTypes.h"
#include "core/geom/Point.h"

#include <functional>

namespace Orv {

class ClientGame;
class Ship;

class GameView {
public:
   /// Draws the effects of one pass (0 under the objects' top layer, 1 over it) at the commander
   /// zoom fraction given.
   typedef std::function<void(S32 pass, F32 commanderZoomFraction)> EffectsRenderer;

   /// The world centred on the ship; nothing without a ship to follow. The deploy marker of the
   /// engineer's menu is drawn through the callback when given.
   void renderNormal(ClientGame *game, const std::function<void(Ship *)> &deployMarker = {});
   /// The level seen from above, blended from the normal view by the zoom fraction.
   void renderCommander(ClientGame *game);

   void setEffectsRenderer(EffectsRenderer renderer) { mEffects = std::move(renderer); }

   /// The stars of the rectangle centre +- visible / 2 at the alpha: tiles of 1024 world units;
   /// with starsInDistance the tiles move a third slower than the world.
   void drawStars(F32 alpha, const Point &centre, const Point &visible, bool starsInDistance) const;

   /// The scale and the world point at the canvas centre of the current view (the same transform
   /// as ClientGame::worldToScreenPoint); false without a ship.
   static bool getViewTransform(ClientGame *game, Point &scale, Point &centre);

private:
   void renderObjects(ClientGame *game, const Point &centre, const Point &visible, bool commander);

   Starfield mStars;
   EffectsRenderer mEffects;
};

}  // namespace Orv
