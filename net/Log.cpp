/*
 * Formats log messages and hands them to the registered consumers whose type mask matches.
 * Consumers link themselves into one global list when constructed and leave it when destroyed; the
 * union of their masks is kept in an atomic. A message is formatted before the lock is taken, then
 * each consumer's logLine settles the line ending and calls its output. List changes, mask changes
 * and delivery share one mutex.
 */
#include "net/Log.h"

#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

namespace Wexor {

namespace {
LogConsumer *gHead = nullptr;

// Guards the consumer list and keeps lines whole when a worker thread logs.
std::recursive_mutex &logMutex()
{
   // Recursive because deliver holds it while calling output, which may itself log or change a
   // mask on the same thread. As a local static it also exists in time for consumers constructed
   // during static initialization.
   static std::recursive_mutex m;
   return m;
}

const std::size_t LogBufferSize = 8192;

// Called with the list locked.
void recomputeEnabledTypes()
{
   U32 mask = 0;
   for(LogConsumer *c = gHead; c; c = c->getNext())
      mask |= c->getTypeMask();
   // Relaxed order is enough, as deliver checks each consumer's own mask again under the lock.
   LogDetail::gEnabledTypes.store(mask, std::memory_order_relaxed);
}
}  // namespace

std::atomic<U32> LogDetail::gEnabledTypes{0};

LogConsumer::LogConsumer()
{
   std::lock_guard<std::recursive_mutex> lock(logMutex());
   mNext = gHead;
   if(gHead)
      gHead->mPrev = this;
   gHead = this;
   recomputeEnabledTypes();
}

LogConsumer::~LogConsumer()
{
   std::lock_guard<std::recursive_mutex> lock(logMutex());
   if(mPrev)
      mPrev->mNext = mNext;
   else if(gHead == this)
      gHead = mNext;
   if(mNext)
      mNext->mPrev = mPrev;
   mNext = mPrev = nullptr;
   recomputeEnabledTypes();
}

LogConsumer *LogConsumer::getHead()
{
   return gHead;
}

void LogConsumer::output(const char *)
{
}

void LogConsumer::setTypeMask(U32 mask)
{
   std::lock_guard<std::recursive_mutex> lock(logMutex());
   mTypeMask = mask;
   recomputeEnabledTypes();
}

void LogConsumer::setTypeEnabled(U32 bits, bool enabled)
{
   setTypeMask(enabled ? (mTypeMask | bits) : (mTypeMask & ~bits));
}

void LogConsumer::logLine(const char *text)
{
   std::size_t len = std::strlen(text);
   std::string line(text, len);
   // A trailing backslash keeps the line open for the next message: "ab\" goes out as "ab" without
   // a newline, while an empty text gives a bare newline.
   if(len > 0 && text[len - 1] == '\\')
      line.pop_back();
   else
      line.push_back('\n');
   output(line.c_str());
}

FileLogConsumer::~FileLogConsumer()
{
   close();
}

bool FileLogConsumer::open(const char *fileName, const char *mode, std::string *error)
{
   // The old file is closed first, so a failed open leaves the consumer with no file and output
   // does nothing.
   close();
   mWriteFailed = false;
   bool append = mode && mode[0] == 'a';
   mFile = fileName ? openFileForWriting(fileName, append, true, 0644, error) : nullptr;
   return mFile != nullptr;
}

void FileLogConsumer::close()
{
   if(mFile) {
      std::fclose(mFile);
      mFile = nullptr;
   }
}

void FileLogConsumer::output(const char *text)
{
   if(!mFile)
      return;
   std::size_t len = std::strlen(text);
   bool ok = std::fwrite(text, 1, len, mFile) == len;
   // Flushing each message hands it to the system at once, so it survives a later crash of the
   // program. The flush is tried even after a short write.
   ok = std::fflush(mFile) == 0 && ok;
   // Reports only the first of a run of failures; one successful write arms the report again.
   if(!ok && !mWriteFailed)
      std::fprintf(stderr, "Could not write to a log file: %s", text);
   if(!ok)
      std::clearerr(mFile);
   mWriteFailed = !ok;
}

void StdoutLogConsumer::output(const char *text)
{
   std::printf("%s", text);
   std::fflush(stdout);
}

static void deliver(U32 mask, const char *text)
{
   std::lock_guard<std::recursive_mutex> lock(logMutex());
   for(LogConsumer *c = gHead; c; c = c->getNext())
      if(c->getTypeMask() & mask)
         c->logLine(text);
}

// Formats the whole message: a line longer than the usual buffer is never cut.
static std::string formatMessage(const char *format, va_list args)
{
   char buffer[LogBufferSize];
   // The first pass uses up a copy, because args is still needed when the text does not fit. A
   // length of 8191 fits beside the terminator; 8192 takes the second pass, with 8193 bytes of
   // room.
   va_list copy;
   va_copy(copy, args);
   int n = formatToBufferV(buffer, sizeof(buffer), format, copy);
   va_end(copy);
   if(n < 0)
      return std::string("(a log message could not be formatted: ") + format + ")";
   if(std::size_t(n) < sizeof(buffer))
      return std::string(buffer, std::size_t(n));
   std::string whole(std::size_t(n) + 1, '\0');
   formatToBufferV(whole.data(), whole.size(), format, args);
   whole.resize(std::size_t(n));
   return whole;
}

void logMessage(U32 mask, const char *format, ...)
{
   if(!isLogTypeEnabled(mask))
      return;
   va_list args;
   va_start(args, format);
   std::string text = formatMessage(format, args);
   va_end(args);
   deliver(mask, text.c_str());
}

void logMessageAll(const char *format, ...)
{
   // Tested before formatting, so a message nobody listens to costs little. With all bits set,
   // each consumer whose mask is not 0 gets it.
   if(!isLogTypeEnabled(0xFFFFFFFFu))
      return;
   va_list args;
   va_start(args, format);
   std::string text = formatMessage(format, args);
   va_end(args);
   deliver(0xFFFFFFFFu, text.c_str());
}

// Goes to one consumer whatever its type mask, under the same lock as deliver so that lines stay
// whole.
void logTo(LogConsumer *consumer, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatMessage(format, args);
   va_end(args);
   if(!consumer)
      return;
   std::lock_guard<std::recursive_mutex> lock(logMutex());
   consumer->logLine(text.c_str());
}

std::string getDateTimeString()
{
   return formatLocalTime("%Y-%m-%d %a %H:%M:%S");
}

std::string getTimeString()
{
   return formatLocalTime("%H:%M");
}

}  // namespace Wexor
