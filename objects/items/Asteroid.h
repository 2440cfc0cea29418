// Asteroids: moving level items that split in two when hit (size 3 -> two of size 2 -> four of
// size 1, which explode on the next hit). A ship that collides with one on the server takes a
// unit of damage from it (the object bases decide that).
#pragma once

#include "core/MoveObject.h"

namespace Orv {

class Asteroid : public MoveItem {
   typedef MoveItem Parent;

public:
   enum {
      InitialSize = 3,
      MinSize = 0,
      MaxSize = 7,   ///< what the wire's 3 bits carry; the radius grows as 2^size
      DesignCount = 4,
      ItemChangedMask = 1 << 6,   ///< size and design
      ExplodedMask = 1 << 2,
      ExplodeDelay = 500,   ///< ms before an exploded asteroid is deleted
   };
   static constexpr F32 Speed = 250;
   static constexpr F32 RadiusPerSize = 8.900001f;
   static constexpr F32 MassPerSize = 0.5f;
   /// The least angle between the two halves of a split.
   static constexpr F32 MinSplitAngle = 0.0436f;

   /// What the level loader and the network factory make: size 3, a random design, moving at 250
   /// in a random direction.
   Asteroid();
   Asteroid(const Asteroid &other);
   EditorObject *clone() const override;

   /// The words that begin with a letter are options ("Size=" and an integer, held to 0..7);
   /// the others (the first eight) are the position.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The item line, plus " Size=" and the size when it is not 3.
   std::string toLevelCode(F32 gridSize) const override;

   /// Server: any hit (a zero-damage blast too) splits it into two of the next smaller size, the
   /// new half with a design of its own, or explodes it at size 1. A ghost waits for the server.
   void damageObject(DamageInfo *info) override;
   bool collide(GameObject *other) override;
   TestFunc getCollisionTest() override;

   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void renderItem(const Point &pos) override;
   void renderDockIcon() override;

   S32 getSizeLeft() const { return mSizeLeft; }
   /// Held to 0..7; radius and mass follow.
   void setSizeLeft(S32 size);
   S32 getDesign() const { return mDesign; }
   bool hasExploded() const { return mHasExploded; }
   /// Moves all three motion states at the angle with speed 250.
   void setMovement(const Point &pos, F32 angle);

   static F32 getAsteroidRadius(S32 size);
   static F32 getAsteroidMass(S32 size);

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
   std::string getAttributeString() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;
   F32 getEditorRadius(F32 scale) override;

   WEXOR_DECLARE_CLASS(Asteroid)

private:
   S32 mSizeLeft = InitialSize;
   bool mHasExploded = false;
   S32 mDesign = 0;
};

/// An angle in [0, 2 pi): a random unit float times 2 pi.
F32 randomDirectionAngle();

}  // namespace Orv
