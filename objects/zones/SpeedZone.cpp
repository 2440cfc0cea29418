/*
 * Boosts ships along an arrow given by two vertices: the first is the origin, and the second
 * matters for its direction. generatePoints turns the vertices into the outline used for contact,
 * extent and drawing, so it must run after either vertex changes. collide decides who may be
 * boosted and collided changes the velocity, on the server and on a client for its own ship. The
 * server sends geometry in full updates, and an update without geometry makes the client play the
 * boost sound.
 */
#include "objects/zones/SpeedZone.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/LevelClassRegistry.h"
#include "core/MoveObject.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "net/platform/Platform.h"
#include "objects/LevelWords.h"
#include "objects/zones/SpeedZoneDrawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(SpeedZone, GameGroupMask, 0)

bool SpeedZone::mSnapTestRunning = false;

SpeedZone::SpeedZone()
{
   setObjectTypeNumber(SpeedZoneType);
   setGhostable(true);
}

// The count of full updates is not copied, so a copy starts again at 0.
SpeedZone::SpeedZone(const SpeedZone &other)
   : PxObject(other), SimpleLine(other), mPolyBounds(other.mPolyBounds), mSpeed(other.mSpeed),
     mSnapLocation(other.mSnapLocation), mRotateSpeed(other.mRotateSpeed)
{
}

EditorObject *SpeedZone::clone() const
{
   return new SpeedZone(*this);
}

void SpeedZone::setSpeed(S32 speed)
{
   mSpeed = U16(std::clamp(speed, S32(MinSpeed), S32(MaxSpeed)));
}

bool SpeedZone::processArguments(S32 argc, const char **argv, Game *game)
{
   std::vector<const char *> numbers = numberWords(argc, argv, 8);
   if(numbers.size() < 4)
      return false;
   F32 gridSize = game->getGridSize();
   Point start, end;
   start.read(numbers.data());
   end.read(numbers.data() + 2);
   start *= gridSize;
   end *= gridSize;
   Point dir = end - start;
   // An end already at the direction length (a level the game wrote) is kept as it is: made
   // again, it would move in the last bits on every load and save.
   if(std::fabs(dir.len() - DirectionLength) > DirectionLength * 1e-5f) {
      // Only the direction of the second point counts: from (0, 0), an end at (255, 0) becomes
      // (64, 0). The tolerance above is 0.00064 units.
      dir.normalize(DirectionLength);
      end = start + dir;
   }
   setVert(0, start);
   setVert(1, end);
   // The cast wraps before setSpeed clamps: 70000 becomes 4464 and is kept, while -1 becomes 65535
   // and is held to 5000.
   if(numbers.size() >= 5)
      setSpeed(U16(strtol(numbers[4], nullptr, 10)));   // the speed word is an unsigned 16-bit value

   for(S32 i = 0; i < argc; i++) {
      const char *word = argv[i];
      if(!isalpha((unsigned char)word[0]))
         continue;
      // The long form has to be tested first. Under the short form "Rotate=2" would be parsed from
      // "otate=2" and give 0, whereas "R2" gives 2.
      if(!compareIgnoringCase(word, "Rotate=", 7))
         mRotateSpeed = F32(atof(word + 7));
      else if(word[0] == 'R')
         mRotateSpeed = F32(atof(word + 1));
      else if(!compareIgnoringCase(word, "SnapEnabled"))
         mSnapLocation = true;
   }
   if(!std::isfinite(mRotateSpeed))
      mRotateSpeed = 0;

   generatePoints();
   return true;
}

std::string SpeedZone::toLevelCode(F32 gridSize) const
{
   std::string line = std::string(getNetClassRep()->getClassName()) + " " + geomToString(gridSize) + " " +
                      intToString(U32(mSpeed));
   if(mSnapLocation)
      line += " SnapEnabled";
   if(mRotateSpeed != 0)
      line += " Rotate=" + floatToString(mRotateSpeed, 4);
   return line;
}

