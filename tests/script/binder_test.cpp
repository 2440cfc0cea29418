// The binding layer with classes made for the test: registration, one value per object, who
// owns what, method dispatch and its type errors, the argument readers' messages, and faces of
// objects the game destroys while a script holds them.
#include "ScriptTestSupport.h"

#include "script/LuaProxy.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>

using namespace Orv;
using namespace Orv::ScriptTest;
using Wexor::S32;

namespace {

// A plain script class: made by scripts, or pushed by the game.
class Thing : public LuaObject {
public:
   // Live objects of the class: each constructor raises it and the destructor lowers it, so a test
   // can tell whether a collection freed an object.
   static int alive;
   S32 value = 0;

   Thing() { alive++; }
   // The constructor behind Thing(...) in a script. The argument is optional: Thing() keeps the
   // value 0, while a given one must lie in 0..9, so Thing(12) is refused.
   explicit Thing(lua_State *L)
   {
      if(lua_gettop(L) >= 1)
         value = readIntInRange(L, 1, "Thing constructor", 0, 9);
      // Counted last: if the reader refuses the argument, this line is not reached. The destructor
      // does not run for an object whose constructor did not finish, so the count stays even.
      alive++;
   }
   ~Thing() override { alive--; }

   S32 getValue(lua_State *L) { return pushIntResult(L, value); }
   // The receiver is already off the stack here, so position 1 is the first argument in the
   // parentheses. The count is checked before the range: range(1, 2) fails for its two arguments
   // although 1 is within 1..3.
   S32 range(lua_State *L)
   {
      requireArgCount(L, 1, "Thing:range()");
      return pushIntResult(L, readIntInRange(L, 1, "Thing:range()", 1, 3));
   }
   S32 point(lua_State *L) { return pushVecResult(L, readPointArgs(L, "Thing:point()")); }
   S32 vecArg(lua_State *L) { return pushVecResult(L, readVec(L, 1, "Thing:vecArg()")); }
   // Joins the list with commas so that a test can compare it as one text: {'a', 3} comes back as
   // "a,3", the number converted, and an empty table as "".
   S32 strings(lua_State *L)
   {
      std::vector<std::string> list;
      readStringList(L, 1, "Thing:strings()", list);
      std::string joined;
      for(const std::string &s : list)
         joined += (joined.empty() ? "" : ",") + s;
      return pushStringResult(L, joined);
   }
   // The fallback of -7 is a number no test passes in, so seeing it in a result means that the
   // argument was not readable as a number.
   S32 intOr(lua_State *L) { return pushIntResult(L, readIntOrDefault(L, 1, -7)); }
   /// The value of the Thing given as the argument.
   S32 valueOf(lua_State *L) { return pushIntResult(L, LuaBinder<Thing>::check(L, 1)->value); }
   /// Whether the argument is a Thing.
   S32 isThing(lua_State *L) { return pushBoolResult(L, LuaBinder<Thing>::toObject(L, 1) != nullptr); }
   // The brackets show where the text begins and ends, so an empty string is visible: nil gives
   // "[]" and 5 gives "[5]".
   S32 strOr(lua_State *L) { return pushStringResult(L, "[" + readStringOrEmpty(L, 1) + "]"); }

   // The global scripts call to make one. The class's metatable is found under the same name, and
   // the type errors print it.
   static const char *const luaClassName;
   static const LuaMethodEntry<Thing> luaMethods[];
};
int Thing::alive = 0;
const char *const Thing::luaClassName = "Thing";
// The pair of nulls closes the table, so a new method's entry goes before it.
const LuaMethodEntry<Thing> Thing::luaMethods[] = {
   {"getValue", &Thing::getValue}, {"range", &Thing::range},   {"point", &Thing::point},
   {"vecArg", &Thing::vecArg},     {"strings", &Thing::strings}, {"intOr", &Thing::intOr},
   {"strOr", &Thing::strOr},       {"valueOf", &Thing::valueOf}, {"isThing", &Thing::isThing},
   {nullptr, nullptr},
};

// An object of the game that scripts see through a face.
class Gadget : public Wexor::Object {
public:
   static int alive;
   Point pos;
   Gadget() { alive++; }
   ~Gadget() override { alive--; }
};
int Gadget::alive = 0;

// What a script holds in place of a Gadget. The face can outlive its gadget, so each method asks
// getTarget() anew and handles null instead of keeping the pointer.
class LuaGadget : public LuaProxy<Gadget> {
public:
   // With owns set, the gadget is freed along with the face; without it, the gadget stays with
   // whoever made it.
   LuaGadget(Gadget *gadget, bool owns) : LuaProxy<Gadget>(gadget, owns) {}
   /// Scripts make their own gadget, which the face owns.
   explicit LuaGadget(lua_State *L) : LuaProxy<Gadget>(new Gadget, true) { (void)L; }

