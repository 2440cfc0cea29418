// What game objects call to be seen and heard: drawing, visual effects and sound. The game logic
// never includes the window or sound libraries: the client (client/) derives from this class and
// installs its object with setObjectPresentation. The base draws nothing, shows no effect and
// plays no sound, which is what a dedicated server (and a test) needs.
//
// Every drawing call draws in the current colour in world or screen units as the caller has set
// them up, and returns nothing. Objects call them from their render operations.
#pragma once

#include "core/Canvas.h"
#include "core/Color.h"
#include "core/EffectsSink.h"
#include "core/SoundEffect.h"
#include "core/geom/Point.h"
#include "net/Object.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class GameObject;

/// How a vertex marker of the level editor is drawn.
enum class VertexStyle {
   Highlighted = 1,
   Selected = 2,
   Plain = 3,
};

/// The ship's looks in one frame.
struct ShipDrawing {
   Wexor::F32 thrust[4] = {0, 0, 0, 0};  ///< forward, back, left, right thrust amounts
   Color teamColor;
   Wexor::F32 alpha = 1;
   Wexor::F32 health = 1;
   Wexor::U32 sensorChangeTime = 0;  ///< ms since the Sensor module last changed
   bool shieldActive = false;
   bool sensorActive = false;
   bool repairActive = false;
   bool cloakActive = false;
   bool armorFitted = false;
   Point pos;  ///< the centre of the ship
   /// The facing in radians plus any warp-in spin: the nose (0, 25) of the outline points along it.
   Wexor::F32 angle = 0;
   Wexor::F32 scale = 1;  ///< the warp-in scale (1 once the ship has fully arrived)
};

/// The core's looks in one frame.
struct CoreDrawing {
   Point pos;
   Wexor::F32 size = 0;
   Color teamColor;
   Wexor::U32 clockMs = 0;
   std::vector<Point> panelGeometry;  ///< the panel outline points, in order
   Wexor::F32 panelHealth[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
   Wexor::F32 fullPanelHealth = 0;
};

/// The teleporter's looks in one frame.
struct TeleporterDrawing {
   Point intake;
   Wexor::U32 elapsedMs = 0;
   Wexor::F32 radiusFraction = 1;
   Wexor::F32 commanderZoomFraction = 0;
   Wexor::F32 radius = 0;
   std::vector<Point> destinations;
   Wexor::U32 kind = 0;
   bool inUse = false;
};

/// A goal zone's looks in one frame.
struct GoalZoneDrawing {
   Color teamColor;
   std::vector<Point> outline;
   std::vector<Point> fill;  ///< fill triangles, three points each
   Point labelPoint;
   Wexor::F32 labelAngle = 0;
   bool flashing = false;
   Wexor::F32 flashLevel = 0;
   Wexor::F32 glowFraction = 0;
   bool oldFlashStyle = false;
};

class ObjectPresentation {
public:
   virtual ~ObjectPresentation() = default;

   // ---- sound ---------------------------------------------------------------------------------
   /// A sound without a position (messages, interface sounds). Each playEffect returns the effect
   /// as a counted reference that most callers drop at once; null when nothing plays.
   virtual Wexor::RefPtr<SoundEffect> playEffect(SoundProfile /*profile*/, Wexor::F32 /*gain*/) { return nullptr; }
   /// A positional sound with gain 1 and no velocity.
   virtual Wexor::RefPtr<SoundEffect> playEffect(SoundProfile /*profile*/, const Point & /*pos*/) { return nullptr; }
   /// A positional sound with that gain and velocity.
   virtual Wexor::RefPtr<SoundEffect> playEffect(SoundProfile /*profile*/, Wexor::F32 /*gain*/, const Point & /*pos*/,
                                                 const Point & /*vel*/)
   {
      return nullptr;
   }
   /// Moves a playing effect to the position and velocity stored in it.
   virtual void updateSourcePosition(SoundEffect * /*effect*/) {}
   /// Stops the effect and takes it off the play list.
   virtual void stopEffect(SoundEffect * /*effect*/) {}
   /// The listener follows the local ship.
   virtual void setListenerPosition(const Point & /*pos*/, const Point & /*vel*/) {}

