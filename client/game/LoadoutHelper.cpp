// The loadout menu: its pick lists, keys and drawing.
#include "client/game/LoadoutHelper.h"

#include "client/game/GameUserInterface.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "core/GameSettings.h"
#include "core/KeyBindings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "objects/ship/ModuleInfo.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

namespace {

// Shared by all loadout menus. A menu's picks are positions in these lists, not module or weapon
// numbers, so the order of the entries matters.
std::vector<LoadoutItem> loadoutModules;
std::vector<LoadoutItem> loadoutWeapons;

LoadoutItem moduleItem(S32 number, ShipModule module)
{
   const ModuleInfo &info = getModuleInfo(module);
   LoadoutItem item;
   // The number counts from 1 and relies on consecutive codes: entry 3 gets Key1 + 2 and Button1 +
   // 2.
   item.key = Key1 + (number - 1);
   item.button = Button1 + (number - 1);
   item.index = S32(module);
   item.text = info.menuName;
   // A null help text becomes an empty one, since a std::string must not be assigned a null
   // pointer.
   item.help = info.menuHelp ? info.menuHelp : "";
   return item;
}

LoadoutItem weaponItem(S32 number, WeaponType weapon, const char *text)
{
   LoadoutItem item;
   item.key = Key1 + (number - 1);
   item.button = Button1 + (number - 1);
   item.index = S32(weapon);
   item.text = text;
   return item;
}

/// The lists stand before the first level arrives (without the Engineer).
void ensureLists()
{
   // Testing the modules is enough, because initialize fills both lists together.
   if(loadoutModules.empty())
      LoadoutHelper::initialize(false);
}

const Color PickedColor(1, 0.1f, 0.1f);
const Color OfferedColor(0.1f, 1, 0.1f);
const Color HelpColor(0.2f, 0.8f, 0.8f);
const Color MenuRed(1, 0, 0);

}  // namespace

void LoadoutHelper::initialize(bool engineerAllowed)
{
   loadoutModules = {moduleItem(1, ShipModule::ModuleBoost),  moduleItem(2, ShipModule::ModuleShield),
                     moduleItem(3, ShipModule::ModuleRepair), moduleItem(4, ShipModule::ModuleSensor),
                     moduleItem(5, ShipModule::ModuleCloak),  moduleItem(6, ShipModule::ModuleArmor)};
   // Added last, so the other modules keep their keys whether or not the Engineer is allowed.
   if(engineerAllowed)
      loadoutModules.push_back(moduleItem(7, ShipModule::ModuleEngineer));
   loadoutWeapons = {
      weaponItem(1, WeaponType::WeaponPhaser, "Phaser"), weaponItem(2, WeaponType::WeaponBounce, "Bouncer"),
      weaponItem(3, WeaponType::WeaponTriple, "Triple"), weaponItem(4, WeaponType::WeaponBurst, "Burster"),
      weaponItem(5, WeaponType::WeaponMine, "Mine Layer")};
}

const std::vector<LoadoutItem> &LoadoutHelper::getModules()
{
   ensureLists();
   return loadoutModules;
}

const std::vector<LoadoutItem> &LoadoutHelper::getWeapons()
{
   ensureLists();
   return loadoutWeapons;
}

InputCode LoadoutHelper::getToggleKey() const
{
   GameSettings *settings = getSettings();
   return settings ? settings->getKeyBindings()->getBinding(BoundAction::ShowLoadoutMenu) : KeyNone;
}

const std::vector<LoadoutItem> &LoadoutHelper::currentList() const
{
   // The pick count alone decides the phase: at 0 and 1 modules are picked, from 2 on weapons.
   return mPickCount < ModulePicks ? getModules() : getWeapons();
}

bool LoadoutHelper::isOffered(const LoadoutItem &item) const
{
   if(item.requiredModule < 0)
      return true;
   // Looks at the module slots alone, as later slots hold positions in the weapon list. The
   // position is turned into a module number before comparing, because requiredModule holds such a
   // number.
   for(S32 i = 0; i < mPickCount && i < ModulePicks; i++)
      if(getModules()[size_t(mPicks[i])].index == item.requiredModule)
         return true;
   return false;
}

bool LoadoutHelper::isPicked(S32 listIndex) const
{
   // Starts at the current phase's first slot, since the same position means different things in
   // the two lists. With picks 0, 3, 1 and a count of 3, only the last is checked: weapon 1 is
   // picked, while weapon 0 is still free.
   const S32 first = mPickCount < ModulePicks ? 0 : ModulePicks;
   for(S32 i = first; i < mPickCount; i++)
      if(mPicks[i] == listIndex)
         return true;
   return false;
}

