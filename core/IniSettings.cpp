#include "core/IniSettings.h"

namespace Orv {

const char *const DEFAULT_MASTER_SERVER_ADDRESS_LIST =
   "IP:198.51.100.20:25955,IP:master.plaxor.net:25955";

const char *const DEFAULT_ALWAYS_PING_ADDRESS = "IP:Broadcast:28000";

}  // namespace Orv
