// The network class registry: numbering by (version, name) per group and type, id widths, creation
// by id and by name, connection classes, and the log lines of numbering and bit usage.
#include "net/Log.h"
#include "net/NetClassRep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexor;

namespace {

struct Captured : public LogConsumer {
   std::vector<std::string> lines;
   void output(const char *text) override { lines.push_back(text); }
};

// Registered at static initialisation, like every class of the program. The unused group and the
// data type belong to nobody else, so these tests see only their own classes there, except for
// the library's own call for events in parts (version 0, in every group) when the program links
// the event layer: the test's event classes have higher versions and come after it.
struct EventZulu : public Object {};
struct EventAlpha : public Object {};
struct EventMike : public Object {};
struct EventOld : public Object {};
struct DataFour1 : public Object {};
struct DataFour2 : public Object {};
struct DataFour3 : public Object {};
struct DataFour4 : public Object {};
struct TwoGroups : public Object {};
struct NotCreatable : public Object {
   explicit NotCreatable(int) {}
};

NetClassRepInstance<EventZulu> zuluRep("EventZulu", UnusedGroupMask, EventType, 6);
NetClassRepInstance<EventAlpha> alphaRep("EventAlpha", UnusedGroupMask, EventType, 6);
NetClassRepInstance<EventMike> mikeRep("EventMike", UnusedGroupMask, EventType, 6);
NetClassRepInstance<EventOld> oldRep("EventOld", UnusedGroupMask, EventType, 5);

/// Event classes of the unused group before the test's own (the library's, if linked).
U32 libraryEvents() { return NetClassRep::getNetClassCount(UnusedGroup, EventType) - 4; }

NetClassRepInstance<DataFour1> four1("DataFour1", UnusedGroupMask, DataType, 0);
NetClassRepInstance<DataFour2> four2("DataFour2", UnusedGroupMask, DataType, 0);
NetClassRepInstance<DataFour3> four3("DataFour3", UnusedGroupMask | CommunityGroupMask, DataType, 0);
NetClassRepInstance<DataFour4> four4("DataFour4", UnusedGroupMask, DataType, 0);
NetClassRepInstance<TwoGroups> twoGroups("AAA_TwoGroups", UnusedGroupMask | CommunityGroupMask, ObjectType, 0);
NetClassRepInstance<NotCreatable> notCreatable("NotCreatable", UnusedGroupMask, ObjectType, 0);
struct ThirdObject : public Object {};
NetClassRepInstance<ThirdObject> thirdObject("ThirdObject", UnusedGroupMask, ObjectType, 0);

// Connection classes: no group, no type, and a remote-creation flag.
struct ConnectionBase : public Object {
   virtual ~ConnectionBase() = default;
};
struct RemoteConnection : public ConnectionBase {};
struct LocalConnection : public ConnectionBase {};
struct NotAConnection : public Object {};
NetClassRepInstance<RemoteConnection> remoteRep("RemoteConnection", 0, NetClassTypeNone, 0);
NetConnectionRep remoteEntry(&remoteRep, true);
NetClassRepInstance<LocalConnection> localRep("LocalConnection", 0, NetClassTypeNone, 0);
NetConnectionRep localEntry(&localRep, false);
NetClassRepInstance<NotAConnection> fakeRep("NotAConnection", 0, NetClassTypeNone, 0);
NetConnectionRep fakeEntry(&fakeRep, true);

Captured &initializeOnce()
{
   static Captured *captured = [] {
      Captured *c = new Captured;
      c->setTypeMask(LogNetBase);
      NetClassRep::initialize();
      NetClassRep::initialize();  // later calls return at once
      return c;
   }();
   return *captured;
}

}  // namespace

