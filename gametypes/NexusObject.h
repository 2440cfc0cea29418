// The Nexus: the zone of the Nexus game where ships bring the flags they collected. While the
// Nexus is open a ship that enters it returns its flags; every Nexus glows when flags are returned.
#pragma once

#include "core/EditorObject.h"
#include "net/Rpc.h"

#include <string>
#include <vector>

namespace Orv {

class NexusObject : public EditorPolygon {
   typedef EditorPolygon Parent;

public:
   enum {
      MaxNumberWords = 65,
      OldFormHalfSize = 50,  ///< the old two-word form's half width and height
   };

   NexusObject();
   NexusObject(const NexusObject &other);
   EditorObject *clone() const override;

   /// The number words (words beginning with a letter dropped, at most 65 kept): more than four
   /// are the polygon; two to four are the old form, a centre (grid units) and optionally half
   /// width and height (not scaled); fewer than two reject the line.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name and the polygon (grid units).
   std::string toLevelCode(F32 gridSize) const override;

   /// Counts the object; on the server every client sees it; a Nexus game lists it.
   void onAddedToGame(Game *game) override;
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   /// Server: a live ship entering an open Nexus returns its flags. Never a collision.
   bool collide(GameObject *other) override;
   S32 getDrawOrder() override;
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream,
                   Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   /// Server to clients: flags were returned here (every Nexus glows).
   WEXOR_DECLARE_RPC(s2cFlagsReturned, ());

   WEXOR_DECLARE_CLASS(NexusObject)
};

}  // namespace Orv
