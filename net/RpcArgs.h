// Remote-call arguments: the types that fix a value's range and width on the wire (RangedU32,
// Int, SignedInt, SignedFloat), the wire form of every argument type, and the functor that
// stores a call's arguments, writes and reads them, and makes the call.
//
// A type of the game brings its own form by declaring, in its own namespace,
//    void writeRpcArg(Wexor::BitStream *stream, const T &value);
//    void readRpcArg(Wexor::BitStream *stream, T &value);
#pragma once

#include "net/Address.h"
#include "net/BitStream.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"
#include "net/Vector.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Wexor {

/// An unsigned value in [Min, Max], sent in ceil(log2(Max - Min + 1)) bits.
template <U32 Min, U32 Max>
struct RangedU32 {
   static_assert(Min <= Max, "empty range");
   U32 value = Min;
   RangedU32() = default;
   RangedU32(U32 v) : value(v) {}
   operator U32() const { return value; }
};

/// A value of type T that travels in BitCount bits; Int, SignedInt and SignedFloat name its forms.
template <class T, U32 BitCount>
struct BitSizedValue {
   static_assert(BitCount >= 1 && BitCount <= 32, "1 to 32 bits");
   T value = 0;
   BitSizedValue() = default;
   BitSizedValue(T v) : value(v) {}
   operator T() const { return value; }
};

/// An unsigned value in BitCount bits.
template <U32 BitCount>
struct Int : BitSizedValue<U32, BitCount> {
   using BitSizedValue<U32, BitCount>::BitSizedValue;
};

/// A two's complement value in BitCount bits.
template <U32 BitCount>
struct SignedInt : BitSizedValue<S32, BitCount> {
   using BitSizedValue<S32, BitCount>::BitSizedValue;
};

/// A float in [-1, 1] in BitCount bits.
template <U32 BitCount>
struct SignedFloat : BitSizedValue<F32, BitCount> {
   using BitSizedValue<F32, BitCount>::BitSizedValue;
};

// ---- wire forms ---------------------------------------------------------------------------------

inline void writeRpcArg(BitStream *s, bool v) { s->writeFlag(v); }
inline void readRpcArg(BitStream *s, bool &v) { v = s->readFlag(); }
inline void writeRpcArg(BitStream *s, U8 v) { s->writeInt(v, 8); }
inline void readRpcArg(BitStream *s, U8 &v) { v = U8(s->readInt(8)); }
inline void writeRpcArg(BitStream *s, S8 v) { s->writeInt(U8(v), 8); }
inline void readRpcArg(BitStream *s, S8 &v) { v = S8(U8(s->readInt(8))); }
inline void writeRpcArg(BitStream *s, U16 v) { s->writeInt(v, 16); }
inline void readRpcArg(BitStream *s, U16 &v) { v = U16(s->readInt(16)); }
inline void writeRpcArg(BitStream *s, S16 v) { s->writeInt(U16(v), 16); }
inline void readRpcArg(BitStream *s, S16 &v) { v = S16(U16(s->readInt(16))); }
inline void writeRpcArg(BitStream *s, U32 v) { s->writeInt(v, 32); }
inline void readRpcArg(BitStream *s, U32 &v) { v = s->readInt(32); }
inline void writeRpcArg(BitStream *s, S32 v) { s->writeInt(U32(v), 32); }
inline void readRpcArg(BitStream *s, S32 &v) { v = S32(s->readInt(32)); }
inline void writeRpcArg(BitStream *s, F32 v) { s->write(v); }
inline void readRpcArg(BitStream *s, F32 &v) { s->read(&v); }

// Out-of-range values are clamped on both sides, so a receiver never sees a value above Max
// (a value's bits could otherwise name more than the range holds).
template <U32 Min, U32 Max>
void writeRpcArg(BitStream *s, const RangedU32<Min, Max> &v)
{
   U32 value = v.value < Min ? Min : (v.value > Max ? Max : v.value);
   s->writeRangedU32(value, Min, Max);
}
template <U32 Min, U32 Max>
void readRpcArg(BitStream *s, RangedU32<Min, Max> &v)
{
   U32 value = s->readRangedU32(Min, Max);
   v.value = value > Max ? Max : value;
}

template <U32 B>
void writeRpcArg(BitStream *s, const Int<B> &v) { s->writeInt(v.value, B); }
template <U32 B>
void readRpcArg(BitStream *s, Int<B> &v) { v.value = s->readInt(B); }
template <U32 B>
void writeRpcArg(BitStream *s, const SignedInt<B> &v) { s->writeSignedInt(v.value, B); }
template <U32 B>
void readRpcArg(BitStream *s, SignedInt<B> &v) { v.value = s->readSignedInt(B); }
template <U32 B>
void writeRpcArg(BitStream *s, const SignedFloat<B> &v) { s->writeSignedUnitFloat(v.value, B); }
template <U32 B>
void readRpcArg(BitStream *s, SignedFloat<B> &v) { v.value = s->readSignedUnitFloat(B); }

inline void writeRpcArg(BitStream *s, const StringTableEntry &v) { s->writeStringTableEntry(v); }
inline void readRpcArg(BitStream *s, StringTableEntry &v) { v = s->readStringTableEntry(); }

