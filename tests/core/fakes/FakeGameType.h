// A game type for the tests of the game base and the object bases: the level-line reading of the
// real game type's base (minutes and winning score, the Specials words) and records of what the
// object bases asked. It registers under the real game types' level keywords ("GameType" as the
// default, the eight variants, and Nexus's alias "HuntersGameType"), so level text in the tests
// reads as real level files do. A test program that links the real game types (the build defines
// PLAXOR_LINKS_GAME_TYPES for it) gets the variants' keywords from them: the fakes leave those
// keywords alone there, so that no keyword is registered twice.
//
// Include it from one translation unit per test program (it registers classes).
#pragma once

#include "core/Game.h"
#include "core/GameRules.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"

#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

namespace Orv {

class FakeGameType : public GameRules {
public:
   explicit FakeGameType(Wexor::S32 winningScore = 8) : mWinningScore(winningScore) {}

   /// The registered name (the first word of the game-type line).
   const char *getClassName() const { return getNetClassRep()->getClassName(); }

   bool processLevelArgs(Wexor::S32 argc, const char **argv) override
   {
      if(argc >= 1)
         setGameTime(Wexor::F32(atof(argv[0]) * 60));
      if(argc >= 2)
         mWinningScore = atoi(argv[1]);
      return true;
   }

   std::string toLevelLine() const override
   {
      return std::string(getClassName()) + " " + floatToString(Wexor::F32(mGameTimeMs) / 60000.0f) + " " +
         intToString(mWinningScore);
   }

   bool processSpecialsWord(const char *word) override
   {
      if(!strcasecmp(word, "Engineer"))
         mEngineerEnabled = true;
      else if(!strcasecmp(word, "EngineerUnrestricted"))
         mEngineerEnabled = mEngineerUnrestricted = true;
      else if(!strcasecmp(word, "NoBots"))
         mBotsAllowed = false;
      else
         return false;
      return true;
   }

   std::string specialsToLevelLine() const override
   {
      std::string line = "Specials";
      if(mEngineerEnabled && mEngineerUnrestricted)
         line += " EngineerUnrestricted";
      else if(mEngineerEnabled)
         line += " Engineer";
      if(!mBotsAllowed)
         line += " NoBots";
      return line;
   }

   void setGameTime(Wexor::F32 seconds) override { mGameTimeMs = gameTimeToMilliseconds(seconds); }

   bool canDamageObject(GameObject *damager, GameObject *victim) override
   {
      (void)damager, (void)victim;
      return true;
   }

   void itemDropped(ItemCarrier *carrier, MoveItem *item) override
   {
      (void)carrier, (void)item;
      itemDroppedCount++;
   }

   void requestItemStatus(Wexor::U16 itemId) override { lastResendItemId = itemId; }

   void broadcastMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                         const std::vector<Wexor::StringTableEntry> &arguments) override
   {
      (void)colorIndex, (void)soundIndex;
      lastBroadcastFormat = format.getString();
      lastBroadcastArguments.clear();
      for(const Wexor::StringTableEntry &arg : arguments)
         lastBroadcastArguments.push_back(arg.getString());
   }

   Wexor::U32 getTotalGameTime() const { return mGameTimeMs; }
   Wexor::S32 getWinningScore() const { return mWinningScore; }
   bool isEngineerEnabled() const { return mEngineerEnabled; }
   bool isEngineerUnrestricted() const override { return mEngineerUnrestricted; }
   bool areBotsAllowed() const { return mBotsAllowed; }
   /// Marks the object as a ghost (a client's copy), which a game never deletes.
   void setIsGhost(bool ghost) { mNetFlags.set(IsGhost, ghost); }

   // What the callers asked.
   Wexor::U32 itemDroppedCount = 0;
   Wexor::S32 lastResendItemId = -1;
   std::string lastBroadcastFormat;
   std::vector<std::string> lastBroadcastArguments;

   WEXOR_DECLARE_CLASS(FakeGameType)

private:
   Wexor::S32 mWinningScore;
   Wexor::U32 mGameTimeMs = 10 * 60 * 1000;
   bool mEngineerEnabled = false;
   bool mEngineerUnrestricted = false;
   bool mBotsAllowed = true;
};

/// The game's rules as the fake (null when the game has none).
inline FakeGameType *fakeGameType(const Game &game)
{
   return dynamic_cast<FakeGameType *>(game.getGameType());
}

#define ORV_FAKE_GAMETYPE(name)                                                                                        \
   class Fake##name : public FakeGameType {                                                                            \
   public:                                                                                                             \
      WEXOR_DECLARE_CLASS(Fake##name)                                                                                  \
   };
ORV_FAKE_GAMETYPE(CTFGameType)
ORV_FAKE_GAMETYPE(CoreGameType)
ORV_FAKE_GAMETYPE(HTFGameType)
ORV_FAKE_GAMETYPE(NexusGameType)
ORV_FAKE_GAMETYPE(RabbitGameType)
ORV_FAKE_GAMETYPE(RetrieveGameType)
ORV_FAKE_GAMETYPE(SoccerGameType)
ORV_FAKE_GAMETYPE(ZoneControlGameType)
#undef ORV_FAKE_GAMETYPE

#define ORV_REGISTER_FAKE_GAMETYPE(className, name, isDefault, ...)                                                    \
   WEXOR_IMPLEMENT_CLASS_NAMED(className, name, ::Wexor::GameGroupMask, ::Wexor::ObjectType, 0)                        \
   static GameRulesClassRegistration<className> className##Registration(name, &className::dynClassRep, isDefault,      \
                                                                        {__VA_ARGS__});
ORV_REGISTER_FAKE_GAMETYPE(FakeGameType, "GameType", true)
#ifndef PLAXOR_LINKS_GAME_TYPES
ORV_REGISTER_FAKE_GAMETYPE(FakeCTFGameType, "CTFGameType", false)
ORV_REGISTER_FAKE_GAMETYPE(FakeCoreGameType, "CoreGameType", false)
ORV_REGISTER_FAKE_GAMETYPE(FakeHTFGameType, "HTFGameType", false)
ORV_REGISTER_FAKE_GAMETYPE(FakeNexusGameType, "NexusGameType", false, "HuntersGameType")
ORV_REGISTER_FAKE_GAMETYPE(FakeRabbitGameType, "RabbitGameType", false)
ORV_REGISTER_FAKE_GAMETYPE(FakeRetrieveGameType, "RetrieveGameType", false)
ORV_REGISTER_FAKE_GAMETYPE(FakeSoccerGameType, "SoccerGameType", false)
ORV_REGISTER_FAKE_GAMETYPE(FakeZoneControlGameType, "ZoneControlGameType", false)
#endif
#undef ORV_REGISTER_FAKE_GAMETYPE

}  // namespace Orv
