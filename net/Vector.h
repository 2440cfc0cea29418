// The library's growable array: {element pointer, count, capacity}, used beside the standard
// containers. Elements are constructed and destroyed properly; growth doubles the capacity.
#pragma once

#include "net/Types.h"

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <utility>

namespace Wexor {

// Owns raw malloc storage in which just the first mCount slots hold constructed elements; the
// slots from there up to mCapacity are uninitialised memory. So a new slot is filled by placement
// new, a live one by assignment, and a dropped one has its destructor run. A change of capacity
// moves the elements, which invalidates pointers, references and iterators into the vector.
template <class T>
class Vector {
public:
   typedef T value_type;
   typedef T *iterator;
   typedef const T *const_iterator;

   Vector() = default;
   // Sets aside room without creating elements: Vector<U32>(8) is empty with capacity 8, while
   // Vector<U32>{8} picks the list constructor and holds one element of value 8.
   explicit Vector(U32 initialCapacity) { reserve(initialCapacity); }
   Vector(std::initializer_list<T> values)
   {
      reserve(U32(values.size()));
      for(const T &value : values)
         push_back(value);
   }
   Vector(const Vector &other)
   {
      reserve(other.mCount);
      for(U32 i = 0; i < other.mCount; i++)
         push_back(other.mArray[i]);
   }
   Vector(Vector &&other) noexcept : mArray(other.mArray), mCount(other.mCount), mCapacity(other.mCapacity)
   {
      other.mArray = nullptr;
      other.mCount = 0;
      other.mCapacity = 0;
   }
   ~Vector()
   {
      clear();
      std::free(mArray);
   }
   Vector &operator=(const Vector &other)
   {
      // Self-assignment has to stop here, since clear would destroy the very elements about to be
      // copied.
      if(this != &other) {
         clear();
         reserve(other.mCount);
         for(U32 i = 0; i < other.mCount; i++)
            push_back(other.mArray[i]);
      }
      return *this;
   }
   Vector &operator=(Vector &&other) noexcept
   {
      if(this != &other) {
         clear();
         std::free(mArray);
         mArray = other.mArray;
         mCount = other.mCount;
         mCapacity = other.mCapacity;
         other.mArray = nullptr;
         other.mCount = 0;
         other.mCapacity = 0;
      }
      return *this;
   }

   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   U32 capacity() const { return mCapacity; }

   T &operator[](U32 index) { return mArray[index]; }
   const T &operator[](U32 index) const { return mArray[index]; }
   T &front() { return mArray[0]; }
   const T &front() const { return mArray[0]; }
   // Needs a non-empty vector: at a count of 0 the unsigned index would wrap to 0xFFFFFFFF.
   T &back() { return mArray[mCount - 1]; }
   const T &back() const { return mArray[mCount - 1]; }
   T *address() { return mArray; }
   const T *address() const { return mArray; }

   iterator begin() { return mArray; }
   iterator end() { return mArray + mCount; }
   const_iterator begin() const { return mArray; }
   const_iterator end() const { return mArray + mCount; }

   void reserve(U32 newCapacity)
   {
      if(newCapacity <= mCapacity)
         return;
      T *grown = static_cast<T *>(std::malloc(sizeof(T) * std::size_t(newCapacity)));
      if(!grown)
         throw std::bad_alloc();
      // Each element is move-constructed into the new block and its old slot destroyed at once, so
      // the old block holds no live objects when it is freed.
      for(U32 i = 0; i < mCount; i++) {
         new(grown + i) T(std::move(mArray[i]));
         mArray[i].~T();
      }
      std::free(mArray);
      mArray = grown;
      mCapacity = newCapacity;
   }

   void push_back(const T &value)
   {
      if(mCount == mCapacity) {
         T copy(value);  // the value may live in this vector
         grow();
         new(mArray + mCount) T(std::move(copy));
      } else
         new(mArray + mCount) T(value);
      mCount++;
   }
   void push_back(T &&value)
   {
      if(mCount == mCapacity) {
         // Taken out before grow, because value may refer to an element in the block that grow
         // frees.
         T moved(std::move(value));
         grow();
         new(mArray + mCount) T(std::move(moved));
      } else
         new(mArray + mCount) T(std::move(value));
      mCount++;
   }
   void push_front(const T &value) { insert(0, value); }
   void pop_back()
   {
      if(mCount) {
         mCount--;
         mArray[mCount].~T();
      }
   }

   /// Inserts before index (index = size appends).
   void insert(U32 index, const T &value)
   {
      if(index > mCount)
         index = mCount;
      T copy(value);  // the value may live in this vector
      if(index == mCount) {
         push_back(std::move(copy));
         return;
      }
      if(mCount == mCapacity)
         grow();
      // The slot past the end is raw memory, so the last element is constructed there; the others
      // shift by assignment. Inserting X at 1 into A B C D puts D in slot 4, then C in 3 and B in
      // 2, and X replaces the moved-from B in slot 1.
      new(mArray + mCount) T(std::move(mArray[mCount - 1]));
      for(U32 i = mCount - 1; i > index; i--)
         mArray[i] = std::move(mArray[i - 1]);
      mArray[index] = std::move(copy);
      mCount++;
   }
   /// Removes the element at index, keeping the order.
   void erase(U32 index)
   {
      if(index >= mCount)
         return;
      // Erasing index 1 of A B C D leaves A C D and a moved-from last slot, which pop_back
      // destroys.
      for(U32 i = index; i + 1 < mCount; i++)
         mArray[i] = std::move(mArray[i + 1]);
      pop_back();
   }
   /// Removes the element at index by moving the last element into its place.
   void erase_fast(U32 index)
   {
      if(index >= mCount)
         return;
      if(index != mCount - 1)
         mArray[index] = std::move(mArray[mCount - 1]);
      pop_back();
   }

   /// New elements are value-initialised.
   void resize(U32 newCount)
   {
      if(newCount < mCount) {
         while(mCount > newCount)
            pop_back();
         return;
      }
      reserve(newCount);
      while(mCount < newCount)
         new(mArray + mCount++) T();
   }

   void clear()
   {
      // Destroys from the back and keeps the block, so refilling up to the old capacity allocates
      // nothing.
      while(mCount)
         pop_back();
   }

   /// Index of the first element equal to value, or -1.
   S32 getIndex(const T &value) const
   {
      for(U32 i = 0; i < mCount; i++)
         if(mArray[i] == value)
            return S32(i);
      return -1;
   }
   bool contains(const T &value) const { return getIndex(value) >= 0; }

private:
   // From an empty vector the capacities run 4, 8, 16 and so on; after reserve(5) the next step is
   // 10.
   void grow() { reserve(mCapacity ? mCapacity * 2 : 4); }

   T *mArray = nullptr;
   U32 mCount = 0;
   U32 mCapacity = 0;
};

}  // namespace Wexor
