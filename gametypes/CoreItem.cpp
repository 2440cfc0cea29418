/*
 * Runs an item whose health is split over ten panels on a turning ring. damageObject picks a panel
 * by angle, lowers it and marks its bit dirty; writeUpdate sends changed panels as 4-bit levels,
 * and readUpdate turns them into health, debris and explosions on the client. The ring's geometry
 * is a cache derived from the game clock: idle clears it on the server and client main loops, and
 * getPanelGeometry rebuilds it at the next use, so hits, repairs and drawing in between share the
 * same panels. Once mDestroyed is set, further damage is ignored while the object waits for its
 * delayed deletion.
 */
#include "gametypes/CoreItem.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "gametypes/CoreDrawing.h"
#include "gametypes/CoreGameType.h"
#include "net/BitStream.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(CoreItem, GameGroupMask, 0)

namespace {

constexpr F32 TwoPi = 6.28318530718f;
const Color SmokeColor(0.2f, 0.2f, 0.2f);

/// The vector scaled to the length (zero stays zero).
Point scaledTo(Point p, F32 length)
{
   p.normalize(length);
   return p;
}

}  // namespace

CoreItem::CoreItem(const Point &pos) : Item(pos, CoreExtentRadius)
{
   setObjectTypeNumber(CoreType);
   setGhostable(true);
   setKillMessage(StringTableEntry("crashed into a core"));
   // This call also fills mPanelHealth, which has no initial value of its own.
   setStartingHealth(DefaultStartingHealth);
   mHeartbeatTimer.reset(HeartbeatStartMs);
}

// PxObject is a virtual base, so the most derived class has to pass the source on to it. The panel
// array cannot be copied in the initialiser list like the other members and is copied in the body.
CoreItem::CoreItem(const CoreItem &other)
   : PxObject(other),
     Item(other),
     mGeometry(other.mGeometry),
     mDestroyed(other.mDestroyed),
     mBeingAttacked(other.mBeingAttacked),
     mStartingHealth(other.mStartingHealth),
     mPanelFullHealth(other.mPanelFullHealth),
     mHeartbeatTimer(other.mHeartbeatTimer),
     mExplosionTimer(other.mExplosionTimer),
     mAttackedTimer(other.mAttackedTimer),
     mExplosionCount(other.mExplosionCount)
{
   std::copy(other.mPanelHealth, other.mPanelHealth + PanelCount, mPanelHealth);
}

EditorObject *CoreItem::clone() const
{
   return new CoreItem(*this);
}

void CoreItem::setStartingHealth(F32 health)
{
   mStartingHealth = health;
   // Ten hit points are a starting health of 0.01 and give each panel 0.001. Every call refills
   // the panels, so damage already taken is lost.
   mPanelFullHealth = health * 0.1f;
   std::fill(mPanelHealth, mPanelHealth + PanelCount, mPanelFullHealth);
}

bool CoreItem::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 4)
      return false;
   // A core of no (or no finite) health could never be destroyed and its health fraction would
   // divide by zero.
   F64 hitPoints = atof(argv[1]);
   // The negated comparison also catches NaN, which a plain test for zero or less would let
   // through. Text that is no number reads as 0 and is rejected here too.
   if(!(hitPoints > 0) || !std::isfinite(hitPoints))
      return false;
   // Members change only after the checks, so a line rejected above leaves the core as it was.
   mTeam = atoi(argv[0]);
   setStartingHealth(F32(hitPoints * 0.001));
   // The team and hit points are dropped, so the base finds the position at the front of its
   // arguments.
   return Parent::processArguments(argc - 2, argv + 2, game);
}

std::string CoreItem::toLevelCode(F32 gridSize) const
{
   // The hit points with "%f", from the shortest number the reader turns back into this starting
   // health: a core of 40 hit points is written "40.000000", not "39.999999" (the float of 0.04
   // times 1000). A value that six decimals cannot hold keeps its shortest form.
   auto readsBack = [this](const char *text) { return F32(std::atof(text) * 0.001) == mStartingHealth; };
   char shortest[64];
   // Seventeen significant digits identify a double, so the loop has a match by its last pass. For
   // 40 hit points one digit is enough: "4e+01" reads back, and the "%f" below turns it into
   // "40.000000". The test repeats the arithmetic of processArguments, and the two must change
   // together.
   for(int digits = 1; digits <= 17; digits++) {
      std::snprintf(shortest, sizeof(shortest), "%.*g", digits, double(mStartingHealth) * 1000);
      if(readsBack(shortest))
         break;
   }
   char hitPoints[64];
   std::snprintf(hitPoints, sizeof(hitPoints), "%f", std::atof(shortest));
   // For example, 0.00000001 hit points would print as "0.000000", which processArguments refuses,
   // so "1e-08" is written instead.
   if(!readsBack(hitPoints))
      std::snprintf(hitPoints, sizeof(hitPoints), "%s", shortest);
   return std::string(getNetClassRep()->getClassName()) + " " + intToString(mTeam) + " " + hitPoints + " " +
      geomToString(gridSize);
}

