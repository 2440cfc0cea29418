/*
 * Aims and fires a wall-mounted turret on the server. Each main-loop tick heals it and, while it
 * is enabled, counts down the fire timer, asks findTarget for a lead point, turns the barrel
 * towards it at a limited rate and shoots once barrel and timer are both ready. mAimAngle links
 * these steps: it starts along the wall's normal, returns there when the geometry changes, and is
 * what this class adds to the updates for clients to draw. The level line carries the weapon
 * behind the base's own words.
 */
#include "objects/engineered/Turret.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"
#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"
#include "net/platform/Platform.h"
#include "objects/engineered/TurretDrawing.h"
#include "objects/ship/Ship.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Turret, GameGroupMask, 0)

namespace {

constexpr F32 Pi = 3.14159265358979323846f;

F32 angleOf(const Point &p)
{
   return F32(std::atan2(p.y, p.x));
}

/// An angle folded into -pi..pi.
F32 foldAngle(F32 angle)
{
   // Gives the shorter way round: from -3 to 3 the difference is 6, folded to about -0.28. Expects
   // a finite angle of a few turns at most, as it takes off one turn at a time.
   while(angle > Pi)
      angle -= 2 * Pi;
   while(angle < -Pi)
      angle += 2 * Pi;
   return angle;
}

}  // namespace

Turret::Turret(S32 team, const Point &anchor, const Point &anchorNormal) : EngineeredItem(team, anchor, anchorNormal)
{
   setObjectTypeNumber(TurretType);
   mAimAngle = angleOf(anchorNormal);
   // Has to run here, since the base's constructor cannot reach this class's getObjectGeometry.
   rebuildGeometry();
}

// Weapon and aim are taken over, but the fire timer starts fresh, so the copy does not inherit a
// wait between shots.
Turret::Turret(const Turret &other)
   : PxObject(other), EngineeredItem(other), mFireTimer(), mAimAngle(other.mAimAngle), mWeaponType(other.mWeaponType)
{
}

Turret::~Turret() = default;

EditorObject *Turret::clone() const
{
   return new Turret(*this);
}

F32 Turret::getSelectionOffsetMagnitude()
{
   return 20;
}

bool Turret::isTurret() const
{
   return true;
}

void Turret::getObjectGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline) const
{
   getTurretGeometry(anchor, normal, outline);
}

// ---- level line ------------------------------------------------------------------------------------

bool Turret::processArguments(S32 argc, const char **argv, Game *game)
{
   // Collects the words meant for the parent, which reads them by position. From "1", "4", "5",
   // "W=..." it gets the first three; a number behind the weapon word is not read.
   std::vector<const char *> words;
   for(S32 i = 0; i < argc; i++) {
      const char *word = argv[i];
      // Words that begin with a letter are dropped unless they name the weapon, while "-1" passes
      // as a number. The cast matters because isalpha is undefined for negative char values.
      if(!std::isalpha((unsigned char)word[0])) {
         if(S32(words.size()) < MaxLevelWords)
            words.push_back(word);
         continue;
      }
      if(std::strncmp(word, "W=", 2) == 0) {
         // Upper and lower case count as equal. A name that matches no weapon leaves the weapon as
         // it was.
         for(S32 w = 0; w < WeaponCount; w++)
            if(!compareIgnoringCase(word + 2, getWeaponInfo(WeaponType(w)).name.getString())) {
               mWeaponType = WeaponType(w);
               break;
            }
         break;  // the weapon option ends the line
      }
   }
   if(!Parent::processArguments(S32(words.size()), words.data(), game))
      return false;
   // The parent has only now settled the wall's normal, so the aim can start straight out from it.
   mAimAngle = angleOf(mAnchorNormal);
   return true;
}

std::string Turret::toLevelCode(F32 gridSize) const
{
   // The weapon is added behind the parent's words because processArguments stops reading there; a
   // heal rate after it would be lost.
   std::string line = Parent::toLevelCode(gridSize);
   if(mWeaponType != WeaponType::WeaponTurret)
      // Quoted when the name holds a blank ("Spy Bug"), so that it reads back as one word.
      line += " " + quoteIfNeeded(std::string("W=") + getWeaponInfo(mWeaponType).name.getString());
   return line;
}

