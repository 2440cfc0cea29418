#include "core/GameRules.h"

#include "core/Game.h"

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
   std::string line = mScriptName;
   for(const std::string &arg : mScriptArgs)
      line += " " + arg;
   return line;
}

}  // namespace Orv
