// Replicated objects: a NetObject on the side that owns the game state is ghosted to the peer of
// any GhostConnection, which receives state updates for the parts of a 32-bit dirty mask that
// changed. Object remote calls run between an object and its ghosts.
#pragma once

#include "net/EventConnection.h"
#include "net/NetClassRep.h"
#include "net/Object.h"
#include "net/Rpc.h"
#include "net/Types.h"

namespace Wexor {

class GhostConnection;
class NetObject;
struct GhostInfo;
struct GhostLink;

/// A small set of flag bits.
class BitSet32 {
public:
   BitSet32(U32 bits = 0) : mBits(bits) {}
   void set(U32 mask) { mBits |= mask; }
   void set(U32 mask, bool on) { on ? set(mask) : clear(mask); }
   void clear() { mBits = 0; }
   void clear(U32 mask) { mBits &= ~mask; }
   bool test(U32 mask) const { return (mBits & mask) != 0; }
   U32 getMask() const { return mBits; }
   operator U32() const { return mBits; }

private:
   U32 mBits;
};

/// What the writer and the reader of one object update are told about it, passed down through the
/// classes' writeUpdate and readUpdate.
struct GhostUpdate {
   /// The ghost's first update: the ghost is being created and the update carries every part.
   bool initial = false;
   /// Set by the reader of a class whose update carries a flag of its own for its first part (the
   /// level items' id and position), for the readers of its subclasses that run after it.
   bool initialPart = false;
};

/// One pending update to weigh against a packet's priority object (NetObject::computeUpdatePriorities).
struct UpdatePriorityQuery {
   NetObject *object;
   U32 updateMask;
   S32 updateSkips;
};

class NetObject : public Object {
   friend class GhostConnection;
   friend class NetObjectRPCEvent;

public:
   enum NetFlag {
      IsGhost = 2,
      ScopeLocal = 4,  // replicated only to in-process connections
      Ghostable = 8,
   };

   NetObject();
   /// A copy is a new object: not dirty, ghosted nowhere, same flags.
   NetObject(const NetObject &other);
   NetObject &operator=(const NetObject &) = delete;
   /// Kills the object's ghost on every connection and leaves the dirty list.
   ~NetObject() override;

   // ---- virtual operations, in slot order ----------------------------------------------------
   virtual NetClassRep *getNetClassRep() const;
   /// The ghost has read its first update; false rejects the packet.
   virtual bool onGhostCreated(GhostConnection *connection);
   /// A new ghost, before its first update is read.
   virtual void onGhostCreating(GhostConnection *connection);
   /// The ghost is about to be deleted.
   virtual void onGhostDeleted();
   /// The peer has confirmed the creation of its ghost.
   virtual void onGhostConfirmed(GhostConnection *connection);
   virtual F32 computeUpdatePriority(NetObject *scopeObject, U32 updateMask, S32 updateSkips);
   /// Writes the state parts named by the mask; returns the bits still to send.
   virtual U32 writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update);
   virtual void readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update);
   /// Marks what the connection's peer sees (the base marks the object itself).
   virtual void findObjectsInScope(GhostConnection *connection);
   /// True for an object of the game's world (a position, an extent): update priorities weigh
   /// distance against such an object only. A type test, so that no priority needs a cast.
   virtual bool isGameObject() const { return false; }
   /// A ghost connection weighs its pending records for one packet between these two calls, with
   /// this object as the priority object. Nothing changes any object in between, so what every
   /// priority takes from this object may be worked out once at the beginning.
   virtual void beginUpdatePriorities() {}
   virtual void endUpdatePriorities() {}
   /// Weighs many pending updates against this object, the priority object of a packet:
   /// priorities[i] is what queries[i].object->computeUpdatePriority(this, mask, skips) answers
   /// between beginUpdatePriorities and endUpdatePriorities (which is what the base does). A class
   /// may work out here, without the calls, the priorities of the objects whose class it knows by
   /// their priority class, to the same bits.
   virtual void computeUpdatePriorities(const UpdatePriorityQuery *queries, U32 count, F32 *priorities);

   // ---- state ---------------------------------------------------------------------------------
   /// Adds bits to the dirty mask; the next tick copies them to every ghost record.
   void markDirty(U32 mask);
   U32 getDirtyMask() const { return mDirtyMaskBits; }
   /// Copies every dirty object's mask into its ghost records and empties the dirty list.
   static void collapseDirtyList();

   bool isGhost() const { return mNetFlags.test(IsGhost); }
   bool isScopeLocal() const { return mNetFlags.test(ScopeLocal); }
   bool isGhostable() const { return mNetFlags.test(Ghostable); }
   void setGhostable(bool on) { mNetFlags.set(Ghostable, on); }
   void setScopeLocal(bool on) { mNetFlags.set(ScopeLocal, on); }
   U32 getNetFlags() const { return mNetFlags.getMask(); }
   /// 0, or the number by which a class whose computeUpdatePriority is final names itself to the
   /// priority objects' computeUpdatePriorities (which may then weigh the object without the call).
   U8 getPriorityClass() const { return mPriorityClass; }
   /// -1, or on a ghost its ghost index.
   S32 getNetIndex() const { return mNetIndex; }
   /// On a ghost of an in-process pair: the source object on the server side.
   NetObject *getServerObject() const { return mServerObject; }
   /// On a ghost: the connection it arrived on.
   GhostConnection *getOwningConnection() const { return mOwningConnection; }
   /// Connections that have a ghost record of this object.
   U32 getGhostRecordCount() const;

   /// When set, object remote calls from the server go only to this connection.
   static void setRpcDestinationConnection(GhostConnection *connection);
   static GhostConnection *getRpcDestinationConnection();
   /// The connection whose object remote call is being processed.
   static GhostConnection *getRpcSourceConnection();

   /// Sends an object remote call: a ghost to its owning connection, otherwise to the destination
   /// connection when one is set, else to every connection on which the object is fully ghosted.
   void postRpcEvent(NetEvent *event);