// Builds two equal arrowheads 46 units apart, each with a notch at the back, two rear corners, two
// shoulders and a tip. The tips lie about 46.3 and 92.3 units from the first vertex, and the sides
// reach 19 units from the centre line. The direction is normalized first, so the distance between
// the vertices does not change the size.
void SpeedZone::generatePoints()
{
   Point s = getVert(0);
   Point d = getVert(1) - s;
   d.normalize();
   Point n(-d.y * 64, d.x * 64);
   n.normalize();

   mPolyBounds.clear();
   for(S32 k = 0; k < 2; k++) {
      F32 m = F32(46 * k);
      mPolyBounds.push_back(s + d * (m + 21.333334f));
      mPolyBounds.push_back(s + d * (m + 3) + n * 19);
      mPolyBounds.push_back(s + d * (m + 24.333334f) + n * 19);
      mPolyBounds.push_back(s + d * (m + 46.333332f));
      mPolyBounds.push_back(s + d * (m + 24.333334f) - n * 19);
      mPolyBounds.push_back(s + d * (m + 3) - n * 19);
   }
   setExtent(Rect(mPolyBounds));
}

bool SpeedZone::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   polyPoints.insert(polyPoints.end(), mPolyBounds.begin(), mPolyBounds.end());
   return true;
}

bool SpeedZone::collide(GameObject *other)
{
   // The flag is shared by all speed zones, so the sweep started in collided meets neither this
   // zone nor another one.
   if(mSnapTestRunning)
      return false;
   if(!isShipType(other->getObjectTypeNumber()) || !other->isMoveObject())
      return false;
   // A client acts only for the ship it controls; with no game or no connection it boosts nothing.
   if(isGhost()) {
      GameConnectionBase *connection = getGame() ? getClientGameHost(getGame())->getConnectionToServer() : nullptr;
      return connection && connection->getControlObject() == other;
   }
   return true;
}

// Compares the ship's heading with the zone's direction, both scaled to the zone's speed, to leave
// alone a ship already boosted. Then it either snaps the ship and replaces its velocity or adds to
// the velocity it has. Returns true only if the boost was applied.
bool SpeedZone::collided(MoveObject *object, U32 stateIndex)
{
   MoveObject::MoveState &state = object->getState(stateIndex);
   Point direction = getVert(1) - getVert(0);
   direction.normalize();
   Point impulse = direction * F32(mSpeed);
   Point heading = state.vel;
   heading.normalize(F32(mSpeed));

   // Half the speed as distance between the two vectors is an angle of about 29 degrees. For a
   // still, snapping zone it shrinks to about 0.3 degrees, so nearly every ship off the exact
   // heading is snapped. The rotation speed is not sent, so a client tells a turning zone by its
   // repeated full updates and keeps the wide limit from the third on.
   F32 threshold = F32(mSpeed) * 0.5f;
   if(mSnapLocation && mRotateSpeed == 0 && mUnpackInit < 3)
      threshold *= 0.01f;

   F32 speed = state.vel.len();
   if((heading - impulse).len() < threshold && speed > F32(mSpeed))
      return false;

   if(mSnapLocation) {
      Point u = direction;
      F32 p = u.dot(state.pos - getVert(0));
      Point savedPos = state.pos;
      Point savedVel = state.vel;
      // The velocity is borrowed as a displacement for a sweep of length 1: straight to the
      // nearest point of the centre line, plus a thousandth of the impulse forward, which is 2
      // units at speed 2000.
      state.vel = (getVert(0) + u * p - state.pos) + impulse * 0.001f;

      // Can the object reach the centre line? The sweep shortens t to the first obstacle.
      F32 t = 1.0f;
      Point collisionPoint;
      mSnapTestRunning = true;
      object->findEarliestCollision(stateIndex, t, collisionPoint);
      mSnapTestRunning = false;
      state.pos += state.vel * t;
      // Something stands in the way, so position and velocity are both put back and the ship gets
      // no boost.
      if(t != 1.0f) {
         state.pos = savedPos;
         state.vel = savedVel;
         return false;
      }
      state.vel = impulse * 1.5f;
   }
   else {
      // Without snapping the boost adds up, so this wider test stops it from repeating: at speed
      // 2000, a ship faster than 1600 and within 60 degrees of the arrow is left alone.
      if((heading - impulse).len() < F32(mSpeed) && speed > 0.8f * F32(mSpeed))
         return false;
      state.vel += impulse * 1.5f;
   }

   // Only the server's actual state reports the boost, so moving another state of the same ship
   // sends no further sound.
   if(!isGhost() && stateIndex == MoveObject::ActualState) {
      markDirty(HitMask);
      if(GameConnectionBase *connection = object->getControllingConnection())
         connection->sendDisplayMessage(0, U32(SoundProfile::GoFastInside), StringTableEntry(""));
   }
   return true;
}