   // ---- visual effects ------------------------------------------------------------------------
   /// One spark; a time to live not above 0 gives a random life.
   virtual void addParticle(const Point & /*pos*/, const Point & /*vel*/, const Color & /*color*/,
                            Wexor::F32 /*timeToLive*/, ParticleKind /*kind*/)
   {
   }
   /// size x 250 sparks in random directions, coloured from the list.
   virtual void addExplosion(const Point & /*pos*/, Wexor::F32 /*size*/, const std::vector<Color> & /*colors*/) {}
   /// A ring blast of sparks whose life follows the size.
   virtual void addBlast(const Point & /*pos*/, Wexor::F32 /*size*/) {}
   /// A burst of sparks on an ellipse of the given extent.
   virtual void addBurst(const Point & /*pos*/, const Point & /*extent*/, const Color & /*colorA*/,
                         const Color & /*colorB*/)
   {
   }
   /// A spinning outline piece.
   virtual void addDebrisPiece(const std::vector<Point> & /*outline*/, const Color & /*color*/, const Point & /*pos*/,
                               const Point & /*vel*/, Wexor::F32 /*lifeMs*/, Wexor::F32 /*angle*/,
                               Wexor::F32 /*rotationSpeed*/)
   {
   }
   /// A 750 ms teleport-in whirl.
   virtual void addTeleportInEffect(const Point & /*pos*/, Wexor::U32 /*kind*/) {}
   /// A floating text that rises, grows and fades.
   virtual void addTextEffect(const std::string & /*text*/, const Color & /*color*/, const Point & /*pos*/) {}

   // ---- the client's drawing options ----------------------------------------------------------
   /// Ship coordinates shown, the aim line shown.
   virtual bool showsCoordinates() { return false; }
   virtual bool showsAimLine() { return false; }

   // ---- drawing primitives --------------------------------------------------------------------
   virtual void setColor(const Color & /*color*/, Wexor::F32 /*alpha*/) {}
   /// An empty list draws nothing.
   virtual void drawPointVector(const std::vector<Point> & /*points*/, DrawMode /*mode*/) {}
   virtual void drawOffsetPointVector(const Point & /*offset*/, const std::vector<Point> & /*points*/,
                                      DrawMode /*mode*/)
   {
   }
   virtual void drawSquare(const Point & /*centre*/, Wexor::F32 /*halfSize*/, bool /*filled*/) {}
   /// A line loop in steps of 0.2 radians.
   virtual void drawCircle(const Point & /*centre*/, Wexor::F32 /*radius*/) {}
   virtual void drawFilledPolygon(const std::vector<Point> & /*points*/) {}
   /// The standard line width (the client's "LineWidth" setting, never below 0.125).
   virtual Wexor::F32 getDefaultLineWidth() { return 2; }
   /// Text in the stroke font with its top at y, size in units.
   virtual void drawString(Wexor::F32 /*x*/, Wexor::F32 /*y*/, Wexor::F32 /*size*/, const std::string & /*text*/) {}
   /// The same centred on x.
   virtual void drawCenteredString(Wexor::F32 /*x*/, Wexor::F32 /*y*/, Wexor::F32 /*size*/,
                                   const std::string & /*text*/)
   {
   }
   /// Width of the text at that size (stroke width x size / 120).
   virtual Wexor::F32 getStringWidth(Wexor::F32 /*size*/, const std::string & /*text*/) { return 0; }

   // ---- ships and what they fire --------------------------------------------------------------
   virtual void renderShip(const ShipDrawing & /*ship*/) {}
   /// The ring in the current colour; phase: the real-time clock in ms modulo 21988 (one turn of
   /// the ring takes 21988 ms).
   virtual void renderSpawnShield(const Point & /*pos*/, Wexor::F32 /*gapAngle*/, Wexor::U32 /*phase*/) {}
   virtual void renderShipRepairBeams(const std::vector<GameObject *> & /*targets*/, const Point & /*pos*/,
                                      GameObject * /*ship*/, Wexor::F32 /*alpha*/)
   {
   }
   virtual void renderShipCoords(const Point & /*pos*/) {}
   virtual void renderAimLine() {}
   virtual void renderProjectile(const Point & /*pos*/, Wexor::U32 /*style*/, Wexor::U32 /*ageMs*/) {}
   virtual void renderGrenade(const Point & /*pos*/, Wexor::F32 /*fuseFraction*/) {}
   virtual void renderMine(const Point & /*pos*/, bool /*armed*/, bool /*visible*/) {}
   virtual void renderSpyBug(const Point & /*pos*/, const Color & /*teamColor*/, bool /*visible*/) {}

   // ---- engineered items ----------------------------------------------------------------------
   virtual void renderTurret(const Color & /*color*/, const Point & /*anchor*/, const Point & /*normal*/,
                             bool /*enabled*/, Wexor::F32 /*health*/, Wexor::F32 /*aimAngle*/)
   {
   }
   virtual void renderForceFieldProjector(const std::vector<Point> & /*outline*/, const Color & /*color*/,
                                          bool /*enabled*/)
   {
   }
   virtual void renderForceField(const Point & /*start*/, const Point & /*end*/, const Color & /*color*/, bool /*up*/)
   {
   }

