// The ownership vocabulary of the library and the game: an intrusive reference count with strong
// pointers (RefPtr), and weak pointers (SafePtr) that clear themselves when their target dies.
//
// Counts and weak-pointer lists are plain, not atomic: counted objects are created, shared and
// released on the main thread. A worker thread receives copies, never shared counted objects.
#pragma once

#include "net/Types.h"

#include <cstddef>

namespace Wexor {

/// The reference count. An object whose count falls to 0 is destroyed through deleteSelf.
class RefPtrData {
public:
   RefPtrData() = default;
   /// A copy is a new object: it starts with a fresh count.
   RefPtrData(const RefPtrData &) {}
   RefPtrData &operator=(const RefPtrData &) { return *this; }
   virtual ~RefPtrData() = default;

   /// Deletes the object; called when the count falls to 0.
   virtual void deleteSelf() { delete this; }

   void incRef() { mRefCount++; }
   /// One reference less; at 0 the object is destroyed.
   void decRef()
   {
      if(--mRefCount == 0)
         deleteSelf();
   }
   /// One reference less, never destroying the object: see RefPtr::release.
   void decRefKeepingObject() { --mRefCount; }
   S32 getRefCount() const { return mRefCount; }

private:
   S32 mRefCount = 0;
};

class SafePtrData;

/// The untyped part of a weak pointer: its target and its links in the target's list.
class SafePtrBase {
public:
   SafePtrBase() = default;
   ~SafePtrBase() { unlink(); }
   SafePtrBase(const SafePtrBase &) = delete;
   SafePtrBase &operator=(const SafePtrBase &) = delete;

protected:
   /// Unlinks from the old target's list, stores the new target (may be null) and links at the
   /// head of the new target's list.
   inline void setTarget(SafePtrData *target);
   SafePtrData *getTarget() const { return mTarget; }

private:
   friend class SafePtrData;
   inline void unlink();

   SafePtrData *mTarget = nullptr;
   SafePtrBase *mPrev = nullptr;
   SafePtrBase *mNext = nullptr;
};

/// The head of the list of weak pointers that point here. Destroying it clears every one of them.
class SafePtrData {
public:
   SafePtrData() = default;
   /// A copy is a new object: no weak pointer points at it yet.
   SafePtrData(const SafePtrData &) {}
   SafePtrData &operator=(const SafePtrData &) { return *this; }
   ~SafePtrData() { clearSafePointers(); }

   /// Clears the target and both links of every weak pointer to this object.
   void clearSafePointers()
   {
      SafePtrBase *walk = mFirstSafePtr;
      while(walk) {
         SafePtrBase *next = walk->mNext;
         walk->mTarget = nullptr;
         walk->mPrev = nullptr;
         walk->mNext = nullptr;
         walk = next;
      }
      mFirstSafePtr = nullptr;
   }

private:
   friend class SafePtrBase;
   SafePtrBase *mFirstSafePtr = nullptr;
};

inline void SafePtrBase::unlink()
{
   if(!mTarget)
      return;
   if(mPrev)
      mPrev->mNext = mNext;
   else
      mTarget->mFirstSafePtr = mNext;
   if(mNext)
      mNext->mPrev = mPrev;
   mTarget = nullptr;
   mPrev = nullptr;
   mNext = nullptr;
}

inline void SafePtrBase::setTarget(SafePtrData *target)
{
   if(target == mTarget)
      return;
   unlink();
   mTarget = target;
   if(target) {
      mNext = target->mFirstSafePtr;
      if(mNext)
         mNext->mPrev = this;
      target->mFirstSafePtr = this;
   }
}

/// The base of every polymorphic library and game object that is counted or weakly referenced.
class Object : public RefPtrData, public SafePtrData {
public:
   Object() = default;
   Object(const Object &other) = default;
   Object &operator=(const Object &other) = default;
   ~Object() override = default;
   void deleteSelf() override { delete this; }
};

/// A strong pointer: holds one reference to its target (which may be null).
template <class T>
class RefPtr {
public:
   RefPtr() = default;
   RefPtr(T *object) { set(object); }
   RefPtr(const RefPtr &other) { set(other.mObject); }
   template <class U>
   RefPtr(const RefPtr<U> &other) { set(other.getPointer()); }
   RefPtr(RefPtr &&other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
   ~RefPtr() { set(nullptr); }

   RefPtr &operator=(T *object)
   {
      set(object);
      return *this;
   }
   RefPtr &operator=(const RefPtr &other)
   {
      set(other.mObject);
      return *this;
   }
   template <class U>
   RefPtr &operator=(const RefPtr<U> &other)
   {
      set(other.getPointer());
      return *this;
   }
   RefPtr &operator=(RefPtr &&other) noexcept
   {
      if(this != &other) {
         T *old = mObject;
         mObject = other.mObject;
         other.mObject = nullptr;
         if(old)
            old->decRef();
      }
      return *this;
   }

   /// Adds a reference to the new target first, then drops the old one (so assigning the target
   /// already held keeps it alive).
   void set(T *object)
   {
      if(object)
         object->incRef();
      T *old = mObject;
      mObject = object;
      if(old)
         old->decRef();
   }

   /// Gives up the reference without destroying the target, even when it was the last one, and
   /// returns it: for handing a counted object back to an owner that frees it by other means (a
   /// game frees its objects through GameObject::destroySelf, which waits for the last
   /// reference).
   T *release()
   {
      T *object = mObject;
      mObject = nullptr;
      if(object)
         object->decRefKeepingObject();
      return object;
   }

   T *getPointer() const { return mObject; }
   T *operator->() const { return mObject; }
   T &operator*() const { return *mObject; }
   operator T *() const { return mObject; }
   bool isNull() const { return mObject == nullptr; }
   bool isValid() const { return mObject != nullptr; }

private:
   T *mObject = nullptr;
};

/// A weak pointer: reads null once its target has been destroyed.
template <class T>
class SafePtr : public SafePtrBase {
public:
   SafePtr() = default;
   SafePtr(T *object) { set(object); }
   SafePtr(const SafePtr &other) : SafePtrBase() { set(other.getPointer()); }
   SafePtr &operator=(T *object)
   {
      set(object);
      return *this;
   }
   SafePtr &operator=(const SafePtr &other)
   {
      set(other.getPointer());
      return *this;
   }

   void set(T *object)
   {
      mObject = object;
      setTarget(object);
   }

   // The typed pointer is kept beside the link so that classes with virtual bases work too; it
   // counts only while the target is alive.
   T *getPointer() const { return getTarget() ? mObject : nullptr; }
   T *operator->() const { return getPointer(); }
   T &operator*() const { return *getPointer(); }
   operator T *() const { return getPointer(); }
   bool isNull() const { return getTarget() == nullptr; }
   bool isValid() const { return getTarget() != nullptr; }

private:
   T *mObject = nullptr;
};

}  // namespace Wexor