bool CoreItem::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
   (void)stateIndex;
   centre = getPos();
   radius = CoreRadius;
   return true;
}

bool CoreItem::collide(GameObject *other)
{
   (void)other;
   return true;
}

void CoreItem::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
   // The team has to be set before this point, because addCore uses it to decide which teams lose
   // a point.
   if(CoreGameType *core = game ? dynamic_cast<CoreGameType *>(game->getGameType()) : nullptr)
      core->addCore(this, mTeam);
}

// ---- health ------------------------------------------------------------------------------------

F32 CoreItem::getTotalPanelHealth() const
{
   F32 sum = 0;
   for(F32 health : mPanelHealth)
      sum += health;
   return sum;
}

F32 CoreItem::getHealth()
{
   return mStartingHealth > 0 ? getTotalPanelHealth() / mStartingHealth : 0;
}

U32 CoreItem::healthLevel(F32 health, F32 fullHealth)
{
   // Half health gives 7.5 and is cut to level 7. One hundredth gives 0.15, which would be cut to
   // 0, so the clamp lifts it to 1 and a client does not take a living panel for a dead one.
   F32 x = fullHealth > 0 ? health / fullHealth : 0;
   if(!(x > 0))
      return 0;
   return U32(std::clamp(S32(x * 15), 1, 15));
}

// ---- panels ------------------------------------------------------------------------------------

U32 CoreItem::getClockMs() const
{
   GameType *gameType = getGameType(getGame());
   return gameType ? U32(gameType->getGameTimer().getSteadyClock()) : 0;
}

const CorePanelGeometry &CoreItem::getPanelGeometry()
{
   if(mGeometry.valid)
      return mGeometry;
   const Point p = getPos();
   // The mask keeps the clock in 0 to 16383, so the ring turns once in 16384 ms: at 4096 ms the
   // angle is a quarter turn, about 1.571. It also keeps the number small enough for a float to
   // hold exactly.
   mGeometry.angle = F32(getClockMs() & 0x3FFF) * TwoPi / 16384;
   for(S32 i = 0; i < PanelCount; i++) {
      F32 a = mGeometry.angle + F32(i) * TwoPi / PanelCount;
      mGeometry.vertices[i] = p + Point(std::cos(a), std::sin(a)) * CoreRadius;
   }
   for(S32 i = 0; i < PanelCount; i++) {
      // Panel i runs from vertex i to the next, and the modulo closes the ring by joining panel 9
      // to vertex 0.
      mGeometry.midpoints[i] = (mGeometry.vertices[i] + mGeometry.vertices[(i + 1) % PanelCount]) * 0.5f;
      // Six tenths of the way from the centre to the midpoint: the midpoint lies about 95 units
      // out, the repair point about 57.
      mGeometry.repairPoints[i] = p * 0.4f + mGeometry.midpoints[i] * 0.6f;
   }
   mGeometry.valid = true;
   return mGeometry;
}

S32 CoreItem::getPanelAt(const Point &point)
{
   const CorePanelGeometry &geometry = getPanelGeometry();
   const Point p = getPos();
   // Subtracting the rotation gives an angle measured from vertex 0. fmod keeps the sign, so
   // negative results are moved up a full turn. A direction of -0.5 against a rotation of 1 gives
   // -1.5, then about 4.78, which divided by 0.628 falls in panel 7.
   F32 angle = std::atan2(point.y - p.y, point.x - p.x) - geometry.angle;
   angle = std::fmod(angle, TwoPi);
   if(angle < 0)
      angle += TwoPi;
   // Rounding can put an angle just under 2 pi on the eleventh panel.
   return std::clamp(S32(angle / (TwoPi / PanelCount)), 0, PanelCount - 1);
}

