/*
 * Lets a level generator's script give the editor a menu of arguments: the menu-item classes are
 * registered in its interpreter, and a table of such items is turned into a list of shared menu
 * items.
 */
#include "editor/EditorPlugin.h"

#include "script/LuaException.h"

#include "script/lua/lua.h"

#include <cstdio>

namespace Orv {

using namespace Wexor;

EditorPlugin::EditorPlugin(const std::string &scriptPath, const std::string &scriptsFolder,
                           const std::vector<std::string> &arguments, F32 gridSize, GridDatabase *database,
                           LevelLoader *handler)
   : LuaLevelGenerator(scriptPath, scriptsFolder, arguments, gridSize, database, handler, false)
{
}

void EditorPlugin::registerClasses()
{
   LuaLevelGenerator::registerClasses();
   registerMenuItemClasses(L);
}

namespace {

MenuItem *menuItemAt(lua_State *L, int index)
{
   if(ToggleMenuItem *item = LuaBinder<ToggleMenuItem>::toObject(L, index))
      return item;
   if(YesNoMenuItem *item = LuaBinder<YesNoMenuItem>::toObject(L, index))
      return item;
   if(CounterMenuItem *item = LuaBinder<CounterMenuItem>::toObject(L, index))
      return item;
   if(TextEntryMenuItem *item = LuaBinder<TextEntryMenuItem>::toObject(L, index))
      return item;
   return nullptr;
}

}  // namespace

// The list is built aside and moved into place only after the whole table is read, so an exception
// on the way leaves no items instead of half a menu. The index must count from the bottom of the
// stack, because the loop pushes onto it.
void EditorPlugin::readMenuItemList(lua_State *L, int index)
{
   static const char *const methodName = "getArgsMenu";
   mMenuItems.clear();
   if(!lua_istable(L, index)) {
      char message[256];
      std::snprintf(message, sizeof(message),
                    "%s expected table arg (which I wanted to convert to a menuItem vector) at position %d", methodName,
                    2);
      throw LuaException(message);
   }
   std::vector<RefPtr<MenuItem>> items;
   lua_pushnil(L);
   while(lua_next(L, index) != 0) {
      MenuItem *item = menuItemAt(L, lua_gettop(L));
      if(!item) {
         // Key and value both come off. With two good items already read, the message names
         // position 3.
         lua_pop(L, 2);
         fail("%s expected a MenuItem at position %d", methodName, S32(items.size()) + 1);
      }
      // The menu holds its own share: the item outlives the script's value and the interpreter.
      items.emplace_back(item);
      // Only the value is popped: lua_next needs the key to find the next entry.
      lua_pop(L, 1);
   }
   mMenuItems = std::move(items);
}

}  // namespace Orv
