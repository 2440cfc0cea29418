// The script event manager over real interpreters: subscriptions and their pending lists, the
// pause and steps, who receives what, and handlers that fail, run away or end an interpreter
// while a delivery is under way.
#include "ScriptTestSupport.h"

#include "support/ObjectFixture.h"

#include "script/LuaEventManager.h"
#include "script/LuaPlayerInfo.h"

#include "core/fakes/FakeClientInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

// The tests share this one manager, so its lists, pause flag and step count outlive a test.
// TearDown puts back the pause and the steps, while subscriptions go when each test's hosts close
// their interpreters.
LuaEventManager &events()
{
   return getLuaEventManager();
}

// A host that counts what its handlers received and can send chat as a robot does.
std::unique_ptr<TestHost> makeHost(const std::string &script = "")
{
   auto host = std::make_unique<TestHost>();
   // Handlers can be given a player as sender, so the class has to be known to the interpreter.
   // The registrations and globals lists are therefore filled before start().
   host->registrations.push_back([](lua_State *L) { LuaBinder<LuaPlayerInfo>::registerClass(L); });
   host->globals.push_back([](lua_State *L) {
      // sendMsg(text): MsgReceived from this interpreter, as a robot's globalMsg fires it.
      lua_pushcfunction(L, [](lua_State *S) {
         std::string text = luaL_checkstring(S, 1);
         // Passing S names the calling interpreter as the sender, which is how the manager knows
         // whom to leave out. The null player info arrives in Lua as a nil sender, and true is the
         // handler's global argument.
         getLuaEventManager().fireMsgReceivedEvent(S, text, nullptr, true);
         return 0;
      });
      lua_setglobal(L, "sendMsg");
   });
   EXPECT_TRUE(host->start());
   // The manager looks handlers up as Lua globals, so defining them here is enough to make them
   // available. The caller's script is appended last, and its own onTick or onNexusOpened replaces
   // the one given here. The variable opened stays nil until the event arrives, then holds the
   // argument count, which is 0 for an event without arguments.
   EXPECT_TRUE(host->run("ticks = 0; messages = ''\n"
                         "function onTick(ms) ticks = ticks + 1; lastMs = ms end\n"
                         "function onMsgReceived(text, sender, global)\n"
                         "   messages = messages .. text .. '/' .. tostring(global) .. '/' .. type(sender) .. ';'\n"
                         "end\n"
                         "function onNexusOpened(...) opened = select('#', ...) end\n" +
                         script))
      << host->lastReport();
   return host;
}

class EventManagerTest : public ::testing::Test {
protected:
   // A pause or unused steps left behind would change which events the next test's handlers
   // receive.
   void TearDown() override
   {
      events().setPaused(false);
      events().setStepsLeft(0);
   }
};

}  // namespace

TEST_F(EventManagerTest, SubscribingTwiceLeavesOneSubscription)
{
   auto host = makeHost();
   lua_State *L = host->getInterpreter();
   events().subscribe(L, LuaEventType::TickEvent);
   events().subscribe(L, LuaEventType::TickEvent);
   // A subscription starts on the pending list and counts as active only after update(), so the
   // two queries give opposite answers here.
   EXPECT_TRUE(events().isPendingSubscription(L, LuaEventType::TickEvent));
   EXPECT_FALSE(events().isSubscribed(L, LuaEventType::TickEvent));
   events().update();
   // This repeats the request while the first is already active. The second update() must not add
   // another entry, or the single tick below would raise ticks to 2.
   events().subscribe(L, LuaEventType::TickEvent);
   events().update();
   EXPECT_EQ(events().getSubscriberCount(LuaEventType::TickEvent), 1);
   events().fireTickEvent(25);
   EXPECT_EQ(host->global("ticks"), "1");
   EXPECT_EQ(host->global("lastMs"), "25");
}

