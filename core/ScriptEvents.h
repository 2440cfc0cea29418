// The events that scripts can subscribe to, as the game logic fires them. The script host
// (script/) derives from this class and installs its object with setScriptEvents; it calls the
// handler of every script subscribed to the event, and a script error never reaches the caller.
// The base ignores every event, which is what a build or test without scripts needs.
#pragma once

#include "net/Types.h"

#include <string>

namespace Orv {

class ClientRecord;
class GameObject;

/// The kinds of event; the event's object is the one named.
enum class ScriptEventType {
   ShipSpawnedEvent,   ///< a ship was added to a server game (the ship)
   ShipKilledEvent,    ///< a ship died in a server game (the ship)
   PlayerJoinedEvent,  ///< a player's connection was established (the player's record)
   PlayerLeftEvent,    ///< a player's connection ended (the player's record)
   NexusOpenedEvent,   ///< the Nexus opened (no object)
   NexusClosedEvent,   ///< the Nexus closed (no object)
};

class ScriptEvents {
public:
   virtual ~ScriptEvents() = default;
   /// Fires the event for the object; nothing is returned.
   virtual void fireEvent(ScriptEventType /*event*/, GameObject * /*object*/) {}
   /// PlayerJoined or PlayerLeft for a human player's record (robots fire their own). A player
   /// who left is marked as gone for the scripts before they hear of it.
   virtual void firePlayerEvent(ScriptEventType /*event*/, ClientRecord * /*player*/) {}
   /// NexusOpened or NexusClosed.
   virtual void fireNexusEvent(ScriptEventType /*event*/) {}
   /// LuaEventManager::fireMsgReceivedEvent: a human player's chat line (the text, the sender, whose
   /// script proxy the handlers receive, and whether it went to everyone); every subscribed script
   /// but the sender's own.
   virtual void fireMsgReceivedEvent(const char * /*message*/, ClientRecord * /*sender*/, bool /*global*/) {}
   /// The server tick's elapsed time to every subscribed script (not while the game is suspended).
   virtual void fireTickEvent(Wexor::U32 /*ms*/) {}
   /// LuaEventManager::update: applies pending subscriptions; the game type calls it at the end of
   /// each server rules tick, before the game clock advances.
   virtual void update() {}
};

/// The installed events; never null (the silent base until the script host installs its own).
ScriptEvents *getScriptEvents();
/// Installs the events (null restores the silent base); the caller keeps ownership.
void setScriptEvents(ScriptEvents *events);

}  // namespace Orv
