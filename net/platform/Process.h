// Other processes and signals: starting a program (the updater), collecting it once it has ended,
// and the quit signals that end a dedicated server in order.
#pragma once

#include "net/Types.h"

#include <string>
#include <vector>

namespace Wexor {

/// Why a program could not be started.
enum class SpawnError {
   None,
   FileNotFound,
   PathNotFound,
   AccessDenied,
   OutOfMemory,
   OutOfResources,
   NotExecutable,
   Other,
};

struct SpawnResult {
   S64 processId = 0;         // > 0 when the program runs
   SpawnError error = SpawnError::None;
   std::string systemReason;  // the system's own text for the failure
};

/// Starts the program with the arguments (the program's path is passed first, as its name) in
/// the given working folder, with this process's environment. It is not waited for: collect it
/// with collectEndedProcess.
SpawnResult spawnProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &workingFolder);

/// True when the process has ended; it is then collected and leaves nothing behind.
bool collectEndedProcess(S64 processId);

/// The path of this program's executable file; "" when the system does not say.
std::string getExecutablePath();

/// Installs handlers for the interrupt and terminate signals that only note their arrival.
void installQuitSignalHandlers();
/// True once an interrupt or terminate signal has arrived since the handlers were installed.
bool wasQuitSignalled();

}  // namespace Wexor