std::vector<Point> CoreItem::getRepairLocations(const Point &repairOrigin)
{
   std::vector<Point> points;
   const CorePanelGeometry &geometry = getPanelGeometry();
   for(S32 i = 0; i < PanelCount; i++) {
      // Dead and full panels are both left out. damageObject applies the same conditions and
      // reach, so the points offered here match the panels a repair would change.
      if(!(mPanelHealth[i] > 0 && mPanelHealth[i] < mPanelFullHealth))
         continue;
      const Point &a = geometry.vertices[i];
      const Point &b = geometry.vertices[(i + 1) % PanelCount];
      if((a - repairOrigin).lenSquared() < RepairReach * RepairReach ||
         (b - repairOrigin).lenSquared() < RepairReach * RepairReach)
         points.push_back(geometry.repairPoints[i]);
   }
   return points;
}

void CoreItem::damageObject(DamageInfo *info)
{
   // Once the core is destroyed this stops further hits from scoring it a second time.
   if(mDestroyed || !info || info->amount == 0)
      return;
   GameObject *damager = info->source;
   const CorePanelGeometry &geometry = getPanelGeometry();

   if(info->amount < 0) {
      // A repair ray: the damaged, living panels with a corner near the repairer.
      if(!damager)
         return;
      const Point from = damager->getPos();
      for(S32 i = 0; i < PanelCount; i++) {
         if(!(mPanelHealth[i] > 0 && mPanelHealth[i] < mPanelFullHealth))
            continue;
         const Point &a = geometry.vertices[i];
         const Point &b = geometry.vertices[(i + 1) % PanelCount];
         if((a - from).lenSquared() >= RepairReach * RepairReach &&
            (b - from).lenSquared() >= RepairReach * RepairReach)
            continue;
         // The amount is negative, so subtracting it adds health: -1 restores 0.001, capped at
         // full. Each panel in reach receives the whole amount; it is not divided among them.
         mPanelHealth[i] = std::min(mPanelHealth[i] - info->amount * 0.001f, mPanelFullHealth);
         markDirty(FirstPanelMask << i);
      }
      return;
   }

   // Hits from the core's own team change no health and do not start the attacked timer.
   if(damager && damager->getTeam() == mTeam)
      return;
   // Point damage, or damage without a source, uses the place of the hit. Other damage strikes the
   // panel facing the source's position.
   Point hit = info->kind == DamageInfo::PointDamage || !damager ? info->hitPoint : damager->getPos();
   S32 panel = getPanelAt(hit);
   if(mPanelHealth[panel] > 0) {
      // Clamping at exactly 0 matters, because the death tests here, in emitSmoke and in
      // readUpdate compare with 0.
      mPanelHealth[panel] = std::max(mPanelHealth[panel] - info->amount * 0.001f, 0.0f);
      markDirty(FirstPanelMask << panel);
   }

   if(mPanelHealth[panel] == 0 && getTotalPanelHealth() == 0) {
      // The server decides the destruction; a client hears of it in the update.
      if(isGhost())
         return;
      if(CoreGameType *core = dynamic_cast<CoreGameType *>(getGameType(getGame())))
         core->coreDestroyed(damager ? damager->getOwner() : nullptr, mTeam);
      mDestroyed = true;
      // The delay leaves time for the client's three explosions, which are spaced at least 600 ms
      // apart.
      deleteObject(DeleteDelayMs);
      markDirty(DestroyedMask);
      disableCollision();
      return;
   }
   // Each hit that gets this far restarts the 600 ms, so steady fire keeps the core marked as
   // attacked.
   mAttackedTimer.reset(AttackedTimeMs);
}

// ---- the tick ----------------------------------------------------------------------------------

void CoreItem::idle(IdleCallPath path)
{
   const U32 ms = mCurrentMove.time;
   if(path == ServerIdleMainLoop) {
      mGeometry.valid = false;
      // When the time runs out there may be no panel change to send, so this bit makes the update
      // that clears the clients' attacked flag.
      if(mAttackedTimer.update(ms))
         markDirty(AttackedMask);
      return;
   }
   if(path != ClientIdleMainLoop)
      return;
   mGeometry.valid = false;

   if(mDestroyed) {
      // readUpdate has already played the first explosion and started the timer. The remaining
      // ones come from here, each on a tick that finds the timer at 0.
      if(mExplosionTimer.getCurrent() > 0)
         mExplosionTimer.update(ms);
      else if(mExplosionCount < ExplosionCount) {
         doExplosion();
         mExplosionTimer.reset(ExplosionIntervalMs);
      }
   }

   if(mHeartbeatTimer.getCurrent() > 0)
      mHeartbeatTimer.update(ms);
   else {
      getSoundSink()->playEffect(SoundProfile(44), getPos());
      F32 h = getHealth();
      // The pause shrinks with the square of the health: 2000 ms undamaged, 875 ms at half health
      // and 500 ms at none.
      mHeartbeatTimer.reset(U32(HeartbeatMinMs + S32(1500 * h * h)));
   }

   if(getRealMilliseconds() % 100 < 20)
      emitSmoke();
}

