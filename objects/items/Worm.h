// The worm: a level object that wanders by growing a trail of short steps (at most 27 beyond its
// head) and dies from one hit. Its collision outline runs along the trail.
#pragma once

#include "core/EditorObject.h"
#include "core/GameObject.h"
#include "core/Timer.h"

namespace Orv {

class Worm : public GameObject, public EditorPointObject {
   typedef GameObject Parent;

public:
   enum {
      TrailSize = 28,
      MaxLength = 27,
      StepLength = 20,
      FirstStepDelay = 100,   ///< ms
      StepDelay = 200,        ///< ms
      ExplodeDelay = 500,
   };
   static constexpr F32 HeadingLimit = 12.566371f;   ///< 4 pi

   Worm();
   Worm(const Worm &other);
   EditorObject *clone() const override;

   /// x y (grid units); fewer than two words is false. The trail starts at that point.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   std::string toLevelCode(F32 gridSize) const override;

   /// Server main loop: a new step every 200 ms.
   void idle(IdleCallPath path) override;
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   bool collide(GameObject *other) override;
   void damageObject(DamageInfo *info) override;

   /// Each trail point under its own mask bit (4 << index), then head, length and the exploded
   /// bit.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;
   /// In the level editor: the worm's spot where it starts.
   void renderEditor(F32 scale) override;

   const char *getOnScreenName() override;

   S32 getHeadIndex() const { return mHeadIndex; }
   S32 getLength() const { return mLength; }
   F32 getHeading() const { return mHeading; }
   const Point &getTrailPoint(S32 index) const { return mPoints[index]; }
   bool hasExploded() const { return mHasExploded; }

   WEXOR_DECLARE_CLASS(Worm)

private:
   void updateExtentFromTrail();

   bool mHasExploded = false;
   F32 mHeading = 0;
   Timer mStepTimer;
   Point mPoints[TrailSize];
   S32 mHeadIndex = 0;
   S32 mLength = 0;
};

}  // namespace Orv
