/*
 * Keeps the process-wide lists of registered classes and turns them into dense ids for each group
 * and type. Constructors only link entries into global lists; initialize then filters and sorts
 * the class list into one table per group and type, and stores each entry's index as its id.
 * Lookups by id, counts and bit sizes read those tables and give null or 0 until initialize has
 * run, while lookups by name walk the list and work before that too. Connection classes have a
 * second list, searched by name.
 */
#include "net/NetClassRep.h"

#include "net/BitStream.h"
#include "net/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Wexor {

namespace {

// Constant-initialised, so registrations made during static initialisation find them.
NetClassRep *gClassList = nullptr;
NetConnectionRep *gConnectionList = nullptr;
bool gInitialized = false;

struct Registry {
   std::vector<NetClassRep *> classes[NetClassGroupCount][NetClassTypeCount];
   U32 bitSize[NetClassGroupCount][NetClassTypeCount] = {};
};

// Allocated on the first call and never freed, so a NetClassRep destroyed at process exit still
// finds the tables it erases itself from.
Registry &registry()
{
   static Registry *instance = new Registry;  // lives for the whole process
   return *instance;
}

bool validGroupType(U32 group, U32 type) { return group < NetClassGroupCount && type < NetClassTypeCount; }

/// Takes an entry out of a registration list linked through its `next` member.
template <class T>
void unlinkEntry(T *&head, T *entry, T *T::*next)
{
   // walk points at the link that leads to an entry, not at the entry, so the head and a middle
   // entry are removed by the same assignment. An entry that is not in the list changes nothing.
   for(T **walk = &head; *walk; walk = &((*walk)->*next)) {
      if(*walk == entry) {
         *walk = entry->*next;
         break;
      }
   }
}

}  // namespace

const char *getNetClassGroupName(U32 group)
{
   static const char *const names[] = {"Game Group", "Community Group", "Master Group", "Unused Group"};
   return group < NetClassGroupCount ? names[group] : "Invalid Group";
}

const char *getNetClassTypeName(U32 type)
{
   static const char *const names[] = {"Object Type", "Data Type", "Event Type"};
   return type < NetClassTypeCount ? names[type] : "Invalid Type";
}

NetClassRep::NetClassRep(const char *className, U32 groupMask, NetClassType classType, S32 classVersion)
   : mGroupMask(groupMask), mClassVersion(classVersion), mClassType(classType), mClassName(className ? className : "")
{
   // The value 0xFFFFFFFF stays for each group in which initialize does not place the class.
   for(U32 i = 0; i < NetClassGroupCount; i++)
      mClassId[i] = 0xFFFFFFFFu;
   // Linking at the head makes the list run from the newest registration to the oldest.
   mNextClass = gClassList;
   gClassList = this;
}

NetClassRep::~NetClassRep()
{
   // Registrations live for the whole process; one destroyed early (a test's local class) leaves
   // the list.
   unlinkEntry(gClassList, this, &NetClassRep::mNextClass);
   if(gInitialized) {
      for(auto &group : registry().classes)
         for(auto &list : group)
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
   }
}

NetClassRep *NetClassRep::getClassList() { return gClassList; }
bool NetClassRep::isInitialized() { return gInitialized; }

void NetClassRep::initialize()
{
   if(gInitialized)
      return;
   // The flag is never cleared, so a class constructed after this point can be found by name but
   // gets no id.
   gInitialized = true;
   Registry &r = registry();
   for(U32 group = 0; group < NetClassGroupCount; group++) {
      for(U32 type = 0; type < NetClassTypeCount; type++) {
         std::vector<NetClassRep *> list;
         // A class whose mask has several bits enters several tables and can have a different id
         // in each. A connection class has type -1 and mask 0, so it enters none.
         for(NetClassRep *walk = gClassList; walk; walk = walk->mNextClass)
            if(walk->mClassType == NetClassType(type) && (walk->mGroupMask & (1u << group)))
               list.push_back(walk);
         r.bitSize[group][type] = 0;
         if(list.empty())
            continue;
         // The order must not depend on the registration order, which can differ between builds.
         // With B version 1, A version 2 and C version 1 the result is B, C, A, with ids 0, 1 and
         // 2; a class of a higher version therefore never shifts the ids of the older ones.
         std::stable_sort(list.begin(), list.end(), [](const NetClassRep *a, const NetClassRep *b) {
            if(a->mClassVersion != b->mClassVersion)
               return a->mClassVersion < b->mClassVersion;
            return std::strcmp(a->getClassName(), b->getClassName()) < 0;
         });
         WEXOR_LOG(LogNetBase, "Class Group: %d (%s) Class Type: %d (%s)  Count: %d", int(group),
                    getNetClassGroupName(group), int(type), getNetClassTypeName(type), int(list.size()));
         for(U32 i = 0; i < list.size(); i++) {
            list[i]->mClassId[group] = i;
            WEXOR_LOG(LogNetBase, "\tClass %d: %s", int(i + 1), list[i]->getClassName());
         }
         // The count plus one goes in, so three classes take 2 bits and four take 3.
         r.bitSize[group][type] = BitStream::getRangeBitCount(U32(list.size()) + 1);
         r.classes[group][type] = std::move(list);
      }
   }
}

