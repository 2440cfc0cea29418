// The classes a level file may create, entered by the classes themselves: level objects (game
// objects and editor objects) under their class names and aliases, and game types under their
// level keywords and aliases. The game base looks level keywords up here and names no class.
//
// Registration runs at static initialisation. A static library whose object files only register
// classes must be linked whole into a program (the build does so for the game's libraries), or
// the linker leaves the classes out.
#pragma once

#include "net/NetClassRep.h"

#include <initializer_list>
#include <string>
#include <type_traits>

namespace Orv {

class EditorObject;
class GameObject;
class GameRules;

/// Registered level-object classes: a level line's first word creates an object only when its
/// class is entered here; any other registered network class is refused as unknown.
class LevelObjectClasses {
public:
   /// Enters the class (name and its network registration).
   static void add(const char *className, Wexor::NetClassRep *classRep);
   /// A keyword that creates the class of the given name (letter case ignored).
   static void addAlias(const char *alias, const char *className);
   /// The network registration of the level class of exactly this name, or null.
   static Wexor::NetClassRep *find(const char *className);
   /// The class name a level keyword stands for: an alias's class, else the keyword itself.
   static std::string resolveKeyword(const char *keyword);
};

template <class T> struct LevelObjectClassRegistration {
   LevelObjectClassRegistration(const char *className, Wexor::NetClassRep *classRep,
                                std::initializer_list<const char *> aliases = {})
   {
      static_assert(std::is_base_of_v<GameObject, T> || std::is_base_of_v<EditorObject, T>,
                    "only game objects and editor objects may come from a level");
      LevelObjectClasses::add(className, classRep);
      for(const char *alias : aliases)
         LevelObjectClasses::addAlias(alias, className);
   }
};

/// Registered game types: a level's game-type line (a first word ending in "GameType") creates
/// the game type of that keyword or alias (exact letter case), else the default game type. A
/// level whose first object line comes before any game-type line gets the default too.
class GameRulesClasses {
public:
   /// Enters a game type under its keyword; with isDefault it becomes the default (the last one
   /// entered so wins).
   static void add(const char *keyword, Wexor::NetClassRep *classRep, bool isDefault);
   static void addAlias(const char *alias, const char *keyword);
   /// The registration of the keyword or alias, or null.
   static Wexor::NetClassRep *find(const char *keyword);
   /// The default game type's registration, or null when none is registered.
   static Wexor::NetClassRep *getDefault();
   /// A new game type of the keyword (the default when the keyword names none); null when no
   /// game type is registered at all.
   static GameRules *create(const char *keyword);
};

template <class T> struct GameRulesClassRegistration {
   GameRulesClassRegistration(const char *keyword, Wexor::NetClassRep *classRep, bool isDefault,
                              std::initializer_list<const char *> aliases = {})
   {
      static_assert(std::is_base_of_v<GameRules, T>, "only game rules may come from a game-type line");
      GameRulesClasses::add(keyword, classRep, isDefault);
      for(const char *alias : aliases)
         GameRulesClasses::addAlias(alias, keyword);
   }
};

}  // namespace Orv

/// At file scope: registers the class with the network registry under its own name (object
/// class) and enters it as a class that level lines may create, with optional alias keywords.
#define ORV_IMPLEMENT_LEVEL_CLASS(className, groupMask, classVersion, ...)                                             \
   WEXOR_IMPLEMENT_CLASS(className, groupMask, ::Wexor::ObjectType, classVersion)                                      \
   static ::Orv::LevelObjectClassRegistration<className> className##LevelRegistration(                                 \
      #className, &className::dynClassRep, {__VA_ARGS__});

/// At file scope: enters a class already registered with the network registry as a level class.
#define ORV_REGISTER_LEVEL_CLASS(className, ...)                                                                       \
   static ::Orv::LevelObjectClassRegistration<className> className##LevelRegistration(                                 \
      #className, &className::dynClassRep, {__VA_ARGS__});

/// At file scope: registers a game type with the network registry under its own name (object
/// class of the game group, version 0) and enters it under that name as a level keyword, with
/// optional aliases. isDefault marks the game type of lines and levels that name none.
#define ORV_IMPLEMENT_GAME_RULES_CLASS(className, isDefault, ...)                                                      \
   WEXOR_IMPLEMENT_CLASS(className, ::Wexor::GameGroupMask, ::Wexor::ObjectType, 0)                                    \
   static ::Orv::GameRulesClassRegistration<className> className##RulesRegistration(                                   \
      #className, &className::dynClassRep, isDefault, {__VA_ARGS__});
