// The network class registry. Every class that the network or a level file creates by name
// registers itself once, at static initialisation, with its name, class groups, kind and version;
// on first use the registry numbers the classes of each group and kind by (version, name), so
// peers that registered the same classes agree on the numbers without sending names.
#pragma once

#include "net/Object.h"
#include "net/Types.h"

#include <string>
#include <type_traits>

namespace Wexor {

enum NetClassGroup {
   GameGroup = 0,
   CommunityGroup = 1,
   MasterGroup = 2,
   UnusedGroup = 3,
   NetClassGroupCount = 4,
   NetClassGroupInvalid = 4,  // no group
};

enum NetClassMask : U32 {
   GameGroupMask = 1 << GameGroup,
   CommunityGroupMask = 1 << CommunityGroup,
   MasterGroupMask = 1 << MasterGroup,
   UnusedGroupMask = 1 << UnusedGroup,
   AllGroupsMask = 0xF,
};

enum NetClassType {
   NetClassTypeNone = -1,  // connection classes: no id
   ObjectType = 0,
   DataType = 1,
   EventType = 2,
   NetClassTypeCount = 3,
};

const char *getNetClassGroupName(U32 group);
const char *getNetClassTypeName(U32 type);

class NetClassRep {
public:
   /// Copies the name and links the record at the head of the registration list.
   NetClassRep(const char *className, U32 groupMask, NetClassType classType, S32 classVersion);
   virtual ~NetClassRep();
   NetClassRep(const NetClassRep &) = delete;
   NetClassRep &operator=(const NetClassRep &) = delete;

   /// A new object of the class (null for a class that cannot be created this way).
   virtual Object *createObject() const = 0;

   const char *getClassName() const { return mClassName.c_str(); }
   U32 getGroupMask() const { return mGroupMask; }
   NetClassType getClassType() const { return mClassType; }
   S32 getClassVersion() const { return mClassVersion; }
   /// The class's id in a group, or 0xFFFFFFFF when it has none there.
   U32 getClassId(U32 group) const { return group < NetClassGroupCount ? mClassId[group] : 0xFFFFFFFFu; }
   NetClassRep *getNextClass() const { return mNextClass; }

   /// Bit-usage statistics of replicated objects.
   void addInitialUpdate(U32 bits)
   {
      mInitialUpdateBitsUsed += bits;
      mInitialUpdateCount++;
   }
   void addPartialUpdate(U32 bits)
   {
      mPartialUpdateBitsUsed += bits;
      mPartialUpdateCount++;
   }
   U32 getInitialUpdateBits() const { return mInitialUpdateBitsUsed; }
   U32 getInitialUpdateCount() const { return mInitialUpdateCount; }
   U32 getPartialUpdateBits() const { return mPartialUpdateBitsUsed; }
   U32 getPartialUpdateCount() const { return mPartialUpdateCount; }

   /// Numbers the classes of every group and type; runs once (later calls return at once).
   static void initialize();
   static bool isInitialized();
   /// A new object of the class with that id, or null.
   static Object *create(U32 group, U32 type, U32 id);
   /// A new object of the first registration whose name equals the text exactly, or null.
   static Object *createByName(const char *name);
   static NetClassRep *findByName(const char *name);
   static NetClassRep *getClass(U32 group, U32 type, U32 id);
   static U32 getNetClassCount(U32 group, U32 type);
   /// Bits of an id in that group and type: ceil(log2(count + 1)), 0 when there is none.
   static U32 getNetClassBitSize(U32 group, U32 type);
   /// True when a peer that announces this many classes of the group and type agrees on all of
   /// them: the count is the full count, or all classes below it have lower versions than the
   /// rest.
   static bool isVersionBorderCount(U32 group, U32 type, U32 count);
   /// The head of the registration list.
   static NetClassRep *getClassList();
   static void logBitUsage();

private:
   U32 mGroupMask;
   S32 mClassVersion;
   NetClassType mClassType;
   U32 mClassId[NetClassGroupCount];
   std::string mClassName;
   U32 mInitialUpdateBitsUsed = 0;
   U32 mInitialUpdateCount = 0;
   U32 mPartialUpdateBitsUsed = 0;
   U32 mPartialUpdateCount = 0;
   NetClassRep *mNextClass = nullptr;
};

/// The registration of one class: one static instance per class.
template <class T>
class NetClassRepInstance : public NetClassRep {
public:
   NetClassRepInstance(const char *className, U32 groupMask, NetClassType classType, S32 classVersion)
      : NetClassRep(className, groupMask, classType, classVersion)
   {
   }
   Object *createObject() const override
   {
      if constexpr(std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
         return new T;
      else
         return nullptr;
   }
};

/// The process-wide list of connection classes, each with a flag telling whether a remote
/// connect request may create it.
class NetConnectionRep {
public:
   NetConnectionRep(NetClassRep *classRep, bool canRemoteCreate);
   ~NetConnectionRep();
   NetConnectionRep(const NetConnectionRep &) = delete;
   NetConnectionRep &operator=(const NetConnectionRep &) = delete;

   NetClassRep *getClassRep() const { return mClassRep; }
   bool canRemoteCreate() const { return mCanRemoteCreate; }
   NetConnectionRep *getNext() const { return mNext; }
   static NetConnectionRep *getList();

   /// The first entry that allows remote creation and whose class name equals the name exactly.
   static NetConnectionRep *findRemoteCreatable(const char *name);

   /// Creates a connection for a connect request: null when no entry matches or when the new
   /// object is not a C (it is then deleted).
   template <class C>
   static C *createConnection(const char *name)
   {
      NetConnectionRep *rep = findRemoteCreatable(name);
      if(!rep)
         return nullptr;
      Object *object = rep->mClassRep->createObject();
      C *connection = dynamic_cast<C *>(object);
      if(!connection)
         delete object;
      return connection;
   }

private:
   NetClassRep *mClassRep;
   bool mCanRemoteCreate;
   NetConnectionRep *mNext = nullptr;
};

}  // namespace Wexor

/// In a class body: the class's registration and its getNetClassRep (which the class's base
/// declares virtual).
#define WEXOR_DECLARE_CLASS(className)                    \
public:                                                   \
   static ::Wexor::NetClassRepInstance<className> dynClassRep; \
   ::Wexor::NetClassRep *getNetClassRep() const override;

/// At file scope: registers the class under its own name.
#define WEXOR_IMPLEMENT_CLASS(className, groupMask, classType, classVersion) \
   WEXOR_IMPLEMENT_CLASS_NAMED(className, #className, groupMask, classType, classVersion)

/// At file scope: registers the class under the given name.
#define WEXOR_IMPLEMENT_CLASS_NAMED(className, nameText, groupMask, classType, classVersion) \
   ::Wexor::NetClassRepInstance<className> className::dynClassRep(nameText, groupMask, classType, \
                                                                  classVersion);                  \
   ::Wexor::NetClassRep *className::getNetClassRep() const { return &className::dynClassRep; }

/// At file scope: registers a connection class (no group, no type) and enters it in the list of
/// connection classes.
#define WEXOR_IMPLEMENT_NETCONNECTION(className, canRemoteCreate)                           \
   ::Wexor::NetClassRepInstance<className> className::dynClassRep(#className, 0,             \
                                                                  ::Wexor::NetClassTypeNone, 0); \
   ::Wexor::NetClassRep *className::getNetClassRep() const { return &className::dynClassRep; } \
   static ::Wexor::NetConnectionRep className##ConnectionRep(&className::dynClassRep, canRemoteCreate);