void SpeedZone::idle(IdleCallPath path)
{
   (void)path;
   if(mRotateSpeed == 0)
      return;
   // The rotation speed is in radians per second and the move time in milliseconds: Rotate=1 over
   // 32 ms turns the arrow by 0.032.
   Point d = getVert(1) - getVert(0);
   // The turn of this tick in double, folded into one revolution: a huge rotation speed from a
   // level (Rotate=1e38) would otherwise overflow the float angle and leave the zone nowhere.
   const double turn = std::fmod(double(mRotateSpeed) * mCurrentMove.time * 0.001, 6.283185307179586);
   F32 angle = atan2f(d.y, d.x) + F32(turn);
   // The second vertex ends up one unit from the first, which is enough because its users
   // normalize the direction.
   setVert(1, getVert(0) + Point(cosf(angle), sinf(angle)));
   markDirty(InitialMask);
   generatePoints();
}

void SpeedZone::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
}

U32 SpeedZone::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   if(stream->writeFlag(updateMask & InitialMask)) {
      getVert(0).write(stream);
      getVert(1).write(stream);
      stream->writeInt(mSpeed, 16);
      stream->writeFlag(mSnapLocation);
   }
   return 0;
}

// A clear flag means a boost and no data follows. The points must be rebuilt after a full update,
// since the outline itself is not sent.
void SpeedZone::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   if(stream->readFlag()) {
      mUnpackInit++;
      Point start, end;
      start.read(stream);
      end.read(stream);
      setVert(0, start);
      setVert(1, end);
      mSpeed = U16(stream->readInt(16));
      mSnapLocation = stream->readFlag();
      generatePoints();
   }
   else
      getSoundSink()->playEffect(SoundProfile::GoFast, getVert(0));
}

void SpeedZone::render()
{
   getCanvas()->paint(SpeedZoneDrawing{mPolyBounds});
}

void SpeedZone::onGeomChanged()
{
   generatePoints();
}

Color SpeedZone::getEditorRenderColor()
{
   return Color(1, 0, 0);
}

void SpeedZone::renderEditorItem()
{
   render();
}

const char *SpeedZone::getEditorHelpString() { return "Makes ships go fast in direction of arrow. [P]"; }
const char *SpeedZone::getPrettyNamePlural() { return "GoFasts"; }
const char *SpeedZone::getOnDockName() { return "GoFast"; }
const char *SpeedZone::getOnScreenName() { return "GoFast"; }
const char *SpeedZone::getInstructionMsg() { return "[Enter] to edit attributes"; }

std::string SpeedZone::getAttributeString()
{
   return "Speed: " + intToString(U32(mSpeed)) + "; Snap: " + (mSnapLocation ? "Yes" : "No");
}

// The order of the entries is a contract with startEditingAttrs and doneEditingAttrs, which use
// index 0 for the speed and 1 for snapping. The limits 500 and 5000 repeat MinSpeed and MaxSpeed.
bool SpeedZone::createAttributeMenu(EditorAttributeList &items)
{
   items = {EditorAttribute::counter("Speed:", 100, 500, 5000, "", "Really slow", ""),
            EditorAttribute::yesNo("Snapping:", "")};
   return true;
}

void SpeedZone::startEditingAttrs(EditorAttributeList &items)
{
   if(items.size() < 2)
      return;
   items[0].value = mSpeed;
   items[1].value = mSnapLocation ? 1 : 0;
}

void SpeedZone::doneEditingAttrs(const EditorAttributeList &items)
{
   if(items.size() < 2)
      return;
   // Goes through setSpeed so that an edited value is clamped like one from a level.
   setSpeed(items[0].value);
   setSnapping(items[1].value != 0);
}

}  // namespace Orv
