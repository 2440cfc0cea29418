// An editor plug-in loaded into its interpreter: a level generator (script/levelgen) whose script
// may also build an argument menu from the four menu-item classes scripts can construct
// (ToggleMenuItem, YesNoMenuItem, CounterMenuItem, TextEntryMenuItem). It runs in the game's
// script sandbox with the level-generator bound, like every level generator.
#pragma once

#include "client/screen/MenuItem.h"
#include "net/Object.h"
#include "script/levelgen/LuaLevelGenerator.h"

#include <string>
#include <vector>

namespace Orv {

class EditorPlugin : public LuaLevelGenerator {
public:
   /// The line flag is false: what the plug-in makes is part of the level at once.
   EditorPlugin(const std::string &scriptPath, const std::string &scriptsFolder,
                const std::vector<std::string> &arguments, Wexor::F32 gridSize, GridDatabase *database,
                LevelLoader *handler);

   /// The level generator's classes and the four menu-item classes.
   void registerClasses() override;

   /// The items read by the last runGetArgsMenu, in the table's order.
   const std::vector<Wexor::RefPtr<MenuItem>> &getMenuItems() const { return mMenuItems; }

protected:
   void readMenuItemList(lua_State *L, int index) override;

private:
   std::vector<Wexor::RefPtr<MenuItem>> mMenuItems;
};

}  // namespace Orv
