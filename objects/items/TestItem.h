// Two bouncy moving level items that shots only push: the large TestItem, an obstacle, and the
// small ResourceItem, which a ship with the Engineer module picks up and uses up when it builds.
#pragma once

#include "core/MoveObject.h"

namespace Orv {

class TestItem : public MoveItem {
   typedef MoveItem Parent;

public:
   static constexpr F32 TestItemRadius = 60;
   static constexpr F32 TestItemMass = 4;

   TestItem();
   TestItem(const TestItem &other);
   EditorObject *clone() const override;

   /// Pushed, never destroyed.
   void damageObject(DamageInfo *info) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;
   F32 getEditorRadius(F32 scale) override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(TestItem)
};

class ResourceItem : public MoveItem {
   typedef MoveItem Parent;

public:
   static constexpr F32 ResourceItemRadius = 20;
   static constexpr F32 ResourceItemMass = 1;
   static constexpr F32 DropSpeedFactor = 1.5f;

   ResourceItem();
   ResourceItem(const ResourceItem &other);
   EditorObject *clone() const override;

   /// A live ship with the Engineer module that carries no resource item takes it (server);
   /// other ships bounce off it.
   bool collide(GameObject *other) override;
   /// Pushed, never destroyed.
   void damageObject(DamageInfo *info) override;
   /// Server: leaves its carrier at the carrier's position, flying on at 1.5 times its velocity.
   void onItemDropped() override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(ResourceItem)
};

/// The drop of a carried item that leaves its carrier at 1.5 times the carrier's velocity
/// (resource items, soccer balls): on the server the item takes the carrier's position and that
/// velocity; then the item drops as any.
void dropAtCarrierSpeed(MoveItem *item);

}  // namespace Orv
