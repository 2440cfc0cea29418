// One printf-style log call with a type mask, delivered to every log consumer whose own mask
// shares a bit with it. A message whose bits no consumer takes builds no text: logMessage checks
// the union of the consumers' masks first, and the WEXOR_LOG macro checks it before its arguments
// are even evaluated (for messages on hot paths, such as one a datagram).
#pragma once

#include "net/Types.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace Wexor {

/// Kinds of log message; one 32-bit mask. The game adds its own bits above these.
enum LogType : U32 {
   LogFatalError = 0x1,
   LogError = 0x2,
   LogConnectionProtocol = 0x40,
   LogNetConnection = 0x80,
   LogEventConnection = 0x100,
   LogGhostConnection = 0x200,
   LogNetInterface = 0x400,
   LogPlatform = 0x800,
   LogNetBase = 0x1000,
   LogUDP = 0x2000,

   // The game's bits, in the same mask.
   LogWarning = 0x4,
   LogConnection = 0x8,
   LogLevelLoaded = 0x4000,
   LogLuaObjectLifecycle = 0x8000,
   LuaLevelGenerator = 0x10000,
   LuaBotMessage = 0x20000,
   ServerFilter = 0x40000,
   StatisticsFilter = 0x80000,
   LogConfigurationError = 0x200000,
   LogLevelError = 0x400000,
   LuaScriptError = 0x800000,
};

/// A receiver of finished log lines. Every consumer is linked into one process-wide list, at the
/// head on construction, and unlinked on destruction.
class LogConsumer {
public:
   LogConsumer();
   virtual ~LogConsumer();
   LogConsumer(const LogConsumer &) = delete;
   LogConsumer &operator=(const LogConsumer &) = delete;

   /// Receives one finished line (the base does nothing).
   virtual void output(const char *text);

   /// Ends the text with a newline unless it ends in a backslash, which is dropped so that the
   /// next message continues the line; then calls output.
   void logLine(const char *text);

   void setTypeMask(U32 mask);
   void setTypeEnabled(U32 bits, bool enabled);
   U32 getTypeMask() const { return mTypeMask; }

   LogConsumer *getNext() const { return mNext; }
   static LogConsumer *getHead();

private:
   U32 mTypeMask = 0xFFFFFFFFu;
   LogConsumer *mNext = nullptr;
   LogConsumer *mPrev = nullptr;
};

/// Writes each line to a file and flushes it. A line that cannot be written is reported once on
/// standard error (until a later line succeeds again).
class FileLogConsumer : public LogConsumer {
public:
   FileLogConsumer() = default;
   ~FileLogConsumer() override;
   void output(const char *text) override;
   /// Closes a file already open, then opens fileName with the C mode ("w" or "a"). A file
   /// opened with "w" is created afresh under a temporary name and renamed over the old one. A
   /// link, pipe or folder at the name is refused (a character device such as /dev/null is
   /// written as it stands); *error then names the file and why.
   bool open(const char *fileName, const char *mode, std::string *error = nullptr);
   void close();
   bool isOpen() const { return mFile != nullptr; }

private:
   FILE *mFile = nullptr;
   bool mWriteFailed = false;
};

/// Prints each line to standard output.
class StdoutLogConsumer : public LogConsumer {
public:
   void output(const char *text) override;
};

namespace LogDetail {
/// The union of every consumer's mask (kept up to date as consumers come, go or change masks).
extern std::atomic<U32> gEnabledTypes;
}  // namespace LogDetail

/// True when some consumer takes a message with any of these bits.
inline bool isLogTypeEnabled(U32 mask)
{
   return (LogDetail::gEnabledTypes.load(std::memory_order_relaxed) & mask) != 0;
}

/// Logs only when some consumer takes the bits: the format's arguments are not evaluated
/// otherwise.
#define WEXOR_LOG(mask, ...)                                      \
   do {                                                           \
      if(::Wexor::isLogTypeEnabled(mask))                         \
         ::Wexor::logMessage((mask), __VA_ARGS__);                \
   } while(0)

/// Formats the whole message (a long one is never cut) and delivers it to every consumer whose
/// mask shares a bit.
void logMessage(U32 mask, const char *format, ...) __attribute__((format(printf, 2, 3)));
/// The same with every bit set.
void logMessageAll(const char *format, ...) __attribute__((format(printf, 1, 2)));
/// Formats and delivers to one consumer, whatever its mask.
void logTo(LogConsumer *consumer, const char *format, ...) __attribute__((format(printf, 2, 3)));

/// Local time as "%Y-%m-%d %a %H:%M:%S".
std::string getDateTimeString();
/// Local time as "%H:%M".
std::string getTimeString();

}  // namespace Wexor
