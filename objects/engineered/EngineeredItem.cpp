/*
 * Places, damages, heals and replicates the items that stand on walls, and decides where a ship
 * may build one. Placement goes through ray searches that give an anchor and a normal; the
 * outline, the buffered outline and the database extents are derived from those two values, so a
 * change to either must be followed by a rebuild. Health drives the state: crossing DisabledLevel
 * calls onDisabled or onEnabled, and damage down to 0 removes the item only if it holds a
 * resource. Building takes two steps that share a stored position and normal:
 * canCreateObjectAtLocation works them out and deployEngineeredItem uses them without checking
 * again.
 */
#include "objects/engineered/EngineeredItem.h"

#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameRules.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"
#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/ship/ModuleInfo.h"
#include "objects/ship/Ship.h"
#include "objects/walls/WallSegmentManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

namespace {

/// The box of the points.
Rect boxOf(const std::vector<Point> &points)
{
   // The code below reads points[0], so an empty list has to leave here.
   if(points.empty())
      return Rect();
   // Starting from the first point keeps the box to the points themselves, with no other corner
   // drawn in.
   Rect box(points[0], points[0]);
   for(const Point &p : points)
      box.unionPoint(p);
   return box;
}

/// The database objects of the test whose extents overlap the box.
Vector<DatabaseObject *> findIn(GridDatabase *database, TestFunc test, const Rect &box)
{
   Vector<DatabaseObject *> found;
   database->findObjects(test, found, box);
   return found;
}

// The same search for a single type number, as used for projectors and turrets, instead of a test
// function.
Vector<DatabaseObject *> findIn(GridDatabase *database, U8 type, const Rect &box)
{
   Vector<DatabaseObject *> found;
   database->findObjects(type, found, box);
   return found;
}

/// Whether the polygon crosses either long side of the beam.
bool crossesBeam(const std::vector<Point> &polygon, const std::vector<Point> &beam)
{
   // Relies on the corner order of getForceFieldBeamGeometry: corners 0-1 and 2-3 are the long
   // sides. The two short ends are not tested.
   return polygonIntersectsSegment(polygon, beam[0], beam[1]) || polygonIntersectsSegment(polygon, beam[2], beam[3]);
}

/// How far behind the point each wall-search ray starts, so that a point on a wall's surface
/// still finds that wall.
constexpr F32 RayBackOff = 0.1f;

/// A wall found nearer than this to the point it was looked for from is where the point already
/// stands: the point stays as it is (rebuilding the walls must not make it creep by rounding).
constexpr F32 OnWallDistance = 0.01f;

/// Walls found by two rays at distances this close are equally near: the first ray keeps its
/// wall, so that the rounding of each database's shapes cannot choose (a point midway between
/// two faces of a wall finds the same face in the game and in the editor).
constexpr F32 TieDistance = 0.001f;

/// The direction of the wall-search ray at angle i * pi / 8, exactly along the axes where it
/// points along one (so that an item on an upright wall keeps its other coordinate exactly).
Point rayDirection(S32 i)
{
   // Sixteen steps of pi / 8 make a full turn. For i = 4 the computed cosine is about 6e-17 rather
   // than 0; the threshold below turns it into 0, giving exactly (0, 1).
   const double angle = i * 3.14159265358979323846 / 8;
   const double c = std::cos(angle), s = std::sin(angle);
   return Point(F32(std::fabs(c) < 1e-9 ? 0 : c), F32(std::fabs(s) < 1e-9 ? 0 : s));
}

/// Twice the signed area of the wall's shape (a polygon, or edge pairs of closed outlines):
/// positive when its edges run anticlockwise, so that each edge's (e.y, -e.x) faces out of the
/// wall; 0 for a shape that encloses nothing (a lone edge of the editor's wall outline).
F32 doubleSignedArea(const std::vector<Point> &shape, bool polygonFormat)
{
   // Around the first point, in double: far from the origin the products would swamp the sum.
   if(shape.empty())
      return 0;
   const Point &o = shape[0];
   auto cross = [&o](const Point &a, const Point &b) {
      return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
   };
   // Each term is twice the signed area of the triangle formed by the first point and one edge.
   // For the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1 and 0, so the sum is 2, twice
   // its area, and positive because it runs anticlockwise.
   double area = 0;
   // A polygon lists each corner once, so the modulo closes the last edge. Otherwise the points
   // come as start and end pairs, and fewer than three edges (six points) cannot enclose anything.
   if(polygonFormat)
      for(size_t i = 0; i < shape.size(); i++)
         area += cross(shape[i], shape[(i + 1) % shape.size()]);
   else if(shape.size() >= 6)
      for(size_t i = 0; i + 1 < shape.size(); i += 2)
         area += cross(shape[i], shape[i + 1]);
   return F32(area);
}

}  // namespace

