// Engineered items: the wall-mounted turrets and force-field projectors (Turret.h,
// ForceFieldProjector.h) and what they share: health that harm lowers by a quarter of its amount,
// disabling below a quarter of it, the return to their initial team when disabled, the capture of
// a neutral item by the team that repairs it, self-healing, the destruction of a player-built item
// at health 0 with its resource item falling out, wall anchoring (in a game from the walls of the
// level, in the editor from the wall-segment manager's edges and segments), the level line and
// the replication of the base.
//
// Also the Engineer module's deployment check and deployment (EngineerModuleDeployer): a ship
// with the module, 75000 energy and a carried resource item builds a new item on the wall it aims
// at.
#pragma once

#include "core/MoveObject.h"
#include "core/Timer.h"
#include "net/Object.h"
#include "objects/walls/WallMountable.h"

#include <string>
#include <vector>

namespace Orv {

class ClientRecord;
class Ship;
class WallSegment;

/// What a deployment request asks for (the numbers travel in the request).
enum class EngineeredObjectType : S32 {
   EngineeredTurret = 0,
   EngineeredForceField = 1,
};

class EngineeredItem : public Item, public WallMountable {
   typedef Item Parent;

public:
   // ---- update-mask bits (Turret adds AimMask 0x40) ---------------------------------------------
   static constexpr Wexor::U32 InitialMask = 1u << 3;  ///< position, normal, player-built flag
   static constexpr Wexor::U32 HealthMask = 1u << 4;
   static constexpr Wexor::U32 TeamMask = 1u << 5;

   static constexpr F32 ItemRadius = 7;
   static constexpr F32 DisabledLevel = 0.25f;          ///< below this an item is disabled
   static constexpr F32 DamageReductionFactor = 0.25f;  ///< harm takes this share of its amount
   static constexpr F32 HealStep = 0.1f;                ///< what one heal-timer period heals
   static constexpr F32 MaxSnapDistance = 100;          ///< reach of the wall search
   static constexpr Wexor::U32 DestroyedDeleteDelay = 500;
   static constexpr F32 ProjectorBeamOffset = 15;  ///< the beam starts this far out along the normal
   static constexpr F32 BeamHalfWidth = 2.5f;

   EngineeredItem(S32 team, const Point &anchor, const Point &anchorNormal);
   EngineeredItem(const EngineeredItem &other);
   ~EngineeredItem() override;

   // ---- own virtual operations, in slot order -----------------------------------------------------
   /// How far along the normal the editor's selection handle sits while snapped.
   virtual F32 getSelectionOffsetMagnitude() = 0;
   /// Base nothing.
   virtual void onDestroyed();
   /// Health fell below a quarter; base nothing.
   virtual void onDisabled();
   /// Health reached a quarter again (or the item entered a game with some health); base nothing.
   virtual void onEnabled();
   virtual bool isTurret() const;
   /// The item's outline for an anchor on a wall and the wall's unit normal.
   virtual void getObjectGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline) const = 0;
   /// The wall segment the force-field beam ends on (editor); base none.
   WallSegment *getEndSegment() const override;
   /// Base nothing (projectors keep it).
   virtual void setEndSegment(WallSegment *segment);