   // Gives nil, not an error, once the gadget is gone, so a script can go on holding the value and
   // test the answer.
   S32 getLoc(lua_State *L)
   {
      Gadget *gadget = getTarget();
      return gadget ? pushVecResult(L, gadget->pos) : pushNilResult(L);
   }
   S32 isAlive(lua_State *L) { return pushBoolResult(L, getTarget() != nullptr); }

   // Scripts see "Gadget", not the name of the C++ face, hence messages such as "Gadget expected".
   static const char *const luaClassName;
   static const LuaMethodEntry<LuaGadget> luaMethods[];
};
const char *const LuaGadget::luaClassName = "Gadget";
const LuaMethodEntry<LuaGadget> LuaGadget::luaMethods[] = {
   {"getLoc", &LuaGadget::getLoc},
   {"isAlive", &LuaGadget::isAlive},
   {nullptr, nullptr},
};

// Gives each test an interpreter of its own with both classes registered. Tests put objects into
// globals, run Lua text on them and read the outcome back through the host and the two counters.
class BinderTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      // The counters are static and outlast a fixture, and tests compare them with absolute
      // numbers, so objects counted by an earlier test must not show.
      Thing::alive = 0;
      Gadget::alive = 0;
      // Added before start(), because the host goes through this list in registerClasses(); an
      // entry added to a finished interpreter would register nothing.
      host.registrations.push_back([](lua_State *L) {
         LuaBinder<Thing>::registerClass(L);
         LuaBinder<LuaGadget>::registerClass(L);
      });
      ASSERT_TRUE(host.start());
      // Borrowed: the host owns the interpreter, and nothing here closes it.
      L = host.getInterpreter();
   }

   // Runs a full cycle, finalizers included, so the counters can be read right afterwards. An
   // object still reachable from a global or the stack is not collected.
   void collect() { lua_gc(L, LUA_GCCOLLECT, 0); }
   // Setting the global pops the value, so the stack is left as it was and the global is the only
   // reference that this adds.
   void pushThing(Thing *thing, bool scriptOwned, const char *global)
   {
      LuaBinder<Thing>::push(L, thing, scriptOwned);
      lua_setglobal(L, global);
   }
   // Takes the gadget itself, not a face: pushTarget supplies the face, and the same one again for
   // a gadget pushed twice.
   void pushGadget(Gadget *gadget, const char *global)
   {
      LuaBinder<LuaGadget>::pushTarget(L, gadget);
      lua_setglobal(L, global);
   }

   TestHost host;
   lua_State *L = nullptr;
};

}  // namespace

// Covers the three spellings of construction. With Thing:new(6) Lua passes the class table ahead
// of the 6, so the answer 6 shows that the table is not read as the argument. Asking for a value's
// metatable yields the class table instead of the real one.
TEST_F(BinderTest, ClassTableConstructsAndHidesTheMetatable)
{
   ASSERT_TRUE(host.run("a = Thing(4):getValue(); b = Thing.new(5):getValue(); c = Thing:new(6):getValue()\n"
                        "d = Thing():getValue()\n"
                        "hidden = getmetatable(Thing()) == Thing\n"
                        "ok = pcall(setmetatable, Thing(), {})"))
      << host.lastReport();
   EXPECT_EQ(host.global("a"), "4");
   EXPECT_EQ(host.global("b"), "5");
   EXPECT_EQ(host.global("c"), "6");
   EXPECT_EQ(host.global("d"), "0");
   EXPECT_EQ(host.global("hidden"), "true");
   EXPECT_EQ(host.global("ok"), "false");
}

