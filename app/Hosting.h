// Hosting inside the process: starting a server game on a level list, finishing its start once
// every level header is read, and giving up when there are no levels.
#pragma once

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

void initHosting(GameSettings *settings, const std::vector<std::string> &levelList, bool testMode, bool dedicated);
void finishHostingStartup();
/// The message that refuses a host address that does not read as an address and port.
std::string describeBadHostAddress(const std::string &text);
void abortHostingNoLevels();
/// Title and numbered lines (lines[0] is line 1) of the error screen shown when hosting finds no
/// levels in the given folder.
extern const char *const NO_LEVELS_MESSAGE_TITLE;
std::vector<std::string> getNoLevelsMessageLines(const std::string &levelDir);

}  // namespace Orv
