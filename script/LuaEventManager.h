// The script events: robot scripts subscribe their interpreter to an event kind, and the game's
// events then call a global handler function of that kind in every subscribed interpreter.
//
// Per kind the manager keeps the subscribed interpreters and the subscriptions and unsubscriptions
// waiting for the next update, so that a handler subscribing or unsubscribing never changes a list
// being walked. Subscriptions belong to the interpreter (its main thread), not to a script object.
//
// A handler that fails (an error, an argument error of a method it called, or the bound on a call
// into a game script) ends this occurrence's delivery and goes to handleEventFailure: its host, a
// robot, reports it and goes to its game's delete list, and its interpreter is marked dead so later
// deliveries skip it. Nothing is deleted while a C++ frame of it may still be running. An
// interpreter removed while a delivery walks its list leaves an empty place that the walk skips;
// the list is compacted when the last delivery ends.
//
// Main thread only.
#pragma once

#include "script/LuaInterpreterState.h"

#include "net/Types.h"

#include <string>
#include <vector>

struct lua_State;

namespace Orv {

class GameObject;
class LuaPlayerInfo;

/// The event kinds, by their script numbers.
enum class LuaEventType : Wexor::S32 {
   TickEvent = 0,
   ShipSpawnedEvent = 1,
   ShipKilledEvent = 2,
   PlayerJoinedEvent = 3,
   PlayerLeftEvent = 4,
   MsgReceivedEvent = 5,
   NexusOpenedEvent = 6,
   NexusClosedEvent = 7,
};

class LuaEventManager {
public:
   enum { EventTypes = 8 };

   /// "Tick", "ShipSpawned", ... and "onTick", "onShipSpawned", ...
   static const char *getEventName(LuaEventType event);
   static const char *getHandlerName(LuaEventType event);
   /// The event of a script number, false when the number names none.
   static bool toEventType(Wexor::S32 number, LuaEventType &event);

   /// Nothing when already subscribed or pending. A missing handler function is reported (log and
   /// console) and not subscribed; otherwise the subscription waits for the next update.
   void subscribe(lua_State *L, LuaEventType event);
   /// Nothing when neither subscribed nor pending, or already pending unsubscription; a pending
   /// subscription is cancelled at once.
   void unsubscribe(lua_State *L, LuaEventType event);
   /// Applies the pending changes: unsubscriptions first, then subscriptions.
   void update();

   /// Immediate removal from one list.
   void removeFromSubscribed(LuaEventType event, lua_State *L);
   void removeFromPendingSubscriptions(LuaEventType event, lua_State *L);
   void removeFromPendingUnsubscriptions(LuaEventType event, lua_State *L);
   /// Immediate removal from every list of every event (an interpreter about to close).
   void removeInterpreter(lua_State *L);

   bool isSubscribed(lua_State *L, LuaEventType event) const;
   bool isPendingSubscription(lua_State *L, LuaEventType event) const;
   bool isPendingUnsubscription(lua_State *L, LuaEventType event) const;
   Wexor::S32 getSubscriberCount(LuaEventType event) const;

   // ---- freezing and stepping robots (test servers) ---------------------------------------------
   /// Paused and no steps left.
   bool isPaused() const { return mPaused && mStepsLeft <= 0; }
   bool getPausedFlag() const { return mPaused; }
   void setPaused(bool paused) { mPaused = paused; }
   void togglePaused() { mPaused = !mPaused; }
   void setStepsLeft(Wexor::S32 steps) { mStepsLeft = steps; }
   Wexor::S32 getStepsLeft() const { return mStepsLeft; }

   // ---- firing ----------------------------------------------------------------------------------
   /// onTick(ms) in every subscribed interpreter; nothing while paused, else one step is used up.
   void fireTickEvent(Wexor::U32 ms);
   /// ShipSpawned or ShipKilled: the ship's script value (game-owned).
   void fireEvent(LuaEventType event, GameObject *ship);
   /// PlayerJoined or PlayerLeft: the player's "PlayerInfo" (game-owned), every subscriber but the
   /// sender's interpreter (null: none).
   void fireEvent(lua_State *sender, LuaEventType event, LuaPlayerInfo *playerInfo);
   /// onMsgReceived(text, sender's PlayerInfo, global) in every subscriber but the sender's.
   void fireMsgReceivedEvent(lua_State *sender, const std::string &text, LuaPlayerInfo *playerInfo, bool global);
   /// NexusOpened or NexusClosed: no arguments.
   void fireEvent(LuaEventType event);

   /// A handler of L failed: its host decides (a robot reports and shuts down, and L is marked
   /// dead); an interpreter of no such host is left alone.
   void handleEventFailure(lua_State *L, LuaEventType event, const std::string &message);

   /// The robot's report of a failed handler.
   static const char *const EventFailureFormat;

   /// Delivers an event with the arguments to every subscriber but the sender.
   void deliver(LuaEventType event, lua_State *sender, const LuaInterpreterState::Arguments &arguments);

private:
   typedef std::vector<lua_State *> List;
   struct EventLists {
      List subscribed;
      List pendingSubscriptions;
      List pendingUnsubscriptions;
   };

   class DeliveryScope {
   public:
      explicit DeliveryScope(LuaEventManager *manager);
      ~DeliveryScope();

   private:
      LuaEventManager *mManager;
   };

   void deliverNow(LuaEventType event, lua_State *sender, const LuaInterpreterState::Arguments &arguments);
   static bool contains(const List &list, lua_State *L);
   void removeFrom(List &list, lua_State *L);
   void compact();

   EventLists mEvents[EventTypes];
   bool mPendingChanges = false;
   bool mPaused = false;
   Wexor::S32 mStepsLeft = 0;
   Wexor::S32 mDeliveryDepth = 0;  ///< deliveries under way (a handler may fire another event)
   bool mNeedsCompacting = false;
};

/// The one manager of the hosted server game.
LuaEventManager &getLuaEventManager();

}  // namespace Orv
