// The soccer ball: a moving item that ships push into goal zones. It remembers who touched it
// last; a goal pauses it for 1.5 seconds (heavily damped, bouncing off everything), after which
// the server puts it back at a random neutral flag spawn. Each ball a level places adds a flag
// spawn at its start, so a level with a ball always has a place to reset it to.
#pragma once

#include "core/MoveObject.h"
#include "core/Timer.h"
#include "net/StringTable.h"

namespace Orv {

class Ship;

class SoccerBallItem : public MoveItem {
   typedef MoveItem Parent;

public:
   static constexpr F32 BallRadius = 30;
   static constexpr F32 BallMass = 4;
   enum {
      GoalPauseMs = 1500,
      NobodyTeam = -3,  ///< the last toucher's team before anyone touched the ball
   };

   explicit SoccerBallItem(const Point &pos = Point());
   SoccerBallItem(const SoccerBallItem &other);
   EditorObject *clone() const override;

   /// x y in grid units (words beginning with a letter are skipped, at most 16 kept); the start
   /// becomes a neutral flag spawn of spawn time 0.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// Registers with a soccer game type; on the server every client sees the ball.
   void onAddedToGame(Game *game) override;
   /// Goals on the server; during the pause it bounces off everything.
   bool collide(GameObject *other) override;
   /// Pushed by the hit; a ship or its shot becomes the last toucher.
   void damageObject(DamageInfo *info) override;
   void idle(IdleCallPath path) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   /// Server: back to a random neutral flag spawn (to its start when the game type has none).
   void resetBall();

   const Point &getInitialPos() const { return mInitialPos; }
   const Timer &getGoalPauseTimer() const { return mGoalPauseTimer; }
   Ship *getLastToucher() const;
   S32 getLastToucherTeam() const { return mLastToucherTeam; }
   const Wexor::StringTableEntry &getLastToucherName() const { return mLastToucherName; }
   F32 getDrag() const { return mDrag; }
   void setDrag(F32 drag) { mDrag = drag; }

   WEXOR_DECLARE_CLASS(SoccerBallItem)

private:
   /// A ship is the last toucher: it, its team and its player's name (empty without one).
   void setLastToucher(Ship *ship);

   Point mInitialPos;
   Timer mGoalPauseTimer;
   Wexor::SafePtr<GameObject> mLastToucher;
   S32 mLastToucherTeam = NobodyTeam;
   Wexor::StringTableEntry mLastToucherName;
   F32 mDrag = 0;
};

}  // namespace Orv
