// Hosting inside the process: starting a server game on a level list, finishing its start once
// every level header is read, and giving up when there are no levels.
#pragma once

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

/// Starts a server game of this process on the levels. A test game (the editor's test play)
/// listens on 127.0.0.1 only, at the configured port, and never reports to a master. False when
/// no server game started (a bad host address, a port that cannot be had, no levels); then
/// failure, when given, says why.
bool initHosting(GameSettings *settings, const std::vector<std::string> &levelList, bool testMode, bool dedicated,
                 std::string *failure = nullptr);
void finishHostingStartup();
/// The message that refuses a host address that does not read as an address and port.
std::string describeBadHostAddress(const std::string &text);
void abortHostingNoLevels();
/// Title and numbered lines (lines[0] is line 1) of the error screen shown when hosting finds no
/// levels in the given folder.
extern const char *const NO_LEVELS_MESSAGE_TITLE;
std::vector<std::string> getNoLevelsMessageLines(const std::string &levelDir);

}  // namespace Orv