// ---- the game ----------------------------------------------------------------------------------------

void Turret::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   mAimAngle = angleOf(mAnchorNormal);
}

void Turret::onGeomChanged()
{
   // An angle kept from the old mount could point into the new wall, so the barrel goes back to
   // the normal.
   mAimAngle = angleOf(mAnchorNormal);
   Parent::onGeomChanged();
}

bool Turret::findTarget(const Point &barrel, Point &aim)
{
   // p runs along the wall. For n = (0, 1) it is (1, 0), and the box reaches PerceptionDistance to
   // both sides and ahead but not behind. On a slanted wall the upright box also covers ground
   // behind the wall, which the MinAimDot test below sorts out.
   const Point n = mAnchorNormal;
   const Point p(n.y, -n.x);
   Rect box(barrel, barrel + p * PerceptionDistance);
   box.unionPoint(barrel - p * PerceptionDistance);
   box.unionPoint(barrel + n * PerceptionDistance);

   Vector<DatabaseObject *> candidates;
   findObjects(&isTurretTargetType, candidates, box);

   const WeaponInfo &weapon = getWeaponInfo(mWeaponType);
   const F32 speed = F32(weapon.projVelocity);
   // Milliseconds to seconds, to match a speed in units a second.
   const F32 life = F32(weapon.projLiveTime) / 1000;

   // The targets the turret could hit, nearest lead first (ties in the database's order); the
   // two line checks, the costly part, run only until one target passes them.
   struct Lead {
      F32 distance;
      Point aim;
      Point direction;
      Point targetPos;
   };
   std::vector<Lead> leads;
   for(DatabaseObject *object : candidates) {
      // One cast for each candidate (they are the costly part of a crowded search).
      GameObject *candidate;
      if(isShipType(object->getObjectTypeNumber())) {
         Ship *ship = dynamic_cast<Ship *>(object);
         if(!ship || !ship->isVisible() || ship->hasExploded())
            continue;
         candidate = ship;
      }
      else {
         MoveItem *item = dynamic_cast<MoveItem *>(object);
         if(item && item->isMounted())
            continue;
         candidate = item ? item : dynamic_cast<GameObject *>(object);
         if(!candidate)
            continue;
      }
      // Only the team numbers are compared, so a neutral turret spares neutral targets too.
      if(candidate->getTeam() == getTeam())
         continue;

      // Where a shot meets the target if it keeps its velocity.
      const Point v = candidate->getVel();
      const Point targetPos = candidate->getPos();
      const Point d = targetPos - barrel;
      F32 t;
      // Solves |d + v * t| = speed * t for the earliest t within the shot's life. A target at rest
      // 300 units away and a speed of 600 give -360000 * t * t + 90000 = 0, so t = 0.5; with a
      // shorter life the target is out of reach.
      if(!findLowestRootInInterval(v.dot(v) - speed * speed, 2 * d.dot(v), d.dot(d), life, t))
         continue;
      const Point leadAim = targetPos + v * t - barrel;
      Point direction = leadAim;
      direction.normalize();
      // The dot product of two unit vectors is the cosine of the angle off the normal, so this
      // drops shots too close to the wall or into it.
      if(direction.dot(n) <= MinAimDot)
         continue;
      leads.push_back(Lead{leadAim.len(), leadAim, direction, targetPos});
   }
   std::stable_sort(leads.begin(), leads.end(), [](const Lead &a, const Lead &b) { return a.distance < b.distance; });

   for(const Lead &lead : leads) {
      F32 collisionTime;
      Point normal;
      // This line runs to where the target is now, the friend check below along the path of the
      // shot.
      if(findObjectLOS(&isWallType, 0, barrel, lead.targetPos, collisionTime, normal))
         continue;

      // Hold fire while a friend stands in the line of fire within the weapon's reach.
      disableCollision();
      GameObject *first = findObjectLOS(&isWithHealthType, 0, barrel, barrel + lead.direction * (speed * life),
                                        collisionTime, normal);
      // Collision is off during the search so that the ray, which starts at the turret, cannot
      // meet the turret itself. It has to be on again before either way out, or other searches
      // would miss the turret.
      enableCollision();
      // Only the first thing hit counts: a friend standing behind an enemy does not hold the fire.
      if(first && first->getTeam() == getTeam())
         continue;

      aim = lead.aim;
      return true;
   }
   return false;
}