void CoreItem::emitSmoke()
{
   const CorePanelGeometry &geometry = getPanelGeometry();
   const Point p = getPos();
   for(S32 i = 0; i < PanelCount; i++) {
      if(mPanelHealth[i] != 0)
         continue;
      Point d = scaledTo(geometry.midpoints[i] - p, 100);
      F32 r1 = randomUnitFloat(), r2 = randomUnitFloat(), r3 = randomUnitFloat();
      // The first term drives the particle outward through the dead panel and the second pushes it
      // sideways. With r1 at 0.5 the outward speed is 350.
      Point vel = d * (2 + 3 * r1) + Point(d.y, -d.x) * (r2 - 0.2f);
      getEffects()->addParticle(p, vel, SmokeColor, 0.5f + r3, ParticleKind::Point);
   }
}

void CoreItem::doExplosion()
{
   S32 n = mExplosionCount;
   Point pos = getPos();
   if(n > 0) {
      F32 s1 = randomBool() ? 1.0f : -1.0f, s2 = randomBool() ? 1.0f : -1.0f;
      // The first explosion sits at the centre and later ones are scattered. An offset of 71 on
      // both axes is about 100 units out, close to the rim.
      pos += Point(s1 * randomUnitFloat() * 71, s2 * randomUnitFloat() * 71);
   }
   SoundSink *sound = getSoundSink();
   EffectsSink *effects = getEffects();
   sound->playEffect(SoundProfile(45), 1 - F32(n) * 0.25f, pos, Point(0, 0));
   Color team = getTeamColor(mTeam);
   const Color white(1, 1, 1);
   std::vector<Color> colors = {Color(1, 0, 0), team, white,          team, Color(0, 0, 1), team,
                                white,          team, Color(1, 1, 0), team, white,          team};
   // Later explosions are weaker: the blast goes 600, 500, 400, the explosion size 4, 3, 2, and
   // the volume above 1, 0.75, 0.5.
   effects->addBlast(pos, F32(6 - n) * 100);
   effects->addExplosion(pos, F32(4 - n), colors);
   mExplosionCount = n + 1;
}

void CoreItem::doPanelDebris(S32 panel)
{
   const CorePanelGeometry &geometry = getPanelGeometry();
   const Point p = getPos();
   Point n = scaledTo(geometry.midpoints[panel] - p, 100);
   Point t(n.y, -n.x);
   SoundSink *sound = getSoundSink();
   EffectsSink *effects = getEffects();
   auto r = [] { return randomUnitFloat(); };
   auto piece = [&](const Color &color, const Point &pos, const Point &vel) {
      std::vector<Point> outline = {Point(0, 0), Point(0, 10 * r())};
      F32 life = 250 + 50 * r();
      F32 angle = r() * TwoPi;
      effects->addDebrisPiece(outline, color, pos, vel, life, angle, 4 * r() - 2);
   };

   const Point &a = geometry.vertices[panel];
   const Point &b = geometry.vertices[(panel + 1) % PanelCount];
   Color team = getTeamColor(mTeam);
   for(U32 k = 0, count = randomRange(5, 15); k < count; k++) {
      Point pos = a + (b - a) * r();
      // The outward factor can be negative, so some pieces fly inward: r at 0.5 gives 40 outward,
      // r at 0.2 gives 20 inward.
      piece(team, pos, n * 0.2f * (10 * r() - 3) + t * 0.05f * (30 * r() - 15));
   }
   // Grey pieces halfway out to the midpoints, then the first repair points.
   for(U32 j = 0, count = randomRange(5, 15); j < count; j++) {
      // Indexes 0 to 9 take midpoints, and index 14 takes repair point 4. Raising the count beyond
      // 20 would run past the arrays.
      const Point &towards = j < U32(PanelCount) ? geometry.midpoints[j] : geometry.repairPoints[j - PanelCount];
      piece(SmokeColor, (p + towards) * 0.5f, n * 0.2f * (2 * r() - 0.5f) + t * 0.05f * (20 * r() - 10));
   }
   sound->playEffect(SoundProfile(46), geometry.midpoints[panel]);
}

// ---- replication -------------------------------------------------------------------------------