// ================================================================================================
// Geometry

void EngineeredItem::getTurretGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline)
{
   // p is the normal turned a quarter, so it runs along the wall. With anchor (0,0) and normal
   // (0,1) it is (1,0), and the outline is (25,0), (10,45), (-10,45), (-25,0): a base 50 wide and
   // a top 20 wide, 45 out from the wall. These sizes hold only for a normal of length 1.
   const Point p(normal.y, -normal.x);
   outline = {anchor + p * 25, anchor + p * 10 + normal * 45, anchor - p * 10 + normal * 45, anchor - p * 25};
}

void EngineeredItem::getForceFieldProjectorGeometry(const Point &anchor, const Point &normal,
                                                    std::vector<Point> &outline)
{
   // A triangle with a base 24 wide along the wall. Its tip is the point from which
   // canCreateObjectAtLocation starts the beam of a projector that already stands.
   const Point p(normal.y, -normal.x);
   outline = {anchor + p * 12, anchor + normal * ProjectorBeamOffset, anchor - p * 12};
}

void EngineeredItem::getForceFieldBeamGeometry(const Point &start, const Point &end, std::vector<Point> &beam)
{
   // q is perpendicular to the beam and half its width long. From (0,0) to (100,0) it points along
   // (0,-1), so corners 0 and 1 lie on one long side and 2 and 3 on the other; crossesBeam depends
   // on this order.
   Point q(end.y - start.y, start.x - end.x);
   q.normalize(BeamHalfWidth);
   beam = {start + q, end + q, end - q, start - q};
}

bool EngineeredItem::getGeometryOfType(S32 objectType, const Point &anchor, const Point &normal,
                                       std::vector<Point> &outline)
{
   // A type not listed leaves the outline untouched and answers false, which makes
   // canCreateObjectAtLocation refuse it.
   switch(objectType) {
      case S32(EngineeredObjectType::EngineeredTurret): getTurretGeometry(anchor, normal, outline); return true;
      case S32(EngineeredObjectType::EngineeredForceField):
         getForceFieldProjectorGeometry(anchor, normal, outline);
         return true;
      default: return false;
   }
}

// Casts 16 rays around the point and keeps the nearest wall hit. The anchor and normal are written
// only when a wall is returned, so callers must not read them after a null result.
DatabaseObject *EngineeredItem::findAnchorPointAndNormal(const Point &pos, GridDatabase *database, bool polygonFormat,
                                                         Point &anchor, Point &normal)
{
   if(!database)
      return nullptr;
   DatabaseObject *closest = nullptr;
   F32 closestDistance = 0;
   std::vector<Point> shape;
   for(S32 i = 0; i < 16; i++) {
      const Point direction = rayDirection(i);
      // The ray is moved back, not lengthened: it still spans MaxSnapDistance in all, which is why
      // t times MaxSnapDistance is the distance below. That distance counts from the backed-off
      // start, so a wall at the point itself measures 0.1, and the same shift applies to each ray.
      const Point start = pos - direction * RayBackOff;
      const Point end = pos + direction * (MaxSnapDistance - RayBackOff);
      F32 t;
      Point n;
      DatabaseObject *hit = database->findObjectLOS(&isWallType, 0, polygonFormat, start, end, t, n);
      const F32 distance = t * MaxSnapDistance;
      // A later ray wins only when it is nearer by more than TieDistance. With the closest at 20,
      // a hit at 19.9995 is passed over and one at 19.99 replaces it.
      if(!hit || (closest && distance >= closestDistance - TieDistance))
         continue;
      closestDistance = distance;
      closest = hit;
      anchor = start + (end - start) * t;

      // The item stands on the outside of the wall. The edge's normal (e.y, -e.x) faces out of a
      // wall whose edges run anticlockwise; facing back toward the point would face into the wall
      // when the ray started inside it (as it does, 0.1 behind a point on the wall, for every ray
      // pointing away from the wall). A lone edge has no inside: its normal faces the point.
      shape.clear();
      // A wall that gives no collision polygon counts as area 0, so it is treated like a lone edge
      // and its normal is turned by the ray. A negative area means clockwise edges, whose normals
      // point inwards and are flipped.
      const F32 area = hit->getCollisionPoly(shape) ? doubleSignedArea(shape, polygonFormat) : 0;
      if(area < 0 || (area == 0 && n.dot(direction) > 0))
         n = -n;
      normal = n;
   }
   if(closest && anchor.distanceTo(pos) < OnWallDistance)
      anchor = pos;
   return closest;
}

