// The root of every level object: a database object that owns its geometry, knows its game and
// its team, and reads itself from a level line. It is a virtual base of both the game side
// (GameObject) and the editor side (EditorObject) of an object, so an object that is both has one
// geometry, one extent and one type number.
#pragma once

#include "core/BasicTypes.h"
#include "core/GridDatabase.h"
#include "core/ObjectTypes.h"
#include "core/geom/Geometry.h"
#include "core/geom/Point.h"
#include "core/geom/Rect.h"

#include <string>

namespace Wexor {
class BitStream;
class GhostConnection;
}  // namespace Wexor

namespace Orv {

class Canvas;
class EditorScreenState;
class EffectsSink;
class Game;
class ScriptEvents;
class SoundSink;

class PxObject : public DatabaseObject {
public:
   PxObject() = default;
   /// Copies extent, type number, game and team and clones the geometry; the copy belongs to no
   /// database.
   PxObject(const PxObject &other);
   PxObject &operator=(const PxObject &other) = delete;
   ~PxObject() override;

   /// Stores the game; with a database, adds the object to it.
   virtual void addToGame(Game *game, GridDatabase *database);
   /// Leaves the database, then forgets the game.
   virtual void removeFromGame();
   /// Reads the words of the object's level line after the keyword; false marks the line invalid.
   virtual bool processArguments(S32 argc, const char **argv, Game *game);

   virtual Point getPos() const;
   /// Sets vertex 0; the extent becomes the square of side 10 around it.
   virtual void setPos(const Point &pos);
   virtual Point getVert(S32 index) const;
   /// Sets one vertex without touching the extent.
   virtual void setVert(S32 index, const Point &pos);
   virtual Rect calcExtents() const;

   /// A new empty geometry of the kind (point, simple line, polyline, polygon); other kinds leave
   /// the geometry as it is.
   void setNewGeometry(GeomType type);
   Geometry *getGeometry() const { return mGeometry; }
   GeomType getGeomType() const { return mGeometry ? mGeometry->getGeomType() : GeomNone; }
   S32 getVertCount() const { return mGeometry ? mGeometry->getVertCount() : 0; }

   void onPointsChanged();
   void updateExtentInDatabase();

   bool addVert(const Point &p, bool ignoreLimit = false);
   bool addVertFront(const Point &p);
   bool deleteVert(S32 index);

   Point getCentroid() const;
   /// Whether the position, every vertex and the extent are finite numbers. A level line whose
   /// numbers overflow once scaled by the grid size (1e38 grid units) or are not numbers places
   /// the object nowhere: every client would refuse its updates and lose the connection, so the
   /// level readers refuse such a line.
   bool hasFinitePlace() const;
   /// Every vertex v becomes centre + (v - centre) * factor; the extent is not updated.
   void scale(const Point &centre, F32 factor);

   void readGeom(S32 argc, const char **argv, S32 firstCoordIndex, F32 gridSize);
   void unpackGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream);
   void packGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream);
   std::string geomToString(F32 gridSize) const;

   Game *getGame() const { return mGame; }
   /// Sets the game without touching any database.
   void setGame(Game *game) { mGame = game; }
   /// What the object draws on, plays on and adds its effects to: its game's, else the silent
   /// ones (an object of no game); never null.
   Canvas *getCanvas() const;
   SoundSink *getSoundSink() const;
   EffectsSink *getEffects() const;
   /// The seams of the object's game (Game::getScriptEvents...), else the process's installed
   /// ones; never null.
   ScriptEvents *getScriptEvents() const;
   EditorScreenState *getEditorScreenState() const;

   S32 getTeam() const { return mTeam; }
   void setTeam(S32 team) { mTeam = team; }

protected:
   Geometry *mGeometry = nullptr;
   Game *mGame = nullptr;
   S32 mTeam = -1;
};

}  // namespace Orv
