// Stand-ins: the rules listing belongs to the game types and the transfer to the resource-transfer
// client; until they exist the commands say so.
#include "core/CommandHandlers.h"

#include "core/GameMain.h"

#include <cstdio>

namespace Orv {

void runRulesCommand(GameSettings *)
{
   attachToParentConsole();
   std::printf("The rules listing is not available in this build.\n");
   std::fflush(stdout);
}

void runResourceTransferCommand(GameSettings *, const std::vector<std::string> &, bool send)
{
   attachToParentConsole();
   std::printf("%s is not available in this build.\n", send ? "Sending resources" : "Retrieving resources");
   std::fflush(stdout);
}

}  // namespace Orv