// The box search only gathers candidates; the polygon test decides, so an object whose box
// overlaps but whose shape does not is no obstacle.
bool EngineeredItem::checkDeploymentPosition(const std::vector<Point> &outline, GridDatabase *database)
{
   std::vector<Point> poly;
   for(DatabaseObject *object : findIn(database, &isWallOrEngineeredType, boxOf(outline))) {
      poly.clear();
      if(object->getCollisionPoly(poly) && !poly.empty() && polygonsIntersect(poly, outline))
         return false;
   }
   return true;
}

// ================================================================================================
// The item

EngineeredItem::EngineeredItem(S32 team, const Point &anchor, const Point &anchorNormal)
   : Item(anchor, ItemRadius), mAnchorNormal(anchorNormal), mInitialTeam(team)
{
   // The current team can change through repair; mInitialTeam keeps the one the item falls back to
   // when it is disabled.
   setTeam(team);
   mNetFlags.set(Ghostable);
}

// The copy starts without a resource, since the original goes on holding its own, and it is never
// born destroyed. The mount segment is shared by pointer.
EngineeredItem::EngineeredItem(const EngineeredItem &other)
   : PxObject(other),
     Item(other),
     mBufferedOutline(other.mBufferedOutline),
     mHealth(other.mHealth),
     mResource(),
     mAnchorNormal(other.mAnchorNormal),
     mIsDestroyed(false),
     mInitialTeam(other.mInitialTeam),
     mIsPlayerBuilt(other.mIsPlayerBuilt),
     mSnapped(other.mSnapped),
     mHealRate(other.mHealRate),
     mHealTimer(other.mHealTimer),
     mOutline(other.mOutline),
     mMountSegment(other.mMountSegment.getPointer())
{
}

EngineeredItem::~EngineeredItem() = default;

// Hooks for derived items, empty here. onEnabled is called when the item enters the game with
// health, when repair or healing lifts it over DisabledLevel, and by deployEngineeredItem, so an
// override must bear repeated calls.
void EngineeredItem::onDestroyed() {}
void EngineeredItem::onDisabled() {}
void EngineeredItem::onEnabled() {}

// While this is false, damageObject awards no score for disabling the item.
bool EngineeredItem::isTurret() const
{
   return false;
}

WallSegment *EngineeredItem::getEndSegment() const
{
   return nullptr;
}

void EngineeredItem::setEndSegment(WallSegment *segment)
{
   (void)segment;
}

WallSegment *EngineeredItem::getMountSegment() const
{
   return mMountSegment.getPointer();
}

// Stores the normal before rebuilding and moves through PxObject::setPos, because this class's own
// setPos would rebuild the geometry a second time.
void EngineeredItem::setAnchor(const Point &anchor, const Point &normal)
{
   mAnchorNormal = normal;
   PxObject::setPos(anchor);
   rebuildGeometry();
}

// Keeps the present normal: the item moves without turning, even when the new place is on a
// different wall.
void EngineeredItem::setPos(const Point &pos)
{
   PxObject::setPos(pos);
   rebuildGeometry();
}

// The order matters: the buffered outline is made from the new outline, and the extents come last
// because calcExtents reads mOutline. Only a copy is reversed to run anticlockwise, so mOutline
// keeps the corner order of getObjectGeometry.
void EngineeredItem::rebuildGeometry()
{
   getObjectGeometry(getPos(), mAnchorNormal, mOutline);
   std::vector<Point> counterClockwise = mOutline;
   if(isWoundClockwise(counterClockwise))
      std::reverse(counterClockwise.begin(), counterClockwise.end());
   mBufferedOutline.clear();
   offsetPolygon(counterClockwise, mBufferedOutline);
   updateExtentInDatabase();
}

