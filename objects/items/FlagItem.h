// The flag of every flag-based game type: a carriable item that rests at home, is picked up by
// ships that touch it, can be dropped or thrown, can lie in a goal zone and is sent home to a free
// flag spawn. The flag decides nothing about scoring: it tells the game type (through the game
// rules) of touches and placement.
#pragma once

#include "core/MoveObject.h"
#include "core/Timer.h"
#include "objects/zones/GoalZone.h"

#include <string>

namespace Orv {



class FlagItem : public MoveItem {
   typedef MoveItem Parent;

public:
   enum {
      ZoneMask = 1 << 7,
   };
   static constexpr F32 FlagRadius = 24;

   /// What the level loader and the network factory make: mass 1, team -1, at home.
   FlagItem();
   /// The flag of the Nexus (mass 4).
   FlagItem(const Point &pos, bool collideable, F32 radius, F32 mass);
   /// A thrown flag: mass 4, moving at the velocity, and not to be picked up for 500 ms.
   FlagItem(const Point &pos, const Point &startVel);
   FlagItem(const FlagItem &other);
   EditorObject *clone() const override;

   /// Team index, x, y (grid units) and an optional spawn time in whole seconds; at least three
   /// words. With a game type, the position becomes a flag spawn of the team (when the game
   /// type's flags have teams and the team is valid) or a neutral one.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The keyword, the team index, the position and, when not 0, the spawn time.
   std::string toLevelCode(F32 gridSize) const override;

   /// Server: back to a free flag spawn of its kind (logged when none is free).
   virtual void sendHome();
   /// How many flags its carrier holds through it: one for a flag; the Nexus counter holds the
   /// flags it has collected.
   virtual U32 getFlagCount() const { return 1; }

   void setZone(GoalZone *zone);
   GoalZone *getZone() const;
   bool isAtHome() const { return mIsAtHome; }
   const Point &getInitialPos() const { return mInitialPos; }
   U32 getSpawnTime() const { return mSpawnTime; }
   Timer &getTimer() { return mTimer; }

   void onAddedToGame(Game *game) override;
   bool collide(GameObject *other) override;
   void mountToShip(ItemCarrier *ship) override;
   /// Counts the drop for the carrier's player, tells the game type, leaves the carrier and
   /// starts the pick-up delay (the item-level leaving is called directly, on both sides).
   void dismount() override;
   /// The drop command (the item-level drop): on the server the flag's own drop above, once; on a
   /// client the item-level drop.
   void onItemDropped() override;

   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   F32 getEditorRadius(F32 scale) override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(FlagItem)

protected:
   void initialize();

   Point mInitialPos;
   bool mIsAtHome = true;
   Wexor::SafePtr<GoalZone> mZone;
   Timer mTimer;
   U32 mSpawnTime = 0;
};

}  // namespace Orv
