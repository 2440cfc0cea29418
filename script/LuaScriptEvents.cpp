/*
 * Passes the game's events to the shared event manager, mapping each handled event type to the
 * manager's own. A type that a method does not handle is dropped silently. Player records travel
 * as their script views, so the first event for a player may create that view.
 */
#include "script/LuaScriptEvents.h"

#include "script/LuaEventManager.h"
#include "script/LuaPlayerInfo.h"

namespace Orv {

using namespace Wexor;

void LuaScriptEvents::fireEvent(ScriptEventType event, GameObject *object)
{
   if(event == ScriptEventType::ShipSpawnedEvent)
      getLuaEventManager().fireEvent(LuaEventType::ShipSpawnedEvent, object);
   else if(event == ScriptEventType::ShipKilledEvent)
      getLuaEventManager().fireEvent(LuaEventType::ShipKilledEvent, object);
}

void LuaScriptEvents::firePlayerEvent(ScriptEventType event, ClientRecord *player)
{
   LuaPlayerInfo *info = LuaPlayerInfo::getPlayerInfo(player);
   // A null record has no view, and the event is then not fired.
   if(!info)
      return;
   if(event == ScriptEventType::PlayerJoinedEvent)
      getLuaEventManager().fireEvent(nullptr, LuaEventType::PlayerJoinedEvent, info);
   else if(event == ScriptEventType::PlayerLeftEvent) {
      // Marked before firing, so handlers of the leaving event already meet a defunct view.
      info->setDefunct();
      getLuaEventManager().fireEvent(nullptr, LuaEventType::PlayerLeftEvent, info);
   }
}

void LuaScriptEvents::fireNexusEvent(ScriptEventType event)
{
   if(event == ScriptEventType::NexusOpenedEvent)
      getLuaEventManager().fireEvent(LuaEventType::NexusOpenedEvent);
   else if(event == ScriptEventType::NexusClosedEvent)
      getLuaEventManager().fireEvent(LuaEventType::NexusClosedEvent);
}

void LuaScriptEvents::fireMsgReceivedEvent(const char *text, ClientRecord *sender, bool global)
{
   // A null sender does not stop the message: it goes out with a null view, and null text goes out
   // as "".
   getLuaEventManager().fireMsgReceivedEvent(nullptr, text ? text : "", LuaPlayerInfo::getPlayerInfo(sender), global);
}

void LuaScriptEvents::fireTickEvent(U32 ms)
{
   getLuaEventManager().fireTickEvent(ms);
}

void LuaScriptEvents::update()
{
   getLuaEventManager().update();
}

}  // namespace Orv