Rect EngineeredItem::calcExtents() const
{
   // Until the first rebuild there is no outline, so the box is taken from the position and
   // radius.
   return mOutline.empty() ? Rect(getPos(), mRadius) : boxOf(mOutline);
}

bool EngineeredItem::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   // Appends without clearing, so callers that reuse a vector clear it first. The answer is true
   // even when the outline is still empty, which is why callers also test for an empty polygon.
   polyPoints.insert(polyPoints.end(), mOutline.begin(), mOutline.end());
   return true;
}

bool EngineeredItem::collide(GameObject *other)
{
   (void)other;
   return true;
}

void EngineeredItem::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   // An item with no health, such as a neutral one from a level line, enters the game disabled and
   // gets no onEnabled.
   if(mHealth != 0)
      onEnabled();
}

// Holding a resource is what lets damageObject destroy the item at health 0. Null is accepted and
// leaves the item without one.
void EngineeredItem::takeResource(MoveItem *resource)
{
   mResource = resource;
   if(resource)
      resource->removeFromDatabase();  // out of the world; the item keeps it
}

void EngineeredItem::setHealRate(S32 seconds)
{
   // Negative rates become 0, which healObject takes as no healing.
   mHealRate = std::max(seconds, 0);
   // Multiplied in 64 bits and then capped: 5,000,000 seconds would be 5,000,000,000 ms, more than
   // a U32 holds, and would otherwise wrap to a short period.
   const U64 period = std::min<U64>(U64(mHealRate) * 1000, UINT_MAX);
   mHealTimer.reset(U32(period), mHealTimer.getCurrent());
}

void EngineeredItem::damageObject(DamageInfo *info)
{
   // A positive amount is damage and is scaled by DamageReductionFactor; a negative amount is a
   // repair and counts in full, so -0.1 adds 0.1 health.
   const F32 before = mHealth;
   if(info->amount > 0)
      mHealth -= info->amount * DamageReductionFactor;
   else
      mHealth -= info->amount;
   mHealth = std::clamp(mHealth, 0.0f, 1.0f);

   // Done before the early return, so even a hit or repair that changes nothing restarts the wait
   // for self-healing.
   mHealTimer.reset(mHealTimer.getPeriod());
   if(mHealth == before)
      return;
   markDirty(HealthMask);

   Game *game = getGame();
   GameRules *rules = game ? game->getGameType() : nullptr;
   // Comparing the health before and after makes each crossing count once; further damage to an
   // item already disabled does not score again.
   if(before >= DisabledLevel && mHealth < DisabledLevel) {
      if(getTeam() != mInitialTeam) {
         setTeam(mInitialTeam);
         markDirty(TeamMask);
      }
      onDisabled();
      ClientRecord *killer = info->source ? info->source->getOwner() : nullptr;
      if(isTurret() && killer && rules) {
         // The team has already been reset here, so the comparison uses the initial team. A turret
         // that began neutral and was taken by team 1 is back at -1, and a player of team 1 who
         // disables it is scored for an enemy turret.
         const bool ownTurret = rules->isTeamGame() && killer->getTeamIndex() == getTeam();
         rules->updateScoreForPlayer(killer, ownTurret ? ScoringEvent::KillOwnTurret : ScoringEvent::KillEnemyTurret);
      }
   }
   else if(before < DisabledLevel && mHealth >= DisabledLevel) {
      // Without a source there is no team to join, and the item is enabled while still neutral.
      if(getTeam() == -1 && info->source) {
         setTeam(info->source->getTeam());  // a repaired neutral item joins the repairer
         markDirty(TeamMask);
      }
      onEnabled();
   }

   // An item without a resource stays in the world at health 0 and can be repaired. The flag is
   // set before the hook runs, so an override sees it, and it travels to clients under the
   // HealthMask marked above.
   if(mHealth == 0 && mResource) {
      mIsDestroyed = true;
      onDestroyed();
      MoveItem *resource = mResource.getPointer();
      if(game && resource->getGame() == game) {
         // Set out by its own radius, so that the resource's edge rather than its centre meets the
         // anchor.
         resource->setPos(getPos() + mAnchorNormal * resource->getRadius());
         resource->addToDatabase(game->getGameObjDatabase());
         mResource.release();  // the game owns it again
      }
      else
         mResource = nullptr;  // it left the game meanwhile: nobody else holds it
      deleteObject(DestroyedDeleteDelay);
   }
}

