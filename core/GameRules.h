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

#include "net/NetObject.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class Game;
class GameObject;
class GridDatabase;
class ItemCarrier;
class MoveItem;

class GameRules : public Wexor::NetObject {
public:
   GameRules();
   ~GameRules() override;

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

protected:
   Game *mGame = nullptr;
   Wexor::StringTableEntry mLevelName;
   Wexor::StringTableEntry mLevelDescription;
   Wexor::StringTableEntry mLevelCredits;
   std::string mScriptName;
   std::vector<std::string> mScriptArgs;
   Wexor::S32 mMinPlayers = 0;
   Wexor::S32 mMaxPlayers = 0;
};

}  // namespace Orv