TEST_F(EventManagerTest, UnsubscribingAPendingSubscriptionCancelsIt)
{
   auto host = makeHost();
   lua_State *L = host->getInterpreter();
   events().subscribe(L, LuaEventType::TickEvent);
   // The request is still pending, so it is dropped on the spot and the next update() has nothing
   // to activate.
   events().unsubscribe(L, LuaEventType::TickEvent);
   EXPECT_FALSE(events().isPendingSubscription(L, LuaEventType::TickEvent));
   events().update();
   EXPECT_FALSE(events().isSubscribed(L, LuaEventType::TickEvent));
   events().fireTickEvent(10);
   EXPECT_EQ(host->global("ticks"), "0");

   // Unsubscribing what is subscribed takes effect at the update.
   events().subscribe(L, LuaEventType::TickEvent);
   events().update();
   events().unsubscribe(L, LuaEventType::TickEvent);
   // The removal is only pending, so this tick is still delivered. The one fired after update() is
   // not, which leaves ticks at 1.
   events().fireTickEvent(10);
   events().update();
   events().fireTickEvent(10);
   EXPECT_EQ(host->global("ticks"), "1");
   // Nothing to undo: ignored.
   events().unsubscribe(L, LuaEventType::TickEvent);
   EXPECT_FALSE(events().isPendingUnsubscription(L, LuaEventType::TickEvent));
}

TEST_F(EventManagerTest, AMissingHandlerIsReportedAndNotSubscribed)
{
   auto host = makeHost();
   // The same message is expected under two log types, so each gets its own capture, opened before
   // the call that logs.
   CapturedLog errors(Wexor::LogError);
   CapturedLog console(Wexor::LuaScriptError);
   // The scripts from makeHost define handlers for ticks, messages and the Nexus opening only, so
   // this lookup finds nothing. The request is refused inside subscribe() and never reaches the
   // pending list.
   events().subscribe(host->getInterpreter(), LuaEventType::ShipKilledEvent);
   const char *text = "Error subscribing to ShipKilled event: couldn't find handler function.  Unsubscribing.";
   EXPECT_TRUE(errors.has(text));
   EXPECT_TRUE(console.has(text));
   EXPECT_FALSE(events().isPendingSubscription(host->getInterpreter(), LuaEventType::ShipKilledEvent));

   // Clearing the global after the script has run shows that the handler is looked up at the time
   // of subscribing, not when the script is loaded.
   host->run("onTick = nil");
   events().subscribe(host->getInterpreter(), LuaEventType::TickEvent);
   EXPECT_TRUE(errors.has("Error subscribing to Tick event: couldn't find handler function.  Unsubscribing."));
}

TEST_F(EventManagerTest, PausedWithStepsLetsExactlyThatManyTicksThrough)
{
   auto host = makeHost();
   lua_State *L = host->getInterpreter();
   events().subscribe(L, LuaEventType::TickEvent);
   events().subscribe(L, LuaEventType::NexusOpenedEvent);
   events().update();

   events().setPaused(true);
   EXPECT_TRUE(events().isPaused());
   // With no steps left, a paused manager drops what is fired and keeps nothing for later.
   events().fireTickEvent(10);
   events().fireEvent(LuaEventType::NexusOpenedEvent);   // no event while paused
   EXPECT_EQ(host->global("ticks"), "0");
   EXPECT_EQ(host->global("opened"), "nil");

   // While steps remain, events pass despite the pause, but only a tick uses one up. The Nexus
   // event leaves all 3, so of the six ticks below the first three arrive and the rest are
   // dropped.
   events().setStepsLeft(3);
   events().fireEvent(LuaEventType::NexusOpenedEvent);   // not a tick: no step used
   EXPECT_EQ(host->global("opened"), "0");
   for(int i = 0; i < 6; i++)
      events().fireTickEvent(10);
   EXPECT_EQ(host->global("ticks"), "3");
   EXPECT_TRUE(events().isPaused());

   events().setPaused(false);
   events().fireTickEvent(10);
   // The count goes from 3 to 4: ticks dropped during the pause are not replayed when it ends.
   EXPECT_EQ(host->global("ticks"), "4");
}