void EngineeredItem::healObject(U32 ms)
{
   // Neutral items never heal by themselves; they need a repair, which also gives them a team.
   if(mHealRate == 0 || getTeam() == -1)
      return;
   if(!mHealTimer.update(ms))
      return;
   // Remembered so that onEnabled runs only on the step that crosses DisabledLevel, not on each
   // later one.
   const bool wasEnabled = isEnabled();
   mHealth += HealStep;
   markDirty(HealthMask);
   if(mHealth >= 1)
      mHealth = 1;  // the timer stays stopped until the next damage
   else
      mHealTimer.reset(mHealTimer.getPeriod());
   if(!wasEnabled && isEnabled())
      onEnabled();
}

// ---- replication ---------------------------------------------------------------------------------

U32 EngineeredItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   // readUpdate must take the same fields in the same order, with each group behind its own flag.
   // The player-built flag is sent only in this first group, so changing it later does not reach
   // clients by itself.
   if(stream->writeFlag(updateMask & InitialMask)) {
      const Point pos = getPos();
      stream->write(pos.x);
      stream->write(pos.y);
      stream->write(mAnchorNormal.x);
      stream->write(mAnchorNormal.y);
      stream->writeFlag(mIsPlayerBuilt);
   }
   if(stream->writeFlag(updateMask & TeamMask))
      writeTeam(stream);
   if(stream->writeFlag(updateMask & HealthMask)) {
      const bool enabled = isEnabled();
      stream->writeFlag(enabled);
      // Five bits cover only the range on the item's own side of DisabledLevel, which makes the
      // steps finer than over the whole range. With that level at a quarter, an enabled item at
      // 0.625 sends 0.5 and reads back as 0.25 + 0.375, and a disabled one at 0.125 also sends
      // 0.5.
      stream->writeUnitFloat(enabled ? (mHealth - DisabledLevel) * 1.3333334f : mHealth * 4, 5);
      stream->writeFlag(mIsDestroyed);
   }
   return 0;
}

void EngineeredItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   bool geometryChanged = false;
   if(stream->readFlag()) {
      Point pos;
      pos.x = readFiniteFloat(stream);
      pos.y = readFiniteFloat(stream);
      mAnchorNormal.x = readFiniteFloat(stream);
      mAnchorNormal.y = readFiniteFloat(stream);
      mIsPlayerBuilt = stream->readFlag();
      PxObject::setPos(pos);
      geometryChanged = true;
   }
   if(stream->readFlag())
      readTeam(stream);
   if(stream->readFlag()) {
      const bool enabled = stream->readFlag();
      // For a disabled item the top value 1 gives 0.2475 rather than 0.25, so the health agrees
      // with the enabled flag read just before it.
      const F32 value = stream->readUnitFloat(5);
      // A disabled item always reads below a quarter.
      mHealth = enabled ? value * 0.75f + DisabledLevel : value * 0.2475f;
      const bool destroyed = stream->readFlag();
      // Plays only on the change to destroyed, so the old flag must be read before it is
      // overwritten. An item first seen already destroyed shows no effect, and neither does a
      // stream that has run invalid.
      if(destroyed && !mIsDestroyed && !geometryChanged && stream->isValid())
         emitDestructionEffect();
      mIsDestroyed = destroyed;
   }
   if(geometryChanged)
      rebuildGeometry();
}

void EngineeredItem::emitDestructionEffect()
{
   SoundSink *sound = getSoundSink();
   EffectsSink *effects = getEffects();
   const Point pos = getPos();
   sound->playEffect(SoundProfile::ShipExplode, pos);
   const Color color = getDrawColor();
   effects->addExplosion(pos, 0.6f, {color, Color(1, 1, 1), Color(1, 0.5f, 0)});
   effects->addBurst(pos, Point(40, 40), color, Color(1, 1, 1));
}

