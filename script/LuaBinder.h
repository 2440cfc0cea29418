// The one mechanism that makes a class visible to scripts. LuaBinder<T> registers T as a script
// class in an interpreter, pushes objects as script values, checks arguments, dispatches method
// calls and manages who owns what.
//
// A class T made visible provides:
//   static const char *const luaClassName;             the script class name ("Ship", "Loadout")
//   static const LuaMethodEntry<T> luaMethods[];       rows ending with a null name
//   explicit T(lua_State *L);                          the script constructor (may throw
//                                                      LuaException to refuse)
//
// What registration leaves in an interpreter: a global named after the class holding its
// methods table (calling the table, or its "new", constructs); a metatable in the registry under
// the class name whose __metatable hides it behind the methods table; and two weak subtables of
// that metatable made on first use: "userdata" (mode "v": object address -> its one script value,
// so one object has one value per interpreter and scripts can compare values) and "do not trash"
// (mode "k": the values the game owns, which collection leaves alone).
//
// A script value (the "box") is a full userdata holding one pointer.
//
// Objects that the game shares with scripts by reference count (player views) derive from
// Wexor::RefPtrData as well: each box then holds one reference, released when the box is
// collected, so the object lives as long as the game or any script value needs it.
//
// Game objects (ships, items, player records) can be destroyed by the game while a script holds
// them. Their classes derive from LuaProxy<Target> (script/LuaProxy.h): the box then holds a small
// proxy on the heap that the box owns and that keeps a weak pointer to the object. When the
// object dies the proxy is detached and answers as a gone object; the value never reaches freed
// memory. The cache key of a proxy is its object's address, so pushing one object twice still
// gives one value.
#pragma once

#include "script/LuaException.h"
#include "script/LuaObject.h"
#include "script/LuaProxy.h"

#include "net/Log.h"
#include "net/Object.h"
#include "net/Types.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace Orv {

/// One row of a class's method table.
template <class T> struct LuaMethodEntry {
   const char *name;
   Wexor::S32 (T::*method)(lua_State *L);
};

/// The steps every class shares.
class LuaBinderBase {
public:
   /// Pushes the subtable of the table at the index under the name, creating it when missing as a
   /// table that is its own metatable with __mode set to the mode.
   static void getWeakSubtable(lua_State *L, int tableIndex, const char *name, const char *mode);
   /// Pushes the class metatable and returns its index; raises "%s missing metatable" when the
   /// class is not registered in this interpreter.
   static int pushClassMetatable(lua_State *L, const char *className);
   /// Also keeps the metatable at the index under the address of the class's name.
   static void rememberClassMetatable(lua_State *L, const char *className, int metatableIndex);
   /// Whether the value at the index is a box of the class (its metatable is the class's); the
   /// stack is left as it was.
   static bool isBoxOf(lua_State *L, int index, const char *className);
   /// With the class metatable at the index: pushes its cache of boxes (a weak table).
   static void pushBoxCache(lua_State *L, int metatableIndex);

   // The same steps through a class's slot (newClassSlot, one number per class in every
   // interpreter): an interpreter made by LuaInterpreterState keeps the class's metatable and
   // cache of boxes under integer keys of its registry from their first use on, so a push or a
   // receiver check finds them without a hash lookup. Any other interpreter takes the steps above.
   static int newClassSlot();
   static int pushClassMetatable(lua_State *L, const char *className, int slot);
   static bool isBoxOf(lua_State *L, int index, const char *className, int slot);
   /// The block of the value at the index when it is a box of the class (as isBoxOf), else null.
   static void *toBoxOf(lua_State *L, int index, const char *className, int slot);
   /// Pushes the class's cache of boxes (made on first use); raises as pushClassMetatable when
   /// the class is not registered.
   static void pushBoxCache(lua_State *L, const char *className, int slot);
   /// With the class metatable at the index: pushes the cached box of the key, or nil.
   static void pushCachedBox(lua_State *L, int metatableIndex, const void *key);
   /// With the class metatable at the index: pushes a new box holding the object, cached under the
   /// key; a value the script does not own is entered in "do not trash".
   static void createBox(lua_State *L, int metatableIndex, const void *key, void *object, bool scriptOwned);
   /// Whether the box at the index is a key of the metatable's "do not trash" table.
   static bool isGameOwned(lua_State *L, int boxIndex, int metatableIndex);
   /// The readable run-time type name of a class.
   static std::string getTypeName(const std::type_info &type);
   /// Logs a refused script construction to every log consumer.
   static void logConstructionFailure(const std::type_info &type, const char *message);
};