bool LoadoutHelper::handleKey(InputCode code)
{
   // The base goes first, so a cancel key closes the menu before it can be matched to an entry.
   if(HelperMenu::handleKey(code))
      return true;
   if(!isPressableCode(code))
      return false;

   const std::vector<LoadoutItem> &list = currentList();
   S32 found = -1;
   // Key and button are both compared whatever the input mode, so either device can pick.
   for(size_t i = 0; i < list.size(); i++)
      if(list[i].key == code || list[i].button == code) {
         found = S32(i);
         break;
      }
   if(found < 0 || !isOffered(list[size_t(found)]) || list[size_t(found)].text.empty())
      return false;

   // The same module or weapon twice is ignored.
   if(!isPicked(found))
      mPicks[mPickCount++] = found;
   // A repeated pick also ends here: the key is taken but the count stays, so the menu keeps
   // waiting for a different entry.
   if(mPickCount < PickCount)
      return true;

   // Turns positions into the numbers to send, modules first and weapons after them. Picks 0, 3,
   // 0, 1, 4 become Boost, Sensor, Phaser, Bouncer and Mine Layer.
   std::vector<U8> loadout;
   for(S32 i = 0; i < PickCount; i++)
      loadout.push_back(U8((i < ModulePicks ? getModules() : getWeapons())[size_t(mPicks[i])].index));
   ClientGame *game = getGame();
   if(GameConnection *connection = game ? game->getConnectionToServer() : nullptr) {
      if(verboseHelp())
         game->displayShipDesignChangedMessage(loadout,
                                               "Modifications canceled -- new ship design same as the current");
      // The request takes this vector type, so the values are copied over from the standard one.
      Wexor::Vector<U8> sent;
      for(U8 value : loadout)
         sent.push_back(value);
      connection->c2sRequestLoadout(sent);
   }
   // Reached without a connection too; the menu then closes and nothing is sent.
   close();
   return true;
}

void LoadoutHelper::showHelp(UIManager *manager)
{
   // The instructions' modules page while modules are picked, then its weapons page.
   openInstructions(manager, mPickCount < ModulePicks ? ModulesHelpPage : WeaponsHelpPage);
}

void LoadoutHelper::render()
{
   const S32 margin = UserInterface::horizMargin;
   setColor(MenuRed);
   if(mPickCount < ModulePicks)
      UserInterface::drawStringf(margin, 180, 15, "Pick %d power modules for your ship:", S32(ModulePicks));
   else
      UserInterface::drawStringf(margin, 180, 15, "Pick %d weapons for your ship:", S32(WeaponPicks));
   drawMenuBorderLine(180, MenuRed);

   const bool joystick = inJoystickMode();
   const bool keys = showsKeys();
   const S32 preset = getControllerInput().getCurrentPresetIndex();
   const std::vector<LoadoutItem> &list = currentList();
   S32 y = 205;
   for(size_t i = 0; i < list.size(); i++) {
      const LoadoutItem &item = list[i];
      if(!isOffered(item))
         continue;
      // When keys are listed too, the button moves to the margin to leave room for the key 30
      // pixels to its right; alone it sits 20 pixels in.
      if(joystick)
         ControllerGlyphs::drawButton(item.button, F32(keys ? margin : margin + 20), F32(y), preset, false);
      if(keys) {
         setColor(Colors::white);
         ControllerGlyphs::drawButton(item.key, F32(margin + 30), F32(y), preset, false);
      }
      const bool picked = isPicked(S32(i));
      setColor(picked ? PickedColor : OfferedColor);
      // The measured width places the help text 8 pixels after the name, whatever the name's
      // length.
      const S32 width = UserInterface::drawStringAndGetWidth(margin + 50, y, 15, item.text.c_str());
      if(!item.help.empty()) {
         setColor(picked ? PickedColor : HelpColor);
         UserInterface::drawString(margin + 50 + width + 8, y, 15, item.help.c_str());
      }
      // Advances for drawn rows only, so entries that are not offered leave no gap.
      y += 22;
   }
   // The line is drawn 20 pixels below the y passed, so it ends up 3 below the next row's
   // position. Six modules leave y at 205 + 6 * 22 = 337, which puts the line at 340 and the
   // footer at 345.
   drawMenuBorderLine(y - 17, MenuRed);
   drawMenuCancelText(y + 8, MenuRed);
}

}  // namespace Orv