Color EngineeredItem::getDrawColor()
{
   // Outside a game, or before the game has its rules, the plain team colour is used.
   Game *game = getGame();
   if(game && game->getGameType())
      return game->getGameType()->getObjectTeamColor(this);
   return getTeamColor(getTeam());
}

// ---- level line and editor -----------------------------------------------------------------------

bool EngineeredItem::processArguments(S32 argc, const char **argv, Game *game)
{
   // The words are team, x, y and an optional heal rate. Coordinates are in grid cells: with a
   // grid size of 100, "2.5" becomes 250.
   if(argc < 3)
      return false;
   const S32 team = std::atoi(argv[0]);
   setTeam(team);
   mInitialTeam = team;
   if(team == -1)
      mHealth = 0;  // a neutral item starts disabled

   const F32 gridSize = game ? game->getGridSize() : Game::DefaultGridSize;
   const Point pos(F32(std::atof(argv[1])) * gridSize, F32(std::atof(argv[2])) * gridSize);
   if(argc >= 4)
      setHealRate(std::atoi(argv[3]));

   // The item stands one unit off the wall it finds. With no wall in reach, or no game to search,
   // it stays at the given point facing along +x.
   Point anchor, normal;
   if(game && findAnchorPointAndNormal(pos, game->getGameObjDatabase(), true, anchor, normal))
      setAnchor(anchor + normal, normal);
   else
      setAnchor(pos, Point(1, 0));
   return true;
}

std::string EngineeredItem::toLevelCode(F32 gridSize) const
{
   // Writes the words in the order processArguments reads them, after the class name. The rate is
   // written even when it is 0.
   return std::string(getNetClassRep()->getClassName()) + " " + intToString(getTeam()) + " " + geomToString(gridSize) +
      " " + intToString(mHealRate);
}

std::string EngineeredItem::getAttributeString()
{
   if(mHealRate == 0)
      return "10% Heal: Disabled";
   return "10% Heal: " + intToString(mHealRate) + " sec" + (mHealRate != 1 ? "s" : "");
}

Point EngineeredItem::getEditorSelectionOffset(F32 scale)
{
   (void)scale;
   // An item that is not snapped has no wall behind it, so its normal gives no useful direction
   // for the offset.
   return mSnapped ? mAnchorNormal * getSelectionOffsetMagnitude() : Point(0, 0);
}

void EngineeredItem::onGeomChanged()
{
   rebuildGeometry();
   EditorObject::onGeomChanged();
}

void EngineeredItem::labelDockItem()
{
   renderDockLabel(getPos() + Point(0, 11));
}

Point EngineeredItem::mountToWall(const Point &pos, GridDatabase *wallEdgeDatabase, GridDatabase *wallSegmentDatabase)
{
   // The outline's edges first, so that an item never stands on a segment's side inside
   // another wall; then, from just off that spot, the segment there, which gives the item its
   // place and its normal (a segment knows its inside, a lone edge does not).
   Point anchor, normal;
   if(findAnchorPointAndNormal(pos, wallEdgeDatabase, false, anchor, normal)) {
      Point segmentAnchor, segmentNormal;
      // Searches from nine tenths of the way to the edge: for pos (0,0) and anchor (10,0) that is
      // (9,0), still just in front of the wall. An object that is not a WallSegment becomes null
      // and counts as not found.
      WallSegment *segment = dynamic_cast<WallSegment *>(findAnchorPointAndNormal(
         pos * 0.1f + anchor * 0.9f, wallSegmentDatabase, false, segmentAnchor, segmentNormal));
      if(segment) {
         // The second search compared its result with its own starting point, so the rule that an
         // item already on the wall must not creep is applied again here against pos.
         if(segmentAnchor.distanceTo(pos) < OnWallDistance)
            segmentAnchor = pos;
         // The normal and position must both be in place before onGeomChanged, which rebuilds the
         // outline from them.
         mAnchorNormal = segmentNormal;
         PxObject::setPos(segmentAnchor);
         mMountSegment = segment;
         mSnapped = true;
         onGeomChanged();
         return segmentAnchor;
      }
   }
   // Only the mount is dropped: the item's own position and normal are left alone, and the
   // returned point is for the caller to use.
   mMountSegment = nullptr;
   mSnapped = false;
   return pos;
}

// ================================================================================================
// Deployment

