/*
 * Answers a script's questions about one ship from the ship's live state. A query fetches its
 * target through getShipObject, tests it for null, and only then reads the ship and pushes the
 * result, so no ship value is kept between calls. Static initialization also enters the class in
 * the item registry for both ships and robots, so either kind of object is shown through this one
 * face. The state that faces share is the serial counter, which tells them apart in the lifecycle
 * log.
 */
#include "script/LuaShip.h"

#include "script/LuaLoadout.h"
#include "script/LuaPlayerInfo.h"

#include "core/ClientRecord.h"
#include "net/Log.h"
#include "objects/ship/ModuleInfo.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

namespace {

// Counts faces, not ships: two interpreters that see the same ship take two numbers, say 100 and
// 101. Both constructors draw from it.
S32 gNextSerialNumber = 100;

// Ships (and robots, which are ships) are shown as "Ship", and every robot's search finds them.
const bool gShipRegistered = LuaItemRegistry::add(ShipType, &pushThroughFace<LuaShip>, &checkThroughFace<LuaShip>) &&
   LuaItemRegistry::add(RobotType, &pushThroughFace<LuaShip>, &checkThroughFace<LuaShip>) &&
   LuaItemRegistry::addCached(ShipType, &pushFaceCache<LuaShip>, &pushThroughFaceFrom<LuaShip>) &&
   LuaItemRegistry::addCached(RobotType, &pushFaceCache<LuaShip>, &pushThroughFaceFrom<LuaShip>);

}  // namespace

const char *const LuaShip::luaClassName = "Ship";

// The null pair marks the end, so new entries go above it. getRad and getTeamIndx are inherited,
// not declared by LuaShip.
const LuaMethodEntry<LuaShip> LuaShip::luaMethods[] = {
   {"getClassID", &LuaShip::getClassID},
   {"isAlive", &LuaShip::isAlive},
   {"getLoc", &LuaShip::getLoc},
   {"getRad", &LuaShip::getRad},
   {"getVel", &LuaShip::getVel},
   {"getTeamIndx", &LuaShip::getTeamIndx},
   {"getPlayerInfo", &LuaShip::getPlayerInfo},
   {"isModActive", &LuaShip::isModActive},
   {"getEnergy", &LuaShip::getEnergy},
   {"getHealth", &LuaShip::getHealth},
   {"hasFlag", &LuaShip::hasFlag},
   {"getAngle", &LuaShip::getAngle},
   {"getActiveWeapon", &LuaShip::getActiveWeapon},
   {"getMountedItems", &LuaShip::getMountedItems},
   {"getCurrLoadout", &LuaShip::getCurrLoadout},
   {"getReqLoadout", &LuaShip::getReqLoadout},
   {nullptr, nullptr},
};

LuaShip::LuaShip(Ship *ship, bool ownsShip) : LuaItem<Ship>(ship, ownsShip), mSerialNumber(gNextSerialNumber++)
{
   logCreation();
}

// Script arguments are ignored, since L is unused. The null target makes isAlive answer false and
// getLoc nil, yet a serial number is still used up.
LuaShip::LuaShip(lua_State *L) : LuaItem<Ship>(nullptr, false), mSerialNumber(gNextSerialNumber++)
{
   (void)L;
   logCreation();
}

LuaShip::~LuaShip()
{
   logMessage(LogLuaObjectLifecycle, "Killing luaShip %d", mSerialNumber);
}

// Called from the constructor bodies, when mSerialNumber is already set. The void cast only counts
// as a use of gShipRegistered; the registering is done by that constant's initializer.
void LuaShip::logCreation()
{
   (void)gShipRegistered;
   logMessage(LogLuaObjectLifecycle, "Creating luaship %d", mSerialNumber);
}

// The queries call getShipObject directly instead of this, so asking a dead ship for its position
// logs nothing.
GameObject *LuaShip::getGameObject() const
{
   Ship *ship = getShipObject();
   if(!ship)
      logMessage(LuaBotMessage, "Bad programmer!");
   return ship;
}

S32 LuaShip::push(lua_State *L, Ship *ship)
{
   return LuaBinder<LuaShip>::pushTarget(L, ship);
}

S32 LuaShip::getClassID(lua_State *L)
{
   return pushIntResult(L, ShipType);
}

