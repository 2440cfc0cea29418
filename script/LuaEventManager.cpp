/*
 * Keeps, for each event type, the interpreters whose scripts want it, and calls the matching
 * global handler in each one when the event fires. Subscribing and unsubscribing only queue a
 * change; update moves the queued changes into the subscribed lists. The fire methods wrap their
 * values in an Arguments object, which pushes them anew for each interpreter called. Handlers may
 * change the lists in the middle of a delivery, so mDeliveryDepth makes removals leave empty
 * entries that are cleared out once the outermost delivery ends.
 */
#include "script/LuaEventManager.h"

#include "script/LuaException.h"
#include "script/LuaInterpreterState.h"
#include "script/LuaItemRegistry.h"
#include "script/LuaPlayerInfo.h"
#include "script/LuaScriptRunner.h"
#include "script/ScriptConsole.h"

#include "net/Log.h"

#include "script/lua/lua.h"

#include <algorithm>
#include <cstdio>

namespace Orv {

using namespace Wexor;

namespace {

// Both tables are indexed by the number of a LuaEventType, so their order must match the enum and
// each other: index 2 gives "ShipKilled" here and "onShipKilled" below.
const char *const EventNames[LuaEventManager::EventTypes] = {
   "Tick", "ShipSpawned", "ShipKilled", "PlayerJoined", "PlayerLeft", "MsgReceived", "NexusOpened", "NexusClosed",
};
const char *const HandlerNames[LuaEventManager::EventTypes] = {
   "onTick",       "onShipSpawned", "onShipKilled",  "onPlayerJoined",
   "onPlayerLeft", "onMsgReceived", "onNexusOpened", "onNexusClosed",
};

S32 indexOf(LuaEventType event)
{
   return S32(event);
}

class NoArguments : public LuaInterpreterState::Arguments {
public:
   // The return value of push is the number of values left on the stack for the handler.
   int push(lua_State *) const override { return 0; }
};

class TickArguments : public LuaInterpreterState::Arguments {
public:
   explicit TickArguments(U32 ms) : mMs(ms) {}
   int push(lua_State *L) const override
   {
      lua_pushinteger(L, lua_Integer(mMs));
      return 1;
   }

private:
   U32 mMs;
};

class ObjectArguments : public LuaInterpreterState::Arguments {
public:
   explicit ObjectArguments(GameObject *object) : mObject(object) {}
   int push(lua_State *L) const override
   {
      // An object that cannot be pushed becomes nil, so the handler still gets its one argument.
      if(!LuaItemRegistry::push(L, mObject))
         lua_pushnil(L);
      return 1;
   }

private:
   GameObject *mObject;
};

class PlayerArguments : public LuaInterpreterState::Arguments {
public:
   explicit PlayerArguments(LuaPlayerInfo *player) : mPlayer(player) {}
   int push(lua_State *L) const override
   {
      LuaPlayerInfo::push(L, mPlayer);
      return 1;
   }

private:
   LuaPlayerInfo *mPlayer;
};

// Holds the text by reference and the player by pointer, so both must outlive the delivery. The
// handler receives text, player and the global flag in that order.
class MessageArguments : public LuaInterpreterState::Arguments {
public:
   MessageArguments(const std::string &text, LuaPlayerInfo *player, bool global)
      : mText(text), mPlayer(player), mGlobal(global)
   {
   }
   int push(lua_State *L) const override
   {
      // The explicit length keeps any zero bytes inside the text.
      lua_pushlstring(L, mText.data(), mText.size());
      LuaPlayerInfo::push(L, mPlayer);
      lua_pushboolean(L, mGlobal);
      return 3;
   }

private:
   const std::string &mText;
   LuaPlayerInfo *mPlayer;
   bool mGlobal;
};

}  // namespace

const char *const LuaEventManager::EventFailureFormat = "Robot error handling event %s: %s. Shutting bot down.";

LuaEventManager &getLuaEventManager()
{
   static LuaEventManager manager;
   return manager;
}

const char *LuaEventManager::getEventName(LuaEventType event)
{
   return EventNames[indexOf(event)];
}

const char *LuaEventManager::getHandlerName(LuaEventType event)
{
   return HandlerNames[indexOf(event)];
}

bool LuaEventManager::toEventType(S32 number, LuaEventType &event)
{
   // EventTypes is a count and so already out of range. On failure the caller's event is left
   // untouched.
   if(number < 0 || number >= EventTypes)
      return false;
   event = LuaEventType(number);
   return true;
}

bool LuaEventManager::contains(const List &list, lua_State *L)
{
   return std::find(list.begin(), list.end(), L) != list.end();
}

// While a delivery walks the lists an entry is emptied in place; otherwise the last entry moves
// into the freed place.
void LuaEventManager::removeFrom(List &list, lua_State *L)
{
   for(size_t i = 0; i < list.size(); i++) {
      if(list[i] != L)
         continue;
      // Moving the last entry during a walk could put it at a position already passed, and that
      // subscriber would miss the event. Outside a walk, removing A from A, B, C gives C, B, so
      // the order of subscribers is not kept.
      if(mDeliveryDepth > 0) {
         list[i] = nullptr;
         mNeedsCompacting = true;
      }
      else {
         list[i] = list.back();
         list.pop_back();
      }
      return;
   }
}

// Shifts entries, so it must not run while a delivery walks a list by index; DeliveryScope calls
// it when the depth is back at 0.
void LuaEventManager::compact()
{
   for(EventLists &lists : mEvents)
      for(List *list : {&lists.subscribed, &lists.pendingSubscriptions, &lists.pendingUnsubscriptions})
         list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
   mNeedsCompacting = false;
}

void LuaEventManager::subscribe(lua_State *L, LuaEventType event)
{
   // A script may call from a coroutine, which has its own lua_State; the lists hold main
   // interpreters, so one script counts once.
   L = LuaInterpreterState::getMainInterpreter(L);
   EventLists &lists = mEvents[indexOf(event)];
   if(contains(lists.subscribed, L) || contains(lists.pendingSubscriptions, L))
      return;

   // The handler must exist as a global function at this moment; a script that defines it after
   // subscribing is refused. The lookup is popped at once to leave the script's stack as it was.
   lua_getglobal(L, getHandlerName(event));
   bool found = lua_isfunction(L, -1);
   lua_pop(L, 1);
   if(!found) {
      char message[256];
      snprintf(message, sizeof(message),
               "Error subscribing to %s event: couldn't find handler function.  Unsubscribing.", getEventName(event));
      logMessage(LogError, "%s", message);
      getScriptConsole()->print(std::string(message) + "\n");
      return;
   }

   // Withdraws an unsubscription still waiting, so that subscribe, unsubscribe, subscribe before
   // one update ends in a subscription.
   removeFrom(lists.pendingUnsubscriptions, L);
   lists.pendingSubscriptions.push_back(L);
   mPendingChanges = true;
}

void LuaEventManager::unsubscribe(lua_State *L, LuaEventType event)
{
   L = LuaInterpreterState::getMainInterpreter(L);
   EventLists &lists = mEvents[indexOf(event)];
   bool subscribed = contains(lists.subscribed, L);
   bool pending = contains(lists.pendingSubscriptions, L);
   if((!subscribed && !pending) || contains(lists.pendingUnsubscriptions, L))
      return;

   // A subscription that has not taken effect is cancelled here; the entry queued below then finds
   // nothing to remove at the next update.
   removeFrom(lists.pendingSubscriptions, L);
   lists.pendingUnsubscriptions.push_back(L);
   mPendingChanges = true;
}

void LuaEventManager::update()
{
   if(!mPendingChanges)
      return;
   // Removals go before additions, so an interpreter in both queues ends up subscribed. Null
   // entries are ones emptied by removeFrom during a delivery.
   for(EventLists &lists : mEvents)
      for(lua_State *L : lists.pendingUnsubscriptions)
         if(L)
            removeFrom(lists.subscribed, L);
   for(EventLists &lists : mEvents)
      for(lua_State *L : lists.pendingSubscriptions)
         if(L && !contains(lists.subscribed, L))
            lists.subscribed.push_back(L);
   for(EventLists &lists : mEvents) {
      lists.pendingSubscriptions.clear();
      lists.pendingUnsubscriptions.clear();
   }
   mPendingChanges = false;
}

// Compares L as given, without mapping a coroutine to its main interpreter as subscribe does, so
// the caller must pass the main one. The two methods below follow the same rule.
void LuaEventManager::removeFromSubscribed(LuaEventType event, lua_State *L)
{
   removeFrom(mEvents[indexOf(event)].subscribed, L);
}

void LuaEventManager::removeFromPendingSubscriptions(LuaEventType event, lua_State *L)
{
   removeFrom(mEvents[indexOf(event)].pendingSubscriptions, L);
}

void LuaEventManager::removeFromPendingUnsubscriptions(LuaEventType event, lua_State *L)
{
   removeFrom(mEvents[indexOf(event)].pendingUnsubscriptions, L);
}

// Needed before an interpreter is closed, because deliverNow calls into whatever the lists still
// hold. It may run inside a handler, since entries are then emptied rather than moved.
void LuaEventManager::removeInterpreter(lua_State *L)
{
   if(!L)
      return;
   for(EventLists &lists : mEvents) {
      removeFrom(lists.subscribed, L);
      removeFrom(lists.pendingSubscriptions, L);
      removeFrom(lists.pendingUnsubscriptions, L);
   }
}

// A queued subscription does not count until update has applied it.
bool LuaEventManager::isSubscribed(lua_State *L, LuaEventType event) const
{
   return contains(mEvents[indexOf(event)].subscribed, LuaInterpreterState::getMainInterpreter(L));
}

bool LuaEventManager::isPendingSubscription(lua_State *L, LuaEventType event) const
{
   return contains(mEvents[indexOf(event)].pendingSubscriptions, LuaInterpreterState::getMainInterpreter(L));
}

bool LuaEventManager::isPendingUnsubscription(lua_State *L, LuaEventType event) const
{
   return contains(mEvents[indexOf(event)].pendingUnsubscriptions, LuaInterpreterState::getMainInterpreter(L));
}

S32 LuaEventManager::getSubscriberCount(LuaEventType event) const
{
   const List &list = mEvents[indexOf(event)].subscribed;
   // Entries emptied during a delivery are not counted: A, null, B gives 2.
   return S32(list.size() - std::count(list.begin(), list.end(), nullptr));
}

void LuaEventManager::deliver(LuaEventType event, lua_State *sender, const LuaInterpreterState::Arguments &arguments)
{
   // An event that fires while paused is dropped, not kept for later.
   if(!isPaused())
      deliverNow(event, sender, arguments);
}

void LuaEventManager::deliverNow(LuaEventType event, lua_State *sender, const LuaInterpreterState::Arguments &arguments)
{
   // A sender running in a coroutine is mapped to its main interpreter, so the script does not
   // receive its own event.
   sender = sender ? LuaInterpreterState::getMainInterpreter(sender) : nullptr;
   const char *handler = getHandlerName(event);
   List &list = mEvents[indexOf(event)].subscribed;

   // Must be in place before the walk starts. Its destructor lowers the depth on every way out,
   // exceptions included.
   DeliveryScope scope(this);
   // The list may grow during the walk (an update from a handler); entries that go are emptied.
   for(size_t i = 0; i < list.size(); i++) {
      lua_State *L = list[i];
      if(!L || L == sender)
         continue;
      // An interpreter without a state cannot be marked dead and is still called.
      LuaInterpreterState *state = LuaInterpreterState::get(L);
      if(state && state->isDead())
         continue;

      int top = lua_gettop(L);
      std::string failure;
      try {
         if(LuaInterpreterState::callGlobal(L, handler, arguments, 0) != 0) {
            // An error value that is neither string nor number, such as a table, gives null here.
            // Throwing joins this path with the exceptions callGlobal may raise.
            const char *message = lua_tostring(L, -1);
            throw LuaException(message ? message : "(error object is not a string)");
         }
      } catch(const LuaException &e) {
         failure = e.what();
      }
      // Drops the error value and anything else left by the call. The message was copied into
      // failure first, since its Lua string may be collected once popped.
      lua_settop(L, top);
      if(!failure.empty()) {
         handleEventFailure(L, event, failure);
         break;  // this occurrence reaches no further subscriber
      }
   }
}

LuaEventManager::DeliveryScope::DeliveryScope(LuaEventManager *manager) : mManager(manager)
{
   mManager->mDeliveryDepth++;
}

LuaEventManager::DeliveryScope::~DeliveryScope()
{
   // A handler that fires another event raises the depth to 2; the inner scope brings it back to 1
   // and leaves the compacting to the outer one, whose walk is still going.
   if(--mManager->mDeliveryDepth == 0 && mManager->mNeedsCompacting)
      mManager->compact();
}

void LuaEventManager::handleEventFailure(lua_State *L, LuaEventType event, const std::string &message)
{
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   LuaScriptRunner *runner = state ? state->getRunner() : nullptr;
   // The runner decides whether the failure ends the script. Once marked dead, the interpreter
   // keeps its list entries but deliverNow passes over it.
   if(runner && runner->handleEventFailure(getEventName(event), message.c_str()))
      state->markDead();
}

void LuaEventManager::fireTickEvent(U32 ms)
{
   if(isPaused())
      return;
   // One step is used up per tick delivered, before the handlers run. Calling deliverNow
   // afterwards avoids asking isPaused again with the lowered count.
   if(mStepsLeft > 0)
      mStepsLeft--;
   deliverNow(LuaEventType::TickEvent, nullptr, TickArguments(ms));
}

void LuaEventManager::fireEvent(LuaEventType event, GameObject *ship)
{
   // No sender is given, so no subscriber is left out.
   deliver(event, nullptr, ObjectArguments(ship));
}

void LuaEventManager::fireEvent(lua_State *sender, LuaEventType event, LuaPlayerInfo *playerInfo)
{
   deliver(event, sender, PlayerArguments(playerInfo));
}

void LuaEventManager::fireMsgReceivedEvent(lua_State *sender, const std::string &text, LuaPlayerInfo *playerInfo,
                                           bool global)
{
   deliver(LuaEventType::MsgReceivedEvent, sender, MessageArguments(text, playerInfo, global));
}

void LuaEventManager::fireEvent(LuaEventType event)
{
   deliver(event, nullptr, NoArguments());
}

}  // namespace Orv
