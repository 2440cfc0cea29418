// Teleporters: an intake and any number of destinations. Ships that come close to the intake are
// moved to a random destination on the server, after which the teleporter rests for its delay;
// the clients show and play the teleport.
#pragma once

#include "core/EditorObject.h"

#include <string>
#include <vector>

namespace Orv {

class Teleporter : public SimpleLine {
   typedef SimpleLine Parent;

public:
   enum {
      InitialMask = 1 << 0,
      TeleportMask = 1 << 1,
      DefaultDelay = 1500,      ///< ms
      IntakeRadius = 75,        ///< what the search and the drawing cover
      TriggerRadius = 50,       ///< a ship this close to the intake starts a teleport
      FadeTime = 150,           ///< ms of the drawing's fade at the start of a rest
      GrowTime = 1350,          ///< ms over which the drawing grows again
   };

   Teleporter();
   Teleporter(const Teleporter &other);
   EditorObject *clone() const override;

   /// x1 y1 (intake) x2 y2 (destination), grid units, exactly four numbers, and the option
   /// "Delay=" with seconds. On a server a teleporter whose intake is already in the database
   /// (within 1 unit) takes the destination, and this object deletes itself (the loader holds
   /// level objects weakly); in a client game (the editor) every line keeps its own object.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name and the two vertices, plus " Delay=" when the delay is not 1500 ms.
   std::string toLevelCode(F32 gridSize) const override;

   /// Never a collision: a teleporter acts through its idle.
   bool collide(GameObject *other) override;
   void idle(IdleCallPath path) override;
   void onAddedToGame(Game *game) override;

   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;

   /// The drawing's size, 0..1, from the time left to rest and the delay.
   static F32 getRadiusFraction(U32 countdown, U32 delay);

   const std::vector<Point> &getDestinations() const { return mDests; }
   void addDest(const Point &dest) { mDests.push_back(dest); }
   U32 getDelay() const { return mTeleporterDelay; }
   U32 getCountdown() const { return mTeleportCooldown; }
   S32 getLastDestIndex() const { return mLastDest; }

   Color getEditorRenderColor() override;
   void renderEditorItem() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(Teleporter)

private:
   std::vector<Point> mDests;
   S32 mLastDest = 0;
   U32 mTeleportCooldown = 0;
   U32 mTime = 0;
   U32 mTeleporterDelay = DefaultDelay;
};

}  // namespace Orv