// The first push settles who owns an object. A later push returns the same value and does not hand
// the object over to the script.
TEST_F(BinderTest, OneValuePerObjectAndTheGameKeepsWhatItOwns)
{
   Thing *owned = new Thing;
   pushThing(owned, false, "first");
   pushThing(owned, true, "second");   // pushed again as if script-made: still the game's
   ASSERT_TRUE(host.run("same = rawequal(first, second)"));
   EXPECT_EQ(host.global("same"), "true");
   ASSERT_TRUE(host.run("first = nil; second = nil"));
   collect();
   EXPECT_EQ(Thing::alive, 1);   // not collected: the game owns it

   Thing *scripts = new Thing;
   pushThing(scripts, true, "mine");
   ASSERT_TRUE(host.run("mine = nil"));
   collect();
   EXPECT_EQ(Thing::alive, 1);   // the script's went with its value

   // The remainder keeps the argument inside 0..9: i = 9 gives 0 and i = 10 gives 1. A plain 10
   // would be refused and construct nothing.
   ASSERT_TRUE(host.run("for i = 1, 10 do Thing(i % 9) end"));
   collect();
   EXPECT_EQ(Thing::alive, 1);
   delete owned;
}

TEST_F(BinderTest, ValuesPrintAsClassAndAddress)
{
   Thing *thing = new Thing;
   pushThing(thing, false, "t");
   ASSERT_TRUE(host.run("text = tostring(t)"));
   char expected[64];
   // The form of %p depends on the platform, so the expected text is built with it rather than
   // written out.
   snprintf(expected, sizeof(expected), "Thing (%p)", static_cast<void *>(thing));
   EXPECT_EQ(host.global("text"), expected);
   ASSERT_TRUE(host.run("matches = tostring(Thing()):match('^Thing %(.+%)$') ~= nil"));
   EXPECT_EQ(host.global("matches"), "true");
   delete thing;
}

// Every script in the table must fail with its message. Lua words the error by the kind of call: a
// bad first argument reads "bad argument #1" after a dot and "on bad self" after a colon.
TEST_F(BinderTest, MethodsCheckTheirReceiver)
{
   struct Case {
      const char *script;
      const char *message;
   } cases[] = {
      {"local t = Thing() t.getValue()", "bad argument #1 to 'getValue' (Thing expected, got no value)"},
      {"local t = Thing() t.getValue(5)", "bad argument #1 to 'getValue' (Thing expected, got number)"},
      {"local t = Thing() t.getValue(Gadget())", "bad argument #1 to 'getValue' (Thing expected, got userdata)"},
      {"Gadget().getLoc(Thing())", "bad argument #1 to 'getLoc' (Gadget expected, got userdata)"},
      {"local t = Thing() t.getValue('x')", "bad argument #1 to 'getValue' (Thing expected, got string)"},
      {"local t = Thing() t.getValue(nil, t)", "bad argument #1 to 'getValue' (Thing expected, got nil)"},
      // a table that answers the class's methods, a light userdata, a userdata of no class
      {"local t = setmetatable({}, {__index = Thing}) t:getValue()",
       "calling 'getValue' on bad self (Thing expected, got table)"},
      {"Thing.getValue(light)", "bad argument #1 to 'getValue' (Thing expected, got userdata)"},
      {"Thing.getValue(bare)", "bad argument #1 to 'getValue' (Thing expected, got userdata)"},
      {"Thing.getValue(other)", "bad argument #1 to 'getValue' (Thing expected, got userdata)"},
      {"Thing.getValue(Thing.getValue)", "bad argument #1 to 'getValue' (Thing expected, got function)"},
      // arguments of a class, read by check and toObject
      // (position 1 of a method called with a colon, once the receiver is gone: the engine's
      // message speaks of the receiver)
      {"r = Thing():valueOf(Gadget())", "calling 'valueOf' on bad self (Thing expected, got userdata)"},
      {"r = Thing():valueOf(light)", "calling 'valueOf' on bad self (Thing expected, got userdata)"},
      {"r = Thing():valueOf(bare)", "calling 'valueOf' on bad self (Thing expected, got userdata)"},
      {"r = Thing():valueOf(5)", "calling 'valueOf' on bad self (Thing expected, got number)"},
      {"r = Thing():valueOf()", "calling 'valueOf' on bad self (Thing expected, got no value)"},
      {"r = Thing().valueOf(Thing(), other)", "bad argument #1 to 'valueOf' (Thing expected, got userdata)"},
   };
   // A light userdata, a userdata without a metatable and one with a metatable of its own.
   lua_pushlightuserdata(L, this);
   lua_setglobal(L, "light");
   // Both full userdata are the size of one pointer and are left unfilled. Only the metatable
   // tells them from a real value, so a check that followed the contents first would read garbage.
   lua_newuserdata(L, sizeof(void *));
   lua_setglobal(L, "bare");
   lua_newuserdata(L, sizeof(void *));
   lua_newtable(L);
   // Takes the new table off the stack, leaving the userdata on top for the global.
   lua_setmetatable(L, -2);
   lua_setglobal(L, "other");
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      // Without this, a case that reported nothing could pass on the message of the case before
      // it.
      host.reports.clear();
      EXPECT_FALSE(host.run(c.script));
      EXPECT_NE(host.lastReport().find(c.message), std::string::npos) << host.lastReport();
   }

   // Here check and toObject part ways: the arguments that make valueOf fail only make isThing
   // answer false, even when there is none. The 7 in a is the argument's value, not the receiver's
   // 3.
   ASSERT_TRUE(host.run("local t = Thing(3) a = t:valueOf(Thing(7)) b = t:isThing(t) c = t:isThing(Gadget())\n"
                        "d = t:isThing(light) e = t:isThing(bare) f = t:isThing(other) g = t:isThing(1)\n"
                        "h = t:isThing()"))
      << host.lastReport();
   EXPECT_EQ(host.global("a"), "7");
   EXPECT_EQ(host.global("b"), "true");
   for(const char *name : {"c", "d", "e", "f", "g", "h"})
      EXPECT_EQ(host.global(name), "false") << name;
}

