#include "script/ScriptConsole.h"

#include "net/Log.h"

namespace Orv {

using namespace Wexor;

namespace {

ScriptConsole gLogConsole;
ScriptConsole *gConsole = &gLogConsole;

}  // namespace

void ScriptConsole::print(const std::string &text)
{
   // One log line per text: the line end the text brings is the log line's own.
   std::string line = text;
   if(!line.empty() && line.back() == '\n')
      line.pop_back();
   logMessage(LuaScriptError, "%s", line.c_str());
}

ScriptConsole *getScriptConsole()
{
   return gConsole;
}

void setScriptConsole(ScriptConsole *console)
{
   gConsole = console ? console : &gLogConsole;
}

}  // namespace Orv