TEST_F(EventManagerTest, TheSenderDoesNotReceiveItsOwnMessage)
{
   auto first = makeHost();
   auto second = makeHost();
   events().subscribe(first->getInterpreter(), LuaEventType::MsgReceivedEvent);
   events().subscribe(second->getInterpreter(), LuaEventType::MsgReceivedEvent);
   events().update();
   ASSERT_TRUE(first->run("sendMsg('hello')")) << first->lastReport();
   EXPECT_EQ(first->global("messages"), "");
   // Each entry reads text/global/type of sender, so a message sent by a script without player
   // info ends in nil.
   EXPECT_EQ(second->global("messages"), "hello/true/nil;");

   // A human's chat (no sender interpreter) reaches both, with the sender's view.
   Wexor::RefPtr<FakeClientInfo> human = new FakeClientInfo("Ann", 0);
   // With no sender interpreter nobody is left out. The player info reaches Lua as userdata, and
   // the false shows up as the global flag.
   events().fireMsgReceivedEvent(nullptr, "hi all", LuaPlayerInfo::getPlayerInfo(human), false);
   EXPECT_EQ(first->global("messages"), "hi all/false/userdata;");
   EXPECT_EQ(second->global("messages"), "hello/true/nil;hi all/false/userdata;");
}

TEST_F(EventManagerTest, SubscriptionsMadeDuringADeliveryWaitForTheUpdate)
{
   // The 6 is converted to a LuaEventType in subscribeTo below and stands for NexusOpenedEvent, as
   // the pending check after the tick confirms. The handler may name subscribeTo before it exists,
   // because Lua looks the global up only when the handler runs.
   auto host = makeHost("function onTick(ms) ticks = ticks + 1; subscribeTo(6) end\n"
                        "function onNexusOpened() opened = true end");
   host->globals.clear();
   lua_State *L = host->getInterpreter();
   lua_pushcfunction(L, [](lua_State *S) {
      getLuaEventManager().subscribe(S, LuaEventType(luaL_checkinteger(S, 1)));
      return 0;
   });
   lua_setglobal(L, "subscribeTo");
   events().subscribe(L, LuaEventType::TickEvent);
   events().update();
   events().fireTickEvent(10);
   EXPECT_TRUE(events().isPendingSubscription(L, LuaEventType::NexusOpenedEvent));
   // The subscription was made inside the tick's delivery and no update() has run since, so this
   // event passes the handler by.
   events().fireEvent(LuaEventType::NexusOpenedEvent);
   EXPECT_EQ(host->global("opened"), "nil");
   events().update();
   events().fireEvent(LuaEventType::NexusOpenedEvent);
   EXPECT_EQ(host->global("opened"), "true");
}

// A failing handler ends this occurrence's delivery and goes to its host; a host that shuts down
// has its interpreter marked dead, and later deliveries skip it.
TEST_F(EventManagerTest, AFailingHandlerStopsTheDeliveryAndItsInterpreterDies)
{
   auto failing = makeHost("function onTick() error('broken tick') end");
   auto other = makeHost();
   failing->shutsDownOnEventFailure = true;
   // Updating after each subscription places the failing interpreter ahead of the other one. The
   // later check that the other received nothing depends on this order.
   events().subscribe(failing->getInterpreter(), LuaEventType::TickEvent);
   events().update();
   events().subscribe(other->getInterpreter(), LuaEventType::TickEvent);
   events().update();

   events().fireTickEvent(10);
   ASSERT_EQ(failing->eventFailures.size(), 1u);
   EXPECT_NE(failing->eventFailures[0].find("Tick: "), std::string::npos);
   EXPECT_NE(failing->eventFailures[0].find("broken tick"), std::string::npos);
   EXPECT_EQ(other->global("ticks"), "0");   // the occurrence went no further
   EXPECT_TRUE(failing->getInterpreterState()->isDead());

   // The dead interpreter is passed over, so no second failure is recorded and the other host gets
   // its first tick.
   events().fireTickEvent(10);
   EXPECT_EQ(failing->eventFailures.size(), 1u);
   EXPECT_EQ(other->global("ticks"), "1");
}

