/*
 * Picks a built-in command by comparing the start of the line and prints the answer to the console
 * that sent it; "quit" and "exit" slide the console out instead. Longer words match too: "quitter"
 * closes it.
 */
#include "client/game/GameConsoleCommands.h"

#include "client/game/OglConsole.h"

#include <cstdio>
#include <cstring>

namespace Orv {

void runGameConsoleCommand(OglConsole *console, const char *line)
{
   // Commands are recognised by their first characters.
   if(!std::strncmp(line, "quit", 4) || !std::strncmp(line, "exit", 4))
      OglConsole::slideOut();
   else if(!std::strncmp(line, "help", 4) || line[0] == '?')
      OglConsole::print(console, "Commands: help; quit\n");
   else if(!std::strncmp(line, "add", 3)) {
      int a = 0, b = 0;
      // %i also reads hexadecimal and octal, so "add 0x10 010" prints 16 + 8 = 24. The sum is
      // unsigned because signed overflow is undefined.
      if(std::sscanf(line, "add %i %i", &a, &b) == 2)
         OglConsole::print(console, "%i + %i = %i\n", a, b, int(unsigned(a) + unsigned(b)));
      else
         OglConsole::print(console, "usage: add INT INT\n");
   }
   else
      OglConsole::print(console, "Unknown command: %s\n", line);
}

}  // namespace Orv
