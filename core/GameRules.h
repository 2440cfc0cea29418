// The rules of the running level as the game base and the object bases use them. The real game
// type (GameType in gametypes/, a replicated object with scoring, spawning, team balance and its
// remote calls) derives from this class, which is a NetObject, and implements its operations; a
// Game holds its rules through this base and never names a game type.
//
// The level-header values (name, description, credits, level-generator script, recommended player
// counts) are kept here: the game reads and writes them from the level's header lines.
//
// Game types register themselves with ORV_IMPLEMENT_GAME_RULES_CLASS (core/LevelClassRegistry.h),
// so that a level's game-type line can name them.
#pragma once

#include "core/Color.h"
#include "core/FlagSpawnPoint.h"
#include "core/ScoringEvent.h"
#include "net/NetObject.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class Canvas;
class ClientRecord;
class EffectsSink;
class RobotManager;
class ScriptEvents;
class SoundSink;
class Game;
class GameObject;
class GameType;
class GridDatabase;
class ItemCarrier;
class MoveItem;

class GameRules : public Wexor::NetObject {
public:
   GameRules();
   ~GameRules() override;
   /// The rules as the game type, or none: a type test for the per-tick paths.
   virtual GameType *asGameType() { return nullptr; }

   // ---- the level's game-type and header lines --------------------------------------------------
   /// Reads the words after the keyword of the level's game-type line (game length in minutes,
   /// winning score, and what a variant adds). False when they are wrong; the game logs it and
   /// goes on with the rules as read.
   virtual bool processLevelArgs(Wexor::S32 argc, const char **argv) = 0;
   /// The game-type line of the level file (class name first).
   virtual std::string toLevelLine() const = 0;
   /// Makes these the game's rules: stores the game and calls Game::setGameType. An override
   /// calls this first.
   virtual void addToGame(Game *game, GridDatabase *database);
   /// One word of the level's "Specials" line; false when the word is unknown (the game logs it).
   virtual bool processSpecialsWord(const char *word) = 0;
   /// The level's "Specials" line, keyword included.
   virtual std::string specialsToLevelLine() const = 0;
   /// Game length in seconds (0 = unlimited).
   virtual void setGameTime(Wexor::F32 seconds) = 0;
   /// A game length in seconds as the game clock's milliseconds: negative or not a number gives
   /// 0, a length past what 32 bits of milliseconds hold (about 49.7 days) the largest it holds.
   static Wexor::U32 gameTimeToMilliseconds(Wexor::F64 seconds);