template <class T> class LuaBinder : public LuaBinderBase {
   static constexpr bool IsProxy = std::is_base_of_v<LuaProxyBase, T>;
   static constexpr bool IsShared = std::is_base_of_v<Wexor::RefPtrData, T>;

public:
   /// Registers the class in the interpreter (again: replaces the global and the metatable's
   /// fields).
   static void registerClass(lua_State *L)
   {
      lua_newtable(L);
      int methods = lua_gettop(L);
      luaL_newmetatable(L, T::luaClassName);
      int metatable = lua_gettop(L);
      rememberClassMetatable(L, T::luaClassName, metatable);

      lua_pushvalue(L, methods);
      lua_setglobal(L, T::luaClassName);

      lua_pushvalue(L, methods);
      lua_setfield(L, metatable, "__metatable");
      lua_pushvalue(L, methods);
      lua_setfield(L, metatable, "__index");
      lua_pushcfunction(L, &LuaBinder<T>::toString);
      lua_setfield(L, metatable, "__tostring");
      lua_pushcfunction(L, &LuaBinder<T>::collect);
      lua_setfield(L, metatable, "__gc");

      // Calling the class table constructs, and so does its "new".
      lua_newtable(L);
      int callTable = lua_gettop(L);
      lua_pushvalue(L, methods);
      lua_pushcclosure(L, &LuaBinder<T>::construct, 1);
      lua_setfield(L, callTable, "__call");
      lua_pushvalue(L, methods);
      lua_pushcclosure(L, &LuaBinder<T>::construct, 1);
      lua_setfield(L, methods, "new");
      lua_setmetatable(L, methods);

      // Each method closure holds its row and the class metatable, against which it checks its
      // receiver.
      for(const LuaMethodEntry<T> *row = T::luaMethods; row->name; row++) {
         lua_pushstring(L, row->name);
         lua_pushlightuserdata(L, const_cast<LuaMethodEntry<T> *>(row));
         lua_pushvalue(L, metatable);
         lua_pushcclosure(L, &LuaBinder<T>::callMethod, 2);
         lua_settable(L, methods);
      }
      lua_pop(L, 2);
   }

   /// Pushes the object's script value (nil for null) and returns its stack index (0 for nil). An
   /// object that already has a value in this interpreter gets that same value, its ownership
   /// unchanged.
   static int push(lua_State *L, T *object, bool scriptOwned)
   {
      if(!object) {
         lua_pushnil(L);
         return 0;
      }
      int base = lua_gettop(L);
      const void *key = boxKey(object);
      T *cached = pushCachedBoxOf(L, key);
      if(cached != object) {
         lua_pop(L, 1);
         int metatable = pushClassMetatable(L, T::luaClassName, classSlot());
         createBox(L, metatable, key, object, IsProxy || IsShared || scriptOwned);
         lua_replace(L, metatable);
         if constexpr(IsShared)
            object->incRef();
      }
      return base + 1;
   }

   /// For proxy classes: pushes the value of a game object (nil for null), making a proxy for it
   /// in this interpreter when it has none. ownsTarget: the proxy deletes the object with itself
   /// (an object a script made).
   template <class U = T> static int pushTarget(lua_State *L, typename U::TargetType *target, bool ownsTarget = false)
   {
      static_assert(IsProxy, "pushTarget is for proxy classes");
      // The cache key is the target as the proxy holds it (one address per object, whatever
      // type the caller had).
      if(!target) {
         lua_pushnil(L);
         return 0;
      }
      int base = lua_gettop(L);
      T *cached = pushCachedBoxOf(L, target);
      if(!cached || cached->getBoxKey() != static_cast<const void *>(target)) {
         lua_pop(L, 1);
         int metatable = pushClassMetatable(L, T::luaClassName, classSlot());
         T *proxy = new T(target, ownsTarget);
         createBox(L, metatable, target, proxy, true);
         lua_replace(L, metatable);
      }
      return base + 1;
   }

   /// Pushes the class's cache of values, for pushTargetFrom.
   static void pushValueCache(lua_State *L) { pushBoxCache(L, T::luaClassName, classSlot()); }

   /// pushTarget with the class's cache of values (pushValueCache) at the stack index: a run of
   /// pushes keeps it there instead of finding it for each.
   template <class U = T> static void pushTargetFrom(lua_State *L, int cacheIndex, typename U::TargetType *target)
   {
      static_assert(IsProxy, "pushTargetFrom is for proxy classes");
      void *box = lua_rawgetp(L, cacheIndex, static_cast<void *>(target));
      T *cached = box ? *static_cast<T **>(box) : nullptr;
      if(cached && cached->getBoxKey() == static_cast<const void *>(target))
         return;
      lua_pop(L, 1);
      pushTarget(L, target);
   }

   /// The object of the box at the position; anything but a box of exactly this class raises the
   /// engine's argument type error naming the class.
   static T *check(lua_State *L, int position)
   {
      void *box = toBoxOf(L, position, T::luaClassName, classSlot());
      if(!box)
         luaL_typerror(L, position, T::luaClassName);
      T *object = *static_cast<T **>(box);
      if(!object)
         luaL_error(L, "%s object has been deleted", T::luaClassName);
      return object;
   }

   /// The object of the box at the position, or null when the value is not a box of this class.
   static T *toObject(lua_State *L, int position)
   {
      void *box = toBoxOf(L, position, T::luaClassName, classSlot());
      return box ? *static_cast<T **>(box) : nullptr;
   }

private:
   static int classSlot()
   {
      static const int slot = newClassSlot();
      return slot;
   }

   // Pushes the cached box of the key, or nil when there is none; returns the box's object
   // (null for nil). The cache holds boxes only.
   static T *pushCachedBoxOf(lua_State *L, const void *key)
   {
      pushBoxCache(L, T::luaClassName, classSlot());
      void *box = lua_rawgetp(L, -1, key);
      lua_remove(L, -2);
      return box ? *static_cast<T **>(box) : nullptr;
   }

   static const void *boxKey(T *object)
   {
      if constexpr(IsProxy)
         return object->getBoxKey();
      else
         return object;
   }

   // The body of every method closure: the receiver at position 1 is checked and removed, so the
   // method's own arguments start at 1. A box of the class (whose metatable is the closure's
   // second upvalue) and the row (its first) take one engine call; anything else takes the
   // general steps, which raise.
   static int callMethod(lua_State *L)
   {
      void *row = nullptr;
      void *box = lua_takeself(L, &row);
      if(!box)
         box = takeReceiver(L, &row);
      T *object = *static_cast<T **>(box);
      if(!object)
         luaL_error(L, "%s object has been deleted", T::luaClassName);
      return (object->*(static_cast<const LuaMethodEntry<T> *>(row)->method))(L);
   }

   // The receiver of a value that is no box of the class: the argument type error (a value that
   // is not a full userdata passes only when its type's metatable is the class's).
   [[gnu::noinline]] static void *takeReceiver(lua_State *L, void **row)
   {
      void *box = lua_touserdata(L, 1);
      bool isBox = box && lua_getmetatable(L, 1);
      if(isBox) {
         isBox = lua_rawequal(L, -1, lua_upvalueindex(2));
         lua_pop(L, 1);
      }
      if(!isBox)
         luaL_typerror(L, 1, T::luaClassName);
      *row = lua_touserdata(L, lua_upvalueindex(1));
      lua_remove(L, 1);
      return box;
   }

   // new and __call. The class table comes first when the class is called or its new is called
   // with a colon; it is not an argument of the constructor.
   static int construct(lua_State *L)
   {
      if(lua_gettop(L) >= 1 && lua_rawequal(L, 1, lua_upvalueindex(1)))
         lua_remove(L, 1);
      T *object = nullptr;
      try {
         object = new T(L);
      } catch(const LuaException &e) {
         logConstructionFailure(typeid(T), e.what());
         return 0;
      }
      push(L, object, true);
      return 1;
   }

   // __gc. A proxy always goes with its box (the object behind it only when the proxy owns it); a
   // shared object loses the box's reference; any other object goes unless the game owns it.
   static int collect(lua_State *L)
   {
      T **box = static_cast<T **>(lua_touserdata(L, 1));
      if(!box || !*box)
         return 0;
      if constexpr(IsShared) {
         T *object = *box;
         *box = nullptr;
         object->decRef();
         return 0;
      }
      if constexpr(!IsProxy && !IsShared) {
         if(lua_getmetatable(L, 1)) {
            bool gameOwned = isGameOwned(L, 1, lua_gettop(L));
            lua_pop(L, 1);
            if(gameOwned)
               return 0;
         }
      }
      T *object = *box;
      *box = nullptr;
      delete object;
      return 0;
   }

   static int toString(lua_State *L)
   {
      T **box = static_cast<T **>(lua_touserdata(L, 1));
      const void *address = box && *box ? boxKey(*box) : nullptr;
      lua_pushfstring(L, "%s (%p)", T::luaClassName, address);
      return 1;
   }
};

}  // namespace Orv
