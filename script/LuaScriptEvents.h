// The script host's side of the script-event seam (core/ScriptEvents.h): the game's events go to
// the event manager, game objects and player records as their script values.
#pragma once

#include "core/ScriptEvents.h"

namespace Orv {

class LuaScriptEvents : public ScriptEvents {
public:
   void fireEvent(ScriptEventType event, GameObject *object) override;
   void firePlayerEvent(ScriptEventType event, ClientRecord *player) override;
   void fireNexusEvent(ScriptEventType event) override;
   void fireMsgReceivedEvent(const char *text, ClientRecord *sender, bool global) override;
   void fireTickEvent(Wexor::U32 ms) override;
   void update() override;
};

}  // namespace Orv