S32 LuaShip::isAlive(lua_State *L)
{
   return pushBoolResult(L, getShipObject() != nullptr);
}

S32 LuaShip::getLoc(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushVecResult(L, ship->getActualPos()) : pushNilResult(L);
}

S32 LuaShip::getVel(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushVecResult(L, ship->getActualVel()) : pushNilResult(L);
}

// Nil stands for two cases: the ship is gone, or its client record yields no player view.
S32 LuaShip::getPlayerInfo(lua_State *L)
{
   Ship *ship = getShipObject();
   LuaPlayerInfo *info = ship ? LuaPlayerInfo::getPlayerInfo(ship->getClientInfo()) : nullptr;
   if(!info)
      return pushNilResult(L);
   LuaPlayerInfo::push(L, info);
   return 1;
}

// The arguments are checked before the ship, so a bad module number is treated the same whether or
// not the ship still exists. Primary or secondary use alone is enough to count as active.
S32 LuaShip::isModActive(lua_State *L)
{
   static const char *const methodName = "Ship:isModActive()";
   requireArgCount(L, 1, methodName);
   S32 module = readIntInRange(L, 1, methodName, 0, ModuleCount - 1);
   Ship *ship = getShipObject();
   if(!ship)
      return pushNilResult(L);
   return pushBoolResult(
      L, ship->isModulePrimaryActive(ShipModule(module)) || ship->isModuleSecondaryActive(ShipModule(module)));
}

// An energy of 100000 is reported as 1.0 and 50000 as 0.5.
S32 LuaShip::getEnergy(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushFloatResult(L, F64(ship->getEnergy()) * 0.00001) : pushNilResult(L);
}

S32 LuaShip::getHealth(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushFloatResult(L, ship->getHealth()) : pushNilResult(L);
}

S32 LuaShip::hasFlag(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushBoolResult(L, ship->getFlagCount() > 0) : pushNilResult(L);
}

S32 LuaShip::getAngle(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushFloatResult(L, ship->getCurrentMove().angle) : pushNilResult(L);
}

S32 LuaShip::getActiveWeapon(lua_State *L)
{
   Ship *ship = getShipObject();
   return ship ? pushIntResult(L, S32(ship->getActiveWeapon())) : pushNilResult(L);
}

S32 LuaShip::getMountedItems(lua_State *L)
{
   Ship *ship = getShipObject();
   // Returns no value at all here, not a pushed nil; a script that assigns the result still gets
   // nil.
   if(!ship)
      return 0;
   std::vector<S32> types;
   // Stops at the first argument that is not a true number, and a numeric string counts as a stop.
   // With (3, 7, "x", 9) the filter holds 3 and 7.
   for(S32 i = 1; i <= lua_gettop(L) && lua_type(L, i) == LUA_TNUMBER; i++)
      types.push_back(S32(lua_tointeger(L, i)));

   std::vector<const GameObject *> items;
   for(const SafePtr<MoveItem> &mounted : ship->getMountedItems()) {
      // A mounted item may have been deleted, which leaves its SafePtr null; such entries are
      // skipped.
      MoveItem *item = mounted;
      if(item &&
         (types.empty() || std::find(types.begin(), types.end(), S32(item->getObjectTypeNumber())) != types.end()))
         items.push_back(item);
   }
   LuaItemRegistry::pushTable(L, items.data(), S32(items.size()));
   return 1;
}

S32 LuaShip::getCurrLoadout(lua_State *L)
{
   Ship *ship = getShipObject();
   if(!ship)
      return pushNilResult(L);
   std::vector<U8> loadout;
   ship->getLoadout(loadout);
   return LuaLoadout::pushNew(L, loadout);
}

S32 LuaShip::getReqLoadout(lua_State *L)
{
   Ship *ship = getShipObject();
   if(!ship)
      return pushNilResult(L);
   ClientRecord *record = ship->getClientInfo();
   // A requested loadout counts only when it has exactly LuaLoadout::Size entries. With no record,
   // or a list of another length such as an empty one, the current loadout is given instead.
   if(record && record->getLoadout().size() == LuaLoadout::Size)
      return LuaLoadout::pushNew(L, record->getLoadout());
   return getCurrLoadout(L);
}

}  // namespace Orv
