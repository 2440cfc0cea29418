/*
 * Gives a level object its geometry, game and team, forwarding shape work to the Geometry it owns
 * and answering with an empty value when there is none. Adding or deleting a vertex, readGeom and
 * unpackGeom all end in onPointsChanged, which updates the geometry and then the extent. setVert
 * and scale stop short of that step, so a caller that needs a current extent refreshes it
 * afterwards.
 */
#include "core/PxObject.h"

#include "core/Canvas.h"
#include "core/EditorScreenState.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/ScriptEvents.h"
#include "core/SoundSink.h"

#include <cmath>

namespace Orv {

// The geometry is cloned because each object deletes its own; sharing the pointer would free it
// twice. The game is not owned, so its pointer is simply copied.
PxObject::PxObject(const PxObject &other)
   : DatabaseObject(other), mGeometry(cloneGeometry(other.mGeometry)), mGame(other.mGame), mTeam(other.mTeam)
{
}

Canvas *PxObject::getCanvas() const
{
   return mGame ? mGame->getCanvas() : getSilentCanvas();
}

SoundSink *PxObject::getSoundSink() const
{
   return mGame ? mGame->getSoundSink() : getSilentSoundSink();
}

EffectsSink *PxObject::getEffects() const
{
   return mGame ? mGame->getEffects() : getSilentEffects();
}

ScriptEvents *PxObject::getScriptEvents() const
{
   // The Orv:: prefix picks the free function. Without it the name would find this method, which
   // would call itself without end for an object of no game.
   return mGame ? mGame->getScriptEvents() : Orv::getScriptEvents();
}

EditorScreenState *PxObject::getEditorScreenState() const
{
   return mGame ? mGame->getEditorScreenState() : Orv::getEditorScreenState();
}

PxObject::~PxObject()
{
   // Leave the database while this is still a PxObject (the database base would do it too, but
   // only after the geometry is gone).
   removeFromDatabase();
   delete mGeometry;
   mGeometry = nullptr;
}

void PxObject::addToGame(Game *game, GridDatabase *database)
{
   // Stored before the object enters the database, so the game is already known there.
   mGame = game;
   if(database)
      addToDatabase(database);
}

void PxObject::removeFromGame()
{
   removeFromDatabase();
   mGame = nullptr;
}

bool PxObject::processArguments(S32 argc, const char **argv, Game *game)
{
   (void)argc, (void)argv, (void)game;
   return true;
}

Point PxObject::getPos() const
{
   return getVert(0);
}

void PxObject::setPos(const Point &pos)
{
   setVert(0, pos);
   // The extent comes from pos alone, not from calcExtents, so further vertices play no part: pos
   // (100, 50) gives x 95 to 105 and y 45 to 55.
   setExtent(Rect(pos, 10));
}

Point PxObject::getVert(S32 index) const
{
   return mGeometry ? mGeometry->getVert(index) : Point();
}

void PxObject::setVert(S32 index, const Point &pos)
{
   if(mGeometry)
      mGeometry->setVert(pos, index);
}

Rect PxObject::calcExtents() const
{
   return mGeometry ? mGeometry->calcExtents() : Rect();
}

void PxObject::setNewGeometry(GeomType type)
{
   Geometry *geometry = nullptr;
   switch(type) {
      case GeomPoint: geometry = new PointGeometry; break;
      case GeomSimpleLine: geometry = new SimpleLineGeometry; break;
      case GeomPolyline: geometry = new PolylineGeometry; break;
      case GeomPolygon: geometry = new PolygonGeometry; break;
      default: return;
   }
   // The old geometry goes only once its replacement exists, so an unknown kind or a failed
   // allocation leaves the object as it was.
   delete mGeometry;
   mGeometry = geometry;
}

void PxObject::onPointsChanged()
{
   if(mGeometry)
      mGeometry->onPointsChanged();
   // Comes after the geometry's own update, so that calcExtents works from refreshed data.
   updateExtentInDatabase();
}

void PxObject::updateExtentInDatabase()
{
   setExtent(calcExtents());
}

bool PxObject::addVert(const Point &p, bool ignoreLimit)
{
   if(!mGeometry || !mGeometry->addVert(p, ignoreLimit))
      return false;
   onPointsChanged();
   return true;
}

bool PxObject::addVertFront(const Point &p)
{
   if(!mGeometry || !mGeometry->addVertFront(p))
      return false;
   onPointsChanged();
   return true;
}

bool PxObject::deleteVert(S32 index)
{
   if(!mGeometry || !mGeometry->deleteVert(index))
      return false;
   onPointsChanged();
   return true;
}

Point PxObject::getCentroid() const
{
   return mGeometry ? mGeometry->getCentroid() : Point();
}

namespace {
bool isFinitePoint(const Point &p)
{
   return std::isfinite(p.x) && std::isfinite(p.y);
}
}  // namespace

bool PxObject::hasFinitePlace() const
{
   const Rect &extent = getExtent();
   // getPos is virtual and may differ from vertex 0, so it is tested apart from the vertices.
   if(!isFinitePoint(extent.min) || !isFinitePoint(extent.max) || !isFinitePoint(getPos()))
      return false;
   for(S32 i = 0; i < getVertCount(); i++)
      if(!isFinitePoint(getVert(i)))
         return false;
   return true;
}

void PxObject::scale(const Point &centre, F32 factor)
{
   // With centre (10, 10) and factor 2, vertex (15, 10) becomes (20, 10).
   for(S32 i = 0; i < getVertCount(); i++)
      setVert(i, centre + (getVert(i) - centre) * factor);
}

void PxObject::readGeom(S32 argc, const char **argv, S32 firstCoordIndex, F32 gridSize)
{
   if(!mGeometry)
      return;
   mGeometry->readGeom(argc, argv, firstCoordIndex, gridSize);
   onPointsChanged();
}

void PxObject::unpackGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream)
{
   // Reads no bits without a geometry, matching packGeom, which then writes none. Both ends must
   // agree on having one, or later reads start at the wrong bit.
   if(!mGeometry)
      return;
   mGeometry->unpackGeom(connection, stream);
   onPointsChanged();
}

void PxObject::packGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream)
{
   if(mGeometry)
      mGeometry->packGeom(connection, stream);
}

std::string PxObject::geomToString(F32 gridSize) const
{
   return mGeometry ? mGeometry->geomToString(gridSize) : std::string();
}

}  // namespace Orv
