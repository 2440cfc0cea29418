// Which script class shows a game object of each object type number. Each binding of a game
// class enters its push function here at start-up, so the event manager and the object searches
// can push any object without knowing its class. An object whose type has no script class is
// not pushed.
#pragma once

#include "net/Types.h"

struct lua_State;

namespace Orv {

class GameObject;

class LuaItemRegistry {
public:
   /// Pushes the object's script value; false (nothing pushed) when the object is null or its
   /// type has no script class in this build.
   typedef bool (*PushFunction)(lua_State *L, GameObject *object);
   /// The object of the value at the stack position, which must be of the type's script class
   /// (else the engine's argument type error); null when the object is gone.
   typedef GameObject *(*CheckFunction)(lua_State *L, int position);

   /// For a type shown through one face class: pushes that class's cache of values, and pushes
   /// an object's value (as its PushFunction does) with that cache at the stack index.
   typedef void (*CachePushFunction)(lua_State *L);
   typedef bool (*CachedPushFunction)(lua_State *L, GameObject *object, int cacheIndex);

   /// Enters the functions of a type number (the last ones entered win; entering them forgets the
   /// type's cached pushing). Returns true, so that a binding can enter itself from a static
   /// initialiser.
   static bool add(Wexor::U8 typeNumber, PushFunction push, CheckFunction check);
   /// Enters the type's cached pushing, which pushTable uses for runs of objects of one face
   /// class (the found ships of a search); after add. Returns true.
   static bool addCached(Wexor::U8 typeNumber, CachePushFunction cache, CachedPushFunction push);
   /// The push function of the type number, or null.
   static PushFunction find(Wexor::U8 typeNumber);
   /// The check function of the type number, or null.
   static CheckFunction findCheck(Wexor::U8 typeNumber);
   /// Pushes the object through its type's function; false when nothing was pushed.
   static bool push(lua_State *L, GameObject *object);
   /// Pushes a table (1..n) of the objects' values in order, leaving out the objects that have no
   /// script class (their push left nothing) and null ones: what an object search gives a script.
   static void pushTable(lua_State *L, const GameObject *const *objects, Wexor::S32 count);
};

}  // namespace Orv
