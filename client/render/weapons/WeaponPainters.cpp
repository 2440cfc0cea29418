/*
 * Draws projectiles, grenades, mines and spy bugs, each from its state at the moment of the call:
 * age, fuse, armed or visible. Nothing is kept between frames, so the blinking and turning follow
 * wholly from the values passed in. The paint functions at the end adapt the drawing records to
 * these functions, choosing the grenade style and screening the projectile style on the way.
 */
#include "client/render/weapons/WeaponPainters.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/LineWidths.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "objects/weapons/GrenadeDrawing.h"
#include "objects/weapons/MineDrawing.h"
#include "objects/weapons/ProjectileDrawing.h"
#include "objects/weapons/SpyBugDrawing.h"
#include "objects/weapons/WeaponInfo.h"

#include <algorithm>

namespace Orv {

namespace {

// Eight x, y pairs per star. Both share the inner corners at 2 units; the points reach 6 in one
// and 8 in the other.
const S16 ProjectileInner[] = {-2, 2, 0, 6, 2, 2, 6, 0, 2, -2, 0, -6, -2, -2, -6, 0};
const S16 ProjectileOuter[] = {-2, 2, 0, 8, 2, 2, 8, 0, 2, -2, 0, -8, -2, -2, -8, 0};

}  // namespace

void renderProjectile(S32 style, const Point &pos, U32 time)
{
   // Styles come checked from the weapon table; one outside it has no looks.
   if(style < 0 || style >= ProjectileStyleCount)
      return;
   const ProjectileInfo &info = gProjInfo[style];
   DrawBackend *backend = getDrawBackend();
   SavedMatrix saved;
   translateBy(pos);
   scaleUniform(info.scale);

   // Each star turns inside its own push and pop, so the second starts from the placed and scaled
   // matrix and not from the first star's angle.
   backend->pushMatrix();
   // The backend's angle is in degrees, unlike that of rotateBy. The inner star makes one turn in
   // 720 ms: 180 ms gives 90 degrees.
   backend->rotate(F32(time % 720) / 2);
   setColor(info.projColors[0]);
   drawShortLineLoop(ProjectileInner, 8);
   backend->popMatrix();

   backend->pushMatrix();
   // The minus sign reverses the turn, and the shorter cycle makes it twice as fast, one turn in
   // 360 ms. Both cycles end on a whole turn, so the wrap does not show.
   backend->rotate(180 - F32(time % 360));
   setColor(info.projColors[1]);
   drawShortLineLoop(ProjectileOuter, 8);
   backend->popMatrix();
}

void renderMine(const Point &pos, bool armed, bool visible)
{
   F32 alpha = 1;
   if(visible) {
      setColor(Colors::gray50, alpha);
      drawCircle(pos, 50);
   }
   else {
      useLineWidth(LineWidth::Narrow);
      // The alpha set here also dims the body and the armed core below.
      alpha = 0.25f;
   }
   setColor(Color(0.8f, 0.8f, 0.8f), alpha);
   drawCircle(pos, 10);
   if(armed) {
      setColor(Color(0.8f, 0, 0), alpha);
      drawCircle(pos, 6);
   }
   if(!visible)
      useLineWidth(LineWidth::Standard);
}

bool isGrenadeMarkLit(F32 x)
{
   // The lit bands narrow as x falls: 0.8 is lit, 0.6 dark, 0.5 lit, 0.35 dark.
   return (x > 0.7f && x <= 0.85f) || (x > 0.4f && x <= 0.55f) || (x > 0.2f && x <= 0.3f) || (x > 0.1f && x <= 0.15f) ||
      x <= 0.05f;
}

void renderGrenade(S32 style, const Point &pos, F32 fuseFraction)
{
   setColor(Colors::white);
   drawCircle(pos, 10);

   const bool lit = isGrenadeMarkLit(fuseFraction);
   if(style == 1 || style == 3)
      setColor(Color(1, std::min(1.25f - fuseFraction, 1.0f), 0));
   else
      setColor(Colors::red);
   // Styles 1 and 2 fall back to an outline between blinks, so the mark never disappears.
   if((lit && (style == 1 || style == 2)) || style == 3 || style == 4)
      drawFilledCircle(pos, 6);
   else
      drawCircle(pos, 6);
}

void renderSpyBug(const Color &teamColor, const Point &pos, bool visible)
{
   if(visible) {
      setColor(teamColor);
      drawFilledCircle(pos, 15);
      setColor(Colors::gray50);
      drawCircle(pos, 15);
      drawStrokeString(pos.x - 3, pos.y - 5, 10, "S");
   }
   else {
      useLineWidth(LineWidth::Narrow);
      // The hidden form leaves out the team colour, so the ring does not tell whose bug it is.
      setColor(Color(0.25f, 0.25f, 0.25f));
      drawCircle(pos, 5);
      useLineWidth(LineWidth::Standard);
   }
}

// ---- the weapons' looks records ----------------------------------------------------------------

namespace {

void paintProjectile(Canvas &, const ProjectileDrawing &d)
{
   // The range is tested before the cast to S32; a style outside it becomes -1, for which nothing
   // is drawn.
   renderProjectile(d.style < U32(ProjectileStyleCount) ? S32(d.style) : -1, d.pos, d.ageMs);
}

void paintGrenade(Canvas &, const GrenadeDrawing &d)
{
   // The game's grenades are of style 1: the mark glows from orange to yellow as it blinks.
   renderGrenade(1, d.pos, d.fuseFraction);
}

void paintMine(Canvas &, const MineDrawing &d)
{
   renderMine(d.pos, d.armed, d.visible);
}

void paintSpyBug(Canvas &, const SpyBugDrawing &d)
{
   renderSpyBug(d.teamColor, d.pos, d.visible);
}

const PainterRegistration<ProjectileDrawing> projectilePainter(&paintProjectile);
const PainterRegistration<GrenadeDrawing> grenadePainter(&paintGrenade);
const PainterRegistration<MineDrawing> minePainter(&paintMine);
const PainterRegistration<SpyBugDrawing> spyBugPainter(&paintSpyBug);

}  // namespace

}  // namespace Orv