   // ---- geometry ------------------------------------------------------------------------------------
   /// a + p * 25, a + p * 10 + n * 45, a - p * 10 + n * 45, a - p * 25, with p = (n.y, -n.x).
   static void getTurretGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline);
   /// a + p * 12, a + n * 15, a - p * 12.
   static void getForceFieldProjectorGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline);
   /// The 5-unit wide beam from start to end; its long sides are points 0-1 and 2-3.
   static void getForceFieldBeamGeometry(const Point &start, const Point &end, std::vector<Point> &beam);
   /// The outline of the object type (0 turret, 1 force field); false for any other value.
   static bool getGeometryOfType(S32 objectType, const Point &anchor, const Point &normal, std::vector<Point> &outline);

   /// The nearest wall hit by 16 rays of 100 units around the point (each from 0.1 behind it),
   /// or null; anchor and normal of the hit: unit length, facing out of the wall (a lone edge,
   /// which has no inside: facing the point). A point within 0.01 of the wall is its own anchor;
   /// of equally near hits (within 0.001) the first ray's counts. polygonFormat: how the
   /// database's walls give their collision shapes (closed polygons, or edge pairs).
   static DatabaseObject *findAnchorPointAndNormal(const Point &pos, GridDatabase *database, bool polygonFormat,
                                                   Point &anchor, Point &normal);
   /// False when a wall or engineered item in the outline's box intersects the outline.
   static bool checkDeploymentPosition(const std::vector<Point> &outline, GridDatabase *database);

   // ---- WallMountable (editor snapping) --------------------------------------------------------------
   WallSegment *getMountSegment() const override;
   /// Snaps to the wall edge nearest the point, standing on the segment there and facing out of
   /// it (the segment recorded); the anchor, or the point itself when no wall is near (the item
   /// is then not snapped). Mounted again where it stands, the item stays exactly as it is.
   Point mountToWall(const Point &pos, GridDatabase *wallEdgeDatabase, GridDatabase *wallSegmentDatabase) override;
   /// Turrets have no beam.
   void findForceFieldEnd() override {}

   /// The dock name under the dock icon.
   void labelDockItem() override;

   // ---- health ----------------------------------------------------------------------------------------
   bool isEnabled() const { return mHealth >= DisabledLevel; }
   /// Self-healing, run on the server's main-loop tick: 10 % a heal period, while the level gives a
   /// heal rate and the item is not neutral.
   void healObject(Wexor::U32 ms);

   // ---- overrides ---------------------------------------------------------------------------------------
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   /// Counted; an item with health enters enabled.
   void onAddedToGame(Game *game) override;
   F32 getHealth() override { return mHealth; }
   bool isDestroyed() override { return mIsDestroyed; }
   bool collide(GameObject *other) override;
   /// Harm takes a quarter, heals count fully (see the class comment).
   void damageObject(DamageInfo *info) override;
   /// The outline.
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   /// Moves the anchor; outline and extent follow.
   void setPos(const Point &pos) override;
   /// The outline's box.
   Rect calcExtents() const override;
   /// "team x y [healRate]": anchored on the nearest wall of the game within 100 units (the
   /// position 1 unit off it), else at the point facing (1, 0).
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// Class name, team, position in grid units, heal rate.
   std::string toLevelCode(F32 gridSize) const override;
   std::string getAttributeString() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;
   Point getEditorSelectionOffset(F32 scale) override;
   /// Outline from position and normal, then the extent.
   void onGeomChanged() override;
   bool allowsNeutralTeam() override { return true; }
   bool allowsHostileTeam() override { return true; }

   // ---- state -------------------------------------------------------------------------------------------
   const Point &getAnchorNormal() const { return mAnchorNormal; }
   /// Sets the position (the anchor) and the wall's normal; outline and extent follow.
   void setAnchor(const Point &anchor, const Point &normal);
   void setHealth(F32 health) { mHealth = health; }
   S32 getInitialTeam() const { return mInitialTeam; }
   bool isPlayerBuilt() const { return mIsPlayerBuilt; }
   void setPlayerBuilt(bool built) { mIsPlayerBuilt = built; }
   bool isSnapped() const { return mSnapped; }
   S32 getHealRate() const { return mHealRate; }
   /// Seconds a 10 % heal (0 = none); the heal timer's period follows.
   void setHealRate(S32 seconds);
   const Timer &getHealTimer() const { return mHealTimer; }
   const std::vector<Point> &getOutline() const { return mOutline; }
   /// The outline grown by 24 units (robot navigation).
   const std::vector<Point> &getBufferedOutline() const { return mBufferedOutline; }
   /// The resource item the item was built from (held until the item is destroyed), or null.
   MoveItem *getResource() const { return mResource.getPointer(); }
   /// The item keeps the resource item, out of the game's database, until it is destroyed.
   void takeResource(MoveItem *resource);

protected:
   /// The outline, extent and navigation buffer anew from position and normal.
   void rebuildGeometry();
   /// The colour the item is drawn in.
   Color getDrawColor();
   /// The client's explosion of a destroyed item.
   void emitDestructionEffect();

   std::vector<Point> mBufferedOutline;
   F32 mHealth = 1;
   /// Held strongly so that the drop at health 0 gives it back (a weak reference could be freed
   /// first); out of the database while held.
   Wexor::RefPtr<MoveItem> mResource;
   Point mAnchorNormal;
   bool mIsDestroyed = false;
   S32 mInitialTeam;
   bool mIsPlayerBuilt = false;
   bool mSnapped = false;
   S32 mHealRate = 0;
   Timer mHealTimer;
   std::vector<Point> mOutline;
   Wexor::SafePtr<WallSegment> mMountSegment;
};

/// One deployment request of the Engineer module: where on the wall the new item goes, and why a
/// refused request was refused.
class EngineerModuleDeployer {
public:
   static constexpr F32 DeployDistance = 100;     ///< how far ahead of the ship a wall may be
   static constexpr F32 WallClearance = 50.5f;    ///< half the corridor a beam needs free of walls
   static constexpr F32 BeamSearchMargin = 2500;  ///< how far off other projectors are checked

   /// The empty text when the ship carries a resource item and holds the energy; otherwise why
   /// not (the resource first).
   static std::string canDeploy(Ship *ship);
   /// The wall the ship aims at within 100 units: deploy position (1 unit off the wall) and normal.
   bool findDeployPoint(Ship *ship);
   /// Whether an item of the type (0 turret, 1 force field) may be built where the ship aims; the
   /// error message says why not. unrestricted: the level's EngineerUnrestricted special (beams
   /// may pass walls and level turrets).
   bool canCreateObjectAtLocation(GridDatabase *database, Ship *ship, S32 objectType, bool unrestricted);
   /// The same, unrestricted as the ship's game type says.
   bool canCreateObjectAtLocation(GridDatabase *database, Ship *ship, S32 objectType);
   /// After a successful check: builds the item for the player's ship, pays 75000 energy and the
   /// ship's last resource item. False when the player has no ship or the type is unknown.
   bool deployEngineeredItem(ClientRecord *player, S32 objectType);

   const std::string &getErrorMessage() const { return mErrorMessage; }
   const Point &getDeployPosition() const { return mDeployPosition; }
   const Point &getDeployNormal() const { return mDeployNormal; }

private:
   Point mDeployPosition;
   Point mDeployNormal;
   std::string mErrorMessage;
};

}  // namespace Orv
