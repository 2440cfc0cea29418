// The one-shot commands: the rules listing of the game types; the resource transfer belongs to
// the resource-transfer client, and until it exists the commands say so.
#include "app/CommandHandlers.h"

#include "app/GameMain.h"
#include "core/GameSettings.h"
#include "gametypes/GameType.h"

#include <cstdio>

namespace Orv {

void runRulesCommand(GameSettings *)
{
   attachToParentConsole();
   GameType::printRules(stdout);
   std::fflush(stdout);
}

void runResourceTransferCommand(GameSettings *, const std::vector<std::string> &, bool send)
{
   attachToParentConsole();
   std::printf("%s is not available in this build.\n", send ? "Sending resources" : "Retrieving resources");
   std::fflush(stdout);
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