std::string EngineerModuleDeployer::canDeploy(Ship *ship)
{
   // An empty string means the ship may build. Energy exactly equal to the cost is enough.
   if(!ship->isCarryingItem(ResourceItemType))
      return "!!! Need resource item to use Engineer module";
   if(ship->getEnergy() < getModuleInfo(ShipModule::ModuleEngineer).primaryUseCost)
      return "!!! Not enough energy to engineer an object";
   return "";
}

bool EngineerModuleDeployer::findDeployPoint(Ship *ship)
{
   const MoveObject::MoveState &state = ship->getState(MoveObject::ActualState);
   const Point direction(std::cos(state.angle), std::sin(state.angle));
   F32 t;
   Point normal;
   // On a miss, the position and normal of an earlier search stay in the members, so they count
   // only after this returns true.
   GameObject *wall = ship->findObjectLOS(&isWallType, MoveObject::ActualState, state.pos,
                                          state.pos + direction * DeployDistance, t, normal);
   if(!wall)
      return false;
   if(normal.dot(direction) > 0)
      normal = -normal;  // facing the ship
   // One unit off the wall: an outline based on the face itself would share points with the very
   // wall that checkDeploymentPosition tests.
   mDeployPosition = state.pos + direction * (DeployDistance * t) + normal;
   mDeployNormal = normal;
   return true;
}

bool EngineerModuleDeployer::canCreateObjectAtLocation(GridDatabase *database, Ship *ship, S32 objectType)
{
   Game *game = ship->getGame();
   // Without a game or rules the wall and turret clearance checks stay on.
   const bool unrestricted = game && game->getGameType() && game->getGameType()->isEngineerUnrestricted();
   return canCreateObjectAtLocation(database, ship, objectType, unrestricted);
}

bool EngineerModuleDeployer::canCreateObjectAtLocation(GridDatabase *database, Ship *ship, S32 objectType,
                                                       bool unrestricted)
{
   // Also clears the message of an earlier attempt, since an allowed ship gives an empty string.
   mErrorMessage = canDeploy(ship);
   if(!mErrorMessage.empty())
      return false;

   if(!findDeployPoint(ship)) {
      mErrorMessage = "!!! Could not find a suitable wall for mounting the item";
      return false;
   }

   std::vector<Point> outline;
   if(!EngineeredItem::getGeometryOfType(objectType, mDeployPosition, mDeployNormal, outline))
      return false;

   if(!EngineeredItem::checkDeploymentPosition(outline, database)) {
      mErrorMessage = "!!! Cannot deploy item at this location";
      return false;
   }

   // A turret has no beam, so the checks from here on concern force fields only.
   if(objectType == S32(EngineeredObjectType::EngineeredTurret))
      return true;

   // The candidate beam runs from the deploy point itself (the built projector's beam will start
   // 15 units further out).
   const Point start = mDeployPosition;
   Point end;
   DatabaseObject *endWall = nullptr;
   ForceField::findForceFieldEnd(mDeployNormal, start, end, database, endWall);
   // A beam along an axis gives a box with no thickness, so it is widened to catch projectors
   // beside it.
   Rect box(start, end);
   box.expand(Point(5, 5));
   std::vector<Point> beam;
   EngineeredItem::getForceFieldBeamGeometry(start, end, beam);

   const char *crossing = "!!! Cannot deply forcefield where it could cross another.";
   std::vector<Point> poly;
   // First the bodies of other projectors standing in the new beam.
   for(DatabaseObject *object : findIn(database, ForceFieldProjectorType, box)) {
      poly.clear();
      if(object->getCollisionPoly(poly) && !poly.empty() && crossesBeam(poly, beam)) {
         mErrorMessage = crossing;
         return false;
      }
   }

   // Then their beams. A projector well outside the first box may still throw its beam across this
   // one, hence the wider search.
   Rect wideBox = box;
   wideBox.expand(Point(BeamSearchMargin, BeamSearchMargin));
   for(DatabaseObject *object : findIn(database, ForceFieldProjectorType, wideBox)) {
      EngineeredItem *projector = dynamic_cast<EngineeredItem *>(object);
      if(!projector)
         continue;
      // The other beam is worked out afresh from its projector's place, whether or not that
      // projector is enabled, so a field that is down still blocks the spot.
      const Point otherStart = projector->getPos() + projector->getAnchorNormal() * EngineeredItem::ProjectorBeamOffset;
      Point otherEnd;
      DatabaseObject *otherWall = nullptr;
      ForceField::findForceFieldEnd(projector->getAnchorNormal(), otherStart, otherEnd, database, otherWall);
      std::vector<Point> otherBeam;
      EngineeredItem::getForceFieldBeamGeometry(otherStart, otherEnd, otherBeam);
      if(crossesBeam(beam, otherBeam)) {
         mErrorMessage = crossing;
         return false;
      }
   }

   if(!unrestricted) {
      // The corridor is the beam widened to WallClearance on each side, built in the same corner
      // order as the beam.
      Point r(end.y - start.y, start.x - end.x);
      r.normalize(WallClearance);
      const std::vector<Point> corridor = {start + r, end + r, end - r, start - r};
      const Rect corridorBox = boxOf(corridor);
      for(DatabaseObject *object : findIn(database, &isWallType, corridorBox)) {
         // The beam has to end on this wall, so meeting it is no reason to refuse.
         if(object == endWall)
            continue;
         poly.clear();
         if(object->getCollisionPoly(poly) && !poly.empty() && polygonsIntersect(poly, corridor)) {
            mErrorMessage = "!!! Cannot deploy forcefield where it will pass too close to a wall";
            return false;
         }
      }
      for(DatabaseObject *object : findIn(database, TurretType, corridorBox)) {
         EngineeredItem *turret = dynamic_cast<EngineeredItem *>(object);
         poly.clear();
         // Turrets built by players do not block the field; only those that came otherwise do.
         if(turret && !turret->isPlayerBuilt() && turret->getCollisionPoly(poly) && polygonsIntersect(poly, corridor)) {
            mErrorMessage = "!!! Cannot deploy forcefield over a non-destructible turret";
            return false;
         }
      }
   }
   return true;
}