TEST(NetClassRepTest, NumbersByVersionThenName)
{
   initializeOnce();
   // The lower version first whatever its name; then equal versions by name.
   const U32 b = libraryEvents();
   EXPECT_LE(b, 1u);
   EXPECT_EQ(oldRep.getClassId(UnusedGroup), b + 0);
   EXPECT_EQ(alphaRep.getClassId(UnusedGroup), b + 1);
   EXPECT_EQ(mikeRep.getClassId(UnusedGroup), b + 2);
   EXPECT_EQ(zuluRep.getClassId(UnusedGroup), b + 3);
   EXPECT_EQ(NetClassRep::getNetClassCount(UnusedGroup, EventType), b + 4);
   EXPECT_EQ(zuluRep.getClassId(GameGroup), 0xFFFFFFFFu);  // not in that group
   EXPECT_EQ(NetClassRep::getClass(UnusedGroup, EventType, b + 2), &mikeRep);
   EXPECT_EQ(NetClassRep::getClass(UnusedGroup, EventType, b + 4), nullptr);
}

TEST(NetClassRepTest, IdWidths)
{
   initializeOnce();
   // ceil(log2(count + 1)): four classes take 3 bits, two take 2.
   EXPECT_EQ(NetClassRep::getNetClassBitSize(UnusedGroup, EventType), 3u);
   EXPECT_EQ(NetClassRep::getNetClassBitSize(UnusedGroup, DataType), 3u);
   EXPECT_EQ(NetClassRep::getNetClassBitSize(CommunityGroup, DataType), 1u);
   // Three classes: ids 0, 1, 2 in 2 bits.
   EXPECT_EQ(NetClassRep::getNetClassCount(UnusedGroup, ObjectType), 3u);
   EXPECT_EQ(NetClassRep::getNetClassBitSize(UnusedGroup, ObjectType), 2u);
   EXPECT_EQ(twoGroups.getClassId(UnusedGroup), 0u);
   EXPECT_EQ(notCreatable.getClassId(UnusedGroup), 1u);
   EXPECT_EQ(thirdObject.getClassId(UnusedGroup), 2u);
   EXPECT_EQ(NetClassRep::getNetClassBitSize(7, 0), 0u);
}

TEST(NetClassRepTest, ClassInTwoGroupsHasAnIdInEach)
{
   initializeOnce();
   EXPECT_EQ(twoGroups.getClassId(UnusedGroup), 0u);
   EXPECT_EQ(twoGroups.getClassId(CommunityGroup), 0u);
   EXPECT_EQ(four3.getClassId(UnusedGroup), 2u);
   EXPECT_EQ(four3.getClassId(CommunityGroup), 0u);  // a different id there
}

TEST(NetClassRepTest, CreateByIdAndByName)
{
   initializeOnce();
   Object *object = NetClassRep::create(UnusedGroup, EventType, libraryEvents() + 1);
   EXPECT_NE(dynamic_cast<EventAlpha *>(object), nullptr);
   delete object;
   EXPECT_EQ(NetClassRep::create(UnusedGroup, EventType, 9), nullptr);
   EXPECT_EQ(NetClassRep::create(GameGroup, 5, 0), nullptr);

   object = NetClassRep::createByName("EventMike");
   EXPECT_NE(dynamic_cast<EventMike *>(object), nullptr);
   delete object;
   EXPECT_EQ(NetClassRep::createByName("NoSuchClass"), nullptr);
   EXPECT_EQ(NetClassRep::createByName("eventmike"), nullptr);  // exact names only
   EXPECT_EQ(NetClassRep::createByName(nullptr), nullptr);
   EXPECT_EQ(NetClassRep::createByName("NotCreatable"), nullptr);  // has no default constructor
}

