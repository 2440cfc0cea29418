// Goal zones: team areas of a level that the flag game types use for captures and returns. A zone
// never stops anything; a ship touching one on the server tells the game type.
#pragma once

#include "core/EditorObject.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Orv {

struct GoalZoneDrawing;

class GoalZone : public EditorPolygon {
   typedef EditorPolygon Parent;

public:
   enum {
      InitialMask = 1 << 0,
      TeamMask = 1 << 1,
      FlashCount = 5,
      FlashPeriod = 500,   ///< ms
      MaxNumberWords = 65,
   };

   GoalZone();
   GoalZone(const GoalZone &other);
   EditorObject *clone() const override;

   /// The number words (words that begin with a letter are skipped, at most 65 kept): the team
   /// index, then at least three points (grid units); at least 7 numbers, else false.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name, the team index and the points.
   std::string toLevelCode(F32 gridSize) const override;

   /// Counts the object; on the server every client sees it; then the game type hears of it.
   void onAddedToGame(Game *game) override;
   /// Server: a ship or robot touching it tells the game type. Never a collision.
   /// The polygon: what ships touch, and what finds a ship inside the zone.
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   bool collide(GameObject *other) override;
   /// Client: the flashing after a change of owner.
   void idle(IdleCallPath path) override;

   /// Initial: the polygon and the score value; the team under its own bit.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;
   /// Its shape in its team colour, without the label.
   void renderDockIcon() override;

   /// A new owner (the game types change it): sent to the clients, which flash the zone.
   void setTeam(S32 team);
   bool hasFlag() const { return mHasFlag; }
   void setHasFlag(bool hasFlag) { mHasFlag = hasFlag; }
   S32 getScore() const { return mScore; }
   S32 getFlashCount() const { return mFlashCount; }
   /// Client: a touchdown stops the flashing of every zone (Zone Control).
   void setFlashCount(S32 count) { mFlashCount = count; }
   const Timer &getFlashTimer() const { return mFlashTimer; }

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(GoalZone)

private:
   /// Team colour, outline and fill: what the game picture and the dock icon share.
   GoalZoneDrawing shapeDrawing();

   bool mHasFlag = false;
   S32 mScore = 1;   ///< the data of a scored goal (soccer)
   S32 mFlashCount = 0;
   Timer mFlashTimer;
};

/// A zone's polygon as its collision polygon.
bool zoneCollisionPoly(const PxObject *zone, std::vector<Point> &polyPoints);

/// The zone readers' common part: the team index (when readTeam) and the polygon from the number
/// words of the line; false with fewer than minNumbers numbers.
bool readZoneArguments(PxObject *zone, S32 argc, const char **argv, Game *game, S32 minNumbers, bool readTeam);

}  // namespace Orv