// A box whose object has gone with its collection (its __gc ran) and a light userdata that a
// debug-level change gave the class's metatable: both as before the receiver check's fast path.
TEST_F(BinderTest, ReceiversThatAreNoLiveBox)
{
   ASSERT_TRUE(host.run("t = Thing(4)"));
   lua_getglobal(L, "t");
   // The C call returns the real metatable, which getmetatable in a script does not show.
   ASSERT_TRUE(lua_getmetatable(L, -1));
   lua_getfield(L, -1, "__gc");
   // The stack is now t, metatable, __gc, t. The call uses up the last two and returns nothing,
   // which leaves two entries to pop.
   lua_pushvalue(L, -3);
   ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0);
   lua_pop(L, 2);
   // The object is gone while the global t still holds its box, the state the cases below need.
   EXPECT_EQ(Thing::alive, 0);
   struct Case {
      const char *script;
      const char *message;
   } cases[] = {
      {"t:getValue()", "Thing object has been deleted"},
      {"Thing():valueOf(t)", "Thing object has been deleted"},
      {"r = Thing():isThing(t)", nullptr},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      host.reports.clear();
      if(c.message) {
         EXPECT_FALSE(host.run(c.script));
         EXPECT_NE(host.lastReport().find(c.message), std::string::npos) << host.lastReport();
      }
      else {
         EXPECT_TRUE(host.run(c.script)) << host.lastReport();
         EXPECT_EQ(host.global("r"), "false");   // toObject gives the box's null object
      }
   }

   // The type metatable of light userdata made the class's: the value passes as a box holding
   // what it points at.
   Thing thing;
   thing.value = 6;
   Thing *held = &thing;
   // The address of the pointer, not of the Thing: a box contains a pointer to its object, so the
   // path runs from light to held to thing, whose value is 6.
   lua_pushlightuserdata(L, &held);
   luaL_getmetatable(L, "Thing");
   // All light userdata of an interpreter share one metatable, so this changes every one of them,
   // not just this value.
   lua_setmetatable(L, -2);
   lua_setglobal(L, "light");
   ASSERT_TRUE(host.run("a = light:getValue() b = Thing():valueOf(light) c = Thing():isThing(light)"))
      << host.lastReport();
   EXPECT_EQ(host.global("a"), "6");
   EXPECT_EQ(host.global("b"), "6");
   EXPECT_EQ(host.global("c"), "true");
   // Any light userdata serves to reach the shared metatable; setting it to nil ends the change
   // made above.
   lua_pushlightuserdata(L, &held);
   lua_pushnil(L);
   lua_setmetatable(L, -2);
   lua_pop(L, 1);
   ASSERT_TRUE(host.run("light = nil t = nil"));
}