void Turret::idle(IdleCallPath path)
{
   if(path != ServerIdleMainLoop)
      return;
   const U32 deltaT = mCurrentMove.time;
   // Healing comes before the enabled test, so that a disabled turret can heal itself back into
   // service.
   healObject(deltaT);
   if(!isEnabled())
      return;
   // Runs down without a target as well, so a turret that has been idle long enough can shoot as
   // soon as it is aimed.
   mFireTimer.update(deltaT);

   const Point barrel = getPos() + mAnchorNormal * BarrelOffset;
   Point aim;
   if(!findTarget(barrel, aim))
      return;

   const F32 angle = angleOf(aim);
   // A turn across pi can leave mAimAngle outside -pi..pi, so the difference is folded rather than
   // compared directly.
   const F32 delta = foldAngle(angle - mAimAngle);
   // The largest turn this tick allows: 50 ms give a twentieth of TurnRate.
   const F32 maxTurn = F32(deltaT) * TurnRate / 1000;
   if(delta != 0)
      markDirty(AimMask);

   if(delta > maxTurn)
      mAimAngle += maxTurn;
   else if(delta < -maxTurn)
      mAimAngle -= maxTurn;
   else {
      // The rest of the turn fits into this tick, so the barrel takes the exact angle. Only here
      // may it fire; while still turning it holds back even with the timer at 0.
      mAimAngle = angle;
      if(mFireTimer.getCurrent() == 0) {
         Game *game = getGame();
         const StringTableEntry team = game ? game->getTeamName(getTeam()) : StringTableEntry("Neutral");
         // Put together for each shot, because a captured turret changes its team.
         setKillMessage(StringTableEntry(std::string("got blasted by ") + team.getString() + " turret"));
         Point direction = aim;
         direction.normalize();
         createWeaponProjectiles(mWeaponType, direction, barrel, Point(0, 0),
                                 mWeaponType == WeaponType::WeaponBurst ? BurstFiringRadius : FiringRadius, this);
         mFireTimer.reset(getWeaponInfo(mWeaponType).fireDelay);
      }
   }
}

// ---- replication -------------------------------------------------------------------------------------

U32 Turret::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   // The parent's part comes first and readUpdate keeps the same order. Its returned mask is
   // passed on, so that whatever it still has to send is not forgotten.
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   if(stream->writeFlag(updateMask & AimMask))
      stream->write(mAimAngle);
   return retMask;
}

void Turret::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   // A geometry change in the parent's part would reset mAimAngle through onGeomChanged, so the
   // sent angle is read after it.
   Parent::readUpdate(connection, stream, update);
   if(stream->readFlag())
      mAimAngle = readFiniteFloat(stream);
}

// ---- drawing and editor texts ------------------------------------------------------------------------

void Turret::renderItem(const Point &pos)
{
   getCanvas()->paint(TurretDrawing{getDrawColor(), pos, mAnchorNormal, isEnabled(), mHealth, mAimAngle});
}

void Turret::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->pushTransform();
   canvas->translate(getPos());
   canvas->scale(DockIconScale);
   // Its base 9 units below the row's centre, its head as far above.
   const Point up(0, -1);
   // The canvas is scaled, so 9 is divided by the scale to remain 9 units on the dock: at a scale
   // of 0.5 the base is put at 18 and drawn at 9.
   canvas->paint(TurretDrawing{getDrawColor(), Point(0, 9 / DockIconScale), up, true, 1, std::atan2(up.y, up.x)});
   canvas->popTransform();
}

const char *Turret::getEditorHelpString()
{
   return "Creates shooting turret.  Can be on a team, neutral, or \"hostile to all\". [Y]";
}
const char *Turret::getPrettyNamePlural()
{
   return "Turrets";
}
const char *Turret::getOnDockName()
{
   return "Turret";
}
const char *Turret::getOnScreenName()
{
   return "Turret";
}

}  // namespace Orv
