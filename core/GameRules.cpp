#include "core/GameRules.h"

#include "core/Game.h"
#include "core/StringUtils.h"

namespace Orv {

GameRules::GameRules() = default;

GameRules::~GameRules() = default;

void GameRules::addToGame(Game *game, GridDatabase *database)
{
   (void)database;
   mGame = game;
   if(game)
      game->setGameType(this);
}

void GameRules::setScript(const std::vector<std::string> &words)
{
   mScriptName = words.empty() ? std::string() : words[0];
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
   if(!(ms > 0))
      return 0;
   if(ms >= 4294967295.0)
      return 0xFFFFFFFFu;
   return Wexor::U32(ms);
}

}  // namespace Orv
