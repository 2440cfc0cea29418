// Fixed-width value types of the library.
#pragma once

#include <cstdint>

namespace Wexor {

typedef int8_t S8;
typedef uint8_t U8;
typedef int16_t S16;
typedef uint16_t U16;
typedef int32_t S32;
typedef uint32_t U32;
typedef int64_t S64;
typedef uint64_t U64;
typedef float F32;
typedef double F64;

static const U32 U32_MAX_VALUE = 0xFFFFFFFFu;

}  // namespace Wexor