   // ---- what the object bases ask -------------------------------------------------------------
   /// Whether the damager may hurt the victim (team rules).
   virtual bool canDamageObject(GameObject *damager, GameObject *victim) = 0;
   /// The server's carrier dropped an item.
   virtual void itemDropped(ItemCarrier *carrier, MoveItem *item) = 0;
   /// On a client: asks the server to send the item's state again (an item this client saw
   /// resting was hit).
   virtual void requestItemStatus(Wexor::U16 itemId) = 0;
   /// A message to every human player: colour index, sound index, a format whose %e0, %e1, %e2
   /// the clients replace by the arguments.
   virtual void broadcastMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                                 const std::vector<Wexor::StringTableEntry> &arguments) = 0;

   // ---- what objects ask (objects/); the game type overrides these -----------------------------
   // A ship argument is the Ship (objects/) as its carrier base, and a flag, zone or spy bug the
   // object as a game object: the game type casts them.
   /// Whether the ship may fire this tick; base true.
   virtual bool allowsFiring(ItemCarrier *ship);
   /// Whether the ship may switch its modules on this tick; base true.
   virtual bool allowsModuleUse(ItemCarrier *ship);
   /// The server's ship died from damage: the victim's player record (none for a ship without
   /// one), the ship, and what damaged it (none when unknown). Scoring and kill statistics; base
   /// nothing.
   virtual void onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager);
   /// The colour an object is drawn in; base the game's colour of the object's team.
   virtual Color getObjectTeamColor(GameObject *object);
   /// More than one team; base from the game's team count.
   virtual bool isTeamGame() const;
   /// Points for the player (and its team) for a scoring event; base nothing.
   virtual void updateScoreForPlayer(ClientRecord *player, ScoringEvent event);
   /// The reason a loadout (two module then three weapon indices) is not allowed here, or the
   /// empty text when it is; base: allowed when it has 5 values.
   virtual std::string validateLoadout(const std::vector<Wexor::U8> &loadout) const;
   /// Applies a valid loadout to the player's ship (silent: no message to the player); base
   /// nothing.
   virtual void applyLoadout(const std::vector<Wexor::U8> &loadout, ClientRecord *player, bool silent);
   /// Whether flags go back to their team's flag spawns (else to the neutral ones); base true.
   virtual bool flagsHaveTeams() const;
   /// A flag was added to the game: the base appends it to the flag list.
   virtual void addFlag(GameObject *flag);
   /// A flag spawn without a valid team: the base appends it to the neutral flag spawns.
   virtual void addFlagSpawn(const FlagSpawnPoint &flagSpawn);
   /// A live ship touched a flag (server); base nothing.
   virtual void shipTouchFlag(ItemCarrier *ship, GameObject *flag);
   /// A goal zone was added to the game; base nothing.
   virtual void addZone(GameObject *zone);
   /// A ship or robot touched a goal zone (server); base nothing.
   virtual void shipTouchZone(ItemCarrier *ship, GameObject *zone);
   /// How much of the zone-flash period is left, 0..1 (goal zones and the Nexus glow by it);
   /// base 0.
   virtual Wexor::F32 getZoneFlashFraction() const { return 0; }
   /// The team whose zones flash (-1: every zone); base -1.
   virtual Wexor::S32 getGlowingZoneTeam() const { return -1; }
   /// Whether the level's Specials say "EngineerUnrestricted": engineered force fields may then
   /// pass close to walls and over level turrets; base false.
   virtual bool isEngineerUnrestricted() const;
   /// A spy bug arrived in a server game; base nothing.
   virtual void addSpyBug(GameObject *spyBug);
   /// A spy bug was destroyed: the list of spy bugs is made again from the database; base
   /// nothing.
   virtual void rebuildSpyBugList();

   /// The flags of the level, in order of addition (entries of deleted flags read null).
   const std::vector<Wexor::SafePtr<GameObject>> &getFlags() const { return mFlags; }
   /// The flag spawn points without a valid team.
   const std::vector<FlagSpawnPoint> &getNeutralFlagSpawns() const { return mNeutralFlagSpawns; }

   // ---- level-header values -------------------------------------------------------------------
   /// The "Script" line's words: the level generator's file name, then its arguments.
   void setScript(const std::vector<std::string> &words);
   /// The script name and its arguments as the level line writes them: level words joined by
   /// blanks, each quoted where it is empty or holds a blank, a '"' or a '#'; empty without
   /// a script.
   std::string getScriptLine() const;
   const std::string &getScriptName() const { return mScriptName; }
   const std::vector<std::string> &getScriptArgs() const { return mScriptArgs; }

   void setLevelName(const Wexor::StringTableEntry &name) { mLevelName = name; }
   void setLevelDescription(const Wexor::StringTableEntry &text) { mLevelDescription = text; }
   void setLevelCredits(const Wexor::StringTableEntry &text) { mLevelCredits = text; }
   const Wexor::StringTableEntry &getLevelName() const { return mLevelName; }
   const Wexor::StringTableEntry &getLevelDescription() const { return mLevelDescription; }
   const Wexor::StringTableEntry &getLevelCredits() const { return mLevelCredits; }

   void setMinRecPlayers(Wexor::S32 count) { mMinPlayers = count; }
   void setMaxRecPlayers(Wexor::S32 count) { mMaxPlayers = count; }
   Wexor::S32 getMinRecPlayers() const { return mMinPlayers; }
   Wexor::S32 getMaxRecPlayers() const { return mMaxPlayers; }

   Game *getGame() const { return mGame; }
   /// What the rules draw on (their HUD markers), play on and add effects to: the game's, else the
   /// silent ones; never null.
   Canvas *getCanvas() const;
   SoundSink *getSoundSink() const;
   EffectsSink *getEffects() const;
   /// The seams of the rules' game (Game::getScriptEvents...), else the process's installed ones;
   /// never null.
   ScriptEvents *getScriptEvents() const;
   RobotManager *getRobotManager() const;

protected:
   Game *mGame = nullptr;
   Wexor::StringTableEntry mLevelName;
   Wexor::StringTableEntry mLevelDescription;
   Wexor::StringTableEntry mLevelCredits;
   std::string mScriptName;
   std::vector<std::string> mScriptArgs;
   Wexor::S32 mMinPlayers = 0;
   Wexor::S32 mMaxPlayers = 0;
   std::vector<Wexor::SafePtr<GameObject>> mFlags;
   std::vector<FlagSpawnPoint> mNeutralFlagSpawns;
};

}  // namespace Orv
