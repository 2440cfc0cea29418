/*
 * Gives a level's rules their base behaviour for a game type that overrides nothing, and stores
 * the flags, the neutral flag spawns and the script line. The accessors, team colour and team test
 * all go through the game pointer that addToGame sets; until then they fall back to silent or
 * process-wide objects, white, and no team game. setScript and getScriptLine are a pair: one
 * splits level words into members, the other joins them again.
 */
#include "core/GameRules.h"

#include "core/Canvas.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameObject.h"
#include "core/RobotManager.h"
#include "core/ScriptEvents.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"

namespace Orv {

Canvas *GameRules::getCanvas() const
{
   return mGame ? mGame->getCanvas() : getSilentCanvas();
}

SoundSink *GameRules::getSoundSink() const
{
   return mGame ? mGame->getSoundSink() : getSilentSoundSink();
}

EffectsSink *GameRules::getEffects() const
{
   return mGame ? mGame->getEffects() : getSilentEffects();
}

ScriptEvents *GameRules::getScriptEvents() const
{
   return mGame ? mGame->getScriptEvents() : Orv::getScriptEvents();
}

RobotManager *GameRules::getRobotManager() const
{
   return mGame ? mGame->getRobotManager() : Orv::getRobotManager();
}

GameRules::GameRules() = default;

GameRules::~GameRules() = default;

void GameRules::addToGame(Game *game, GridDatabase *database)
{
   (void)database;
   // Stored before setGameType is called, so whatever that call runs can already reach the game
   // through these rules.
   mGame = game;
   if(game)
      game->setGameType(this);
}

bool GameRules::allowsFiring(ItemCarrier *ship)
{
   (void)ship;
   return true;
}

bool GameRules::allowsModuleUse(ItemCarrier *ship)
{
   (void)ship;
   return true;
}

void GameRules::onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager)
{
   (void)victim, (void)ship, (void)damager;
}

Color GameRules::getObjectTeamColor(GameObject *object)
{
   // A missing object counts as team -1, which is still passed to the game's colour lookup.
   S32 team = object ? object->getTeam() : -1;
   return mGame ? mGame->getTeamColor(team) : Color(1, 1, 1);
}

bool GameRules::isTeamGame() const
{
   return mGame && mGame->getTeamCount() > 1;
}

void GameRules::updateScoreForPlayer(ClientRecord *player, ScoringEvent event)
{
   (void)player, (void)event;
}

std::string GameRules::validateLoadout(const std::vector<Wexor::U8> &loadout) const
{
   // Only the number of values is tested, not the values.
   return loadout.size() == 5 ? std::string() : std::string("Invalid loadout size");
}

void GameRules::applyLoadout(const std::vector<Wexor::U8> &loadout, ClientRecord *player, bool silent)
{
   (void)loadout, (void)player, (void)silent;
}

bool GameRules::flagsHaveTeams() const
{
   return true;
}

void GameRules::addFlag(GameObject *flag)
{
   mFlags.emplace_back(flag);
}

void GameRules::addFlagSpawn(const FlagSpawnPoint &flagSpawn)
{
   mNeutralFlagSpawns.push_back(flagSpawn);
}

void GameRules::shipTouchFlag(ItemCarrier *ship, GameObject *flag)
{
   (void)ship, (void)flag;
}

void GameRules::addZone(GameObject *zone)
{
   (void)zone;
}

void GameRules::shipTouchZone(ItemCarrier *ship, GameObject *zone)
{
   (void)ship, (void)zone;
}

bool GameRules::isEngineerUnrestricted() const
{
   return false;
}

void GameRules::addSpyBug(GameObject *spyBug)
{
   (void)spyBug;
}

void GameRules::rebuildSpyBugList() {}

void GameRules::setScript(const std::vector<std::string> &words)
{
   mScriptName = words.empty() ? std::string() : words[0];
   // A second call replaces the arguments of the first; an empty word list clears the script.
   mScriptArgs.clear();
   for(size_t i = 1; i < words.size(); i++)
      mScriptArgs.push_back(words[i]);
}

std::string GameRules::getScriptLine() const
{
   if(mScriptName.empty())
      return std::string();
   // Each word as the level reader reads it back: an argument with a blank, a '#' or none at all
   // would otherwise be split, cut off as a comment or lost.
   std::string line = quoteIfNeeded(mScriptName);
   for(const std::string &arg : mScriptArgs)
      line += " " + quoteIfNeeded(arg);
   return line;
}

Wexor::U32 GameRules::gameTimeToMilliseconds(Wexor::F64 seconds)
{
   Wexor::F64 ms = seconds * 1000;
   // Written as a negation so that NaN, for which any comparison is false, also ends here.
   if(!(ms > 0))
      return 0;
   // Tested before the cast, since converting a double that U32 cannot hold is undefined.
   // 5,000,000 seconds are 5,000,000,000 ms and give the largest value.
   if(ms >= 4294967295.0)
      return 0xFFFFFFFFu;
   return Wexor::U32(ms);
}

}  // namespace Orv
