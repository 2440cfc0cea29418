// STAND-IN, to be replaced: the game type as far as the game base, the level loader and the
// object bases call it. The real GameType (a replicated object with scoring, spawning, team
// balance and the remote calls) and its eight variants replace this file; until then these
// classes are registered under the real class names so that level files can name them. They live
// in their own namespace so that they can never be mistaken for the real ones at link time.
#pragma once

#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class Game;
class GameObject;
class GridDatabase;
class MoveItem;

namespace Stub {

class Ship;

class GameType : public Wexor::Object {
public:
   enum {
      MaxLevelNameLength = 32,
      MaxLevelDescriptionLength = 60,
      MaxLevelCreditsLength = 60,
   };

   explicit GameType(Wexor::S32 winningScore = 8);
   ~GameType() override;

   /// The registered class name (written at the start of the game-type line).
   virtual const char *getClassName() const;

   /// Game length from the first word (minutes), winning score from the second. Always true.
   virtual bool processLevelArgs(Wexor::S32 argc, const char **argv);
   /// The class name, the minutes of the game clock and the winning score.
   virtual std::string toLevelLine() const;
   /// Stores the game and makes this the game's game type.
   virtual void addToGame(Game *game, GridDatabase *database);

   bool processSpecialsWord(const char *word);
   std::string specialsToLevelLine() const;

   void setScript(const std::vector<std::string> &words);
   std::string getScriptLine() const;
   const std::string &getScriptName() const { return mScriptName; }
   const std::vector<std::string> &getScriptArgs() const { return mScriptArgs; }

   /// Game length in seconds (0 = unlimited).
   void setGameTime(Wexor::F32 seconds);
   Wexor::U32 getTotalGameTime() const { return mGameTimeMs; }

   Wexor::S32 getWinningScore() const { return mWinningScore; }
   void setWinningScore(Wexor::S32 score) { mWinningScore = score; }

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

   bool isEngineerEnabled() const { return mEngineerEnabled; }
   bool isEngineerUnrestricted() const { return mEngineerUnrestricted; }
   bool areBotsAllowed() const { return mBotsAllowed; }

   /// Whether the damager may hurt the victim; the stand-in allows everything.
   virtual bool canDamageObject(GameObject *damager, GameObject *victim);
   /// A carrier dropped an item; the stand-in counts the calls.
   virtual void itemDropped(Ship *ship, MoveItem *item);
   /// A client asks the server to resend an item's state; the stand-in records the last id.
   void c2sResendItemStatus(Wexor::U16 itemId);
   /// A message to every human player; the stand-in keeps the last one.
   void broadcastMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                         const std::vector<Wexor::StringTableEntry> &arguments);

   bool isGhost() const { return mIsGhost; }
   void setIsGhost(bool ghost) { mIsGhost = ghost; }
   Game *getGame() const { return mGame; }

   // Records kept for the tests of the callers.
   Wexor::U32 itemDroppedCount = 0;
   Wexor::S32 lastResendItemId = -1;
   std::string lastBroadcastFormat;
   std::vector<std::string> lastBroadcastArguments;

private:
   Game *mGame = nullptr;
   bool mIsGhost = false;
   Wexor::S32 mWinningScore;
   Wexor::U32 mGameTimeMs = 10 * 60 * 1000;
   bool mEngineerEnabled = false;
   bool mEngineerUnrestricted = false;
   bool mBotsAllowed = true;
   Wexor::StringTableEntry mLevelName;
   Wexor::StringTableEntry mLevelDescription;
   Wexor::StringTableEntry mLevelCredits;
   std::string mScriptName;
   std::vector<std::string> mScriptArgs;
   Wexor::S32 mMinPlayers = 0;
   Wexor::S32 mMaxPlayers = 0;
};

/// The variants: the stand-ins differ only in their names.
#define ORV_STUB_GAMETYPE(name)                                   \
   class name : public GameType {                                \
   public:                                                        \
      const char *getClassName() const override { return #name; } \
   };
ORV_STUB_GAMETYPE(CTFGameType)
ORV_STUB_GAMETYPE(CoreGameType)
ORV_STUB_GAMETYPE(HTFGameType)
ORV_STUB_GAMETYPE(NexusGameType)
ORV_STUB_GAMETYPE(RabbitGameType)
ORV_STUB_GAMETYPE(RetrieveGameType)
ORV_STUB_GAMETYPE(SoccerGameType)
ORV_STUB_GAMETYPE(ZoneControlGameType)
#undef ORV_STUB_GAMETYPE

}  // namespace Stub

using GameType = Stub::GameType;

}  // namespace Orv