U32 CoreItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   // readUpdate must read in exactly this order: the base's part, the team on the first update,
   // the destroyed flag, the panels if it is clear, then the attacked flag.
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   if(updateMask & InitialMask)
      writeTeam(stream);
   if(!stream->writeFlag(mDestroyed))
      for(S32 i = 0; i < PanelCount; i++)
         if(stream->writeFlag(updateMask & (FirstPanelMask << i)))
            stream->writeInt(healthLevel(mPanelHealth[i], mPanelFullHealth), 4);
   stream->writeFlag(mAttackedTimer.getCurrent() > 0);
   return retMask;
}

void CoreItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   if(update.initialPart)
      readTeam(stream);
   if(stream->readFlag()) {
      std::fill(mPanelHealth, mPanelHealth + PanelCount, 0.0f);
      // A later update can repeat the destroyed flag, and this test keeps the explosions from
      // starting over.
      if(!mDestroyed) {
         disableCollision();
         mDestroyed = true;
         mExplosionCount = 0;
         mExplosionTimer.reset(ExplosionIntervalMs);
         doExplosion();
      }
   }
   else
      for(S32 i = 0; i < PanelCount; i++) {
         if(!stream->readFlag())
            continue;
         // Level 7 becomes 7/15 of a full panel and level 15 a full one. The starting health is
         // not written by writeUpdate, so the client scales by its own full value; the fraction
         // from getHealth still holds.
         F32 health = F32(stream->readInt(4)) / 15 * mPanelFullHealth;
         // The old health has to be compared before it is overwritten, so debris appears only on
         // the change from living to dead.
         bool died = mPanelHealth[i] > 0 && health == 0;
         mPanelHealth[i] = health;
         if(died)
            doPanelDebris(i);
      }
   mBeingAttacked = stream->readFlag();
}

// ---- drawing and the editor --------------------------------------------------------------------

void CoreItem::renderItem(const Point &pos)
{
   // A destroyed core stays in the game until its deletion, so drawing stops here while the
   // explosions play.
   if(mDestroyed)
      return;
   const CorePanelGeometry &geometry = getPanelGeometry();
   CoreDrawing drawing;
   drawing.pos = pos;
   drawing.size = CoreRadius;
   drawing.teamColor = getTeamColor(mTeam);
   drawing.clockMs = getClockMs();
   drawing.panelGeometry.assign(geometry.vertices, geometry.vertices + PanelCount);
   std::copy(mPanelHealth, mPanelHealth + PanelCount, drawing.panelHealth);
   drawing.fullPanelHealth = mPanelFullHealth;
   getCanvas()->paint(drawing);
}

void CoreItem::renderDockIcon()
{
   getCanvas()->paint(CoreSimpleDrawing{getPos(), Color(1, 1, 1), 10});
}

void CoreItem::renderEditor(F32 scale)
{
   (void)scale;
   getCanvas()->paint(CoreSimpleDrawing{getPos(), getTeamColor(mTeam), 200});
}

F32 CoreItem::getEditorRadius(F32 scale)
{
   return CoreRadius * scale + 5;
}

std::string CoreItem::getAttributeString()
{
   // Health is a float in thousandths, so rounding avoids showing a value one too low when the
   // product falls just short of a whole number.
   return "Health: " + intToString(S32(std::lround(mStartingHealth * 1000)));
}

const char *CoreItem::getEditorHelpString()
{
   return "Core.  Destroy to score.";
}
const char *CoreItem::getPrettyNamePlural()
{
   return "Cores";
}
const char *CoreItem::getOnDockName()
{
   return "Core";
}
const char *CoreItem::getOnScreenName()
{
   return "Core";
}

bool CoreItem::createAttributeMenu(EditorAttributeList &items)
{
   EditorAttribute hitPoints = EditorAttribute::counter("Hit points:", 1, 1, 1000, "", "", "");
   hitPoints.value = 10;
   // Hit points are the single entry, and both editing methods below rely on finding it at index
   // 0.
   items = {hitPoints};
   return true;
}

void CoreItem::startEditingAttrs(EditorAttributeList &items)
{
   if(!items.empty())
      items[0].value = S32(std::lround(mStartingHealth * 1000));
}

void CoreItem::doneEditingAttrs(const EditorAttributeList &items)
{
   // The menu holds whole hit points, so a core loaded with 2.6 shows 3 and is stored as 0.003
   // when editing ends.
   if(!items.empty())
      setStartingHealth(F32(items[0].value) * 0.001f);
}

}  // namespace Orv
