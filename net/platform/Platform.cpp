/*
 * Wraps the system's clocks, sleep, random source and formatting calls in the program's own number
 * types. The high-precision timer rests on one shared calibration record, filled on first access
 * and again by a static object at start-up. Reading the counter and converting a difference both
 * consult that record, so they agree on the unit.
 */
#include "net/platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <strings.h>
#include <sys/random.h>
#include <unistd.h>

namespace Wexor {

namespace {

// Asks the system for the counter's frequency.
HighPrecisionTimerCalibration measureCalibration()
{
   HighPrecisionTimerCalibration c;
   timespec res{};
   // Only the success of the call matters; the resolution it reports is not used. One tick is 1000
   // / 10^9 = 0.000001 ms, so a delta of 2,500,000 ticks converts to 2.5 ms.
   if(clock_getres(CLOCK_MONOTONIC, &res) == 0) {
      // The counter counts nanoseconds: a frequency of 10^9 ticks a second.
      c.counterAvailable = true;
      c.millisecondsPerTick = 1000.0 / 1e9;
   } else {
      c.counterAvailable = false;
      c.millisecondsPerTick = 1.0;
   }
   return c;
}

struct Calibrator {
   Calibrator() { calibrateHighPrecisionTimer(); }
};

}  // namespace

// Calibrated on first use as well, so that code running in another file's static initialiser
// never sees an uncalibrated timer.
HighPrecisionTimerCalibration &highPrecisionTimerCalibration()
{
   static HighPrecisionTimerCalibration calibration = measureCalibration();
   return calibration;
}

static Calibrator gCalibrator;

void calibrateHighPrecisionTimer()
{
   highPrecisionTimerCalibration() = measureCalibration();
}

S64 getThreadCpuMicroseconds()
{
   timespec ts{};
   clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
   return S64(ts.tv_sec) * 1000000 + S64(ts.tv_nsec) / 1000;
}

U32 getRealMilliseconds()
{
   timespec ts{};
   clock_gettime(CLOCK_MONOTONIC, &ts);
   // The sum is made in 64 bits and cut to 32 only afterwards, so the result wraps modulo 2^32 and
   // unsigned differences stay right across the wrap.
   U64 ms = U64(ts.tv_sec) * 1000u + U64(ts.tv_nsec) / 1000000u;
   return U32(ms);
}

S64 getHighPrecisionTimerValue()
{
   timespec ts{};
   clock_gettime(CLOCK_MONOTONIC, &ts);
   if(highPrecisionTimerCalibration().counterAvailable)
      return S64(ts.tv_sec) * 1000000000LL + S64(ts.tv_nsec);
   return S64(getRealMilliseconds());
}

F64 getHighPrecisionMilliseconds(S64 delta)
{
   const HighPrecisionTimerCalibration &c = highPrecisionTimerCalibration();
   if(c.counterAvailable)
      return F64(delta) * c.millisecondsPerTick;
   return F64(delta);
}

void sleepMilliseconds(U32 ms)
{
   timespec ts{};
   ts.tv_sec = ms / 1000;
   ts.tv_nsec = long(ms % 1000) * 1000000L;
   // nanosleep writes the time still left back into ts, so a signal splits the sleep instead of
   // restarting it in full.
   while(nanosleep(&ts, &ts) == -1 && errno == EINTR) {
   }
}

bool readSystemRandom(U8 *buffer, std::size_t size)
{
   std::size_t done = 0;
   while(done < size) {
      // getrandom may deliver fewer bytes than asked, so each pass requests only the remainder.
      ssize_t n = getrandom(buffer + done, size - done, 0);
      if(n < 0 && errno == EINTR)
         continue;
      if(n <= 0)
         return false;
      done += std::size_t(n);
   }
   return true;
}

std::string formatLocalTime(const char *format)
{
   char buffer[40];
   std::time_t now = std::time(nullptr);
   std::tm local{};
   localtime_r(&now, &local);
   // A result of 0 leaves the buffer's contents undefined, hence the explicit terminator.
   if(std::strftime(buffer, sizeof(buffer), format, &local) == 0)
      buffer[0] = '\0';
   return buffer;
}

int compareIgnoringCase(const char *a, const char *b)
{
   return strcasecmp(a, b);
}

int compareIgnoringCase(const char *a, const char *b, std::size_t count)
{
   return strncasecmp(a, b, count);
}

U32 getProcessId()
{
   return U32(getpid());
}

int formatToBufferV(char *buffer, std::size_t size, const char *format, va_list args)
{
   if(size == 0)
      return 0;
   int n = vsnprintf(buffer, size, format, args);
   buffer[size - 1] = '\0';
   // The count is the length of the full text, not of what was stored: 12 characters formatted
   // into a buffer of 8 return 12 and leave 7.
   return n;
}

int formatToBuffer(char *buffer, std::size_t size, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   int n = formatToBufferV(buffer, size, format, args);
   va_end(args);
   return n;
}

}  // namespace Wexor
