// Pick-ups: fixed level items that a ship collects by touching them. A repair item heals the
// ship, an energy item refills its energy. A collected item disappears and comes back after its
// regeneration time (never, with a time of 0); the server decides pick-ups, clients only show the
// item and play the pick-up sound.
#pragma once

#include "core/MoveObject.h"
#include "core/Timer.h"
#include "net/NetClassRep.h"

namespace Orv {

class Ship;

class PickupItem : public Item {
   typedef Item Parent;

public:
   // ---- update-mask bits ------------------------------------------------------------------------
   static constexpr Wexor::U32 InitialMask = 1u << 0;  ///< the item's id and position
   static constexpr Wexor::U32 RespawnMask = 1u << 3;  ///< reappeared
   static constexpr Wexor::U32 PickupMask = 1u << 4;   ///< collected

   static constexpr Wexor::S32 DefaultRepopDelay = 20;  ///< seconds

   explicit PickupItem(const Point &pos = Point(), F32 radius = 1);
   PickupItem(const PickupItem &other);

   // ---- own virtual operations ------------------------------------------------------------------
   /// Whether the ship takes the item (and what it gives the ship).
   virtual bool pickup(Ship *ship) = 0;
   /// The client's pick-up sound.
   virtual void onClientPickup();

   // ---- overrides -------------------------------------------------------------------------------
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   /// On the server, a collected item comes back when its time has run out, and is offered at
   /// once to every ship standing on it.
   void idle(IdleCallPath path) override;
   /// A visible item touched by a ship on the server is collected when the ship takes it; nothing
   /// bounces off a pick-up.
   bool collide(GameObject *other) override;
   /// "x y [regenTime]": with a third word, the regeneration time in seconds (below 1: never).
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The item's text, a blank and the regeneration time ("0" for never).
   std::string toLevelCode(F32 gridSize) const override;
   std::string getAttributeString() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;
   const char *getInstructionMsg() override;

   bool isVisible() const { return mIsVisible; }
   Wexor::S32 getRepopDelay() const { return mRepopDelay; }
   void setRepopDelay(Wexor::S32 seconds) { mRepopDelay = seconds < 1 ? 0 : seconds; }
   const Timer &getRepopTimer() const { return mRepopTimer; }

protected:
   bool mIsVisible = true;
   Timer mRepopTimer;
   Wexor::S32 mRepopDelay = DefaultRepopDelay;
};

/// Heals a damaged ship by half its health.
class RepairItem : public PickupItem {
   typedef PickupItem Parent;

public:
   static constexpr F32 PickupRadius = 20;

   explicit RepairItem(const Point &pos = Point());
   RepairItem(const RepairItem &other);
   EditorObject *clone() const override;

   /// Refused at full health; otherwise a heal of 0.5.
   bool pickup(Ship *ship) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;
   /// scale * 18 + 5.
   F32 getEditorRadius(F32 scale) override;
   S32 getDockRadius() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(RepairItem)
};

/// Gives a ship 50000 energy.
class EnergyItem : public PickupItem {
   typedef PickupItem Parent;

public:
   static constexpr F32 PickupRadius = 20;
   static constexpr Wexor::S32 EnergyBoost = 50000;

   explicit EnergyItem(const Point &pos = Point());
   EnergyItem(const EnergyItem &other);
   EditorObject *clone() const override;

   /// Refused above 99999 energy; otherwise 50000 more, up to the maximum.
   bool pickup(Ship *ship) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(EnergyItem)
};

}  // namespace Orv
