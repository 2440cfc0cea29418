// The one-shot commands that reach beyond the settings holder: the rules listing and the
// command-line resource transfer. Each returns to the caller, which then exits with code 0.
#pragma once

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

/// Installs the handlers below as the settings holder's "rules", "getres" and "sendres"
/// commands (start-up does it before the command line is read).
void installCommandHandlers();

/// "rules": binds standard output to the parent console and prints the rules of the game.
void runRulesCommand(GameSettings *settings);

/// "getres" (send false) and "sendres" (send true) with the four words: server address, admin
/// password, resource name, resource type.
void runResourceTransferCommand(GameSettings *settings, const std::vector<std::string> &words, bool send);

}  // namespace Orv