TEST_F(BinderTest, ArgumentReadersAndTheirMessages)
{
   struct Case {
      const char *script;
      const char *result;   // the global r, or null when the call fails
      const char *message;  // the failure's message
   } cases[] = {
      {"r = Thing():range(2)", "2", ""},
      {"r = Thing():range(4)", nullptr, "Thing:range() called with out-of-bounds arg: 1 (val=4)"},
      {"r = Thing():range('x')", nullptr, "Thing:range() expected numeric arg at position 1"},
      {"r = Thing():range(1, 2)", nullptr, "Thing:range() called with 2 args, expected 1"},
      {"r = Thing():range('3')", "3", ""},
      {"r = tostring(Thing():point(vec.new(1, 2)))", "vec(1, 2)", ""},
      {"r = tostring(Thing():point(3, 4))", "vec(3, 4)", ""},
      {"r = Thing():point(1, 'y')", nullptr, "Thing:point() expected numeric arg at position 2"},
      {"r = Thing():point(1, 2, 3)", nullptr,
       "Thing:point() expected either a point or a pair of numbers at position 1"},
      {"r = Thing():vecArg(1)", nullptr, "Thing:vecArg() expected vector arg at position 1"},
      {"r = Thing():strings({'a', 3})", "a,3", ""},
      {"r = Thing():strings({})", "", ""},
      {"r = Thing():strings({'a', true})", nullptr,
       "Thing:strings() expected a table of strings -- invalid value at stack position 1, table element 2"},
      {"r = Thing():strings('a')", nullptr,
       "Thing:strings() expected table arg (which I wanted to convert to a string vector) at position 1"},
      {"r = Thing():intOr(12)", "12", ""},
      {"r = Thing():intOr('8')", "8", ""},
      {"r = Thing():intOr({})", "-7", ""},
      {"r = Thing():strOr(5)", "[5]", ""},
      {"r = Thing():strOr(nil)", "[]", ""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      host.reports.clear();
      // Clears the previous case's result, so a script that sets nothing cannot pass on an old r.
      ASSERT_TRUE(host.run("r = nil"));
      // Made anew for each case and limited to errors, so a match below proves that this case
      // logged its message at that level.
      CapturedLog log(Wexor::LogError);
      bool ok = host.run(c.script);
      if(c.result) {
         EXPECT_TRUE(ok) << host.lastReport();
         EXPECT_EQ(host.global("r"), c.result);
      }
      else {
         EXPECT_FALSE(ok);
         EXPECT_NE(host.lastReport().find(c.message), std::string::npos) << host.lastReport();
         // Every reader failure is also logged as an error.
         EXPECT_TRUE(log.has(c.message)) << log.all();
      }
   }
}

// A refused construction does not stop the script: the chunk runs to its end and the reason goes
// to the log. The call returns no value at all, which select('#') shows as 0, and the assignment
// to t fills in nil.
TEST_F(BinderTest, ARefusedConstructionLogsAndGivesNothing)
{
   CapturedLog log;
   ASSERT_TRUE(host.run("t = Thing(12); n = select('#', Thing(12))")) << host.lastReport();
   EXPECT_EQ(host.global("t"), "nil");
   EXPECT_EQ(host.global("n"), "0");
   // The text for a typeid varies with the compiler, so the expectation uses the same function;
   // the last check makes sure that it names the class.
   EXPECT_TRUE(log.has("LUA ERROR: Cannot instantiate object " + LuaBinderBase::getTypeName(typeid(Thing)) +
                       ": Thing constructor called with out-of-bounds arg: 1 (val=12)"))
      << log.all();
   EXPECT_NE(LuaBinderBase::getTypeName(typeid(Thing)).find("Thing"), std::string::npos);
}

TEST_F(BinderTest, AFaceAnswersNilOnceItsObjectIsGone)
{
   Gadget *gadget = new Gadget;
   gadget->pos = Point(3, 4);
   pushGadget(gadget, "g");
   pushGadget(gadget, "again");
   ASSERT_TRUE(host.run("same = rawequal(g, again); before = tostring(g:getLoc()); aliveBefore = g:isAlive()"));
   EXPECT_EQ(host.global("same"), "true");
   EXPECT_EQ(host.global("before"), "vec(3, 4)");
   EXPECT_EQ(host.global("aliveBefore"), "true");

   // Both globals still refer to the face here; only the gadget behind it goes.
   delete gadget;
   ASSERT_TRUE(host.run("after = g:getLoc(); aliveAfter = g:isAlive()"));
   EXPECT_EQ(host.global("after"), "nil");
   EXPECT_EQ(host.global("aliveAfter"), "false");
   ASSERT_TRUE(host.run("g = nil; again = nil"));
   collect();   // the face goes with its value; nothing is freed twice
}

// A new object at the address of a destroyed one gets a value of its own.
TEST_F(BinderTest, ANewObjectAtAnOldAddressIsANewValue)
{
   // A buffer of the test's own puts both gadgets at the same address for certain, which two heap
   // allocations would not.
   alignas(Gadget) unsigned char memory[sizeof(Gadget)];
   Gadget *first = new(memory) Gadget;
   first->pos = Point(1, 1);
   pushGadget(first, "old");
   // Must run before the memory is used again: it is what makes the old face lose its target.
   first->~Gadget();

   // A lookup by address alone would now find the first gadget's value and hand it out for the
   // second.
   Gadget *second = new(memory) Gadget;
   second->pos = Point(2, 2);
   pushGadget(second, "new");
   ASSERT_TRUE(host.run("same = rawequal(old, new); oldLoc = old:getLoc(); newLoc = tostring(new:getLoc())"));
   EXPECT_EQ(host.global("same"), "false");
   EXPECT_EQ(host.global("oldLoc"), "nil");
   EXPECT_EQ(host.global("newLoc"), "vec(2, 2)");
   ASSERT_TRUE(host.run("old = nil; new = nil"));
   collect();
   // Called by hand because the gadget was built in place; its memory is the array above, which
   // must not be deleted.
   second->~Gadget();
}

TEST_F(BinderTest, AScriptMadeObjectGoesWithItsValue)
{
   // Gadget() goes through the constructor that takes the Lua state, so the face owns what it made
   // and the collection below frees both.
   ASSERT_TRUE(host.run("local g = Gadget(); alive = g:isAlive(); g = nil"));
   EXPECT_EQ(host.global("alive"), "true");
   collect();
   EXPECT_EQ(Gadget::alive, 0);

   // The game's objects are never freed by collection.
   Gadget *gadget = new Gadget;
   pushGadget(gadget, "g");
   ASSERT_TRUE(host.run("g = nil"));
   collect();
   EXPECT_EQ(Gadget::alive, 1);
   delete gadget;
}

TEST_F(BinderTest, ClosingTheInterpreterFreesScriptValuesOnly)
{
   Thing *owned = new Thing;
   pushThing(owned, false, "owned");
   ASSERT_TRUE(host.run("made = Thing(1); gadget = Gadget()"));
   // One made by the test and one by the script.
   EXPECT_EQ(Thing::alive, 2);
   {
      TestHost other;   // an interpreter of its own, closed at the end of the block
      // The registering functions take the state as a parameter and capture nothing, so the same
      // list serves a second interpreter.
      other.registrations = host.registrations;
      ASSERT_TRUE(other.start());
      ASSERT_TRUE(other.run("a = Thing(1); b = Gadget()"));
      EXPECT_EQ(Thing::alive, 3);
   }
   // Closing the inner interpreter took its Thing, 3 back to 2, and its Gadget without a
   // collect(), and left this interpreter's objects alone.
   EXPECT_EQ(Thing::alive, 2);
   EXPECT_EQ(Gadget::alive, 1);
   delete owned;
}

TEST_F(BinderTest, PushingAnUnregisteredClassIsAnError)
{
   TestHost bare;
   ASSERT_TRUE(bare.start());
   lua_State *B = bare.getInterpreter();
   Thing thing;
   // The push runs inside a protected call because its failure is a Lua error, which outside one
   // would end the program. A function given to Lua cannot capture, so the Thing travels as a
   // light userdata argument.
   lua_pushcfunction(B, [](lua_State *S) {
      LuaBinder<Thing>::push(S, static_cast<Thing *>(lua_touserdata(S, 1)), false);
      return 1;
   });
   lua_pushlightuserdata(B, &thing);
   ASSERT_NE(lua_pcall(B, 1, 1, 0), 0);
   EXPECT_STREQ(lua_tostring(B, -1), "Thing missing metatable");
   lua_pop(B, 1);
}

// Null gives a return of 0 and yet leaves a nil on the stack, so both are checked; the two nils
// are cleared at the end.
TEST_F(BinderTest, PushingNullGivesNil)
{
   EXPECT_EQ(LuaBinder<Thing>::push(L, nullptr, false), 0);
   EXPECT_TRUE(lua_isnil(L, -1));
   EXPECT_EQ(LuaBinder<LuaGadget>::pushTarget(L, nullptr), 0);
   EXPECT_TRUE(lua_isnil(L, -1));
   lua_settop(L, 0);
}