   // ---- items ---------------------------------------------------------------------------------
   virtual void renderRepairItem(const Point & /*pos*/, bool /*small*/) {}
   virtual void renderEnergyItem(const Point & /*pos*/) {}
   virtual void renderFlag(const Point & /*pos*/, const Color & /*teamColor*/) {}
   /// Design 0..3.
   virtual void renderAsteroid(Wexor::S32 /*design*/, const Point & /*pos*/, Wexor::F32 /*scale*/) {}
   virtual void renderResourceItem(const Point & /*pos*/, Wexor::F32 /*scale*/) {}
   virtual void renderTestItem(const Point & /*pos*/, Wexor::F32 /*radius*/) {}
   virtual void renderWormSpot(const Point & /*pos*/) {}
   virtual void renderSoccerBall(const Point & /*pos*/, Wexor::F32 /*radius*/) {}
   virtual void renderCore(const CoreDrawing & /*core*/) {}
   virtual void renderCoreSimple(const Point & /*pos*/, const Color & /*color*/, Wexor::F32 /*size*/) {}
   virtual void renderTextItem(const Point & /*start*/, const Point & /*direction*/, Wexor::F32 /*size*/,
                               const std::string & /*text*/, const Color & /*color*/)
   {
   }

   // ---- zones ---------------------------------------------------------------------------------
   virtual void renderNexus(const std::vector<Point> & /*outline*/, const std::vector<Point> & /*fill*/,
                            const Point & /*labelPoint*/, Wexor::F32 /*labelAngle*/, bool /*open*/,
                            Wexor::F32 /*glowFraction*/)
   {
   }
   virtual void renderNexusShape(const std::vector<Point> & /*outline*/, const std::vector<Point> & /*fill*/,
                                 bool /*open*/, Wexor::F32 /*glowFraction*/)
   {
   }
   virtual void renderGoalZone(const GoalZoneDrawing & /*zone*/) {}
   virtual Color getGoalZoneOutlineColor(const Color &teamColor, bool /*flashing*/) { return teamColor; }
   virtual Color getGoalZoneFillColor(const Color &teamColor, bool /*flashing*/) { return teamColor; }
   virtual void renderLoadoutZone(const Color & /*teamColor*/, const std::vector<Point> & /*outline*/,
                                  const std::vector<Point> & /*fill*/, const Point & /*labelPoint*/,
                                  Wexor::F32 /*labelAngle*/)
   {
   }
   virtual void renderLoadoutZoneShape(const Color & /*teamColor*/, const std::vector<Point> & /*outline*/,
                                       const std::vector<Point> & /*fill*/)
   {
   }
   virtual void renderSlipZone(const std::vector<Point> & /*fill*/, const std::vector<Point> & /*outline*/,
                               const Point & /*labelPoint*/)
   {
   }
   /// The speed zone's 12 outline points.
   virtual void renderSpeedZone(const std::vector<Point> & /*outline*/) {}
   virtual void renderTeleporter(const TeleporterDrawing & /*teleporter*/) {}
   /// A robot navigation zone: its centroid, outline, fill triangles and id (fill and centroid
   /// are empty on a dedicated server, which never draws).
   virtual void renderNavMeshZone(const Point & /*centroid*/, const std::vector<Point> & /*outline*/,
                                  const std::vector<Point> & /*fill*/, Wexor::S32 /*zoneId*/)
   {
   }
   /// The borders a zone shares with its neighbours: the two end points of each, in turn.
   virtual void renderNavMeshBorders(const std::vector<Point> & /*borders*/) {}

   // ---- level editor --------------------------------------------------------------------------
   virtual void renderLetterSquare(const Color & /*color*/, const Point & /*pos*/, const Color & /*letterColor*/,
                                   char /*letter*/)
   {
   }
   /// A vertex marker with its number (-1 for none).
   virtual void renderVertex(VertexStyle /*style*/, const Point & /*pos*/, Wexor::S32 /*number*/, Wexor::F32 /*scale*/)
   {
   }
   virtual void renderTinyVertex(Wexor::F32 /*scale*/, const Point & /*pos*/, bool /*snapping*/) {}
};

/// The installed presentation; never null (the silent base until the client installs its own).
ObjectPresentation *getObjectPresentation();
/// Installs the presentation (null restores the silent base); the caller keeps ownership.
void setObjectPresentation(ObjectPresentation *presentation);

}  // namespace Orv
