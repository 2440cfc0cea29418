/*
 * Starts child programs, collects them without waiting and records quit signals. The process id
 * from a successful spawn is what the caller later polls with, while spawn failures pass through
 * one helper that turns an errno value into both an error kind and the system's text. The signal
 * handler and its query share a single flag, which nothing here clears.
 */
#include "net/platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Wexor {

namespace {

volatile sig_atomic_t gQuitSignalled = 0;

void onQuitSignal(int)
{
   // A handler can interrupt the program at any point, so it does no more than store to a
   // sig_atomic_t.
   gQuitSignalled = 1;
}

SpawnError spawnErrorOf(int err)
{
   switch(err) {
   case ENOENT: return SpawnError::FileNotFound;
   case ENOTDIR: return SpawnError::PathNotFound;
   case EACCES:
   case EPERM: return SpawnError::AccessDenied;
   case ENOMEM: return SpawnError::OutOfMemory;
   case EAGAIN: return SpawnError::OutOfResources;
   case ENOEXEC: return SpawnError::NotExecutable;
   default: return SpawnError::Other;
   }
}

SpawnResult failure(int err)
{
   SpawnResult result;
   result.error = spawnErrorOf(err);
   result.systemReason = std::strerror(err);
   return result;
}

}  // namespace

SpawnResult spawnProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &workingFolder)
{
   if(access(program.c_str(), F_OK) != 0)
      return failure(errno);

   std::vector<std::string> words;
   words.push_back(program);
   words.insert(words.end(), arguments.begin(), arguments.end());
   // These pointers lead into the strings of words, so words must be complete before the loop and
   // stay unchanged until posix_spawn returns.
   std::vector<char *> argv;
   for(std::string &w : words)
      argv.push_back(w.data());
   argv.push_back(nullptr);

   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   if(!workingFolder.empty())
      posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
   pid_t pid = 0;
   // posix_spawn returns its error number directly, so err is used here and not errno.
   int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
   posix_spawn_file_actions_destroy(&actions);
   if(err != 0)
      return failure(err);
   SpawnResult result;
   result.processId = pid;
   return result;
}

bool collectEndedProcess(S64 processId)
{
   // waitpid reads 0 and negative ids as a group or any child, which could collect the wrong
   // process.
   if(processId <= 0)
      return false;
   return waitpid(pid_t(processId), nullptr, WNOHANG) == pid_t(processId);
}

std::string getExecutablePath()
{
   char buffer[4096];
   // readlink adds no terminator, so the string is built from the returned length.
   ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
   if(n <= 0)
      return "";
   return std::string(buffer, std::size_t(n));
}

void installQuitSignalHandlers()
{
   struct sigaction action;
   std::memset(&action, 0, sizeof(action));
   action.sa_handler = onQuitSignal;
   sigemptyset(&action.sa_mask);
   sigaction(SIGINT, &action, nullptr);
   sigaction(SIGTERM, &action, nullptr);
}

bool wasQuitSignalled()
{
   return gQuitSignalled != 0;
}

}  // namespace Wexor
