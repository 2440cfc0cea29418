/*
 * Keeps two separate registries behind static functions: level-object classes with their aliases,
 * and game types with one default. Registration objects in other source files fill them through
 * add and addAlias; level loading then reads them through resolveKeyword, find and create. A level
 * alias maps to a class name, while a game-type alias maps straight to the registration.
 */
#include "core/LevelClassRegistry.h"

#include "core/GameRules.h"
#include "net/platform/Platform.h"

#include <map>

namespace Orv {

using Wexor::NetClassRep;
using Wexor::Object;

namespace {

// Built on first call, so a registration running during static initialisation of another source
// file finds a live map.
std::map<std::string, NetClassRep *> &levelClassMap()
{
   static std::map<std::string, NetClassRep *> map;
   return map;
}

// Alias keywords of level classes, each with the class name it stands for.
std::map<std::string, std::string> &levelAliasMap()
{
   static std::map<std::string, std::string> map;
   return map;
}

std::map<std::string, NetClassRep *> &rulesClassMap()
{
   static std::map<std::string, NetClassRep *> map;
   return map;
}

NetClassRep *&defaultRules()
{
   static NetClassRep *rep = nullptr;
   return rep;
}

}  // namespace

void LevelObjectClasses::add(const char *className, NetClassRep *classRep)
{
   // emplace keeps the first entry, so a repeated name changes nothing.
   levelClassMap().emplace(className, classRep);
}

void LevelObjectClasses::addAlias(const char *alias, const char *className)
{
   levelAliasMap().emplace(alias, className);
}

NetClassRep *LevelObjectClasses::find(const char *className)
{
   auto it = levelClassMap().find(className);
   return it == levelClassMap().end() ? nullptr : it->second;
}

std::string LevelObjectClasses::resolveKeyword(const char *keyword)
{
   // The map orders by exact case, so ignoring case needs a scan instead of a lookup.
   for(const auto &[alias, className] : levelAliasMap())
      if(!Wexor::compareIgnoringCase(keyword, alias.c_str()))
         return className;
   return keyword;
}

void GameRulesClasses::add(const char *keyword, NetClassRep *classRep, bool isDefault)
{
   rulesClassMap().emplace(keyword, classRep);
   if(isDefault)
      defaultRules() = classRep;
}

void GameRulesClasses::addAlias(const char *alias, const char *keyword)
{
   // The keyword must be entered before its alias; an alias of an unknown keyword is dropped
   // silently.
   if(NetClassRep *rep = find(keyword))
      rulesClassMap().emplace(alias, rep);
}

NetClassRep *GameRulesClasses::find(const char *keyword)
{
   auto it = rulesClassMap().find(keyword);
   return it == rulesClassMap().end() ? nullptr : it->second;
}

NetClassRep *GameRulesClasses::getDefault()
{
   return defaultRules();
}

GameRules *GameRulesClasses::create(const char *keyword)
{
   // A null keyword must not reach find, which would build a std::string from it.
   NetClassRep *rep = keyword ? find(keyword) : nullptr;
   if(!rep)
      rep = getDefault();
   Object *object = rep ? rep->createObject() : nullptr;
   GameRules *rules = dynamic_cast<GameRules *>(object);
   // An object that is not a GameRules is deleted here, since the caller receives only null.
   if(!rules)
      delete object;
   return rules;
}

}  // namespace Orv
