// Spawn points: level positions that are not replicated objects. Ship spawns (Spawn) and flag
// spawns (FlagSpawn) belong to a team or are neutral; item spawns (AsteroidSpawn, CircleSpawn)
// create asteroids and circles every period. The server hands them to teams and to the game type;
// the editor keeps them as objects.
#pragma once

#include "core/EditorObject.h"
#include "core/FlagSpawnPoint.h"
#include "core/Timer.h"

#include <string>

namespace Orv {

class AbstractSpawn : public EditorPointObject {
   typedef EditorPointObject Parent;

public:
   AbstractSpawn(const Point &pos = Point(), S32 periodSeconds = -1);
   AbstractSpawn(const AbstractSpawn &other) = default;

   /// The period a spawn line without one gets (seconds; -1 for ship spawns, which have none).
   virtual S32 getDefaultRespawnTime() const = 0;

   /// x y (grid units) and an optional period in seconds (else the default); at least two words.
   bool processArguments(S32 argc, const char **argv, Game *game) override;

   /// Sets the period (seconds) and the timer (both its time left and its period, in ms).
   void setRespawnTime(S32 periodSeconds);
   S32 getRespawnTime() const { return mPeriod; }
   Timer &getTimer() { return mTimer; }
   /// Counts the timer down; true in the tick in which it runs out (it then restarts at the
   /// period). A period of 0 never fires.
   bool updateTimer(U32 deltaMs);

   /// "Disabled" for period 0, else "Spawn time: N sec" or "secs"; empty for ship spawns.
   std::string getAttributeString() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;
   F32 getEditorRadius(F32 scale) override;
   /// In the level the dock's picture, at the spawn and one size on screen at every zoom (the
   /// editor finds a spawn within a radius of screen pixels too).
   void renderEditor(F32 scale) override;

protected:
   /// The class name, the position and the period.
   std::string positionAndPeriod(const char *className, F32 gridSize, bool withTeam, bool withPeriod) const;

   S32 mPeriod;
   Timer mTimer;
};

/// Where ships of a team appear.
class Spawn : public AbstractSpawn {
public:
   explicit Spawn(const Point &pos = Point());
   EditorObject *clone() const override;
   S32 getDefaultRespawnTime() const override;
   /// Team index, then x y; at least three words.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "Spawn", the team index and the position.
   std::string toLevelCode(F32 gridSize) const override;
   void renderDockIcon() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
};

/// Where flags (and the soccer ball) return to.
class FlagSpawn : public AbstractSpawn {
public:
   explicit FlagSpawn(const Point &pos = Point(), S32 periodSeconds = 30);
   EditorObject *clone() const override;
   S32 getDefaultRespawnTime() const override;
   /// Team index, then x y and the optional period.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "FlagSpawn", the team index, the position and the period.
   std::string toLevelCode(F32 gridSize) const override;
   /// What a team or the game type keeps of it.
   FlagSpawnPoint getFlagSpawnPoint() const { return FlagSpawnPoint(getPos(), U32(mPeriod), mTeam); }
   void renderDockIcon() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
};

class ItemSpawn : public AbstractSpawn {
public:
   using AbstractSpawn::AbstractSpawn;
   /// Creates the spawn's items at the position in the game.
   virtual void spawn(Game *game, const Point &pos) = 0;
};

/// Creates one asteroid every period.
class AsteroidSpawn : public ItemSpawn {
public:
   explicit AsteroidSpawn(const Point &pos = Point(), S32 periodSeconds = 30);
   EditorObject *clone() const override;
   S32 getDefaultRespawnTime() const override;
   void spawn(Game *game, const Point &pos) override;
   std::string toLevelCode(F32 gridSize) const override;
   void renderDockIcon() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
};

/// Creates ten circles every period.
class CircleSpawn : public ItemSpawn {
public:
   enum { CirclesPerSpawn = 10 };
   explicit CircleSpawn(const Point &pos = Point(), S32 periodSeconds = 20);
   EditorObject *clone() const override;
   S32 getDefaultRespawnTime() const override;
   void spawn(Game *game, const Point &pos) override;
   std::string toLevelCode(F32 gridSize) const override;
   void renderDockIcon() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
};

}  // namespace Orv
