// What a connection offers for sending a text file as ordered lines: the game connection for level
// downloads and the data connection of the resource transfer. Each such connection owns its own
// file sender, so that two transfers at once never mix their lines.
#pragma once

#include "net/Types.h"

#include <string>

namespace Orv {

class FileSender;

class DataSendable {
public:
   virtual ~DataSendable() = default;

   /// Sends one line of the file (the connection's s2rSendLine).
   virtual void sendDataLine(const std::string &line) = 0;
   /// Sends the end mark (the connection's s2rCommandComplete).
   virtual void sendDataComplete(Wexor::U32 status) = 0;
   /// The connection's own file sender; the server tick advances it one line a tick.
   virtual FileSender &getFileSender() = 0;
};

}  // namespace Orv
