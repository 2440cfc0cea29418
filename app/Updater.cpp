/*
 * Starts the updater as a separate process and remembers its id. launchUpdater returns at once
 * without waiting for it; the main loop then calls reapUpdater on every pass until the process has
 * ended and its id can be dropped.
 */
#include "app/Updater.h"

#include "app/GameMain.h"
#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include "net/platform/Process.h"

namespace Orv {

using namespace Wexor;

namespace {

// Id of the started updater; 0 means there is none to collect.
S64 gUpdaterProcess = 0;

}  // namespace

void reapUpdater()
{
   // The id is cleared only once the process has been collected, so a still running updater is
   // asked about again on the next pass.
   if(collectEndedProcess(gUpdaterProcess))
      gUpdaterProcess = 0;
}

bool launchUpdater(const std::string &programPath, bool forceUpdate)
{
   // The executable's own location; the first command-line word when it cannot be read.
   std::string exePath = getExecutablePath();
   if(exePath.empty())
      exePath = programPath;

   // No separator is added here, so the folder has to come back with its trailing slash.
   std::string updaterDir = folderOfPath(exePath) + "updater";
   std::string updaterPath = updaterDir + "/pxup";
   // The updater gets its version as text in its only argument; forcing replaces the build number
   // with "0".
   std::string version = forceUpdate ? "0" : intToString(S32(BUILD_VERSION));

   SpawnResult started = spawnProcess(updaterPath, {version}, updaterDir);
   if(started.error == SpawnError::None) {
      gUpdaterProcess = started.processId;  // not waited for; collected by the main loop
      return true;
   }
   std::string text;
   // Turns the failure into a readable reason for the log, with the path tried where that helps.
   // None has already returned above and shares the last case only so that the switch names it;
   // Other relies on the system's own reason.
   switch(started.error) {
      case SpawnError::FileNotFound: text = "The specified file was not found (tried " + updaterPath + ")."; break;
      case SpawnError::PathNotFound: text = "The specified path was not found (tried " + updaterPath + ")."; break;
      case SpawnError::AccessDenied:
         text = "The operating system denied access to the specified file (tried " + updaterPath + ").";
         break;
      case SpawnError::OutOfMemory: text = "There was not enough memory to complete the operation."; break;
      case SpawnError::OutOfResources: text = "The operating system is out of memory or resources."; break;
      case SpawnError::NotExecutable:
         text = "The .exe file is invalid (non-Win32 .exe or error in .exe image --> tried " + updaterPath + ").";
         break;
      case SpawnError::None:
      case SpawnError::Other: text = started.systemReason + " (tried " + updaterPath + ")."; break;
   }
   logMessage(LogError, "Could not launch updater, returned error: %s", text.c_str());
   return false;
}

}  // namespace Orv