/// Reads a string into any text type that takes a C string.
template <class Text>
void readRpcText(BitStream *s, Text &v)
{
   char text[BitStream::StringBufferSize];
   s->readString(text);
   v = text;
}
inline void writeRpcArg(BitStream *s, const StringPtr &v) { s->writeString(v.getString()); }
inline void readRpcArg(BitStream *s, StringPtr &v) { readRpcText(s, v); }
inline void writeRpcArg(BitStream *s, const std::string &v) { s->writeString(v.c_str()); }
inline void readRpcArg(BitStream *s, std::string &v) { readRpcText(s, v); }

/// Length in 10 bits and the bytes; a null buffer travels as an empty one. A buffer above 1023
/// bytes cannot be sent this way (larger data goes as an event in parts): it is sent empty and
/// the sender logs an error.
void writeRpcArg(BitStream *s, const RefPtr<ByteBuffer> &v);
void readRpcArg(BitStream *s, RefPtr<ByteBuffer> &v);

inline void writeRpcArg(BitStream *s, const IPAddress &v)
{
   s->writeInt(v.netNum, 32);
   s->writeInt(v.port, 16);
}
inline void readRpcArg(BitStream *s, IPAddress &v)
{
   v.netNum = s->readInt(32);
   v.port = U16(s->readInt(16));
}

/// The list form: the count in 8 bits, or 255 and then (count - 255) in 16 bits.
enum { RpcVectorMaxCount = 255 + 65535 };
void writeRpcVectorCount(BitStream *s, U32 count);
U32 readRpcVectorCount(BitStream *s);
/// Logs that a list was cut to the largest count the list form carries.
void logRpcVectorTooLong(U32 count);

// Elements are appended one by one as they arrive: a count from the wire never reserves memory,
// and reading stops at the first stream error. Lists of lists take the list forms declared here.
template <class T>
void writeRpcArg(BitStream *s, const Vector<T> &v);
template <class T>
void readRpcArg(BitStream *s, Vector<T> &v);
template <class T>
void writeRpcArg(BitStream *s, const std::vector<T> &v);
template <class T>
void readRpcArg(BitStream *s, std::vector<T> &v);

template <class T, class List>
void writeRpcList(BitStream *s, const List &v)
{
   U32 count = U32(v.size());
   if(v.size() > RpcVectorMaxCount) {
      logRpcVectorTooLong(U32(v.size()));
      count = RpcVectorMaxCount;
   }
   writeRpcVectorCount(s, count);
   for(U32 i = 0; i < count; i++) {
      const T &element = v[i];  // a std::vector<bool> element becomes a bool here
      writeRpcArg(s, element);
   }
}
template <class T, class List>
void readRpcList(BitStream *s, List &v)
{
   v.clear();
   U32 count = readRpcVectorCount(s);
   for(U32 i = 0; i < count && s->isValid(); i++) {
      T element{};
      readRpcArg(s, element);
      if(!s->isValid())
         break;
      v.push_back(element);
   }
}
template <class T>
void writeRpcArg(BitStream *s, const Vector<T> &v) { writeRpcList<T>(s, v); }
template <class T>
void readRpcArg(BitStream *s, Vector<T> &v) { readRpcList<T>(s, v); }
template <class T>
void writeRpcArg(BitStream *s, const std::vector<T> &v) { writeRpcList<T>(s, v); }
template <class T>
void readRpcArg(BitStream *s, std::vector<T> &v) { readRpcList<T>(s, v); }

// ---- the stored call ----------------------------------------------------------------------------

/// A call's argument values: writes and reads them, and makes the call on an object.
class Functor {
public:
   virtual ~Functor() = default;
   virtual void readArgs(BitStream *stream) = 0;
   virtual void writeArgs(BitStream *stream) = 0;
   /// Makes the call when the object is of the declaring class.
   virtual void callOn(Object *object) = 0;
};

template <class Signature>
class FunctorDecl;

/// The functor of one member operation: one stored value per argument.
template <class C, class... A>
class FunctorDecl<void (C::*)(A...)> : public Functor {
public:
   typedef void (C::*Method)(A...);
   typedef std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...> Args;

   explicit FunctorDecl(Method method) : mMethod(method) {}

   template <class... V>
   void set(V &&...values)
   {
      mArgs = Args(std::forward<V>(values)...);
   }
   void set() {}

   void readArgs(BitStream *stream) override
   {
      std::apply([&](auto &...a) { (readRpcArg(stream, a), ...); }, mArgs);
   }
   void writeArgs(BitStream *stream) override
   {
      std::apply([&](auto &...a) { (writeRpcArg(stream, a), ...); }, mArgs);
   }
   void callOn(Object *object) override
   {
      C *target = dynamic_cast<C *>(object);
      if(!target)
         return;
      std::apply([&](auto &...a) { (target->*mMethod)(a...); }, mArgs);
   }

   const Args &getArgs() const { return mArgs; }

private:
   Method mMethod;
   Args mArgs;
};

}  // namespace Wexor

/// In a class body: the sender `name`, the virtual event builder `name_makeEvent` and the virtual
/// receiving body `name_receive`, all with the argument list given in parentheses:
///    WEXOR_DECLARE_RPC(s2cSetIsAdmin, (bool granted));
#define WEXOR_DECLARE_RPC(name, args)                  \
   void name args;                                     \
   virtual ::Wexor::NetEvent *name##_makeEvent args;   \
   virtual void name##_receive args