protected:
   BitSet32 mNetFlags;
   /// Set by the constructor of a class whose computeUpdatePriority is final (see getPriorityClass).
   U8 mPriorityClass = 0;

private:
   /// The object's number among the objects marked in scope anywhere (0 until its first mark),
   /// which every ghosting connection keeps its record under.
   U32 getScopeSlot();

   U32 mScopeSlot = 0;
   NetObject *mPrevDirtyList = nullptr;
   NetObject *mNextDirtyList = nullptr;
   U32 mDirtyMaskBits = 0;
   S32 mNetIndex = -1;
   GhostLink *mFirstObjectRef = nullptr;
   SafePtr<NetObject> mServerObject;
   SafePtr<GhostConnection> mOwningConnection;

   static NetObject *mDirtyList;
};

/// The event of an object remote call: the target's ghost index on the connection, then the
/// arguments.
class NetObjectRPCEvent : public RPCEvent {
public:
   enum RPCDirection {
      RPCToGhost = 1,        // the object to its ghosts
      RPCToGhostParent = 2,  // a ghost to its source object
   };

   NetObjectRPCEvent(GuaranteeType guarantee, EventDirection direction, Functor *functor, RPCDirection rpcDirection)
      : RPCEvent(guarantee, direction, functor), mRPCDirection(rpcDirection)
   {
   }

   void setDestination(NetObject *object) { mDestObject = object; }
   NetObject *getDestination() const { return mDestObject; }

   void pack(EventConnection *connection, BitStream *stream) override;
   void unpack(EventConnection *connection, BitStream *stream) override;
   void process(EventConnection *connection) override;

protected:
   SafePtr<NetObject> mDestObject;
   RPCDirection mRPCDirection;
   bool mHasTarget = false;
};

}  // namespace Wexor

/// An object remote call, declared in the class body with WEXOR_DECLARE_RPC; `objectDirection` is
/// RPCToGhost or RPCToGhostParent. Registered as "RPCEV_" + class + "_" + name.
#define WEXOR_IMPLEMENT_NETOBJECT_RPC(className, name, args, argNames, groupMask, guarantee, objectDirection, \
                                      version)                                                              \
   WEXOR_RPC_EVENT_CLASS(RPCEV_##className##_##name, "RPCEV_" #className "_" #name, className, name,          \
                         ::Wexor::NetObjectRPCEvent, guarantee, DirAny, groupMask, version,                  \
                         ::Wexor::NetObjectRPCEvent::objectDirection)                                        \
   ::Wexor::NetEvent *className::name##_makeEvent args                                                       \
   {                                                                                                         \
      RPCEV_##className##_##name *event = new RPCEV_##className##_##name;                                     \
      event->mFunctorDecl.set argNames;                                                                      \
      event->setDestination(this);                                                                           \
      return event;                                                                                          \
   }                                                                                                         \
   void className::name args { postRpcEvent(name##_makeEvent argNames); }                                    \
   void className::name##_receive args
