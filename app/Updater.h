// The updater program beside the executable, started at client start when [Updater] UseUpdater is
// on.
#pragma once

#include <string>

namespace Orv {

/// Starts updater/pxup beside the executable with the build number (or "0" when forced).
/// programPath is the first command-line word; the executable's real location is preferred.
/// False when it could not be started (logged).
bool launchUpdater(const std::string &programPath, bool forceUpdate);

/// Collects an updater that has finished, so that it leaves no zombie behind.
void reapUpdater();

}  // namespace Orv
