// The force-field projector: an engineered item (EngineeredItem.h) that, while enabled on a
// server, throws a ForceField beam across to the opposite wall (at most 2500 units) that only its
// own team can pass. A teammate passing drops the field for 250 ms; it comes back as soon as
// nothing lies in the beam (tried again every 10 ms). Clients draw what the updates tell them and
// play the field's sounds.
#pragma once

#include "core/GameObject.h"
#include "core/Timer.h"
#include "objects/engineered/EngineeredItem.h"

namespace Orv {

class ForceField;

class ForceFieldProjector : public EngineeredItem {
   typedef EngineeredItem Parent;

public:
   explicit ForceFieldProjector(S32 team = -1, const Point &anchor = Point(), const Point &anchorNormal = Point(1, 0));
   ForceFieldProjector(const ForceFieldProjector &other);
   ~ForceFieldProjector() override;
   EditorObject *clone() const override;

   /// The field it holds (server), or null.
   ForceField *getForceField() const { return mForceField.getPointer(); }
   /// Where the editor shows the beam's end.
   const Point &getForceFieldEnd() const { return mForceFieldEnd; }
   /// Where the beam starts: 15 units out along the normal.
   Point getBeamStart() const;

   // ---- EngineeredItem and WallMountable --------------------------------------------------------------
   F32 getSelectionOffsetMagnitude() override;
   void getObjectGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline) const override;
   /// Server: a new field from the beam's start to the opposite wall, unless one stands.
   void onEnabled() override;
   /// The field goes at once (and the projector forgets it, so that it can raise a new one).
   void onDisabled() override;
   WallSegment *getEndSegment() const override;
   void setEndSegment(WallSegment *segment) override;
   /// Editor: the beam's end in the wall-segment manager's database; the projector's extent
   /// takes the beam in.
   void findForceFieldEnd() override;

   // ---- overrides -----------------------------------------------------------------------------------
   /// Server: heals.
   void idle(IdleCallPath path) override;
   /// The outline's box, and while the editor shows a beam, the beam's.
   Rect calcExtents() const override;
   /// A snapped projector finds its beam's end first.
   void onGeomChanged() override;
   void renderItem(const Point &pos) override;
   /// The projector standing up in the dock's row in its team colour.
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(ForceFieldProjector)

private:
   Wexor::SafePtr<ForceField> mForceField;
   Wexor::SafePtr<WallSegment> mEndSegment;
   Point mForceFieldEnd;
   bool mHasEditorBeam = false;
};

class ForceField : public GameObject {
   typedef GameObject Parent;

public:
   static constexpr Wexor::U32 InitialMask = 1u << 0;
   static constexpr Wexor::U32 StatusMask = 1u << 1;

   static constexpr F32 MaxLength = 2500;
   static constexpr Wexor::U32 FieldDownTime = 250;  ///< ms a teammate's passage keeps it down
   static constexpr Wexor::U32 RetryTime = 10;       ///< ms between tries to come back up

   explicit ForceField(S32 team = -1, const Point &start = Point(), const Point &end = Point());
   ~ForceField() override;

   /// The end of a beam from start along the normal: the first wall of the database within 2500
   /// units (true, with the wall), else 2500 units out (false).
   static bool findForceFieldEnd(const Point &normal, const Point &start, Point &end, GridDatabase *database,
                                 DatabaseObject *&wall);

   const Point &getStart() const { return mStart; }
   const Point &getEnd() const { return mEnd; }
   bool isUp() const { return mIsUp; }
   const Timer &getDownTimer() const { return mDownTimer; }

   // ---- overrides -----------------------------------------------------------------------------------
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   S32 getDrawOrder() override;
   using GameObject::render;
   void render() override;
   /// Server: back up once the down time has run out and nothing lies in the beam.
   void idle(IdleCallPath path) override;
   /// Down: nothing stops. Up: enemies are stopped, a teammate passes and drops it (server), a
   /// loose flag is stopped unless the field is hostile; anything else is stopped.
   bool collide(GameObject *other) override;
   /// The beam.
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   Point getPos() const override { return mStart; }

   WEXOR_DECLARE_CLASS(ForceField)

private:
   void setEnds(const Point &start, const Point &end);

   Point mStart;
   Point mEnd;
   Timer mDownTimer;
   bool mIsUp = true;
};

}  // namespace Orv
