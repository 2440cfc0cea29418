/*
 * Lets scripts hold and query the Soccer ball: a registration at static initialization links its
 * type number to this class, and the method table lists what a script can call.
 */
#include "script/bindings/LuaSoccerBallItem.h"

namespace Orv {

using namespace Wexor;

namespace {

// The call to add runs as this constant is initialized, so the type is registered without an
// explicit setup step.
const bool gRegistered =
   LuaItemRegistry::add(SoccerBallItemType, &pushThroughFace<LuaSoccerBallItem>, &checkThroughFace<LuaSoccerBallItem>);

}  // namespace

const char *const LuaSoccerBallItem::luaClassName = "SoccerBallItem";

const LuaMethodEntry<LuaSoccerBallItem> LuaSoccerBallItem::luaMethods[] = {
   {"getClassID", &LuaSoccerBallItem::getClassID},   {"getLoc", &LuaSoccerBallItem::getLoc},
   {"getRad", &LuaSoccerBallItem::getRad},           {"getVel", &LuaSoccerBallItem::getVel},
   {"getTeamIndx", &LuaSoccerBallItem::getTeamIndx}, {"isOnShip", &LuaSoccerBallItem::isOnShip},
   {"getShip", &LuaSoccerBallItem::getShip},         {nullptr, nullptr},
};

LuaSoccerBallItem::LuaSoccerBallItem(lua_State *L)
   : LuaItem<SoccerBallItem>(LuaLevelObjects::make<SoccerBallItem>("SoccerBallItem", "SoccerBallItem constructor"),
                             true)
{
   (void)L;
   (void)gRegistered;
}

}  // namespace Orv
