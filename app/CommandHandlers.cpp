// The one-shot commands: the rules listing of the game types, and getres / sendres, which run the
// resource transfer and end the program with its status (0 success, 1 any failure).
#include "app/CommandHandlers.h"

#include "app/GameMain.h"
#include "core/GameSettings.h"
#include "gametypes/GameType.h"
#include "multiplayer/DataConnection.h"

#include <cstdio>
#include <cstdlib>

namespace Orv {

void runRulesCommand(GameSettings *)
{
   attachToParentConsole();
   GameType::printRules(stdout);
   std::fflush(stdout);
}

void runResourceTransferCommand(GameSettings *settings, const std::vector<std::string> &words, bool send)
{
   attachToParentConsole();
   int status = 1;
   if(words.size() == 4)
      status = transferResource(settings, words[0], words[1], words[2], words[3], send);
   std::fflush(stdout);
   std::exit(status);
}

void installCommandHandlers()
{
   setCmdLineInstructionHandler(
      ParamRules, [](GameSettings *settings, const std::vector<std::string> &) { runRulesCommand(settings); });
   setCmdLineInstructionHandler(ParamGetRes, [](GameSettings *settings, const std::vector<std::string> &words) {
      runResourceTransferCommand(settings, words, false);
   });
   setCmdLineInstructionHandler(ParamSendRes, [](GameSettings *settings, const std::vector<std::string> &words) {
      runResourceTransferCommand(settings, words, true);
   });
}

}  // namespace Orv