NetClassRep *NetClassRep::getClass(U32 group, U32 type, U32 id)
{
   if(!gInitialized || !validGroupType(group, type))
      return nullptr;
   const std::vector<NetClassRep *> &list = registry().classes[group][type];
   // An id past the end gives null, such as id 3 in a table of three classes, so callers have to
   // check the result.
   return id < list.size() ? list[id] : nullptr;
}

Object *NetClassRep::create(U32 group, U32 type, U32 id)
{
   NetClassRep *rep = getClass(group, type, id);
   return rep ? rep->createObject() : nullptr;
}

NetClassRep *NetClassRep::findByName(const char *name)
{
   if(!name)
      return nullptr;
   // The walk starts at the newest registration, so of two classes with the same name the one
   // constructed last is found.
   for(NetClassRep *walk = gClassList; walk; walk = walk->mNextClass)
      if(walk->mClassName == name)
         return walk;
   return nullptr;
}

Object *NetClassRep::createByName(const char *name)
{
   NetClassRep *rep = findByName(name);
   return rep ? rep->createObject() : nullptr;
}

U32 NetClassRep::getNetClassCount(U32 group, U32 type)
{
   if(!gInitialized || !validGroupType(group, type))
      return 0;
   return U32(registry().classes[group][type].size());
}

U32 NetClassRep::getNetClassBitSize(U32 group, U32 type)
{
   if(!gInitialized || !validGroupType(group, type))
      return 0;
   return registry().bitSize[group][type];
}

bool NetClassRep::isVersionBorderCount(U32 group, U32 type, U32 count)
{
   U32 total = getNetClassCount(group, type);
   if(count == total)
      return true;
   // After this test count lies between 1 and total - 1, so both indexes below exist.
   if(count == 0 || count > total)
      return false;
   const std::vector<NetClassRep *> &list = registry().classes[group][type];
   // The table is sorted by version, so comparing the two neighbours at the border is enough. With
   // versions 0, 0, 1, 1 a count of 2 is a border, while 1 and 3 would split classes of one
   // version.
   return list[count - 1]->mClassVersion < list[count]->mClassVersion;
}

void NetClassRep::logBitUsage()
{
   WEXOR_LOG(LogNetBase, "Net Class Bit Usage (i.e. how much data did we transmit?):");
   bool any = false;
   for(NetClassRep *walk = gClassList; walk; walk = walk->mNextClass) {
      // The test also keeps the average below from dividing by zero.
      if(walk->mInitialUpdateCount) {
         any = true;
         WEXOR_LOG(LogNetBase, "%s (Initialized) - Count: %d   Total: %d   Avg Size: %g", walk->getClassName(),
                    int(walk->mInitialUpdateCount), int(walk->mInitialUpdateBitsUsed),
                    double(F32(walk->mInitialUpdateBitsUsed) / F32(walk->mInitialUpdateCount)));
      }
      if(walk->mPartialUpdateCount) {
         any = true;
         WEXOR_LOG(LogNetBase, "%s (Updated) - Count: %d   Total: %d   Avg Size: %g", walk->getClassName(),
                    int(walk->mPartialUpdateCount), int(walk->mPartialUpdateBitsUsed),
                    double(F32(walk->mPartialUpdateBitsUsed) / F32(walk->mPartialUpdateCount)));
      }
   }
   if(!any)
      WEXOR_LOG(LogNetBase, "No net class data was transmitted");
}

// Connection classes.

NetConnectionRep::NetConnectionRep(NetClassRep *classRep, bool canRemoteCreate)
   : mClassRep(classRep), mCanRemoteCreate(canRemoteCreate)
{
   // The entry keeps a bare pointer to its class record. WEXOR_IMPLEMENT_NETCONNECTION defines the
   // record first in the same file, so it is constructed before the entry and destroyed after it.
   mNext = gConnectionList;
   gConnectionList = this;
}

NetConnectionRep::~NetConnectionRep()
{
   unlinkEntry(gConnectionList, this, &NetConnectionRep::mNext);
}

NetConnectionRep *NetConnectionRep::getList() { return gConnectionList; }

NetConnectionRep *NetConnectionRep::findRemoteCreatable(const char *name)
{
   if(!name)
      return nullptr;
   // An entry without the flag is passed over even when its name matches, and the search goes on.
   for(NetConnectionRep *walk = gConnectionList; walk; walk = walk->mNext)
      if(walk->mCanRemoteCreate && std::strcmp(walk->mClassRep->getClassName(), name) == 0)
         return walk;
   return nullptr;
}

}  // namespace Wexor
