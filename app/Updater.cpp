#include "app/Updater.h"

#include "app/GameMain.h"
#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Orv {

using namespace Wexor;

namespace {

pid_t gUpdaterPid = 0;

}  // namespace

void reapUpdater()
{
   if(gUpdaterPid > 0 && waitpid(gUpdaterPid, nullptr, WNOHANG) == gUpdaterPid)
      gUpdaterPid = 0;
}

bool launchUpdater(const std::string &programPath, bool forceUpdate)
{
   // The executable's own location; the first command-line word when it cannot be read.
   std::string exePath = programPath;
   char buffer[4096];
   ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
   if(n > 0) {
      buffer[n] = '\0';
      exePath = buffer;
   }

   std::string updaterDir = folderOfPath(exePath) + "updater";
   std::string updaterPath = updaterDir + "/pxup";
   std::string version = forceUpdate ? "0" : intToString(S32(BUILD_VERSION));

   auto report = [&](int err) {
      std::string text;
      switch(err) {
         case ENOENT: text = "The specified file was not found (tried " + updaterPath + ")."; break;
         case ENOTDIR: text = "The specified path was not found (tried " + updaterPath + ")."; break;
         case EACCES:
         case EPERM:
            text = "The operating system denied access to the specified file (tried " + updaterPath + ").";
            break;
         case ENOMEM: text = "There was not enough memory to complete the operation."; break;
         case EAGAIN: text = "The operating system is out of memory or resources."; break;
         case ENOEXEC:
            text = "The .exe file is invalid (non-Win32 .exe or error in .exe image --> tried " + updaterPath + ").";
            break;
         default: text = std::string(std::strerror(err)) + " (tried " + updaterPath + ")."; break;
      }
      logMessage(LogError, "Could not launch updater, returned error: %s", text.c_str());
      return false;
   };

   if(access(updaterPath.c_str(), F_OK) != 0)
      return report(errno);

   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   posix_spawn_file_actions_addchdir_np(&actions, updaterDir.c_str());

   std::string program = updaterPath;
   char *argv[] = {program.data(), version.data(), nullptr};
   pid_t pid = 0;
   int err = posix_spawn(&pid, updaterPath.c_str(), &actions, nullptr, argv, environ);
   posix_spawn_file_actions_destroy(&actions);
   if(err != 0)
      return report(err);

   gUpdaterPid = pid;   // not waited for; collected by the main loop when it ends
   return true;
}

}  // namespace Orv
