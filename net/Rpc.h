// Remote calls generated from declarations. In the class body (a connection class derived from
// EventConnection):
//    WEXOR_DECLARE_RPC(s2cSetIsAdmin, (bool granted));
// and at file scope, followed by the receiving body:
//    WEXOR_IMPLEMENT_RPC(GameConnection, s2cSetIsAdmin, (bool granted), (granted),
//                        GameGroupMask, GuaranteedOrdered, DirServerToClient, 0)
//    {
//       ... runs on the peer's connection object ...
//    }
// This registers the event class "RPC_GameConnection_s2cSetIsAdmin" (an event class with that group
// mask and version), defines the sender GameConnection::s2cSetIsAdmin, which builds the event with
// s2cSetIsAdmin_makeEvent and posts it, and opens the definition of s2cSetIsAdmin_receive.
// The class is named without its namespace (the macro is used inside that namespace): the event
// class's name is pasted from it. An argument type with a comma needs no care inside the
// parenthesised lists.
#pragma once

#include "net/EventConnection.h"
#include "net/NetClassRep.h"
#include "net/RpcArgs.h"

/// The generated event class of one call, registered under the given name. `base` is the event
/// class it derives from (RPCEvent, or NetObjectRPCEvent for object calls) and `baseArgs` the
/// arguments of that base after the guarantee, direction and functor (the trailing arguments).
#define WEXOR_RPC_EVENT_CLASS(eventClass, registeredName, className, name, base, guarantee, direction, \
                              groupMask, version, ...)                                          \
   class eventClass : public base {                                                                     \
   public:                                                                                              \
      ::Wexor::FunctorDecl<decltype(&className::name##_receive)> mFunctorDecl;                          \
      eventClass()                                                                                      \
         : base(::Wexor::NetEvent::guarantee, ::Wexor::NetEvent::direction, &mFunctorDecl __VA_OPT__(, ) __VA_ARGS__), \
           mFunctorDecl(&className::name##_receive)                                                     \
      {                                                                                                 \
      }                                                                                                 \
      bool checkClassType(::Wexor::Object *object) override                                            \
      {                                                                                                 \
         return dynamic_cast<className *>(object) != nullptr;                                           \
      }                                                                                                 \
      WEXOR_DECLARE_CLASS(eventClass)                                                                   \
   };                                                                                                   \
   WEXOR_IMPLEMENT_CLASS_NAMED(eventClass, registeredName, groupMask, ::Wexor::EventType, version)

/// A remote call of a connection class: see the top of this file.
#define WEXOR_IMPLEMENT_RPC(className, name, args, argNames, groupMask, guarantee, direction, version) \
   WEXOR_RPC_EVENT_CLASS(RPC_##className##_##name, "RPC_" #className "_" #name, className, name,         \
                         ::Wexor::RPCEvent, guarantee, direction, groupMask, version)                   \
   ::Wexor::NetEvent *className::name##_makeEvent args                                                  \
   {                                                                                                    \
      RPC_##className##_##name *event = new RPC_##className##_##name;                                    \
      event->mFunctorDecl.set argNames;                                                                 \
      return event;                                                                                     \
   }                                                                                                    \
   void className::name args                                                                            \
   {                                                                                                    \
      if(canPostRpc())                                                                                  \
         postNetEvent(name##_makeEvent argNames);                                                       \
   }                                                                                                    \
   void className::name##_receive args