// Call it only after canCreateObjectAtLocation has succeeded for the same ship and type: the
// position, normal, energy and carried resource are taken as they are.
bool EngineerModuleDeployer::deployEngineeredItem(ClientRecord *player, S32 objectType)
{
   Ship *ship = player ? dynamic_cast<Ship *>(player->getShip()) : nullptr;
   Game *game = ship ? ship->getGame() : nullptr;
   if(!ship || !game)
      return false;

   EngineeredItem *item;
   switch(objectType) {
      case S32(EngineeredObjectType::EngineeredForceField):
         item = new ForceFieldProjector(ship->getTeam(), mDeployPosition, mDeployNormal);
         break;
      case S32(EngineeredObjectType::EngineeredTurret):
         item = new Turret(ship->getTeam(), mDeployPosition, mDeployNormal);
         break;
      default:
         if(GameConnectionBase *connection = player->getConnection())
            connection->sendDisplayErrorMessage(StringTableEntry("Error deploying object."));
         return false;
   }

   // The type has been settled by now, so a refused one costs the ship neither energy nor
   // resource.
   item->setOwner(player);
   ship->setEnergy(ship->getEnergy() - getModuleInfo(ShipModule::ModuleEngineer).primaryUseCost);
   item->addToGame(game, game->getGameObjDatabase());
   item->onEnabled();
   // The resource leaves the ship for the item, which can be destroyed from then on.
   item->takeResource(ship->unmountItem(ResourceItemType));
   // Must be set before the first update is written, the only one that carries this flag.
   item->setPlayerBuilt(true);
   return true;
}

bool EngineeredItem::createAttributeMenu(EditorAttributeList &items)
{
   // The single row at index 0 is the one the two methods below read and write. Its value 0 is
   // shown as disabled, matching the rate that turns healing off.
   items = {
      EditorAttribute::counter("10% Heal:", 1, 0, 100, "secs", "Disabled", "Time for this item to heal itself 10%")};
   return true;
}

void EngineeredItem::startEditingAttrs(EditorAttributeList &items)
{
   if(!items.empty())
      items[0].value = mHealRate;
}

void EngineeredItem::doneEditingAttrs(const EditorAttributeList &items)
{
   // Goes through setHealRate so that the limits and the timer follow the new value.
   if(!items.empty())
      setHealRate(items[0].value);
}

}  // namespace Orv
