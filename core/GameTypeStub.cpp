// STAND-IN, to be replaced with the real game types (see GameTypeStub.h).
#include "core/GameTypeStub.h"

#include "core/Game.h"
#include "core/StringUtils.h"
#include "net/NetClassRep.h"

#include <cstdlib>
#include <strings.h>

namespace Orv {
namespace Stub {

using namespace Wexor;

namespace {

// Registered as object classes of the game group, as the real game types are.
NetClassRepInstance<GameType> gGameTypeRep("GameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<CTFGameType> gCTFGameTypeRep("CTFGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<CoreGameType> gCoreGameTypeRep("CoreGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<HTFGameType> gHTFGameTypeRep("HTFGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<NexusGameType> gNexusGameTypeRep("NexusGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<RabbitGameType> gRabbitGameTypeRep("RabbitGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<RetrieveGameType> gRetrieveGameTypeRep("RetrieveGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<SoccerGameType> gSoccerGameTypeRep("SoccerGameType", GameGroupMask, ObjectType, 0);
NetClassRepInstance<ZoneControlGameType> gZoneControlGameTypeRep("ZoneControlGameType", GameGroupMask,
                                                                  ObjectType, 0);

}  // namespace

GameType::GameType(S32 winningScore) : mWinningScore(winningScore) {}

GameType::~GameType() = default;

const char *GameType::getClassName() const
{
   return "GameType";
}

// Arguments are the time limit in minutes, then the winning score. "10 8" gives 10 * 60 = 600
// seconds, kept as 600000 ms, and a score of 8. A missing argument leaves its current value alone,
// and text that is no number reads as 0 rather than failing.
bool GameType::processLevelArgs(S32 argc, const char **argv)
{
   if(argc >= 1)
      setGameTime(F32(atof(argv[0]) * 60));
   if(argc >= 2)
      mWinningScore = atoi(argv[1]);
   return true;
}

// Inverse of processLevelArgs: milliseconds go back to minutes, so 600000 is written as 10.
std::string GameType::toLevelLine() const
{
   return std::string(getClassName()) + " " + floatToString(F32(mGameTimeMs) / 60000.0f) + " " +
          intToString(mWinningScore);
}

void GameType::addToGame(Game *game, GridDatabase *database)
{
   (void)database;
   mGame = game;
   // A null game is stored but gets no registration call.
   if(game)
      game->setGameType(this);
}

// Matching ignores case. An unknown word returns false and changes no flag.
bool GameType::processSpecialsWord(const char *word)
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

std::string GameType::specialsToLevelLine() const
{
   std::string line = "Specials";
   // One word is enough for both flags, because reading EngineerUnrestricted back also turns on
   // mEngineerEnabled. The unrestricted flag on its own writes nothing.
   if(mEngineerEnabled && mEngineerUnrestricted)
      line += " EngineerUnrestricted";
   else if(mEngineerEnabled)
      line += " Engineer";
   if(!mBotsAllowed)
      line += " NoBots";
   return line;
}

// The first word is the script name and the rest are its arguments. An empty list clears both.
void GameType::setScript(const std::vector<std::string> &words)
{
   mScriptName = words.empty() ? std::string() : words[0];
   mScriptArgs.clear();
   for(size_t i = 1; i < words.size(); i++)
      mScriptArgs.push_back(words[i]);
}

std::string GameType::getScriptLine() const
{
   // Without a name the result is empty, even if arguments are held.
   if(mScriptName.empty())
      return std::string();
   std::string line = mScriptName;
   for(const std::string &arg : mScriptArgs)
      line += " " + arg;
   return line;
}

void GameType::setGameTime(F32 seconds)
{
   F32 ms = seconds * 1000;
   // Negative times become 0 before the cast, since converting a negative float to an unsigned
   // integer is undefined. Fractions of a millisecond are cut off.
   mGameTimeMs = ms > 0 ? U32(ms) : 0;
}

bool GameType::canDamageObject(GameObject *damager, GameObject *victim)
{
   (void)damager, (void)victim;
   return true;
}

void GameType::itemDropped(Ship *ship, MoveItem *item)
{
   (void)ship, (void)item;
   // Only the count is kept; neither the ship nor the item is touched.
   itemDroppedCount++;
}

void GameType::c2sResendItemStatus(U16 itemId)
{
   lastResendItemId = itemId;
}

void GameType::broadcastMessage(U32 colorIndex, U32 soundIndex, const StringTableEntry &format,
                                const std::vector<StringTableEntry> &arguments)
{
   (void)colorIndex, (void)soundIndex;
   // The format is stored as given, with no arguments substituted into it.
   lastBroadcastFormat = format.getString();
   // Clearing first keeps the list to the latest message's arguments.
   lastBroadcastArguments.clear();
   for(const StringTableEntry &arg : arguments)
      lastBroadcastArguments.push_back(arg.getString());
}

}  // namespace Stub
}  // namespace Orv
