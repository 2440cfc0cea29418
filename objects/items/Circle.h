// Circles: small moving level items that hunt the nearest ship and die from one hit.
#pragma once

#include "core/MoveObject.h"

namespace Orv {

class Circle : public MoveItem {
   typedef MoveItem Parent;

public:
   enum {
      ExplodedMask = 1 << 2,
      ExplodeDelay = 500,
      SearchHalfSize = 600,   ///< ships within this distance on both axes are hunted
   };
   static constexpr F32 Speed = 250;
   static constexpr F32 CircleRadius = 10;
   static constexpr F32 CircleMass = 4;

   Circle();
   Circle(const Circle &other);
   EditorObject *clone() const override;

   /// Steers toward the nearest ship, then moves as any item.
   void idle(IdleCallPath path) override;
   bool collide(GameObject *other) override;
   /// Server: explodes on any hit, a zero-damage blast too.
   void damageObject(DamageInfo *info) override;
   void playCollisionSound(U32 stateIndex, MoveObject *other, F32 velocity) override;

   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   bool hasExploded() const { return mHasExploded; }
   /// Moves all three motion states at the angle with speed 250.
   void setMovement(const Point &pos, F32 angle);

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(Circle)

private:
   bool mHasExploded = false;
};

}  // namespace Orv
