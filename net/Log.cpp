#include "net/Log.h"

#include "net/platform/Platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Wexor {

namespace {
LogConsumer *gHead = nullptr;

// Guards the consumer list and keeps lines whole when a worker thread logs.
std::recursive_mutex &logMutex()
{
   static std::recursive_mutex m;
   return m;
}

const std::size_t LogBufferSize = 8192;
}  // namespace

LogConsumer::LogConsumer()
{
   std::lock_guard<std::recursive_mutex> lock(logMutex());
   mNext = gHead;
   if(gHead)
      gHead->mPrev = this;
   gHead = this;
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
}

LogConsumer *LogConsumer::getHead()
{
   return gHead;
}

void LogConsumer::output(const char *)
{
}

void LogConsumer::setTypeEnabled(U32 bits, bool enabled)
{
   if(enabled)
      mTypeMask |= bits;
   else
      mTypeMask &= ~bits;
}

void LogConsumer::logLine(const char *text)
{
   std::size_t len = std::strlen(text);
   std::string line(text, len);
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

// A file started afresh is created under a new name beside the old one and renamed over it, so
// the old file is replaced whole and a link standing at the name is never written through.
static FILE *openFresh(const char *fileName, const char *mode)
{
   for(int attempt = 0; attempt < 100; attempt++) {
      std::string temp = std::string(fileName) + ".tmp" + std::to_string(long(getpid())) + "_" +
                         std::to_string(attempt);
      int flags = std::strchr(mode, '+') ? O_RDWR : O_WRONLY;
      int fd = ::open(temp.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if(fd < 0) {
         if(errno == EEXIST)
            continue;
         return nullptr;
      }
      FILE *file = fdopen(fd, mode);
      if(!file) {
         ::close(fd);
         unlink(temp.c_str());
         return nullptr;
      }
      if(rename(temp.c_str(), fileName) != 0) {
         int err = errno;
         std::fclose(file);
         unlink(temp.c_str());
         errno = err;
         return nullptr;
      }
      return file;
   }
   return nullptr;
}

// Only a regular file (or none yet) is replaced by renaming: a device or a pipe at the name is
// written as it is, never swapped for a plain file.
static bool replaceableByRename(const char *fileName)
{
   struct stat st {};
   if(lstat(fileName, &st) != 0)
      return errno == ENOENT;
   return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

bool FileLogConsumer::open(const char *fileName, const char *mode)
{
   close();
   mWriteFailed = false;
   bool fresh = mode && mode[0] == 'w' && replaceableByRename(fileName);
   mFile = fresh ? openFresh(fileName, mode) : std::fopen(fileName, mode);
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
   ok = std::fflush(mFile) == 0 && ok;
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
   va_list args;
   va_start(args, format);
   std::string text = formatMessage(format, args);
   va_end(args);
   deliver(mask, text.c_str());
}

void logMessageAll(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatMessage(format, args);
   va_end(args);
   deliver(0xFFFFFFFFu, text.c_str());
}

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

static std::string formatLocalTime(const char *format)
{
   char buffer[40];
   std::time_t now = std::time(nullptr);
   std::tm local{};
   localtime_r(&now, &local);
   if(std::strftime(buffer, sizeof(buffer), format, &local) == 0)
      buffer[0] = '\0';
   return buffer;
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