TEST(NetClassRepTest, ConnectionClassesByRemoteFlag)
{
   initializeOnce();
   EXPECT_EQ(remoteRep.getClassId(GameGroup), 0xFFFFFFFFu);
   ConnectionBase *connection = NetConnectionRep::createConnection<ConnectionBase>("RemoteConnection");
   EXPECT_NE(dynamic_cast<RemoteConnection *>(connection), nullptr);
   delete connection;
   EXPECT_EQ(NetConnectionRep::createConnection<ConnectionBase>("LocalConnection"), nullptr);
   // A class that is not a connection is deleted and refused (ASAN would see a leak).
   EXPECT_EQ(NetConnectionRep::createConnection<ConnectionBase>("NotAConnection"), nullptr);
   EXPECT_EQ(NetConnectionRep::createConnection<ConnectionBase>("Unknown"), nullptr);
}

TEST(NetClassRepTest, VersionBorderCounts)
{
   initializeOnce();
   // Event classes: one of version 5, then three of version 6.
   const U32 b = libraryEvents();
   EXPECT_TRUE(NetClassRep::isVersionBorderCount(UnusedGroup, EventType, b + 4));
   EXPECT_TRUE(NetClassRep::isVersionBorderCount(UnusedGroup, EventType, b + 1));
   EXPECT_FALSE(NetClassRep::isVersionBorderCount(UnusedGroup, EventType, b + 2));
   EXPECT_FALSE(NetClassRep::isVersionBorderCount(UnusedGroup, EventType, b + 5));
}

TEST(NetClassRepTest, LogLinesOfNumbering)
{
   Captured &captured = initializeOnce();
   const U32 b = libraryEvents();
   const std::string header =
      "Class Group: 3 (Unused Group) Class Type: 2 (Event Type)  Count: " + std::to_string(b + 4) + "\n";
   std::vector<std::string> unusedEvents;
   for(size_t i = 0; i < captured.lines.size(); i++) {
      if(captured.lines[i] == header) {
         for(size_t j = i + 1 + b; j < i + 5 + b && j < captured.lines.size(); j++)
            unusedEvents.push_back(captured.lines[j]);
      }
   }
   std::vector<std::string> expected = {
      "\tClass " + std::to_string(b + 1) + ": EventOld\n", "\tClass " + std::to_string(b + 2) + ": EventAlpha\n",
      "\tClass " + std::to_string(b + 3) + ": EventMike\n", "\tClass " + std::to_string(b + 4) + ": EventZulu\n",
   };
   EXPECT_EQ(unusedEvents, expected);
   bool sawCommunityData = false;
   for(const std::string &line : captured.lines)
      if(line == "Class Group: 1 (Community Group) Class Type: 1 (Data Type)  Count: 1\n")
         sawCommunityData = true;
   EXPECT_TRUE(sawCommunityData);
}

TEST(NetClassRepTest, BitUsageLog)
{
   initializeOnce();
   Captured captured;
   captured.setTypeMask(LogNetBase);
   bool anyBefore = false;
   for(NetClassRep *walk = NetClassRep::getClassList(); walk; walk = walk->getNextClass())
      anyBefore = anyBefore || walk->getInitialUpdateCount() || walk->getPartialUpdateCount();
   if(!anyBefore) {
      NetClassRep::logBitUsage();
      ASSERT_EQ(captured.lines.size(), 2u);
      EXPECT_EQ(captured.lines[1], "No net class data was transmitted\n");
      captured.lines.clear();
   }
   mikeRep.addInitialUpdate(100);
   mikeRep.addInitialUpdate(51);
   mikeRep.addPartialUpdate(7);
   NetClassRep::logBitUsage();
   std::vector<std::string> mine;
   for(const std::string &line : captured.lines)
      if(line.rfind("EventMike", 0) == 0)
         mine.push_back(line);
   EXPECT_EQ(captured.lines.front(), "Net Class Bit Usage (i.e. how much data did we transmit?):\n");
   std::vector<std::string> expected = {
      "EventMike (Initialized) - Count: 2   Total: 151   Avg Size: 75.5\n",
      "EventMike (Updated) - Count: 1   Total: 7   Avg Size: 7\n",
   };
   EXPECT_EQ(mine, expected);
}
