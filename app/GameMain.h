// The program: its start-up order, the games of the process and the small helpers the start-up
// uses. The main loop, hosting, shutdown, updater and logs have files of their own beside this.
#pragma once

#include "core/BasicTypes.h"
#include "net/Nonce.h"

#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class GameSettings;
class ServerGame;

/// The program's build number (written to the settings file as its version, passed to the
/// updater) and the protocol number.
constexpr S32 BUILD_VERSION = 4537;
constexpr S32 PROTOCOL_VERSION = 35;

extern ServerGame *gServerGame;   ///< the game hosted in this process, or null
extern ClientGame *gClientGame1;  ///< the process's client game, or null
extern ClientGame *gClientGame;   ///< the client game being ticked or rendered

/// The settings holder of the process (null before start-up and after shutdown).
GameSettings *getGameSettings();
/// Replaces the process's settings holder pointer (the shutdown clears it; the caller owns it).
void setGameSettings(GameSettings *settings);

/// Start-up: runs the program from its command line; returns only to exit with a code
/// (one-shot commands and command-line errors exit inside).
int runProgram(int argc, char **argv);

void createClientGame(GameSettings *settings);

/// Feeds the clock and up to 12 characters of the text to the random generator.
void seedRandomNumberGenerator(const std::string &text);

/// Standard output needs no attachment here: always true.
bool attachToParentConsole();

/// The nonce's 8 bytes, or an empty vector when the nonce is not valid.
std::vector<U8> nonceToByteVector(const Wexor::Nonce &nonce);

}  // namespace Orv