// An interpreter that belongs to no host that shuts down is left alone.
TEST_F(EventManagerTest, AFailingHandlerOfAnotherHostIsLeftAlone)
{
   // shutsDownOnEventFailure is not set here, so the interpreter stays alive and subscribed. It
   // fails once for each of the two ticks.
   auto failing = makeHost("function onTick() error('again') end");
   events().subscribe(failing->getInterpreter(), LuaEventType::TickEvent);
   events().update();
   events().fireTickEvent(10);
   events().fireTickEvent(10);
   EXPECT_EQ(failing->eventFailures.size(), 2u);
   EXPECT_FALSE(failing->getInterpreterState()->isDead());
}

TEST_F(EventManagerTest, AHandlerThatRunsAwayIsStopped)
{
   // Lowers the instruction limit for as long as this object lives, so the endless loop is cut off
   // quickly. The stop then reaches the host as an ordinary event failure.
   ShortBound bound(100000);
   auto looping = makeHost("function onTick() while true do end end");
   events().subscribe(looping->getInterpreter(), LuaEventType::TickEvent);
   events().update();
   events().fireTickEvent(10);
   ASSERT_EQ(looping->eventFailures.size(), 1u);
   EXPECT_NE(looping->eventFailures[0].find("script stopped"), std::string::npos) << looping->eventFailures[0];
   // The interpreter still answers.
   EXPECT_TRUE(looping->run("answer = 42"));
}

// Closing an interpreter takes it out of every list at once, also in the middle of a delivery.
TEST_F(EventManagerTest, AnInterpreterClosedDuringADeliveryIsSkipped)
{
   std::unique_ptr<TestHost> victim;
   auto killer = makeHost("function onTick() ticks = ticks + 1; closeVictim() end");
   lua_State *K = killer->getInterpreter();
   // A lambda handed to Lua as a C function cannot capture, so it reaches the local victim through
   // this static pointer.
   static std::unique_ptr<TestHost> *victimSlot;
   victimSlot = &victim;
   lua_pushcfunction(K, [](lua_State *) {
      victimSlot->reset();
      return 0;
   });
   lua_setglobal(K, "closeVictim");
   victim = makeHost();
   auto last = makeHost();
   // The victim is subscribed between the other two, so it is closed just before its own turn. The
   // last host shows that the delivery carries on past the gap.
   for(lua_State *L : {K, victim->getInterpreter(), last->getInterpreter()})
      events().subscribe(L, LuaEventType::TickEvent);
   events().update();
   events().fireTickEvent(10);
   EXPECT_EQ(victim, nullptr);
   EXPECT_EQ(killer->global("ticks"), "1");
   EXPECT_EQ(last->global("ticks"), "1");
   // The count is down to 2 without an update(), since closing removes the entry at once.
   EXPECT_EQ(events().getSubscriberCount(LuaEventType::TickEvent), 2);
   // closeVictim runs again here, and resetting a pointer that is already empty does nothing.
   events().fireTickEvent(10);
   EXPECT_EQ(last->global("ticks"), "2");
}

