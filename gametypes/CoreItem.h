// A team's core: a large round item armoured with ten panels. Hits take health off the panel that
// faces them, engineers' repair rays restore damaged panels near them, and when every panel is at
// 0 the core is destroyed and the Core game type scores it. Clients hear its heartbeat (faster as
// it weakens), see smoke from dead panels, debris when a panel dies and three explosions at the
// end.
#pragma once

#include "core/MoveObject.h"
#include "core/Timer.h"

#include <vector>

namespace Orv {

/// The ten panels' outline, midpoints and repair points, for one moment of the game clock.
struct CorePanelGeometry {
   static constexpr S32 PanelCount = 10;
   Point vertices[PanelCount];
   Point midpoints[PanelCount];
   Point repairPoints[PanelCount];
   F32 angle = 0;
   bool valid = false;
};

class CoreItem : public Item {
   typedef Item Parent;

public:
   static constexpr S32 PanelCount = CorePanelGeometry::PanelCount;
   static constexpr F32 CoreRadius = 100;  ///< the collision circle and the panels' ring
   static constexpr F32 CoreExtentRadius = 200;
   static constexpr F32 DefaultStartingHealth = 0.01f;  ///< 10 hit points
   static constexpr F32 RepairReach = 65;               ///< a repairer this near a panel's corner repairs it
   enum {
      InitialMask = 1 << 0,
      AttackedMask = 1 << 1,  ///< the end of an attack
      DestroyedMask = 1 << 2,
      FirstPanelMask = 1 << 3,  ///< panel i is bit 3 + i
      AttackedTimeMs = 600,
      HeartbeatStartMs = 2000,
      HeartbeatMinMs = 500,
      ExplosionIntervalMs = 600,
      ExplosionCount = 3,
      DeleteDelayMs = 1800,
   };

   explicit CoreItem(const Point &pos = Point());
   CoreItem(const CoreItem &other);
   EditorObject *clone() const override;

   /// Team index, hit points, x and y (grid units); fewer than four words, or hit points that are
   /// not a positive number, reject the line.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name, team, hit points ("%f") and position.
   std::string toLevelCode(F32 gridSize) const override;
   bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
   /// Bullets and ships strike a standing core (a destroyed one has its collisions disabled).
   bool collide(GameObject *other) override;

   /// Counts the object; on the server every client sees it; the Core game type lists it.
   void onAddedToGame(Game *game) override;
   void idle(IdleCallPath path) override;
   /// The sum of the panels' health over the starting health (1 undamaged, 0 destroyed).
   F32 getHealth() override;
   bool isDestroyed() override { return mDestroyed; }
   /// The repair points of the damaged, living panels with a corner near the point.
   std::vector<Point> getRepairLocations(const Point &repairOrigin) override;
   void damageObject(DamageInfo *info) override;

   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream,
                   Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;
   void renderEditor(F32 scale) override;

   F32 getEditorRadius(F32 scale) override;
   std::string getAttributeString() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   /// The panels as they stand now (recomputed once a tick from the game clock).
   const CorePanelGeometry &getPanelGeometry();
   /// Total health (hit points / 1000); every panel starts at a tenth of it.
   void setStartingHealth(F32 health);
   F32 getStartingHealth() const { return mStartingHealth; }
   F32 getPanelFullHealth() const { return mPanelFullHealth; }
   F32 getPanelHealth(S32 panel) const { return mPanelHealth[panel]; }
   /// The sum of the panels' health (what scripts read as its health).
   F32 getTotalPanelHealth() const;
   bool isBeingAttacked() const { return mBeingAttacked; }
   const Timer &getAttackedTimer() const { return mAttackedTimer; }
   const Timer &getHeartbeatTimer() const { return mHeartbeatTimer; }
   S32 getExplosionCount() const { return mExplosionCount; }
   /// The panel that faces a point: its angle from the centre against the panels' rotation.
   S32 getPanelAt(const Point &point);
   /// A panel's health as its 4-bit level on the wire: 0 only at no health.
   static U32 healthLevel(F32 health, F32 fullHealth);

   WEXOR_DECLARE_CLASS(CoreItem)

private:
   /// The game clock's steady value (the rotation runs by it); 0 without a game type.
   U32 getClockMs() const;
   /// Client: one of the three explosions.
   void doExplosion();
   /// Client: the debris and sound of a panel that died.
   void doPanelDebris(S32 panel);
   void emitSmoke();

   CorePanelGeometry mGeometry;
   bool mDestroyed = false;
   bool mBeingAttacked = false;
   F32 mStartingHealth = DefaultStartingHealth;
   F32 mPanelFullHealth = DefaultStartingHealth / PanelCount;
   F32 mPanelHealth[PanelCount];
   Timer mHeartbeatTimer;
   Timer mExplosionTimer;
   Timer mAttackedTimer;
   S32 mExplosionCount = 0;
};

}  // namespace Orv
