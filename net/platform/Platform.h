// The library's thin layer over the operating system's clocks, sleep, random source, process
// identity and bounded formatting.
#pragma once

#include "net/Types.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Wexor {

/// The system's millisecond clock; wraps after 2^32 ms, so callers compare differences.
U32 getRealMilliseconds();

/// The high-resolution counter (nanoseconds of the monotonic clock here), or the millisecond
/// tick count when there is no high-resolution counter.
S64 getHighPrecisionTimerValue();

/// Converts a difference of two timer values to milliseconds.
F64 getHighPrecisionMilliseconds(S64 delta);

/// Asks the system for the counter's frequency; runs once at static initialisation.
void calibrateHighPrecisionTimer();

/// Test access to the calibration record: milliseconds per tick and whether the counter exists.
struct HighPrecisionTimerCalibration {
   F64 millisecondsPerTick = 0;
   bool counterAvailable = false;
};
HighPrecisionTimerCalibration &highPrecisionTimerCalibration();

/// The processor time the calling thread has used, in microseconds: its own work, without the
/// time other threads and processes ran while it waited. A system call (about a microsecond).
S64 getThreadCpuMicroseconds();

/// Suspends the calling thread.
void sleepMilliseconds(U32 ms);

/// Fills the buffer from the operating system's random source; false when it cannot (the
/// buffer's contents are then undefined).
bool readSystemRandom(U8 *buffer, std::size_t size);

/// The id of this process.
U32 getProcessId();

/// The local time formatted by strftime's format; "" when it does not fit 40 characters.
std::string formatLocalTime(const char *format);

/// Compares two texts ignoring the case of ASCII letters, as strcmp does otherwise (the second
/// form looks at no more than count characters).
int compareIgnoringCase(const char *a, const char *b);
int compareIgnoringCase(const char *a, const char *b, std::size_t count);

/// printf-style formatting into a caller buffer of the given size, truncating and always
/// terminating; returns the formatter's count.
int formatToBuffer(char *buffer, std::size_t size, const char *format, ...)
   __attribute__((format(printf, 3, 4)));
int formatToBufferV(char *buffer, std::size_t size, const char *format, va_list args);

}  // namespace Wexor