TEST_F(EventManagerTest, ClosingAnInterpreterEmptiesItsLists)
{
   auto host = makeHost();
   lua_State *L = host->getInterpreter();
   events().subscribe(L, LuaEventType::TickEvent);
   events().update();
   events().subscribe(L, LuaEventType::MsgReceivedEvent);   // still pending when it closes
   // The message count is taken while the host's request is pending, so it does not include that
   // host. It must be unchanged after the later update(), or a closed interpreter would have been
   // activated.
   S32 ticks = events().getSubscriberCount(LuaEventType::TickEvent);
   S32 messages = events().getSubscriberCount(LuaEventType::MsgReceivedEvent);
   host.reset();   // L is gone: nothing below may name it
   EXPECT_EQ(events().getSubscriberCount(LuaEventType::TickEvent), ticks - 1);
   events().update();
   EXPECT_EQ(events().getSubscriberCount(LuaEventType::MsgReceivedEvent), messages);
   events().fireTickEvent(10);   // nothing reaches the closed interpreter
   events().fireMsgReceivedEvent(nullptr, "anyone?", nullptr, true);
}

namespace {

// A level object that runs a script, as a robot does: a failing handler puts it on its game's
// delete list (it is deleted after the delivery, not during it) and reports.
class ScriptedItem : public FixtureCarriable {
public:
   // Receives the failures of the item's own script. Returning true reports that the host is
   // shutting down, after which its interpreter is treated as dead and skipped.
   class Host : public TestHost {
   public:
      // A plain back pointer set by the item's constructor. The host is a member of the item, so
      // the two end together.
      ScriptedItem *item = nullptr;
      bool handleEventFailure(const char *eventName, const char *message) override
      {
         reportError(LuaEventManager::EventFailureFormat, eventName, message);
         item->deleteObject();
         return true;
      }
   };

   ScriptedItem() { host.item = this; }
   // Static so that it can still be read once the item is gone. The test sets it to 0 before
   // creating one.
   static int deleted;
   ~ScriptedItem() override { deleted++; }
   Host host;
};
int ScriptedItem::deleted = 0;

}  // namespace

TEST_F(EventManagerTest, AHandlerFailingInAnotherScriptsMessageDeletesItsHostThroughTheDeleteList)
{
   GameSettings settings;
   FixtureGame game(&settings);
   ScriptedItem::deleted = 0;
   auto sender = makeHost();
   // The raw pointer is good only until the delete list is processed. After that the test reads
   // just the static counter.
   ScriptedItem *item = game.add(new ScriptedItem);
   item->host.registrations.push_back([](lua_State *L) { LuaBinder<LuaPlayerInfo>::registerClass(L); });
   ASSERT_TRUE(item->host.start());
   ASSERT_TRUE(item->host.run("function onMsgReceived(text) error('cannot take ' .. text) end"));
   auto listener = makeHost();
   for(lua_State *L : {sender->getInterpreter(), item->host.getInterpreter(), listener->getInterpreter()})
      events().subscribe(L, LuaEventType::MsgReceivedEvent);
   events().update();

   // The item's handler fails while the sender's script is still inside sendMsg. The error goes to
   // the item's host and not to the sender, so this run still succeeds.
   ASSERT_TRUE(sender->run("sendMsg('this')")) << sender->lastReport();
   ASSERT_EQ(item->host.reports.size(), 1u);
   EXPECT_EQ(item->host.reports[0].find("Robot error handling event MsgReceived: "), 0u) << item->host.reports[0];
   EXPECT_NE(item->host.reports[0].find("cannot take this. Shutting bot down."), std::string::npos);
   EXPECT_EQ(ScriptedItem::deleted, 0);   // its frames were still running: not deleted yet

   ASSERT_TRUE(sender->run("sendMsg('more')"));   // skipped: dead
   EXPECT_EQ(item->host.reports.size(), 1u);
   EXPECT_NE(listener->global("messages").find("more/true"), std::string::npos);

   // No delivery is running now, so the item can be destroyed, and its host and interpreter go
   // with it. The message sent afterwards must still reach the listener.
   game.processDeleteList(10);   // the next tick
   EXPECT_EQ(ScriptedItem::deleted, 1);
   ASSERT_TRUE(sender->run("sendMsg('after')"));
   EXPECT_NE(listener->global("messages").find("after/true"), std::string::npos);
}
