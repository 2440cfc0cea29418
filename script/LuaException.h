// The exception that carries every script error of the game as text: argument errors of script
// methods, errors of a protected call turned into exceptions, the engine's panic, and a game
// script stopped for running too long.
#pragma once

#include <exception>
#include <string>

namespace Orv {

class LuaException : public std::exception {
public:
   explicit LuaException(std::string message) : mMessage(std::move(message)) {}
   const char *what() const noexcept override { return mMessage.c_str(); }
   const std::string &getMessage() const { return mMessage; }

private:
   std::string mMessage;
};

}  // namespace Orv
