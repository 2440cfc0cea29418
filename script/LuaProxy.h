// The script face of an object the game owns and may destroy while a script still holds it: a
// small object on the heap, owned by its script value, with a weak pointer to its target. When
// the target is destroyed the pointer reads null and the face answers as a gone object (nil from
// its queries), so a held value never reaches freed memory. Each interpreter has its own face of
// an object; LuaBinder<T>::pushTarget finds or makes it.
//
// A face made for an object that a script built itself (a level item made with its class's
// constructor) may own its target: the target is then destroyed with the face.
#pragma once

#include "script/LuaObject.h"

#include "net/Object.h"

namespace Orv {

class LuaProxyBase : public LuaObject {
public:
   /// The key of the face in its class's value cache: the target's address, or the face's own
   /// while it has no target.
   virtual const void *getBoxKey() const = 0;
};

template <class Target> class LuaProxy : public LuaProxyBase {
public:
   typedef Target TargetType;

   explicit LuaProxy(Target *target = nullptr, bool ownsTarget = false) : mTarget(target), mOwnsTarget(ownsTarget) {}
   LuaProxy(const LuaProxy &) = delete;
   LuaProxy &operator=(const LuaProxy &) = delete;
   ~LuaProxy() override
   {
      Target *target = mTarget;
      if(mOwnsTarget && target)
         delete target;
   }

   const void *getBoxKey() const override
   {
      const Target *target = mTarget;
      return target ? static_cast<const void *>(target) : static_cast<const void *>(this);
   }

   /// The object behind the face; null once it is gone.
   Target *getTarget() const { return mTarget; }
   bool ownsTarget() const { return mOwnsTarget; }

protected:
   /// Takes a target (for faces that learn theirs after construction).
   void setTarget(Target *target, bool ownsTarget)
   {
      mTarget = target;
      mOwnsTarget = ownsTarget;
   }

private:
   Wexor::SafePtr<Target> mTarget;
   bool mOwnsTarget;
};

}  // namespace Orv
