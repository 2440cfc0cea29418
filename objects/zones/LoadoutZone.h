// Loadout zones, where a ship takes on the loadout its player asked for, and slip zones, where
// ships keep more of their momentum. Neither ever stops anything.
#pragma once

#include "core/EditorObject.h"

#include <string>

namespace Orv {

class LoadoutZone : public EditorPolygon {
   typedef EditorPolygon Parent;

public:
   LoadoutZone();
   LoadoutZone(const LoadoutZone &other);
   EditorObject *clone() const override;

   /// The team index, then at least three points: at least 7 numbers (words that begin with a
   /// letter are skipped).
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   std::string toLevelCode(F32 gridSize) const override;

   void onAddedToGame(Game *game) override;
   /// Server: a ship or robot of the zone's team (any team for a neutral zone) with a player
   /// record gets the loadout its player asked for. Never a collision.
   /// The polygon: what ships touch, and what finds a ship inside the zone.
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   bool collide(GameObject *other) override;

   /// Every update: the team, then the polygon.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(LoadoutZone)
};

class SlipZone : public EditorPolygon {
   typedef EditorPolygon Parent;

public:
   static constexpr F32 DefaultSlipFactor = 0.1f;
   /// The least factor the level line writes back with its three decimals.
   static constexpr F32 MinSlipFactor = 0.001f;

   SlipZone();
   SlipZone(const SlipZone &other);
   EditorObject *clone() const override;

   /// At least 6 numbers: with an odd count the first is the slip factor (a line whose factor is
   /// not positive is refused), the points follow; with an even count all are points.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name, the slip factor (at most three decimals) and the points.
   std::string toLevelCode(F32 gridSize) const override;

   void onAddedToGame(Game *game) override;
   /// The polygon: what ships touch, and what finds a ship inside the zone.
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   bool collide(GameObject *other) override;

   /// Every update: the polygon, then the factor as a raw float.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;

   F32 getSlipFactor() const { return mSlipFactor; }
   /// Below 1 ships answer their thrust more slowly, above 1 faster. False (nothing changes) for
   /// a factor that is not a positive finite number; a positive one below 0.001 is held to 0.001.
   bool setSlipFactor(F32 factor);

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(SlipZone)

private:
   F32 mSlipFactor = DefaultSlipFactor;
};

}  // namespace Orv
