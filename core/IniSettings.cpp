/*
 * Defines the two default address lists that IniSettings members start from.
 */
#include "core/IniSettings.h"

namespace Orv {

const char *const DEFAULT_MASTER_SERVER_ADDRESS_LIST =
   "IP:127.0.0.1:25955,IP:localhost:25955";

const char *const DEFAULT_ALWAYS_PING_ADDRESS = "IP:Broadcast:28000";

}  // namespace Orv
