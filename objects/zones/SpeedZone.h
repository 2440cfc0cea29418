// Speed zones ("GoFast"): arrows that throw ships in their direction, optionally snapping them
// onto their centre line first; a zone may turn. Decided on the server (and for a client's own
// ship on that client), replicated, and heard on the clients.
#pragma once

#include "core/EditorObject.h"
#include "core/SweptZone.h"

#include <string>
#include <vector>

namespace Orv {

class SpeedZone : public SimpleLine, public SweptZone {
   typedef SimpleLine Parent;

public:
   enum {
      InitialMask = 1 << 0,   ///< the geometry, speed and snap
      HitMask = 1 << 1,       ///< a boost happened: the clients play the sound
      MinSpeed = 500,
      MaxSpeed = 5000,
      DefaultSpeed = 2000,
   };
   static constexpr F32 DirectionLength = 64;

   SpeedZone();
   SpeedZone(const SpeedZone &other);
   EditorObject *clone() const override;

   /// x1 y1 x2 y2 [speed] (grid units; the speed word read as an unsigned 16-bit value, then held
   /// in 500..5000) and the options "Rotate=" (or any other word beginning with a capital "R")
   /// and "SnapEnabled". At least four numbers.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name, the two vertices, the speed, then " SnapEnabled" and " Rotate=".
   std::string toLevelCode(F32 gridSize) const override;

   /// The two arrowheads (12 points) from the two vertices; the extent follows.
   void generatePoints();
   const std::vector<Point> &getOutline() const { return mPolyBounds; }

   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   /// Only ships and robots, on a client only the client's own ship, and nothing during a snap
   /// test move.
   bool collide(GameObject *other) override;
   /// Throws the object in the zone's direction (snapping it to the centre line first when the
   /// zone snaps); true when it did.
   bool collided(MoveObject *object, U32 stateIndex) override;
   /// Turns a rotating zone.
   void idle(IdleCallPath path) override;
   void onAddedToGame(Game *game) override;

   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;

   U16 getSpeed() const { return mSpeed; }
   /// Held in 500..5000.
   void setSpeed(S32 speed);
   bool getSnapping() const { return mSnapLocation; }
   void setSnapping(bool snap) { mSnapLocation = snap; }
   F32 getRotation() const { return mRotateSpeed; }
   U32 getFullUpdatesReceived() const { return mUnpackInit; }

   void onGeomChanged() override;
   Color getEditorRenderColor() override;
   void renderEditorItem() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
   const char *getInstructionMsg() override;
   std::string getAttributeString() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;

   WEXOR_DECLARE_CLASS(SpeedZone)

private:
   std::vector<Point> mPolyBounds;
   U16 mSpeed = DefaultSpeed;
   bool mSnapLocation = false;
   F32 mRotateSpeed = 0;
   U32 mUnpackInit = 0;

   static bool mSnapTestRunning;   ///< the one snap-test flag of all zones (main thread)
};

}  // namespace Orv
